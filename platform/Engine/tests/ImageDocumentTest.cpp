// The undoable image document of a page: Before and After notifications of every kind of change,
// and undo and redo on the page's stack.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ImageTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace ImageDocumentTesting {

// Writes every notification into a log: "<slot name>(<argument>)".
class CDocumentRecorder final : public Image::IUndoableImageDocumentNotification {
public:
    // The recorder keeps the document as a plain pointer and compares it by address with the
    // sender of each notification; a mismatch adds " from another document" to the entry, so it
    // fails the comparison in a test.
    explicit CDocumentRecorder(Image::IUndoableImageDocument* expected) : expected(expected) {}
    void NotifyBeforeImageDocumentReplaced(Image::IUndoableImageDocument* d) override { note(d, "BeforeReplaced"); }
    void NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* d) override { note(d, "AfterReplaced"); }
    void NotifyBeforeImageDocumentModified(Image::IUndoableImageDocument* d, const Image::IImageModification* m) override
    {
        // The modification is checked by identity, not content: "m" means the very object that the
        // test stored in the field below, "?" means another one.
        note(d, "BeforeModified", m == modification ? "m" : "?");
    }
    void NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* d, const Image::IImageModification* m) override
    {
        note(d, "AfterModified", m == modification ? "m" : "?");
    }
    void NotifyBeforeImageDocumentTransformed(Image::IUndoableImageDocument* d, Image::TTransformationType t) override
    {
        // The enum is logged as its number, so a turn by TT_Rotate90 reads "BeforeTransformed(0)"
        // in the expected lists.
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
    // Hands over the entries since the last call and leaves the log empty, so a test can throw
    // away what its preparation caused and then see just the next step.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    // Set this before a change whose entries should read "(m)"; left null, a real modification is
    // logged as "?". It is not owned, so the test has to keep the object alive.
    const Image::IImageModification* modification = nullptr;
    // What the image looked like when the After notification came (its size).
    PObj::CSize sizeAtAfter;

private:
    void note(Image::IUndoableImageDocument* d, const char* what, const std::string& argument = "")
    {
        log.push_back(std::string(what) + "(" + argument + ")" + (d == expected ? "" : " from another document"));
        // Before notifications write the size as well, but the After of the same change comes
        // later and overwrites it. The value therefore holds for the After only once the change
        // has finished.
        sizeAtAfter = d->GetImage()->GetSize();
    }
    Image::IUndoableImageDocument* expected;
    std::vector<std::string> log;
};

// A locked page of a memory batch with a stack, whose document shows a 200 x 100 colour picture.
class ImageDocument : public ::testing::Test {
protected:
    // The stack is attached to the page, not to the document, and the document picks it up from
    // there. It is in place before the picture is set, so that replacement is itself an undoable
    // step, which WithoutAStackNothingIsRecorded first has to take back.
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
        // Drops the entries of the set-up's own ReplaceImage; otherwise they would head the first
        // list that a test compares.
        recorder->Take();
    }
    // Undoes the set-up in reverse. The document was given a raw pointer to the recorder, so
    // Unadvise has to come while the recorder still exists, and the page stays locked until the
    // last step.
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

// The cases run in turn on one document, so each expected size builds on the cases before it: 200
// x 100 turns into 100 x 200, the resolution change leaves that alone, and the replacement gives
// 30 x 40. Reordering them means changing the sizes.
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
        // Comparing whole lists checks the order too, and that a change sends nothing beyond its
        // one pair.
        EXPECT_EQ(c.told, recorder->Take()) << c.what;
        EXPECT_EQ(c.size, recorder->sizeAtAfter) << c.what;
    }
}

TEST_F(ImageDocument, ThePlainImageOfAColourPageIsItsGrey)
{
    EXPECT_TRUE(document->IsColorMode());
    EXPECT_EQ(Image::IIF_Color, document->GetColorImage()->GetInternalFormat());
    PObj::CPtr<const Image::IImage> plain = document->GetPlainImage();
    EXPECT_EQ(Image::IIF_Gray, plain->GetInternalFormat());
    // Asking again without a change in between gives the same object, not a second conversion.
    EXPECT_EQ(plain.Ptr(), document->GetPlainImage().Ptr());
    document->TransformImage(Image::TT_Rotate180);
    // The variable still holds the old grey image, so its address cannot have been reused and a
    // different pointer really means a new image. A half turn keeps the size at 200 x 100.
    EXPECT_NE(plain.Ptr(), document->GetPlainImage().Ptr());
    EXPECT_EQ(PObj::CSize(200, 100), document->GetPlainImage()->GetSize());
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
    // The point (30, 20) lies inside the erased rectangle; the set-up painted it (30, 20, 88), as
    // 30 * 20 % 256 is 88, so white can only come from the erase.
    EXPECT_EQ(ImageTesting::Rgb(255, 255, 255), ImageTesting::PixelAt(document->GetImage(), 30, 20));
    // Clears the pair sent by the erase itself, so that the next list belongs to the undo alone.
    recorder->Take();

    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    EXPECT_EQ(before, ImageTesting::HashOf(document->GetImage()));
    // Undo announces itself with the same pair as the change and passes the same modification
    // object, although the pixels go back. A listener cannot tell the two apart by the
    // notification.
    EXPECT_EQ((std::vector<std::string>{"BeforeModified(m)", "AfterModified(m)"}), recorder->Take());
    ASSERT_TRUE(stack->CanRedo());
    stack->Redo();
    EXPECT_EQ(after, ImageTesting::HashOf(document->GetImage()));
    EXPECT_EQ((std::vector<std::string>{"BeforeModified(m)", "AfterModified(m)"}), recorder->Take());
}

TEST_F(ImageDocument, WithoutAStackNothingIsRecorded)
{
    stack->Undo();  // the picture of the set-up
    // The history must be empty here, or the last check could not show that the two changes below
    // left nothing in it.
    ASSERT_FALSE(stack->CanUndo());
    recorder->Take();
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
    EXPECT_EQ(nullptr, PObj::CheckCast<IUndoable>(document.Ptr())->GetUndoStack());
    document->ApplyModification(Erase(PObj::CRect(0, 0, 5, 5)));
    document->TransformImage(Image::TT_FlipVertical);
    // Two changes with a Before and an After each make four: notifications do not depend on a
    // stack. Only the number is compared, since the recorder was not told of this modification and
    // logs "?".
    EXPECT_EQ(4u, recorder->Take().size());
    // The same stack comes back, so CanUndo would reveal a step recorded while it was detached.
    PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
    EXPECT_FALSE(stack->CanUndo());
}

// What a reopened page shows: its size, resolution and pixels.
struct CPageImageState {
    PObj::CSize size;
    int resolution = 0;
    int format = 0;
    uint64_t pixels = 0;
    // Compares all four members, so a change of resolution or format alone already makes two
    // states differ.
    bool operator==(const CPageImageState&) const = default;
};

CPageImageState StateOf(const Image::IImage* image)
{
    // The colours of the pixels (a file keeps no spare byte of a colour pixel).
    uint64_t pixels = 1469598103934665603ull;
    // Each step mixes one pixel in and then multiplies, so the order of the pixels counts as well
    // as their colours; unsigned overflow simply wraps. An image without pixels keeps the starting
    // value.
    for (int y = 0; y < image->GetHeight(); y++)
        for (int x = 0; x < image->GetWidth(); x++)
            pixels = (pixels ^ ImageTesting::PixelAt(image, x, y)) * 1099511628211ull;
    return CPageImageState{image->GetSize(), image->GetXResolution(), image->GetInternalFormat(), pixels};
}

// Lets a failed EXPECT_EQ print readable values. GoogleTest finds it through the namespace of the
// type, so it has to stay in the same one.
std::ostream& operator<<(std::ostream& out, const CPageImageState& state)
{
    return out << state.size.cx << "x" << state.size.cy << " at " << state.resolution << " dpi, format " << state.format << ", pixels " << state.pixels;
}

// Each change of a folder page's image, its undo and its redo reach the page's files: a new batch
// object reopening the folder shows what the document showed when the page was unlocked.
TEST(FolderPageImage, EveryChangeAndItsUndoAndRedoReachTheReopenedPage)
{
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<Image::IImageModification> erase =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    erase->RegionsToPaint()->Add(ImageTesting::RegionOf({PObj::CRect(5, 5, 25, 20)}),
                                 Image::CColorValue(Image::BWC_White));
    struct Case {
        const wchar_t* what;
        std::function<void(Image::IUndoableImageDocument*)> change;
    };
    // Unlike the cases of EachChangeSendsItsBeforeThenItsAfter, these do not build on each other:
    // every run starts from a new folder with the 60 x 40 picture.
    const Case cases[] = {
        {L"modified", [&](Image::IUndoableImageDocument* d) { d->ApplyModification(erase); }},
        {L"transformed", [](Image::IUndoableImageDocument* d) { d->TransformImage(Image::TT_Rotate90); }},
        {L"resolution", [](Image::IUndoableImageDocument* d) { d->ChangeResolution(200); }},
        {L"replaced",
         [](Image::IUndoableImageDocument* d) {
             // The largest value is 29 * 7 + 49 = 252, so every pixel fits into 8 bits.
             d->ReplaceImage(ImageTesting::MakeImage(30, 50, 8, [](int x, int y) { return static_cast<uint32_t>(x * 7 + y); }));
         }},
    };
    for (const Case& c : cases) {
        for (bool undone : {false, true}) {
            SCOPED_TRACE(EngineTesting::Utf8Of(c.what) + (undone ? " undone" : " redone"));
            // Four changes, each ending once undone and once redone, give eight folders such as
            // "modified-undone", so no run meets the files of another.
            const PObj::CUnicodeString folder =
                PObj::FileSystem::Merge(scratch.GetName(), PObj::CUnicodeString(c.what) + (undone ? L"-undone" : L"-redone"));
            // Declared outside the block because they outlive the first batch: the block's end
            // releases its pointers to batch, page and document before the folder is opened again.
            CPageImageState original, changed;
            {
                PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
                batch->Create(folder);
                EngineTesting::CPageFixture fixture;
                fixture.Width = 60;
                fixture.Height = 40;
                PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
                IBatchPages* pages = batch->GetPages();
                pages->LockPage(page);
                PObj::CPtr<Image::IUndoableImageDocument> document = page->GetImage();
                // The starting picture goes in before the stack is attached, so the change under
                // test is the sole step on it and a single Undo leads back to this picture.
                document->ReplaceImage(ImageTesting::MakeImage(60, 40, 32, [](int x, int y) {
                    return ImageTesting::Rgb(x * 4, y * 6, (x * y) % 256);
                }));
                original = StateOf(document->GetImage());
                PObj::CPtr<IUndoStack> stack = PObj::CreateObject<IUndoStack>(L"UndoStack");
                PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(stack);
                c.change(document);
                changed = StateOf(document->GetImage());
                // If the change had no effect, the undone and redone runs would expect the same
                // state and prove nothing.
                ASSERT_FALSE(changed == original);
                // The change is on disk once the page is unlocked; its undo (and redo) come after.
                pages->UnlockPage(page);
                // The stack and the document pointer are kept across the unlocking, so the undo
                // works on a page whose change was already written out.
                pages->LockPage(page);
                stack->Undo();
                EXPECT_EQ(original, StateOf(document->GetImage()));
                if (!undone) {
                    stack->Redo();
                    EXPECT_EQ(changed, StateOf(document->GetImage()));
                }
                // This second unlocking comes before Close and follows the undo or redo, whose
                // result the files must now hold in place of the state from the first unlocking.
                pages->UnlockPage(page);
                PObj::CheckCast<IUndoable>(page.Ptr())->AttachUndoStack(nullptr);
                batch->Close();
            }
            PObj::CPtr<IBatch> reopened = PObj::CreateObject<IBatch>(L"Engine::IBatch");
            reopened->Open(folder);
            PObj::CPtr<IBatchPage> page = reopened->GetPages()->GetItem(0);
            reopened->GetPages()->LockPage(page);
            // After a plain undo the files must show the original, after undo and redo the changed
            // image: for "transformed" that is 60 x 40 against 40 x 60.
            EXPECT_EQ(undone ? original : changed, StateOf(page->GetImage()->GetImage()));
            reopened->GetPages()->UnlockPage(page);
            reopened->Close();
        }
    }
}

}  // namespace ImageDocumentTesting
