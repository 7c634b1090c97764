// Reading characters of a paragraph again from the page image.
#include "PelmUI/Editor/CharRecognizer.h"
#include "PelmUI/Editor/EditorCommands.h"

#include <algorithm>
#include <cmath>

#include "Image/ImageServices.h"
#include "TextRendering/DirectionTools.h"
#include "Wemu/Gdi.h"

using TextRendering::CDirectionTools;

// --- the preview record ---------------------------------------------------------------------------

CEditorSymbolImageInfo::~CEditorSymbolImageInfo() { ResetPreview(); }

// The record owns its bitmap, so a handle taken from PreviewBitmap is dead after this call or
// after the record's end. Clearing the field makes a second call harmless. The request fields,
// such as Margins and the side limits, keep their values.
void CEditorSymbolImageInfo::ResetPreview()
{
    if (PreviewBitmap)
        DeleteObject(PreviewBitmap);
    PreviewBitmap = nullptr;
    CharRect = PObj::CRect();
}

// --- the recognizer -------------------------------------------------------------------------------

CCharRecognizer::CCharRecognizer(const CEditorParagraph* paragraph, IBatchCharRecognizer* recognizer)
    : paragraph(paragraph), recognizer(recognizer)
{
    if (!paragraph || !recognizer)
        POBJ_INTERNAL_ERROR();  // nothing to read, or no reader
    storage = renderSystem()->TextStorage();
    if (!storage)
        POBJ_INTERNAL_ERROR();  // a page without texts
}

// Unites the image rectangles of the interval's characters into charRect. Characters without
// parameters or with an empty rectangle, which have no picture of their own, are passed over;
// false means that none had one. Nothing but the rectangle is worked out here.
bool CCharRecognizer::evalCharRectBoldItalic(const CInterval& interval)
{
    charRect = PObj::CRect();
    TextRendering::IRenderedParagraph* rendered = editorParagraph()->Paragraph();
    for (int position = interval.GetFirst(); position < interval.GetEnd(); position++) {
        PObj::CPtr<IRecognizedCharParams> params = rendered->GetRecognizedParams(position);
        const PObj::CRect rect = params ? params->GetRect() : PObj::CRect();
        if (rect.IsRectEmpty())
            continue;
        charRect = charRect.IsRectEmpty() ? rect : (charRect | rect);
    }
    return !charRect.IsRectEmpty();
}

// Takes the direction from the text that holds the first character and applies it to the whole
// interval. Fails when that character has no position in the document.
bool CCharRecognizer::evalCharDirection(const CInterval& interval)
{
    DocumentProcessing::CPageElementId element;
    TextRendering::CTextPos place;
    if (!editorParagraph()->Paragraph()->GetDocumentPosition(interval.GetFirst(), element, place))
        return false;
    PObj::CPtr<IPageElement> found = storage->GetPageElement(element);
    IText* text = found ? found->GetAsText() : nullptr;
    if (!text) {
        POBJ_INTERNAL_ERROR();  // the characters stand in no text
        return false;
    }
    direction = CDirectionTools::TextOrientationToDirection(text->GetOrientation());
    return true;
}

bool CCharRecognizer::fillCharParams(const CInterval& interval)
{
    const int length = editorParagraph()->Paragraph()->GetLength();
    // The end is exclusive, so it may equal the length: in a paragraph of 5 characters an interval
    // from 3 to 5 reads 3 and 4.
    if (interval.GetFirst() < 0 || interval.GetEnd() > length) {
        POBJ_INTERNAL_ERROR();  // characters outside the paragraph
        return false;
    }
    // Both charRect and direction must be set before createCharImage is called, as the crop is
    // turned by direction.
    return evalCharRectBoldItalic(interval) && evalCharDirection(interval);
}

// Cuts rect out of the page image and turns the piece so that its line runs horizontally. Gives
// null when rect lies wholly outside the image or the crop can't be read.
PObj::CPtr<Image::IImage> CCharRecognizer::createCharImage(const Image::IImage* image, const PObj::CRect& rect) const
{
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    // The crop never reaches past the page image (an empty clip would be the whole of it).
    PObj::CRect part = rect;
    part &= image->GetRect();
    if (part.IsRectEmpty())
        return {};
    modification->RegionToClip()->AddRect(part);
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    PObj::CPtr<Image::IImage> crop = services->ReadRectsModified(image, nullptr, modification, 0);
    if (!crop)
        return {};
    int degrees = 0;
    switch (direction) {
    case TextRendering::RTD_LeftToRight: break;
    case TextRendering::RTD_UpsideDown: degrees = 180; break;
    case TextRendering::RTD_TopToBottom: degrees = -90; break;
    case TextRendering::RTD_BottomToTop: degrees = 90; break;
    default: POBJ_INTERNAL_ERROR(); break;  // no such direction: the crop stays as cut
    }
    if (degrees != 0)
        crop = Image::RotateImage(crop, PObj::rational(degrees, 1), Image::CColorValue(Image::BWC_White));
    return crop;
}

void CCharRecognizer::recognizeCharImage(const Image::IImage* image, PObj::CArray<PObj::CUnicodeString>& variants) const
{
    PObj::CArray<PObj::CUnicodeString> languages;
    renderSystem()->GetAllLanguageNames(languages);
    // The height is that of the turned crop, hence the size across the line: vertical characters
    // 40 wide and 200 high on the page arrive here as an image 200 by 40, and 40 is passed.
    recognizer->RecognizeChar(image, languages, image->GetHeight(), 1, variants);
}

void CCharRecognizer::RecognizeChar(const CInterval& interval, PObj::CArray<PObj::CUnicodeString>& variants)
{
    if (interval.IsEmpty())
        POBJ_INTERNAL_ERROR();  // no characters
    // Cleared before the first early return, so the caller finds an empty list, not old variants,
    // whenever the characters can't be read.
    variants.DeleteAll();
    if (!fillCharParams(interval))
        return;
    Image::IUndoableImageDocument* document = renderSystem()->ImageDocument();
    PObj::CPtr<const Image::IImage> source = document ? document->GetFirstImage() : nullptr;
    if (!source)
        return;
    // Reading uses the bare character rectangle of the first image; margins and the second image
    // matter to the preview alone.
    PObj::CPtr<Image::IImage> image = createCharImage(source, charRect);
    if (image)
        recognizeCharImage(image, variants);
}

// Fills info with a bitmap of the characters and their surroundings, and with the place of the
// characters inside it. The order is crop, turn, scale, convert, and the inner rectangle follows
// each step. An early return leaves the record without a bitmap and with an empty CharRect.
void CCharRecognizer::GetRecognizeImageInfo(const CInterval& interval, CEditorSymbolImageInfo& info)
{
    if (interval.IsEmpty())
        POBJ_INTERNAL_ERROR();  // no characters
    info.ResetPreview();
    if (!fillCharParams(interval))
        return;
    Image::IUndoableImageDocument* document = renderSystem()->ImageDocument();
    PObj::CPtr<const Image::IImage> source = !document ? nullptr
                                             : info.SecondImage ? document->GetSecondImage()
                                                                : document->GetFirstImage();
    if (!source)
        return;
    const CDirectionTools tools(direction);
    // Along the line and across it, laid on the image's axes.
    const PObj::CSize grow(tools.ParallelPart(info.Margins), tools.PerpendicularPart(info.Margins));
    PObj::CRect crop = charRect;
    crop.InflateRect(grow.cx, grow.cy);
    // The margin shrinks at the page's edge. Characters from 5 to 25 with a margin of 10 would
    // give -5 to 35, which is cut to 0 to 35.
    crop &= source->GetRect();
    if (crop.IsRectEmpty())
        return;
    const PObj::CSize size(charRect.Width(), charRect.Height());
    // Measured from the crop after clipping, not from the margins: in the example above the
    // characters start at 5, not 10. The offsets and sizes are taken along and across the line,
    // because the preview has been turned.
    PObj::CRect inside(PObj::CPoint(tools.ParallelDifference(tools.Left(charRect), tools.Left(crop)),
                                    tools.PerpendicularDifference(tools.Top(charRect), tools.Top(crop))),
                       PObj::CSize(tools.ParallelPart(size), tools.PerpendicularPart(size)));
    PObj::CPtr<Image::IImage> preview = createCharImage(source, crop);
    if (!preview)
        return;
    if (info.ShortSideLimit != 0 || info.LongSideLimit != 0) {
        if (crop.Width() == 0 || crop.Height() == 0) {
            POBJ_INTERNAL_ERROR();  // nothing to scale
            return;
        }
        // The smaller factor keeps both sides within their limits. A crop of 100 by 50 with limits
        // of 100 for the short and 150 for the long side gives min(2, 1.5) = 1.5, so 150 by 75.
        // The shorter and longer sides are the same before and after the turn, so crop can stand
        // in for the preview.
        const double s = std::min(static_cast<double>(info.ShortSideLimit) / std::min(crop.Width(), crop.Height()),
                                  static_cast<double>(info.LongSideLimit) / std::max(crop.Width(), crop.Height()));
        preview = Image::StretchImage(preview, s, Image::TStretchMethod(0));
        if (!preview)
            return;
        // Scaled by the same factor as the image, with fractions cut off: 5 at 1.5 becomes 7.
        inside = PObj::CRect(static_cast<int>(inside.left * s), static_cast<int>(inside.top * s),
                             static_cast<int>(inside.right * s), static_cast<int>(inside.bottom * s));
    }
    PObj::CPtr<Image::IImageServices> services = PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices");
    info.PreviewBitmap = PObj::CheckCast<Image::IImageProcessingServices>(services.Ptr())->ConvertToBitmap(preview, nullptr, 1);
    // CharRect is set together with the bitmap; without one it stays empty from ResetPreview.
    if (info.PreviewBitmap)
        info.CharRect = inside;
}

// --- the page's languages -------------------------------------------------------------------------


void CRenderSystemX::GetAllLanguageNames(PObj::CArray<PObj::CUnicodeString>& names)
{
    // Without a tree the caller's list is left as it was; it is emptied only once the command has
    // run.
    if (!Tree())
        return;
    CGetAllLanguagesCommand command(this);
    ExecuteCommand(command);
    names.DeleteAll();
    const CEditorStringArray& found = command.GetAllLanguages();
    for (int i = 0; i < found.Size(); i++)
        names.Add(found[i]);
}
