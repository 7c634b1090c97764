// Helpers of the reading tests: a folder batch whose pages are generated images, read through the
// processor's operations (Start, then Update on this thread) with the page-image reader.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <leptonica/allheaders.h>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PObj/TempFile.h"
#include "PageGenerator.h"
#include "Toolset/Tools/TempFolder.h"

namespace ReadingTesting {

inline PObj::CUnicodeString WideOf(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// Records what the callbacks tell; notes a call made on another thread. Made with new and held in
// a PObj::CPtr: operations hold it by reference count.
class CCallbacks : public IProcessingCallback, public IPagesProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return cancelAfterEnds >= 0 && ends >= cancelAfterEnds; }
    void ReportPercentage(int) override { check(); }
    void NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity) override { check(); }
    void NotifyProcessingStart() override { check(); }
    void NotifyProcessingEnd() override { check(); }
    void ReportPagesProcessingProgress(int, int) override { check(); }
    void NotifyBeginProcessingPage(IBatchPage*) override { check(); }
    void NotifyEndProcessingPage(IBatchPage*) override
    {
        check();
        ends++;
    }
    void NotifyPageProcessingMessage(IBatchPage* page, const PObj::CUnicodeString& text, Engine::TWarningSeverity severity,
                                     Engine::TBatchPageWarningType) override
    {
        check();
        messages.push_back({page->GetNumber(), EngineTesting::Utf8Of(text), static_cast<int>(severity)});
    }
    void ReportPageProcessRect(IBatchPage*, int, const PObj::CRect&) override { check(); }
    void ReportPagePercentage(IBatchPage*, int) override { check(); }
    void check()
    {
        if (std::this_thread::get_id() != thread)
            offThread = true;
    }

    struct CMessage {
        int Page;
        std::string Text;
        int Severity;
    };
    std::vector<CMessage> messages;
    std::thread::id thread = std::this_thread::get_id();
    bool offThread = false;
    int cancelAfterEnds = -1, ends = 0;
};

// A folder batch read with the page-image reader for the life of the fixture.
class CReadingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        debug = PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass");
        savedDebug = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, false);
        folder = std::make_unique<CTempFolder>(PObj::TempFile::GetTemporaryDir());
        root = EngineTesting::Utf8Of(folder->GetName());
        batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(WideOf(root + "/batch"));
    }
    void TearDown() override
    {
        if (batch && !batch->GetPath().IsEmpty())
            batch->Close();
        batch = nullptr;
        debug->ChangeAttributes(0xFFFFFFFF, savedDebug);
    }

    // Writes the image as a PNG file of the folder and adds it as a page.
    PObj::CPtr<IBatchPage> AddImage(Pix* pix, const std::string& name)
    {
        const std::string path = root + "/" + name + ".png";
        EXPECT_TRUE(PageGenerator::WritePng(pix, path));
        return AddFile(path);
    }
    PObj::CPtr<IBatchPage> AddPage(PageGenerator::CPage& page, const std::string& name)
    {
        Pix* pix = PageGenerator::Render(page);
        EXPECT_NE(nullptr, pix);
        PObj::CPtr<IBatchPage> added = AddImage(pix, name);
        pixDestroy(&pix);
        return added;
    }
    PObj::CPtr<IBatchPage> AddFile(const std::string& path)
    {
        PObj::CArray<PObj::CUnicodeString> paths;
        paths.Add(WideOf(path));
        CBatchPagesArray added;
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        EXPECT_EQ(1, added.Size());
        return added.Size() ? added[0] : PObj::CPtr<IBatchPage>();
    }

    // Runs the operation on the pages to its end, polling as the application does.
    // Runs the operation to its end; afterUpdate, when given, is called after each update.
    uint32_t Run(IBatchOperation* operation, const CBatchPagesArray& pages, CCallbacks& callbacks, bool inParallel = true,
                 const std::function<void()>& afterUpdate = {})
    {
        operation->SetPages(pages);
        operation->Start(&callbacks, &callbacks, inParallel);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!operation->IsCompleted() && std::chrono::steady_clock::now() < limit) {
            operation->Update();
            if (afterUpdate)
                afterUpdate();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(operation->IsCompleted());
        EXPECT_FALSE(callbacks.offThread);
        return operation->GetResult();
    }
    uint32_t Recognize(const CBatchPagesArray& pages, uint32_t mode = 0)
    {
        PObj::CPtr<CCallbacks> callbacks{new CCallbacks};
        PObj::CPtr<IBatchOperation> operation = batch->GetProcessor()->CreateRecognitionOperation(mode);
        return Run(operation, pages, *callbacks);
    }
    uint32_t RecognizePage(IBatchPage* page, uint32_t mode = 0)
    {
        CBatchPagesArray pages;
        pages.Add(PObj::CPtr<IBatchPage>(page));
        return Recognize(pages, mode);
    }

    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t savedDebug = 0;
    std::unique_ptr<CTempFolder> folder;
    std::string root;
    PObj::CPtr<IBatch> batch;
};

// Locks the page for the life of the object.
class CLocked {
public:
    CLocked(IBatch* batch, IBatchPage* page) : pages(batch->GetPages()), page(page) { pages->LockPage(page); }
    ~CLocked() { pages->UnlockPage(page); }

private:
    IBatchPages* pages;
    IBatchPage* page;
};

inline PObj::CRect BoundsOfBlock(const IBlock* block)
{
    CRegionRects rects;
    block->GetRegion(rects);
    PObj::CRect bounds(0, 0, 0, 0);
    for (int i = 0; i < rects.Size(); i++)
        bounds = i == 0 ? rects[0]
                        : PObj::CRect(std::min(bounds.left, rects[i].left), std::min(bounds.top, rects[i].top),
                                      std::max(bounds.right, rects[i].right), std::max(bounds.bottom, rects[i].bottom));
    return bounds;
}

// The text of a block (paragraphs joined by line ends), and the count of its uncertain chars.
inline std::string TextOfBlock(IBatchPage* page, const IBlock* block, int* uncertain = nullptr)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    const auto* texts = page->GetTextStorage()->GetTextsOfTextBlock(id);
    std::wstring text;
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    for (int t = 0; texts && t < texts->Size(); t++) {
        IText* read = (*texts)[t]->GetAsText();
        for (int p = 0; read && p < read->GetParagraphsCount(); p++) {
            IAbstractTextParagraph* paragraph = read->GetParagraph(p);
            if (!text.empty())
                text += L"\n";
            for (int c = 0; c < paragraph->GetLength(); c++) {
                text += paragraph->GetChar(c);
                paragraph->GetParams(c, params);
                if (uncertain && (params->GetFlags() & ICharParams::CP_Uncertain))
                    (*uncertain)++;
            }
        }
    }
    return EngineTesting::Utf8Of(PObj::CUnicodeString(text.c_str()));
}

// The page's blocks of the selector in document order.
inline std::vector<IBlock*> BlocksOf(IBatchPage* page, uint32_t selector)
{
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(selector, blocks);
    std::vector<IBlock*> result;
    for (int i = 0; i < blocks.Size(); i++)
        if (blocks[i] != page->GetLayout()->GetBlock())
            result.push_back(blocks[i]);
    return result;
}

// Every text of the page's text blocks (tables' cells included), in document order.
inline std::string PageText(IBatchPage* page)
{
    std::string text;
    for (IBlock* block : BlocksOf(page, Engine::BS_AllTextBlocks))
        if (block->GetType() == Engine::BT_Text)
            text += TextOfBlock(page, block) + "\n";
    return text;
}

// What the tesseract program reads from the image file (its text written to base + ".txt"): the
// share of the words found in order, in percent; -1 when the program fails.
inline double TesseractAccuracy(const std::string& file, const std::string& base, const std::vector<std::string>& words)
{
    if (EngineTesting::RunTool({"tesseract", file, base}) != 0)
        return -1;
    return 100 * PageGenerator::WordAccuracy(words, PageGenerator::WordsOf(EngineTesting::FileBytes(base + ".txt")));
}

// Checks that the page (locked) reads at least 95 % of the words in order and no fewer than the
// tesseract program read (`theirs`, in percent; half a point of slack); answers the share.
inline double ExpectReadsAsWellAsTesseract(IBatchPage* page, const std::vector<std::string>& words, double theirs)
{
    const std::string text = PageText(page);
    const double ours = 100 * PageGenerator::WordAccuracy(words, PageGenerator::WordsOf(text));
    EXPECT_GE(ours, 95.0) << "tesseract: " << theirs << " %\n" << text;
    EXPECT_GE(ours, theirs - 0.5) << text;
    return ours;
}

// Orientation detection and image enhancement of the batch's preprocessing, both on or both off.
inline void SetUprightAndEnhanced(IBatch* batch, bool on)
{
    batch->GetOptions()->ImagePreprocessOptions()->SetAttribute(Engine::IPA_DetectOrientation | Engine::IPA_EnhanceImages,
                                                                on);
}

}  // namespace ReadingTesting
