// The image-editing view: the image tools, the three frames, the crop rectangle and perspective
// points the application core reads, and the corrected preview.
#include <cmath>

#include "Image/ImageLibrary.h"
#include "PObj/Core.h"
#include "PelmUI/ModifyImageView.h"

// ------------------------------------------------------------------------------------------ levels

void SetDefaultParams(CAdjustLevelsParams& levels)
{
    // A value-initialised object is the single definition of the defaults. IsDefaultParams
    // compares with the same expression, so the two cannot drift apart.
    levels = CAdjustLevelsParams();
}

bool IsDefaultParams(const CAdjustLevelsParams& levels)
{
    return levels == CAdjustLevelsParams();
}

bool IsCorrectParams(const CAdjustLevelsParams& l)
{
    // Limits are inclusive and black may equal white: 128 and 128 pass, 200 and 100 do not. A
    // gamma that is not a number is refused.
    return l.InputBlack >= 0 && l.InputBlack <= l.InputWhite && l.InputWhite <= 255 && !std::isnan(l.Gamma) &&
           l.Gamma >= 0.0 && l.Gamma <= 1.0 && l.OutputBlack >= 0 && l.OutputBlack <= l.OutputWhite &&
           l.OutputWhite <= 255;
}

bool operator==(const CAdjustLevelsParams& a, const CAdjustLevelsParams& b)
{
    // Gamma is compared exactly. A gamma that is not a number equals nothing, itself included, so
    // such levels always count as changed and as not default, and they reach the range check in
    // correctImage.
    return a.InputBlack == b.InputBlack && a.InputWhite == b.InputWhite && a.Gamma == b.Gamma &&
           a.OutputBlack == b.OutputBlack && a.OutputWhite == b.OutputWhite;
}

namespace {

// Runs the transformer named by an algorithm object over the image (the view library reaches the
// image library by registered names only).
PObj::CPtr<const Image::IImage> applyTransformer(const Image::IImage* image, const wchar_t* transformer,
                                                 const Image::IImageTransformerParams* params)
{
    PObj::CPtr<Image::IAlgorithm> algorithm = PObj::CreateObject<Image::IAlgorithm>(L"Image.AlgorithmClass");
    algorithm->SetTransformer(transformer);
    algorithm->SetParams(params);
    // Name and parameters are both read back from the algorithm object, which is the one source of
    // what is run.
    PObj::CPtr<Image::IImageTransformer> made =
        PObj::CreateObject<Image::IImageTransformer>(algorithm->GetTransformer());
    return made->Transform(image, algorithm->GetParams(), nullptr).Ptr();
}

}  // namespace

// -------------------------------------------------------------------------------------------- view

CModifyImageView::CModifyImageView()
    : settings(PObj::CreateObject<const IModifyViewSettings>(L"PelmUI.ModifyViewSettings")), split(this), crop(this),
      perspective(this)
{
    // Bit n of the mask brings tool id n + 1. Bits 12, 13 and 15 to 18 are set here, giving ids
    // 13, 14 and 16 to 19, the same six that SelectModifyTool chooses from; change the two
    // together.
    SetToolsSet(0x7B000);
}

CModifyImageView::~CModifyImageView() {}

void CModifyImageView::SetModifyViewSettings(const IModifyViewSettings* next)
{
    if (!next)
        POBJ_INTERNAL_ERROR();
    // Settings of equal content keep the present object. Otherwise the view takes a duplicate and
    // not the caller's object.
    if (PObj::IsEqualBySerialization(settings.Ptr(), next))
        return;
    settings = PObj::DuplicateObject<IModifyViewSettings>(next).Ptr();
}

void CModifyImageView::SelectModifyTool(TModifyImageTool tool)
{
    // Stored first, because the visibility calls below ask for the selected tool. At most one of
    // the three frames is visible afterwards.
    selected = tool;
    crop.SetVisible(GetSelectedModifyTool() == MIT_Crop);
    split.SetVisible(GetSelectedModifyTool() == MIT_SplitVertical || GetSelectedModifyTool() == MIT_SplitHorizontal);
    perspective.SetVisible(GetSelectedModifyTool() == MIT_Perspective);
    // Indexed by the value of the image tool: value 3, for example, selects editor tool 13. The
    // order must follow the enumeration, and a further tool needs an entry here, a wider range
    // check and a bit in the constructor's mask.
    static const TBoxEditorToolId tools[] = {14, 16, 17, 13, 18, 19};
    if (tool < 0 || tool > 5)
        POBJ_INTERNAL_ERROR();  // not an image tool
    SelectTool(tools[tool]);
    Invalidate();
}

PObj::CRect CModifyImageView::GetCropRect() const
{
    // A live rectangle wins as long as it is not empty; otherwise the crop frame's own rectangle
    // counts.
    return liveCrop.IsRectEmpty() ? crop.GetCurrentCropRect() : liveCrop;
}

void CModifyImageView::locateCropRect(PObj::CRect& r, const PObj::CSize& image)
{
    // Each axis is treated alone, in image coordinates that start at 0. In an image 400 wide, a
    // rectangle of 450 or of exactly 400 pixels becomes 0 to 400.
    if (r.Width() >= image.cx) {
        r.left = 0;
        r.right = image.cx;
    } else if (r.right > image.cx) {
        // The width is kept: 350 to 450 in an image of 400 moves by -50 to 300 to 400. The left
        // edge stays above 0, since wider rectangles took the branch before.
        r.OffsetRect(image.cx - r.right, 0);
    }
    if (r.Height() >= image.cy) {
        r.top = 0;
        r.bottom = image.cy;
    } else if (r.bottom > image.cy) {
        r.OffsetRect(0, image.cy - r.bottom);
    }
}

bool CModifyImageView::SetCropRect(const PObj::CRect& requested, bool locate)
{
    const PObj::CRect image = GetImageRect();
    PObj::CRect result = requested & image;
    // Without locate, a request of 350 to 450 in an image 400 wide is cut to 350 to 400. With it,
    // the uncut request is taken up again and moved to 300 to 400.
    if (locate && result != requested) {
        result = requested;
        locateCropRect(result, image.Size());
    }
    // A request wholly outside the image leaves nothing after the cut, and then the former crop
    // rectangle stays in force.
    if (!result.IsRectEmpty()) {
        crop.SetCurrentCropRect(result);
        crop.AdjustCurrentCropRect();
    }
    // True only if the rectangle now in force is exactly the requested one; cutting, moving or
    // adjusting it gives false.
    return crop.GetCurrentCropRect() == requested;
}

void CModifyImageView::GetPerspectivePoints(PObj::CPoint& p0, PObj::CPoint& p1, PObj::CPoint& p2, PObj::CPoint& p3) const
{
    // The points go out clockwise from the top left, so p2 is the bottom right and p3 the bottom
    // left.
    const CQuad& q = perspective.GetPerspectivePoints();
    p0 = q.topLeft;
    p1 = q.topRight;
    p2 = q.bottomRight;
    p3 = q.bottomLeft;
}

void CModifyImageView::SetPerspectivePoints(const PObj::CPoint& p0, const PObj::CPoint& p1, const PObj::CPoint& p2,
                                            const PObj::CPoint& p3)
{
    // CQuad gets p3 before p2, unlike the order of the parameters.
    perspective.SetPerspectivePoints(CQuad(p0, p1, p3, p2));
}

// ----------------------------------------------------------------------------------------- preview

PObj::CPtr<const Image::IImage> CModifyImageView::correctImage(const Image::IImage* source, int brightness,
                                                               int contrast, const CAdjustLevelsParams& levels)
{
    if (!source)
        POBJ_INTERNAL_ERROR();  // nothing to correct
    // Without any correction the source itself is returned, not a copy.
    PObj::CPtr<const Image::IImage> result(source);
    if (brightness != 0 || contrast != 0) {
        PObj::CPtr<Image::IBrightnessContrastCorrectionParams> params =
            PObj::CreateObject<Image::IBrightnessContrastCorrectionParams>(L"Image.BrightnessContrastCorrectionParams");
        params->SetBrightness(brightness);
        params->SetContrast(contrast);
        result = applyTransformer(result, L"Image.BrightnessContrastCorrectionTransformer", params);
    }
    // Levels work on the result of the brightness and contrast step. The order matters, as the two
    // steps do not in general commute.
    if (!IsDefaultParams(levels)) {
        if (!IsCorrectParams(levels))
            POBJ_INTERNAL_ERROR();  // levels outside their ranges
        PObj::CPtr<Image::ILevelsAdjustmentParams> params =
            PObj::CreateObject<Image::ILevelsAdjustmentParams>(L"Image.LevelsAdjustmentParams");
        params->SetLevels(levels.InputBlack, levels.InputWhite, levels.Gamma, levels.OutputBlack, levels.OutputWhite);
        result = applyTransformer(result, L"Image.LevelsAdjustmentTransformer", params);
    }
    return result;
}

void CModifyImageView::refreshPreview()
{
    // The setters have stored their value by now, even with no document to show it on.
    if (!HasImageDocument())
        return;
    previews++;
    // Computed anew from all the current values, so changing one of them keeps the other two.
    PObj::CPtr<const Image::IImage> corrected = correctImage(GetImageBySettings(), brightness, contrast, levels);
    SetImage(corrected);
}

void CModifyImageView::SetBrightness(int value)
{
    // An unchanged value returns early, because each refresh runs the transformers over the whole
    // image.
    if (value == brightness)
        return;
    brightness = value;
    refreshPreview();
}

// Changes the contrast, by the same path as SetBrightness.
void CModifyImageView::SetContract(int value)
{
    if (value == contrast)
        return;
    contrast = value;
    refreshPreview();
}

void CModifyImageView::SetCorrectLevelsParams(const CAdjustLevelsParams& value)
{
    if (value == levels)
        return;
    levels = value;
    refreshPreview();
}

// -------------------------------------------------------------------------------------- view parts

bool CModifyImageView::CanDraw() const
{
    return CChangingImageView::CanDraw();
}

void CModifyImageView::OnDrawBitmap(CGContext* context, const PObj::CRect& rect)
{
    // The picture comes first, since the frames are painted over it.
    CBoxImageView::OnDrawBitmap(context, rect);
    crop.OnDrawBitmap(context, rect);
    split.OnDrawBitmap(context, rect);
    perspective.OnDrawBitmap(context, rect);
}

void CModifyImageView::OnMouseMove(UINT flags, PObj::CPoint point)
{
    // With the crop tool each mouse move is reported, whether or not a button is held, and before
    // the base class handles it.
    if (selected == MIT_Crop)
        CNotifySourceImpl<INotifySource<IModifyImageViewNotification>>::ForEachSink(
            [&](IModifyImageViewNotification* sink) { sink->NotifyToolActionComplete(selected); });
    CBoxImageView::OnMouseMove(flags, point);
}

void CModifyImageView::CancelOperation()
{
    // Without a running operation this does nothing, so callers need not ask first.
    if (HasActiveToolOperation())
        CancelToolOperation();
}

// Fits the frames to the document after a change. The crop rectangle and the perspective points
// are adjusted, but the split rectangles are reset, so a user's split does not outlast the change.
void CModifyImageView::adjust()
{
    crop.AdjustCurrentCropRect();
    split.ResetSplitRects();
    perspective.AdjustPerspectivePoints();
}

void CModifyImageView::NotifyImageDocumentChanged()
{
    // Here and in the four handlers below the base class goes first, so that adjust runs once it
    // has dealt with the change.
    CBoxImageView::NotifyImageDocumentChanged();
    adjust();
}

void CModifyImageView::NotifyAfterImageDocumentReplaced(Image::IUndoableImageDocument* document)
{
    CBoxImageView::NotifyAfterImageDocumentReplaced(document);
    adjust();
}

void CModifyImageView::NotifyAfterImageDocumentModified(Image::IUndoableImageDocument* document,
                                                        const Image::IImageModification* modification)
{
    CBoxImageView::NotifyAfterImageDocumentModified(document, modification);
    adjust();
}

void CModifyImageView::NotifyAfterImageDocumentTransformed(Image::IUndoableImageDocument* document,
                                                           Image::TTransformationType type)
{
    CBoxImageView::NotifyAfterImageDocumentTransformed(document, type);
    adjust();
}

void CModifyImageView::NotifyAfterImageDocumentResolutionChanged(Image::IUndoableImageDocument* document,
                                                                 int resolution)
{
    CBoxImageView::NotifyAfterImageDocumentResolutionChanged(document, resolution);
    adjust();
}

namespace {
// Constructed during static initialisation; it registers the class under this name.
PObj::CClassRegistrar<CModifyImageView> registrarModifyImageView(L"ModifyImageView");
}  // namespace
