// What the editor knows of the hyperlink at the selection, and the view's hyperlink operations over
// it: make or edit a link through the hyperlink dialog, remove it, follow it.
#pragma once

#include <cstdint>

#include "Engine/Text.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/Editor/RenderSystem.h"

namespace WEMU {
class CWindow;
}

// The link data of the selection. A new record is empty and not valid.
struct PELM_EXPORT CHyperlinkManagerParams {
    enum : uint32_t {
        F_Valid = 0x1,     // the data may be used
        F_HasLink = 0x2,   // the range holds a hyperlink
        F_External = 0x4,  // that hyperlink is not an internal one: it has an address to open
        F_Complex = 0x8    // the range holds a character no link text may hold (line breaks, objects)
    };
    uint32_t Flags = 0;
    PObj::CUnicodeString Address;
    PObj::CPtr<TextRendering::IRenderedParagraph> Paragraph;
    int Start = 0;
    int Length = 0;

    bool Has(uint32_t flag) const { return (Flags & flag) != 0; }
    bool IsValid() const { return Has(F_Valid); }
};

class PELM_EXPORT CHyperlinkManager {
public:
    // A second Create or a null render system is an internal error.
    void Create(CRenderSystemX* system);
    // Detaches and forgets the data (the paragraph it holds goes with the tree).
    void Delete();
    bool IsCreated() const { return link.HasRenderSystem(); }

    // Fresh data of the selection; while a link is being edited the data stays as it is.
    void FillLinkData(const CHyperlinkManagerParams& data);
    void Invalidate();
    const CHyperlinkManagerParams& LinkData() const { return data; }
    bool IsEditing() const { return editing; }

    // A link may be made on the range (no link there yet) or the external link there edited, in a
    // paragraph that is not read-only.
    bool CanEditHyperlink() const;
    // Shows the hyperlink dialog over the parent; OK applies its text and address as one undo
    // step. An internal error when CanEditHyperlink is false.
    void EditHyperlink(WEMU::CWindow* parent);
    bool CanRemoveHyperlink() const;
    // One undo step; an internal error when CanRemoveHyperlink is false.
    void RemoveHyperlink();
    // Only a web link (http or https) is ever opened; other addresses are shown, never followed.
    bool CanGoToLink() const;
    // Opens the link in the user's browser; nothing when CanGoToLink is false.
    void GoToLink();

    // The address given to the range, one undo step (an empty address clears a link there).
    void setLink(const PObj::CUnicodeString& address);
    // The range's text replaced by a link text with the address (none: plain text), one undo step.
    void replaceLink(const PObj::CUnicodeString& text, const PObj::CUnicodeString& address);

private:
    // The text the range's first character's parameters give the new text, one paragraph.
    PObj::CPtr<IAbstractText> createReplacingText(const PObj::CUnicodeString& text, const PObj::CUnicodeString& address) const;
    bool isParagraphEditable() const;

    CRenderSystemLink link;
    CHyperlinkManagerParams data;
    bool editing = false;
};
