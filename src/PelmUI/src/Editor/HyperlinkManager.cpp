// The hyperlink at the selection: the query that finds it over the item tree, and the manager that
// keeps it and makes, edits, removes and follows links for the editor view.
#include "PelmUI/Editor/HyperlinkManager.h"

#include <algorithm>

#include "Dialogs/EditHyperlinkDialog.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "PelmUI/Editor/SelectionUndo.h"
#include "ShellTools/TextSupport.h"
#include "Toolset/Web/InternetLinkTools.h"
#include "../RegisteredMessage.h"

namespace {

const PObj::CMessage MSG_PU_HYPERLINK_DIALOG_COMPLEX_LINK =
    PelmUIMessages::Registered(L"MSG_PU_HYPERLINK_DIALOG_COMPLEX_LINK", L"<<Selection in Document>>");

constexpr int InternalLink = 1;

// Characters no link text may hold: line feed, line separator, object replacement, not sign.
bool isSymbolForbidden(wchar_t c) { return c == 0x000A || c == 0x2028 || c == 0xFFFC || c == 0x00AC; }

// The edits of one link change: a group on the view's stack with the selection recorded first, so
// that one undo takes the change back and puts the selection where it was.
class CLinkEditGroup {
public:
    // The group is opened in the initializer list, before the body records the selection, so the
    // record falls inside the group. The group lasts as long as this object, which must therefore
    // stay in scope until the edits are done.
    explicit CLinkEditGroup(CRenderSystemX* system) : group(system, system->UndoStack()) { system->CreateSelectionUndoEvent(); }

private:
    CSelectionUndoStackGroup group;
};

}  // namespace

// --- the query ---------------------------------------------------------------------------------------

bool CGetHyperlinkInfoCommand::BeforeExecute(CEditorItem*)
{
    // Separates the first paragraph of a walk from the later ones, so it has to be false when the
    // walk starts.
    found = false;
    return true;
}

// Items other than paragraphs take the default path. The first paragraph fills the data; a further
// one only takes the valid flag away and leaves the other fields as they are.
bool CGetHyperlinkInfoCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* paragraph = dynamic_cast<CEditorParagraph*>(item);
    if (paragraph == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    if (found) {
        // The selection reaches a second paragraph: no link text can span it.
        data.Flags &= ~CHyperlinkManagerParams::F_Valid;
        return true;
    }
    int start = 0, count = 0;
    getHyperlinkBounds(paragraph, start, count);
    fillHyperlinkParams(paragraph, start, count);
    found = true;
    return true;
}

// The range in the paragraph; a caret gives the link over its character, else its word.
void CGetHyperlinkInfoCommand::getHyperlinkBounds(CEditorParagraph* paragraph, int& start, int& count) const
{
    // A caret outside both a link and a word keeps a length of 0, which is still a valid place for
    // a new link.
    paragraph->GetRangeBounds(GetLocalRange(), start, count);
    if (count != 0)
        return;
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    int linkStart = 0, linkEnd = 0;
    // The caret may stand behind the last character, where there is no character to ask for a
    // link.
    if (start < rendered->GetLength() && rendered->GetHyperlink(start) && rendered->GetHyperlinkRange(start, linkStart, linkEnd)) {
        // The end of the link is exclusive: a link from 4 to 9 gives start 4 and count 5.
        start = linkStart;
        count = linkEnd - linkStart;
        return;
    }
    int wordStart = 0, wordLength = 0;
    // The caret has to be on a character of the word. A word at 4 with length 5 accepts positions
    // 4 to 8, but not 9 just behind it.
    if (paragraph->GetWordBounds(start, wordStart, wordLength) && wordStart <= start && start < wordStart + wordLength) {
        start = wordStart;
        count = wordLength;
    }
}

// Scans the range for links and forbidden characters, and widens it to the full link when it
// touches one. Address, position and paragraph are stored only at the end, so a range that is
// turned down leaves the earlier values there with the valid flag off.
void CGetHyperlinkInfoCommand::fillHyperlinkParams(CEditorParagraph* paragraph, int start, int count)
{
    TextRendering::IRenderedParagraph* rendered = paragraph->Paragraph();
    const PObj::CUnicodeString text = rendered->GetText();
    const int length = text.Length();
    // A position outside the text reads as a null character, which is not forbidden, so a range
    // that runs past the text does not become complex by that.
    auto charAt = [&](int p) { return p >= 0 && p < length ? text[p] : L'\0'; };
    PObj::CUnicodeString address;
    bool allForbidden = true;
    int p = start;
    while (p < start + count) {
        if (isSymbolForbidden(charAt(p)))
            data.Flags |= CHyperlinkManagerParams::F_Complex;
        else
            allForbidden = false;
        PObj::CPtr<IHyperlink> hyperlink = p < length ? rendered->GetHyperlink(p) : PObj::CPtr<IHyperlink>();
        int linkStart = 0, linkEnd = 0;
        if (!hyperlink || !rendered->GetHyperlinkRange(p, linkStart, linkEnd)) {
            p++;
            continue;
        }
        // F_HasLink doubles as the mark that this scan has already met a link; one change can deal
        // with one link only.
        if (data.Has(CHyperlinkManagerParams::F_HasLink)) {
            data.Flags &= ~CHyperlinkManagerParams::F_Valid;  // a second link
            return;
        }
        data.Flags |= CHyperlinkManagerParams::F_HasLink;
        if (hyperlink->GetKind() != InternalLink)
            data.Flags |= CHyperlinkManagerParams::F_External;
        else
            data.Flags &= ~CHyperlinkManagerParams::F_External;
        address = hyperlink->GetAddress();
        if (address.IsEmpty())
            POBJ_INTERNAL_ERROR();
        // Checks the full link, including the parts outside the selection, since those become part
        // of the range.
        for (int q = linkStart; q < linkEnd; q++)
            if (isSymbolForbidden(charAt(q)))
                data.Flags |= CHyperlinkManagerParams::F_Complex;
        // Continues behind the link, and at least one character on. For a selection from 6 to 10
        // inside a link from 4 to 12, p becomes 12, start 4 and count 8, and the loop ends.
        p = std::max(linkEnd, p + 1);
        const int end = std::max(linkEnd, start + count);
        start = std::min(linkStart, start);
        count = end - start;
    }
    // A complex range is turned down only if the scan met no allowed character. A lone object
    // replacement character is invalid; the same character after a letter is valid but complex. An
    // empty range never becomes complex and stays valid.
    const bool valid = !(data.Has(CHyperlinkManagerParams::F_Complex) && allForbidden);
    if (!valid) {
        data.Flags &= ~CHyperlinkManagerParams::F_Valid;
        return;
    }
    data.Flags |= CHyperlinkManagerParams::F_Valid;
    data.Address = address;
    data.Start = start;
    data.Length = count;
    data.Paragraph = rendered;
}

// --- the manager -------------------------------------------------------------------------------------

void CHyperlinkManager::Create(CRenderSystemX* system) { link.AttachRenderSystemLink(system); }

// Resets the data as well, so the paragraph it points to is let go together with the render
// system.
void CHyperlinkManager::Delete()
{
    data = CHyperlinkManagerParams();
    link.DetachRenderSystemLink();
}

// While the dialog is open the stored range must stay put, because setLink and replaceLink use it
// after the dialog closes.
void CHyperlinkManager::FillLinkData(const CHyperlinkManagerParams& value)
{
    if (!editing)
        data = value;
}

// Only the flag is cleared, but the Can queries all test it first, so the rest of the data is no
// longer used.
void CHyperlinkManager::Invalidate()
{
    if (!editing)
        data.Flags &= ~CHyperlinkManagerParams::F_Valid;
}

bool CHyperlinkManager::isParagraphEditable() const { return data.Paragraph && !data.Paragraph->IsReadOnly(); }

// The flags must agree: both set means an external link to edit, neither set means a new link to
// make. An internal link has F_HasLink without F_External and is refused.
bool CHyperlinkManager::CanEditHyperlink() const
{
    if (!data.IsValid())
        return false;
    const bool hasLink = data.Has(CHyperlinkManagerParams::F_HasLink), external = data.Has(CHyperlinkManagerParams::F_External);
    return hasLink == external && isParagraphEditable();
}

// Unlike editing, removal also accepts internal links.
bool CHyperlinkManager::CanRemoveHyperlink() const
{
    return data.IsValid() && data.Has(CHyperlinkManagerParams::F_HasLink) && isParagraphEditable();
}

// Does not ask whether the paragraph can be edited, so links in read-only text can be followed
// too.
bool CHyperlinkManager::CanGoToLink() const
{
    return data.IsValid() && data.Has(CHyperlinkManagerParams::F_HasLink) && data.Has(CHyperlinkManagerParams::F_External) &&
           InternetLinkTools::IsWebLink(data.Address);
}

void CHyperlinkManager::GoToLink()
{
    if (CanGoToLink())
        InternetLinkTools::OpenBrowser(data.Address);
}

void CHyperlinkManager::RemoveHyperlink()
{
    if (!CanRemoveHyperlink()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    {
        CLinkEditGroup group(link.RenderSystem());
        data.Paragraph->SetHyperlink(data.Start, data.Length, nullptr);
    }
    // The stored data still describes the link just removed, so it must be found anew before
    // another command may use it.
    data.Flags &= ~CHyperlinkManagerParams::F_Valid;
}

// Runs the dialog on the stored range and then either changes the address alone or replaces the
// text as well. Callers must ask CanEditHyperlink first.
void CHyperlinkManager::EditHyperlink(WEMU::CWindow* parent)
{
    if (!CanEditHyperlink()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CRenderSystemX* system = link.RenderSystem();
    {
        // Selection changes while the dialog runs leave the data of the range being edited.
        struct CEditingMark {
            // The mark is cleared by the destructor, so it also goes when the dialog is cancelled
            // or an exception leaves the block.
            explicit CEditingMark(bool& mark) : mark(mark) { mark = true; }
            ~CEditingMark() { mark = false; }
            bool& mark;
        } mark(editing);
        const bool complex = data.Has(CHyperlinkManagerParams::F_Complex);
        // A complex range cannot be shown as plain text, so the dialog gets a fixed phrase
        // instead, and the range's text is never replaced.
        const PObj::CUnicodeString linkText =
            complex ? MSG_PU_HYPERLINK_DIALOG_COMPLEX_LINK.Text() : data.Paragraph->GetText().Mid(data.Start, data.Length);
        CEditHyperlinkDialog dialog(system->EditorView(), linkText, data.Address, !complex);
        dialog.Create(parent);
        // Any result but 1 leaves the document as it is and also skips the update at the end.
        if (dialog.DoModal() != 1)
            return;
        // A text left as it was, or emptied, keeps the range's text: only the address changes.
        const PObj::CUnicodeString& text = dialog.GetDisplayText();
        if (complex || text.IsEmpty() || text == linkText)
            setLink(dialog.GetAddress());
        else
            replaceLink(text, dialog.GetAddress());
    }
    // Stands after the block on purpose: the editing mark is gone by now, so FillLinkData and
    // Invalidate take effect again.
    system->updateLinkController();
}

// Puts the address on the stored range and leaves its characters alone. An empty address removes
// the link that is there.
void CHyperlinkManager::setLink(const PObj::CUnicodeString& address)
{
    if (!data.IsValid() || !data.Paragraph) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    TextRendering::IRenderedParagraph* paragraph = data.Paragraph;
    if (address.IsEmpty()) {
        // No address, no link: one there goes, none is made.
        if (data.Has(CHyperlinkManagerParams::F_HasLink)) {
            CLinkEditGroup group(link.RenderSystem());
            paragraph->SetHyperlink(data.Start, data.Length, nullptr);
        }
        return;
    }
    if (data.Length == 0)
        return;  // nothing to carry the link
    PObj::CPtr<IHyperlink> made = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
    made->SetKindFromAddress(address);
    made->SetAddress(address);
    bool flag = true;
    int oldStart = 0, oldEnd = 0;
    PObj::CPtr<IHyperlink> old = paragraph->GetHyperlink(data.Start);
    // The old link's flag is kept only if that link covers exactly the stored range, for example a
    // link from 4 to 9 with Start 4 and Length 5. Otherwise the new link gets true.
    if (old && paragraph->GetHyperlinkRange(data.Start, oldStart, oldEnd) && oldStart == data.Start && oldEnd - oldStart == data.Length)
        flag = old->GetFlag();
    made->SetFlag(flag);
    // Opened only after the early returns, so a call that changes nothing leaves no empty group on
    // the undo stack.
    CLinkEditGroup group(link.RenderSystem());
    paragraph->SetHyperlink(data.Start, data.Length, made);
}

// Builds the new text with the character parameters found at the start of the old range, so that
// it takes on the look of what it replaces. With an empty address the text carries no link.
PObj::CPtr<IAbstractText> CHyperlinkManager::createReplacingText(const PObj::CUnicodeString& text, const PObj::CUnicodeString& address) const
{
    if (text.IsEmpty() && !address.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return {};
    }
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(TextSupport::CharParamsClass);
    data.Paragraph->GetCharParams(data.Start, params);
    TextSupport::ResetRecAttributes(params);
    PObj::CPtr<IAbstractText> made = TextSupport::CreateText(text, params);
    if (!address.IsEmpty()) {
        // The link is set on paragraph 0 over its full length, so the text must not have split
        // into several paragraphs.
        if (made->GetParagraphsCount() != 1) {
            POBJ_INTERNAL_ERROR();
            return {};
        }
        PObj::CPtr<IHyperlink> hyperlink = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
        hyperlink->SetKindFromAddress(address);
        hyperlink->SetAddress(address);
        hyperlink->SetFlag(true);
        IAbstractTextParagraph* only = made->GetParagraph(0);
        only->SetHyperlink(0, only->GetLength(), hyperlink);
    }
    return made;
}

// Makes the replacement and does the checks before the undo group is opened, so a refused call
// leaves neither an edit nor an undo step.
void CHyperlinkManager::replaceLink(const PObj::CUnicodeString& text, const PObj::CUnicodeString& address)
{
    if (!data.IsValid() || !data.Paragraph) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<IAbstractText> replacing = createReplacingText(text, address);
    // One paragraph without a paragraph break.
    if (!replacing || replacing->GetParagraphsCount() != 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    TextRendering::IRenderedParagraph* paragraph = data.Paragraph;
    const bool hadText = paragraph->GetLength() > 1;  // more than its paragraph end
    // A paragraph with nothing but its end can only take an insertion at 0.
    if (!hadText && (data.Start != 0 || data.Length != 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CLinkEditGroup group(link.RenderSystem());
    // The new text goes in behind the old one, which keeps the old offsets valid for the deletion
    // below. To replace five characters at 4, the text is inserted at 9, then 4 to 8 are deleted
    // and the new text moves up to 4.
    const int at = data.Start + data.Length, inserted = replacing->GetParagraph(0)->GetLength();
    paragraph->InsertAbstractText(at, replacing);
    // A renderer that inserts the characters alone leaves the link to be set on them here.
    PObj::CPtr<IHyperlink> made = replacing->GetParagraph(0)->GetHyperlink(0);
    PObj::CPtr<IHyperlink> there = inserted > 0 ? paragraph->GetHyperlink(at) : PObj::CPtr<IHyperlink>();
    // Comparing the addresses avoids setting the link a second time when the insertion has brought
    // it along.
    if (made && inserted > 0 && (!there || there->GetAddress() != made->GetAddress()))
        paragraph->SetHyperlink(at, inserted, made);
    // Last of the steps, because deleting first would move the place where the new text is
    // inserted and checked.
    if (hadText && data.Length > 0)
        paragraph->DeleteChars(data.Start, data.Length);
}
