// Command-line words, switches, abbreviations and response files.
#include "Toolset/Text/CommandLineArguments.h"

#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "TextTesting.h"
#include "Toolset/Text/TextTools.h"

using PObj::CUnicodeString;
using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;
using TextTesting::W;

namespace {

// Checks the command-line parser from small to large: cutting a line into words, reading one word
// as switch name and value, editing an argument list, and expanding @file words. TextsOf copies an
// argument object's texts into a plain list, so that a whole result is compared at once. The
// response-file tests write their files into the fixture's scratch folder and name them in the
// parsed line. Failures are told apart by kind: an internal error for misuse, a named check error
// for loops and too deep nesting, and a file exception for a missing file.
typedef std::vector<std::wstring> Words;

Words TextsOf(const CCommandLineArguments& arguments)
{
    Words out;
    for (int i = 0; i < arguments.Count(); i++)
        out.push_back(W(arguments.Item(i).Text()));
    return out;
}

TEST(CommandLineWords, Tokenizing)
{
    // In the first row d"""e" is one word: the first quote opens a quoted part, the doubled quote
    // inside it stands for one literal quote, and the last quote closes it, giving d"e. The bare
    // pair "" still makes a word, an empty one, while blank lines make none.
    struct Case {
        const wchar_t* line;
        Words words;
    } cases[] = {
        {L"a \"b c\" d\"\"\"e\" \"\"", {L"a", L"b c", L"d\"e", L""}},
        {L"  ", {}},
        {L"", {}},
        {L"\ta\t\tb\n", {L"a", L"b"}},
        {L"x\"y z", {L"xy z"}},                // an open quote runs to the end
        {L"C:\\dir\\ \"q\\\"", {L"C:\\dir\\", L"q\\"}},  // backslashes are ordinary
        {L"pre\"mid dle\"post", {L"premid dlepost"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line of length " << wcslen(c.line));
        PObj::CArray<CUnicodeString> words;
        CCommandLineArguments::tokenizeCommandLine(c.line, words);
        EXPECT_EQ(c.words, TextTesting::ToVector(words));
    }
}

TEST(CommandLineWords, SwitchesAndPlainWords)
{
    // The first colon after at least one name character ends the name, so -a:b:c gives a and b:c,
    // but in -:x the colon belongs to the name. An equals sign separates nothing. A word that is
    // no switch has an empty name and is its own value, and so is a lone / or -.
    struct Case {
        const wchar_t* word;
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"-out:C:\\x", L"out", L"C:\\x"},
        {L"-:x", L":x", L""},
        {L"-a:b:c", L"a", L"b:c"},
        {L"/NoLogo", L"NoLogo", L""},
        {L"-n=1", L"n=1", L""},
        {L"-x:", L"x", L""},
        {L"/", L"", L"/"},
        {L"-", L"", L"-"},
        {L"file.txt", L"", L"file.txt"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "word of length " << wcslen(c.word));
        CCommandLineArgument argument{CUnicodeString(c.word)};
        EXPECT_EQ(std::wstring(c.word), W(argument.Text()));
        EXPECT_EQ(std::wstring(c.name), W(argument.Name()));
        EXPECT_EQ(std::wstring(c.value), W(argument.Value()));
    }
}

TEST(CommandLineWords, AbbreviationRule)
{
    // A word matches when, ignoring case, it is a beginning of NoLogo and no shorter than the
    // shortest form: No is too short, NoLogos too long, and nolx departs at its fourth letter. An
    // empty shortest form allows no abbreviation, so NoLog fails there.
    struct Case {
        const wchar_t* actual;
        const wchar_t* shortest;
        bool matches;
    } cases[] = {
        {L"nol", L"NoL", true},   {L"NoLo", L"NoL", true}, {L"nologo", L"NoL", true},
        {L"No", L"NoL", false},   {L"NoLogos", L"NoL", false}, {L"nolx", L"NoL", false},
        {L"NOLOGO", L"", true},   {L"NoLog", L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << wcslen(c.actual));
        EXPECT_EQ(c.matches, CCommandLineArgument::StringIs(c.actual, L"NoLogo", c.shortest));
    }
    // NameIs and ValueIs compare the parts nolo and YES, while TextIs compares the whole word with
    // its slash and value.
    CCommandLineArgument argument{CUnicodeString(L"/nolo:YES")};
    EXPECT_TRUE(argument.NameIs(L"NoLogo", L"NoL"));
    EXPECT_TRUE(argument.ValueIs(L"yes"));
    EXPECT_FALSE(argument.TextIs(L"NoLogo"));

    // The full name may not be empty, and the shortest form must be a beginning of it: Helps is
    // longer than Help, and Ha departs from it at the second letter.
    EXPECT_TRUE(RaisesInternalError([] { CCommandLineArgument::StringIs(L"a", L"", L""); }));
    EXPECT_TRUE(RaisesInternalError([] { CCommandLineArgument::StringIs(L"a", L"Help", L"Helps"); }));
    EXPECT_TRUE(RaisesInternalError([] { CCommandLineArgument::StringIs(L"a", L"Help", L"Ha"); }));
}

TEST(CommandLineSet, EditingAndIndexErrors)
{
    CCommandLineArguments arguments(L"a b", 0);
    arguments.Add(CCommandLineArgument(CUnicodeString(L"d")));
    // Index 2 is where d stands, so c goes in before it and d moves to 3.
    arguments.InsertAt(CCommandLineArgument(CUnicodeString(L"c")), 2);
    arguments.InsertAt(CCommandLineArgument(CUnicodeString(L"0")), 0);
    EXPECT_EQ((Words{L"0", L"a", L"b", L"c", L"d"}), TextsOf(arguments));
    EXPECT_EQ(4, arguments.Delete(0));
    arguments.ParseCommandLine(L"e", 0);  // appends
    // The word old must be gone after CopyTo, which replaces the target's content.
    CCommandLineArguments copy(L"old", 0);
    arguments.CopyTo(copy);
    EXPECT_EQ((Words{L"a", L"b", L"c", L"d", L"e"}), TextsOf(copy));

    // Five arguments remain, so 5 is one past the last index; inserting at 6 would leave a gap.
    EXPECT_TRUE(RaisesInternalError([&] { arguments.Item(5); }));
    EXPECT_TRUE(RaisesInternalError([&] { arguments.Item(-1); }));
    EXPECT_TRUE(RaisesInternalError([&] { arguments.Delete(5); }));
    EXPECT_TRUE(RaisesInternalError([&] { arguments.InsertAt(CCommandLineArgument(), 6); }));
    EXPECT_TRUE(RaisesInternalError([&] { arguments.ParseCommandLine(nullptr, 0); }));
    arguments.DeleteAll();
    EXPECT_EQ(0, arguments.Count());
}

class ResponseFiles : public TextTesting::ScratchFolder {
protected:
    // The path is not quoted, so the scratch folder's path must hold no blanks, which would cut
    // the word in two.
    std::wstring At(const std::string& name) const { return L"@" + W(WidePath(name)); }
};

TEST_F(ResponseFiles, ExpandedInPlaceAndNested)
{
    TextTools::WriteTextFile(WidePath("inner.rsp"), CUnicodeString(L"-x:1\r\n\"with blank\""), 1200);
    // The outer file is UTF-8 without a mark and the inner one UTF-16, so the encoding is found
    // for each file separately. C3 A9 must arrive as the one character E9.
    WriteBytes("outer.rsp", "first @" + Path("inner.rsp") + "\nlast \xC3\xA9");
    std::wstring line = L"a " + At("outer.rsp") + L" @@x @ z";
    CCommandLineArguments arguments(line.c_str(), CCommandLineArguments::PF_ResponseFiles);
    EXPECT_EQ((Words{L"a", L"first", L"-x:1", L"with blank", L"last", L"\xE9", L"@x", L"@", L"z"}),
              TextsOf(arguments));
    EXPECT_EQ(L"x", W(arguments.Item(2).Name()));

    // Without the flag the @ words stay as written, and @@x keeps both signs.
    CCommandLineArguments plain(line.c_str(), 0);
    EXPECT_EQ(At("outer.rsp"), W(plain.Item(1).Text()));
    EXPECT_EQ(L"@@x", W(plain.Item(2).Text()));

    // The same file twice in a row is no loop.
    std::wstring twice = At("inner.rsp") + L" " + At("inner.rsp");
    EXPECT_EQ(4, CCommandLineArguments(twice.c_str(), CCommandLineArguments::PF_ResponseFiles).Count());
}

TEST_F(ResponseFiles, LoopsAndMissingFilesFail)
{
    WriteBytes("self.rsp", "a @" + Path("self.rsp"));
    WriteBytes("one.rsp", "b @" + Path("two.rsp"));
    // This spelling of one.rsp differs from the one in the command line, and the loop must be
    // reported all the same.
    WriteBytes("two.rsp", "c @" + Path("sub/../one.rsp"));
    // A path through sub/.. is resolved by the system through the real folder, so sub has to
    // exist.
    std::filesystem::create_directory(folder / "sub");

    for (const char* name : {"self.rsp", "one.rsp"}) {
        SCOPED_TRACE(name);
        CCommandLineArguments arguments(L"before", 0);
        std::wstring line = At(name);
        EXPECT_EQ(L"ERR_RESPONSE_FILE_RECURSION", CheckErrorOf([&] {
                      arguments.ParseCommandLine(line.c_str(), CCommandLineArguments::PF_ResponseFiles);
                  }));
        EXPECT_EQ(L"before", W(arguments.Item(0).Text()));  // what came before stays
    }

    std::wstring missing = L"x " + At("missing.rsp");
    CCommandLineArguments arguments;
    bool fileError = false;
    try {
        arguments.ParseCommandLine(missing.c_str(), CCommandLineArguments::PF_ResponseFiles);
    } catch (PObj::CFileException* e) {
        fileError = e->ErrorType() == ERROR_FILE_NOT_FOUND;
        // The exception is thrown as a pointer, so the handler that ends it also has to release
        // it.
        e->Delete();
    }
    EXPECT_TRUE(fileError);
    EXPECT_EQ((Words{L"x"}), TextsOf(arguments));
}

TEST_F(ResponseFiles, DepthIsLimited)
{
    // A chain of distinct files r0 -> r1 -> ... -> rN, one deeper than the limit from r0.
    const int last = CCommandLineArguments::MaxResponseFileDepth;
    for (int i = 0; i < last; i++)
        WriteBytes("r" + std::to_string(i) + ".rsp", "@" + Path("r" + std::to_string(i + 1) + ".rsp"));
    WriteBytes("r" + std::to_string(last) + ".rsp", "end");
    // Starting at r1 opens files r1 to rN, exactly as many as the limit; starting at r0 opens one
    // more and fails with the error used for loops.
    std::wstring line = At("r1.rsp");
    EXPECT_EQ(L"end", W(CCommandLineArguments(line.c_str(), 1).Item(0).Text()));
    line = At("r0.rsp");
    EXPECT_EQ(L"ERR_RESPONSE_FILE_RECURSION", CheckErrorOf([&] { CCommandLineArguments(line.c_str(), 1); }));
}

}  // namespace
