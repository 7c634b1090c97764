// One path through the real modules: image files added to a folder batch, read by the processor's
// recognition on the pool (Start and Update), the document synthesised on result 8, exported as
// text; another process reopens the batch and exports the same bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

using EngineTesting::Utf8Of;

// Decodes UTF-8 with an explicit length, so paths with letters outside ASCII keep their meaning.
PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// Binary mode keeps line ends as they are, which the byte comparison needs. A file that cannot be
// opened gives an empty string, so a failed export shows up in the searches for the expected
// words.
std::string Bytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// The function's result is the exit code of a child process that runs it.
int InChildProcess(const std::function<int()>& run)
{
    return EngineTesting::RunInChild(run);
}

// Exports all pages in batch order into one file and returns the exporter's result, 0 for success.
// Both processes use it, so their settings cannot differ.
uint32_t ExportText(IBatch* batch, const std::string& target)
{
    CBatchPagesArray pages;
    for (int i = 0; i < batch->GetPages()->GetCount(); i++)
        pages.Add(batch->GetPages()->GetItem(i));
    return batch->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_SingleFile, pages, Wide(target), nullptr, nullptr);
}

TEST(ProcessorEndToEnd, AddedImagesAreReadSynthesisedAndExportedAlikeByAnotherProcess)
{
    CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    const std::string root = Utf8Of(folder.GetName());
    const char* sidecars[] = {
        "text 20 20 380 120\n> Invoice 42\n> Paid in full.\ntable 20 200 380 400 2 1\n> Total\n> 12.50\n",
        "text 20 20 380 120\n> Second page\n",
    };
    PObj::CArray<PObj::CUnicodeString> paths;
    for (int i = 0; i < 2; i++) {
        const std::string path = root + "/page" + std::to_string(i + 1) + ".png";
        // The image is plain white, so the words found in the export can only come from the text
        // file beside it.
        Pix* pix = pixCreate(400, 600, 8);
        pixSetAll(pix);
        pixSetResolution(pix, 300, 300);
        ASSERT_EQ(0, pixWrite(path.c_str(), pix, IFF_PNG));
        pixDestroy(&pix);
        // The name is the image's full name plus ".txt", as in page1.png.txt.
        std::ofstream(path + ".txt") << sidecars[i];
        paths.Add(Wide(path));
    }
    const PObj::CUnicodeString document = Wide(root + "/document");
    {
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(document);
        CBatchPagesArray added;
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        ASSERT_EQ(2, added.Size());
        PObj::CPtr<IBatchOperation> recognition = batch->GetProcessor()->CreateRecognitionOperation(0);
        recognition->SetPages(added);
        recognition->Start(nullptr, nullptr, true);
        // The recognition runs on the pool and moves on only as Update is called, so the loop
        // polls. The limit of 20 seconds makes a stuck run fail instead of hanging, and the steady
        // clock is not moved by changes of the system time.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!recognition->IsCompleted() && std::chrono::steady_clock::now() < limit)
            recognition->Update();
        // Checked before the result, so running out of time is told apart from a wrong result.
        ASSERT_TRUE(recognition->IsCompleted());
        ASSERT_EQ(Engine::PPR_DocumentSynthesysNeeded, recognition->GetResult());
        CBatchPagesArray processed;
        recognition->GetProcessedPages(processed);
        batch->GetProcessor()->SynthesizeDocument(processed, nullptr);
        EXPECT_TRUE(added[0]->IsPageRecognized());
        ASSERT_EQ(0u, ExportText(batch, root + "/first.txt"));
        // The batch is closed and its pointer released before the child process opens the same
        // folder.
        batch->Close();
    }
    const std::string first = Bytes(root + "/first.txt");
    for (const char* expected : {"Invoice 42", "Paid in full.", "Total", "12.50", "Second page"})
        EXPECT_NE(std::string::npos, first.find(expected)) << expected;
    // Page order must survive recognition, whichever page finishes first. A missing word is
    // already reported by the loop above.
    EXPECT_LT(first.find("Invoice 42"), first.find("Second page"));
    // The child reports through its exit code, because a failed gtest check there would not reach
    // this process: 2 means the second page came back unrecognised, 3 that the export failed. It
    // recognises nothing itself, so its text has to come from the stored batch.
    const int code = InChildProcess([&] {
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Open(document);
        if (!batch->GetPages()->GetItem(1)->IsPageRecognized())
            return 2;
        const uint32_t result = ExportText(batch, root + "/second.txt");
        batch->Close();
        return result == 0 ? 0 : 3;
    });
    ASSERT_EQ(0, code);
    EXPECT_EQ(first, Bytes(root + "/second.txt"));
}

}  // namespace
