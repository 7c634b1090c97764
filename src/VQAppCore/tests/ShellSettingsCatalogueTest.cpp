// The settings catalogue: keys, sections, kinds and defaults; shared keys; values written by
// another process.
#include <map>
#include <string>

#include "SettingsTesting.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

namespace {

using SettingsTesting::Narrow;

// Adds nothing to the shared settings fixture. It gives these tests a suite name of their own, and
// the helpers used below, such as Child, come from the base class.
class ShellSettingsCatalogueTest : public SettingsTesting::CSettingsTest {};

// Compares the catalogue with the table by position, so the order of the entries is checked along
// with their content. A setting added, removed or moved in the catalogue needs the same change in
// the rows.
TEST_F(ShellSettingsCatalogueTest, EverySettingWithItsSectionKindAndDefault)
{
    // All four columns are text, so one row type covers rectangles, fractions, colours and lists
    // alike. The default is held in the form the setting gives as its default string.
    struct CRow {
        const char* key;
        const char* section;
        const char* kind;
        const char* defaultText;
    };
    const char* F = "Shell\\MainFrame";
    const char* D = "Shell\\Dialogs";
    const char* O = "Shell\\Options";
    const char* T = "Shell\\Options\\Text";
    const char* I = "Shell\\Options\\Integration";
    const char* C = "Shell\\Options\\Colors";
    // SetupGUID and UserSendStatistics stand here twice because two settings of the catalogue use
    // the same key. Both rows are needed to keep the positions in step, and the rows of a pair
    // must agree in section, kind and default.
    const CRow rows[] = {
        {"FrameRect", F, "rect", "0 0 0 0"},
        {"LastRelativeScale", F, "enum", "whole"},
        {"LastFixedPercent", F, "int", "-1"},
        {"LastQuickTaskTab", F, "enum", "BasicTasks"},
        {"PdfTasksMode", F, "int-enum", "6"},
        {"EbookTasksMode", F, "int-enum", "14"},
        {"ShowQuickAccessBar", F, "bool", "0"},
        {"ShowMainBar", F, "bool", "1"},
        {"LastCustomizeCategory", F, "int", "0"},
        {"LastCustomizeToolbar", F, "int", "0"},
        {"PageSplitterRatio", F, "rational", "1/2"},
        {"OpenImageWindowListViewMode", D, "enum", "list"},
        {"OpenAfterSave", D, "bool", "1"},
        {"ShowWarnings", D, "bool", "1"},
        {"ApplyTemplateToSelected", D, "bool", "1"},
        {"LastExportDestination", D, "int", "3"},
        {"AdjustDialogRect", D, "rect", "0 0 0 0"},
        {"AdjustDialogGroup", D, "unsigned", "0"},
        {"OpenBatchDialogSize", D, "size", "0 0"},
        {"SaveBatchDialogSize", D, "size", "0 0"},
        {"LastFormatsPage", D, "int", "0"},
        {"WebFolderPath", D, "pidl", ""},
        {"SaveToWebFolderPath", D, "string", ""},
        {"ShowNextPageAfterOperationComplete", D, "bool", "0"},
        {"BatchDialogsMRU", D, "string-list", ""},
        {"BatchOptionsPath", D, "string", ""},
        {"LoadImagePath", D, "string", ""},
        {"LoadImageFormat", D, "int", "0"},
        {"SaveImagePath", D, "string", ""},
        {"SaveMultyPageImage", D, "bool", "0"},
        {"SaveImageFormat", D, "int-enum", "32"},
        {"SaveToPath", D, "string", ""},
        {"SaveToFormat", D, "int-enum", "0"},
        {"SaveBlocksPath", D, "string", ""},
        {"LoadBlocksPath", D, "string", ""},
        {"ImportTAPath", D, "string", ""},
        {"ExportTAPath", D, "string", ""},
        {"ShowOpenImagePreview", D, "bool", "1"},
        {"FileExportMode", D, "enum", "SingleFile"},
        {"KindleAccountName", D, "string", ""},
        {"KindleFileName", D, "string", ""},
        {"KindleExportMode", D, "enum", "SingleFile"},
        {"MailFileNameTemplate", D, "string", ""},
        {"DocumentSplitterSize", D, "size", "0 0"},
        {"DocumentSplitterDocumentsPartWidth", D, "int", "0"},
        {"DocumetnSplitterPagesWidth", D, "int", "0"},
        {"OpenLastBatch", O, "bool", "0"},
        {"OpenQuickTaskWindowOnBatchOpen", O, "bool", "1"},
        {"LastOptionsPage", O, "int", "0"},
        {"ShowAreaProperties", O, "bool", "0"},
        {"ShowTextProperties", O, "bool", "0"},
        {"ShowNewsAndSocialNetworkLinks", O, "bool", "1"},
        {"UserSendStatistics", O, "bool", "0"},
        {"LastSocialMessageType", O, "int", "-1"},
        {"UserSendStatistics", O, "bool", "0"},
        {"LastSendStatisticsEvent", O, "time", "0"},
        {"UseNativeInterfaceScannerNames", O, "string-list", ""},
        {"SaveCommand", O, "int", "40561"},
        {"StoredSaveCommand", O, "int", "-1"},
        {"LastTAScenario", O, "string", ""},
        {"Unit", O, "enum", "Centimeter"},
        {"UnicodeFont", O, "string", ""},
        {"ProcessingMode", O, "enum", "None"},
        {"LastWebFoldersNames", O, "string-list", ""},
        {"SpellerAvoidPixelToPixelPercent", T, "int", "0"},
        {"SpellerForceScaleToGray", T, "bool", "1"},
        {"StopBetweenPages", T, "bool", "1"},
        {"SpellerRect", T, "rect", "0 0 0 0"},
        {"UserDictionariesFolder", T, "string", ""},
        {"RecognitionLanguages", T, "string", ""},
        {"StopOnSuspected", T, "bool", "1"},
        {"StopOnNonLexical", T, "bool", "1"},
        {"StopOnComposits", T, "bool", "0"},
        {"AddSilently", T, "bool", "1"},
        {"CorrectPunctuators", T, "bool", "0"},
        {"IgnoreNumbers", T, "bool", "1"},
        {"WordCustomDictionary", T, "string", ""},
        {"UseWordCustomDictionary", T, "bool", "0"},
        {"InsertIntoNewDocument", I, "bool", "1"},
        {"WordPopupFromScaner", I, "bool", "1"},
        {"ExcelPopupFromScaner", I, "bool", "1"},
        {"LastOutlookSendDestination", I, "enum", "MSWord"},
        {"OutlookIntegratinSendMode", I, "bool", "1"},
        {"SpellCommentColor", C, "color", "R=0, G=0, B=128"},
        {"SpellLetterBoxColor", C, "color", "R=0, G=0, B=255"},
        {"SpellLetterBoxBackgroundColor", C, "color", "R=255, G=255, B=128"},
        {"AvailableResolutions", "Scanning\\Advanced\\", "int-list", ""},
        {"SetupGUID", "", "string", ""},
        {"SetupGUID", "", "string", ""},
    };
    const std::vector<CShellSettingsCatalogue::CEntry>& entries = ShellSettingsCatalogue().Entries();
    // An ASSERT, since the loop below runs to the catalogue's size and indexes the rows with it.
    // With more entries than rows it would read past the end of the table.
    ASSERT_EQ(entries.size(), sizeof rows / sizeof rows[0]);
    for (size_t i = 0; i < entries.size(); i++) {
        const CRow& row = rows[i];
        // The base class offers key, section and default text for a setting of whatever kind, so
        // the loop needs no case for each value type.
        PObj::CSetupBaseAutoSync* setting = entries[i].setting;
        // This check prints the index, because on a shifted table the key itself is what
        // disagrees. The checks after it can print the key.
        EXPECT_EQ(Narrow(setting->GetValueName()), row.key) << i;
        EXPECT_EQ(Narrow(setting->GetSection()), row.section) << row.key;
        EXPECT_EQ(std::string(entries[i].kind), row.kind) << row.key;
        EXPECT_EQ(Narrow(setting->GetDefaultString()), row.defaultText) << row.key;
    }
    // With empty user defaults every setting reads its default and stores it.
    CShellSettingsCatalogue& c = ShellSettingsCatalogue();
    // From here on the typed getters are checked, to show that the default texts of the table turn
    // into the right values and not only into the right strings.
    EXPECT_EQ(c.setupSaveCommand.Get(), 40561);
    // The table has this default by its name, "None"; as a number it is 3.
    EXPECT_EQ(c.setupProcessingMode.Get(), 3);
    // Red is the lowest byte: R=255, G=255, B=128 gives 0xFF, 0xFF and 0x80 from the bottom up, so
    // 0x80FFFF.
    EXPECT_EQ(c.setupSpellLetterBoxBackgroundColor.Get(), 0x80FFFF);
    EXPECT_TRUE(c.setupPageSplitterRatio.Get() == PObj::rational(1, 2));
    PObj::CUnicodeString stored;
    // None of the typed getters above names StoredSaveCommand, yet its default must already be in
    // the user defaults. It must be there as a number, not as a text that looks like one.
    EXPECT_EQ(UserDefaults::Get(L"StoredSaveCommand", stored), UserDefaults::K_Number);
    EXPECT_EQ(Narrow(stored), "-1");
}

// Checks the keys that occur twice in the catalogue. A write through one setting must show through
// the other at once, with no Synchronize in between.
TEST_F(ShellSettingsCatalogueTest, SettingsOfOneKeyShareTheValue)
{
    CShellSettingsCatalogue& c = ShellSettingsCatalogue();
    c.setupInstallGUID.Set(L"{user}");
    EXPECT_EQ(Narrow(c.setupInstallGUIDLM.Get()), "{user}");
    // The second write goes the other way round, so that neither setting of the pair is merely a
    // reader of the other.
    c.setupInstallGUIDLM.Set(L"{machine}");
    EXPECT_EQ(Narrow(c.setupInstallGUID.Get()), "{machine}");
    // The default of this pair is false, so it is set to true first. Otherwise the last check
    // would hold even if SetDefault did nothing.
    c.setupInstallSendStatistcsLM.Set(true);
    EXPECT_TRUE(c.setupUserSendStatistics.Get());
    // Going back to the default through one setting must be seen by the other as well, just as a
    // Set is.
    c.setupUserSendStatistics.SetDefault();
    EXPECT_FALSE(c.setupInstallSendStatistcsLM.Get());
}

// Follows a value from a child process into this one. It is written by the child, picked up by
// Synchronize, then delivered both to the attached variable and to the callback.
TEST_F(ShellSettingsCatalogueTest, AValueAnotherProcessWritesReachesTheMemberAndTheCallback)
{
    CShellSettingsCatalogue& c = ShellSettingsCatalogue();
    int member = 0;
    std::vector<std::string> calls;
    // The setting keeps the address of this local variable, so it has to be detached before the
    // function returns.
    c.setupLastFormatsPage.AttachVar(&member);
    // The lambda holds the local vector by reference, which ties it to this function's lifetime in
    // the same way as the attached variable.
    c.setupLastFormatsPage.SetCallback([&calls](const PObj::CUnicodeString& key) { calls.push_back(Narrow(key)); });
    ASSERT_EQ(calls.size(), 1u);  // the callback runs once when it is set
    Child({"defaults-set", "LastFormatsPage", "4"});
    // The child's write alone changes nothing here. The member keeps 0 until this process
    // synchronizes.
    EXPECT_EQ(member, 0);
    // At least one change was waiting, the child's, so a result of 0 would mean it was not
    // noticed.
    EXPECT_GE(UserDefaults::Synchronize(), 1);
    EXPECT_EQ(member, 4);
    // One call came from setting the callback and one from the child's value, so 2 also shows that
    // the change was not reported twice.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "LastFormatsPage");
    // The catalogue outlives this test, and both the callback and the attached variable refer to
    // locals. Left in place, a later change of LastFormatsPage would write into a dead stack
    // frame.
    c.setupLastFormatsPage.SetCallback(nullptr);
    c.setupLastFormatsPage.AttachVar(nullptr);
}

// Stored texts that do not fit the kind of their setting must not raise an error on reading.
// SaveCommand differs from the others checked here: it reads as 0 and not as its default, 40561.
TEST_F(ShellSettingsCatalogueTest, DamagedStoredValuesFallBackToTheDefault)
{
    // The texts are unfit in different ways: a fraction with a zero denominator, a rectangle with
    // too few numbers and a letter, an enum name that does not exist, a word in place of a number.
    struct {
        const wchar_t* key;
        const wchar_t* text;
    } damaged[] = {{L"PageSplitterRatio", L"1/0"}, {L"FrameRect", L"1 2 x"}, {L"WebFolderPath", L"5 1"},
                   {L"LastRelativeScale", L"sideways"}, {L"SaveCommand", L"text"}};
    // SetString writes to the user defaults by key and so goes round the typed setters, which take
    // values of the setting's own type and could not store such texts.
    for (const auto& d : damaged)
        UserDefaults::SetString(d.key, d.text);
    CShellSettingsCatalogue& c = ShellSettingsCatalogue();
    EXPECT_TRUE(c.setupPageSplitterRatio.Get() == PObj::rational(1, 2));
    // The rectangles are compared through their text form, which also gives a readable message
    // when they differ.
    EXPECT_EQ(PObj::UnicodeStr(c.setupFrameRect.Get()), PObj::UnicodeStr(PObj::CRect(0, 0, 0, 0)));
    EXPECT_TRUE(c.setupWebFolderPath.Get().IsEmpty());
    // A text stored for a number reads as its number value: 0 for a word.
    EXPECT_EQ(c.setupSaveCommand.Get(), 0);
}

}  // namespace
