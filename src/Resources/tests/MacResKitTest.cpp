// MacResKit: the strings it fills at load, its log lines and its bundle's localisation.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Cocoa/NSLog.h"
#include "Cocoa/NSString.h"
#include "PObj/Core.h"
#include "PObj/PortLayer.h"
#include "ResKitBundle.h"

namespace {

// The tests refer to these lines by index, so their order and the count of 4 in LoggedLines have
// to change together with the expected lists.
const char* const logLines[] = {"Start initialize Common messages", "Common messages have initialized.",
                                "Start initialize Sdef messages", "Common messages have already been initialized."};

// The indexes into logLines of the log lines in the captured output, in order.
std::vector<int> LoggedLines(const std::string& output)
{
    std::vector<int> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        for (int i = 0; i < 4; i++) {
            // The leading "] " stands for the end of the log's own prefix, so the message has to
            // match from its first character and not just as the end of a longer one.
            const std::string tail = std::string("] ") + logLines[i];
            // The length is checked first because the subtraction is unsigned and would wrap
            // around for a shorter line. Lines that match no message are ignored.
            if (line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
                found.push_back(i);
        }
    return found;
}

// Loads the library once for all tests of the suite and does not unload it, so its strings and
// flags carry over from test to test.
class MacResKitLibrary : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The system log's lines are seen on standard error.
        NSLogSetEcho(true);
        // The strings are filled and logged while the library loads, so the echo and the capture
        // have to be on before LoadLibraryW.
        testing::internal::CaptureStderr();
        kit = LoadLibraryW((PObj::FileSystem::GetCurrentModuleDir() + L"libMacResKit.so").Ptr());
        // Ends the capture even when loading failed; the null handle is then reported by the first
        // test.
        loadLog = testing::internal::GetCapturedStderr();
    }
    // The export is a pointer variable, so its address is an NSString** and has to be
    // dereferenced. Null means that the name is not exported or that the variable was not filled.
    static NSString* String(HMODULE module, const char* name)
    {
        auto variable = reinterpret_cast<NSString**>(GetProcAddress(module, name));
        return variable ? *variable : nullptr;
    }
    // The "<nil>" text turns a missing string into a readable mismatch instead of a null
    // dereference.
    static std::string Text(HMODULE module, const char* name)
    {
        NSString* string = String(module, name);
        return string ? string->utf8() : std::string("<nil>");
    }
    static void Call(const char* function)
    {
        // ASSERT_NE leaves just this helper when the function is missing; the calling test goes on
        // to its next line.
        auto init = reinterpret_cast<void (*)()>(GetProcAddress(kit, function));
        ASSERT_NE(nullptr, init) << function;
        init();
    }

    static HMODULE kit;
    static std::string loadLog;
};
HMODULE MacResKitLibrary::kit = nullptr;
std::string MacResKitLibrary::loadLog;

TEST_F(MacResKitLibrary, LoadingFillsEveryStringFromTheTables)
{
    ASSERT_NE(nullptr, kit);
    // Uses the log captured at load, so the result does not depend on which test ran first.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), LoggedLines(loadLog)) << loadLog;
    struct Case {
        const char* variable;
        const char* text;
    } cases[] = {
        {"MSG_COMMON_OK", "OK"},
        {"MSG_COMMON_CANCEL", "Cancel"},
        {"MSG_DELETE_SELECTED_PAGES", "Do you want to delete the pages %@?"},
        {"MSG_AUTOMATIC_MODE_STOPING_ALERT_TITLE", "Stop the automatic processing?"},
        {"MSG_AUTOMATIC_MODE_STOPING_ALERT_BODY", "Stop the automatic processing?"},  // the title's key
        {"MSG_UNTITLED_BATCH_NAME", "Untitled"},  // under the key MSG_SH_UNTITLED_BATCH_NAME
        {"MSG_PREFERENCES_LANGUAGE_GROUP_CONSTRACTED", "Artificial Languages"},
        {"MSG_VQ_TERMINILOGY", "Pelmark Terminology"},
        {"MSG_LANGUAGES_ENUMERATIONS", "languages"},
    };
    // The expected texts are English, so they hold when the language variables present at load
    // lead to the English tables. The "%@" stays in the text because the lookup does no
    // formatting.
    for (const Case& c : cases)
        EXPECT_EQ(c.text, Text(kit, c.variable)) << c.variable;
}

TEST_F(MacResKitLibrary, CommonStringsAreFilledOnceSdefStringsAgain)
{
    // The pointers are kept from before the second fill, because the checks below compare objects
    // and not just texts.
    NSString* ok = String(kit, "MSG_COMMON_OK");
    NSString* terminology = String(kit, "MSG_VQ_TERMINILOGY");
    testing::internal::CaptureStderr();
    Call("InitCommonMessages");
    Call("InitSdefMessages");
    // The Common call logs its start and then "already" (0, 3); the Sdef call logs its start (2).
    EXPECT_EQ((std::vector<int>{0, 3, 2}), LoggedLines(testing::internal::GetCapturedStderr()));
    EXPECT_EQ(ok, String(kit, "MSG_COMMON_OK"));
    // The replaced string is kept alive in the library's retired list, so its address cannot be
    // reused and a new string must differ in address.
    EXPECT_NE(terminology, String(kit, "MSG_VQ_TERMINILOGY"));
    EXPECT_EQ("Pelmark Terminology", Text(kit, "MSG_VQ_TERMINILOGY"));
}

TEST_F(MacResKitLibrary, TheGcBuildFillsItsOwnStrings)
{
    testing::internal::CaptureStderr();
    HMODULE gc = LoadLibraryW((PObj::FileSystem::GetCurrentModuleDir() + L"libMacResKitGC.so").Ptr());
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(nullptr, gc);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), LoggedLines(log)) << log;
    // Both libraries export the same names, so this also checks that the variables of one are not
    // bound to those of the other.
    EXPECT_NE(String(kit, "MSG_COMMON_OK"), String(gc, "MSG_COMMON_OK"));
    for (const char* variable : {"MSG_COMMON_OK", "MSG_UNTITLED_BATCH_NAME", "MSG_VQ_SUITE"})
        EXPECT_EQ(Text(kit, variable), Text(gc, variable)) << variable;
}

TEST(ResKitBundle, LocalisationFollowsThePreferredLanguages)
{
    // In the "pt_BR" row the dashed form wins although "pt" comes first in the available list.
    // "fr" without a localisation passes on to "de", and the last two rows give "en" even though
    // the bundle does not have it.
    struct Case {
        std::vector<std::string> preferred, available;
        const char* chosen;
    } cases[] = {
        {{"de_DE"}, {"en", "de"}, "de"},
        {{"pt_BR"}, {"pt", "pt-BR"}, "pt-BR"},
        {{"zh_TW"}, {"zh_TW", "zh"}, "zh_TW"},
        {{"fr", "de"}, {"en", "de"}, "de"},
        {{"fr"}, {"de"}, "en"},
        {{}, {"de"}, "en"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.chosen, MacResKit::ChooseLocalization(c.preferred, c.available)) << c.chosen;
}

TEST(ResKitBundle, StringTablesOfTheChosenLocalisation)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testing::TempDir()) / "ResKitBundleTest";
    // Clears what an interrupted earlier run may have left in this fixed folder.
    fs::remove_all(root);
    fs::create_directories(root / "en.lproj");
    fs::create_directories(root / "de.lproj");
    // Each unnamed stream closes its file at the end of its statement, so the content is on disk
    // before the bundle reads it.
    std::ofstream(root / "en.lproj" / "Common.strings") << "/* English */\n\"A\" = \"English A\";\n"
                                                        << "\"B\" = \"Line\\none \\\"two\\\"\\t\\\\\";\n";
    std::ofstream(root / "en.lproj" / "SDEF.strings") << "\"S\" = \"English S\";\n";
    // Two of the lines are malformed on purpose: one has no quoted key, the other no quoted text.
    // This folder also gets no SDEF table.
    std::ofstream(root / "de.lproj" / "Common.strings") << "\"A\" = \"Deutsch A\";\nnot a line\n\"C\" = broken;\n";

    // LANGUAGE comes first among the preferred languages, so the test does not depend on the
    // user's LANG. It is needed just for the constructor, since later lookups do not read the
    // environment.
    setenv("LANGUAGE", "de_DE.UTF-8", 1);
    MacResKit::CResKitBundle bundle(root.string());
    unsetenv("LANGUAGE");
    EXPECT_EQ("de", bundle.localization());
    EXPECT_EQ("Deutsch A", bundle.localizedString("A", "Common"));
    EXPECT_EQ("B", bundle.localizedString("B", "Common"));    // missing from the table: the key
    // The line with the unquoted value was skipped, so the key has no entry and comes back itself.
    EXPECT_EQ("C", bundle.localizedString("C", "Common"));
    EXPECT_EQ("English S", bundle.localizedString("S", "SDEF"));  // table missing from "de"
    // Reads the English file directly, since the bundle answers "B" from the German table without
    // falling back key by key.
    EXPECT_EQ("Line\none \"two\"\t\\", MacResKit::ReadStringTable((root / "en.lproj" / "Common.strings").string())["B"]);
    fs::remove_all(root);
}

}  // namespace
