// Registration scripts against a settings store in a temporary configuration folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "PObj/LastError.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"
#include "Toolset/Extensions/RegScriptInterpreter.h"

using PObj::CUnicodeString;

namespace {

// Fixture for the script tests. googletest builds a new object for each test, so the macros added
// to interpreter in one test are unknown in the next, and each test starts with an empty settings
// folder.
class RegScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelm-regscript-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
        // Puts the user's configuration folder inside the temporary one, so the scripts neither
        // read nor change real settings. It must be set before the first script runs.
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(folder);
    }

    void Run(const wchar_t* script, bool doRegister = true) { interpreter.RunScript(script, doRegister); }
    // The stored text of a user value, or "<none>".
    std::wstring User(const wchar_t* path, const wchar_t* name)
    {
        CUnicodeString value;
        if (!PObj::ReadSetupValue(false, path, name, value))
            return L"<none>";
        return value.Ptr();
    }
    bool UserKey(const wchar_t* path) { return PObj::SetupKeyExists(false, path); }
    // The error a script raises: its script line, or 0 when it raised none.
    int ErrorLine(const wchar_t* script, std::wstring* message = nullptr)
    {
        // Script errors are internal errors as well, and the recorder takes note of them while it
        // is in scope.
        PObjTesting::InternalErrorRecorder quiet;
        try {
            // Runs in registering mode. Just CRegScriptError is caught; another exception, such as
            // the CLastErrorException of an unsupported root, goes on to the test.
            Run(script);
        } catch (CRegScriptError* e) {
            // Line and message are copied out before Delete(), because the exception object is
            // gone afterwards.
            int line = e->ScriptLine();
            if (message)
                *message = e->MessageText().Ptr();
            e->Delete();
            return line;
        }
        return 0;
    }

    std::string folder;
    CRegScriptInterpreter interpreter;
};

TEST_F(RegScriptTest, RegistersAndUnregistersKeysAndValuesWithMacros)
{
    // Macro names ignore case: "Product" is used below as %PRODUCT% and %product%. The text of
    // MODULE holds a quote and braces, which are part of the script language, and must still
    // arrive unchanged in Path.
    interpreter.AddMacro(L"Product", L"Pelm Mark");
    interpreter.AddMacro(L"MODULE", L"/opt/it's {here}/lib.so");
    const wchar_t* script =
        L"// Registration of %PRODUCT%, 50%% done\n"
        L"HKCU {\n"
        L"  NoRemove Software {\n"
        L"    %product% = s 'Default text' {\n"
        L"      val Path = s '%MODULE%'\n"
        L"      val Count = d 0x10\n"
        L"      val Blob = b 'A0 0B ff'\n"
        L"      val Flag\n"
        L"      /* sub-keys come first */ Sub { val Percent = s '50%%' }\n"
        L"    }\n"
        L"  }\n"
        L"}\n";
    Run(script);
    EXPECT_EQ(L"Default text", User(L"Software\\Pelm Mark", L""));
    EXPECT_EQ(L"/opt/it's {here}/lib.so", User(L"Software\\Pelm Mark", L"Path"));
    // The store keeps text, so the number 0x10 reads back as the decimal "16". The binary 'A0 0B
    // ff' comes back without blanks and in capitals. Flag has no type and no data, so nothing is
    // stored for it, and %% becomes a single percent sign.
    EXPECT_EQ(L"16", User(L"Software\\Pelm Mark", L"Count"));
    EXPECT_EQ(L"A00BFF", User(L"Software\\Pelm Mark", L"Blob"));
    EXPECT_EQ(L"<none>", User(L"Software\\Pelm Mark", L"Flag"));
    EXPECT_EQ(L"50%", User(L"Software\\Pelm Mark\\Sub", L"Percent"));
    // The typed settings read what the script wrote.
    PObj::CSetup<int> count(L"Software\\Pelm Mark", L"Count", 0, PObj::ST_UserAbsolute);
    EXPECT_EQ(16, count.Get());

    // The same script run backwards: the product key goes with the values and the sub-key it
    // describes, while Software stays because it is marked NoRemove.
    Run(script, false);
    EXPECT_FALSE(UserKey(L"Software\\Pelm Mark"));
    EXPECT_TRUE(UserKey(L"Software"));
}

TEST_F(RegScriptTest, ValueDataAsParsed)
{
    struct Case {
        const wchar_t* data;
        DWORD type;
        std::vector<BYTE> bytes;  // for numbers and binaries
    };
    // Gives the four bytes of the number in the byte order of the machine, which is how the parser
    // is expected to store a DWORD in Data.
    auto number = [](uint32_t n) {
        std::vector<BYTE> bytes(4);
        memcpy(bytes.data(), &n, 4);
        return bytes;
    };
    // A hexadecimal and a decimal spelling of 16 must give the same bytes. The type letter, the 0x
    // prefix and the digits may be in either case.
    const Case cases[] = {
        {L"d 0x10", REG_DWORD, number(16)},
        {L"d 16", REG_DWORD, number(16)},
        {L"D 0XfFfFfFfF", REG_DWORD, number(0xFFFFFFFFu)},
        {L"b 'A0 0B ff'", REG_BINARY, {0xA0, 0x0B, 0xFF}},
        {L"B ''", REG_BINARY, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.data);
        // The parser is used alone here. It fills roots with a tree of nodes and the interpreter
        // never runs, so nothing reaches the settings store.
        CRegScriptParser parser(CUnicodeString(L"HKCU { val V = ") + c.data + L" }");
        PObj::CPointerArray<CRegScriptRootKeyNode> roots;
        parser.Process(roots);
        // These two checks are ASSERTs because the next lines index the arrays; going on with an
        // empty array would read past its end.
        ASSERT_EQ(1, roots.Size());
        ASSERT_EQ(1, roots[0]->Values.Size());
        const CRegScriptValueNode& value = *roots[0]->Values[0];
        EXPECT_EQ(c.type, value.Type);
        std::vector<BYTE> data(value.Data.GetPtr(), value.Data.GetPtr() + value.Data.Size());
        EXPECT_EQ(c.bytes, data);
    }

    // A doubled quote inside a quoted text stands for one quote. W has neither type nor data and
    // follows directly, which also checks that the text ended where it should.
    CRegScriptParser parser(L"HKCU { val V = s 'it''s' val W }");
    PObj::CPointerArray<CRegScriptRootKeyNode> roots;
    parser.Process(roots);
    const CRegScriptValueNode& text = *roots[0]->Values[0];
    EXPECT_EQ(REG_SZ, text.Type);
    // Data is counted in bytes and includes the terminating null: four characters and the null
    // make 5 * sizeof(wchar_t), 20 bytes where wchar_t has four.
    ASSERT_EQ(static_cast<int>(5 * sizeof(wchar_t)), text.Data.Size());
    EXPECT_EQ(0, wmemcmp(L"it's", reinterpret_cast<const wchar_t*>(text.Data.GetPtr()), 5));
    EXPECT_EQ(REG_NONE, roots[0]->Values[1]->Type);
    EXPECT_TRUE(roots[0]->Values[1]->Data.IsEmpty());
}

TEST_F(RegScriptTest, ErrorsNameTheirLineAndChangeNothing)
{
    interpreter.AddMacro(L"Known", L"x");
    // Lines count from 1. An open quote is reported at the line where it starts. Binary data needs
    // whole pairs, so 'A0B' has a digit too many and 'A 0' splits a pair. A percent sign must
    // belong to a known macro or be doubled, and this holds even inside a comment, as "// 100%
    // sure" shows.
    const struct {
        const wchar_t* script;
        int line;
    } cases[] = {
        {L"HKCR{ }", 1},                                      // one token: no root key
        {L"HKCU", 1},                                         // content needs a token
        {L"HKCU {\n  Good { val A = s 'x' }\n}\nHKXX { }", 4},  // valid start, nothing written
        {L"HKCU {\n  val X = q 'a'\n}", 2},
        {L"HKCU {\n\n  'a\\b' { }\n}", 3},
        {L"HKCU {\n  val X = d 0x\n}", 2},
        {L"HKCU {\n  val X = d 12ab\n}", 2},
        {L"HKCU {\n  val X = b 'A0B'\n}", 2},
        {L"HKCU {\n  val X = b 'A 0'\n}", 2},
        {L"HKCU { val X = s 'open\n}", 1},
        {L"HKCU {\n /* not closed }", 2},
        {L"HKCU {\n val X = s '%UNKNOWN%' }", 2},
        {L"HKCU {\n val X = s '%Known' }", 2},
        {L"HKCU {\n val X = s '50%' }", 2},
        {L"HKCU {\n // 100% sure\n}", 2},
        {L"HKCU {\n  Sub", 2},                                // the script ends inside the block
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.script);
        std::wstring message;
        EXPECT_EQ(c.line, ErrorLine(c.script, &message));
        // The line number must also be in the message text, not just in ScriptLine().
        EXPECT_NE(std::wstring::npos, message.find(L"line " + std::to_wstring(c.line))) << message;
    }
    EXPECT_FALSE(UserKey(L"Good"));
    // Looks at the disk itself: after all these failures not even the settings file may have been
    // created.
    EXPECT_FALSE(std::filesystem::exists(folder + "/Pelmark/UserSettings.ini"));

    // A script error is an internal error of the interpreter.
    PObjTesting::InternalErrorRecorder recorder;
    try {
        Run(L"HKXX { }");
        ADD_FAILURE();
    } catch (PObj::CInternalError* e) {
        // For a script error the source path holds this fixed name instead of a C++ file, so it
        // can be told from other internal errors.
        EXPECT_STREQ("RegScriptInterpreter", e->SourcePath());
        e->Delete();
    }
    // One error must be reported once, not a second time on its way out of the interpreter.
    EXPECT_EQ(1u, recorder.Count());
}

TEST_F(RegScriptTest, RemovalFlags)
{
    // Builds the starting state for the steps below. These depend on each other, since every run
    // works on what the earlier ones left.
    Run(L"HKCU { App { Old { val A = s 'a' } val Keep = s 'k' val Gone = s 'g' } Doomed { Inner { } } }");
    ASSERT_TRUE(UserKey(L"App\\Old"));

    // ForceRemove replaces the subtree; Delete removes without recreating; a value marked
    // ForceRemove is rewritten, one marked Delete removed.
    Run(L"HKCU { ForceRemove App { New { } val Keep = s 'k2' } Delete Doomed }");
    EXPECT_FALSE(UserKey(L"App\\Old"));
    EXPECT_TRUE(UserKey(L"App\\New"));
    // Gone is not in the second script, so it disappeared together with the old App, while Keep
    // was written again with its new text.
    EXPECT_EQ(L"<none>", User(L"App", L"Gone"));
    EXPECT_EQ(L"k2", User(L"App", L"Keep"));
    EXPECT_FALSE(UserKey(L"Doomed"));
    // Keep2 was never stored; marking it Delete must pass without an error.
    Run(L"HKCU { App { ForceRemove val Keep = s 'k3' Delete val Keep2 } }");
    EXPECT_EQ(L"k3", User(L"App", L"Keep"));

    // Unregistering keeps a key that holds more than the script describes, and one marked
    // NoRemove, whose own content still goes.
    Run(L"HKCU { App { Extra { } } Empty { val V = s 'v' val Stay = s 's' } }");
    // App holds Extra and Keep, which this script does not mention, so App stays and New alone
    // goes. V goes and Stay remains because of its own NoRemove. Missing does not exist, and that
    // is no error.
    Run(L"HKCU { App { New { } } NoRemove Empty { val V NoRemove val Stay } Missing { val X } }", false);
    EXPECT_TRUE(UserKey(L"App\\Extra"));
    EXPECT_FALSE(UserKey(L"App\\New"));
    EXPECT_TRUE(UserKey(L"Empty"));
    EXPECT_EQ(L"<none>", User(L"Empty", L"V"));
    EXPECT_EQ(L"s", User(L"Empty", L"Stay"));
    EXPECT_FALSE(UserKey(L"Missing"));

    // ForceRemove changes the outcome for App: it now goes with Extra, which kept it alive in the
    // run before. Empty has no mark this time and survives because Stay is still in it.
    Run(L"HKCU { ForceRemove App { } Empty { NoRemove val Stay } }", false);
    EXPECT_FALSE(UserKey(L"App"));
    EXPECT_FALSE(UserKey(L"App\\Extra"));
    EXPECT_TRUE(UserKey(L"Empty"));
}

TEST_F(RegScriptTest, DefaultValuesRootsAndKeywords)
{
    // A root key can take a default value like other keys. Roots are accepted by long or short
    // name and in any case, as HKEY_LOCAL_MACHINE and hkcr show.
    Run(L"HKCU = s 'top' { 'Soft' = s 'x' { 'val' Name = s 'v' } }\n"
        L"HKEY_LOCAL_MACHINE { Machine = s 'm' }\nhkcr { .pelm = s 'Doc' }");
    EXPECT_EQ(L"top", User(L"", L""));
    EXPECT_EQ(L"x", User(L"Soft", L""));
    // A quoted keyword is still the keyword: 'val' starts a value.
    EXPECT_EQ(L"v", User(L"Soft", L"Name"));
    EXPECT_FALSE(UserKey(L"Soft\\val"));
    CUnicodeString text;
    // The true reads from the machine's store, where the HKEY_LOCAL_MACHINE block went.
    EXPECT_TRUE(PObj::ReadSetupValue(true, L"Machine", L"", text));
    EXPECT_EQ(L"m", std::wstring(text.Ptr()));
    // HKCR has no store of its own: its keys land under Software\\Classes of the machine's store.
    EXPECT_TRUE(PObj::ReadSetupValue(true, L"Software\\Classes\\.pelm", L"", text));
    EXPECT_EQ(L"Doc", std::wstring(text.Ptr()));
}

TEST_F(RegScriptTest, MacroTextsStayOneToken)
{
    // The text contains a quote, closing braces and a whole block for another root. It must end up
    // as plain data in both values, so macros may not be replaced before the script is split into
    // tokens.
    const wchar_t* hostile = L"a' } } HKLM { Evil = s 'b";
    interpreter.AddMacro(L"HOSTILE", hostile);
    // The blank does not split the key name, and In%BLANKS% joins fixed and replaced text into the
    // single name "Intwo words".
    interpreter.AddMacro(L"BLANKS", L"two words");
    interpreter.AddMacro(L"EMPTY", L"");
    // Holds the end of a block comment and a line break. Used inside both kinds of comment it must
    // not end them, or the HKLM blocks would be run.
    interpreter.AddMacro(L"COMMENT", L"x */ HKLM { Evil2 } /*\nHKLM { Evil3 }");
    Run(L"HKCU {\n"
        L"  Safe {\n"
        L"    val Quoted = s '%HOSTILE%'\n"
        L"    val Simple = s %HOSTILE%\n"
        L"    %BLANKS% { val In%BLANKS% = s x%EMPTY% }\n"
        L"    val Empty = s %EMPTY%\n"
        L"    /* %COMMENT% */ // %COMMENT%\n"
        L"  }\n"
        L"}\n");
    EXPECT_EQ(hostile, User(L"Safe", L"Quoted"));
    EXPECT_EQ(hostile, User(L"Safe", L"Simple"));
    EXPECT_EQ(L"x", User(L"Safe\\two words", L"Intwo words"));
    EXPECT_EQ(L"", User(L"Safe", L"Empty"));
    std::vector<CUnicodeString> machineKeys;
    EXPECT_TRUE(PObj::ListSetupKey(true, L"", &machineKeys, nullptr));
    // The HKLM blocks inside the macro texts would have left keys here; an empty list shows that
    // none of them was taken for script.
    EXPECT_TRUE(machineKeys.empty());
}

TEST_F(RegScriptTest, RunFailures)
{
    // A key without a name passes the parser and fails when it is used.
    PObjTesting::InternalErrorRecorder quiet;
    EXPECT_EQ(2, ErrorLine(L"HKCU {\n  '' { }\n}"));
    // A root the store does not keep.
    try {
        // HKU gets through the parser and fails when the key is opened. The exception is therefore
        // CLastErrorException and not a script error, and needs a handler of its own.
        Run(L"HKU { Somebody { } }");
        ADD_FAILURE();
    } catch (PObj::CLastErrorException* e) {
        EXPECT_EQ(ERROR_INVALID_HANDLE, e->GetErrorCode());
        e->Delete();
    }
    // Unregistering what does not exist is no error.
    Run(L"HKCU { Nothing { Deeper { val X } } }", false);
    EXPECT_FALSE(UserKey(L"Nothing"));

    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { interpreter.AddMacro(L"", L"x"); }));
    interpreter.AddMacro(L"Name", L"x");
    // Name and NAME are the same macro because case is ignored. A second definition is refused; it
    // does not replace the first.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { interpreter.AddMacro(L"NAME", L"y"); }));
}

// The port layer's registry calls that the interpreter stands on.
TEST_F(RegScriptTest, RegistryCallsOnTheStore)
{
    HKEY app = nullptr;
    DWORD disposition = 0;
    // One call creates both levels, App and Deep. The disposition tells a new key from one that
    // was merely opened.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, L"App\\Deep", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                             &app, &disposition));
    EXPECT_EQ(static_cast<DWORD>(REG_CREATED_NEW_KEY), disposition);
    HKEY parent = nullptr;
    // Found in lower case, so key names ignore case. The handle is opened for reading only, which
    // decides the refused write further down.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, L"app", 0, KEY_READ, &parent));
    for (const wchar_t* name : {L"b", L"C", L"a"}) {
        HKEY child = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, (std::wstring(L"App\\") + name).c_str(), 0,
                                                 nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
        // Closing the handle does not remove the key; the counts below still include it.
        RegCloseKey(child);
    }
    DWORD subKeys = 0, longest = 0, values = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, &values,
                                              nullptr, nullptr, nullptr, nullptr));
    // The sub-keys are Deep, b, C and a. The longest name has 4 characters, its terminating null
    // not counted.
    EXPECT_EQ(4u, subKeys);
    EXPECT_EQ(4u, longest);
    EXPECT_EQ(0u, values);
    wchar_t name[8];
    std::wstring order;
    for (DWORD i = 0; RegEnumKeyW(parent, i, name, 8) == ERROR_SUCCESS; i++)
        order += std::wstring(name) + L" ";
    // The keys were made in the order Deep, b, C, a and are listed alphabetically without regard
    // to case. By character code, C and Deep would come before a.
    EXPECT_EQ(L"a b C Deep ", order);
    // Index 3 is Deep, which needs five characters with its null, so a buffer of four gives
    // ERROR_MORE_DATA. Index 4 is past the last key, and that is the code on which the loop above
    // ends.
    EXPECT_EQ(static_cast<LONG>(ERROR_MORE_DATA), RegEnumKeyW(parent, 3, name, 4));
    EXPECT_EQ(static_cast<LONG>(ERROR_NO_MORE_ITEMS), RegEnumKeyW(parent, 4, name, 8));

    const uint32_t number = 7;
    // The same value is refused through the reading handle and accepted through app, which was
    // opened with full access. A DWORD must have four bytes, so a size of 3 is an invalid
    // parameter.
    EXPECT_EQ(static_cast<LONG>(ERROR_ACCESS_DENIED),
              RegSetValueExW(parent, L"N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExW(app, L"N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4));
    EXPECT_EQ(L"7", User(L"App\\Deep", L"N"));
    EXPECT_EQ(static_cast<LONG>(ERROR_INVALID_PARAMETER),
              RegSetValueExW(app, L"N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 3));

    // A key with sub-keys is not deleted; a deleted key leaves its parent and its handles fail.
    EXPECT_EQ(static_cast<LONG>(ERROR_ACCESS_DENIED), RegDeleteKeyW(HKEY_CURRENT_USER, L"App"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(parent, L"Deep"));
    EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND), RegDeleteKeyW(parent, L"Deep"));
    // app still refers to Deep, which was deleted through parent. The handle is known but its key
    // is gone, which is a different error from an invalid handle.
    EXPECT_EQ(static_cast<LONG>(ERROR_KEY_DELETED), RegDeleteValueW(app, L"N"));
    for (const wchar_t* child : {L"a", L"b", L"C"})
        EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(parent, child));
    EXPECT_TRUE(UserKey(L"App"));
    // A handle to a deleted key still has to be closed, and closing it succeeds. Closing parent
    // twice fails the second time.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(app));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(parent));
    EXPECT_EQ(static_cast<LONG>(ERROR_INVALID_HANDLE), RegCloseKey(parent));
    HKEY none = nullptr;
    EXPECT_EQ(static_cast<LONG>(ERROR_FILE_NOT_FOUND), RegOpenKeyExW(HKEY_CURRENT_USER, L"Nope", 0, KEY_READ, &none));
    EXPECT_EQ(static_cast<LONG>(ERROR_INVALID_HANDLE), RegOpenKeyExW(HKEY_DYN_DATA, L"x", 0, KEY_READ, &none));
}

}  // namespace
