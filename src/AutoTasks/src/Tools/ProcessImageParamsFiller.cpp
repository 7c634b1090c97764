// The parameter filler of the image operations: per-page parameters from the operation's settings,
// clipped to the page image, with a page message when a page is left as it is.
#include <algorithm>
#include <climits>
#include <cstdint>

#include "AutoTasks/ImageOperations.h"
#include "Image/ImageInterfaces.h"
#include "Image/ImageLibrary.h"
#include "OperationTools.h"
#include "PObj/Object.h"

namespace TA {

namespace {

const char sourcePath[] = "Source/Tools/ProcessImageParamsFiller";

using OperationTools::RegisteredMessage;

const PObj::CMessage MSG_TA_AUTO_SPLIT_FIND_NOTHING = RegisteredMessage(
    L"MSG_TA_AUTO_SPLIT_FIND_NOTHING",
    L"The automatic split feature has not found any book pages to split. Please split the pages manually.");
const PObj::CMessage MSG_TA_SPLIT_OTHER_RECT =
    RegisteredMessage(L"MSG_TA_SPLIT_OTHER_RECT", L"The image has been split with other rectangles.");
const PObj::CMessage MSG_TA_SPLIT_DO_NOTHING =
    RegisteredMessage(L"MSG_TA_SPLIT_DO_NOTHING", L"The image has not been split.");
const PObj::CMessage MSG_TA_CROP_OTHER_RECT =
    RegisteredMessage(L"MSG_TA_CROP_OTHER_RECT", L"The image has been cropped with another rectangle.");
const PObj::CMessage MSG_TA_CROP_RECT_EMPTY = RegisteredMessage(
    L"MSG_TA_CROP_RECT_EMPTY", L"The crop rectangle for this image is empty. The image has not been cropped.");
const PObj::CMessage MSG_TA_PERSPECTIVE_CORNERS_NOT_IN_IMAGE_RECT =
    RegisteredMessage(L"MSG_TA_PERSPECTIVE_CORNERS_NOT_IN_IMAGE_RECT",
                      L"Some of the vertexes of the quadrangle are outside the image borders. The trapezoid "
                      L"distortion has not been corrected.");

PObj::CClassRegistrar<CProcessImageParamsFiller> fillerRegistrar(L"PelmUI.TA.ProcessImageParamsFiller");

// The image rectangle (0, 0, width, height) and the resolution of the page's current image.
void getImageGeometry(IBatchPage* page, PObj::CRect& imageRect, int& resolution)
{
    PObj::CPtr<Image::IUndoableImageDocument> document = page->GetImage();
    PObj::CPtr<const Image::IImage> image = document->GetImage();
    imageRect = image->GetRect();
    resolution = image->GetResolution();
}

PObj::CRect toPixels(const PObj::CRect& rect, int resolution)
{
    return PObj::CRect(CProcessImageParamsFiller::ToPixels(rect.left, resolution),
                       CProcessImageParamsFiller::ToPixels(rect.top, resolution),
                       CProcessImageParamsFiller::ToPixels(rect.right, resolution),
                       CProcessImageParamsFiller::ToPixels(rect.bottom, resolution));
}

PObj::CRect intersection(const PObj::CRect& a, const PObj::CRect& b)
{
    PObj::CRect result;
    result.IntersectRect(a, b);
    return result;
}

}  // namespace

int CProcessImageParamsFiller::ToPixels(int thousandths, int resolution)
{
    const int64_t pixels = static_cast<int64_t>(thousandths) * resolution / 1000;
    return static_cast<int>(std::clamp<int64_t>(pixels, INT_MIN, INT_MAX));
}

void CProcessImageParamsFiller::notifyMessage(IBatchPage* page, const PObj::CUnicodeString& text)
{
    if (!page || text.IsEmpty()) {
        PObj::GenerateInternalError(0, sourcePath, 40);
        return;
    }
    if (callback)
        callback->NotifyPageProcessingMessage(page, text, Engine::WS_Warning, static_cast<Engine::TBatchPageWarningType>(0));
}

void CProcessImageParamsFiller::SetSettings(const PObj::CArray<PObj::CPtr<const IBatchPage>>& pages,
                                            const PObj::CArray<TOrientationCorrection>& givenOrientations)
{
    if (pages.Size() != givenOrientations.Size()) {
        PObj::GenerateInternalError(0, sourcePath, 60);
        return;
    }
    pages.CopyTo(rotatePages);
    givenOrientations.CopyTo(orientations);
}

bool CProcessImageParamsFiller::FillSplitRects(IBatchPage* page, PObj::CArray<PObj::CRect>& rects, bool& flag)
{
    if (!page) {
        PObj::GenerateInternalError(0, sourcePath, 70);
        return false;
    }
    rects.DeleteAll();
    flag = false;
    if (split.autoDetectSplitRects) {
        page->GetBatch()->GetProcessor()->DetectSplitRects(PObj::CPtr<IBatchPage>(page), 0, rects);
        if (rects.Size() > 1)
            return true;
        notifyMessage(page, MSG_TA_AUTO_SPLIT_FIND_NOTHING.Text());
        return false;
    }
    if (split.splitRects.Size() < 2) {
        PObj::GenerateInternalError(0, sourcePath, 84);
        return false;
    }
    PObj::CRect imageRect;
    int resolution = 0;
    getImageGeometry(page, imageRect, resolution);
    bool dropped = false;
    for (int i = 0; i < split.splitRects.Size(); i++) {
        const PObj::CRect rect = intersection(toPixels(split.splitRects[i], resolution), imageRect);
        if (rect.IsRectEmpty())
            dropped = true;
        else
            rects.Add(rect);
    }
    if (rects.Size() > 0) {
        // The rectangles that reach furthest right or down take the rest of the image.
        int maxRight = 0, maxBottom = 0;
        for (int i = 0; i < rects.Size(); i++) {
            maxRight = std::max(maxRight, static_cast<int>(rects[i].right));
            maxBottom = std::max(maxBottom, static_cast<int>(rects[i].bottom));
        }
        for (int i = 0; i < rects.Size(); i++) {
            if (rects[i].right == maxRight)
                rects[i].right = imageRect.right;
            if (rects[i].bottom == maxBottom)
                rects[i].bottom = imageRect.bottom;
        }
    }
    if (rects.Size() >= 2) {
        if (dropped)
            notifyMessage(page, MSG_TA_SPLIT_OTHER_RECT.Text());
        return true;
    }
    notifyMessage(page, MSG_TA_SPLIT_DO_NOTHING.Text());
    return false;
}

bool CProcessImageParamsFiller::FillCropRect(IBatchPage* page, PObj::CRect& rect)
{
    if (!page) {
        PObj::GenerateInternalError(0, sourcePath, 120);
        return false;
    }
    PObj::CRect imageRect;
    int resolution = 0;
    getImageGeometry(page, imageRect, resolution);
    rect = toPixels(crop.cropRect, resolution);
    const PObj::CRect clipped = intersection(rect, imageRect);
    if (!(clipped == rect)) {
        rect = clipped;
        if (!rect.IsRectEmpty())
            notifyMessage(page, MSG_TA_CROP_OTHER_RECT.Text());
    }
    if (!rect.IsRectEmpty())
        return true;
    notifyMessage(page, MSG_TA_CROP_RECT_EMPTY.Text());
    return false;
}

bool CProcessImageParamsFiller::FillResolution(IBatchPage*, int& value)
{
    value = resolution.resolution;
    return true;
}

bool CProcessImageParamsFiller::FillPerspectivePoints(IBatchPage* page, PObj::CPoint& topLeft, PObj::CPoint& topRight,
                                                      PObj::CPoint& bottomRight, PObj::CPoint& bottomLeft)
{
    if (!page) {
        PObj::GenerateInternalError(0, sourcePath, 150);
        return false;
    }
    topLeft = perspective.topLeft;
    topRight = perspective.topRight;
    bottomRight = perspective.bottomRight;
    bottomLeft = perspective.bottomLeft;
    const PObj::CPoint points[] = {topLeft, topRight, bottomRight, bottomLeft};
    PObj::CRect bounds(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const PObj::CPoint& point : points) {
        bounds.left = std::min(bounds.left, point.x);
        bounds.right = std::max(bounds.right, point.x);
        bounds.top = std::min(bounds.top, point.y);
        bounds.bottom = std::max(bounds.bottom, point.y);
    }
    PObj::CRect imageRect;
    int imageResolution = 0;
    getImageGeometry(page, imageRect, imageResolution);
    if (intersection(imageRect, bounds) == bounds)
        return true;
    notifyMessage(page, MSG_TA_PERSPECTIVE_CORNERS_NOT_IN_IMAGE_RECT.Text());
    return false;
}

bool CProcessImageParamsFiller::FillBrightnessContrastParams(IBatchPage*, int& brightnessValue, int& contrast)
{
    brightnessValue = brightness.brightness;
    contrast = brightness.contrast;
    return true;
}

bool CProcessImageParamsFiller::FillAdjustLevelsParams(IBatchPage*, CAdjustLevelsParams& params)
{
    params = levels.levels;
    return true;
}

bool CProcessImageParamsFiller::FillRotateParams(IBatchPage* page, TOrientationCorrection& rotation)
{
    for (int i = 0; i < rotatePages.Size(); i++) {
        if (rotatePages[i].Ptr() == page) {
            rotation = orientations[i];
            return true;
        }
    }
    PObj::GenerateInternalError(0, sourcePath, 190);
    return false;
}

}  // namespace TA
