// Redaction of a text selection or of a rectangle dragged over the page: the page image under the
// redacted characters (and under the rectangle's part of pictures) is painted by the host first,
// then the characters are rewritten, so that text and image never part: without a host, or when
// the host cannot paint, nothing changes and the user is told.
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/EditorPicture.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/Editor/Tools/ParagraphRedactionMaker.h"

namespace {

const PObj::CError ERR_PU_EDITOR_REDACTION_NO_HOST(L"ERR_PU_EDITOR_REDACTION_NO_HOST");
const PObj::CError ERR_PU_EDITOR_REDACTION_PAINT_FAILED(L"ERR_PU_EDITOR_REDACTION_PAINT_FAILED");

PObj::CPtr<Image::IRegion> newRegion() { return PObj::CreateObject<Image::IRegion>(L"Image.Region"); }

// The host paints the region; an exception of the host's becomes the view's check error.
void paintThroughHost(IEditorViewHelperCallback* host, const Image::IRegion* region, uint32_t color)
{
    try {
        host->PaintImageRegion(region, color);
    } catch (PObj::CException* error) {
        error->Delete();
        PObj::GenerateCheck(ERR_PU_EDITOR_REDACTION_PAINT_FAILED);
    }
}

}  // namespace

// --- text selection -------------------------------------------------------------------------------

bool CTextRedactionCommand::BeforeExecute(CEditorItem*)
{
    intervals.DeleteAll();
    return true;
}

bool CTextRedactionCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    int start = 0, count = 0;
    paragraph->GetRangeBounds(GetLocalRange(), start, count);
    if (count == 0)
        return false;
    intervals.Add(CParagraphInterval{paragraph->Paragraph(), CInterval(start, count)});
    return true;
}

bool CTextRedactionCommand::AfterExecute(bool handled)
{
    if (!handled || intervals.IsEmpty())
        return handled;
    if (host == nullptr)
        PObj::GenerateCheck(ERR_PU_EDITOR_REDACTION_NO_HOST);
    PObj::CPtr<Image::IRegion> region = newRegion();
    for (int i = intervals.Size() - 1; i >= 0; i--) {
        PObj::CArray<CInterval> one;
        one.Add(intervals[i].Interval);
        region->AddRegion(CParagraphRedactionMaker(intervals[i].Paragraph, color).BuildImageRegion(one));
    }
    paintThroughHost(host, region, color);
    // From the last to the first, so that earlier positions stay valid while later text changes.
    for (int i = intervals.Size() - 1; i >= 0; i--) {
        PObj::CArray<CInterval> one;
        one.Add(intervals[i].Interval);
        CParagraphRedactionMaker(intervals[i].Paragraph, color).DoRedaction(context, one);
    }
    return handled;
}

// --- rectangle --------------------------------------------------------------------------------------

bool CRectRedactionCommand::BeforeExecute(CEditorItem*)
{
    pictureRegion = newRegion();
    intervals.clear();
    return true;
}

bool CRectRedactionCommand::ExecuteOnItem(CEditorItem* item)
{
    PObj::CRect common;
    if (!common.IntersectRect(rect, item->GetRenderedRect()))
        return false;
    if (auto* paragraph = dynamic_cast<CEditorParagraph*>(item))
        return paragraphTest(paragraph);
    if (dynamic_cast<CEditorPicture*>(item) != nullptr)
        return pictureTest(item);
    bool any = false;
    for (CEditorItem* child = item->First(); child; child = child->Next())
        any = ExecuteOnItem(child) || any;
    return any;
}

bool CRectRedactionCommand::paragraphTest(CEditorParagraph* paragraph)
{
    auto collected = std::make_unique<CParagraphInterval>();
    collected->Paragraph = paragraph->Paragraph();
    PObj::CArray<CInterval>& runs = collected->Intervals;
    for (int l = 0; l < paragraph->GetLinesCount(); l++) {
        PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(l);
        for (int i = line->GetFirst(); i < line->GetFirst() + line->GetCount(); i++) {
            PObj::CPtr<Image::IRegion> character = line->GetRegion(i - line->GetFirst(), 1, 0);
            if (!character || !character->IntersectsRect(rect))
                continue;
            if (!runs.IsEmpty() && runs[runs.Size() - 1].GetFirst() + runs[runs.Size() - 1].GetCount() == i)
                runs[runs.Size() - 1].SetCount(runs[runs.Size() - 1].GetCount() + 1);
            else
                runs.Add(CInterval(i, 1));
        }
    }
    if (runs.IsEmpty())
        return false;
    intervals.push_back(std::move(collected));
    return true;
}

// The rectangle's part of the picture on the page image, whatever the display mode: a picture shown
// as a placeholder still has its pixels in the page image that every export shows.
bool CRectRedactionCommand::pictureTest(CEditorItem* item)
{
    TextRendering::IRenderedPicture* picture = static_cast<CEditorPicture*>(item)->Picture();
    PObj::CPtr<Image::IRegion> render = picture->GetRegion();
    PObj::CPtr<Image::IRegion> image = picture->GetImageRegion();
    if (!render || !image)
        return false;
    const int resolution = item->RenderSystem()->GetImageResolution();
    const PObj::CRect renderBox = render->GetBoundingRect(), imageBox = image->GetBoundingRect();
    const PObj::CPoint offset(CConvertor::TwipsToDots(renderBox.left - rect.left, resolution), CConvertor::TwipsToDots(renderBox.top - rect.top, resolution));
    const PObj::CSize size(CConvertor::TwipsToDots(rect.Width(), resolution), CConvertor::TwipsToDots(rect.Height(), resolution));
    const PObj::CRect mapped(PObj::CPoint(imageBox.left - offset.x, imageBox.top - offset.y), size);
    if (!image->IntersectsRect(mapped))
        return false;
    PObj::CPtr<Image::IRegion> part = newRegion();
    part->CopyFrom(image);
    part->IntersectRect(mapped);
    pictureRegion->AddRegion(part);
    return true;
}

bool CRectRedactionCommand::AfterExecute(bool handled)
{
    if (!handled || (pictureRegion->IsEmpty() && intervals.empty()))
        return handled;
    if (host == nullptr)
        PObj::GenerateCheck(ERR_PU_EDITOR_REDACTION_NO_HOST);
    PObj::CPtr<Image::IRegion> region = newRegion();
    region->CopyFrom(pictureRegion);
    for (auto it = intervals.rbegin(); it != intervals.rend(); ++it)
        region->AddRegion(CParagraphRedactionMaker((*it)->Paragraph, color).BuildImageRegion((*it)->Intervals));
    paintThroughHost(host, region, color);
    for (auto it = intervals.rbegin(); it != intervals.rend(); ++it)
        CParagraphRedactionMaker((*it)->Paragraph, color).DoRedaction(context, (*it)->Intervals);
    return handled;
}
