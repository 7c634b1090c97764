// Every message id the sources raise has an English text in a message library (or, for the Cocoa
// strings, in the string tables of MacResKit).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "PObj/Messages.h"
#include "PObj/PortLayer.h"

namespace MessageCoverage {

// The message ids written as string literals in the non-test sources, with one file each names them.
std::map<std::string, std::string> RaisedIds()
{
    std::map<std::string, std::string> ids;
    for (const char* top : {"src", "platform"}) {
        const std::filesystem::path root = std::filesystem::path(PELM_SOURCE_DIR) / top;
        for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
             ++it) {
            const std::string name = it->path().filename().string();
            // The object library's self-check suite raises ids of its own to check how the library
            // reports them: like the tests, it is no source of the program's messages.
            if (it->is_directory() && (name == "tests" || name == "testing" || name == "PObjSelfCheck")) {
                it.disable_recursion_pending();
                continue;
            }
            const std::string extension = it->path().extension().string();
            if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".mm"))
                continue;
            std::ifstream file(it->path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
                const std::string rest = text.substr(at + 1, 4);
                if (rest != "ERR_" && rest != "MSG_" && rest != "MSH_")
                    continue;
                size_t end = at + 1;
                while (end < text.size() && (isupper(static_cast<unsigned char>(text[end])) ||
                                             isdigit(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                    end++;
                // A literal ending in "_" is a prefix that names are made from, not an id.
                if (end < text.size() && text[end] == '"' && end > at + 5 && text[end - 1] != '_')
                    ids.emplace(text.substr(at + 1, end - at - 1), it->path().lexically_relative(PELM_SOURCE_DIR).string());
                at = end;
            }
        }
    }
    return ids;
}

// An English message library of the program's folder, loaded for the test.
class EnglishLibrary {
public:
    explicit EnglishLibrary(const std::string& fileName)
    {
        const PObj::CUnicodeString path = PObj::FileSystem::GetCurrentModuleDir() + PObj::CUnicodeString(fileName.c_str());
        module = LoadLibraryW(path.Ptr());
        if (module)
            getId = reinterpret_cast<PObj::TGetResourceID>(GetProcAddress(module, "GetResourceID"));
    }
    ~EnglishLibrary()
    {
        if (module)
            FreeLibrary(module);
    }
    EnglishLibrary(const EnglishLibrary&) = delete;
    EnglishLibrary& operator=(const EnglishLibrary&) = delete;
    bool Loaded() const { return module && getId; }
    // The text of the message, or empty when the library has none.
    std::wstring Text(const std::string& id) const
    {
        const std::wstring name(id.begin(), id.end());
        const uint32_t number = getId(name.c_str());
        PObj::CUnicodeString text;
        if (number == 0 || !PortLayer::FindStringW(module, number, &text))
            return std::wstring();
        return text.Ptr();
    }

private:
    HMODULE module = nullptr;
    PObj::TGetResourceID getId = nullptr;
};

const char* const EnglishLibraries[] = {"libShell0.so",     "libPelmUI0.so",      "libEngine0.so", "libAutoTasks0.so",
                                        "libTrainerText0.so", "libShellRes.so", "libEngineRes.so", "libSendOutRes.so",
                                        "libPelmUIRes.so"};

// The keys of the English string tables of every bundle beside the program: MacResKit's and the
// frameworks' own (the shared library's, the capture library's, ...) and the program's.
std::set<std::string> CocoaStringKeys()
{
    std::set<std::string> keys;
    const PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
    const std::filesystem::path bin(PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr());
    std::vector<std::filesystem::path> folders{bin / "Resources/en.lproj"};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(bin, error))
        if (entry.path().extension() == ".framework")
            folders.push_back(entry.path() / "Resources/en.lproj");
    for (const std::filesystem::path& folder : folders) {
        for (const auto& table : std::filesystem::directory_iterator(folder, error)) {
            if (table.path().extension() != ".strings")
                continue;
            std::ifstream file(table.path());
            std::string line;
            while (std::getline(file, line))
                if (line.size() > 1 && line[0] == '"' && line.find("\" = \"") != std::string::npos)
                    keys.insert(line.substr(1, line.find('"', 1) - 1));
        }
    }
    return keys;
}

}  // namespace MessageCoverage

TEST(MessageCoverage, EveryRaisedIdHasAnEnglishText)
{
    using namespace MessageCoverage;
    std::vector<std::unique_ptr<EnglishLibrary>> libraries;
    for (const char* name : EnglishLibraries) {
        libraries.push_back(std::make_unique<EnglishLibrary>(name));
        ASSERT_TRUE(libraries.back()->Loaded()) << name;
    }
    const std::set<std::string> cocoaKeys = CocoaStringKeys();
    ASSERT_FALSE(cocoaKeys.empty());

    const std::map<std::string, std::string> ids = RaisedIds();
    EXPECT_GT(ids.size(), 50u) << "the walk found too few ids";
    std::vector<std::string> withoutText;
    for (const auto& [id, file] : ids) {
        bool found = cocoaKeys.count(id) > 0;
        for (const auto& library : libraries)
            found = found || !library->Text(id).empty();
        if (!found)
            withoutText.push_back(id + " (" + file + ")");
    }
    EXPECT_TRUE(withoutText.empty()) << [&] {
        std::string list;
        for (const std::string& id : withoutText)
            list += "\n  " + id;
        return "ids without a text:" + list;
    }();
}

// The ids the component libraries carry whether or not code raises them yet.
TEST(MessageCoverage, ComponentLibrariesCarryTheirNamedIds)
{
    using namespace MessageCoverage;
    struct Case {
        const char* library;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"libAutoTasks0.so",
         {"ERR_TA_ANALYZE_PROCESS_NO_PAGES", "ERR_TA_EXPORT_PROCESS_NO_PAGES", "ERR_TA_MAILDOC_PROCESS_NO_PAGES",
          "ERR_TA_MAILIMAGES_PROCESS_NO_PAGES", "ERR_TA_NO_READ_SOME_PAGES_SELECTED", "ERR_TA_PROCESS_IMAGE_NO_PAGES",
          "ERR_TA_PROCESS_OPEN_IMAGES_DIR_EMPTY", "ERR_TA_RECOGNIZE_PROCESS_NO_PAGES", "ERR_TA_SAVEIMAGES_PROCESS_NO_PAGES",
          "ERR_TA_SENDTO_PROCESS_NO_PAGES", "MSG_TA_AUTO_SPLIT_FIND_NOTHING", "MSG_TA_CROP_OTHER_RECT",
          "MSG_TA_CROP_RECT_EMPTY", "MSG_TA_EXPORT_TIMESTAMP_NAME", "MSG_TA_MAILIMAGES_DEFAULT",
          "MSG_TA_NOT_ALL_REQUIRED_PAGES_PROCESSED", "MSG_TA_PERSPECTIVE_CORNERS_NOT_IN_IMAGE_RECT",
          "MSG_TA_SPLIT_DO_NOTHING", "MSG_TA_SPLIT_OTHER_RECT"}},
        {"libPelmUI0.so",
         {"MSG_INTERNAL_ERROR", "MSG_INTERNAL_ERROR_WITH_CODE", "ERR_RATIONAL_OVERFLOW", "ERR_DIVIDE_ZERO",
          "ERR_CREATE_TEMP_FILE", "CURRENT_LANGUAGE_NAME"}},
    };
    for (const Case& c : cases) {
        EnglishLibrary library(c.library);
        ASSERT_TRUE(library.Loaded()) << c.library;
        for (const std::string& id : c.ids)
            EXPECT_FALSE(library.Text(id).empty()) << c.library << ": " << id;
    }
    EXPECT_EQ(L"The folder %0\n does not contain any supported files.",
              EnglishLibrary("libAutoTasks0.so").Text("ERR_TA_PROCESS_OPEN_IMAGES_DIR_EMPTY"));
}
