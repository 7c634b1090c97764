// The export enumerations of scripting, the preferences record and the language list.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Cocoa/NSData.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "SettingsTesting.h"
#include "VQAppCore/DocumentSettings.h"
#include "Cocoa/NSUserDefaults.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/ScriptCommandArguments.h"
#include "VQAppCore/ScriptDocumentOperations.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/ScriptLanguage.h"
#include "VQAppCore/ScriptPreferences.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/TypesConverter.h"

namespace {
// Setting names are wide string constants, while the scripting dictionaries are keyed by NSString.
NSRef<NSString> Key(const wchar_t* key)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(key));
}

// The four-character code of a term as text, which is the form the enumeration tables use for
// their keys.
std::string Code(const char* term)
{
    return SOLocalizedValue::valueWithKey(NSStr(term).get())->code()->utf8();
}

// The same code packed into 32 bits, which is how an enumerator's code() and the event data carry
// it.
uint32_t PackedCode(const char* term)
{
    return ToFourCharCode(SOLocalizedValue::valueWithKey(NSStr(term).get())->code());
}

// The languages of the controller's database, as the program hands them in.
void UseLanguages()
{
    // Three keys begin with "Ger" and the list is not in alphabetical order, so the tests can tell
    // numbering by sorted key from numbering by position. The lambda builds a new vector on each
    // call.
    VQScriptingHost::setLanguageDatabase([] {
        return std::vector<ScriptingLanguageEntry>{{"German", "German", "Deutsch", true, 1},
                                                   {"English", "English", "English", true, 0},
                                                   {"GermanNewSpelling", "GermanNewSpelling", "German (new)", true, 1},
                                                   {"Gerber", "Gerber", "Gerber", false, 4},
                                                   {"English+Russian", "English+Russian", "Mixed", false, 0},
                                                   {"Basic", "Basic", "Basic", false, 5}};
    });
    // The list converts with the table the definition is built with.
    auto suite = NSXMLElement::elementWithName(NSStr("suite").get());
    CSOExportCommand::addListTypeToSuite(suite.get());
}

TEST(ScriptingExportEnumerations, FixedTablesHoldTheirEnumeratorsAndValues)
{
    // The row holds the function and not its result, so that the test can call it twice.
    struct Row {
        NSMutableDictionary* (*table)();
        std::vector<std::pair<const char*, int>> entries;
    };
    // Entries are looked up by code, so their order within a row means nothing. The values are not
    // positions either: exactCopyEnumValue is 2 in the Word layouts and plainTextEnumValue is 3.
    const Row rows[] = {
        {&CSOExportCommand::encodingEnumerationDictionary, {{"utf8EnumValue", 1}, {"utf16EnumValue", 2}}},
        {&CSOExportCommand::imageQualityEnumerationDictionary, {{"lowQualityEnumValue", 0}, {"balancedQualityEnumValue", 1}, {"highQualityEnumValue", 2}}},
        {&CSOExportCommand::txtLayoutEnumerationDictionary, {{"formatedTextEnumValue", 1}, {"plainTextEnumValue", 0}}},
        {&CSOExportCommand::wordLayoutEnumerationDictionary,
         {{"exactCopyEnumValue", 2}, {"editableCopyEnumValue", 1}, {"formatedTextEnumValue", 0}, {"plainTextEnumValue", 3}}},
        {&CSOExportCommand::pdfLayoutEnumerationDictionary,
         {{"textAndPictureEnumValue", 0}, {"textOverImageEnumValue", 1}, {"textUnderImageEnumValue", 2}, {"pageImageOnlyEnumValue", 3}}},
        {&CSOExportCommand::htmlFileCreationEnumerationDictionary, {{"tableContextAutoEnumValue", 3}, {"onLevel1EnumValue", 1}, {"onLevel2EnumValue", 2}}},
        {&CSOExportCommand::htmlLayoutEnumerationDictionary, {{"flexibleLayoutEnumValue", 2}, {"formatedTextEnumValue", 1}, {"plainTextEnumValue", 0}}},
        {&CSOExportCommand::resultFileSaveOptionsDictionary,
         {{"singleFileEnumValue", 0}, {"separateFileEnumValue", 1}, {"nameFileAfterImageEnumValue", 3}, {"newFileEachBlankPageEnumValue", 2}}},
        {&CSOExportCommand::formatOptionsDictionary,
         {{"exportToCsvEnumValue", 40615}, {"epubOutActionEnumValue", 40624}, {"exportToExcelEnumValue", 40620}, {"fb2OutActionEnumValue", 40623},
          {"exportToHtmlEnumValue", 40613}, {"exportToOdtEnumValue", 40622}, {"exportToPdfEnumValue", 40612}, {"txtOutActionEnumValue", 40614},
          {"pptxOutActionEnumValue", 40618}, {"rtfOutActionEnumValue", 40626}, {"docxOutActionEnumValue", 40619}}},
    };
    for (const Row& row : rows) {
        NSMutableDictionary* table = row.table();
        // The same pointer must come back on each call. Other code relies on this identity, as the
        // comparison of the text layout table by pointer in TransformationsByFormat shows.
        EXPECT_EQ(table, row.table()) << "built once";
        // Equal counts, together with finding each listed term below, mean that the table has no
        // entries beyond the listed ones.
        ASSERT_EQ(table->count(), row.entries.size());
        for (const auto& [term, value] : row.entries) {
            // A missing key and an object of another class both end as null here, so the next line
            // stops the test before anything is dereferenced.
            auto* enumeration = dynamic_cast<CVQScriptEnumeration*>(table->objectForKey(NSStr(Code(term)).get()));
            ASSERT_TRUE(enumeration) << term;
            EXPECT_EQ(dynamic_cast<NSNumber*>(enumeration->internalValue())->intValue(), value) << term;
            EXPECT_EQ(enumeration->code(), PackedCode(term));
        }
    }
    // Column separators carry strings and not numbers as internal values, so they cannot join the
    // rows above.
    auto* tab = dynamic_cast<CVQScriptEnumeration*>(
        CSOExportCommand::columnSeparatorEnumerationDictionary()->objectForKey(NSStr(Code("tabEnumValue")).get()));
    ASSERT_TRUE(tab);
    EXPECT_EQ(dynamic_cast<NSString*>(tab->internalValue())->utf8(), "\t");
}

TEST(ScriptingExportEnumerations, PaperSizesAndLanguagesAreGenerated)
{
    NSMutableDictionary* sizes = CSOExportCommand::pageSizeEnumerationDictionary();
    // Paper size keys are generated and not looked up by term. The first one pads its number with
    // spaces to fill four characters: f, two spaces, 0.
    auto* first = dynamic_cast<CVQScriptEnumeration*>(sizes->objectForKey(NSStr("f  0").get()));
    ASSERT_TRUE(first);
    auto* format = dynamic_cast<CPaperFormat*>(first->internalValue());
    ASSERT_TRUE(format);
    EXPECT_EQ(first->name()->utf8(), format->name()->utf8());
    auto* automatic = dynamic_cast<CVQScriptEnumeration*>(sizes->objectForKey(NSStr(Code("automaticPaperSizeEnumValue")).get()));
    ASSERT_TRUE(automatic);
    // The automatic size is a real paper format whose width is 0, so code that reads the size has
    // to treat 0 as a case of its own.
    EXPECT_EQ(dynamic_cast<CPaperFormat*>(automatic->internalValue())->size().width, 0);
    // The one entry beyond the supported formats is the automatic size.
    EXPECT_EQ(sizes->count(), CPaperFormatHolder::supportedPaperFormats()->count() + 1);

    // The database has to be set before the enumeration is asked for, because the expected codes
    // below are worked out from its entries.
    UseLanguages();
    NSMutableDictionary* languages = CSOExportCommand::languageEnumerationDictionary();
    // Sorted keys: Basic, English, Gerber, German, GermanNewSpelling; the key joining two languages with
    // one plus sign has none.
    std::map<std::string, std::string> byCode;
    // Copied into a standard map so that codes and keys can be compared in one step, whatever
    // order the dictionary iterates in.
    for (const auto& entry : *languages)
        byCode[dynamic_cast<const NSString*>(entry.key.get())->utf8()] =
            dynamic_cast<NSString*>(dynamic_cast<const CVQScriptEnumeration*>(entry.object.get())->internalValue())->utf8();
    // A code is the first three letters of the key and a counter for that prefix, counted over the
    // sorted keys. Gerber, German and GermanNewSpelling become Ger0, Ger1 and Ger2, although
    // German stands first in the database. Adding a language that sorts earlier under the same
    // prefix therefore shifts the later codes.
    const std::map<std::string, std::string> expected = {
        {"Bas0", "Basic"}, {"Eng0", "English"}, {"Ger0", "Gerber"}, {"Ger1", "German"}, {"Ger2", "GermanNewSpelling"}};
    EXPECT_EQ(byCode, expected);
}

TEST(ScriptingExportEnumerations, TransformationsByFormat)
{
    struct Row {
        int32_t format;
        std::vector<const wchar_t*> keys;
    };
    // Each row lists the complete set of keys for its format. Format 0 stands for no particular
    // format and yields only the key that selects the format.
    const Row rows[] = {
        {ExportFormatRtf, {ExportRtfLayout, ExportRtfImageQuality, ExportRtfPaperSize}},
        {ExportFormatDocX, {ExportDocXLayout, ExportDocXImageQuality, ExportDocXPaperSize}},
        {ExportFormatPdf, {ExportPdfExportMode, ExportPdfPaperSize, ExportPdfImageQuality}},
        {ExportFormatTxt, {ExportTxtLayout, ExportTxtTextEncoding}},
        {ExportFormatHtml, {ExportHtmlLayout, ExportHtmlImageQuality, ExportHtmlTextEncoding, ExportHtmlTableContext}},
        {ExportFormatCsv, {ExportCsvFieldSeparator, ExportCsvTextEncoding}},
        {ExportFormatXlsX, {ExportXlsXImageQuality}},
        {0, {ExportFormat}},
    };
    for (const Row& row : rows) {
        NSRef<NSDictionary> table = ScriptExportTransformation(row.format);
        // The count and the lookups below only work as a pair: the count rules out extra keys, the
        // lookups rule out wrong ones.
        EXPECT_EQ(table->count(), row.keys.size()) << row.format;
        for (const wchar_t* key : row.keys)
            EXPECT_TRUE(table->objectForKey(Key(key).get())) << row.format;
    }
    // The merged table is not a plain union of the ones above: the table for ExportFormatXlsX has
    // the image quality key, the merged one leaves it out.
    NSDictionary* all = CSOPreferencies::getAllExportTransformations();
    EXPECT_TRUE(all->objectForKey(Key(ExportFormat).get()));
    EXPECT_TRUE(all->objectForKey(Key(ExportEpubLayout).get()));
    // The XLSX image quality travels as its number.
    EXPECT_FALSE(all->objectForKey(Key(ExportXlsXImageQuality).get()));
    // Compared by pointer: the value behind a setting's key is the enumeration's own shared table,
    // not a copy of it.
    EXPECT_EQ(all->objectForKey(Key(ExportTxtLayout).get()), CSOExportCommand::txtLayoutEnumerationDictionary());
}

class ScriptingPreferencesRecord : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        CSettingsTest::SetUp();
        // The commands refuse to work unless this check answers true. It is set on the class and
        // not on an object, so it would outlast the test.
        VQScriptingHost::setReadyCheck([] { return true; });
    }
    void TearDown() override
    {
        // An empty check counts as not ready, so commands run after this test are refused until a
        // check is set again.
        VQScriptingHost::setReadyCheck({});
        CSettingsTest::TearDown();
    }
    static NSRef<NSDictionary> Fields(NSAppleEventDescriptor* record) { return TypesConverter::dictionary(record); }
    // Returns the keys in the order of the record. A dictionary would lose that order and hide
    // duplicates, and the tests look at both the count of a key and the last key.
    static std::vector<std::string> FieldKeys(NSAppleEventDescriptor* record)
    {
        std::vector<std::string> keys;
        NSAppleEventDescriptor* fields = record->descriptorForKeyword(ScriptingFourCharCode("usrf"));
        // The list under "usrf" alternates key and value and is counted from 1. With two fields
        // the keys sit at 1 and 3 and the values at 2 and 4, hence the step of two. A record
        // without that list gives no keys.
        for (NSInteger i = 1; fields && i <= fields->numberOfItems(); i += 2)
            keys.push_back(fields->descriptorAtIndex(i)->stringValue()->utf8());
        return keys;
    }
};

TEST_F(ScriptingPreferencesRecord, TheRecordCarriesCodesOrInternalValuesAndNeverThePasswords)
{
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    settings->setValueForKey(NSStr("secret-one").get(), ExportPdfOpenDocumentSequrityPassword);
    settings->setValueForKey(NSNumber::numberWithInt(ExportImageQualityHigh).get(), ExportPdfImageQuality);
    settings->setValueForKey(NSNumber::numberWithInt(ExportImageQualityLow).get(), ExportXlsXImageQuality);
    settings->setValueForKey(NSNumber::numberWithInt(ExportFormatDocX).get(), ExportFormat);

    auto command = NSMake<CSOPreferencies>();
    NSRef<NSObject> answer = command->performDefaultImplementation();
    // The command answers with itself, and resultDescriptor then turns that answer into the record
    // a script receives.
    ASSERT_EQ(answer.get(), command.get());
    NSRef<NSAppleEventDescriptor> record = command->resultDescriptor(answer.get());
    const auto keys = FieldKeys(record.get());
    for (const wchar_t* password : {ExportPdfOpenDocumentSequrityPassword, ExportPdfCopyDocumentSequrityPassword})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), Key(password)->utf8()), 0);
    NSRef<NSDictionary> fields = Fields(record.get());
    // Enumerated settings as their codes (raw enumerated data), the XLSX quality as its number.
    auto* quality = dynamic_cast<NSData*>(fields->objectForKey(Key(ExportPdfImageQuality).get()));
    ASSERT_TRUE(quality);
    uint32_t code = 0;
    // The code arrives as four raw bytes, so it is copied into an integer instead of being read
    // through a cast pointer.
    std::memcpy(&code, quality->bytes(), 4);
    EXPECT_EQ(code, PackedCode("highQualityEnumValue"));
    EXPECT_EQ(dynamic_cast<NSNumber*>(fields->objectForKey(Key(ExportXlsXImageQuality).get()))->intValue(), ExportImageQualityLow);
    EXPECT_TRUE(dynamic_cast<NSData*>(fields->objectForKey(Key(ExportFormat).get())));
    // A custom paper size no enumerator carries travels as its size string.
    settings->setValueForKey(NSStr("{7, 9}").get(), ExportRtfPaperSize);
    // The command runs again because the setting changed after its first run.
    command->performDefaultImplementation();
    NSRef<NSDictionary> custom = Fields(command->resultDescriptor(command.get()).get());
    ASSERT_TRUE(dynamic_cast<NSString*>(custom->objectForKey(Key(ExportRtfPaperSize).get())));
    EXPECT_EQ(dynamic_cast<NSString*>(custom->objectForKey(Key(ExportRtfPaperSize).get()))->utf8(), "{7, 9}");

    // Asked for the internal format: numbers, and the record ends with the flag; the next answer
    // carries codes again.
    command->setArguments(NSDictionary::dictionaryWithObject(NSNumber::numberWithBool(true).get(), Key(UseInternalFormatCocoaKey).get()).get());
    // The command must be performed after the argument is set, so that the flag takes effect for
    // the record built next.
    command->performDefaultImplementation();
    record = command->resultDescriptor(command.get());
    EXPECT_EQ(FieldKeys(record.get()).back(), Key(UseInternalFormatCocoaKey)->utf8());
    EXPECT_EQ(dynamic_cast<NSNumber*>(Fields(record.get())->objectForKey(Key(ExportPdfImageQuality).get()))->intValue(), ExportImageQualityHigh);
    // Asked without performing the command again and without removing the argument. Codes come
    // back all the same, so the internal format covers one record only.
    record = command->scriptingPreferencesValueTypeDescriptor();
    EXPECT_TRUE(dynamic_cast<NSData*>(Fields(record.get())->objectForKey(Key(ExportPdfImageQuality).get())));
}

TEST_F(ScriptingPreferencesRecord, AReceivedRecordIsDecodedAndUnknownCodesLoseTheirValues)
{
    auto values = NSMutableDictionary::dictionary();
    // Enumerated values are sent as their packed codes in plain numbers and have to be turned back
    // into the program's own values, here ExportFormatPdf.
    values->setObject(NSNumber::numberWithInteger(PackedCode("exportToPdfEnumValue")).get(), Key(ExportFormat).get());
    // No quality enumerator has this code. The key is then missing from the decoded parameters, so
    // a reader sees no value instead of a wrong one.
    values->setObject(NSNumber::numberWithInteger(ScriptingFourCharCode("zzzz")).get(), Key(ExportPdfImageQuality).get());
    // This key has no enumeration behind it, so its value passes through decoding unchanged.
    values->setObject(NSNumber::numberWithBool(true).get(), Key(ExportPdfMakePdfACompliant).get());
    values->setObject(NSStr("scripted").get(), Key(ExportPdfOpenDocumentSequrityPassword).get());
    NSRef<CSOPreferencies> received = CSOPreferencies::scriptingPreferencesValueTypeWithDescriptor(
        TypesConverter::appleEventWithDictionary(values.get()).get());
    NSDictionary* parameters = received->parameters();
    EXPECT_EQ(dynamic_cast<NSNumber*>(parameters->objectForKey(Key(ExportFormat).get()))->intValue(), ExportFormatPdf);
    EXPECT_FALSE(parameters->objectForKey(Key(ExportPdfImageQuality).get()));
    EXPECT_TRUE(dynamic_cast<NSNumber*>(parameters->objectForKey(Key(ExportPdfMakePdfACompliant).get()))->boolValue());
    // A script may set a password.
    EXPECT_EQ(dynamic_cast<NSString*>(parameters->objectForKey(Key(ExportPdfOpenDocumentSequrityPassword).get()))->utf8(), "scripted");

    // With the internal-format flag the values are taken as they are.
    values->setObject(NSNumber::numberWithInt(ExportImageQualityBalanced).get(), Key(ExportPdfImageQuality).get());
    // The dictionary is used a second time: the quality set just above has replaced the unknown
    // code, and the flag now keeps it from being looked up as a code.
    values->setObject(NSNumber::numberWithBool(true).get(), Key(UseInternalFormatCocoaKey).get());
    received = CSOPreferencies::scriptingPreferencesValueTypeWithDescriptor(TypesConverter::appleEventWithDictionary(values.get()).get());
    EXPECT_EQ(dynamic_cast<NSNumber*>(received->parameters()->objectForKey(Key(ExportPdfImageQuality).get()))->intValue(), ExportImageQualityBalanced);
}

TEST_F(ScriptingPreferencesRecord, NotReadyIsErrorMinusOne)
{
    // Takes away the check that SetUp installed, which puts the host back to not ready.
    VQScriptingHost::setReadyCheck({});
    auto command = NSMake<CSOPreferencies>();
    EXPECT_FALSE(command->performDefaultImplementation());
    // This command reports -1, unlike the document commands, which report the packed code of
    // isDocumentBusyCommandValue.
    EXPECT_EQ(command->scriptErrorNumber(), -1);
    EXPECT_FALSE(command->scriptErrorString()->utf8().empty());
}

TEST(ScriptingLanguageList, WordInArrayFindsEqualWordsOnlyUpToTheEnd)
{
    // An array that holds nothing but its end marker: the search has to test for null before it
    // compares the first word.
    const wchar_t* const none[] = {nullptr};
    // The null in the middle is the end as far as the search is concerned, so French must not be
    // found. The arrays carry no length, and a list without this marker would be read past its
    // end.
    const wchar_t* const words[] = {L"English", L"German", nullptr, L"French"};
    const struct {
        const wchar_t* word;
        const wchar_t* const* array;
        bool found;
    } cases[] = {
        {L"German", words, true}, {L"English", words, true}, {L"german", words, false},
        {L"French", words, false},  // after the end
        {L"", words, false},        {L"English", none, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wordInArray(PObj::CUnicodeString(c.word), c.array), c.found) << PObj::WideToUtf8(c.word, int(wcslen(c.word))).Ptr();
}

TEST(ScriptingLanguageList, RoundTripDropsUnknownKeysAndCodes)
{
    UseLanguages();
    auto list = NSMake<SOLanguageList>();
    // Klingon is not in the database, so of three keys two reach the descriptor.
    list->initWithLanguageString(NSStr("German,Klingon,English").get());
    NSRef<NSAppleEventDescriptor> descriptor = list->scriptingLanguageListTypeDescriptor();
    ASSERT_EQ(descriptor->numberOfItems(), 2);
    // Items keep the order of the string and are counted from 1. German comes first, and its code
    // is Ger1 because Gerber sorts before it.
    EXPECT_EQ(descriptor->descriptorAtIndex(1)->enumCodeValue(), ScriptingFourCharCode("Ger1"));
    // Position 3 lies just after the two existing items, so the unknown code is appended. Decoding
    // drops it and joins the remaining keys with commas in their order.
    descriptor->insertDescriptor(NSAppleEventDescriptor::descriptorWithEnumCode(ScriptingFourCharCode("Xyz9")).get(), 3);
    EXPECT_EQ(SOLanguageList::scriptingLanguageListTypeWithDescriptor(descriptor.get())->recognitionLanguages()->utf8(), "German,English");
}

TEST(ScriptingLanguageCommands, AnswerFromTheLanguageDatabase)
{
    UseLanguages();
    auto count = NSMake<VQSGetOCRLanguageCount>();
    // The count covers all six entries, including the joined English+Russian that gets no
    // enumerator. The answer's reference is a temporary that lasts to the end of the statement, so
    // the cast pointer must not be kept.
    EXPECT_EQ(dynamic_cast<NSNumber*>(count->performDefaultImplementation().get())->intValue(), 6);
    auto key = NSMake<VQSGetOCRLanguageKeyWithIndex>();
    // The index counts from 0 in database order: 2 is the third entry, GermanNewSpelling. In
    // sorted order it would have been Gerber.
    key->setDirectParameter(NSNumber::numberWithInt(2).get());
    EXPECT_EQ(dynamic_cast<NSString*>(key->performDefaultImplementation().get())->utf8(), "GermanNewSpelling");
    // A number written as text is not converted. The command throws and does not set a script
    // error.
    key->setDirectParameter(NSStr("2").get());
    EXPECT_THROW(key->performDefaultImplementation(), NSException);
    auto byName = NSMake<VQSGetOCRLanguageKeyWithLocalizedValue>();
    // Searches by the title shown to the user and answers with the key, so Deutsch leads to
    // German.
    byName->setDirectParameter(NSStr("Deutsch").get());
    EXPECT_EQ(dynamic_cast<NSString*>(byName->performDefaultImplementation().get())->utf8(), "German");
    auto support = NSMake<VQSHasDictionarySupportForLanguageWithKey>();
    // An unknown key still yields a number object holding false, not a null answer.
    support->setDirectParameter(NSStr("Nowhere").get());
    EXPECT_FALSE(dynamic_cast<NSNumber*>(support->performDefaultImplementation().get())->boolValue());
    auto group = NSMake<VQSGetOCRLanguageGroupWithKey>();
    group->setDirectParameter(NSStr("Gerber").get());
    EXPECT_TRUE(group->performDefaultImplementation());
}
}  // namespace

namespace {
// The settings of an export command: its writes, then its arguments (decoded), then the user's.
TEST_F(ScriptingPreferencesRecord, CommandArgumentsOverTheUsersSettings)
{
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    // The user's values differ from the arguments below on purpose, so each result shows which
    // layer it came from.
    settings->setValueForKey(NSNumber::numberWithInt(ExportImageQualityLow).get(), ExportPdfImageQuality);
    settings->setValueForKey(NSNumber::numberWithBool(false).get(), ExportPdfUseMRC);
    settings->setValueForKey(NSStr("secret").get(), ExportPdfCopyDocumentSequrityPassword);

    auto arguments = NSMutableDictionary::dictionary();
    arguments->setObject(NSNumber::numberWithInteger(PackedCode("highQualityEnumValue")).get(), Key(ExportPdfImageQuality).get());
    arguments->setObject(NSNumber::numberWithBool(true).get(), Key(ExportPdfUseMRC).get());
    auto controller = NSMake<VQScriptCommandArgumentController>();
    controller->initWithScriptArgument(arguments.get(), settings);
    // The PDF table has an entry for the image quality but none for ExportPdfUseMRC, so the first
    // argument is decoded and the second is passed on as received.
    controller->setTransformations(ScriptExportTransformation(ExportFormatPdf).get());

    struct Case {
        const wchar_t* key;
        int expected;
    };
    // Decoded argument, argument as received, the user's setting.
    for (const Case& c : {Case{ExportPdfImageQuality, ExportImageQualityHigh}, Case{ExportPdfUseMRC, 1},
                          Case{ExportPdfMakePdfACompliant, int(settings->boolValueForKey(ExportPdfMakePdfACompliant))}}) {
        auto* number = dynamic_cast<NSNumber*>(controller->valueForKey(Key(c.key).get()).get());
        ASSERT_TRUE(number) << Key(c.key)->utf8();
        EXPECT_EQ(number->intValue(), c.expected) << Key(c.key)->utf8();
        // A key counts as having a value even when it comes from the user's settings alone, as
        // ExportPdfMakePdfACompliant does.
        EXPECT_TRUE(controller->hasValueForKey(Key(c.key).get()));
    }
    // Taken as received when the transformations are off.
    controller->setDeprecatedTransformations(true);
    // Undecoded, the argument is still the packed code. It is read as a long long and narrowed to
    // 32 bits to compare it with the unsigned code.
    EXPECT_EQ(uint32_t(dynamic_cast<NSNumber*>(controller->valueForKey(Key(ExportPdfImageQuality).get()).get())->longLongValue()),
              PackedCode("highQualityEnumValue"));
    controller->setDeprecatedTransformations(false);
    // A write stays with the command and wins over the argument; the user's setting keeps its value.
    controller->setValueForKey(NSNumber::numberWithInt(ExportImageQualityBalanced).get(), Key(ExportPdfImageQuality).get());
    EXPECT_EQ(dynamic_cast<NSNumber*>(controller->valueForKey(Key(ExportPdfImageQuality).get()).get())->intValue(), ExportImageQualityBalanced);
    // Three values now exist for one key: Low in the settings, High in the argument and Balanced
    // in the command's own write. Only the last is seen through the controller.
    EXPECT_EQ(settings->intValueForKey(ExportPdfImageQuality), ExportImageQualityLow);
    // Every setting, the arguments in place of the settings, never the passwords.
    NSRef<NSDictionary> all = controller->allOptions();
    // The argument's true replaces the user's false in the collected options as well.
    EXPECT_TRUE(dynamic_cast<NSNumber*>(all->objectForKey(Key(ExportPdfUseMRC).get()))->boolValue());
    // This password has a value in the settings, so its absence shows that it is filtered out and
    // not merely unset.
    EXPECT_FALSE(all->objectForKey(Key(ExportPdfCopyDocumentSequrityPassword).get()));
    EXPECT_FALSE(all->objectForKey(Key(ExportPdfOpenDocumentSequrityPassword).get()));
    // Only two arguments were given, so a count this high can only come from the settings being
    // included.
    EXPECT_GT(all->count(), 100u);
    // An unknown key is the key-value coding's exception.
    EXPECT_ANY_THROW(controller->valueForKey(NSStr("noSuchSetting").get()));
}
}  // namespace

namespace {
TEST(ScriptingExportNames, UniqueNamesAndExtensions)
{
    // The process number in the folder names keeps test runs that go on at the same time apart.
    const std::filesystem::path first = std::filesystem::temp_directory_path() / ("names-a-" + std::to_string(getpid()));
    const std::filesystem::path second = std::filesystem::temp_directory_path() / ("names-b-" + std::to_string(getpid()));
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    const std::vector<std::string> folders = {first.string(), second.string()};
    EXPECT_EQ(VQExportToBaseScriptCommad::unigueNameForFile("out.docx", folders), "out.docx");
    // The stream is a temporary and closes at the end of the statement, so the file is on disk
    // before the next call looks for it.
    std::ofstream(second / "out.docx") << "x";
    // The name is taken in the second folder only, and that is enough: a name must be free in all
    // the folders at once. Numbering starts at 2.
    EXPECT_EQ(VQExportToBaseScriptCommad::unigueNameForFile("out.docx", folders), "out_2.docx");
    std::ofstream(first / "out_2.docx") << "x";
    // out.docx is taken in one folder and out_2.docx in the other, so 3 is the first number free
    // in both.
    EXPECT_EQ(VQExportToBaseScriptCommad::unigueNameForFile("out.docx", folders), "out_3.docx");
    std::ofstream(first / "name") << "x";
    // The number goes between the stem and the dot. With no extension the dot still follows it,
    // giving name_2. here.
    EXPECT_EQ(VQExportToBaseScriptCommad::unigueNameForFile("name", folders), "name_2.");
    // One folder that holds the file is enough for a yes, since only the first has it.
    EXPECT_TRUE(VQExportToBaseScriptCommad::fileExistAtPaths("name", folders));
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);

    struct Case {
        const char* name;
        const char* extension;
        const char* expected;
    };
    // An extension that matches apart from case leaves the name as written. A different one is not
    // replaced, the wanted one is added after it: out.pdf becomes out.pdf.docx.
    for (const Case& c : {Case{"Out.DOCX", "docx", "Out.DOCX"}, Case{"out", "docx", "out.docx"}, Case{"out.pdf", "docx", "out.pdf.docx"}})
        EXPECT_EQ(VQExportToBaseScriptCommad::correctExtention(c.name, c.extension), c.expected);
}
}  // namespace

namespace {
TEST_F(ScriptingPreferencesRecord, DocumentCommandsRefuseWithTheBusyNumberAndSwitchAutoRecognition)
{
    // The check stays empty for the whole test, so switching the automatic recognition further
    // down has to work without a ready host.
    VQScriptingHost::setReadyCheck({});
    auto hasDocument = NSMake<VQSHasDocument>();
    EXPECT_FALSE(hasDocument->performDefaultImplementation());
    // The script error number is compared as unsigned 32 bits, the type of the packed code.
    EXPECT_EQ(uint32_t(hasDocument->scriptErrorNumber()), PackedCode("isDocumentBusyCommandValue"));
    EXPECT_NE(hasDocument->scriptErrorString()->utf8().find(SOLocalizedValue::valueWithKey(NSStr("isDocumentBusyCommandValue").get())->title()->utf8()),
              std::string::npos);
    auto newDocument = NSMake<VQSNewDocument>();
    EXPECT_FALSE(newDocument->performDefaultImplementation());
    EXPECT_EQ(newDocument->scriptErrorNumber(), hasDocument->scriptErrorNumber());
    // Not ready: no progress and no error.
    auto progress = NSMake<VQSDocumentProgress>();
    EXPECT_FALSE(progress->performDefaultImplementation());
    EXPECT_EQ(progress->scriptErrorNumber(), 0);

    // The previous value is the answer.
    for (bool value : {true, true, false}) {
        // Read anew in each round, before the command changes it. The second and third rounds must
        // both answer true, whatever was stored before the test, and the last one leaves false
        // behind.
        const bool before = NSUserDefaults::standardUserDefaults()->boolForKey(NSStr(ImportReadImportedPages).get());
        auto autoRecognize = NSMake<VQSetAutoRecognize>();
        autoRecognize->setDirectParameter(NSNumber::numberWithBool(value).get());
        EXPECT_EQ(dynamic_cast<NSNumber*>(autoRecognize->performDefaultImplementation().get())->boolValue(), before);
    }
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey(NSStr(ImportReadImportedPages).get()));
}
}  // namespace

namespace {
// Outputs take their target's place with rename(2); a folder goes in beside its target first.
TEST(ScriptingExportNames, OutputsReplaceTheirTargets)
{
    namespace fs = std::filesystem;
    // The process number keeps the folder of one run apart from that of another.
    const fs::path root = fs::temp_directory_path() / ("replace-" + std::to_string(getpid()));
    fs::create_directories(root / "out");
    std::ofstream(root / "new.txt") << "new";
    std::ofstream(root / "out" / "new.txt") << "old";
    std::string failure;
    // The item is moved and not copied: the target takes the new contents and the source is gone
    // afterwards.
    ASSERT_TRUE(VQExportToBaseScriptCommad::replaceItem((root / "new.txt").string(), (root / "out" / "new.txt").string(), &failure)) << failure;
    EXPECT_EQ(SettingsTesting::ReadFile((root / "out" / "new.txt").string()), "new");
    EXPECT_FALSE(fs::exists(root / "new.txt"));

    // The target folder will hold a file of its own, and rename(2) alone does not replace a folder
    // that is not empty. That is why folders need the extra step.
    fs::create_directories(root / "pages");
    std::ofstream(root / "pages" / "a.htm") << "new";
    fs::create_directories(root / "out" / "pages");
    std::ofstream(root / "out" / "pages" / "stale.htm") << "old";
    ASSERT_TRUE(VQExportToBaseScriptCommad::replaceItem((root / "pages").string(), (root / "out" / "pages").string(), &failure)) << failure;
    EXPECT_TRUE(fs::exists(root / "out" / "pages" / "a.htm"));
    // The old file is gone, so the folder was replaced as a whole and not merged with the new one.
    EXPECT_FALSE(fs::exists(root / "out" / "pages" / "stale.htm"));
    // Just new.txt and pages remain, so nothing used on the way to the replacement is left beside
    // the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "out"), fs::directory_iterator()), 2);

    // A source that does not exist is reported through the return value and a text in failure, not
    // by an exception.
    EXPECT_FALSE(VQExportToBaseScriptCommad::replaceItem((root / "missing").string(), (root / "out" / "x").string(), &failure));
    EXPECT_FALSE(failure.empty());
    fs::remove_all(root);
}
}  // namespace
