// The debug switches, the module's services: the morphology holder and the application resources.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "PObj/Ptr.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"
#include "PelmUI/DebugOptions.h"
#include "PelmUI/Services.h"
#include "Wemu/Cursors.h"

namespace {

// Points the settings store at a fresh folder.
class DebugOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real folder name over the X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/pelm-pelmui-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        // The options object is one instance shared by all tests of the process, so switches left
        // on here would reach the next test.
        CPelmUIDebugOptions::GetInstance()->ResetSettings();
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }
    static void store(const wchar_t* key, const wchar_t* value)
    {
        // Writes the raw text under the key, past the options object, so that a test can plant
        // text that is no valid setting.
        PObj::CSetup<PObj::CUnicodeString>(L"PelmUI\\DebugOptions_Final", key, PObj::CUnicodeString()).Set(value);
    }
    std::string folder;
};

TEST_F(DebugOptionsTest, DefaultsSetOnlyBordersAndCellFilling)
{
    PObj::CPtr<CPelmUIDebugOptions> options = CPelmUIDebugOptions::GetInstance();
    // Disturbs the shared switches first, so that the 0x60 below can only come from LoadSettings
    // finding an empty store. 0x60 is 32 + 64.
    options->ChangeAttributes(0xFFFFFFFF, 0x80);
    options->LoadSettings();
    EXPECT_EQ(0x60u, options->GetAllAttributes());
    EXPECT_TRUE(CPelmUIDebugOptions::HasDebugAttribute(64));
    EXPECT_TRUE(CPelmUIDebugOptions::HasDebugAttribute(32 | 64));
    // Every bit of the mask must be set: 64 is on but 128 is off, so the pair is refused.
    EXPECT_FALSE(CPelmUIDebugOptions::HasDebugAttribute(64 | 128));
    EXPECT_EQ(SI_Language, options->GetSymbolInfo());
    EXPECT_EQ(0u, options->GetLineRectsColor());
    EXPECT_EQ(0u, options->GetParagraphRectsColor());
    EXPECT_EQ(options.Ptr(), CPelmUIDebugOptions::GetInstance().Ptr());
}

TEST_F(DebugOptionsTest, StoredSwitchesAreLoadedAndBadTextsGiveDefaults)
{
    store(L"DisableBlending", L"true");
    store(L"FillTableSelInterior", L"false");
    // This text cannot be read as a bool, so the switch takes its default, which is on, as the
    // check after the load shows.
    store(L"InvertBlockBorders", L"not a bool");
    store(L"SymbolInfo", L"Rect");
    store(L"LineRectsColor", L"255");
    PObj::CPtr<CPelmUIDebugOptions> options = CPelmUIDebugOptions::GetInstance();
    options->LoadSettings();
    EXPECT_TRUE(CPelmUIDebugOptions::HasDebugAttribute(CPelmUIDebugOptions::DisableBlending));
    EXPECT_FALSE(CPelmUIDebugOptions::HasDebugAttribute(CPelmUIDebugOptions::FillTableSelInterior));
    EXPECT_TRUE(CPelmUIDebugOptions::HasDebugAttribute(CPelmUIDebugOptions::InvertBlockBorders));
    EXPECT_EQ(SI_Rect, options->GetSymbolInfo());
    EXPECT_EQ(255u, options->GetLineRectsColor());

    // Stored back and read by a fresh load.
    options->SetAttribute(CPelmUIDebugOptions::ShowTabsBackground, true);
    options->SetSymbolInfo(SI_DebugInfo);
    options->StoreSettings();
    // The reset clears the switches in memory and leaves the store alone. Without it, the checks
    // after the next load would pass on values that had never left memory.
    options->ResetSettings();
    EXPECT_EQ(0x60u, options->GetAllAttributes());
    options->LoadSettings();
    EXPECT_TRUE(options->HasAttribute(CPelmUIDebugOptions::ShowTabsBackground | CPelmUIDebugOptions::DisableBlending));
    EXPECT_EQ(SI_DebugInfo, options->GetSymbolInfo());
}

TEST(MorphologyHolderTest, OneHolderMakesItsEngineOnceAndAfterUnloadAgain)
{
    PObj::CPtr<IMorphologyHolder> first = PObj::CreateObject<IMorphologyHolder>(PelmUI::MorphologyHolderName);
    PObj::CPtr<IMorphologyHolder> second = PObj::CreateObject<IMorphologyHolder>(PelmUI::MorphologyHolderName);
    ASSERT_EQ(first.Ptr(), second.Ptr());
    CMorphologyHolder* holder = PObj::CheckCast<CMorphologyHolder>(first.Ptr());
    // The holder outlives a single test, so it is unloaded and loaded again to start from a new
    // engine.
    holder->UnloadMorphologyEngine();
    holder->LoadMorphologyEngine();

    char pattern[] = "/tmp/pelm-dictionaries-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const PObj::CUnicodeString folder(pattern);
    // Kept to be put back at the end, because the folder belongs to the shared holder and would
    // otherwise go on pointing at a removed folder.
    const PObj::CUnicodeString before = first->GetUserDictionariesFolder();
    PObj::CPtr<Morphology::IEngine> engine = holder->GetMorphologyEngine();
    ASSERT_TRUE(engine);
    first->SetUserDictionariesFolder(folder);
    // A change of the dictionaries folder keeps the engine already made; only an unload leads to
    // another one.
    EXPECT_EQ(engine.Ptr(), holder->GetMorphologyEngine());
    // Set through one pointer and read through the other, as both name the same holder.
    EXPECT_EQ(PObjTesting::W(folder), PObjTesting::W(second->GetUserDictionariesFolder()));
    PObj::CArray<PObj::CUnicodeString> names;
    first->GetUserDictionaries(names);
    EXPECT_EQ(0, names.Size());

    first->UnloadMorphologyEngine();
    // Asking for the dictionaries must work straight after an unload, with no explicit load in
    // between.
    first->GetUserDictionaries(names);
    // The old engine is still held by the local pointer, so a new one cannot take its address and
    // the comparison means something.
    EXPECT_NE(engine.Ptr(), holder->GetMorphologyEngine());
    first->SetUserDictionariesFolder(before);
    std::filesystem::remove_all(pattern);
}

TEST(ApplicationResourcesTest, IconsAreNeverStored)
{
    PObj::CPtr<IApplicationResources> resources =
        PObj::CreateObject<IApplicationResources>(PelmUI::ApplicationResourcesName);
    EXPECT_EQ(resources.Ptr(), PObj::CreateObject<IApplicationResources>(PelmUI::ApplicationResourcesName).Ptr());
    WEMU::CIcon icon;
    EXPECT_FALSE(resources->GetApplicationIcon(icon));
    EXPECT_FALSE(resources->GetSmallApplicationIcon(icon));
    // The refused getters left the icon as it was, without a handle.
    EXPECT_EQ(nullptr, icon.Handle());
    // The setters raise an internal error instead of ignoring the call, so code that runs in the
    // application must not call them.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { resources->SetApplicationIcon(icon); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { resources->SetSmallApplicationIcon(icon); }));
}

}  // namespace
