/*
 * Builds the scripting definition of the export commands and the tables that link its enumerators
 * to internal values. addExportCommandForSuite drives the work: first the enumerations and the
 * language list type, then one general export command and one command for each listed format. The
 * tables are made on first use and then shared; ScriptExportTransformation picks the ones that
 * belong to a format's argument keys. The hooks in VQScriptingHost supply readiness, languages and
 * devices. The language hook has to be set before the language table is first asked for, since
 * that table is not built again.
 */
#include "VQAppCore/ScriptExportCommand.h"

#include <cctype>
#include <filesystem>
#include <mutex>

#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "PObj/Base.h"
#include "VQAppCore/ScriptLanguage.h"
#include "VQAppCore/ScriptingEnumerationCodes.h"
#include "VQSharedLib/PaperFormats.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/SharedNames.h"

NS_IMPLEMENT_CLASS(CSOExportCommand, NSObject)

const wchar_t* const ExportToFromFileCocoaKey = L"ExportToFromFileCocoaKey";
const wchar_t* const ExportToFromSourceCocoaKey = L"ExportToFromSourceCocoaKey";
const wchar_t* const PreferenciesCocoaKey = L"preferenciesCocoaKey";

namespace {
// One lock guards all three hooks. The setters replace a hook under it, and the queries take a
// copy under it.
struct HostHooks {
    std::mutex lock;
    std::function<bool()> ready;
    std::function<std::vector<ScriptingLanguageEntry>()> languages;
    std::function<NSRef<NSObject>(const std::string&)> devices;
};
HostHooks& Hooks()
{
    // Created on the first call, so a hook can be set even while static objects of other source
    // files are still being initialised.
    static HostHooks hooks;
    return hooks;
}

// Turns the key of a term into the localized object that carries its title and its code.
SOLocalizedValue* Term(const char* key)
{
    return SOLocalizedValue::valueWithKey(NSStr(key).get());
}

NSRef<NSString> Key(const wchar_t* key)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(key));
}

// One enumerator before it enters a table: the key of the term that gives its name and code, and
// the internal value the code stands for.
struct Fixed {
    const char* term;
    NSRef<NSObject> value;
};

// A table of fixed enumerators, each stored under its term's code.
NSMutableDictionary* FixedTable(NSRef<NSMutableDictionary>& table, std::once_flag& once, const std::vector<Fixed>& (*entries)())
{
    // Concurrent first callers wait until the table is complete. The entries come from a function,
    // not a finished list, so their values are made only when the table is really built. If
    // building throws, the next caller tries again.
    std::call_once(once, [&] {
        table = NSMutableDictionary::dictionary();
        for (const Fixed& entry : entries()) {
            SOLocalizedValue* term = Term(entry.term);
            // The code is the key, so a code received from a script leads directly to its
            // enumerator. Two terms with the same code in one table would leave only the later
            // one.
            table->setObject(CVQScriptEnumeration::scriptEnumerationWithValue(term, entry.value.get()).get(), term->code());
        }
    });
    return table.get();
}

NSRef<NSObject> Int(int32_t value)
{
    return NSNumber::numberWithInt(value);
}

// Defines one table method. The statics sit inside the generated method, so each use has its own
// table and its own once flag. The entries contain commas and would be split into many macro
// arguments; the variable argument list puts them back together. The lambda captures nothing,
// which lets it be passed as the plain function pointer FixedTable expects.
#define FIXED_TABLE(method, ...)                                                                  \
    NSMutableDictionary* CSOExportCommand::method()                                               \
    {                                                                                             \
        static NSRef<NSMutableDictionary> table;                                                  \
        static std::once_flag once;                                                               \
        return FixedTable(table, once, [] () -> const std::vector<Fixed>& {                       \
            static const std::vector<Fixed> entries = {__VA_ARGS__};                             \
            return entries;                                                                       \
        });                                                                                       \
    }
}  // namespace

// --- what the controller answers ---

void VQScriptingHost::setReadyCheck(std::function<bool()> check)
{
    std::lock_guard guard(Hooks().lock);
    Hooks().ready = std::move(check);
}

void VQScriptingHost::setLanguageDatabase(std::function<std::vector<ScriptingLanguageEntry>()> database)
{
    std::lock_guard guard(Hooks().lock);
    Hooks().languages = std::move(database);
}

void VQScriptingHost::setDeviceLookup(std::function<NSRef<NSObject>(const std::string&)> lookup)
{
    std::lock_guard guard(Hooks().lock);
    Hooks().devices = std::move(lookup);
}

NSRef<NSObject> VQScriptingHost::deviceWithName(const std::string& name)
{
    // The hook is copied under the lock and called after the lock is released. A hook that itself
    // sets or queries another hook would otherwise wait forever on the same non-recursive mutex,
    // and a slow lookup would hold up the other callers.
    std::function<NSRef<NSObject>(const std::string&)> lookup;
    {
        std::lock_guard guard(Hooks().lock);
        lookup = Hooks().devices;
    }
    // Without an installed lookup the answer is null, the same as for a lookup that finds nothing
    // and returns null.
    return lookup ? lookup(name) : NSRef<NSObject>();
}

bool VQScriptingHost::isReady()
{
    std::function<bool()> check;
    {
        std::lock_guard guard(Hooks().lock);
        check = Hooks().ready;
    }
    // Until the application installs its check the answer is false, so the commands that ask for
    // readiness do no work before then.
    return check && check();
}

std::vector<ScriptingLanguageEntry> VQScriptingHost::languageDatabase()
{
    std::function<std::vector<ScriptingLanguageEntry>()> database;
    {
        std::lock_guard guard(Hooks().lock);
        database = Hooks().languages;
    }
    // No database means an empty list, not an error. A language table built at that moment would
    // stay empty for the life of the process.
    return database ? database() : std::vector<ScriptingLanguageEntry>{};
}

// --- the tables ---

FIXED_TABLE(encodingEnumerationDictionary, {"utf8EnumValue", Int(ExportTextEncodingUTF8)}, {"utf16EnumValue", Int(ExportTextEncodingUTF16)})
FIXED_TABLE(columnSeparatorEnumerationDictionary, {"commaEnumValue", NSStr(",")}, {"semicolonEnumValue", NSStr(";")},
            {"tabEnumValue", NSStr("\t")})
FIXED_TABLE(imageQualityEnumerationDictionary, {"lowQualityEnumValue", Int(ExportImageQualityLow)},
            {"balancedQualityEnumValue", Int(ExportImageQualityBalanced)}, {"highQualityEnumValue", Int(ExportImageQualityHigh)})
FIXED_TABLE(txtLayoutEnumerationDictionary, {"formatedTextEnumValue", Int(ExportLayoutTxtFormattedText)},
            {"plainTextEnumValue", Int(ExportLayoutTxtPlainText)})
FIXED_TABLE(wordLayoutEnumerationDictionary, {"exactCopyEnumValue", Int(ExportLayoutDocExactCopy)},
            {"editableCopyEnumValue", Int(ExportLayoutDocEditableCopy)}, {"formatedTextEnumValue", Int(ExportLayoutDocFormattedText)},
            {"plainTextEnumValue", Int(ExportLayoutDocPlainText)})
FIXED_TABLE(pdfLayoutEnumerationDictionary, {"textAndPictureEnumValue", Int(ExportPdfExportModeTextAndPictures)},
            {"textOverImageEnumValue", Int(ExportPdfExportModeTextOverThePageImage)},
            {"textUnderImageEnumValue", Int(ExportPdfExportModeTextUnderThePageImage)},
            {"pageImageOnlyEnumValue", Int(ExportPdfExportModePageImageOnly)})
FIXED_TABLE(htmlFileCreationEnumerationDictionary, {"tableContextAutoEnumValue", Int(ExportHtmlTableContextAutomaticaly)},
            {"onLevel1EnumValue", Int(ExportHtmlTableContextOnLevel1Heading)},
            {"onLevel2EnumValue", Int(ExportHtmlTableContextOnLevel2Heading)})
FIXED_TABLE(htmlLayoutEnumerationDictionary, {"flexibleLayoutEnumValue", Int(ExportLayoutHtmlFlexible)},
            {"formatedTextEnumValue", Int(ExportLayoutHtmlFormattedText)}, {"plainTextEnumValue", Int(ExportLayoutHtmlPlainText)})
FIXED_TABLE(resultFileSaveOptionsDictionary, {"singleFileEnumValue", Int(ExportSaveOptionSingleFileForAllPage)},
            {"separateFileEnumValue", Int(ExportSaveOptionSeparateFileForEachPage)},
            {"nameFileAfterImageEnumValue", Int(ExportSaveOptionNamefileAfterSourceImages)},
            {"newFileEachBlankPageEnumValue", Int(ExportSaveOptionNewFileAtEachBlankPage)})
FIXED_TABLE(formatOptionsDictionary, {"exportToCsvEnumValue", Int(ExportFormatCsv)}, {"epubOutActionEnumValue", Int(ExportFormatEpub)},
            {"exportToExcelEnumValue", Int(ExportFormatXlsX)}, {"fb2OutActionEnumValue", Int(ExportFormatFb2)},
            {"exportToHtmlEnumValue", Int(ExportFormatHtml)}, {"exportToOdtEnumValue", Int(ExportFormatOdt)},
            {"exportToPdfEnumValue", Int(ExportFormatPdf)}, {"txtOutActionEnumValue", Int(ExportFormatTxt)},
            {"pptxOutActionEnumValue", Int(ExportFormatPptX)}, {"rtfOutActionEnumValue", Int(ExportFormatRtf)},
            {"docxOutActionEnumValue", Int(ExportFormatDocX)})

NSMutableDictionary* CSOExportCommand::languageEnumerationDictionary()
{
    static NSRef<NSMutableDictionary> table;
    static std::once_flag once;
    // Runs once: languages added to the database later do not appear in the table.
    std::call_once(once, [] {
        table = NSMutableDictionary::dictionary();
        std::vector<ScriptingLanguageEntry> languages = VQScriptingHost::languageDatabase();
        std::vector<std::string> keys;
        for (const ScriptingLanguageEntry& language : languages)
            keys.push_back(language.key);
        // The codes are worked out from the complete list of keys in one call, not language by
        // language, so the whole list has to be gathered first. Messages from that step go to the
        // log.
        const auto codes = ScriptingLanguageEnumeratorCodes(keys, [](const std::string& line) { NSLog("%s", line.c_str()); });
        for (const auto& [key, code] : codes)
            for (const ScriptingLanguageEntry& language : languages)
                if (language.key == key) {
                    // The internal name serves both as the enumerator's name and as the value it
                    // stands for, while the localized name becomes its description. A script thus
                    // uses the same word in every interface language.
                    auto name = NSStr(language.internalName);
                    table->setObject(CVQScriptEnumeration::scriptEnumerationWithName(name.get(), name.get(), ToFourCharCode(NSStr(code).get()),
                                                                                    NSStr(language.localizedName).get())
                                         .get(),
                                     NSStr(code).get());
                    // The first database entry with this key supplies the names; a later entry
                    // with the same key is ignored.
                    break;
                }
    });
    return table.get();
}

NSMutableDictionary* CSOExportCommand::pageSizeEnumerationDictionary()
{
    static NSRef<NSMutableDictionary> table;
    static std::once_flag once;
    std::call_once(once, [] {
        table = NSMutableDictionary::dictionary();
        NSArray* formats = CPaperFormatHolder::supportedPaperFormats();
        for (NSUInteger i = 0; i < formats->count(); ++i) {
            auto* format = dynamic_cast<CPaperFormat*>(formats->objectAtIndex(i));
            // The code depends on the position in the list of formats alone. Compiled AppleScripts
            // store codes, not names, so inserting or reordering formats would make them mean
            // another paper size; new formats belong at the end.
            auto code = NSStr(ScriptingPaperSizeEnumeratorCode(i));
            // The format object itself is the value, so converting a script's code gives back a
            // complete paper format with its size, not just a name.
            table->setObject(
                CVQScriptEnumeration::scriptEnumerationWithName(format->name(), format, ToFourCharCode(code.get()), MSG_NO_DESCRIPTION).get(),
                code.get());
        }
        SOLocalizedValue* automatic = Term("automaticPaperSizeEnumValue");
        // The automatic choice is a paper format of size 0 x 0, so it fits in the same table as
        // the real formats. Its code comes from its term and does not shift with the number of
        // formats.
        auto size = CPaperFormat::initWithName(automatic->title(), NSMakeSize(0, 0));
        table->setObject(CVQScriptEnumeration::scriptEnumerationWithValue(automatic, size.get()).get(), automatic->code());
    });
    return table.get();
}

const std::vector<CSOExportCommand::EnumerationTable>& CSOExportCommand::enumerationTables()
{
    // Holds pointers to the table methods, not the tables, so asking for this list builds none of
    // them. The order here is the order of the enumerations in the definition.
    static const std::vector<EnumerationTable> tables = {
        {"ocrLanguagesEnum", &languageEnumerationDictionary},
        {"encodingEnum", &encodingEnumerationDictionary},
        {"columnSeparatorEnum", &columnSeparatorEnumerationDictionary},
        {"imageQualityEnum", &imageQualityEnumerationDictionary},
        {"txtLayoutEnum", &txtLayoutEnumerationDictionary},
        {"wordLayoutEnum", &wordLayoutEnumerationDictionary},
        {"pdfLayoutEnum", &pdfLayoutEnumerationDictionary},
        {"htmlFileCreationEnum", &htmlFileCreationEnumerationDictionary},
        {"htmlLayoutEnum", &htmlLayoutEnumerationDictionary},
        {"pageSizeEnum", &pageSizeEnumerationDictionary},
        {"resultFileSaveEnum", &resultFileSaveOptionsDictionary},
        {"formatEnum", &formatOptionsDictionary},
    };
    return tables;
}

// Calling table() builds any table not used before, the languages included, so the language
// database has to be installed by this point.
void CSOExportCommand::addEnumerationToSuite(NSXMLElement* suite)
{
    // The languages' enumeration is not inline (-1), the others are (0).
    for (const auto& [term, table] : enumerationTables())
        suite->addChild(
            CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(Term(term), table == &languageEnumerationDictionary ? -1 : 0, table()).get());
}

void CSOExportCommand::addListTypeToSuite(NSXMLElement* suite)
{
    // The language list converts its values with the language table.
    SOLanguageList::parsingDictionary(languageEnumerationDictionary());
    suite->addChild(CreateXmlValuewTypeFromTemplate(Term("languageListType"), NSClassFromString(NSStr("SOLanguageList").get())).get());
}

// Tells which argument keys of a format hold enumerated values and which table converts each one.
// For CSV the result has two entries, so the code of the tab enumerator is looked up in the
// separator table and stands for "\t". When an enumerated argument is added to a format's command
// below, its key needs an entry here too, otherwise its code stays unconverted. A format not
// listed gets a single entry, the table of the formats themselves.
NSRef<NSDictionary> ScriptExportTransformation(int exportFormat)
{
    using C = CSOExportCommand;
    // Plain pointers are enough, because the tables belong to statics that last as long as the
    // process. Only the branch taken calls its table methods, so tables of other formats are not
    // built here.
    std::vector<std::pair<const wchar_t*, NSMutableDictionary*>> pairs;
    if (exportFormat == ExportFormatRtf)
        pairs = {{ExportRtfLayout, C::wordLayoutEnumerationDictionary()}, {ExportRtfImageQuality, C::imageQualityEnumerationDictionary()},
                 {ExportRtfPaperSize, C::pageSizeEnumerationDictionary()}};
    else if (exportFormat == ExportFormatDocX)
        pairs = {{ExportDocXLayout, C::wordLayoutEnumerationDictionary()}, {ExportDocXImageQuality, C::imageQualityEnumerationDictionary()},
                 {ExportDocXPaperSize, C::pageSizeEnumerationDictionary()}};
    else if (exportFormat == ExportFormatOdt)
        pairs = {{ExportOdtLayout, C::wordLayoutEnumerationDictionary()}, {ExportOdtImageQuality, C::imageQualityEnumerationDictionary()},
                 {ExportOdtPaperSize, C::pageSizeEnumerationDictionary()}};
    else if (exportFormat == ExportFormatPdf || exportFormat == ExportFormatPdfA)
        pairs = {{ExportPdfExportMode, C::pdfLayoutEnumerationDictionary()}, {ExportPdfPaperSize, C::pageSizeEnumerationDictionary()},
                 {ExportPdfImageQuality, C::imageQualityEnumerationDictionary()}};
    else if (exportFormat == ExportFormatPptX)
        pairs = {{ExportPptXImageQuality, C::imageQualityEnumerationDictionary()}};
    else if (exportFormat == ExportFormatXlsX)
        pairs = {{ExportXlsXImageQuality, C::imageQualityEnumerationDictionary()}};
    else if (exportFormat == ExportFormatEpub)
        pairs = {{ExportEpubLayout, C::txtLayoutEnumerationDictionary()}, {ExportEpubImageQuality, C::imageQualityEnumerationDictionary()}};
    else if (exportFormat == ExportFormatFb2)
        pairs = {{ExportFb2Layout, C::txtLayoutEnumerationDictionary()}, {ExportFb2ImageQuality, C::imageQualityEnumerationDictionary()}};
    else if (exportFormat == ExportFormatTxt)
        pairs = {{ExportTxtLayout, C::txtLayoutEnumerationDictionary()}, {ExportTxtTextEncoding, C::encodingEnumerationDictionary()}};
    else if (exportFormat == ExportFormatHtml)
        pairs = {{ExportHtmlLayout, C::htmlLayoutEnumerationDictionary()},
                 {ExportHtmlImageQuality, C::imageQualityEnumerationDictionary()},
                 {ExportHtmlTextEncoding, C::encodingEnumerationDictionary()},
                 {ExportHtmlTableContext, C::htmlFileCreationEnumerationDictionary()}};
    else if (exportFormat == ExportFormatCsv)
        pairs = {{ExportCsvFieldSeparator, C::columnSeparatorEnumerationDictionary()},
                 {ExportCsvTextEncoding, C::encodingEnumerationDictionary()}};
    else
        pairs = {{ExportFormat, C::formatOptionsDictionary()}};
    auto table = NSMutableDictionary::dictionary();
    for (const auto& [key, enumerators] : pairs)
        table->setObject(enumerators, Key(key).get());
    return table;
}

// --- the export commands ---

namespace {
// One argument of a command as written in the lists below. The term gives its visible name, and
// the Cocoa key is the name under which its value arrives. For the format options it is the key of
// the matching export setting, which is how VQScriptCommandArgumentController lets a script's
// argument take precedence over the setting.
struct Argument {
    const char* term;
    const char* type;  // a basic type, or the term key of an enumeration or value type
    const wchar_t* cocoaKey;
};

NSString* TypeName(const char* type)
{
    // Compares the text with the basic types; anything else is taken for the key of a term. So
    // "pageSizeEnum" becomes the localized title of that term, which addEnumerationToSuite also
    // uses for the enumeration. A further basic type has to be added to this list, or it would be
    // looked up as a term.
    for (NSString* basic : {SdefTypeFile, SdefTypeText, SdefTypeBoolean})
        if (basic->utf8() == type)
            return basic;
    return Term(type)->title();
}

// The class is found by its name at run time, so a misspelt name is not noticed by the compiler.
// The strings have to match the command classes exactly.
NSRef<NSXMLElement> ExportCommand(const char* term, const char* cls)
{
    return CreateXmlCommandFromTemplateWithName(Term(term), NSClassFromString(NSStr(cls).get()));
}

void AddArguments(NSXMLElement* command, const std::vector<Argument>& arguments)
{
    // Arguments enter the definition in list order, each with its term, its type name and the key
    // its value is stored under.
    for (const Argument& argument : arguments)
        AddXmlParametrFromTemplateWithTypeForCommand(command, Term(argument.term), TypeName(argument.type), 1, Key(argument.cocoaKey).get());
}

// Puts a format command together: the elements common to all of them first, then the format's own
// arguments, and last the finished command into the suite.
void AddFormatCommand(NSXMLElement* suite, const char* term, const char* cls, const std::vector<Argument>& arguments)
{
    auto command = ExportCommand(term, cls);
    CSOExportCommand::addCommonElementToExportCommand(command.get());
    AddArguments(command.get(), arguments);
    suite->addChild(command.get());
}

// ODT, RTF and DOCX share one list of arguments under their own keys.
std::vector<Argument> WordArguments(const std::vector<const wchar_t*>& keys)
{
    // Term and type of each shared argument. The position is what links a row to the caller's key:
    // keys[4] has to be the paper size key, because row 4 is the page size argument with its
    // enumeration.
    const char* const terms[][2] = {{"retainLayoutCommandArgument", "wordLayoutEnum"},
                                    {"keepPageNumberHeadersAndFootersCommandArgument", "boolean"},
                                    {"keepLineBreaksAndHyphenationCommandArgument", "boolean"},
                                    {"keepPageBreaksCommandArgument", "boolean"},
                                    {"pageSizeCommandArgument", "pageSizeEnum"},
                                    {"increasePaperSizeToFitContentCommandArgument", "boolean"},
                                    {"keepImageCommandArgument", "boolean"},
                                    {"imageOptionsCommandArgument", "imageQualityEnum"},
                                    {"keepTextAndBackgroundColorsCommandArgument", "boolean"},
                                    {"highlightUncertainSymbolsCommandArgument", "boolean"},
                                    {"keepLineNumbersCommandArgument", "boolean"}};
    std::vector<Argument> arguments;
    // The number of keys sets how many rows are used. There are eleven rows, so a caller may pass
    // at most eleven keys; a shorter list leaves out the last arguments.
    for (size_t i = 0; i < keys.size(); ++i)
        arguments.push_back({terms[i][0], terms[i][1], keys[i]});
    return arguments;
}
}  // namespace

// Gives a format command its file as direct parameter, the arguments for source file, languages
// and saving type, and a file as result. The general export command does not use it and adds its
// own smaller set.
void CSOExportCommand::addCommonElementToExportCommand(NSXMLElement* command)
{
    AddXmlDirectParameterFromTemplateWithTypeForCommand(command, SdefTypeFile, MSG_NO_DESCRIPTION);
    // This platform has no sandbox: the from-file argument is always offered.
    AddArguments(command, {{"fromFileCommandArgument", "file", ExportToFromFileCocoaKey},
                           {"ocrLanguagesCommandArgument", "languageListType", PreferencesRecognitionLanguages},
                           {"savingTypeCommandArgument", "resultFileSaveEnum", ExportSaveOption}});
    AddXmlResultFromTemplateWithTypeForCommand(command, SdefTypeFile);
}

void CSOExportCommand::addExportCommandForSuite(NSXMLElement* suite)
{
    // Enumerations and the list type go in ahead of the commands, whose arguments refer to them by
    // title.
    addEnumerationToSuite(suite);
    addListTypeToSuite(suite);

    // The general command does not go through AddFormatCommand: it has no separate language or
    // saving arguments. Its options arrive together in one argument under PreferenciesCocoaKey.
    auto exportTo = ExportCommand("exportToCommand", "VQExportToScriptCommand");
    AddXmlDirectParameterFromTemplateWithTypeForCommand(exportTo.get(), SdefTypeFile, MSG_NO_DESCRIPTION);
    AddArguments(exportTo.get(), {{"fromFileCommandArgument", "file", ExportToFromFileCocoaKey}});
    // Added directly because it passes 0 where AddArguments passes 1 for its arguments.
    AddXmlParametrFromTemplateWithTypeForCommand(exportTo.get(), Term("parametersCommandArgument"), Term("preferenciesValueType")->title(), 0,
                                                 Key(PreferenciesCocoaKey).get());
    AddXmlResultFromTemplateWithTypeForCommand(exportTo.get(), SdefTypeFile);
    suite->addChild(exportTo.get());

    // The two enumerated arguments, separator and encoding, use the same keys as the CSV branch of
    // ScriptExportTransformation, which is what gets their codes converted.
    AddFormatCommand(suite, "exportToCsvCommand", "VQExportToCsvScriptCommand",
                     {{"ignoreContentOutsideTableCommandArgument", "boolean", ExportCsvIgnoreTextOutsideTables},
                      {"insertPageBreakCharacterAsPageSeparatorCommandArgument", "boolean", ExportCsvInsertPageBreakCharacterAsPageSeparator},
                      {"columnSeparatorCommandArgument", "columnSeparatorEnum", ExportCsvFieldSeparator},
                      {"encodingCommandArgument", "encodingEnum", ExportCsvTextEncoding}});
    // The layout argument borrows the plain text enumeration, so the values stored under the EPUB
    // layout key are the text layout constants. FB2 does the same.
    AddFormatCommand(suite, "epubOutActionCommand", "VQEpubOutActionScriptCommand",
                     {{"bookTitleCommandArgument", "text", ExportEpubBookTitle},
                      {"authorCommandArgument", "text", ExportEpubAuthor},
                      {"retainLayoutCommandArgument", "txtLayoutEnum", ExportEpubLayout},
                      {"keepImageCommandArgument", "boolean", ExportEpubKeepPictures},
                      {"imageOptionsCommandArgument", "imageQualityEnum", ExportEpubImageQuality},
                      {"useFirstPageAsBookCoverCommandArgument", "boolean", ExportEpubUseFirstPageAsBookCover},
                      {"preserveFontAndFontSizesCommandArgument", "boolean", ExportEpubPreserveFontsAndFontsSize},
                      {"embedFontsCommandArgument", "boolean", ExportEpubEmbedFonts}});
    // The term and the class name differ here, one saying Xlsx and the other Excel. They are
    // looked up separately, so neither can be derived from the other.
    AddFormatCommand(suite, "exportToXlsxCommand", "VQExportToExcelScriptCommand",
                     {{"ignoreContentOutsideTableCommandArgument", "boolean", ExportXlsXIgnoreTextOutsideTables},
                      {"keepPageNumberHeadersAndFootersCommandArgument", "boolean", ExportXlsXKeepPageNumbersHeadersAndFooters},
                      {"keepImageCommandArgument", "boolean", ExportXlsXKeepPictures},
                      {"imageOptionsCommandArgument", "imageQualityEnum", ExportXlsXImageQuality},
                      {"converNumericalValuesToNumbersCommandArgument", "boolean", ExportXlsXConvertNumericalValuesToNumbers}});
    // The same arguments as for EPUB without the two about fonts, but under FB2's own keys, so the
    // settings of the two formats stay apart.
    AddFormatCommand(suite, "fb2OutActionCommand", "VQFb2OutActionScriptCommand",
                     {{"bookTitleCommandArgument", "text", ExportFb2BookTitle},
                      {"authorCommandArgument", "text", ExportFb2Author},
                      {"retainLayoutCommandArgument", "txtLayoutEnum", ExportFb2Layout},
                      {"keepImageCommandArgument", "boolean", ExportFb2KeepPictures},
                      {"imageOptionsCommandArgument", "imageQualityEnum", ExportFb2ImageQuality},
                      {"useFirstPageAsBookCoverCommandArgument", "boolean", ExportFb2UseFirstPageAsBookCover}});
    // The table of contents takes two arguments under separate keys: a boolean, and an enumeration
    // with the choices automatic, level 1 and level 2. Giving one does not set the other.
    AddFormatCommand(suite, "exportToHtmlCommand", "VQExportToHtmlScriptCommand",
                     {{"retainLayoutCommandArgument", "htmlLayoutEnum", ExportHtmlLayout},
                      {"keepPageNumberHeadersAndFootersCommandArgument", "boolean", ExportHtmlKeepPageNumbersHeadersAndFooters},
                      {"keepLineBreaksAndHyphenationCommandArgument", "boolean", ExportHtmlKeepTextLineBreaksAndHyphens},
                      {"useCssCommandArgument", "boolean", ExportHtmlUseCSS},
                      {"keepImageCommandArgument", "boolean", ExportHtmlKeepPictures},
                      {"imageOptionsCommandArgument", "imageQualityEnum", ExportHtmlImageQuality},
                      {"encodingCommandArgument", "encodingEnum", ExportHtmlTextEncoding},
                      {"keepTextAndBackgroundColorsCommandArgument", "boolean", ExportHtmlKeepTextAndBackgroundColor},
                      {"generateATableContentCommandArgument", "boolean", ExportHtmlCreateFileBasedOnTableContext},
                      {"tableContentCommandArgument", "htmlFileCreationEnum", ExportHtmlTableContext},
                      {"addNavigationLinksCommandArgument", "boolean", ExportHtmlCreateNavigation}});
    // The keys have to stand in the row order of WordArguments. Two boolean keys swapped would
    // still compile, and a script's value would silently land in the wrong setting.
    AddFormatCommand(suite, "exportToOdtCommand", "VQExportToOdtScriptCommand",
                     WordArguments({ExportOdtLayout, ExportOdtKeepPageNumbersHeadersAndFooters, ExportOdtKeepLineBreaksAndHyphens,
                                    ExportOdtKeepPageBreaks, ExportOdtPaperSize, ExportOdtIncreasePaperSizeFitToContent, ExportOdtKeepPictures,
                                    ExportOdtImageQuality, ExportOdtKeepTextAndBackgroundColor, ExportOdtHighlightUncertainCharacter,
                                    ExportOdtKeepLineNumbers}));
    // PDF/A has no command of its own; it is a boolean argument of this one.
    // ScriptExportTransformation accordingly gives the PDF and PDF/A format codes the same tables.
    AddFormatCommand(suite, "exportToPdfCommand", "VQExportToPdfScriptCommand",
                     {{"documentModeCommandArgument", "pdfLayoutEnum", ExportPdfExportMode},
                      {"keepPageNumberHeadersAndFootersCommandArgument", "boolean", ExportPdfKeepPageNumbersHeadersAndFooters},
                      {"pageSizeCommandArgument", "pageSizeEnum", ExportPdfPaperSize},
                      {"keepImageCommandArgument", "boolean", ExportPdfKeepPictures},
                      {"imageOptionsCommandArgument", "imageQualityEnum", ExportPdfImageQuality},
                      {"keepTextAndBackgroundColorsCommandArgument", "boolean", ExportPdfKeepTextAndBackgroundColor},
                      {"usingMRCCommandArgument", "boolean", ExportPdfUseMRC},
                      {"makePdfACommandArgument", "boolean", ExportPdfMakePdfACompliant},
                      {"createOutlineCommandArgument", "boolean", ExportPdfCreateOutline},
                      {"enablePdfTaggingCommandArgument", "boolean", ExportPdfEnabledTaggedPDF},
                      {"embedFontsCommandArgument", "boolean", ExportPdfEmbedFonts}});
    // Offers both a page break character and blank lines as separators, under separate boolean
    // keys, so a script may set either one or both.
    AddFormatCommand(suite, "exportToTxtCommand", "VQTxtOutActionScriptCommand",
                     {{"retainLayoutCommandArgument", "txtLayoutEnum", ExportTxtLayout},
                      {"keepPageNumberHeadersAndFootersCommandArgument", "boolean", ExportTxtKeepPageNumbersHeadersAndFooters},
                      {"keepLineBreaksAndHyphenationCommandArgument", "boolean", ExportTxtKeepLineBreaksAndHyphens},
                      {"insertPageBreakCharacterAsPageSeparatorCommandArgument", "boolean", ExportTxtInsertPageBreakCharacter},
                      {"useBlankLinesCommandArgument", "boolean", ExportTxtUseBlankLineParagraphSeparator},
                      {"encodingCommandArgument", "encodingEnum", ExportTxtTextEncoding}});
    // There is no layout argument for this format. Image quality is its one enumerated option,
    // matching the single entry in ScriptExportTransformation.
    AddFormatCommand(suite, "exportToPptxCommand", "VQPptxOutActionScriptCommand",
                     {{"keepPageNumberHeadersAndFootersCommandArgument", "boolean", ExportPptXKeepPageNumbersHeadersAndFooters},
                      {"keepLineBreaksAndHyphenationCommandArgument", "boolean", ExportPptXTextLineBreaksAndHyphens},
                      {"keepImageCommandArgument", "boolean", ExportPptXKeepPictures},
                      {"imageOptionsCommandArgument", "imageQualityEnum", ExportPptXImageQuality},
                      {"wrapTextCommandArgument", "boolean", ExportPptXWrapText}});
    // RTF has the same eleven arguments as ODT and DOCX, and a change to the rows of WordArguments
    // affects all three key lists at once.
    AddFormatCommand(suite, "rtfOutActionCommand", "VQRtfOutActionScriptCommand",
                     WordArguments({ExportRtfLayout, ExportRtfKeepPageNumbersHeadersAndFooters, ExportRtfKeepLineBreaksAndHyphens,
                                    ExportRtfKeepPageBreaks, ExportRtfPaperSize, ExportRtfIncreasePaperSizeFitToContent, ExportRtfKeepPictures,
                                    ExportRtfImageQuality, ExportRtfKeepTextAndBackgroundColor, ExportRtfHighlightUncertainCharacter,
                                    ExportRtfKeepLineNumbers}));
    // The enumerated arguments are at positions 0, 4 and 7: layout, paper size and image quality.
    // These are the three keys ScriptExportTransformation converts for DOCX.
    AddFormatCommand(suite, "exportToDocxCommand", "VQDocxOutActionScriptCommand",
                     WordArguments({ExportDocXLayout, ExportDocXKeepPageNumbersHeadersAndFooters, ExportDocXKeepLineBreaksAndHyphens,
                                    ExportDocXKeepPageBreaks, ExportDocXPaperSize, ExportDocXIncreasePaperSizeFitToContent, ExportDocXKeepPictures,
                                    ExportDocXImageQuality, ExportDocXKeepTextAndBackgroundColor, ExportDocXHighlightUncertainCharacter,
                                    ExportDocXKeepLineNumbers}));
}

