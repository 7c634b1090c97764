// The session, the background-process manager and the debug support are one object each per
// process: what one created object was told, the next one created answers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"

namespace SessionTesting {

// Each call creates another object, so a value set through one temporary and read through the next
// cannot come from a member of either.
PObj::CPtr<IUserSession> NewSession()
{
    return PObj::CreateObject<IUserSession>(L"Engine.UserSession");
}

// Sets (set | previous & ~clear) on a freshly created session and restores the previous word on
// another fresh one, as the system's mode switcher does.
class CModeSwitch {
public:
    // The initializer reads the word before the body changes it. Bits in clear are removed first
    // and set is added after, so a bit named in both ends up on: from 0x20, set 0x20 and clear
    // 0x20 give 0x20.
    CModeSwitch(uint32_t set, uint32_t clear) : previous(NewSession()->GetModes())
    {
        NewSession()->SetModes(set | (previous & ~clear));
    }
    // Writes back the whole earlier word, not just the bits this switch touched, so nested
    // switches must be destroyed innermost first.
    ~CModeSwitch() { NewSession()->SetModes(previous); }

private:
    uint32_t previous;
};

TEST(Session, NestedModeSwitchesRestoreEachEarlierWordInReverseOrder)
{
    struct Switch {
        // The expected value is the whole word after this switch has been applied on top of the
        // earlier ones.
        uint32_t set, clear, expected;
    };
    struct {
        const char* what;
        uint32_t start;
        // Applied in order, then undone from the last. In the second case 0x80 becomes 0x880, 0
        // and 0x40, and unwinding passes through 0 and 0x880 back to 0x80.
        std::vector<Switch> switches;
    } cases[] = {
        {"opening a batch inside batch mode", 0xC0, {{0x20, 0, 0xE0}, {0x800, 0, 0x8E0}}},
        {"clearing what an outer switch set", 0x80, {{0x800, 0, 0x880}, {0, 0x880, 0}, {0x40, 0, 0x40}}},
        {"set and clear of the same bit: set wins", 0x20, {{0x20, 0x20, 0x20}, {0x1, 0x21, 0x1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NewSession()->SetModes(c.start);
        std::vector<uint32_t> before;
        // Held by pointer because a growing vector of the switches themselves would copy them, and
        // each destroyed copy would write its word back.
        std::vector<std::unique_ptr<CModeSwitch>> open;
        for (const Switch& s : c.switches) {
            before.push_back(NewSession()->GetModes());
            open.emplace_back(new CModeSwitch(s.set, s.clear));
            EXPECT_EQ(s.expected, NewSession()->GetModes());
        }
        while (!open.empty()) {
            // Destroys the newest switch, whose destructor restores the word recorded last in
            // before.
            open.pop_back();
            EXPECT_EQ(before.back(), NewSession()->GetModes());
            before.pop_back();
        }
        EXPECT_EQ(c.start, NewSession()->GetModes());
    }
    // The word outlives the session objects, so it is cleared for the tests that follow.
    NewSession()->SetModes(0);
}

TEST(Session, ANewSessionObjectAnswersTheInstalledCallbackAndForwardsToIt)
{
    EngineTesting::CUICallbackRecorder callback;
    // This reference is not given back, so a holder releasing the callback cannot bring the count
    // to zero and delete a stack object.
    callback.addRef();  // lives on the stack
    NewSession()->SetUICallback(&callback);
    EXPECT_EQ(&callback, NewSession()->GetUICallback());

    PObj::CPtr<IUserSession> session = NewSession();
    session->BeginLongOperation(L"Reading");
    // Asks a different object than the one that began the operation.
    EXPECT_TRUE(NewSession()->HasActiveLongOperation());
    session->EndLongOperation();
    EXPECT_FALSE(session->HasActiveLongOperation());
    PObj::CPtr<ISimpleProgressDialog> dialog = NewSession()->CreateSimpleProgressDialog(L"Copying");
    EXPECT_TRUE(dialog);
    // Compares order as well as content; asking for the active state adds no entry.
    EXPECT_EQ((std::vector<std::string>{"begin Reading", "end", "dialog Copying"}), callback.log);

    // Without a callback nothing happens, and null is answered as installed.
    NewSession()->SetUICallback(nullptr);
    EXPECT_EQ(nullptr, NewSession()->GetUICallback());
    session->BeginLongOperation(L"Reading");
    EXPECT_FALSE(session->HasActiveLongOperation());
    // Ending must be harmless even though, without a callback, nothing was begun.
    session->EndLongOperation();
    EXPECT_FALSE(NewSession()->CreateSimpleProgressDialog(L"Copying"));
    // The count is still three, so the removed callback received none of the later calls.
    EXPECT_EQ(3u, callback.log.size());
}

TEST(Session, FixedSlotsAndSettingsPersistAcrossCreations)
{
    NewSession()->SetApplicationName(L"Pelmark");
    NewSession()->SetScanDialogTitle(L"Scan");
    NewSession()->SetCustomDictionaryPath(L"/dictionaries");
    EXPECT_EQ(PObj::CUnicodeString(L"Pelmark"), NewSession()->GetApplicationName());
    EXPECT_EQ(PObj::CUnicodeString(L"Scan"), NewSession()->GetScanDialogTitle());
    EXPECT_EQ(PObj::CUnicodeString(L"/dictionaries"), NewSession()->GetCustomDictionaryPath());
    // The name depends on the machine, so the test only requires that there is one.
    EXPECT_FALSE(NewSession()->GetUserName().IsEmpty());
    NewSession()->Initialize();

    // The session names the class of an empty language database.
    PObj::CPtr<ILanguageDatabase> database =
        PObj::CreateObject<ILanguageDatabase>(NewSession()->GetLanguageDatabaseClassName());
    EXPECT_GT(database->Languages()->Count(), 0);
}

TEST(Session, TheManagerWarmsUpAtOnceAndTheDebugWordIsOnePerProcess)
{
    PObj::CPtr<IBackgroundProcessesManager> manager =
        PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager");
    manager->SetProcessesCount(3);
    CSynchronizeOptions options;
    options.UseSemaphore = true;
    manager->SetSynchronizeOptions(options);
    manager->SetMaxProcessesCount(3);
    PObj::CPtr<IBatchOptions> batchOptions = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    manager->WarmUp(batchOptions);
    PObj::CPtr<IBackgroundProcessesManager> again =
        PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager");
    // Everything was set through manager and is read through again, and ending the run through
    // again is then seen by manager.
    EXPECT_EQ(3, again->GetProcessesCount());
    EXPECT_TRUE(again->GetSynchronizeOptions().UseSemaphore);
    EXPECT_TRUE(again->IsWarmedUp());
    again->EndOfRun();
    EXPECT_FALSE(manager->IsWarmedUp());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { manager->SetProcessesCount(0); }));

    // Creates an object per call, so each check below reads what another object wrote.
    auto debugWord = [] {
        return PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
    };
    // Kept because the checks below overwrite the whole word.
    const uint32_t savedDebugWord = debugWord()->GetAllAttributes();
    debugWord()->SetAttribute(Engine::DEA_NotImageQuickLoad, false);
    debugWord()->SetAttribute(Engine::DEA_DontExportLinks, true);
    EXPECT_FALSE(debugWord()->HasAttribute(Engine::DEA_NotImageQuickLoad));
    EXPECT_TRUE(debugWord()->HasAttribute(Engine::DEA_DontExportLinks));
    // One of the two bits is enough: the first is on and the second is off here.
    EXPECT_TRUE(debugWord()->HasAnyAttribute(Engine::DEA_DontExportLinks | Engine::DEA_NotImageQuickLoad));
    // The first argument selects the bits to change and the second gives their values. With all
    // bits selected the word becomes exactly the second argument, so DEA_DontExportLinks goes off.
    debugWord()->ChangeAttributes(0xFFFFFFFF, Engine::DEA_NotImageQuickLoad);
    EXPECT_EQ(static_cast<uint32_t>(Engine::DEA_NotImageQuickLoad), debugWord()->GetAllAttributes());
    // The later tests of the program read with the test reader.
    debugWord()->ChangeAttributes(0xFFFFFFFF, savedDebugWord);
}

}  // namespace SessionTesting
