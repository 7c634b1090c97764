// Pictures, captions and character re-recognition over an engine page whose colour image has a
// picture with recognised characters standing on it.
#include <leptonica/allheaders.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "EditorTesting.h"
#include "EditorTreeWalk.h"
#include "Engine/BinaryAttributes.h"
#include "Engine/PageEditing.h"
#include "Image/ImagePix.h"
#include "PelmUI/DebugOptions.h"
#include "PelmUI/Editor/CharRecognizer.h"
#include "PelmUI/Editor/EditorCaptions.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/Tools/StyleColors.h"
#include "RendererTestLayout.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "Wemu/Gdi.h"

using EditorTesting::CCanvas;
using EditorTesting::Collect;
using EditorTesting::FindFirst;
using EditorTesting::RaisesInternalError;

namespace EditorPictureTesting {

constexpr uint32_t Ground = 0x3366CC;  // the picture's colour
const PObj::CRect PictureRect(100, 100, 600, 500);
// Five characters in a row over the picture, each 30 x 60 pixels, 40 apart.
PObj::CRect CharRect(int i) { return PObj::CRect(160 + 40 * i, 170, 190 + 40 * i, 230); }

// The page image: white, the picture in its colour, black characters over it.
PObj::CPtr<Image::IImage> PageImage(int width, int height)
{
    Pix* pix = pixCreate(width, height, 32);
    pixSetResolution(pix, 300, 300);
    pixSetAllArbitrary(pix, 0xFFFFFF00);
    l_uint32 ground = 0;
    composeRGBPixel((Ground >> 16) & 0xFF, (Ground >> 8) & 0xFF, Ground & 0xFF, &ground);
    BOX* box = boxCreate(PictureRect.left, PictureRect.top, PictureRect.Width(), PictureRect.Height());
    pixSetInRectArbitrary(pix, box, ground);
    boxDestroy(&box);
    for (int i = 0; i < 5; i++) {
        const PObj::CRect r = CharRect(i);
        BOX* c = boxCreate(r.left, r.top, r.Width(), r.Height());
        pixSetInRectArbitrary(pix, c, 0);
        boxDestroy(&c);
    }
    PObj::CPtr<Image::IImage> image = Image::ImageFromPix(pix);
    pixDestroy(&pix);
    return image;
}

bool IsDark(uint32_t rgb) { return ((rgb >> 16) & 0xFF) < 0x40 && ((rgb >> 8) & 0xFF) < 0x40 && (rgb & 0xFF) < 0x40; }

bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

// A 300 dpi colour page with a picture block and a text block whose recognised characters stand on
// the picture; at scale 30000 one visible pixel is one image pixel.
class Pictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        batch = EngineTesting::CreateMemoryBatch();
        EngineTesting::CPageFixture fixture;
        fixture.Width = width;
        fixture.Height = height;
        page = EngineTesting::AddPage(batch, fixture);
        batch->GetPages()->LockPage(page);
        page->GetImage()->ReplaceImage(PageImage(width, height));
        root = page->GetLayout()->GetBlock();
        settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
        system = std::make_unique<CRenderSystemX>(settings);
        system->ScaleSystem()->SetScale(30000);
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, 1000, 1400));
    }
    // Shows the area of the page in view coordinates: a window of its size scrolled to its corner.
    void ShowArea(const PObj::CRect& area)
    {
        system->ViewportSystem()->SetViewScreenRect(PObj::CRect(PObj::CPoint(0, 0), area.Size()));
        system->ScrollSystem()->SetScreenPosition(area.TopLeft());
        ASSERT_EQ(area, system->ViewportSystem()->GetViewScreenRect());
    }
    void TearDown() override
    {
        system->Delete();
        system.reset();
        batch->GetPages()->UnlockPage(page);
    }
    // The text over the picture, each character at its rectangle, as one recognised line.
    IText* AddRecognizedText(int orientation = 0)
    {
        ::IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(150, 150, 550, 250));
        IText* text = EngineTesting::AddText(page, block, {L"Hello"});
        text->SetOrientation(orientation);
        IAbstractTextParagraph* paragraph = text->GetParagraph(0);
        for (int i = 0; i < 5; i++) {
            PObj::CPtr<IRecognizedCharParams> params = PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
            params->SetRect(CharRect(i));
            paragraph->SetRecognizedParams(i, params);
        }
        PObj::CArray<CRecognizedTextLine> lines;
        lines.Add(CRecognizedTextLine{0, 5});
        PObj::CheckCast<IRecognizedText>(text)->SetLines(lines);
        return text;
    }
    void Show(uint32_t flags)
    {
        settings->SetEditorMode(EVM_ExactPage);
        settings->ApplyFlags(flags);
        system->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
        system->Create(page->GetTextStorage(), page->GetImage(), nullptr);
    }
    // The exact page of the picture block and the recognised text, pictures kept.
    CEditorPicture* ShowPicture(uint32_t flags = 0x10011)
    {
        EngineTesting::AddBlock(root, Engine::BT_Picture, PictureRect);
        AddRecognizedText();
        Show(flags);
        return FindFirst<CEditorPicture>(system->Tree());
    }
    void Draw(const CEditorItem* item, CCanvas& canvas, unsigned layers = EDL_All) const
    {
        item->Draw(canvas.Context(), layers, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    }

    int width = 1000, height = 1400;
    PObj::CPtr<IBatch> batch;
    PObj::CPtr<IBatchPage> page;
    ::IBlock* root = nullptr;
    PObj::CPtr<IEditorViewSettings> settings;
    std::unique_ptr<CRenderSystemX> system;
};

// --- doubles of rendered pictures and captions ----------------------------------------------------


// A page element that is a page background item: a solid colour, or a picture without one.
class CSolidPicture : public EditorTesting::CItemFace<TextRendering::IRenderedPageElement>, public EditorTesting::CItemFace<TextRendering::IRenderedPageBackgroundItem> {
public:
    CSolidPicture(const PObj::CRect& twips, uint32_t color) : color(color)
    {
        EditorTesting::CItemFace<TextRendering::IRenderedPageElement>::rect = twips;
        EditorTesting::CItemFace<TextRendering::IRenderedPageBackgroundItem>::rect = twips;
    }
    PObj::CRect GetRect() const override { return EditorTesting::CItemFace<TextRendering::IRenderedPageElement>::rect; }
    bool IsValid() const override { return true; }
    int GetChildrenCount() const override { return 0; }
    PObj::CPtr<TextRendering::IRenderedItem> GetChild(int) const override { return {}; }
    int GetKind() const override { return PEK_Picture; }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return {}; }
    PObj::CUnicodeString GetBlockId() const override { return {}; }
    PObj::CPtr<Image::IRegion> GetRegion() const override { return region(GetRect()); }
    PObj::CPtr<Image::IRegion> GetImageRegion() const override { return region(CConvertor::DotsToTwips(GetRect(), 300 * 300 / 1440 / 300)); }
    uint32_t GetBackgroundColor() const override { return color; }
    PObj::CPtr<TextRendering::IRenderedBorderMarkers> GetBorderMarkers() const override { return {}; }
    PObj::CUnicodeString GetPictureBlockId() const override { return L"{picture}"; }
    static PObj::CPtr<Image::IRegion> region(const PObj::CRect& r)
    {
        PObj::CPtr<Image::IRegion> made = PObj::CreateObject<Image::IRegion>(L"Image.Region");
        made->SetRect(r);
        return made;
    }
    uint32_t color;
};

class CCaptionDouble : public EditorTesting::CItemFace<TextRendering::IRenderedCaption>, public CNotifySourceImpl<TextRendering::IRenderedCaptionNotification> {
public:
    CCaptionDouble(int placement, TextRendering::IRenderedPageElement* content) : placement(placement), content(content)
    {
        rect = content ? content->GetRect() : PObj::CRect();
    }
    int GetPlacement() const override { return placement; }
    PObj::CPtr<TextRendering::IRenderedPageElement> GetPageElement() const override { return content; }
    int placement;
    PObj::CPtr<TextRendering::IRenderedPageElement> content;
};

class CCaptionedDouble : public EditorTesting::CItemFace<TextRendering::IRenderedCaptionedPageElement> {
public:
    explicit CCaptionedDouble(TextRendering::IRenderedPageElement* main) : main(main) { rect = PObj::CRect(0, 0, 9600, 9600); }
    int GetKind() const override { return main->GetKind(); }
    DocumentProcessing::CPageElementId GetPageElementId() const override { return {}; }
    PObj::CUnicodeString GetBlockId() const override { return {}; }
    PObj::CPtr<TextRendering::IRenderedPageElement> GetRenderedPageElement() const override { return main; }
    int GetCaptionsCount() const override { return static_cast<int>(captions.size()); }
    PObj::CPtr<TextRendering::IRenderedCaption> GetCaption(int index) const override { return captions.at(static_cast<size_t>(index)); }
    void Add(int placement, TextRendering::IRenderedPageElement* content) { captions.push_back(new CCaptionDouble(placement, content)); }
    PObj::CPtr<TextRendering::IRenderedPageElement> main;
    std::vector<PObj::CPtr<TextRendering::IRenderedCaption>> captions;
};

// The children of a captioned item as "main" or the caption's placement.
std::vector<std::string> Children(CEditorCaptionedItem* item)
{
    std::vector<std::string> names;
    for (CEditorItem* child = item->First(); child; child = child->Next())
        names.push_back(child == item->GetMainElementChild() ? "main"
                                                             : std::to_string(dynamic_cast<CEditorCaption*>(child)->Caption()->GetPlacement()));
    return names;
}

// The scripted reader of the engine for the life of the object.
class CScriptedReader {
public:
    CScriptedReader() : debug(PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass"))
    {
        saved = debug->GetAllAttributes();
        debug->SetAttribute(Engine::DEA_TestReader, true);
    }
    ~CScriptedReader() { debug->ChangeAttributes(0xFFFFFFFFu, saved); }
    PObj::CPtr<IBinaryAttributes> debug;
    uint32_t saved = 0;
};

}  // namespace EditorPictureTesting

using namespace EditorPictureTesting;

// --- captions -------------------------------------------------------------------------------------

TEST_F(Pictures, CaptionsComeBeforeTheMainElementOnlyAheadOfTheFirstOtherPlacement)
{
    settings->ApplyFlags(0x10);
    struct CCase {
        std::vector<int> placements;
        std::vector<std::string> children;
    } cases[] = {
        {{0}, {"0", "main"}},
        {{1}, {"main", "1"}},
        {{0, 1, 0}, {"0", "main", "1", "0"}},
        {{2, 4}, {"2", "main", "4"}},
        {{}, {"main"}},
    };
    for (const CCase& c : cases) {
        PObj::CPtr<CCaptionedDouble> element(new CCaptionedDouble(new CSolidPicture(PObj::CRect(0, 0, 4800, 4800), 0xFF0000)));
        for (int placement : c.placements)
            element->Add(placement, new CSolidPicture(PObj::CRect(0, 4800, 4800, 5760), 0x0000FF));
        PObjExt::CPtrOwner<CEditorItem> built(CEditorPageElementCreator::CreateEditorPageElement(system.get(), element));
        auto* item = dynamic_cast<CEditorCaptionedItem*>(static_cast<CEditorItem*>(built));
        ASSERT_NE(nullptr, item);
        EXPECT_EQ(c.children, Children(item)) << c.placements.size();
        // The caption children skip the main element.
        for (int i = 0; i < static_cast<int>(c.placements.size()); i++)
            EXPECT_NE(item->GetMainElementChild(), item->GetCaptionElementChild(i));
    }
    // A caption without a page element has no children.
    PObj::CPtr<CCaptionDouble> empty(new CCaptionDouble(0, nullptr));
    CEditorCaption caption(system.get(), empty);
    caption.Create();
    EXPECT_EQ(0, caption.ChildrenCount());
}

TEST_F(Pictures, ACaptionInsideIsDrawnOverTheMainElementAndOthersUnderIt)
{
    settings->ApplyFlags(0x10 | 0x1000);
    for (int placement : {1, 4}) {
        // A red main picture and a blue caption overlapping its lower half.
        PObj::CPtr<CCaptionedDouble> element(new CCaptionedDouble(new CSolidPicture(PObj::CRect(0, 0, 4800, 4800), 0x0000FF)));
        element->Add(placement, new CSolidPicture(PObj::CRect(0, 2400, 4800, 4800), 0xFF0000));
        PObjExt::CPtrOwner<CEditorItem> built(CEditorPageElementCreator::CreateEditorPageElement(system.get(), element));
        CCanvas canvas(1100, 1100);
        Draw(built, canvas);
        // 4800 twips at 300 visible pixels an inch are 1000 pixels.
        EXPECT_EQ(placement == 4 ? 0x0000FFu : 0xFF0000u, canvas.At(500, 750)) << placement;
        EXPECT_EQ(0xFF0000u, canvas.At(500, 250));
        // Keeping the structure, a point in the caption finds the caption, elsewhere the main element.
        auto* item = dynamic_cast<CEditorCaptionedItem*>(static_cast<CEditorItem*>(built));
        EXPECT_EQ(item->GetCaptionElementChild(0), item->FindItemByPoint(PObj::CPoint(100, 3000)));
        EXPECT_EQ(item->GetMainElementChild(), item->FindItemByPoint(PObj::CPoint(100, 1000)));
    }
}

TEST_F(Pictures, AHiddenCaptionedPictureIsOnePlaceholderSelectedWhole)
{
    settings->ApplyFlags(0x1);  // pictures not kept
    PObj::CPtr<CCaptionedDouble> element(new CCaptionedDouble(new CSolidPicture(PObj::CRect(0, 0, 4800, 4800), EditorNoColor)));
    element->Add(1, new CSolidPicture(PObj::CRect(0, 4800, 4800, 5760), 0x0000FF));
    PObjExt::CPtrOwner<CEditorItem> built(CEditorPageElementCreator::CreateEditorPageElement(system.get(), element));
    auto* item = dynamic_cast<CEditorCaptionedItem*>(static_cast<CEditorItem*>(built));
    ASSERT_EQ(1, item->ChildrenCount());
    EXPECT_NE(nullptr, dynamic_cast<CEditorPicture*>(item->GetMainElementChild()));
    EXPECT_TRUE(item->IsWholeSelectableItem());
    EXPECT_EQ(nullptr, item->GetCaptionElementChild(0));
    // The placeholder with the background layer; nothing with the others or when printing.
    CCanvas placeholder(1100, 1300), other(1100, 1300), printed(1100, 1300);
    Draw(item, placeholder, EDL_Background);
    EXPECT_TRUE(placeholder.HasInk(PObj::CRect(0, 0, 1000, 1000)));
    Draw(item, other, EDL_Foreground);
    EXPECT_FALSE(other.HasInk(PObj::CRect(0, 0, 1100, 1300)));
    system->SetPrinting(true);
    Draw(item, printed);
    EXPECT_FALSE(printed.HasInk(PObj::CRect(0, 0, 1100, 1300)));
    system->SetPrinting(false);
    // Its caret tells the picture's block.
    CEditorRange range(system->ScaleSystem());
    range.SetLocation(item, 0, true, 3);
    EXPECT_TRUE(item->GetCaret(&range));
    EXPECT_EQ(std::wstring(L"{picture}"), EditorTesting::Wide(system->GetCurrentBlock()));
    // Pictures kept again: rebuilt with the caption.
    settings->ApplyFlags(0x11);
    item->HandleEditorSettingsChanged(0x10);
    EXPECT_EQ(std::vector<std::string>({"main", "1"}), Children(item));
    EXPECT_FALSE(item->IsWholeSelectableItem());
}

// --- pictures -------------------------------------------------------------------------------------

TEST_F(Pictures, APictureShowsThePageImageWithTheCharactersUnderItPaintedOut)
{
    CEditorPicture* picture = ShowPicture();
    ASSERT_NE(nullptr, picture);
    CCanvas canvas(1000, 1400);
    Draw(picture, canvas);
    ASSERT_TRUE(picture->HasBitmap());
    EXPECT_EQ(PictureRect, picture->LoadedRect());
    for (int i = 0; i < 5; i++) {
        const PObj::CPoint middle = CharRect(i).CenterPoint();
        EXPECT_TRUE(Near(Ground, canvas.At(middle.x, middle.y))) << std::hex << canvas.At(middle.x, middle.y);
    }
    int dark = 0;
    for (int y = PictureRect.top; y < PictureRect.bottom; y += 3)
        for (int x = PictureRect.left; x < PictureRect.right; x += 3)
            dark += IsDark(canvas.At(x, y)) ? 1 : 0;
    EXPECT_EQ(0, dark);
    EXPECT_TRUE(canvas.IsWhite(PictureRect.right + 5, PictureRect.top + 5));
    // With the debug attribute that keeps the text, the characters show.
    PObj::CPtr<CPelmUIDebugOptions> debug = CPelmUIDebugOptions::GetInstance();
    debug->ChangeAttributes(CPelmUIDebugOptions::DontEraseTextOnBackgroundPictures, CPelmUIDebugOptions::DontEraseTextOnBackgroundPictures);
    picture->ReloadPicture(true);
    CCanvas kept(1000, 1400);
    Draw(picture, kept);
    debug->ChangeAttributes(CPelmUIDebugOptions::DontEraseTextOnBackgroundPictures, 0);
    EXPECT_TRUE(IsDark(kept.At(CharRect(0).CenterPoint().x, CharRect(0).CenterPoint().y)));
}

TEST_F(Pictures, ScrollingInsideTheLoadedPartReloadsNothingAndALargePictureLoadsWhatIsSeen)
{
    CEditorPicture* picture = ShowPicture();
    CCanvas canvas(1000, 1400);
    Draw(picture, canvas);
    NSBITMAP* loaded = picture->LoadedBitmap();
    ASSERT_NE(nullptr, loaded);
    for (int step = 1; step <= 5; step++) {
        ShowArea(PObj::CRect(0, 40 * step, 1000, 600 + 40 * step));
        Draw(picture, canvas);
        EXPECT_EQ(loaded, picture->LoadedBitmap()) << step;
    }
    // Scrolled out of view: nothing loads.
    ShowArea(PObj::CRect(0, 1000, 1000, 1400));
    picture->ReloadPicture(false);
    Draw(picture, canvas);
    EXPECT_FALSE(picture->HasBitmap());
    // At 1600 % the picture is too large to load whole: only the visible part loads.
    system->ScaleSystem()->SetScale(30000 * 16);
    EXPECT_TRUE(picture->IsImageTooLargeToLoadWhole(picture->PictureImage(), picture->Picture()->GetImageRegion(),
                                                    picture->StretchRatio(), true));
    ShowArea(PObj::CRect(1600, 1600, 2400, 2200));
    picture->ReloadPicture(false);
    CCanvas zoomed(800, 600);
    Draw(picture, zoomed);
    ASSERT_TRUE(picture->HasBitmap());
    EXPECT_TRUE(PictureRect.IncludesRect(picture->LoadedRect()));
    EXPECT_LE(picture->LoadedRect().Width(), 800 / 16 + 4);
    EXPECT_LE(picture->LoadedRect().Height(), 600 / 16 + 4);
}

TEST_F(Pictures, SolidBackgroundsFillPressesAreIgnoredInRedactionAndBackgroundsTakeNoCaret)
{
    settings->ApplyFlags(0x10);
    // A page background item in a colour of its own is filled; 0xFEFFFFFF shows the picture.
    PObj::CPtr<CSolidPicture> solid(new CSolidPicture(PObj::CRect(480, 480, 2400, 2400), 0x00FF00));
    CEditorPicture filled(system.get(), static_cast<TextRendering::IRenderedPageBackgroundItem*>(solid.Ptr()));
    CCanvas canvas(600, 600);
    Draw(&filled, canvas);
    EXPECT_EQ(0x00FF00u, canvas.At(300, 300));
    EXPECT_TRUE(canvas.IsWhite(50, 50));
    // A background never takes the caret, the selection or a press.
    EXPECT_TRUE(filled.IsFake());
    CEditorRange range(system->ScaleSystem());
    range.SetLocation(&filled, 0, true, 3);
    EXPECT_FALSE(filled.GetCaret(&range));
    EXPECT_FALSE(filled.OnLButton(PObj::CPoint(1000, 1000), 0, true, false));

    CEditorPicture* picture = ShowPicture();
    EXPECT_FALSE(picture->IsFake());
    EXPECT_TRUE(picture->OnLButton(PObj::CPoint(3000, 3000), 0, true, false));
    system->EndSelection();
    settings->ReverseRedactionMode();
    EXPECT_FALSE(picture->OnLButton(PObj::CPoint(3000, 3000), 0, true, false));
    EXPECT_TRUE(picture->IsWholeSelectableItem());
    system->BeginSelection(CRenderSystemX::SM_Redaction);
    EXPECT_FALSE(picture->IsWholeSelectableItem());
    system->EndSelection();
    settings->ReverseRedactionMode();
}

TEST_F(Pictures, APictureOutsideTheImageLoadsAndPrintsNothing)
{
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(1200, 1500, 1400, 1700));
    Show(0x10011);
    CEditorPicture* picture = FindFirst<CEditorPicture>(system->Tree());
    ASSERT_NE(nullptr, picture);
    CGetPictureParams params;
    bool large = false;
    EXPECT_FALSE(picture->FillGetPictureParams(params, large));
    CCanvas canvas(1000, 1400);
    Draw(system->Tree(), canvas);
    EXPECT_FALSE(picture->HasBitmap());
}

TEST_F(Pictures, APictureTheLibraryCannotMakeLeavesTheRestOfThePageDrawn)
{
    CEditorPicture* picture = ShowPicture();
    // 20,000 visible pixels an image pixel: even the few pixels in view are more than the image
    // library makes.
    system->ScaleSystem()->SetScale(30000 * 20000);
    const int x = 300 * 20000;
    ShowArea(PObj::CRect(x, x, x + 50, x + 50));
    EXPECT_TRUE(picture->IsImageTooLargeToLoadWhole(picture->PictureImage(), picture->Picture()->GetImageRegion(),
                                                    picture->StretchRatio(), true));
    CCanvas canvas(50, 50);
    CGContextTranslateCTM(canvas.Context(), -x, -x);
    EXPECT_NO_THROW(Draw(system->Tree(), canvas));
    EXPECT_FALSE(picture->HasBitmap());
}

TEST_F(Pictures, PrintedToPdfThePictureKeepsThePageImagesPixelsAndHiddenPicturesPrintNothing)
{
    CEditorPicture* picture = ShowPicture();
    ASSERT_NE(nullptr, picture);
    const std::string dir = ::testing::TempDir();
    // The picture printed on a page of the image's size at 300 dots per inch, read back at 300 dpi.
    const auto print = [&](const std::string& name) {
        const std::string path = dir + name + ".pdf";
        CGContextRef pdf = CGPDFContextCreateWithPath(path.c_str(), CGRectMake(0, 0, width * 72.0 / 300, height * 72.0 / 300), 300);
        EXPECT_EQ(300, GetDeviceCaps(pdf, LOGPIXELSX));
        EXPECT_EQ(300, GetDeviceCaps(pdf, LOGPIXELSY));
        system->ScaleSystem()->SetScale(GetDeviceCaps(pdf, LOGPIXELSX) * 100);
        CGContextTranslateCTM(pdf, 0, height);
        CGContextScaleCTM(pdf, 1, -1);
        system->SetPrinting(true);
        picture->Draw(pdf, EDL_All, PObj::CRect(0, 0, width, height));
        system->SetPrinting(false);
        CGPDFContextEndPage(pdf);
        CGPDFContextClose(pdf);
        CGContextRelease(pdf);
        const std::string png = dir + name;
        EXPECT_EQ(0, std::system(("pdftoppm -r 300 -png -singlefile '" + path + "' '" + png + "'").c_str()));
        return png + ".png";
    };
    const auto pixel = [](Pix* pix, int x, int y) {
        l_int32 r = 0, g = 0, b = 0;
        pixGetRGBPixel(pix, x, y, &r, &g, &b);
        return static_cast<uint32_t>(r << 16 | g << 8 | b);
    };
    Pix* shown = pixRead(print("picture-kept").c_str());
    ASSERT_NE(nullptr, shown);
    EXPECT_EQ(width, pixGetWidth(shown));
    for (int i = 0; i < 5; i++)
        EXPECT_TRUE(Near(Ground, pixel(shown, CharRect(i).CenterPoint().x, CharRect(i).CenterPoint().y)));
    EXPECT_TRUE(Near(Ground, pixel(shown, PictureRect.left + 10, PictureRect.bottom - 10)));
    EXPECT_EQ(0xFFFFFFu, pixel(shown, PictureRect.right + 10, PictureRect.top + 10));
    pixDestroy(&shown);
    // Pictures hidden: the page prints empty.
    settings->SetFlags(EVF_KeepPictures, false);
    Pix* hidden = pixRead(print("picture-hidden").c_str());
    ASSERT_NE(nullptr, hidden);
    EXPECT_EQ(0xFFFFFFu, pixel(hidden, PictureRect.CenterPoint().x, PictureRect.CenterPoint().y));
    pixDestroy(&hidden);
}

// --- character re-recognition ---------------------------------------------------------------------

TEST_F(Pictures, ReRecognitionCutsTheCharactersUprightAndPassesTheReadersArguments)
{
    CScriptedReader scripted;
    IBatchCharRecognizer* reader = batch->GetCharRecognizer();
    auto* script = dynamic_cast<IScriptedCharRecognizer*>(reader);
    ASSERT_NE(nullptr, script);
    struct CCase {
        int orientation;
        int direction;
        const wchar_t* call;
    } cases[] = {
        {0, 0, L"|60|1|30x60"},
        {3, 1, L"|60|1|30x60"},
        {1, 2, L"|30|1|60x30"},
        {2, 3, L"|30|1|60x30"},
    };
    IText* text = AddRecognizedText();
    for (const CCase& c : cases) {
        text->SetOrientation(c.orientation);
        system->Delete();
        Show(0x11);
        CEditorParagraph* paragraph = FindFirst<CEditorParagraph>(system->Tree());
        ASSERT_NE(nullptr, paragraph);
        script->Reset();
        PObj::CArray<PObj::CUnicodeString> queued, variants;
        queued.Add(L"H");
        queued.Add(L"N");
        script->QueueVariants(queued);
        CCharRecognizer recognizer(paragraph, reader);
        recognizer.RecognizeChar(CInterval(0, 1), variants);
        EXPECT_EQ(c.direction, recognizer.Direction());
        ASSERT_EQ(2, variants.Size());
        EXPECT_EQ(std::wstring(L"N"), EditorTesting::Wide(variants[1]));
        PObj::CArray<PObj::CUnicodeString> calls;
        script->GetCalls(calls);
        ASSERT_EQ(1, calls.Size());
        const std::wstring call = EditorTesting::Wide(calls[0]);
        EXPECT_EQ(std::wstring(c.call), call.substr(call.find(L'|'))) << c.orientation;
    }
}

TEST_F(Pictures, ThePreviewKeepsItsMarginsAcrossTheTurnAndScalesByTheShorterLimit)
{
    IText* text = AddRecognizedText();
    // A text without recognised rectangles.
    ::IBlock* typed = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(150, 700, 550, 800));
    EngineTesting::AddText(page, typed, {L"typed"});
    struct CCase {
        int orientation;
        PObj::CSize margins;
        int shortLimit, longLimit;
        PObj::CSize bitmap;
        PObj::CRect inside;
    } cases[] = {
        // Top to bottom: 2 more pixels left and right, 4 above and below, turned by -90 degrees.
        {1, PObj::CSize(4, 2), 0, 0, PObj::CSize(68, 34), PObj::CRect(4, 2, 64, 32)},
        // A crop of 50 x 100 under limits 40 and 200: the shorter side wins, 0.8.
        {0, PObj::CSize(10, 20), 40, 200, PObj::CSize(40, 80), PObj::CRect(8, 16, 32, 64)},
        {0, PObj::CSize(10, 20), 0, 0, PObj::CSize(50, 100), PObj::CRect(10, 20, 40, 80)},
        {2, PObj::CSize(6, 3), 0, 0, PObj::CSize(72, 36), PObj::CRect(6, 3, 66, 33)},
    };
    IBatchCharRecognizer* reader = batch->GetCharRecognizer();
    for (const CCase& c : cases) {
        text->SetOrientation(c.orientation);
        system->Delete();
        Show(0x11);
        CCharRecognizer recognizer(FindFirst<CEditorParagraph>(system->Tree()), reader);
        CEditorSymbolImageInfo info;
        info.Margins = c.margins;
        info.ShortSideLimit = c.shortLimit;
        info.LongSideLimit = c.longLimit;
        recognizer.GetRecognizeImageInfo(CInterval(0, 1), info);
        ASSERT_NE(nullptr, info.PreviewBitmap) << c.orientation;
        EXPECT_EQ(c.bitmap, WEMU::CBitmap::GetSize(info.PreviewBitmap)) << c.orientation;
        EXPECT_EQ(c.inside, info.CharRect) << c.orientation;
    }
    // Characters without rectangles give no variants and no preview, and no error.
    CEditorParagraph* plain = nullptr;
    std::vector<CEditorParagraph*> all;
    Collect(system->Tree(), all);
    for (CEditorParagraph* p : all)
        if (EditorTesting::Wide(p->Paragraph()->GetText()).rfind(L"typed", 0) == 0)
            plain = p;
    ASSERT_NE(nullptr, plain);
    CCharRecognizer recognizer(plain, reader);
    PObj::CArray<PObj::CUnicodeString> variants;
    variants.Add(L"stale");
    recognizer.RecognizeChar(CInterval(1, 2), variants);
    EXPECT_EQ(0, variants.Size());
    CEditorSymbolImageInfo info;
    recognizer.GetRecognizeImageInfo(CInterval(1, 2), info);
    EXPECT_EQ(nullptr, info.PreviewBitmap);
    EXPECT_TRUE(info.CharRect.IsRectEmpty());
    // A text shown on its own (no page element known to its rendered paragraphs): the characters
    // have rectangles but no document position, so no variants either.
    system->Delete();
    system->SetRenderingPageSize(PObj::CSize(6000, 0));
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    CCharRecognizer alone(FindFirst<CEditorParagraph>(system->Tree()), reader);
    variants.Add(L"stale");
    alone.RecognizeChar(CInterval(0, 1), variants);
    EXPECT_EQ(0, variants.Size());
    EXPECT_FALSE(alone.CharRect().IsRectEmpty());
    // An empty interval or one past the paragraph is an internal error.
    EXPECT_TRUE(RaisesInternalError([&] { alone.RecognizeChar(CInterval(0, 0), variants); }));
    EXPECT_TRUE(RaisesInternalError([&] { alone.RecognizeChar(CInterval(4, 40), variants); }));
    EXPECT_TRUE(RaisesInternalError([&] { CCharRecognizer none(plain, nullptr); }));
}

// --- backgrounds of items that can be active --------------------------------------------------------

TEST_F(Pictures, ActiveableBackgroundsPaintOffThePageTheActiveRingOrTheirOwnColourWidened)
{
    CEditorPicture* item = ShowPicture();
    settings->SetBackgroundColor(0x00FF00);  // COLORREF: green
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    region->SetRect(PObj::CRect(480, 480, 960, 960));  // 100 to 200 visible pixels
    struct CCase {
        const char* name;
        bool active, printing, flag;
        uint32_t color;
        uint32_t inside, ring;  // 0xRRGGBB at (150, 150) and at (98, 150)
    } cases[] = {
        {"on the page, no colour", false, false, false, EditorNoColor, 0xFFFFFF, 0xFFFFFF},
        {"active, no colour: the ring only", true, false, false, EditorNoColor, 0xFFFFFF, 0x00FF00},
        {"active with a colour: widened", true, false, false, 0x0000FF, 0xFF0000, 0xFF0000},
        {"active with the flag: not widened", true, false, true, 0x0000FF, 0xFF0000, 0xFFFFFF},
        {"printing: never active", true, true, false, 0x0000FF, 0xFF0000, 0xFFFFFF},
    };
    for (const CCase& c : cases) {
        item->Activate(c.active);
        system->SetPrinting(c.printing);
        CCanvas canvas(300, 300);
        DrawSupport::DrawActiveableItemBackground(canvas.Context(), item, region, c.color, c.flag);
        EXPECT_EQ(c.inside, canvas.At(150, 150)) << c.name;
        EXPECT_EQ(c.ring, canvas.At(98, 150)) << c.name;
        EXPECT_TRUE(canvas.IsWhite(90, 150)) << c.name;
    }
    system->SetPrinting(false);
    item->Activate(false);
    // Off the page an item without a colour is painted in the editor's background.
    const int edge = system->GetPageSize().cx;
    region->SetRect(PObj::CRect(edge - 480, 480, edge + 480, 960));
    const int x = system->ScaleSystem()->RenderToVisible(edge);
    system->ViewportSystem()->SetViewScreenRect(PObj::CRect(0, 0, x + 200, 300));
    CCanvas off(x + 200, 300);
    DrawSupport::DrawActiveableItemBackground(off.Context(), item, region, EditorNoColor, false);
    EXPECT_EQ(0x00FF00u, off.At(x + 50, 150));
    EXPECT_TRUE(off.IsWhite(x - 50, 150));
    // Region building: empty gives nothing; inside the clip it stays whole; reaching out it is cut
    // to the clip widened by 6.
    PObj::CArray<PObj::CRect> rects;
    PObj::CPtr<Image::IRegion> empty = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    EXPECT_FALSE(DrawSupport::CreateRgnByImageRegion(empty, nullptr, rects));
    const PObj::CRect clip(0, 0, 100, 100);
    region->SetRect(PObj::CRect(10, 10, 90, 90));
    ASSERT_TRUE(DrawSupport::CreateRgnByImageRegion(region, &clip, rects));
    EXPECT_EQ(PObj::CRect(10, 10, 90, 90), rects[0]);
    region->SetRect(PObj::CRect(50, 50, 300, 300));
    ASSERT_TRUE(DrawSupport::CreateRgnByImageRegion(region, &clip, rects));
    EXPECT_EQ(PObj::CRect(50, 50, 106, 106), rects[0]);
}

// --- style colours ----------------------------------------------------------------------------------

TEST(StyleColors, NamesTakeTheTableInTurnAndKeepTheirColour)
{
    // Names of this test only: the first one asked for takes whatever entry is next.
    const uint32_t first = GetStyleBackgroundColor(L"style colour test 0");
    std::vector<uint32_t> colors{first};
    for (int i = 1; i < 256; i++)
        colors.push_back(GetStyleBackgroundColor(PObj::CUnicodeString((L"style colour test " + std::to_wstring(i)).c_str())));
    // 255 entries go round: the 256th name gets the first one's colour.
    EXPECT_EQ(colors[0], colors[255]);
    EXPECT_NE(colors[0], colors[1]);
    EXPECT_EQ(first, GetStyleBackgroundColor(L"style colour test 0"));
    for (uint32_t color : colors)
        EXPECT_NE(0x000000u, color);  // black is never handed out
}

// --- a page-sized picture -------------------------------------------------------------------------

class LargePictures : public Pictures {
protected:
    LargePictures()
    {
        width = 2480;
        height = 3508;
    }
};

TEST_F(LargePictures, DoublingTheScaleSwitchesFromTheWholePictureToTheVisiblePart)
{
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(0, 0, width, height));
    Show(0x10011);
    CEditorPicture* picture = FindFirst<CEditorPicture>(system->Tree());
    ASSERT_NE(nullptr, picture);
    // 1.6 visible pixels an image pixel: the whole picture loads (3968 x 5613 grey bytes fit the
    // budget of a machine of 128 MiB or more).
    system->ScaleSystem()->SetScale(48000);
    ShowArea(PObj::CRect(400, 600, 1200, 1200));
    CCanvas canvas(800, 600);
    CGContextTranslateCTM(canvas.Context(), -400, -600);
    Draw(picture, canvas);
    ASSERT_TRUE(picture->HasBitmap());
    EXPECT_EQ(PObj::CRect(0, 0, width, height), picture->LoadedRect());
    // Twice that: only what the view shows (800 x 600 visible pixels are 250 x 188 image pixels).
    system->ScaleSystem()->SetScale(96000);
    ShowArea(PObj::CRect(400, 600, 1200, 1200));
    picture->ReloadPicture(false);
    Draw(picture, canvas);
    ASSERT_TRUE(picture->HasBitmap());
    EXPECT_LE(picture->LoadedRect().Width(), 800 * 10 / 32 + 4);
    EXPECT_LE(picture->LoadedRect().Height(), 600 * 10 / 32 + 4);
    EXPECT_TRUE(picture->LoadedRect().PtInRect(PObj::CPoint(400 * 10 / 32 + 10, 600 * 10 / 32 + 10)));
}

// --- captions of the real renderer ----------------------------------------------------------------

TEST_F(Pictures, APageStructureGivesCaptionedPicturesTheirCaptionsBelowAndInside)
{
    const auto text = [&](const PObj::CRect& rect, const std::wstring& words, int role) {
        ::IBlock* block = EngineTesting::AddBlock(root, Engine::BT_Text, rect);
        PObj::CheckCast<::ITextBlock>(block)->SetRole(role);
        EngineTesting::AddText(page, block, {words});
    };
    text(PObj::CRect(100, 100, 480, 600), L"The river bent twice before it reached the mill.", 0);
    text(PObj::CRect(520, 100, 900, 600), L"Evening fell slowly over the quiet harbour town.", 0);
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(100, 700, 480, 950));
    text(PObj::CRect(100, 960, 480, 1010), L"Figure one below", 3);
    EngineTesting::AddBlock(root, Engine::BT_Picture, PObj::CRect(520, 700, 900, 950));
    text(PObj::CRect(540, 890, 880, 940), L"Figure two inside", 3);
    PObj::CArray<CPageStructureItem> items;
    const auto item = [&](int kind, const PObj::CRect& rect, int columns = 0) {
        CPageStructureItem value;
        value.Kind = kind;
        value.Rect = rect;
        value.Columns = columns;
        items.Add(value);
    };
    item(IPageStructure::PSI_Section, PObj::CRect(100, 100, 900, 1020), 2);
    item(IPageStructure::PSI_Column, PObj::CRect(100, 100, 480, 1020));
    item(IPageStructure::PSI_Column, PObj::CRect(520, 100, 900, 1020));
    page->GetPageStructure()->SetItems(items);
    settings->SetEditorMode(EVM_PageStructure);
    settings->ApplyFlags(0x10 | 0x1000);
    system->SetPageLayout(page->GetLayout(), EngineTesting::CreateRendererTestLayout(page->GetLayout()), page->GetPageStructure());
    system->Create(page->GetTextStorage(), page->GetImage(), nullptr);
    std::vector<CEditorCaptionedItem*> captioned;
    Collect(system->Tree(), captioned);
    ASSERT_EQ(2u, captioned.size());
    EXPECT_EQ(std::vector<std::string>({"main", "1"}), Children(captioned[0]));
    EXPECT_EQ(std::vector<std::string>({"main", "4"}), Children(captioned[1]));
    for (CEditorCaptionedItem* item : captioned) {
        EXPECT_NE(nullptr, dynamic_cast<CEditorPicture*>(item->GetMainElementChild()));
        CEditorItem* caption = item->GetCaptionElementChild(0);
        ASSERT_NE(nullptr, caption);
        EXPECT_NE(nullptr, dynamic_cast<CEditorText*>(caption->First()));
        // Keeping the structure, the caption's own place finds the caption.
        const PObj::CRect place = caption->GetRenderedRect();
        EXPECT_EQ(caption, item->FindItemByPoint(place.CenterPoint()));
    }
    // Drawn: the caption inside the second picture shows over it.
    CCanvas canvas(1000, 1400);
    Draw(system->Tree(), canvas);
    const PObj::CRect inside = system->ScaleSystem()->RenderToVisible(captioned[1]->GetCaptionElementChild(0)->GetRenderedRect());
    int dark = 0;
    for (int y = inside.top; y < inside.bottom; y++)
        for (int x = inside.left; x < inside.right; x++)
            dark += IsDark(canvas.At(x, y)) ? 1 : 0;
    EXPECT_GT(dark, 20);
}
