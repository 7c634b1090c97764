// The import switches and the statistics preference, the send-to targets and the busy-file
// callback.
#include "Engine/Batch.h"
#include "Engine/Session.h"
#include "EngineTesting.h"
#include "SettingsTesting.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

namespace {

using SettingsTesting::Narrow;

class ImportSettingsTest : public SettingsTesting::CSettingsTest {
protected:
    // Writes the four preferences one after another, so with a store loaded the callback also sees
    // the mixed states in between; tests look only at the state after the last write.
    static void SetSwitches(bool read, bool enhance, bool split, bool orientation)
    {
        UserDefaults::SetNumber(L"ImportReadImportedPages", read);
        UserDefaults::SetNumber(L"ImportEnhanceImages", enhance);
        UserDefaults::SetNumber(L"ImportSplitFacingPages", split);
        UserDefaults::SetNumber(L"ImportDetectPagesOrientation", orientation);
    }
};

TEST_F(ImportSettingsTest, SwitchesGiveTheBitGroupsAndTheProcessingMode)
{
    // The store has to be loaded before the switches change, since without one the callbacks do
    // nothing, as WithoutAStoreTheCallbacksDoNothing shows.
    CShellSettings settings;
    settings.Load();
    // Enhance stands for 0x770, split for 0x8 and orientation for 0x1, together 0x779. Reading
    // adds no bits but decides the mode: Recognize whenever it is on, otherwise Preprocess if
    // another switch is on, otherwise None.
    struct {
        bool read, enhance, split, orientation;
        uint32_t bits;
        Engine::TOpenedPageProcessMode mode;
        int scanMode;
    } cases[] = {
        {true, true, true, true, 0x779, Engine::OPPM_Recognize, Engine::APPM_Recognize},
        {false, false, false, false, 0x0, Engine::OPPM_None, Engine::APPM_None},
        {false, false, true, false, 0x8, Engine::OPPM_Preprocess, Engine::APPM_Preprocess},
        {false, true, false, false, 0x770, Engine::OPPM_Preprocess, Engine::APPM_Preprocess},
        {false, false, false, true, 0x1, Engine::OPPM_Preprocess, Engine::APPM_Preprocess},
        {true, false, false, false, 0x0, Engine::OPPM_Recognize, Engine::APPM_Recognize},
    };
    for (const auto& c : cases) {
        // Each change of a switch runs the import callback, which saves the untitled options.
        SetSwitches(c.read, c.enhance, c.split, c.orientation);
        EXPECT_EQ(settings.ProcessingMode, c.mode) << c.bits;
        EXPECT_EQ(ScanProcessingModeFromOpenedPageMode(settings.ProcessingMode), c.scanMode);
        // A fresh object loads the untitled options again, so the bits compared are those that
        // were saved and not those held by the settings. The mask 0x779 leaves other attributes
        // out of the comparison.
        CPacketOptions untitled;
        untitled.LoadUntitledOptions(PObj::CUnicodeString(), false);
        EXPECT_EQ(untitled.BatchOptions()->ImagePreprocessOptions()->GetAllAttributes() & 0x779, c.bits) << c.bits;
        // Reading alone does not call for preprocessing: in the last case the mode is Recognize
        // and NeedPreprocess is still false.
        EXPECT_EQ(CShellSettingsProviderOptions::shellSettingsProvider().NeedPreprocess(),
                  c.enhance || c.split || c.orientation);
    }
    // The switches never lead to Analyze, so its conversion is checked apart from the table.
    EXPECT_EQ(ScanProcessingModeFromOpenedPageMode(Engine::OPPM_Analyze), Engine::APPM_Analyse);
}

TEST_F(ImportSettingsTest, ExplicitOptionsAreChangedAloneAndNothingIsWritten)
{
    SetSwitches(false, false, true, false);
    CShellSettings settings;
    settings.Load();
    // The file is removed so that its absence after the update proves that passing explicit
    // options writes nothing.
    std::filesystem::remove(folder + "/data/Pelmark/untitled.options.xml");
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    // 0x771 is the whole group 0x779 without the split bit 0x8, the one bit the switches ask for.
    // The update therefore has to leave exactly 0x8, whatever the other import bits were.
    options->ImagePreprocessOptions()->ChangeAttributes(0, 0x771);
    CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(options.Ptr());
    EXPECT_EQ(options->ImagePreprocessOptions()->GetAllAttributes() & 0x779, 0x8u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/data/Pelmark/untitled.options.xml"));
    EXPECT_EQ(settings.ProcessingMode, Engine::OPPM_Preprocess);
}

// The recognition languages of the batch options the settings push into.
std::wstring LanguagesOf(IBatchOptions* options)
{
    PObj::CArray<PObj::CUnicodeString> names;
    options->OCROptions()->GetRecognitionLanguage()->GetNames(names);
    // The names are joined with commas and no spaces, in the order the options hold them, so one
    // string comparison covers both content and number.
    std::wstring list;
    for (int i = 0; i < names.Size(); i++)
        list += (i ? L"," : L"") + std::wstring(names[i].Ptr());
    return list;
}

// Puts a new language object with a single name into the options, replacing the whole previous
// list instead of adding to it.
void SetLanguages(IBatchOptions* options, const wchar_t* name)
{
    PObj::CPtr<IBatchRecognitionLanguage> language =
        PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    PObj::CArray<PObj::CUnicodeString> names;
    names.Add(name);
    language->SetNames(names);
    options->OCROptions()->SetRecognitionLanguage(language.Ptr());
}

TEST_F(ImportSettingsTest, ReadPagesTakeTheSettingsLanguagesUnlessACommandLineChoseThem)
{
    SetSwitches(false, false, false, false);
    CShellSettings settings;
    settings.Load();
    VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper()->SetStringValue(L"preferencesRecognitionLanguages",
                                                                               L"German");
    IBatchOptions* options = VQDocumentGlobalSettingsWrapper::GetBatchOptions();
    ASSERT_NE(nullptr, options);
    // The settings hold German and the options start with French. Only reading without a
    // command-line choice brings in German; with such a choice, or with reading off, French stays.
    struct {
        bool read, chosenOnCommandLine;
        const wchar_t* languages;
    } cases[] = {
        {true, false, L"German"},
        {true, true, L"French"},
        {false, false, L"French"},
    };
    for (const auto& c : cases) {
        // The first case leaves German in these shared options, so French has to be set again
        // before each case.
        SetLanguages(options, L"French");
        // The choice is recorded as the options object it was made for; null withdraws it.
        CShellSettingsProviderOptions::SetCommandLineLanguagesOptions(c.chosenOnCommandLine ? options : nullptr);
        UserDefaults::SetNumber(L"ImportReadImportedPages", c.read);
        // The explicit call makes the update run even where the switch keeps its value, as it does
        // between the first two cases.
        CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(nullptr);
        EXPECT_EQ(std::wstring(c.languages), LanguagesOf(options)) << c.read << c.chosenOnCommandLine;
    }
    // This setting is static and would otherwise carry a pointer to these options into later
    // tests.
    CShellSettingsProviderOptions::SetCommandLineLanguagesOptions(nullptr);
}

TEST_F(ImportSettingsTest, ThePreferenceIsTheStatisticsConsentAndDefaultsOff)
{
    CShellSettings settings;
    settings.Load();
    EXPECT_FALSE(settings.UserSendStatistics);
    // Writing the preference is enough: the loaded settings follow it without another Load.
    UserDefaults::SetNumber(L"PreferencesParticipateCustomerExperienceImprovementProgram", 1);
    EXPECT_TRUE(settings.UserSendStatistics);
    // Resetting the provider alone already turns the consent off again; the settings' own Reset
    // and the catalogue entry must agree with that.
    CShellSettingsProviderOptions::shellSettingsProvider().Reset();
    EXPECT_FALSE(settings.UserSendStatistics);
    settings.Reset();
    EXPECT_FALSE(settings.UserSendStatistics);
    EXPECT_FALSE(ShellSettingsCatalogue().setupUserSendStatistics.Get());
}

TEST_F(ImportSettingsTest, WithoutAStoreTheCallbacksDoNothing)
{
    {
        // The settings live only in this block, so by the time the preferences change below the
        // provider has lost its store.
        CShellSettings settings;
        settings.Load();
    }
    EXPECT_FALSE(CShellSettingsProviderOptions::shellSettingsProvider().IsLoaded());
    SetSwitches(true, false, false, false);
    UserDefaults::SetNumber(L"PreferencesParticipateCustomerExperienceImprovementProgram", 1);
    // Null options and no store together: the test passes if this call and the two preference
    // writes simply return.
    CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(nullptr);
}

TEST(SendToTargets, MapTheExportTargets)
{
    // A destination of -1 marks an index for which GetSendToTarget raises an internal error.
    // Availability is a separate answer: only 0 and 1 are unavailable, while 11, 13 and -1 count
    // as available and still have no destination.
    const struct {
        TExportTargetIndex index;
        int destination;
        bool available;
    } cases[] = {{2, 0, true},  {3, 1, true},  {4, 2, true},   {5, 7, true},   {6, 8, true},  {7, 9, true},
                 {8, 6, true},  {9, 5, true},  {10, 3, true},  {12, 4, true},  {0, -1, false}, {1, -1, false},
                 {11, -1, true}, {13, -1, true}, {-1, -1, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsSendToTargetAvailable(c.index), c.available) << c.index;
        if (c.destination >= 0) {
            EXPECT_EQ(GetSendToTarget(c.index), c.destination) << c.index;
        } else {
            PObjTesting::InternalErrorRecorder recorder;
            EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { GetSendToTarget(c.index); })) << c.index;
        }
    }
    PObjTesting::InternalErrorRecorder recorder;
    try {
        // Index 11 has no destination, so this raises; the exception comes as a pointer and must
        // be deleted, after which the recorder still knows the source file that raised it.
        GetSendToTarget(11);
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    EXPECT_TRUE(recorder.RaisedIn("SendToTargets.cpp"));
}

TEST(SharedFileCallback, EndedBeforeItStartedCallsNothing)
{
    // The raw pointer is kept for reading the log; the callback below holds the object, so the
    // pointer is good for the whole test.
    EngineTesting::CUICallbackRecorder* recorder = new EngineTesting::CUICallbackRecorder;
    PObj::CPtr<IUICallback> callback(recorder);
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    // The session's former callback is kept and put back before the log is checked, so that the
    // recorder does not stay installed after the test.
    PObj::CPtr<IUICallback> previous(session->GetUICallback());
    session->SetUICallback(callback.Ptr());
    PObj::CMessage message(L"MSG_SH_SAVING_SETTINGS_FILE");
    {
        // With a delay of 5000 the end comes long before the start is due, so neither a start nor
        // an end may reach the log.
        CShellSharedFileCallback delayed(message, 5000);
        delayed.BeginLongOperation();
        delayed.EndLongOperation();
        EXPECT_FALSE(delayed.IsStarted());
    }
    EXPECT_TRUE(recorder->log.empty());
    {
        // Without a delay BeginLongOperation starts the callback at once, before it returns.
        CShellSharedFileCallback immediate(message, 0);
        immediate.BeginLongOperation();
        EXPECT_TRUE(immediate.IsStarted());
        immediate.EndLongOperation();
    }
    session->SetUICallback(previous.Ptr());
    // The log holds exactly one pair: a start entry that contains the message's readable text
    // instead of its identifier, then the end.
    ASSERT_EQ(recorder->log.size(), 2u);
    EXPECT_NE(recorder->log[0].find("Saving shell settings..."), std::string::npos) << recorder->log[0];
    EXPECT_EQ(recorder->log[1], "end");
}

}  // namespace
