// The enumerations of the export script commands: one table per enumerated argument (code text →
// CVQScriptEnumeration with the setting's internal value), built once per process, with the
// definition elements made from them; and what the scripting side asks of the application
// controller (readiness, the language database), which the program hands in.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSXMLDocument.h"
#include "Scripting/NSScriptCommand.h"
#include "VQAppCore/VQAppCoreBase.h"

// The keys of the export road among a command's arguments: the input file, the scanner source and
// the preferences record.
extern VQAPPCORE_API const wchar_t* const ExportToFromFileCocoaKey;    // "ExportToFromFileCocoaKey"
extern VQAPPCORE_API const wchar_t* const ExportToFromSourceCocoaKey;  // "ExportToFromSourceCocoaKey"
extern VQAPPCORE_API const wchar_t* const PreferenciesCocoaKey;        // "preferenciesCocoaKey"

// One recognition language of the controller's database: its key (the engine's internal name), its
// internal and its localized name.
struct ScriptingLanguageEntry {
    std::string key;
    std::string internalName;
    std::string localizedName;
    bool dictionarySupport = false;
    int type = 0;  // 0, 1 core; 2 constructed; 3 formal; 4 user; 5 data type
};

// What the script commands ask of the application's controller. Unset: not ready, no languages.
class VQAPPCORE_API VQScriptingHost {
public:
    static void setReadyCheck(std::function<bool()> check);
    static void setLanguageDatabase(std::function<std::vector<ScriptingLanguageEntry>()> database);
    static bool isReady();
    static std::vector<ScriptingLanguageEntry> languageDatabase();
};

class VQAPPCORE_API CSOExportCommand : public NSObject {
    NS_DECLARE_CLASS(CSOExportCommand)

    // The tables, shared and built on first request.
    static NSMutableDictionary* languageEnumerationDictionary();
    static NSMutableDictionary* encodingEnumerationDictionary();
    static NSMutableDictionary* columnSeparatorEnumerationDictionary();
    static NSMutableDictionary* imageQualityEnumerationDictionary();
    static NSMutableDictionary* txtLayoutEnumerationDictionary();
    static NSMutableDictionary* wordLayoutEnumerationDictionary();
    static NSMutableDictionary* pdfLayoutEnumerationDictionary();
    static NSMutableDictionary* htmlFileCreationEnumerationDictionary();
    static NSMutableDictionary* htmlLayoutEnumerationDictionary();
    static NSMutableDictionary* pageSizeEnumerationDictionary();
    static NSMutableDictionary* resultFileSaveOptionsDictionary();
    static NSMutableDictionary* formatOptionsDictionary();

    // The enumeration term keys with their tables, in the order of the definition.
    using EnumerationTable = std::pair<const char*, NSMutableDictionary* (*)()>;
    static const std::vector<EnumerationTable>& enumerationTables();
    // The twelve "enumeration" elements, appended to the suite.
    static void addEnumerationToSuite(NSXMLElement* suite);
    // The language-list value type, appended to the suite.
    static void addListTypeToSuite(NSXMLElement* suite);

    // The export commands: the enumerations, the list type, the generic export-to command and one
    // command per format (CSV, EPUB, XLSX, FB2, HTML, ODT, PDF, TXT, PPTX, RTF, DOCX).
    static void addExportCommandForSuite(NSXMLElement* suite);
    // The file direct parameter, the from-file, languages and saving-type arguments and the file
    // result every per-format command has.
    static void addCommonElementToExportCommand(NSXMLElement* command);
};

// The export script commands: one class per format and the generic one over a preferences record.
class VQAPPCORE_API VQExportToBaseScriptCommad : public NSScriptCommand {
    NS_DECLARE_CLASS(VQExportToBaseScriptCommad)
    VQExportToBaseScriptCommad() = default;
    NSRef<NSObject> performDefaultImplementation() override;

    // Whether the name exists in any of the folders.
    static bool fileExistAtPaths(const std::string& name, const std::vector<std::string>& folders);
    // The name itself when none of the folders holds it, else "<name without extension>_<n>.<ext>"
    // with the first n from 2 on that none holds ("out_2.docx", "name_2.").
    static std::string unigueNameForFile(const std::string& name, const std::vector<std::string>& folders);
    // The name unchanged when its extension, lower-cased, is the format's; else the name with the
    // format's extension appended.
    static std::string correctExtention(const std::string& name, const std::string& formatExtension);
};
#define VQ_EXPORT_COMMAND(name)                                      \
    class VQAPPCORE_API name : public VQExportToBaseScriptCommad {   \
        NS_DECLARE_CLASS(name)                                       \
        name() = default;                                            \
    };
VQ_EXPORT_COMMAND(VQExportToScriptCommand)
VQ_EXPORT_COMMAND(VQExportToCsvScriptCommand)
VQ_EXPORT_COMMAND(VQEpubOutActionScriptCommand)
VQ_EXPORT_COMMAND(VQExportToExcelScriptCommand)
VQ_EXPORT_COMMAND(VQFb2OutActionScriptCommand)
VQ_EXPORT_COMMAND(VQExportToHtmlScriptCommand)
VQ_EXPORT_COMMAND(VQExportToOdtScriptCommand)
VQ_EXPORT_COMMAND(VQExportToPdfScriptCommand)
VQ_EXPORT_COMMAND(VQTxtOutActionScriptCommand)
VQ_EXPORT_COMMAND(VQPptxOutActionScriptCommand)
VQ_EXPORT_COMMAND(VQRtfOutActionScriptCommand)
VQ_EXPORT_COMMAND(VQDocxOutActionScriptCommand)
#undef VQ_EXPORT_COMMAND

// The enumerated settings of an export format's command (setting key → table): the format's own
// for the per-format commands (ExportFormatPdf, ExportFormatDocX, ...), and the export format alone
// for the generic command (any other value, e.g. 0).
VQAPPCORE_API NSRef<NSDictionary> ScriptExportTransformation(int exportFormat);
