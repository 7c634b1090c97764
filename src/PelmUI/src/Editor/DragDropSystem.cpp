// Text dragged out of and dropped into the editor, the drop caret, and the clipboard: the selection
// goes out as text and RTF made by the engine's clipboard exporter; plain text comes in, cleaned,
// at the caret or the drop caret, as one undo step.
#include <algorithm>
#include <string>

#include "Cocoa/NSPasteboard.h"
#include "Engine/Batch.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/EditorItem.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/SelectionUndo.h"
#include "PObj/Guid.h"
#include "ShellTools/TextSupport.h"
#include "Wemu/Clipboard.h"
#include "Wemu/Gdi.h"
#include "Wemu/GdiWrappers.h"

namespace {

constexpr int ColorWindowText = 8;

PObj::CUnicodeString NewSourceIdentifier()
{
    GUID guid;
    if (CoCreateGuid(&guid) != 0)
        POBJ_INTERNAL_ERROR();
    wchar_t buffer[128] = {};
    // A GUID in text form takes 38 characters and a closing zero, so the buffer has room to spare;
    // StringFromGUID2 returns 0 when it does not fit.
    if (StringFromGUID2(guid, buffer, 128) <= 0 || buffer[0] == 0) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return PObj::CUnicodeString(buffer);
}

// The text flow and paragraph index of a paragraph item.
CEditorText* FlowOf(CEditorItem* paragraph, int& index)
{
    auto* flow = paragraph ? dynamic_cast<CEditorText*>(paragraph->Parent()) : nullptr;
    auto* item = dynamic_cast<CEditorParagraph*>(paragraph);
    // The index is -1 when the item is not a paragraph, does not stand in a text flow, or is not
    // found there. The flow is then null as well, so callers need to test just the result.
    index = flow && item ? flow->Text()->GetParagraphIndex(item->Paragraph()) : -1;
    return index >= 0 ? flow : nullptr;
}

}  // namespace

// --- drop caret ----------------------------------------------------------------------------------------

CUpdateFeedbackCursorCommand::CUpdateFeedbackCursorCommand(const PObj::CPoint& point, CFeedbackCursor* caret, const CScaleSystemX* scale)
    : CDefaultEditorCommand(DM_Point, point), caret(caret), scale(scale)
{
    if (caret == nullptr || scale == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool CUpdateFeedbackCursorCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    if (caret == nullptr || scale == nullptr || paragraph->GetLinesCount() == 0)
        return false;
    const int index = paragraph->FindLineIndexByPoint(GetPoint());
    PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(index);
    const int first = line->GetFirst();
    // HitTest counts from the start of the line, while the last acceptable position counts from
    // the start of the paragraph, hence the subtraction. With first 40, a last position of 58 and
    // a hit at 25, the offset is min(25, 18) = 18 and the caret goes to 58. A negative offset is
    // raised to 0 where it is used.
    const int offset = std::min(line->HitTest(GetPoint()), paragraph->GetLastAcceptableCursorPositionInLine(index) - first);
    PObj::CPoint baseline;
    TextRendering::CRenderedGlyphGroupHeight height;
    int direction = 0;
    line->GetCaretInfo(std::max(0, offset), baseline, height, direction);
    const PObj::CPoint at = scale->RenderToVisible(baseline);
    const int a = scale->RenderToVisible(height.Ascent()), h = scale->RenderToVisible(height.Height());
    PObj::CRect bar;
    // The bar is two units thick and spans the line height across the baseline. For at = (100,
    // 50), a = 12 and h = 16, the default is (99, 38, 101, 54), case 1 is (99, 46, 101, 62) with
    // the ascent on the other side, and cases 2 and 3 lie flat: (96, 49, 112, 51) and (88, 49,
    // 104, 51).
    switch (direction) {
    case 1: bar = PObj::CRect(at.x - 1, at.y + a - h, at.x + 1, at.y + a); break;
    case 2: bar = PObj::CRect(at.x + a - h, at.y - 1, at.x + a, at.y + 1); break;
    case 3: bar = PObj::CRect(at.x - a, at.y - 1, at.x - a + h, at.y + 1); break;
    default: bar = PObj::CRect(at.x - 1, at.y - a, at.x + 1, at.y - a + h); break;
    }
    caret->SetLocation(paragraph, first + std::max(0, offset));
    caret->SetRect(bar);
    return true;
}

// --- the system ----------------------------------------------------------------------------------------

CDragDropSystem::CDragDropSystem(CRenderSystemX* system, const CScaleSystemX* scale)
    : system(system), dropped(scale), sourceId(NewSourceIdentifier())
{
}

CDragDropSystem::~CDragDropSystem()
{
    if (insideDrag) {
        // The internal error throws, and an exception leaving a destructor would end the program,
        // so it is turned into a warning here.
        try {
            POBJ_INTERNAL_ERROR();  // destroyed during its own drag
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
}

// The caret is worked out afresh on each call and stays set only when the drop is allowed. The
// redraw runs in both cases, so that a caret shown earlier disappears when the pointer reaches a
// forbidden place. Null data gives false.
bool CDragDropSystem::OnDragOver(const CDropData* data, unsigned, const PObj::CPoint& point)
{
    feedback.Reset();
    bool allowed = false;
    if (data != nullptr && data->HasText && system->Tree() != nullptr) {
        CUpdateFeedbackCursorCommand command(system->ScaleSystem()->VisibleToRender(point), &feedback, system->ScaleSystem());
        if (system->ExecuteCommand(command) && feedback.IsSet())
            allowed = dropAllowed(data);
        if (!allowed)
            feedback.Reset();
    }
    redrawFeedback();
    return allowed;
}

bool CDragDropSystem::dropAllowed(const CDropData*)
{
    if (system->EditorStaticConfig()->IsInReadOnlyMode())
        return false;
    const CEditorRange& selection = system->SelectionSystem()->Range();
    // Text cannot be dropped into itself. The bar lies around the caret, so its centre is the
    // point to test.
    if (insideDrag && selection.IsSet() && !selection.IsEmpty()) {
        const PObj::CRect& bar = feedback.GetRect();
        const PObj::CPoint centre((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
        if (system->SelectionSystem()->IsPointInsideSelection(centre))
            return false;
    }
    // The casts compare the places as plain cursors, which is what the ends of the selection are.
    if (static_cast<const CEditorCursor&>(feedback) == selection.Anchor() || static_cast<const CEditorCursor&>(feedback) == selection.Cursor())
        return false;
    // The caret must stand in text the user may edit.
    CEditorRange at(system->ScaleSystem());
    at.SetLocation(feedback.GetItem(), feedback.GetIndex(), true, 3);
    CIsCursorInEditableTextCommand editable(&at);
    return system->ExecuteCommand(editable) && editable.IsInText();
}

void CDragDropSystem::OnDragLeave()
{
    if (system->Tree() == nullptr)
        return;
    feedback.Reset();
    redrawFeedback();
}

// previousFeedback is the caret last handed to the viewport for drawing. Both its rectangle and
// the new one are invalidated, the first to wipe the old bar and the second to show the new one;
// an unchanged caret costs no redraw.
void CDragDropSystem::redrawFeedback()
{
    if (feedback == previousFeedback)
        return;
    CViewportSystem* viewport = system->ViewportSystem();
    if (!previousFeedback.GetRect().IsRectEmpty())
        viewport->InvalidateRect(previousFeedback.GetRect());
    if (!feedback.GetRect().IsRectEmpty())
        viewport->InvalidateRect(feedback.GetRect());
    previousFeedback = feedback;
}

void CDragDropSystem::DrawFeedback(CGContext* context) const
{
    if (!feedback.IsSet() || feedback.GetRect().IsRectEmpty() || system->IsPrinting())
        return;
    WEMU::FillSolidRect(context, system->ViewportSystem()->ViewToWindow(feedback.GetRect()), GetSysColor(ColorWindowText));
}

int CDragDropSystem::OnDrop(const CDropData* data, unsigned keys, const PObj::CPoint& point)
{
    // The last position is checked again by the same rules as during the drag. This also guards
    // data, which may be null: the text below is read only after a true result.
    const bool allowed = OnDragOver(data, keys, point);
    // Copied first, because the reset clears the place where the text must go.
    CFeedbackCursor at = feedback;
    feedback.Reset();
    redrawFeedback();
    if (!allowed || !at.IsSet())
        return DE_None;
    const PObj::CUnicodeString text = CleanOutsideText(data->Text);
    if (text.IsEmpty())
        return DE_None;
    // Only a drag that began in this editor can move text, and holding Control turns it into a
    // copy. Text from elsewhere is copied.
    const bool move = insideDrag && (keys & KS_Control) == 0;
    system->RenderItemsNeedToRender();
    {
        // The group joins the insertion and the deletion into one undo step; it closes at the end
        // of this block, before the controllers are updated.
        CSelectionUndoStackGroup group(system, system->UndoStack());
        system->CreateSelectionUndoEvent();
        CEditorRange& selection = system->SelectionSystem()->Range();
        const CEditorRange source = selection;
        // The insertion comes before the deletion, so the dragged text is still in its place if
        // the insertion fails.
        if (!insertAt(at.GetItem(), at.GetIndex(), text))
            return DE_None;
        if (move && source.IsSet() && !source.IsEmpty()) {
            // The dragged text leaves its place; the dropped range follows the deletion.
            selection = source;
            CDeleteRangeCommnand deletion(&selection, false, system);
            system->ExecuteCommand(deletion);
        }
        selection.Anchor() = dropped.Anchor();
        selection.Cursor() = dropped.Cursor();
        selection.Invalidate();
    }
    system->UpdateControllers(true);
    movedInside = move;
    return move ? DE_Move : DE_Copy;
}

bool CDragDropSystem::insertAt(CEditorItem* paragraph, int position, const PObj::CUnicodeString& text)
{
    // The index is taken before the paste and serves after it to find the first and last paragraph
    // items of the inserted text.
    int index = -1;
    CEditorText* flow = FlowOf(paragraph, index);
    PObj::CPtr<IAbstractText> inserted = MakeAbstractText(text);
    if (flow == nullptr || inserted->GetParagraphsCount() == 0)
        return false;
    CEditorRange at(system->ScaleSystem());
    at.SetLocation(paragraph, position, true, 3);
    CPasteTextCommand paste(&at, inserted.Ptr(), true);
    if (!system->ExecuteCommand(paste))
        return false;
    const int count = inserted->GetParagraphsCount();
    const int last = inserted->GetParagraph(count - 1)->GetLength();
    CEditorParagraph* start = flow->ParagraphItem(index);
    CEditorParagraph* end = flow->ParagraphItem(index + count - 1);
    if (start == nullptr || end == nullptr)
        return false;
    dropped.Anchor().SetLocation(start, position);
    // A single paragraph ends inside the one it was put into: "xyz" at position 5 ends at 8. With
    // several, the end is counted in the last one: "ab", a line break and "cd" put at position 5
    // of paragraph 3 end at position 2 of paragraph 4.
    dropped.Cursor().SetLocation(end, count == 1 ? position + last : last);
    return true;
}

bool CDragDropSystem::InsertText(const PObj::CUnicodeString& outside)
{
    const PObj::CUnicodeString text = CleanOutsideText(outside);
    // Leaves before the undo group is opened, so text with nothing usable in it makes no undo step
    // and keeps the selection.
    if (text.IsEmpty() || system->Tree() == nullptr)
        return false;
    system->RenderItemsNeedToRender();
    bool inserted = false;
    {
        CSelectionUndoStackGroup group(system, system->UndoStack());
        CSelectionSystem* selection = system->SelectionSystem();
        system->CreateSelectionUndoEvent();
        if (!selection->Range().IsEmpty())
            selection->DeleteRange();
        // Read after the deletion, so that it is the caret that remains once the selected text is
        // gone.
        const CEditorCursor caret = selection->Range().Cursor();
        if (caret.IsSet() && selection->IsCursorInEditableText() && insertAt(caret.GetItem(), caret.GetIndex(), text)) {
            selection->Range().SetLocation(dropped.Cursor().GetItem(), dropped.Cursor().GetIndex(), true, 3);
            inserted = true;
        }
    }
    system->UpdateControllers(true);
    return inserted;
}

// --- dragging out --------------------------------------------------------------------------------------

bool CDragDropSystem::DoDragDrop(const TDragStarter& starter)
{
    PObj::CUnicodeString text;
    std::string rtf;
    if (insideDrag || !starter || !ExportSelection(text, rtf))
        return false;
    // Set while the starter runs, so that a drop arriving meanwhile is known as the editor's own
    // and may move the text. The starter therefore has to last until the drag is over.
    insideDrag = true;
    movedInside = false;
    try {
        starter(text, rtf);
    } catch (...) {
        // Left set after an exception, the flag would make DoDragDrop refuse later drags and
        // OnDrop treat outside text as a move.
        insideDrag = false;
        throw;
    }
    // Other programs get a copy: a move only moves inside this editor (done by the drop itself).
    insideDrag = false;
    return true;
}

// --- the clipboard ---------------------------------------------------------------------------------------

bool CDragDropSystem::ExportSelection(PObj::CUnicodeString& text, std::string& rtf) const
{
    if (system->Tree() == nullptr)
        return false;
    CCopyCommand copy(&system->SelectionSystem()->Range(), system->TextStorage());
    system->ExecuteCommand(copy);
    if (copy.GetParts().IsEmpty())
        return false;
    PObj::CPtr<IClipboardExporter> exporter = PObj::CreateObject<IClipboardExporter>(L"Engine::IClipboardExporter");
    exporter->Prepare(copy.GetParts(), system->Layout(), system->TextStorage());
    PObj::CArray<unsigned char> bytes;
    exporter->GetData(Engine::CEF_UnicodeText, bytes);
    std::wstring wide;
    // Two bytes make one UTF-16 unit, the low byte first: 0x41 0x00 is "A". A single byte left at
    // the end is ignored, and a zero unit ends the text.
    for (int i = 0; i + 1 < bytes.Size(); i += 2) {
        const wchar_t unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0)
            break;
        // Pairs of surrogates make one character.
        if (unit >= 0xDC00 && unit < 0xE000 && !wide.empty() && wide.back() >= 0xD800 && wide.back() < 0xDC00)
            wide.back() = static_cast<wchar_t>(0x10000 + ((wide.back() - 0xD800) << 10) + (unit - 0xDC00));
        else
            wide.push_back(unit);
    }
    text = PObj::CUnicodeString(wide.c_str(), static_cast<int>(wide.size()));
    exporter->GetData(Engine::CEF_RTF, bytes);
    // An empty array has no first element whose address could be taken.
    rtf.assign(reinterpret_cast<const char*>(bytes.Size() > 0 ? &bytes[0] : nullptr), static_cast<size_t>(bytes.Size()));
    while (!rtf.empty() && rtf.back() == '\0')
        rtf.pop_back();
    return true;
}

void CDragDropSystem::CopySelectionToClipboard() const
{
    PObj::CUnicodeString text;
    std::string rtf;
    // With nothing to export the clipboard keeps what it held.
    if (!ExportSelection(text, rtf))
        return;
    std::u16string utf16;
    for (int i = 0; i < text.Length(); i++) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        // Splits a character past U+FFFF into two units, the reverse of what ExportSelection does:
        // 0x1F600 less 0x10000 is 0xF600, whose upper part 0x3D gives D83D and lower part 0x200
        // gives DE00.
        if (c >= 0x10000) {
            utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            utf16.push_back(static_cast<char16_t>(c));
        }
    }
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, const_cast<char16_t*>(utf16.c_str()));
    SetClipboardData(CF_RTF_BYTES, const_cast<char*>(rtf.c_str()));
    CloseClipboard();
}

namespace {

// UTF-8 bytes of another program as characters; what is no UTF-8 becomes U+FFFD.
PObj::CUnicodeString DecodeUtf8(const std::string& bytes)
{
    std::wstring out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The lead byte tells how many bytes follow; -1 marks a byte that cannot begin a
        // character. For C3 A9 one byte follows, and the value is (0x03 << 6) | 0x29 = 0xE9.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool valid = extra >= 0 && i + static_cast<size_t>(extra) < bytes.size() + (extra == 0 ? 1 : 0);
        for (int k = 1; valid && k <= extra; k++) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are no UTF-8 either.
        static const uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
        // Least is indexed only for a valid sequence, when extra is 0 to 3. C0 80 decodes to 0,
        // below the 0x80 that two bytes must reach, and is refused.
        if (valid && (c < Least[extra] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF))
            valid = false;
        if (!valid) {
            out.push_back(0xFFFD);
            // Just one byte is skipped, so that a good character after a broken one is not lost:
            // E2 82 41 gives U+FFFD twice and then "A".
            i++;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i += static_cast<size_t>(extra) + 1;
    }
    return PObj::CUnicodeString(out.c_str(), static_cast<int>(out.size()));
}

// The plain text another program put on the pasteboard (empty when none).
PObj::CUnicodeString PasteboardText()
{
    NSAutoreleasePool pool;
    NSRef<NSData> data = NSPasteboard::generalPasteboard()->dataForType(NSPasteboardTypeString);
    if (!data || data->length() == 0)
        return PObj::CUnicodeString();
    // The bytes of NSData have no closing zero, so their length is passed along.
    return CDragDropSystem::TextFromOutside(std::string(static_cast<const char*>(data->bytes()), data->length()));
}

}  // namespace

void CDragDropSystem::PasteFromClipboard()
{
    const PObj::CUnicodeString text = PasteboardText();
    // The text is already cleaned here and InsertText cleans it once more, which changes nothing:
    // what the cleaning lets through passes it again.
    if (!text.IsEmpty())
        InsertText(text);
}

bool CDragDropSystem::CanPasteFromClipboard() const
{
    if (system->Tree() == nullptr || system->EditorStaticConfig()->IsInReadOnlyMode() ||
        !system->SelectionSystem()->IsCursorInEditableText())
        return false;
    // Asks for the cleaned text, so a pasteboard holding nothing but control characters does not
    // offer a paste.
    return !PasteboardText().IsEmpty();
}

// --- text from other programs ------------------------------------------------------------------------

PObj::CUnicodeString CDragDropSystem::TextFromOutside(const std::string& utf8)
{
    return CleanOutsideText(DecodeUtf8(utf8));
}

PObj::CUnicodeString CDragDropSystem::CleanOutsideText(const PObj::CUnicodeString& text)
{
    std::wstring clean;
    clean.reserve(static_cast<size_t>(text.Length()));
    for (int i = 0; i < text.Length(); i++) {
        // As an unsigned value, a negative wchar_t becomes a number past 0x10FFFF and is replaced
        // below instead of being dropped as a control character.
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (c == L'\t' || c == L'\r' || c == L'\n')
            clean.push_back(static_cast<wchar_t>(c));
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            continue;  // NUL and other controls
        else if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            clean.push_back(0xFFFD);
        else
            clean.push_back(static_cast<wchar_t>(c));
    }
    return PObj::CUnicodeString(clean.c_str(), static_cast<int>(clean.size()));
}

PObj::CPtr<IAbstractText> CDragDropSystem::MakeAbstractText(const PObj::CUnicodeString& text)
{
    PObj::CPtr<IAbstractText> made = PObj::CreateObject<IAbstractText>(TextSupport::AbstractTextClass);
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass);
    // The first paragraph is made before the loop, so empty text still gives one empty paragraph.
    IAbstractTextParagraph* paragraph = made->InsertParagraph(0);
    int length = 0;
    for (int i = 0; i < text.Length(); i++) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            // CR LF counts as one break, while a lone CR or LF is a break too. "a", CR, LF, "b"
            // makes two paragraphs, and a break at the end leaves an empty last one.
            if (c == L'\r' && i + 1 < text.Length() && text[i + 1] == L'\n')
                i++;
            paragraph = made->InsertParagraph(made->GetParagraphsCount());
            length = 0;
            continue;
        }
        paragraph->InsertChar(length++, c, params);
    }
    return made;
}
