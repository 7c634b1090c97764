// The exporters' shared fixture batch and the runner of outside programs.
#include "ExportFixture.h"

#include "EngineTesting.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <leptonica/allheaders.h>

#include "PObj/FileSystem.h"

extern char** environ;

namespace EngineTesting {

namespace {

// The texts of the three pages, as the test reader's files give them.
const char* const SidecarOfPage[3] = {
    "# two columns and a picture\n"
    "text 60 60 570 600\n"
    "> Northern lighthouse keepers\n"
    "> record every passing vessel.\n"
    "text 630 60 1140 600\n"
    "> Southern harbour pilots\n"
    "> guide tankers safely home.\n"
    "picture 300 800 900 1300\n",
    "# a ruled table\n"
    "table 100 200 1100 500 3 3\n"
    "> Cargo\n> Crates\n> Price\n"
    "> Apples\n> 12\n> 3.5\n"
    "> Pears\n> 7\n> 2.25\n",
    "# text under a running title\n"
    "text 100 40 1100 120\n"
    "> Harbour Gazette Weekly\n"
    "text 100 300 1100 900\n"
    "> Evening tides bring quiet\n"
    "> while fishermen mend nets.\n",
};

PObj::CUnicodeString WideOf(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// A white page image; page 1 has a picture (a grey gradient with a dark frame) where its picture
// block is, page 2 the rules of its table.
void WritePageImage(const std::string& path, int page)
{
    Pix* pix = pixCreate(CExportFixture::Width(), CExportFixture::Height(), 32);
    pixSetAll(pix);
    pixSetResolution(pix, CExportFixture::Resolution(), CExportFixture::Resolution());
    if (page == 1) {
        for (int y = 800; y < 1300; y++)
            for (int x = 300; x < 900; x++) {
                const bool frame = x < 310 || x >= 890 || y < 810 || y >= 1290;
                const l_int32 level = frame ? 20 : 60 + (x - 300) * 150 / 600;
                l_uint32 value = 0;
                composeRGBPixel(level, (level + (y - 800) / 4) % 256, 200 - level / 2, &value);
                pixSetPixel(pix, x, y, value);
            }
    }
    if (page == 2) {
        for (int i = 0; i <= 3; i++) {
            const int x = 100 + i * 1000 / 3, y = 200 + i * 100;
            Box* vertical = boxCreate(std::min(x, 1097), 200, 3, 300);
            Box* horizontal = boxCreate(100, std::min(y, 497), 1000, 3);
            pixRenderBoxArb(pix, vertical, 1, 0, 0, 0);
            pixRenderBoxArb(pix, horizontal, 1, 0, 0, 0);
            boxDestroy(&vertical);
            boxDestroy(&horizontal);
        }
    }
    const int result = pixWrite(path.c_str(), pix, IFF_PNG);
    pixDestroy(&pix);
    if (result != 0)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace

CExportFixture::CExportFixture(const PObj::CUnicodeString& folder) : folder(folder)
{
    const std::string root = Utf8Of(folder);
    const std::string images = root + "/images";
    ::mkdir(images.c_str(), 0700);
    PObj::CArray<PObj::CUnicodeString> paths;
    for (int page = 1; page <= 3; page++) {
        const std::string path = images + "/page" + std::to_string(page) + ".png";
        WritePageImage(path, page);
        std::ofstream(path + ".txt", std::ios::binary) << SidecarOfPage[page - 1];
        paths.Add(WideOf(path));
    }
    batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(WideOf(root + "/batch"));
    batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, pages);
    if (pages.Size() != 3)
        throw std::runtime_error("the fixture's images were not added");
    PObj::CPtr<IBatchOperation> recognition = batch->GetProcessor()->CreateRecognitionOperation(0);
    recognition->SetPages(pages);
    recognition->Start(nullptr, nullptr, true);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!recognition->IsCompleted() && std::chrono::steady_clock::now() < limit)
        recognition->Update();
    if (!recognition->IsCompleted())
        throw std::runtime_error("the fixture's pages were not read in time");
    batch->GetProcessor()->SynthesizeDocument(pages, nullptr);
    // The first block of page 3 is its running title.
    {
        IBatchPage* third = pages[2].Ptr();
        batch->GetPages()->LockPage(third);
        PObj::CPtr<ILayout> layout = third->GetLayout();
        CBlocksArray texts;
        layout->GetBlock()->CollectBlocks(Engine::BS_Text | Engine::BS_Descend, texts);
        if (texts.Size() != 2) {
            batch->GetPages()->UnlockPage(third);
            throw std::runtime_error("page 3 of the fixture has no two text blocks");
        }
        PObj::CheckCast<ITextBlock>(texts[0])->SetRole(1);
        third->GetPageStructure()->BuildFromLayout(layout);
        batch->GetPages()->UnlockPage(third);
    }
    IDocumentInfo* info = batch->GetOptions()->DocumentInfo();
    info->SetField(IDocumentInfo::DI_Title, Title());
    info->SetField(IDocumentInfo::DI_Author, Author());
    info->SetField(IDocumentInfo::DI_Subject, Subject());
    info->SetField(IDocumentInfo::DI_Keywords, Keywords());
    info->SetField(IDocumentInfo::DI_Comments, L"Three pages for the exporters");
    info->SetDate(1767225600);  // 2026-01-01
    batch->GetPages()->Commit();
}

CExportFixture::~CExportFixture()
{
    try {
        pages.DeleteAll();
        batch->Close();
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

std::string CExportFixture::ImagePath(int page) const
{
    return Utf8Of(folder) + "/images/page" + std::to_string(page) + ".png";
}

std::vector<std::string> CExportFixture::Words(int page)
{
    std::vector<std::string> words;
    for (int p = 1; p <= 3; p++) {
        if (page != 0 && page != p)
            continue;
        std::istringstream lines(SidecarOfPage[p - 1]);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("> ", 0) == 0)
                for (const std::string& word : SplitWords(line.substr(2)))
                    words.push_back(word);
    }
    return words;
}

std::vector<std::vector<std::string>> CExportFixture::TableCells()
{
    return {{"Cargo", "Crates", "Price"}, {"Apples", "12", "3.5"}, {"Pears", "7", "2.25"}};
}

std::string CExportFixture::RunningTitle()
{
    return "Harbour Gazette Weekly";
}

std::vector<std::string> SplitWords(const std::string& text)
{
    static const std::string punctuation = ".,;:!?()\"'";
    std::vector<std::string> words;
    std::string word;
    auto flush = [&] {
        size_t start = 0, end = word.size();
        while (start < end && punctuation.find(word[start]) != std::string::npos)
            start++;
        while (end > start && punctuation.find(word[end - 1]) != std::string::npos)
            end--;
        if (end > start)
            words.push_back(word.substr(start, end - start));
        word.clear();
    };
    // A UTF-8 byte-order mark is no part of the first word.
    const size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    for (char c : text.substr(start)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v')
            flush();
        else
            word += c;
    }
    flush();
    return words;
}

bool WordsInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& words, std::string* missing)
{
    size_t at = 0;
    for (const std::string& word : expected) {
        while (at < words.size() && words[at] != word)
            at++;
        if (at == words.size()) {
            if (missing)
                *missing = word;
            return false;
        }
        at++;
    }
    return true;
}

int RunTool(const std::vector<std::string>& arguments, const std::string& output, const std::string& workingFolder)
{
    if (arguments.empty())
        return -1;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string sink = output.empty() ? std::string("/dev/null") : output;
    posix_spawn_file_actions_addopen(&actions, 1, sink.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!workingFolder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HasTool(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (!folder.empty() && ::access((folder + "/" + name).c_str(), X_OK) == 0)
            return true;
    return false;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int PngWidth(const std::string& png)
{
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0)
        return -1;
    const auto byte = [&](size_t at) { return static_cast<int>(static_cast<unsigned char>(png[at])); };
    return (byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19);
}

}  // namespace EngineTesting
