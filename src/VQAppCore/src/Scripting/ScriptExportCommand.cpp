#include "VQAppCore/ScriptExportCommand.h"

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

namespace {
struct HostHooks {
    std::mutex lock;
    std::function<bool()> ready;
    std::function<std::vector<ScriptingLanguageEntry>()> languages;
};
HostHooks& Hooks()
{
    static HostHooks hooks;
    return hooks;
}

SOLocalizedValue* Term(const char* key)
{
    return SOLocalizedValue::valueWithKey(NSStr(key).get());
}

NSRef<NSString> Key(const wchar_t* key)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(key));
}

struct Fixed {
    const char* term;
    NSRef<NSObject> value;
};

// A table of fixed enumerators, each stored under its term's code.
NSMutableDictionary* FixedTable(NSRef<NSMutableDictionary>& table, std::once_flag& once, const std::vector<Fixed>& (*entries)())
{
    std::call_once(once, [&] {
        table = NSMutableDictionary::dictionary();
        for (const Fixed& entry : entries()) {
            SOLocalizedValue* term = Term(entry.term);
            table->setObject(CVQScriptEnumeration::scriptEnumerationWithValue(term, entry.value.get()).get(), term->code());
        }
    });
    return table.get();
}

NSRef<NSObject> Int(int32_t value)
{
    return NSNumber::numberWithInt(value);
}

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

bool VQScriptingHost::isReady()
{
    std::function<bool()> check;
    {
        std::lock_guard guard(Hooks().lock);
        check = Hooks().ready;
    }
    return check && check();
}

std::vector<ScriptingLanguageEntry> VQScriptingHost::languageDatabase()
{
    std::function<std::vector<ScriptingLanguageEntry>()> database;
    {
        std::lock_guard guard(Hooks().lock);
        database = Hooks().languages;
    }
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
    std::call_once(once, [] {
        table = NSMutableDictionary::dictionary();
        std::vector<ScriptingLanguageEntry> languages = VQScriptingHost::languageDatabase();
        std::vector<std::string> keys;
        for (const ScriptingLanguageEntry& language : languages)
            keys.push_back(language.key);
        const auto codes = ScriptingLanguageEnumeratorCodes(keys, [](const std::string& line) { NSLog("%s", line.c_str()); });
        for (const auto& [key, code] : codes)
            for (const ScriptingLanguageEntry& language : languages)
                if (language.key == key) {
                    auto name = NSStr(language.internalName);
                    table->setObject(CVQScriptEnumeration::scriptEnumerationWithName(name.get(), name.get(), ToFourCharCode(NSStr(code).get()),
                                                                                    NSStr(language.localizedName).get())
                                         .get(),
                                     NSStr(code).get());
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
            auto code = NSStr(ScriptingPaperSizeEnumeratorCode(i));
            table->setObject(
                CVQScriptEnumeration::scriptEnumerationWithName(format->name(), format, ToFourCharCode(code.get()), MSG_NO_DESCRIPTION).get(),
                code.get());
        }
        SOLocalizedValue* automatic = Term("automaticPaperSizeEnumValue");
        auto size = CPaperFormat::initWithName(automatic->title(), NSMakeSize(0, 0));
        table->setObject(CVQScriptEnumeration::scriptEnumerationWithValue(automatic, size.get()).get(), automatic->code());
    });
    return table.get();
}

void CSOExportCommand::addEnumerationToSuite(NSXMLElement* suite)
{
    const std::pair<const char*, NSMutableDictionary* (*)()> enumerations[] = {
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
    for (const auto& [term, table] : enumerations)
        suite->addChild(
            CreateXmlEnumerationFromTemplateWithDictionaryEnumerators(Term(term), term == enumerations[0].first ? -1 : 0, table()).get());
}

void CSOExportCommand::addListTypeToSuite(NSXMLElement* suite)
{
    // The language list converts its values with the language table.
    SOLanguageList::parsingDictionary(languageEnumerationDictionary());
    suite->addChild(CreateXmlValuewTypeFromTemplate(Term("languageListType"), NSClassFromString(NSStr("SOLanguageList").get())).get());
}

NSRef<NSDictionary> ScriptExportTransformation(int exportFormat)
{
    using C = CSOExportCommand;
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
