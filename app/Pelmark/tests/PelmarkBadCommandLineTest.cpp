// Command lines that cannot run: each ends the real program with one line naming the problem and
// a non-zero status, before anything is written.
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ExportFixture.h"
#include "HostCommandLine.h"
#include "PelmarkTesting.h"

namespace {

// Runs the program with prepared arguments and judges it by its exit status, its two output
// streams and the files it leaves behind. The failing command lines form a table whose
// placeholders become temporary folders just before each run, and the help forms go through the
// same runner with a fresh home folder each. The last test starts no process and only reads the
// README. All three take the expected list of formats from PelmarkHost::WritableExtensions, so the
// error message, the help and the README must agree with that one list.
struct CBadCase {
    const char* name;
    std::vector<std::string> arguments;  // "$IN" stands for the image folder, "$OUT" for the output folder
    const char* reasonPart;
};

// Replaces the first "$IN" and the first "$OUT" in each argument and keeps the number and order of
// the arguments. With out as "/t/out", "$OUT/a.pdf" becomes "/t/out/a.pdf". An argument with
// neither key passes through unchanged, and so does "LOCKED", which the first test replaces
// itself.
std::vector<std::string> Expand(const std::vector<std::string>& arguments, const std::string& in, const std::string& out)
{
    std::vector<std::string> result;
    // Taken by value because the replacement edits the string in place while the caller's list is
    // const.
    for (std::string argument : arguments) {
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"$IN", in}, {"$OUT", out}}) {
            const size_t at = argument.find(key);
            if (at != std::string::npos)
                argument.replace(at, key.size(), value);
        }
        result.push_back(argument);
    }
    return result;
}

TEST(PelmarkBadCommandLine, EachEndsWithOneClearLineAndNoOutput)
{
    PelmarkTesting::CTempFolder root;
    const std::string in = root.Path() + "/in", out = root.Path() + "/out", locked = root.Path() + "/locked";
    std::filesystem::create_directories(in);
    std::filesystem::create_directories(out);
    std::filesystem::create_directories(locked);
    // The page must exist, or the cases that name it could fail for a missing image instead of the
    // reason they are about.
    ASSERT_FALSE(PelmarkTesting::WriteTextPage(in + "/page.png", 3).empty());
    ::chmod(locked.c_str(), 0500);
    // Mode 0500 leaves the owner reading and entering the folder but not writing, so the test can
    // still list it below. Root is not held back by these bits, hence the check.
    const bool asRoot = ::geteuid() == 0;
    // The reader's data folder holds English alone: German is a language the engine knows whose
    // data is not installed.
    const std::string data = root.Path() + "/tessdata";
    std::filesystem::create_directories(data);
    // Links stand in for copies of the data files. create_symlink throws if a link cannot be made,
    // which fails the test before any case runs.
    for (const char* file : {"eng.traineddata", "osd.traineddata"})
        std::filesystem::create_symlink(std::string(TESSDATA_FOLDER) + "/" + file, data + "/" + file);
    const char* dataBefore = ::getenv("TESSDATA_PREFIX");
    // Copied because setenv may invalidate the pointer getenv returned. The pointer itself is used
    // later only to tell an unset variable from an empty one.
    const std::string dataBeforeText = dataBefore ? dataBefore : "";
    ::setenv("TESSDATA_PREFIX", data.c_str(), 1);

    // Each row needs just one thing wrong, so that the expected reason is the one reported. The
    // last field is a fragment of the message, not the whole, and may hold "$IN" too, as in the
    // missing image row.
    const std::vector<CBadCase> cases = {
        {"unknown switch", {"-file", "$IN/page.png", "-frobnicate", "-out", "$OUT/a.pdf"}, "unknown switch \"-frobnicate\""},
        {"unknown extension", {"-file", "$IN/page.png", "-out", "$OUT/a.xyz"}, "unknown file type"},
        {"out without a name", {"-file", "$IN/page.png", "-out"}, "-out needs"},
        {"out naming a switch", {"-file", "$IN/page.png", "-out", "-a.txt"}, "unknown switch \"-a.txt\""},
        {"missing image", {"-file", "$IN/nothing.png", "-out", "$OUT/a.txt"}, "\"$IN/nothing.png\" does not exist"},
        {"image is a folder", {"-file", "$IN", "$IN/page.png", "-out", "$OUT/a.txt"}, "cannot read the image file"},
        {"missing output folder", {"-file", "$IN/page.png", "-out", "$OUT/none/a.txt"}, "output folder"},
        {"unwritable output folder", {"-file", "$IN/page.png", "-out", "LOCKED/a.txt"}, "cannot write to the output folder"},
        {"unknown language", {"-file", "$IN/page.png", "-lang", "Klingonese", "-out", "$OUT/a.txt"},
         "unknown recognition language \"Klingonese\""},
        {"two sources", {"-file", "$IN/page.png", "-scan", "-out", "$OUT/a.txt"}, "either images"},
        {"double-dash switch", {"--frobnicate"}, "unknown switch \"--frobnicate\""},
        {"double-dash among images", {"-file", "$IN/page.png", "--verbose", "-out", "$OUT/a.txt"},
         "unknown switch \"--verbose\""},
        {"format it cannot write", {"-file", "$IN/page.png", "-out", "$OUT/a.xps"}, "cannot write .xps files"},
        {"language without its data", {"-file", "$IN/page.png", "-lang", "german", "-out", "$OUT/a.txt"},
         "recognition language German is not installed: install tesseract-ocr-deu"},
        {"images without an output", {"-file", "$IN/page.png"}, "nothing would be written: name the output file with -out"},
        {"images and languages without an output", {"-file", "$IN/page.png", "-lang", "English"}, "nothing would be written"},
        {"scan without an output", {"-scan", "-lang", "English"}, "nothing would be written"},
        {"two outputs", {"-file", "$IN/page.png", "-out", "$OUT/a.txt", "-out", "$OUT/b.pdf"}, "-out is given 2 times"},
        {"unknown language among known ones", {"-file", "$IN/page.png", "-lang", "English", "Klingon", "-out", "$OUT/a.txt"},
         "unknown recognition language \"Klingon\""},
    };
    for (const CBadCase& c : cases) {
        // The row is found by its name, so renaming it in the table means renaming it here.
        if (asRoot && std::string(c.name) == "unwritable output folder")
            continue;  // root writes anywhere
        std::vector<std::string> arguments = Expand(c.arguments, in, out);
        // "LOCKED" counts only at the start of an argument. substr(6) drops its six letters, so
        // "LOCKED/a.txt" becomes the locked folder's path followed by "/a.txt".
        for (std::string& argument : arguments)
            if (argument.rfind("LOCKED", 0) == 0)
                argument = locked + argument.substr(6);
        // A new home for each case, so what is found in its tmp folder comes from this run alone.
        PelmarkTesting::CTempFolder home;
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark(arguments, home.Path(), 60);
        ASSERT_FALSE(result.TimedOut) << c.name;
        EXPECT_EQ(2, result.Status) << c.name << "\n" << result.Errors;
        // The reason goes through the same expansion as the arguments, as a list of one, so a path
        // quoted in the message matches the real path passed in.
        std::string reason = Expand({c.reasonPart}, in, out)[0];
        EXPECT_NE(std::string::npos, result.Errors.find("Pelmark: ")) << c.name;
        EXPECT_NE(std::string::npos, result.Errors.find(reason)) << c.name << "\n" << result.Errors;
        EXPECT_EQ(1u, PelmarkTesting::HostLines(result.Errors).size()) << c.name << "\n" << result.Errors;
        // The output folder is shared by all the cases, so a file left by one would fail the later
        // ones too.
        EXPECT_TRUE(PelmarkTesting::FilesIn(out).empty()) << c.name;
        EXPECT_TRUE(PelmarkTesting::FilesIn(locked).empty()) << c.name;
        // Nothing started: the temporary folder stays empty, nothing is on standard output.
        EXPECT_TRUE(PelmarkTesting::TreeOf(home.Path() + "/tmp").empty()) << c.name;
        EXPECT_EQ("", result.Output) << c.name;
        // The line break after the list makes sure the message ends there, with no further format
        // named behind it.
        if (std::string(c.name) == "format it cannot write") {
            EXPECT_NE(std::string::npos, result.Errors.find("one of " + PelmarkHost::WritableExtensions() + "\n"))
                << result.Errors;
        }
    }
    // The variable belongs to the whole test process, so later tests must find it as it was: set
    // again if it had a value, even an empty one, and removed if it had none.
    if (dataBefore)
        ::setenv("TESSDATA_PREFIX", dataBeforeText.c_str(), 1);
    else
        ::unsetenv("TESSDATA_PREFIX");
}

// "-h", "-help", "--help" and "-?" print the usage on standard output and end with 0; nothing
// starts: no temporary folder, no log file, nothing on standard error.
TEST(PelmarkHelp, EachFormPrintsTheUsageAndStartsNothing)
{
    // The last form puts "-h" after an image this test never creates: the help must win over the
    // rest of the command line.
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"-h"}, {"-help"}, {"--help"}, {"-?"}, {"-file", "page.png", "-h"}}) {
        PelmarkTesting::CTempFolder home;
        PelmarkTesting::CRunResult result = PelmarkTesting::RunPelmark(arguments, home.Path(), 60);
        const std::string form = arguments.back();
        ASSERT_FALSE(result.TimedOut) << form;
        EXPECT_EQ(0, result.Status) << form << "\n" << result.Errors;
        EXPECT_EQ("", result.Errors) << form;
        // rfind with position 0 can match only at the very start, so nothing may be printed before
        // the usage.
        EXPECT_EQ(0u, result.Output.rfind("usage: Pelmark", 0)) << form << "\n" << result.Output;
        // The leading line break and two spaces tie a switch to the start of its own help line, so
        // a mention elsewhere in the text does not count.
        for (const std::string& part : {std::string("\n  -file IMAGE..."), std::string("\n  -lang NAME..."),
                                        std::string("\n  -out FILE"), std::string("\n  -scan [DEVICE]"),
                                        std::string("\n  -send DESTINATION"), std::string("Mail"), std::string("Clipboard"),
                                        std::string("MSExcel"), std::string("WordPerfect"),
                                        PelmarkHost::WritableExtensions(),
                                        std::string("\n  Pelmark -file scan1.png scan2.tif -lang English -out book.pdf\n")})
            EXPECT_NE(std::string::npos, result.Output.find(part)) << form << ": " << part;
        for (const char* gone : {".xps"})
            EXPECT_EQ(std::string::npos, result.Output.find(gone)) << form << ": " << gone;
        // Only what the test made itself: the process's folders, empty, and its two output files. The
        // runtime folder holds the process's notification endpoint (Cocoa's distributed notifications),
        // which is runtime state, not something the help started.
        std::vector<std::string> tree = PelmarkTesting::TreeOf(home.Path());
        // The slash in "runtime/" drops what is inside that folder but keeps the folder's own
        // entry, which the list below expects.
        tree.erase(std::remove_if(tree.begin(), tree.end(),
                                  [](const std::string& path) { return path.rfind("runtime/", 0) == 0; }),
                   tree.end());
        // Vectors compare element by element, so the order counts as well as the names, and one
        // extra or absent entry fails.
        EXPECT_EQ((std::vector<std::string>{"cache", "config", "data", "home", "runtime", "stderr.txt", "stdout.txt",
                                            "tmp"}),
                  tree)
            << form;
    }
}

// README's table offers the extensions the program can write, and nothing it cannot do.
TEST(PelmarkHelp, TheReadmeOffersWhatTheProgramCanDo)
{
    const std::string readme = EngineTesting::FileBytes(PELMARK_README);
    ASSERT_FALSE(readme.empty());
    const size_t out = readme.find("| `-out FILE` |");
    ASSERT_NE(std::string::npos, out);
    // The row runs up to its line break. If it is the file's last line without one, the length is
    // huge and substr stops at the end of the text.
    const std::string row = readme.substr(out, readme.find('\n', out) - out);
    // With ": " in front and " |" behind, the list must fill the end of its cell: an extension
    // added or left out on either side breaks the match.
    EXPECT_NE(std::string::npos, row.find(": " + PelmarkHost::WritableExtensions() + " |")) << row;
    // The scanner switch and sending are offered, as the program's help offers them.
    EXPECT_NE(std::string::npos, readme.find("| `-scan [DEVICE]` |"));
    EXPECT_NE(std::string::npos, readme.find("| `-send DESTINATION` |"));
}

}  // namespace
