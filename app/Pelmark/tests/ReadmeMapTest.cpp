// The maps in the READMEs from what a user sees to the code behind it, and the layering they
// describe: every file they name exists, and no platform layer reaches up into the application.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build must define PELMARK_SOURCE_DIR as the repository's top folder; every path below is
// resolved against it, so the tests don't depend on the working directory.
const fs::path top = PELMARK_SOURCE_DIR;

// A file that cannot be opened gives an empty string rather than an error, so a missing README
// shows up in the map test as a missing section.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text of one "## " section, from its heading to the next one.
std::string section(const std::string& text, const std::string& heading)
{
    // The heading must fill its whole line and follow a line break, so a longer heading that
    // merely starts with the same words is not taken.
    const size_t start = text.find("\n## " + heading + "\n");
    if (start == std::string::npos)
        return {};
    // Searching from start + 1 steps past this section's own line break, which would otherwise
    // match at once and give an empty section. Deeper "### " headings do not match and stay
    // inside; the last section runs to the end of the text.
    const size_t end = text.find("\n## ", start + 1);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The paths a section names from the top of the repository.
std::set<std::string> namedPaths(const std::string& text)
{
    // The character before a path may not be a word character, slash or dot, so the
    // "src/Batch.cpp" inside "lib/src/Batch.cpp" is not taken as a path of its own. The last
    // character may not be a dot or hyphen: "see src/a.cpp." yields "src/a.cpp".
    static const std::regex path(R"((?:^|[^\w/.])((?:app|src|platform)/[A-Za-z0-9_./-]*[A-Za-z0-9_/]))");
    std::set<std::string> paths;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), path); match != std::sregex_iterator(); ++match)
        paths.insert((*match)[1]);
    return paths;
}

struct CMap {
    const char* readme;
    const char* heading;
    // Counts distinct paths, since a repeated one enters the set once. Without this floor, a
    // section from which no path was extracted would pass the existence loop.
    size_t fewestPaths;
    std::vector<std::string> rows;  // what each map must cover
};

class ReadmeMaps : public ::testing::TestWithParam<CMap> {};

TEST_P(ReadmeMaps, NameOnlyFilesThatExistAndCoverWhatTheUserSees)
{
    const CMap& map = GetParam();
    const std::string text = section(fileText(top / map.readme), map.heading);
    ASSERT_FALSE(text.empty()) << map.readme << " has no section \"" << map.heading << "\"";
    const std::set<std::string> paths = namedPaths(text);
    EXPECT_GE(paths.size(), map.fewestPaths) << map.readme;
    for (const std::string& path : paths)
        EXPECT_TRUE(fs::exists(top / path)) << map.readme << " names " << path << ", which is not there";
    // Rows are plain substrings: the leading "| " ties a name to the start of a table cell, and
    // the cell may go on after it.
    for (const std::string& row : map.rows)
        EXPECT_NE(text.find(row), std::string::npos) << map.readme << " has no row for " << row;
}

INSTANTIATE_TEST_SUITE_P(
    Pelmark, ReadmeMaps,
    ::testing::Values(
        CMap{"app/Pelmark/README.md", "What is on the screen, and where its code is", 40,
             {"| page list", "| page image with its areas (overview", "| zoom view", "| image editor",
              "| text editor", "| process pane", "| menu bar", "| File menu", "| Edit menu", "| Document menu",
              "| Image menu", "| Areas menu", "| View menu", "| Text menu", "| toolbar", "| Preferences",
              "| Scan", "| Print", "| questions and warnings", "The terminal run", "| the progress line"}},
        CMap{"README.md", "How a page travels", 20,
             {"app/Pelmark/src/PelmarkHost.cpp", "src/AutoTasks/src/Scenario/Scenario.cpp",
              "platform/Engine/src/Batch.cpp", "platform/Engine/src/ReadingTesseract.cpp",
              "platform/Engine/src/Layout.cpp", "src/PelmUI/src/Editor/", "platform/Engine/src/ExportBatch.cpp"}}));

// The platform layers are the lowest floor: none includes the program's headers or the suite's
// application libraries.
TEST(PlatformLayers, IncludeNothingOfTheApplicationOrItsUpperLibraries)
{
    static const std::regex upward(R"(#\s*include\s*"(VQAppCore|VQSharedLib|PelmUI|VQUIKit)/)");
    // Bare file names without folders, to compare with includes that give no folder.
    std::set<std::string> programHeaders;
    for (const auto& entry : fs::recursive_directory_iterator(top / "app"))
        if (entry.is_regular_file() && entry.path().extension() == ".h")
            programHeaders.insert(entry.path().filename().string());
    // With an empty set the count check below could never fail.
    ASSERT_FALSE(programHeaders.empty());
    // The "re" delimiter is needed because the pattern itself contains )" which would end a plain
    // raw string.
    static const std::regex include(R"re(#\s*include\s*"([^"]+)")re");
    for (const auto& entry : fs::recursive_directory_iterator(top / "platform")) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
            continue;
        const std::string text = fileText(entry.path());
        EXPECT_FALSE(std::regex_search(text, upward)) << entry.path() << " includes an application library";
        for (auto match = std::sregex_iterator(text.begin(), text.end(), include); match != std::sregex_iterator(); ++match) {
            const std::string name = (*match)[1];
            // A quoted include is looked up beside the including file first, so a platform header
            // may share its name with a program header when it lies in the same folder.
            if (name.find('/') == std::string::npos && !fs::exists(entry.path().parent_path() / name)) {
                EXPECT_EQ(programHeaders.count(name), 0u) << entry.path() << " includes the program's " << name;
            }
        }
    }
}

}  // namespace
