// The editor view's clipboard operations and the drags over and out of its window, through the
// page's drag-and-drop system; its recognition-variant and running-title operations.
#include <cstdlib>
#include <string>

#include "Cocoa/NSPasteboard.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/SelectionUndo.h"

// Carries text between the shown page and the clipboard or a system drag, and reads or replaces
// the recognition result at the selection. An incoming drag is reduced to plain text, a key state
// and a view point, and the page's drag-and-drop system decides on it. For an outgoing drag,
// beginDragPress holds back a press inside the selection until dragPressMoved turns it into a drag
// or endDragPress replays it as a click; the three share the dragPending state and the stored
// press.
void CEditorHandler::CopySelectionToClipboard() const
{
    if (!HasRenderTree())
        POBJ_INTERNAL_ERROR();
    system->RenderItemsNeedToRender();
    system->DragDropSystem()->CopySelectionToClipboard();
}

void CEditorHandler::PasteFromClipboard()
{
    if (!HasRenderTree())
        POBJ_INTERNAL_ERROR();
    // Read-only mode ignores the paste quietly, whereas a missing render tree is an internal
    // error.
    if (staticConfig->IsInReadOnlyMode())
        return;
    system->DragDropSystem()->PasteFromClipboard();
}

bool CEditorHandler::CanPasteFromClipboard() const
{
    return HasRenderTree() && system->DragDropSystem()->CanPasteFromClipboard();
}

void CEditorHandler::GetCurrentSymbolRecognitionVariantsAndImageInfo(CEditorStringArray& variants, CEditorSymbolImageInfo* info) const
{
    if (!HasRenderTree())
        return;
    CGetSymbolRecognitionInfoCommand command(&system->SelectionSystem()->Range(), info);
    if (!command.Execute(system->Tree()))
        return;
    // Cleared only once the command has succeeded, so a failed query leaves the caller's list as
    // it was.
    variants.DeleteAll();
    for (int i = 0; i < command.RecognitionVariants().Size(); i++)
        variants.Add(command.RecognitionVariants()[i]);
}

void CEditorHandler::ApplyRecognitionVariant(const PObj::CUnicodeString& variant, const PObj::CUnicodeString& font)
{
    // The variant must not be empty because its first character is what gets applied: "ab" applies
    // "a".
    if (!HasRenderTree() || staticConfig->IsInReadOnlyMode() || variant.IsEmpty())
        POBJ_INTERNAL_ERROR();
    {
        // The block closes the undo group before the controllers are updated, so the group spans
        // just the command.
        CSelectionUndoStackGroup group(system.get(), undoStack.Ptr());
        CApplySymbolRecognitionVariantCommand command(&system->SelectionSystem()->Range(), variant[0], font);
        if (!command.Execute(system->Tree()))
            POBJ_INTERNAL_ERROR();
    }
    system->UpdateControllers(true);
}

bool CEditorHandler::IsPointInRunningTitle(const PObj::CPoint& point) const
{
    if (!HasRenderTree())
        return false;
    // The point goes from window to view to render coordinates, the ones the command is given.
    const PObj::CPoint view = system->ViewportSystem()->WindowToView(point);
    CIsPointInRunningTitleCommand command(system->ScaleSystem()->VisibleToRender(view));
    return command.Execute(system->Tree());
}

// --- drag and drop ----------------------------------------------------------------------------------

namespace {

// How far the pointer moves with the button held before a press in the selection drags it.
constexpr int DragDistance = 4;
constexpr unsigned FlagShift = 4;

// The plain text a drag carries (none when it carries no text, or only characters the editor
// drops).
CDropData DropDataOf(NSDraggingInfo* info)
{
    CDropData data;
    NSPasteboard* pasteboard = info ? info->draggingPasteboard() : nullptr;
    NSRef<NSData> bytes = pasteboard ? pasteboard->dataForType(NSPasteboardTypeString) : nullptr;
    if (bytes && bytes->length() > 0) {
        // The length is passed explicitly because NSData bytes carry no terminating zero.
        data.Text = CDragDropSystem::TextFromOutside(std::string(static_cast<const char*>(bytes->bytes()), bytes->length()));
        // Judged after the conversion, so text whose characters are all dropped counts as no text.
        data.HasText = !data.Text.IsEmpty();
    }
    return data;
}

// A drag that does not allow a move is a copy, as with Control held.
unsigned KeysOf(NSDraggingInfo* info)
{
    // A source that offers only copy gives KS_Control; one that offers copy and move gives 0. The
    // callers have already ruled out a null info.
    return (info->draggingSourceOperationMask() & NSDragOperationMove) != 0 ? 0u : static_cast<unsigned>(CDragDropSystem::KS_Control);
}

}  // namespace

PObj::CPoint CEditorHandler::dragViewPoint(NSDraggingInfo* info) const
{
    // A null source view means window coordinates, which is what draggingLocation returns. The
    // casts below cut fractions, so 12.7 becomes 12.
    const NSPoint at = frame.GetNSView()->convertPointFromView(info->draggingLocation(), nullptr);
    return system->ViewportSystem()->WindowToView(PObj::CPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
}

NSDragOperation CEditorHandler::OnDragOver(NSDraggingInfo* info)
{
    if (!HasRenderTree() || info == nullptr)
        return NSDragOperationNone;
    const CDropData data = DropDataOf(info);
    const unsigned keys = KeysOf(info);
    CDragDropSystem* drops = system->DragDropSystem();
    if (!drops->OnDragOver(data.HasText ? &data : nullptr, keys, dragViewPoint(info)))
        return NSDragOperationNone;
    // Move is reported just for an inside drag whose source allows it; text from elsewhere shows
    // as a copy even when its source offers a move.
    return drops->IsInsideDragDrop() && keys == 0 ? NSDragOperationMove : NSDragOperationCopy;
}

void CEditorHandler::OnDragLeave()
{
    if (HasRenderTree())
        system->DragDropSystem()->OnDragLeave();
}

bool CEditorHandler::OnDrop(NSDraggingInfo* info)
{
    if (!HasRenderTree() || info == nullptr)
        return false;
    const CDropData data = DropDataOf(info);
    const int effect = system->DragDropSystem()->OnDrop(data.HasText ? &data : nullptr, KeysOf(info), dragViewPoint(info));
    // The window takes the keyboard focus only when the drop had an effect.
    if (effect != CDragDropSystem::DE_None)
        frame.SetFocus();
    return effect != CDragDropSystem::DE_None;
}

bool CEditorHandler::beginDragPress(unsigned int flags, const PObj::CPoint& point)
{
    // replayingPress lets the press that endDragPress repeats pass through; otherwise it would be
    // held back again and the caret never placed.
    if (replayingPress || (flags & FlagShift) != 0 || settings->IsInRedactionMode() || !system->ViewportSystem()->IsWindowInScreen(point))
        return false;
    const CEditorRange& range = system->SelectionSystem()->Range();
    // A bare caret is a set but empty range and has nothing to drag.
    if (!range.IsSet() || range.IsEmpty() || !system->SelectionSystem()->IsPointInsideSelection(system->ViewportSystem()->WindowToView(point)))
        return false;
    dragPending = true;
    dragPress = point;
    frame.SetCapture();  // the moves reach the view wherever the pointer goes
    dragPressFlags = flags;
    return true;
}

bool CEditorHandler::dragPressMoved(const PObj::CPoint& point)
{
    if (!dragPending)
        return false;
    // Each axis is measured alone and the limit is included: from a press at (100, 100), a move to
    // (104, 96) still waits, while (105, 100) starts the drag.
    if (std::abs(point.x - dragPress.x) <= DragDistance && std::abs(point.y - dragPress.y) <= DragDistance)
        return true;
    // Cleared before the drag runs, so an event served meanwhile neither starts a second drag nor
    // replays the press.
    dragPending = false;
    ReleaseCapture();
    CView* shown = frame.GetNSView();
    if (shown == nullptr)
        return true;
    system->DragDropSystem()->DoDragDrop([&](const PObj::CUnicodeString& text, const std::string& rtf) {
        NSAutoreleasePool pool;
        NSRef<NSPasteboard> pasteboard = NSMake<NSPasteboard>();
        const PObj::CString utf8 = text.CreateString(PObj::CP_UTF8);
        // The text is offered both plain and as RTF, so a target that reads only plain text, as
        // DropDataOf does, can take it.
        pasteboard->setString(NSStr(std::string(utf8.Ptr(), static_cast<size_t>(utf8.Length()))), NSPasteboardTypeString);
        pasteboard->setData(NSData::dataWithBytes(rtf.data(), rtf.size()), NSPasteboardTypeRTF);
        // The drag starts from the point of the press, not from where the pointer crossed the
        // limit.
        const NSPoint at = NSMakePoint(dragPress.x, dragPress.y);
        return static_cast<int>(shown->dragPasteboard(pasteboard.get(), at, NSDragOperationCopy | NSDragOperationMove));
    });
    return true;
}

bool CEditorHandler::endDragPress(unsigned int, const PObj::CPoint&)
{
    if (!dragPending)
        return false;
    // Let go without a drag: the press places the caret as any click does.
    dragPending = false;
    ReleaseCapture();
    replayingPress = true;
    try {
        // The stored flags and point are used, not those of the release, which may lie a few
        // pixels away.
        OnLButtonDown(dragPressFlags, dragPress);
    } catch (...) {
        // Reset on failure too; left set, it would stop beginDragPress from ever holding back a
        // press again.
        replayingPress = false;
        throw;
    }
    replayingPress = false;
    return false;
}
