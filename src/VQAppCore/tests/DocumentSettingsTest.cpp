// The document settings over the user defaults: the defaults of the export settings, reads and
// writes by key, suspended writes, the settings file kept with a document, what another process
// writes, and the core's wrappers.
#include <string>
#include <sys/stat.h>
#include <typeinfo>
#include <vector>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObjTesting.h"
#include "SettingsTesting.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ViewObjects.h"
#include "SettingsTestObjects.h"
#include "Wemu/SetupBaseAutoSync.h"

namespace {

NSRef<NSString> documentSettingsKey(const char* key)
{
    return NSString::stringWithUTF8String(key);
}

// The settings as they stand in the user defaults (null when none are stored).
NSRef<NSDictionary> storedDocumentSettings()
{
    // Asks the user defaults and not the settings object, so tests see what was really written
    // rather than what the settings hold in memory.
    return NSUserDefaults::standardUserDefaults()->dictionaryForKey(documentSettingsKey("packetOptions").get());
}

PObj::CUnicodeString widePath(const std::string& path)
{
    return PObj::Utf8ToWide(path.c_str(), static_cast<int>(path.size()));
}

// Turns a value into text in which its kind shows: the number 0 becomes 0 and the string "0,0"
// keeps its quotes, so a default of the wrong type fails the comparison. Arrays are told apart by
// their length alone.
std::string describe(const NSRef<NSObject>& value)
{
    if (!value)
        return "(null)";
    if (NSRef<NSArray> list = NSDynamicCast<NSArray>(value))
        return "array of " + std::to_string(list->count());
    if (NSRef<NSString> text = NSDynamicCast<NSString>(value))
        return "\"" + std::string(text->UTF8String()) + "\"";
    return value->description()->UTF8String();
}

class DocumentSettingsTest : public SettingsTesting::CSettingsTest {
protected:
    VQDocumentSettings* settings = VQDocumentSettings::instance();

    // Goes through setValueForKey, which raises an internal error for a key that has no default.
    void SetNumber(const wchar_t* key, int value) { settings->setValueForKey(NSNumber::numberWithInt(value).get(), key); }
};

TEST_F(DocumentSettingsTest, EveryExportSettingHasItsDefault)
{
    struct Case {
        const wchar_t* key;
        const char* value;  // as described
    } cases[] = {
        {L"exportFormat", "40612"},
        {L"exportSaveOption", "0"},
        {L"exportOpenAfterExport", "1"},
        {L"exitAfterExport", "0"},  // the one key not named after its constant
        {L"exportSaveMultyPageImage", "0"},
        {L"exportPdfExportMode", "2"},
        {L"exportPdfPaperSize", "\"0,0\""},
        {L"exportPdfPaperMargins", "\"1.180555, 0.7881944, 0.59027777, 0.7881944\""},
        {L"exportPdfMakePdfACompliant", "0"},
        {L"exportPdfOpenDocumentSequrity", "0"},  // off: on with the empty password refuses every export
        {L"exportPdfCopyDocumentSequrityPassword", "\"\""},
        {L"exportDocXLayout", "1"},
        {L"exportRtfKeepLineNumbers", "1"},
        {L"exportOdtHighlightUncertainCharacter", "0"},
        {L"exportOdtPaperMargins", "\"1.180555, 0.7881944, 0.59027777, 0.7881944\""},
        {L"exportXlsXConvertNumericalValuesToNumbers", "0"},
        {L"exportPptXTextLineBreaksAndHyphens", "0"},
        {L"exportEpubKeywords", "array of 0"},
        {L"exportFb2Layout", "1"},
        {L"exportFb2UseFirstPageAsBookCover", "1"},
        {L"exportImageFormat", "2"},
        {L"exportImageCompressionType", "2"},
        {L"exportImageQuality", "50"},
        {L"exportTxtTextEncoding", "1"},
        {L"exportTxtCodePage", "1251"},
        {L"exportHtmlKeepTextLineBreaksAndHyphens", "0"},
        {L"exportHtmlTableContext", "3"},
        {L"exportCsvIgnoreTextOutsideTables", "0"},
        {L"exportCsvTextCodePage", "1251"},
        {L"exportCsvFieldSeparator", "\";\""},
        {L"exportDocxLayout", "(null)"},  // keys are case-sensitive
        {L"preferencesRecognitionLanguages", "(null)"},
    };
    // Nothing is stored at this point, so both ways of reading must lead to the same default. The
    // last two rows show that an unknown key and a key without a default give null from both.
    for (const Case& c : cases) {
        EXPECT_EQ(describe(settings->defaultValueForKey(c.key)), c.value) << SettingsTesting::Narrow(c.key);
        EXPECT_EQ(describe(settings->valueForKey(c.key)), c.value) << SettingsTesting::Narrow(c.key);
    }
    // Both counts change when a setting with a default is added. The one key more in allKeys is
    // preferencesRecognitionLanguages, which is listed last, at index 115, although it has no
    // default.
    EXPECT_EQ(VQDocumentSettings::getDefaults()->count(), 115u);
    NSRef<NSArray> keys = settings->allKeys();
    ASSERT_EQ(keys->count(), 116u);
    EXPECT_EQ(describe(NSRef<NSObject>::retain(keys->objectAtIndex(115))), "\"preferencesRecognitionLanguages\"");
}

TEST_F(DocumentSettingsTest, ReadsWriteNothingAndAWriteKeepsTheDefaultsRead)
{
    EXPECT_EQ(settings->intValueForKey(L"exportTxtCodePage"), 1251);
    EXPECT_TRUE(settings->boolValueForKey(L"exportPdfEmbedFonts"));
    // The two reads above keep the defaults they found in memory and leave the user defaults
    // alone.
    EXPECT_FALSE(storedDocumentSettings());
    SetNumber(L"exportPdfImageQuality", 2);
    NSRef<NSDictionary> stored = storedDocumentSettings();
    ASSERT_TRUE(stored);
    // Three entries: the key just written and the two read before it, exportTxtCodePage and
    // exportPdfEmbedFonts. A write stores everything held so far, not the changed key alone.
    EXPECT_EQ(stored->count(), 3u);
    EXPECT_EQ(describe(NSRef<NSObject>::retain(stored->objectForKey(documentSettingsKey("exportPdfImageQuality").get()))),
              "2");
    EXPECT_EQ(describe(NSRef<NSObject>::retain(stored->objectForKey(documentSettingsKey("exportTxtCodePage").get()))),
              "1251");
    // Read again from the user defaults.
    VQDocumentGlobalSettingsWrapper::ReloadOptions();
    EXPECT_EQ(settings->intValueForKey(L"exportPdfImageQuality"), 2);
}

TEST_F(DocumentSettingsTest, UnknownKeysAndValuesOfTheWrongKind)
{
    EXPECT_FALSE(settings->valueForKey(L"exportNothing"));
    // Reading an unknown key as a number gives 0 quietly, while writing one raises an error.
    EXPECT_EQ(settings->intValueForKey(L"exportNothing"), 0);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { SetNumber(L"exportNothing", 1); }));
    // A key without a default is still stored when added.
    settings->addValueForKey(NSString::stringWithUTF8String("English").get(), L"DefaultLanguagesList");
    EXPECT_EQ(describe(settings->valueForKey(L"DefaultLanguagesList")), "\"English\"");
    // A value that is there but has the wrong kind raises an error instead of giving 0: the
    // separator is the string ";" and the language list is a string too.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { settings->intValueForKey(L"exportCsvFieldSeparator"); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { settings->boolValueForKey(L"DefaultLanguagesList"); }));
}

TEST_F(DocumentSettingsTest, DerivedValues)
{
    // The multi-page switch counts for image formats 5 and 1 alone among these. With the switch
    // on, format 2 still gives false, and format 5 gives false once the switch is off.
    struct Case {
        int imageFormat;
        int multiPage;
        bool expected;
    } cases[] = {{5, 1, true}, {1, 1, true}, {2, 1, false}, {5, 0, false}, {0, 1, false}};
    for (const Case& c : cases) {
        SetNumber(L"exportImageFormat", c.imageFormat);
        SetNumber(L"exportSaveMultyPageImage", c.multiPage);
        EXPECT_EQ(settings->isMultyPageImage(), c.expected) << c.imageFormat << " " << c.multiPage;
    }
    // exportMode hands back exportSaveOption as it is: 0 by default and 3 after the write.
    EXPECT_EQ(settings->exportMode(), 0);
    SetNumber(L"exportSaveOption", 3);
    EXPECT_EQ(settings->exportMode(), 3);

    // The stored list is split at commas and compared without regard to order, but the number of
    // names must agree. "German,English" matches English and German, fails against English alone,
    // and fails against English and French, where the count is right and a name is not.
    struct ListCase {
        const char* stored;  // nullptr: none
        std::vector<const wchar_t*> names;
        bool expected;
    } lists[] = {
        {nullptr, {L"English"}, false},
        {"English", {L"English"}, true},
        {"German,English", {L"English", L"German"}, true},
        {"German,English", {L"English"}, false},
        {"German,English", {L"English", L"French"}, false},
        {"", {}, false},  // one empty piece against no names
    };
    for (const ListCase& c : lists) {
        // A null value takes away what the previous case stored, so the first row's meaning does
        // not depend on its place in the table.
        settings->addValueForKey(c.stored ? NSString::stringWithUTF8String(c.stored).get() : nullptr,
                                 L"DefaultLanguagesList");
        PObj::CArray<PObj::CUnicodeString> names;
        for (const wchar_t* name : c.names)
            names.Add(PObj::CUnicodeString(name));
        EXPECT_EQ(settings->isDefaultLanguageList(names), c.expected) << (c.stored ? c.stored : "(none)");
    }
}

TEST_F(DocumentSettingsTest, SuspendedWritesNestAndTheLastResumeWrites)
{
    // Suspensions are counted, so code that suspends writes may call other code that does the
    // same. Two calls with true need two with false.
    settings->setStopSynchronization(true);
    settings->setStopSynchronization(true);
    EXPECT_TRUE(settings->stopSynchronization());
    SetNumber(L"exportHtmlLayout", 2);
    settings->setStopSynchronization(false);
    // One suspension is still open: the value sits in memory and the user defaults have no entry
    // at all.
    EXPECT_FALSE(storedDocumentSettings());
    settings->setStopSynchronization(false);
    EXPECT_FALSE(settings->stopSynchronization());
    ASSERT_TRUE(storedDocumentSettings());
    EXPECT_EQ(describe(NSRef<NSObject>::retain(
                  storedDocumentSettings()->objectForKey(documentSettingsKey("exportHtmlLayout").get()))),
              "2");
}

TEST_F(DocumentSettingsTest, TheDocumentKeepsItsSettingsWithoutThePasswords)
{
    SetNumber(L"exportDocXLayout", 2);
    settings->setValueForKey(NSString::stringWithUTF8String("secret").get(), L"exportPdfOpenDocumentSequrityPassword");
    settings->setValueForKey(NSString::stringWithUTF8String("other").get(), L"exportPdfCopyDocumentSequrityPassword");
    // The settings object still returns the password, so its absence from the files checked below
    // is not because it was lost.
    EXPECT_EQ(describe(settings->valueForKey(L"exportPdfOpenDocumentSequrityPassword")), "\"secret\"");

    const std::string folder = ConfigFolder() + "document";
    // The folder has to exist before the save, which does not create it; the last check of this
    // test shows a save into a missing folder returning false.
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(VQDocumentGlobalSettingsWrapper::SaveOptions(widePath(folder)));
    const std::string path = folder + "/packetOptions.plist";
    struct stat info = {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The file must be readable and writable for its owner and closed to everyone else, whatever
    // the umask of the test run.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    NSRef<NSDictionary> written =
        NSDynamicCast<NSDictionary>(NSPropertyListReadFile(NSString::stringWithUTF8String(path.c_str()).get()));
    ASSERT_TRUE(written);
    EXPECT_EQ(describe(NSRef<NSObject>::retain(written->objectForKey(documentSettingsKey("exportDocXLayout").get()))),
              "2");
    // Neither password may be in the document's file, nor in the user defaults that were written
    // along the way.
    for (const char* key : {"exportPdfOpenDocumentSequrityPassword", "exportPdfCopyDocumentSequrityPassword"}) {
        EXPECT_EQ(written->objectForKey(documentSettingsKey(key).get()), nullptr) << key;
        EXPECT_EQ(storedDocumentSettings()->objectForKey(documentSettingsKey(key).get()), nullptr) << key;
    }
    // The document's settings are a file of their own beside the user defaults, not the user
    // defaults' file itself.
    EXPECT_NE(std::string(NSUserDefaults::standardUserDefaults()->persistentPath()->UTF8String()), path);

    // A folder that does not exist.
    EXPECT_FALSE(VQDocumentGlobalSettingsWrapper::SaveOptions(widePath(folder + "/missing")));
}

TEST_F(DocumentSettingsTest, AValueAnotherProcessWritesIsReadOnceTheUserDefaultsAreReadAgain)
{
    // Both start at the opposite of what the other process will write, so a stale value cannot
    // pass for the new one.
    SetNumber(L"exportPdfMakePdfACompliant", 0);
    SetNumber(L"exportOpenAfterExport", 1);
    EXPECT_FALSE(VQDocumentGlobalSettingsWrapper::IsPdfACompilant());
    struct Case {
        const char* key;
        const char* value;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        bool (*read)();
        bool expected;
    } cases[] = {
        {"exportPdfMakePdfACompliant", "1", [] { return VQDocumentGlobalSettingsWrapper::IsPdfACompilant(); }, true},
        {"exportOpenAfterExport", "0", [] { return VQDocumentGlobalSettingsWrapper::IsOpenAfterSave(); }, false},
        {"exportPdfUseMRC", "1", [] { return VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper()->GetBoolValue(L"exportPdfUseMRC"); }, true},
    };
    for (const Case& c : cases) {
        // The order matters: the other process writes, Synchronize brings its change into this
        // process's user defaults, and ReloadOptions makes the settings read those. Without the
        // last step the settings would go on answering from memory.
        Child({"document-setting-set", c.key, c.value});
        UserDefaults::Synchronize();
        VQDocumentGlobalSettingsWrapper::ReloadOptions();
        EXPECT_EQ(c.read(), c.expected) << c.key;
    }
    // The child's writes kept what this process had written.
    EXPECT_EQ(settings->intValueForKey(L"exportPdfMakePdfACompliant"), 1);
}

TEST(CreateScale, ARelativeTypeOrAFixedValue)
{
    {
        // Without the view library's scale class: a registration that makes nothing stands for the
        // missing class, since the library stays loaded once another test has used it.
        struct CNoScale {};
        // The typeid of the local struct identifies the registration, so the same type must be
        // given to take it back. That has to happen before the test objects are registered below,
        // or the empty creator could still answer for the scale.
        PObj::RegisterCreateObjectFunction([] { return PObj::CPtr<PObj::IObject>(); }, typeid(CNoScale),
                                           L"PulmUI.Scale");
        EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CreateScale(ST_Width, 0); }));
        PObj::UnregisterCreateObjectFunction(typeid(CNoScale));
    }
    // Registers the scale class for as long as this object lives, which is to the end of the test.
    SettingsTesting::CTestObjectsRegistration objects;
    // A value goes with ST_Normal only: 250 comes back as 250, whereas the 300 given with ST_Whole
    // is dropped and reads as 0.
    struct Case {
        TScaleType type;
        int value;
        TScaleType expectedType;
        int expectedPercent;
    } cases[] = {{ST_Width, 0, ST_Width, 0},
                 {ST_Whole, 300, ST_Whole, 0},
                 {ST_PixelToPixel, 0, ST_PixelToPixel, 0},
                 {ST_Normal, 250, ST_Normal, 250},
                 {ST_Normal, 0, ST_Normal, 0}};
    for (const Case& c : cases) {
        PObj::CPtr<IScale> scale = CreateScale(c.type, c.value);
        ASSERT_TRUE(scale);
        EXPECT_EQ(scale->GetType(), c.expectedType) << c.type << " " << c.value;
        EXPECT_EQ(scale->GetValue(), c.expectedPercent) << c.type << " " << c.value;
    }
}

}  // namespace
