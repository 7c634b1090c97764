// The enumerations of the export script commands: one table per enumerated argument (code text →
// CVQScriptEnumeration with the setting's internal value), built once per process, with the
// definition elements made from them; and what the scripting side asks of the application
// controller (readiness, the language database), which the program hands in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSXMLDocument.h"
#include "PObj/Ptr.h"
#include "Scripting/NSScriptCommand.h"
#include "VQAppCore/VQAppCoreBase.h"

class CTAScenario;
class IBatchOptions;
class VQDocumentSettingsWrapper;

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
    // The scanner or camera of that name, as the application's interface controller lists them.
    static void setDeviceLookup(std::function<NSRef<NSObject>(const std::string&)> lookup);
    static bool isReady();
    static std::vector<ScriptingLanguageEntry> languageDatabase();
    static NSRef<NSObject> deviceWithName(const std::string& name);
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
// A command refuses a busy document; otherwise it exports its input (or the open document) with
// its own settings over the user's (which keep their values), waits for the scenario's end while
// the run loop turns, moves the outputs where the direct parameter says and answers where the
// output lies, or the script error -1 with the document's error messages.
class VQAPPCORE_API VQExportToBaseScriptCommad : public NSScriptCommand {
    NS_DECLARE_CLASS(VQExportToBaseScriptCommad)
    VQExportToBaseScriptCommad();
    ~VQExportToBaseScriptCommad() override;
    NSRef<NSObject> performDefaultImplementation() override;

    // Sets the output path (the subclass's part), then reads the road's arguments.
    virtual bool processArguments();
    // The export format's command value (ExportFormatPdf ...); the base has none: internal error.
    virtual int exportFormat();
    // Setting key → enumeration table of the command's enumerated arguments.
    virtual NSRef<NSDictionary> transformation() const;
    // The engine's format of exportFormat.
    int batchExportFormat();
    // The command's settings: its arguments over the user's.
    VQDocumentSettingsWrapper* settingWrapper() const { return wrapper.get(); }

    // Whether the name exists in any of the folders.
    static bool fileExistAtPaths(const std::string& name, const std::vector<std::string>& folders);
    // The name itself when none of the folders holds it, else "<name without extension>_<n>.<ext>"
    // with the first n from 2 on that none holds ("out_2.docx", "name_2.").
    static std::string unigueNameForFile(const std::string& name, const std::vector<std::string>& folders);
    // The name unchanged when its extension, lower-cased, is the format's; else the name with the
    // format's extension appended.
    static std::string correctExtention(const std::string& name, const std::string& formatExtension);
    // The file extension of an export format's command value ("pdf", "docx", ...).
    static std::string fileExtensionForExportFormat(int exportFormat);
    // Moves the item to the target with rename(2) (a copy then the removal of the source when the
    // two lie on different file systems), replacing what stands there; a folder that replaces a
    // folder goes in beside it first. False with the reason in words ("Permission denied").
    static bool replaceItem(const std::string& source, const std::string& target, std::string* failure);

protected:
    std::string toPath, toDirectory;
    std::string fromPath, fromSource;
    std::vector<std::string> logs;
    bool useOriginalFileNamesForOutput = false;
    bool useScriptFolderForOutput = false;
    bool correctFileNamesInScriptFolder = false;
    bool putErrorLogDictionaryInOutput = false;
    bool needReRecognize = false;  // the pages are read again, their layout deleted first
    // The format as the arguments gave it, read while their tables decode them.
    int chosenFormat = 0;
    std::unique_ptr<VQDocumentSettingsWrapper> wrapper;
    NSRef<NSObject> argumentController;

private:
    // Closes the open document before a new input comes in; false (with the reason in the logs)
    // when it stays open.
    bool closeOpenDocument();
    bool prepareScenario();
    bool executeScenario(std::string* resultPath);
    // Puts the open document's options back as they were before the command (its arguments are
    // its own), and the format it chose into the settings.
    void restoreDocumentOptions();
    std::unique_ptr<CTAScenario> scenario;
    // The options of the open document the command exports, and the settings read from them,
    // while the scenario runs with the command's own.
    PObj::CPtr<IBatchOptions> keptOptions;
    NSRef<NSDictionary> keptSettings;
};

// The per-format commands take the output file from their direct parameter.
class VQAPPCORE_API VQExportToFormatScriptCommand : public VQExportToBaseScriptCommad {
    NS_DECLARE_CLASS(VQExportToFormatScriptCommand)
    VQExportToFormatScriptCommand() = default;
    bool processArguments() override;
    NSRef<NSDictionary> transformation() const override;
};

#define VQ_EXPORT_COMMAND(name, base)            \
    class VQAPPCORE_API name : public base {     \
        NS_DECLARE_CLASS(name)                   \
        name() = default;                        \
        int exportFormat() override;             \
    };
// The generic command: the preferences record's settings, overlaid by the delivered arguments.
class VQAPPCORE_API VQExportToScriptCommand : public VQExportToBaseScriptCommad {
    NS_DECLARE_CLASS(VQExportToScriptCommand)
    VQExportToScriptCommand() = default;
    NSDictionary* arguments() const override;
    bool processArguments() override;
    int exportFormat() override;

private:
    NSRef<NSDictionary> ownArguments;
};
VQ_EXPORT_COMMAND(VQExportToCsvScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQEpubOutActionScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQExportToExcelScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQFb2OutActionScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQExportToHtmlScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQExportToOdtScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQExportToPdfScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQTxtOutActionScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQPptxOutActionScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQRtfOutActionScriptCommand, VQExportToFormatScriptCommand)
VQ_EXPORT_COMMAND(VQDocxOutActionScriptCommand, VQExportToFormatScriptCommand)
#undef VQ_EXPORT_COMMAND

// The enumerated settings of an export format's command (setting key → table): the format's own
// for the per-format commands (ExportFormatPdf, ExportFormatDocX, ...), and the export format alone
// for the generic command (any other value, e.g. 0).
VQAPPCORE_API NSRef<NSDictionary> ScriptExportTransformation(int exportFormat);
