// The erase tool: the dragged rectangle painted with its background colour.
#include "PelmUI/EraseImageTool.h"

#include "Engine/BinaryAttributes.h"
#include "Image/ImageLibrary.h"
#include "Image/ImageServices.h"
#include "PObj/Core.h"
#include "../RegisteredMessage.h"
#include "ShellTools/LongOperation.h"

namespace {

const PObj::CMessage MSG_PU_ERASING_IMAGE_PART =
    PelmUIMessages::Registered(L"MSG_PU_ERASING_IMAGE_PART", L"Erasing the image fragment...");

}  // namespace

// ----------------------------------------------------------------------------- described undo group

CUndoStackGroupWithInfo::CUndoStackGroupWithInfo(PObj::IObject* undoable, IUndoStackGroupInfo* info) : info(info)
{
    IUndoable* owner = dynamic_cast<IUndoable*>(undoable);
    if (!owner)
        POBJ_INTERNAL_ERROR();  // not an undoable object
    stack = owner->GetUndoStack();
    // With no undo stack no group is begun, and EndGroup then returns at once.
    if (stack)
        stack->BeginGroup();
}

void CUndoStackGroupWithInfo::EndGroup()
{
    if (!stack)
        return;
    // The member is cleared before the group is ended. The destructor, which runs after an
    // explicit EndGroup too, then finds nothing left to end, even if ending raised an error.
    PObj::CPtr<IUndoStack> ending = stack;
    stack = nullptr;
    IUndoStackWithInfo* described = dynamic_cast<IUndoStackWithInfo*>(ending.Ptr());
    if (!described) {
        // The group is closed without its description before the error is raised, so it does not
        // stay open on the stack.
        ending->EndGroup();
        POBJ_INTERNAL_ERROR();  // a stack that keeps no descriptions
    }
    described->EndGroup(info);
}

CUndoStackGroupWithInfo::~CUndoStackGroupWithInfo()
{
    // An exception that leaves a destructor ends the program, so an internal error is dropped
    // here.
    try {
        EndGroup();
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
}

// ------------------------------------------------------------------------------------------ erasing

void CDragEraseOperation::Finish()
{
    PObj::CRect r(initialPoint, currentPoint);
    r.NormalizeRect();
    const PObj::CRect image = view->GetImageRect();
    // Image coordinates begin at 0, so the drag is cut to the width and height of the image and
    // the rectangle's own origin is not used.
    r &= PObj::CRect(0, 0, image.Width(), image.Height());
    PObj::CRect minimum(0, 0, 6, 6);
    // The smallest accepted size is set in bitmap units and converted, so it follows the scale. If
    // it became 12 by 12, a drag 12 wide and 100 high would be ignored.
    view->BitmapToImage(minimum);
    if (r.Width() <= minimum.Width() || r.Height() <= minimum.Height())
        return;
    CLongOperation operation(MSG_PU_ERASING_IMAGE_PART.Text(), 0);
    operation.BeginIfNone();
    EraseRegion(r);
}

void CDragEraseOperation::EraseRegion(const PObj::CRect& rect)
{
    Image::IUndoableImageDocument* document = view->GetImageDocument();
    PObj::CPtr<Image::IRegion> region = PObj::CreateObject<Image::IRegion>(L"Image.Region");
    region->SetRect(rect);
    PObj::CArray<Image::CBackgroundColorFinderRegion> examined;
    Image::CBackgroundColorFinderRegion finder;
    finder.Region = region;
    finder.Option = 2;
    examined.Add(finder);
    PObj::CPtr<Image::IImageProcessingServices> services =
        PObj::CreateObject<Image::IImageProcessingServices>(L"Image.ImageServices");
    PObj::CArray<Image::CColorValue> colors;
    // The colour is looked up before the undo group is opened, so a failed search leaves no empty
    // group behind.
    services->FindBackgroundColors(document, examined, colors, 0);
    if (colors.IsEmpty())
        POBJ_INTERNAL_ERROR();  // no background colour found: nothing is erased
    PObj::CPtr<IUndoStackGroupInfo> info = PObj::CreateObject<IUndoStackGroupInfo>(L"Engine::UndoStackGroupInfo");
    PObj::CheckCast<IBinaryAttributes>(info.Ptr())->SetAttribute(1, true);
    // From here on the group is closed on every way out: an error in the modification is covered
    // by the destructor.
    CUndoStackGroupWithInfo group(document, info);
    PObj::CPtr<Image::IImageModification> modification =
        PObj::CreateObject<Image::IImageModification>(L"Image.ImageModification");
    modification->RegionsToPaint()->Add(region, colors[0]);
    document->ApplyModification(modification);
    // Ended explicitly so that an error in ending reaches the caller; the destructor would swallow
    // it.
    group.EndGroup();
}

void CEraseImageTool::CreateOperations(const PObj::CPoint& point, unsigned keyFlags, CClickOperation*& clickSlot,
                                       CDragOperation*& dragSlot)
{
    clickSlot = new CClickOperation(view, point);
    dragSlot = new CDragEraseOperation(view, point, keyFlags);
}
