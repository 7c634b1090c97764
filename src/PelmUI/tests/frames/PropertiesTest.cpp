// The property objects over a real engine layout shown by a block image view, and the image texts.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSClock.h"
#include "Cocoa/NSRunLoop.h"
#include "Engine/Batch.h"
#include "EngineTesting.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/BlockProperties.h"
#include "PelmUI/ImageProperties.h"
#include "PelmUI/TablePresentation.h"
#include "PageInWindow.h"
#include "PelmUITestImages.h"

namespace {

using PObj::CPoint;
using PObj::CRect;

// Text blocks A and B, a barcode Z and a 2 x 2 table T whose bottom-right cell holds a picture.
class PropertiesTest : public PelmUITesting::CPageInWindow {
protected:
    void SetUp() override
    {
        MakePage(PelmUITesting::BlankImage(400, 300, 72));
        IBlock* root = layout->GetBlock();
        A = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(10, 10, 90, 90));
        B = EngineTesting::AddBlock(root, Engine::BT_Text, CRect(10, 100, 90, 190));
        Z = EngineTesting::AddBlock(root, Engine::BT_Barcode, CRect(10, 200, 90, 290));
        T = EngineTesting::AddBlock(root, Engine::BT_Table, CRect(100, 50, 300, 250));
        table = PObj::CheckCast<ITableBlock>(T);
        table->VSeparators()->Insert(200);
        table->HSeparators()->Insert(150);
        PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
        support->ConvertBlock(cellBlock(CPoint(1, 1)), Engine::BT_Picture);
        AttachUndo();
        view = std::make_unique<CBoxImageView>();
        view->SetImageDocument(page->GetImage());
        view->SetLayout(layout, new CBoxPresentations(view.get(), layout));
    }
    void TearDown() override
    {
        view->ReleaseLayout();
        view.reset();
        ReleasePage();
    }
    IBlock* cellBlock(CPoint grid) const { return table->Cells()->Item(table->Cells()->IndexAt(grid))->GetBlock(); }
    void Select(std::initializer_list<IBlock*> list)
    {
        PObj::CArray<const IBlock*> blocks;
        for (IBlock* b : list)
            blocks.Add(b);
        view->SetSelectedBlocks(blocks);
    }
    template <typename I>
    PObj::CPtr<I> Make(const wchar_t* name)
    {
        PObj::CPtr<I> made = PObj::CreateObject<I>(name);
        PObj::CheckCast<IBlockProperties>(made.Ptr())->SetBoxImageView(view.get());
        return made;
    }
    static int Steps(IUndoStack* stack)
    {
        int n = 0;
        while (stack->CanUndo()) {
            stack->Undo();
            n++;
        }
        return n;
    }

    IBlock *A, *B, *Z, *T;
    ITableBlock* table;
    std::unique_ptr<CBoxImageView> view;
};

TEST_F(PropertiesTest, SnapshotAndOrderNumbers)
{
    view->DeactivateAll();
    PObj::CPtr<IBlockProperties> p = Make<IBlockProperties>(L"PelmUI::IBlockProperties");
    EXPECT_TRUE(p->UpdateBlocks());
    EXPECT_FALSE(p->HasBlocks(Engine::BT_Text));
    EXPECT_EQ(p->GetNumber(), -1);
    Select({A, B});
    p->UpdateBlocks();
    EXPECT_TRUE(p->HasBlocks(Engine::BT_Text));
    EXPECT_EQ(p->GetNumber(), -1) << "two blocks";
    EXPECT_INTERNAL_ERROR(p->GetMaxNumber());
    EXPECT_INTERNAL_ERROR(p->SetNumber(0));
    Select({Z});
    p->UpdateBlocks();
    EXPECT_EQ(p->GetNumber(), 2);
    EXPECT_EQ(p->GetMaxNumber(), 3);
    p->SetNumber(2);
    EXPECT_FALSE(undo->CanUndo()) << "the same number: no undo group";
    p->SetNumber(0);
    EXPECT_EQ(view->GetBlockNumber(Z), 0);
    EXPECT_EQ(view->GetBlockNumber(A), 1);
    EXPECT_EQ(p->GetNumber(), 0) << "a fresh snapshot";
    EXPECT_EQ(Steps(undo), 1);
    EXPECT_EQ(view->GetBlockNumber(Z), 2);
}

TEST_F(PropertiesTest, TextValuesMixedAndRefused)
{
    PObj::CPtr<ITextBlockProperties> p = Make<ITextBlockProperties>(L"PelmUI::ITextBlockProperties");
    auto* base = PObj::CheckCast<IBlockProperties>(p.Ptr());
    Select({A, B});
    base->UpdateBlocks();
    struct Case {
        const wchar_t *a, *b;
        const wchar_t* answer;
        bool empty;
    } languages[] = {{L"German", L"German", L"German", false}, {L"German", L"French", L"", false}, {L"", L"", L"", true}};
    for (const Case& c : languages) {
        PObj::CheckCast<ITextBlock>(A)->SetLanguage(c.a);
        PObj::CheckCast<ITextBlock>(B)->SetLanguage(c.b);
        bool empty = !c.empty;
        EXPECT_EQ(p->GetLanguage(empty), PObj::CUnicodeString(c.answer));
        EXPECT_EQ(empty, c.empty);
    }
    while (undo->CanUndo())
        undo->Undo();
    PObj::CheckCast<ITextBlock>(B)->SetOrientation(2);
    EXPECT_EQ(p->GetTextOrientation(), -1) << "mixed";
    p->SetTextOrientation(1);
    EXPECT_EQ(p->GetTextOrientation(), 1);
    undo->Undo();
    EXPECT_EQ(p->GetTextOrientation(), -1) << "both blocks in one undo step";
    // Values outside the page file's ranges change nothing.
    struct Refused {
        const char* what;
        std::function<void()> set;
    } refused[] = {
        {"text type 12", [&] { p->SetTextType(12); }},      {"orientation 4", [&] { p->SetTextOrientation(4); }},
        {"direction -1", [&] { p->SetTextDirection(-1); }}, {"inversion 3", [&] { p->SetTextInvertion(3); }},
        {"role 7", [&] { p->SetTextBlockRole(7); }},
    };
    for (const Refused& r : refused) {
        EXPECT_INTERNAL_ERROR(r.set()) << r.what;
        EXPECT_FALSE(base->UpdateBlocks() == false) << "the lock is released: " << r.what;
    }
    EXPECT_EQ(PObj::CheckCast<ITextBlock>(A)->GetTextType(), 0);
    EXPECT_EQ(p->GetTextBlockRole(), 0);
    Select({A, Z});
    base->UpdateBlocks();
    EXPECT_FALSE(p->HasTextBlocks());
    EXPECT_INTERNAL_ERROR(p->GetTextType());
}

TEST_F(PropertiesTest, TableCellsAndPictures)
{
    PObj::CPtr<ITableBlockProperties> p = Make<ITableBlockProperties>(L"PelmUI::ITableBlockProperties");
    CTableBoxPresentation* shown = AsTable(view->FindPresentation(T));
    ASSERT_NE(shown, nullptr);
    view->LeaveOneActive(shown);
    shown->Select(CPoint(120, 160), false);
    shown->SelectionRight(true);  // the bottom row: a text cell and a picture cell
    PObj::CheckCast<IBlockProperties>(p.Ptr())->UpdateBlocks();
    EXPECT_EQ(p->SelectedCellsCount(), 2);
    PObj::CheckCast<ITextBlock>(cellBlock(CPoint(0, 1)))->SetTextType(2);
    EXPECT_EQ(p->GetTextType(), -1);
    EXPECT_EQ(p->GetTextTypeIgnorePicture(), 2);
    EXPECT_EQ(p->GetTreatAsPicture(), -1);
    EXPECT_FALSE(p->IsAllCellsArePicture());
    while (undo->CanUndo())
        undo->Undo();
    p->SetTextOrientation(3);
    EXPECT_EQ(PObj::CheckCast<ITextBlock>(cellBlock(CPoint(0, 1)))->GetOrientation(), 3);
    EXPECT_EQ(cellBlock(CPoint(1, 1))->GetType(), Engine::BT_Picture) << "the picture cell stays";
    EXPECT_EQ(Steps(undo), 1);
    // The whole table.
    p->SetApplyToWholeTable(true);
    EXPECT_EQ(p->SelectedCellsCount(), 4);
    p->SetTreatAsPicture(1);
    EXPECT_TRUE(p->IsAllCellsArePicture());
    EXPECT_EQ(p->GetTreatAsPicture(), 1);
    EXPECT_EQ(Steps(undo), 1) << "the conversions are one step";
    // Without cells the IgnorePicture getters answer the mixed value.
    Select({A});
    PObj::CheckCast<IBlockProperties>(p.Ptr())->UpdateBlocks();
    EXPECT_FALSE(p->HasCells());
    bool empty = true;
    EXPECT_EQ(p->GetOrientationIgnorePicture(), -1);
    EXPECT_EQ(p->GetLanguageIgnorePicture(empty), PObj::CUnicodeString());
    EXPECT_EQ(p->GetTextTypeIgnorePicture(), -1);
    EXPECT_INTERNAL_ERROR(p->GetTreatAsPicture());
}

TEST_F(PropertiesTest, BarcodeTypes)
{
    PObj::CPtr<IBarcodeBlockProperties> p = Make<IBarcodeBlockProperties>(L"PelmUI::IBarcodeBlockProperties");
    Select({Z});
    PObj::CheckCast<IBlockProperties>(p.Ptr())->UpdateBlocks();
    ASSERT_TRUE(p->HasBarcodeBlocks());
    p->SetBarcodeType(100);
    EXPECT_EQ(p->GetBarcodeType(), 100);
    EXPECT_INTERNAL_ERROR(p->SetBarcodeType(101));
    EXPECT_EQ(p->GetBarcodeType(), 100);
}

class NamedImage : public IImagePropertiesCallback {
public:
    PObj::CUnicodeString GetImageName() override { return name; }
    PObj::CUnicodeString name;
};

TEST(ImageProperties, TextsOfTheShownImage)
{
    PObj::CPtr<IImageProperties> p = PObj::CreateObject<IImageProperties>(L"IImagePropertiesClass");
    PObj::CPtr<CImageView> shown(new CImageView);
    CImageView& view = *shown;
    NamedImage host;
    p->Init(shown.Ptr(), &host);
    EXPECT_FALSE(p->IsValidProperties()) << "no image";
    EXPECT_INTERNAL_ERROR(p->GetImageSize());
    struct Case {
        PObj::CPtr<Image::IImage> image;
        const wchar_t *size, *color;
    } cases[] = {
        {PelmUITesting::BlankImage(2480, 3508, 300), L"2480 x 3508 pixels", L"Black and White"},
        {PelmUITesting::ColorImage(30, 20, 150, 0x102030), L"30 x 20 pixels", L"Color"},
    };
    for (const Case& c : cases) {
        view.SetImage(c.image);
        ASSERT_TRUE(p->IsValidProperties());
        EXPECT_EQ(p->GetImageSize(), PObj::CUnicodeString(c.size));
        EXPECT_EQ(p->GetImageColor(), PObj::CUnicodeString(c.color));
        EXPECT_EQ(p->GetImageType(), PObj::CUnicodeString(L"Image")) << "no recorded source";
        EXPECT_EQ(p->GetImageName(), PObj::CUnicodeString(L"(none)"));
    }
    EXPECT_EQ(p->GetImageResolutionValue(), 150);
    EXPECT_EQ(p->GetImageResolution(), PObj::CUnicodeString(L"150"));
    host.name = L"page 1";
    EXPECT_EQ(p->GetImageName(), PObj::CUnicodeString(L"page 1"));
    EXPECT_INTERNAL_ERROR(PObj::CPtr<CImageProperties>(new CImageProperties(shown.Ptr(), nullptr)));
    p->Init(nullptr, nullptr);
}

// A grey image whose metadata holds the given entries.
class TaggedImage : public Image::IImage, public Image::IImageMetadata {
public:
    std::map<std::wstring, int64_t> numbers;
    std::map<std::wstring, std::wstring> texts;
    bool GetInt64Entry(const PObj::CUnicodeString& path, int64_t& value) const override
    {
        auto found = numbers.find(path.Ptr());
        if (found == numbers.end())
            return false;
        value = found->second;
        return true;
    }
    bool GetStringEntry(const PObj::CUnicodeString& path, PObj::CUnicodeString& value) const override
    {
        auto found = texts.find(path.Ptr());
        if (found == texts.end())
            return false;
        value = found->second.c_str();
        return true;
    }
    int GetWidth() const override { return 40; }
    int GetHeight() const override { return 30; }
    int GetXResolution() const override { return 200; }
    int GetYResolution() const override { return 200; }
    Image::TImageInternalFormat GetInternalFormat() const override { return Image::TImageInternalFormat(1); }
};

TEST(ImageProperties, TheTypeComesFromTheMetadataAndAWideValueIsNotRead)
{
    const int64_t wide = int64_t(1) << 32;
    struct Case {
        std::map<std::wstring, int64_t> numbers;
        bool scanner;
        const wchar_t* type;
    } cases[] = {
        {{{L"isPhoto", 1}, {L"img/sourceFileFormat", 8}}, true, L"Photo"},
        {{{L"isPhoto", 0}, {L"img/sourceFileFormat", 8}}, true, L"PDF"},
        {{{L"img/sourceFileFormat", 0}}, true, L"Scanned image"},
        {{{L"img/sourceFileFormat", 3}}, true, L"Image"},
        {{}, false, L"Image"},
        // Values that do not fit an int read as absent, whatever their low 32 bits say.
        {{{L"isPhoto", wide}}, false, L"Image"},
        {{{L"isPhoto", wide + 1}, {L"img/sourceFileFormat", wide + 8}}, true, L"Scanned image"},
        {{{L"img/sourceFileFormat", -wide + 8}}, false, L"Image"},
    };
    PObj::CPtr<IImageProperties> p = PObj::CreateObject<IImageProperties>(L"IImagePropertiesClass");
    PObj::CPtr<CImageView> shown(new CImageView);
    NamedImage host;
    p->Init(shown.Ptr(), &host);
    for (const Case& c : cases) {
        PObj::CPtr<TaggedImage> image(new TaggedImage);
        image->numbers = c.numbers;
        if (c.scanner)
            image->texts[L"img/scannerInfo"] = L"flatbed";
        shown->SetImage(PObj::CPtr<Image::IImage>(image.Ptr()));
        ASSERT_TRUE(p->IsValidProperties());
        EXPECT_EQ(p->GetImageType(), PObj::CUnicodeString(c.type)) << static_cast<int>(&c - cases);
        EXPECT_EQ(p->GetImageName(), PObj::CUnicodeString(c.scanner ? L"flatbed" : L"(none)"));
    }

    TaggedImage metadata;
    const struct {
        int64_t stored;
        bool fits;
        int low;
    } values[] = {
        {7, true, 7}, {-1, true, -1}, {INT32_MIN, true, INT32_MIN}, {int64_t(INT32_MAX) + 1, false, INT32_MIN},
        {wide + 5, false, 5}, {-wide - 1, false, -1},
    };
    for (const auto& v : values) {
        metadata.numbers[L"n"] = v.stored;
        int low = 12345;
        EXPECT_EQ(metadata.GetIntEntry(L"n", low), v.fits) << v.stored;
        EXPECT_EQ(low, v.low) << v.stored;
    }
    int untouched = 12345;
    EXPECT_FALSE(metadata.GetIntEntry(L"missing", untouched));
    EXPECT_EQ(untouched, 12345);
    p->Init(nullptr, nullptr);
}

}  // namespace
