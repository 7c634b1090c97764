// The undoable image document of a page: Before and After notifications of every kind of change,
// and undo and redo on the page's stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ImageTesting.h"
#include "PObjTesting.h"

namespace ImageDocumentTesting {

// Writes every notification into a log: "<slot name>(<argument>)".
class CDocumentRecorder : public Image::IUndoableImageDocumentNotification {
public:
    explicit CDocumentRecorder(Image::IUndoableImageDocument* expected) : expected(expected) {}
    void NotifyBeforeImageDocumentReplaced(Image::IUndoableImageDocument* d) override { note(d, "BeforeReplaced"); }
    void NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* d) override { note(d, "AfterReplaced"); }
    void NotifyBeforeImageDocumentModified(Image::IUndoableImageDocument* d, const Image::IImageModification* m) override
    {
        note(d, "BeforeModified", m == modification ? "m" : "?");
    }
    void NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* d, const Image::IImageModification* m) override
    {
        note(d, "AfterModified", m == modification ? "m" : "?");
    }
    void NotifyBeforeImageDocumentTransformed(Image::IUndoableImageDocument* d, Image::TTransformationType t) override
    {
        note(d, "BeforeTransformed", std::to_string(t));
    }
    void NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* d, Image::TTransformationType t) override
    {
        note(d, "AfterTransformed", std::to_string(t));
    }
    void NotifyBeforeImageDocumentResolutionChanged(Image::IUndoableImageDocument* d, int r) override
    {
        note(d, "BeforeResolution", std::to_string(r));
    }
    void NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* d, int r) override
    {
        note(d, "AfterResolution", std::to_string(r));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    const Image::IImageModification* modification = nullptr;
    // What the image looked like when the After notification came (its size).
    PObj::CSize sizeAtAfter;

private:
    void note(Image::IUndoableImageDocument* d, const char* what, const std::string& argument = "")
    {
        log.push_back(std::string(what) + "(" + argument + ")" + (d == expected ? "" : " from another document"));
        sizeAtAfter = d->GetImage()->GetSize();
    }
    Image::IUndoableImageDocument* expected;
    std::vector<std::string> log;
};

// A locked page of a memory batch with a stack, whose document shows a 200 x 100 colour picture.
class ImageDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        page = EngineTesting::AddPage(batch);
        batch->GetPages()->LockPage(page);
        stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
        document = page->GetImage();
        recorder.reset(new CDocumentRecorder(document));
        PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document.Ptr())->Advise(recorder.get(), 0);
        document->ReplaceImage(ImageTesting::MakeImage(200, 100, 32, [](int x, int y) {
            return ImageTesting::Rgb(x, y, (x * y) % 256);
        }));
        recorder->Take();
    }
    void TearDown() override
    {
        PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document.Ptr())->Unadvise(recorder.get());
        PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
        batch->GetPages()->UnlockPage(page);
    }
    // An erase: the rectangle painted white.
    static PObj::CPtr<Image::IImageModification> Erase(const PObj::CRect& rect)
    {
        PObj::CPtr<Image::IImageModification> modification =
            PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
        modification->RegionsToPaint()->Add(ImageTesting::RegionOf({rect}), Image::CColorValue(Image::BWC_White));
        return modification;
    }

    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    PObj::CPtr<IUndoStack> stack;
    PObj::CPtr<Image::IUndoableImageDocument> document;
    std::unique_ptr<CDocumentRecorder> recorder;
};

TEST_F(ImageDocument, EachChangeSendsItsBeforeThenItsAfter)
{
    struct Case {
        const char* what;
        std::function<void(Image::IUndoableImageDocument*)> change;
        std::vector<std::string> told;
        PObj::CSize size;
    };
    PObj::CPtr<Image::IImageModification> erase = Erase(PObj::CRect(10, 10, 20, 20));
    recorder->modification = erase;
    const Case cases[] = {
        {"modified", [&](Image::IUndoableImageDocument* d) { d->ApplyModification(erase); },
         {"BeforeModified(m)", "AfterModified(m)"}, PObj::CSize(200, 100)},
        {"transformed", [](Image::IUndoableImageDocument* d) { d->TransformImage(Image::TT_Rotate90); },
         {"BeforeTransformed(0)", "AfterTransformed(0)"}, PObj::CSize(100, 200)},
        {"resolution", [](Image::IUndoableImageDocument* d) { d->ChangeResolution(200); },
         {"BeforeResolution(200)", "AfterResolution(200)"}, PObj::CSize(100, 200)},
        {"replaced", [](Image::IUndoableImageDocument* d) {
             d->ReplaceImage(ImageTesting::MakeImage(30, 40, 1, [](int, int) { return 0u; }));
         },
         {"BeforeReplaced()", "AfterReplaced()"}, PObj::CSize(30, 40)},
    };
    for (const Case& c : cases) {
        c.change(document);
        EXPECT_EQ(c.told, recorder->Take()) << c.what;
        EXPECT_EQ(c.size, recorder->sizeAtAfter) << c.what;
    }
}

TEST_F(ImageDocument, AnEraseIsUndoneAndRedoneByteForByte)
{
    PObj::CPtr<Image::IImageModification> erase = Erase(PObj::CRect(10, 10, 60, 40));
    recorder->modification = erase;
    const uint64_t before = ImageTesting::HashOf(document->GetImage());
    stack->BeginGroup();
    document->ApplyModification(erase);
    stack->EndGroup();
    const uint64_t after = ImageTesting::HashOf(document->GetImage());
    EXPECT_NE(before, after);
    EXPECT_EQ(ImageTesting::Rgb(255, 255, 255), ImageTesting::PixelAt(document->GetImage(), 30, 20));
    recorder->Take();

    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_EQ(before, ImageTesting::HashOf(document->GetImage()));
    EXPECT_EQ((std::vector<std::string>{"BeforeModified(m)", "AfterModified(m)"}), recorder->Take());
    ASSERT_TRUE(stack->CanRedo());
    stack->Redo();
    EXPECT_EQ(after, ImageTesting::HashOf(document->GetImage()));
    EXPECT_EQ((std::vector<std::string>{"BeforeModified(m)", "AfterModified(m)"}), recorder->Take());
}

TEST_F(ImageDocument, WithoutAStackNothingIsRecorded)
{
    stack->Undo();  // the picture of the set-up
    ASSERT_FALSE(stack->CanUndo());
    recorder->Take();
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    EXPECT_EQ(nullptr, PObj::CheckCast<IUndoable>(document.Ptr())->GetUndoStack());
    document->ApplyModification(Erase(PObj::CRect(0, 0, 5, 5)));
    document->TransformImage(Image::TT_FlipVertical);
    EXPECT_EQ(4u, recorder->Take().size());
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    EXPECT_FALSE(stack->CanUndo());
}

}  // namespace ImageDocumentTesting
