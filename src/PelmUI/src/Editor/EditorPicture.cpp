// The picture item: the page image under a picture, without the recognised characters standing
// there, loaded for what is visible and drawn, printed or shown as a placeholder.
#include "PelmUI/Editor/EditorPicture.h"

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGImage.h"
#include "Engine/Engine.h"
#include "Image/ImageServices.h"
#include "PObj/PortSystem.h"
#include "PObj/ShellPortCalls.h"
#include "PelmUI/DebugOptions.h"
#include "PelmUI/Editor/EditorClip.h"
#include "PelmUI/Editor/EditorDrawing.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/ImageView.h"
#include "Wemu/Gdi.h"

namespace {

PObj::CPtr<Image::IRegion> newRegion() { return PObj::CreateObject<Image::IRegion>(L"Image.Region"); }

PObj::CPtr<Image::IRegion> copyOf(const Image::IRegion* region)
{
    // A null region gives an empty copy, so callers can intersect the result without a null test
    // of their own.
    PObj::CPtr<Image::IRegion> copy = newRegion();
    if (region)
        copy->CopyFrom(region);
    return copy;
}

// Rounds to the nearest integer with halves away from zero: 7 at ratio 1.5 is 10.5 and becomes 11,
// and -7 becomes -11.
int scaled(int value, double ratio) { return static_cast<int>(std::lround(value * ratio)); }

}  // namespace

// The order of the steps matters. Picture() reads the rendered node, so SetRenderedItem comes
// first. createPictureImage returns nothing until document is set, and attach registers whatever
// image that call produced.
CEditorPicture::CEditorPicture(CRenderSystemX* system, TextRendering::IRenderedPicture* picture)
    : CEditorWholeSelectableOrDefaultItem(system)
{
    if (picture == nullptr)
        POBJ_INTERNAL_ERROR();  // no rendered picture
    SetRenderedItem(picture);
    loadedArea = newRegion();
    document = RenderSystem()->ImageDocument();
    pictureImage = createPictureImage();
    if (document)
        PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document.Ptr())->Advise(this, 0);
    // The cast result is kept in block so that the destructor can unadvise through the same
    // pointer. For a picture that is not a block it is null, and the cast below then yields null
    // and skips the subscription.
    block = dynamic_cast<TextRendering::IRenderedBlock*>(picture);
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedBlockNotification>*>(block))
        source->Advise(this, 0);
    attach();
}

// Undoes the constructor's registrations: the block and document subscriptions end and the image
// manager is told to forget this view. The bitmap is deleted last, if one is still loaded.
CEditorPicture::~CEditorPicture()
{
    if (auto* source = dynamic_cast<INotifySource<TextRendering::IRenderedBlockNotification>*>(block))
        source->Unadvise(this);
    detach();
    if (document)
        PObj::CheckCast<INotifySource<Image::IUndoableImageDocumentNotification>>(document.Ptr())->Unadvise(this);
    if (bitmap.Handle())
        bitmap.DeleteObject();
}

void CEditorPicture::attach()
{
    if (pictureImage)
        ImageManager().Attach(pictureImage.Ptr(), this);
}

// Detaches by the current pictureImage, so it has to run before that member is replaced; otherwise
// the manager would be handed an image this view was not attached with.
void CEditorPicture::detach()
{
    if (pictureImage)
        ImageManager().Detach(pictureImage.Ptr(), this);
}

TextRendering::IRenderedPicture* CEditorPicture::Picture() const
{
    return dynamic_cast<TextRendering::IRenderedPicture*>(RenderedNode());
}

PObj::CUnicodeString CEditorPicture::GetPictureBlockId() const
{
    TextRendering::IRenderedPicture* picture = Picture();
    return picture ? picture->GetPictureBlockId() : PObj::CUnicodeString();
}

void CEditorPicture::Create()
{
    CreateWith([&] {
        if (First() != nullptr)
            POBJ_INTERNAL_ERROR();  // a picture has no children
    });
}

void CEditorPicture::Delete()
{
    if (First() != nullptr)
        POBJ_INTERNAL_ERROR();  // a picture has no children
    // The bitmap is released together with its loadedRect and loadedArea before the item's
    // remaining state is discarded.
    unloadBitmap();
    DiscardAll();
}

// --- kinds and modes ------------------------------------------------------------------------------

bool CEditorPicture::isBackgroundPicture() const
{
    // A picture block answers for itself, even when the answer is no. Another node counts as
    // background if it is a page background item.
    if (auto* pictureBlock = dynamic_cast<TextRendering::IRenderedPictureBlock*>(RenderedNode()))
        return pictureBlock->IsBackground();
    return dynamic_cast<TextRendering::IRenderedPageBackgroundItem*>(RenderedNode()) != nullptr;
}

// True for a page background item that carries a real colour. With EditorNoColor the item is
// treated like any other picture and takes its content from the image.
bool CEditorPicture::isSolidColorPicture() const
{
    auto* background = dynamic_cast<TextRendering::IRenderedPageBackgroundItem*>(RenderedNode());
    return background && background->GetBackgroundColor() != EditorNoColor;
}

bool CEditorPicture::keepsPictures() const { return (EditorSettings()->GetFlags() & EVF_KeepPictures) != 0; }

bool CEditorPicture::IsWholeSelectableItem() const
{
    // A redaction selection runs over pictures as over text.
    return EditorSettings()->IsInRedactionMode() ? !RenderSystem()->IsInsideSelection() : true;
}

bool CEditorPicture::OnLButton(PObj::CPoint point, unsigned flags, bool down, bool outside)
{
    // In redaction mode a button press is reported as not handled here, while a release still goes
    // to the base class.
    if (EditorSettings()->IsInRedactionMode() && down)
        return false;
    return CEditorWholeSelectableOrDefaultItem::OnLButton(point, flags, down, outside);
}

bool CEditorPicture::GetCaret(CEditorRange* range)
{
    // The base class places the caret first; the current block changes only on success, so a
    // refused caret leaves the render system pointing at the block it had.
    const bool placed = CEditorWholeSelectableOrDefaultItem::GetCaret(range);
    if (placed)
        RenderSystem()->SetCurrentBlock(GetPictureBlockId());
    return placed;
}

// --- the picture image ----------------------------------------------------------------------------

PObj::CPtr<const Image::IImage> CEditorPicture::createPictureImage() const
{
    if (!document)
        return {};
    // With this debug attribute set, the page's colour image is used as it is and no characters
    // are painted out.
    if (CPelmUIDebugOptions::HasDebugAttribute(CPelmUIDebugOptions::DontEraseTextOnBackgroundPictures))
        return document->GetColorImage();
    return createImageWithoutText();
}

// Adds to regions one rectangle for each recognised character that meets the picture, and returns
// how many entries at the head of the list hold dark text. The search narrows from block to line
// to character, so text far from the picture is dropped early. A missing or empty image region,
// text storage or layout gives 0 and leaves the list untouched.
int CEditorPicture::getAllTextRectsInPicture(PObj::CArray<PObj::CPtr<Image::IRegion>>& regions) const
{
    int dark = 0;
    TextRendering::IRenderedPicture* picture = Picture();
    PObj::CPtr<Image::IRegion> area = picture ? picture->GetImageRegion() : nullptr;
    ITextStorage* storage = RenderSystem()->TextStorage();
    ::ILayout* layout = RenderSystem()->Layout();
    if (!area || area->IsEmpty() || !storage || !layout || !layout->GetBlock())
        return 0;
    const PObj::CRect imageRect(PObj::CPoint(0, 0), RenderSystem()->GetImageSize());
    const auto meets = [&](const PObj::CRect& rect) {
        // IntersectRect changes the region it is called on, so each test works on a fresh copy and
        // area stays whole for the next one.
        PObj::CPtr<Image::IRegion> part = copyOf(area);
        part->IntersectRect(rect);
        return !part->IsEmpty();
    };
    CBlocksArray blocks;
    layout->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
    for (int b = 0; b < blocks.Size(); b++) {
        if (blocks[b]->GetType() != Engine::BT_Text)
            continue;
        CRegionRects rects;
        blocks[b]->GetRegion(rects);
        bool near = false;
        // The loop stops at the first rectangle that meets the picture; one is enough to make the
        // block worth searching.
        for (int i = 0; i < rects.Size() && !near; i++)
            near = meets(rects[i]);
        if (!near)
            continue;
        DocumentProcessing::CBlockId id;
        id.CreateFromString(blocks[b]->GetId());
        const PObj::CArray<PObj::CPtr<IPageElement>>* texts = storage->GetTextsOfTextBlock(id);
        // A block without stored texts gives a null array, which the loop condition treats as
        // nothing to do.
        for (int t = 0; texts && t < texts->Size(); t++) {
            auto* recognized = dynamic_cast<IRecognizedText*>((*texts)[t]->GetAsText());
            if (!recognized)
                continue;
            for (int l = 0; l < recognized->GetLinesCount(); l++) {
                const CRecognizedTextLine line = recognized->GetLine(l);
                PObj::CArray<PObj::CRect> chars;
                PObj::CRect lineRect;
                for (int c = line.First; c < line.First + line.Count; c++) {
                    PObj::CPtr<IRecognizedCharParams> params = recognized->GetCharParams(c);
                    const PObj::CRect rect = params ? params->GetRect() : PObj::CRect();
                    // Characters without parameters or with an empty rectangle have no place on
                    // the page, so they neither widen the line nor get painted out.
                    if (rect.IsRectEmpty())
                        continue;
                    chars.Add(rect);
                    // The first rectangle is taken as it stands, so the initial empty one does not
                    // enter the union.
                    lineRect = lineRect.IsRectEmpty() ? rect : (lineRect | rect);
                }
                // One test for the whole line spares the region copy per character when the line
                // misses the picture.
                if (lineRect.IsRectEmpty() || !meets(lineRect))
                    continue;
                for (int c = 0; c < chars.Size(); c++) {
                    // The test uses the rectangle before it grows, so a character that would touch
                    // the picture only through the two added pixels is left out.
                    if (!meets(chars[c]))
                        continue;
                    PObj::CRect grown = chars[c];
                    // Widens the rectangle by two pixels on each side, then cuts it to the page
                    // image. A character at (0, 0, 9, 12) grows to (-2, -2, 11, 14) and ends as
                    // (0, 0, 11, 14).
                    grown.InflateRect(2, 2);
                    grown &= imageRect;
                    PObj::CPtr<Image::IRegion> region = newRegion();
                    region->SetRect(grown);
                    // The engine's texts are dark on a light ground: every region goes with the dark
                    // ones, which lead the list.
                    regions.InsertAt(region, dark);
                    dark++;
                }
            }
        }
    }
    return dark;
}

// Collects the character rectangles, asks the image services for a background colour for each, and
// builds an image in which the text pixels inside them are replaced by that colour. regions,
// finders and colors run in parallel: the same index means the same character in all three.
PObj::CPtr<const Image::IImage> CEditorPicture::createImageWithoutText() const
{
    PObj::CArray<PObj::CPtr<Image::IRegion>> regions;
    const int dark = getAllTextRectsInPicture(regions);
    if (dark < 0 || dark > regions.Size())
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<const Image::IImage> color = document->GetColorImage();
    // With no text over the picture, the page's colour image serves directly and no modified image
    // is built.
    if (regions.Size() == 0)
        return color;
    PObj::CArray<Image::CBackgroundColorFinderRegion> finders;
    for (int i = 0; i < regions.Size(); i++) {
        Image::CBackgroundColorFinderRegion finder;
        finder.Region = regions[i];
        finders.Add(finder);
    }
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CArray<Image::CColorValue> colors;
    PObj::CheckCast<Image::IImageProcessingServices>(services.Ptr())->FindBackgroundColors(document, finders, colors, 0);
    if (colors.Size() != regions.Size())
        POBJ_INTERNAL_ERROR();  // a colour for every region
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    for (int i = 0; i < regions.Size(); i++) {
        // The count splits the list: entries below dark have their black pixels replaced, those
        // from dark onwards their white ones.
        Image::IPaintRegions* target =
            i < dark ? modification->RegionsWithBlackPixelsToReplace() : modification->RegionsWithWhitePixelsToReplace();
        target->Add(regions[i], colors[i]);
    }
    PObj::CPtr<const Image::IImage> bw = document->GetFirstImage();
    PObj::CPtr<Image::IImage> made = services->ReadRectsModified(color, bw, modification, 0);
    // If no modified image comes back, the plain colour image is used, so the picture still shows,
    // with its characters in it.
    return made ? PObj::CPtr<const Image::IImage>(made.Ptr()) : color;
}

// --- loading --------------------------------------------------------------------------------------

PObj::rational CEditorPicture::StretchRatio() const
{
    // The ratio is bitmap pixels per image pixel. A scale of 9600 with an image of 300 dots per
    // inch gives 9600 / 30000 = 0.32. The lower bound of 1 keeps the denominator from being zero
    // when the resolution is unknown.
    const int resolution = pictureImage ? pictureImage->GetResolution() : RenderSystem()->GetImageResolution();
    return PObj::rational(ScaleSystem()->GetScale(), 100 * std::max(1, resolution));
}

// Estimates the size of the stretched region and has IsLargePicture judge it against the machine's
// physical memory. The caller must pass an image with pixels and a region that is not empty;
// anything else is an internal error.
bool CEditorPicture::IsImageTooLargeToLoadWhole(const Image::IImage* image, const Image::IRegion* region,
                                                const PObj::rational& ratio, bool gray) const
{
    if (!image || !region || region->IsEmpty())
        POBJ_INTERNAL_ERROR();  // nothing to judge
    const PObj::CSize size(image->GetWidth(), image->GetHeight());
    if (size.cx < 1 || size.cy < 1)
        POBJ_INTERNAL_ERROR();  // an image without pixels
    PObj::CSize stretched;
    try {
        stretched = Image::GetStretchedImageSize(image, ratio.ToDouble());
    } catch (PObj::CException* e) {
        // The library refuses to size a stretch beyond its pixel limit: that is too large.
        e->Delete();
        return true;
    }
    const PObj::CRect bounds = region->GetBoundingRect();
    // The region takes its share of the stretched image. If 2500 x 3500 stretches to 1000 x 1400,
    // a region of 1250 x 700 loads as 500 x 280. MulDiv keeps the product in 64 bits, so large
    // sizes do not overflow before the division.
    const PObj::CSize load(MulDiv(stretched.cx, bounds.Width(), size.cx), MulDiv(stretched.cy, bounds.Height(), size.cy));
    MEMORYSTATUSEX status{};
    // GlobalMemoryStatusEx fails unless the structure's length is filled in beforehand.
    status.dwLength = sizeof(status);
    GlobalMemoryStatusEx(&status);
    return PelmUI::IsLargePicture(load, gray, status.ullTotalPhys);
}

// Finds the part of the picture's image region that the view shows, in image pixels. The screen
// rectangle goes to render units, is taken relative to the picture's corner, and is then converted
// to dots. Null means that nothing is visible or that the picture has no usable region; callers
// must test for it.
PObj::CPtr<Image::IRegion> CEditorPicture::getVisibleImageRegion() const
{
    TextRendering::IRenderedPicture* picture = Picture();
    PObj::CPtr<Image::IRegion> imageRegion = picture ? picture->GetImageRegion() : nullptr;
    PObj::CPtr<Image::IRegion> renderRegion = picture ? picture->GetRegion() : nullptr;
    if (!imageRegion || imageRegion->IsEmpty() || !renderRegion)
        return {};
    // The margin is about one image pixel as seen on screen, and at least one screen pixel: ratio
    // 3.2 gives 3, ratio 0.32 rounds to 0 and is raised to 1. It keeps image pixels that are
    // partly on screen inside the region.
    const int margin = std::max(1, static_cast<int>(std::lround(StretchRatio().ToDouble())));
    PObj::CRect screen = ViewportSystem()->GetViewScreenRect();
    screen.InflateRect(margin, margin);
    const PObj::CRect render = ScaleSystem()->VisibleToRender(screen);
    const PObj::CSize offset = render.TopLeft() - renderRegion->GetBoundingRect().TopLeft();
    const int resolution = RenderSystem()->GetImageResolution();
    const PObj::CRect bounds = imageRegion->GetBoundingRect();
    // Twips are 1/1440 inch, so at 300 dots per inch an offset of 720 twips is 150 pixels; with
    // bounds.left at 200 the visible part starts at 350. The offset is negative when the view
    // begins left of or above the picture, and the intersection with bounds cuts that off.
    const PObj::CPoint corner(bounds.left + CConvertor::TwipsToDots(offset.cx, resolution),
                              bounds.top + CConvertor::TwipsToDots(offset.cy, resolution));
    PObj::CRect visible(corner, PObj::CSize(CConvertor::TwipsToDots(render.Width(), resolution),
                                            CConvertor::TwipsToDots(render.Height(), resolution)));
    visible &= bounds;
    if (visible.IsRectEmpty())
        return {};
    PObj::CPtr<Image::IRegion> part = copyOf(imageRegion);
    part->IntersectRect(visible);
    // The region need not be a rectangle, so the view can lie within its bounds and still miss all
    // of it.
    return part->IsEmpty() ? nullptr : part;
}

// Describes how to render a region: what to clip to and at which scale. Screen loading and
// printing share it; printContext, which is set only while print runs, adds the cut to the printed
// view.
PObj::CPtr<Image::IImageModification> CEditorPicture::createImageModification(const Image::IRegion* region,
                                                                              const PObj::rational& ratio) const
{
    PObj::CPtr<Image::IRegion> prepared = copyOf(region);
    if (pictureImage)
        prepared->IntersectRect(pictureImage->GetRect());
    if (printContext) {
        // What the view shows of the page, from printer dots to image pixels.
        const PObj::CRect screen = ViewportSystem()->GetViewScreenRect();
        const int resolution = pictureImage ? pictureImage->GetResolution() : RenderSystem()->GetImageResolution();
        const int dpiX = std::max(1, GetDeviceCaps(printContext, LOGPIXELSX));
        const int dpiY = std::max(1, GetDeviceCaps(printContext, LOGPIXELSY));
        // With an image of 300 dots per inch on a printer of 600, a right edge at dot 4800 becomes
        // image pixel 2400.
        prepared->IntersectRect(PObj::CRect(MulDiv(screen.left, resolution, dpiX), MulDiv(screen.top, resolution, dpiY),
                                            MulDiv(screen.right, resolution, dpiX), MulDiv(screen.bottom, resolution, dpiY)));
    }
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    modification->RegionToClip()->CopyFrom(prepared);
    modification->SetScale(ratio);
    // The smooth method is chosen only for enlarging; at a ratio of exactly 1 or below the stretch
    // method is left as it was created.
    if (PObj::rational(1, 1) < ratio)
        modification->SetStretchMethod(Image::SM_Smooth);
    return modification;
}

bool CEditorPicture::isNeedToLoadImage(const Image::IRegion* visible) const
{
    // Compares bounding rectangles in image pixels, so scrolling within the loaded part needs no
    // new load, while moving past its edge does.
    return !HasBitmap() || !loadedRect.IncludesRect(visible->GetBoundingRect());
}

// Asks the manager for the image, provided there is something to load. The manager comes back
// through FillGetPictureParams for the region and scale, and delivers the pixels through
// PictureCallbackPassBitmap.
void CEditorPicture::loadPicture() const
{
    TextRendering::IRenderedPicture* picture = Picture();
    PObj::CPtr<Image::IRegion> region = picture ? picture->GetImageRegion() : nullptr;
    if (pictureImage && region && !region->IsEmpty())
        ImageManager().LoadPicture(pictureImage.Ptr());
}

void CEditorPicture::unloadBitmap()
{
    if (!bitmap.Handle())
        return;
    bitmap.DeleteObject();
    // loadedRect and loadedArea describe the bitmap, so they are cleared with it; left standing,
    // they would describe pixels that are gone.
    loadedRect = PObj::CRect();
    loadedArea->SetRect(PObj::CRect());
    if (bitmap.Handle())
        POBJ_INTERNAL_ERROR();  // the bitmap stayed
}

// Chooses what to load: the whole region if it is small enough at the current scale, otherwise
// just its visible part. It also records that choice in loadedRect and loadedArea, on which
// drawing relies once the bitmap arrives. False means there is nothing to load.
bool CEditorPicture::FillGetPictureParams(CGetPictureParams& params, bool& large)
{
    TextRendering::IRenderedPicture* picture = Picture();
    PObj::CPtr<Image::IRegion> region = picture ? copyOf(picture->GetImageRegion()) : nullptr;
    if (!pictureImage || !region || region->IsEmpty())
        return false;
    // Only what lies on the page image can load.
    region->IntersectRect(pictureImage->GetRect());
    if (region->IsEmpty())
        return false;
    const PObj::rational ratio = StretchRatio();
    if (IsImageTooLargeToLoadWhole(pictureImage, region, ratio, true)) {
        region = getVisibleImageRegion();
        // The visible part is taken from the picture's own region, so it has to be cut to the page
        // image again.
        if (region)
            region->IntersectRect(pictureImage->GetRect());
        if (!region || region->IsEmpty())
            return false;
    }
    loadedRect = region->GetBoundingRect();
    PObj::CArray<PObj::CRect> rects;
    region->GetRects(rects);
    const double r = ratio.ToDouble();
    PObj::CArray<PObj::CRect> area;
    for (int i = 0; i < rects.Size(); i++) {
        const PObj::CRect& a = rects[i];
        // loadedRect is in image pixels, loadedArea in bitmap pixels counted from the corner of
        // loadedRect. With loadedRect.left at 200 and ratio 0.32, a rectangle from 300 to 500
        // becomes 32 to 96. Edges are scaled rather than widths, so rectangles that share an edge
        // still share it after rounding.
        area.Add(PObj::CRect(scaled(a.left - loadedRect.left, r), scaled(a.top - loadedRect.top, r),
                             scaled(a.right - loadedRect.left, r), scaled(a.bottom - loadedRect.top, r)));
    }
    loadedArea->SetRects(area);
    PObj::CPtr<Image::IImageModification> modification = createImageModification(region, ratio);
    params.modification = modification.Ptr();
    params.flags = 1;
    // The picture manager renders a part of an image through the asking view's callback.
    params.callback = this;
    large = true;
    return true;
}

// Takes over the piece: once it is not null, it is deleted here on either path. SetPicture can be
// followed by the deletion because it attaches an NSBITMAP object of its own.
void CEditorPicture::PictureCallbackPassBitmap(const PObj::CRect& tile, NSBITMAP* piece)
{
    if (!piece) {
        POBJ_INTERNAL_ERROR();  // no piece
        return;
    }
    if (tile.TopLeft() != PObj::CPoint(0, 0)) {
        DeleteObject(piece);
        POBJ_INTERNAL_ERROR();  // the region comes as one piece
        return;
    }
    SetPicture(piece);
    DeleteObject(piece);
}

// Replaces the held bitmap, or just drops it when given null, and then asks for a repaint.
// loadedRect and loadedArea are not touched; FillGetPictureParams has set them for the bitmap that
// arrives.
void CEditorPicture::SetPicture(NSBITMAP* picture)
{
    if (bitmap.Handle())
        bitmap.DeleteObject();
    if (picture)
        bitmap.Attach(new NSBITMAP(picture->Ptr()));
    CEditorItem* root = Tree();
    TextRendering::IRenderedPicture* rendered = Picture();
    PObj::CPtr<Image::IRegion> region = rendered ? rendered->GetRegion() : nullptr;
    const PObj::CRect area = region ? ScaleSystem()->RenderToVisible(region->GetBoundingRect()) : PObj::CRect();
    // The picture's own rectangle is enough while the tree's layout is valid. Without a valid
    // layout or a known area the whole viewport is repainted.
    if (root && root->IsRenderedValid() && !area.IsRectEmpty())
        ViewportSystem()->InvalidateRect(area);
    else
        ViewportSystem()->Invalidate();
}

bool CEditorPicture::SetError(const PObj::CUnicodeString&)
{
    POBJ_INTERNAL_ERROR();  // the picture manager reports no errors to pictures
    return false;
}

// This item keeps no load number and no cancel flag; a call to any of these members is an internal
// error.
void CEditorPicture::CreateNewLoad() { POBJ_INTERNAL_ERROR(); }

int64_t CEditorPicture::GetCurrentLoad() const
{
    POBJ_INTERNAL_ERROR();
    return 0;
}

bool CEditorPicture::IsCancelNextPicture() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}

void CEditorPicture::SetCancelNextPicture(bool) { POBJ_INTERNAL_ERROR(); }

// --- changes --------------------------------------------------------------------------------------

void CEditorPicture::ReloadPicture(bool reattach)
{
    if (reattach) {
        // Detach, replace, attach: the manager must release the old image before pictureImage
        // changes. Without reattach the image stays, and just the bitmap made from it is dropped.
        detach();
        pictureImage = createPictureImage();
        attach();
    }
    unloadBitmap();
    // A reload is ordered only while pictures are shown; in placeholder mode no bitmap is needed.
    if (keepsPictures())
        ImageManager().OrderReload();
    SelectionSystem()->Range().Invalidate();
}

void CEditorPicture::NotifyAfterBlockAttributesChange(TextRendering::IRenderedBlock*)
{
    if (IsFake()) {
        DiscardAll();
        SelectionSystem()->Range().Invalidate();
    }
    // The picture image is built anew as well, since the characters to paint out are looked up
    // again through the layout's blocks.
    ReloadPicture(true);
}

void CEditorPicture::checkDocument(Image::IUndoableImageDocument* changed) const
{
    if (changed != RenderSystem()->ImageDocument())
        POBJ_INTERNAL_ERROR();  // another page's image
}

// The picture image was derived from the document, so it is rebuilt too; dropping the bitmap alone
// would load the old pixels again.
void CEditorPicture::afterChange(Image::IUndoableImageDocument* changed)
{
    checkDocument(changed);
    ReloadPicture(true);
}

// --- drawing --------------------------------------------------------------------------------------

void CEditorPicture::Draw(CGContext* context, unsigned layers, const PObj::CRect&) const
{
    if (!(layers & EDL_Foreground))
        return;
    if (keepsPictures()) {
        // The solid colour is tested before printing, so such an item is filled the same way on
        // paper and on screen and needs no image.
        if (isSolidColorPicture())
            drawSolidColorPicture(context);
        else if (RenderSystem()->IsPrinting())
            print(context);
        else
            draw(context);
    } else if (!RenderSystem()->IsPrinting()) {
        // The placeholder belongs to the screen: with pictures switched off, a printed page gets
        // nothing here.
        CHiddenEditorItemDrawer(RenderSystem()).DrawPicture(context, this);
    }
}

void CEditorPicture::drawSolidColorPicture(CGContext* context) const
{
    // RenderToVisible converts the region in place, so it must work on a copy and not on the
    // rendered picture's own region.
    PObj::CPtr<Image::IRegion> visible = copyOf(Picture()->GetRegion());
    ScaleSystem()->RenderToVisible(visible);
    PObj::CArray<PObj::CRect> rects;
    if (!DrawSupport::CreateRgnByImageRegion(visible, nullptr, rects))
        return;
    // Saving and restoring the state keeps the fill colour from reaching whatever is drawn next in
    // this context.
    CGContextSaveGState(context);
    DrawSupport::SetFillColor(context, Picture()->GetBackgroundColor());
    DrawSupport::FillRects(context, rects);
    CGContextRestoreGState(context);
}

PObj::CPoint CEditorPicture::bitmapOrigin(const PObj::CRect& loaded) const
{
    // The item's corner on screen, moved by where the loaded part starts inside the picture.
    const PObj::CRect bounds = Picture()->GetImageRegion()->GetBoundingRect();
    const int resolution = RenderSystem()->GetImageResolution();
    const PObj::CPoint corner = ScaleSystem()->RenderToVisible(GetRenderedRect().TopLeft());
    // A part that starts 150 pixels right of the picture's image bounds lies 720 twips in at 300
    // dots per inch; the scale system turns that into the screen shift. Drawing and printing both
    // place their pixels this way.
    const PObj::CSize shift = ScaleSystem()->RenderToVisible(CConvertor::DotsToTwips(
        PObj::CSize(loaded.left - bounds.left, loaded.top - bounds.top), resolution));
    return corner + shift;
}

// Loads the visible part if the current bitmap does not cover it, then draws. The item is const
// here, so unloading goes through self.
void CEditorPicture::draw(CGContext* context) const
{
    PObj::CPtr<Image::IRegion> visible = getVisibleImageRegion();
    if (!visible)
        return;
    auto* self = const_cast<CEditorPicture*>(this);
    if (isNeedToLoadImage(visible)) {
        self->unloadBitmap();
        try {
            loadPicture();
        } catch (PObj::CInternalError*) {
            throw;
        } catch (PObj::CException* e) {
            // A picture the image library cannot make (too large for it, unreadable) stays empty;
            // the rest of the page is drawn.
            e->Delete();
            self->unloadBitmap();
            return;
        }
    }
    // Tested again because the load can end without an exception and still leave no bitmap that
    // covers the visible part.
    if (!isNeedToLoadImage(visible))
        drawBitmap(context);
}

void CEditorPicture::drawBitmap(CGContext* context) const
{
    const PObj::CPoint origin = bitmapOrigin(loadedRect);
    PObj::CArray<PObj::CRect> rects;
    loadedArea->GetRects(rects);
    // Moves the loaded shape from bitmap coordinates to its place on screen, so it lines up with
    // the bitmap drawn at the same origin.
    for (int i = 0; i < rects.Size(); i++)
        rects[i].OffsetRect(origin.x, origin.y);
    const PObj::CSize size = WEMU::CBitmap::GetSize(bitmap.Handle());
    // The target has the bitmap's own size: the pixels were already rendered at the current ratio
    // and are not stretched again.
    DrawSupport::DrawBitmap(context, bitmap.Handle(), PObj::CRect(origin, size), rects);
}

// Renders the picture straight into the printer's context without using the screen bitmap.
// printContext marks the run, and createImageModification reads the printer's resolution from it.
void CEditorPicture::print(CGContext* context) const
{
    if (printContext) {
        POBJ_INTERNAL_ERROR();  // printing already
        return;
    }
    PObj::CPtr<Image::IRegion> region = Picture()->GetRegion();
    if (!region)
        return;
    CRegionClipSwitcher clip(context, region, RenderSystem(), 0, 0);
    printContext = context;
    try {
        PObj::CPtr<Image::IRegion> imageRegion = Picture()->GetImageRegion();
        if (pictureImage && imageRegion && !imageRegion->IsEmpty()) {
            PObj::CPtr<Image::IImageModification> modification = createImageModification(imageRegion, StretchRatio());
            // A region outside the page image prints nothing (an empty clip would be the whole image).
            if (!modification->RegionToClip()->IsEmpty()) {
                PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
                // The origin comes from the clip region and not from imageRegion, because the clip
                // may have been cut to the page image and the view and so start further in.
                const PObj::CPoint origin = bitmapOrigin(modification->RegionToClip()->GetBoundingRect());
                if (PObj::CheckCast<Image::IImageProcessingServices>(services.Ptr())
                        ->ConvertToBitmap(pictureImage, modification, 5, context, origin) != 0)
                    POBJ_INTERNAL_ERROR();  // the picture did not print
            }
        }
    } catch (...) {
        // Must be reset on failure too; otherwise the next print would be refused as already
        // running, and later screen loads would be clipped by the printer's resolution.
        printContext = nullptr;
        throw;
    }
    printContext = nullptr;
}
