// The dialog in which the user edits a hyperlink of the text editor: the text shown for the link
// and its address, whose scheme follows the link type (internet, file or e-mail).
#pragma once

#include "Engine/Text.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Wemu/Dialog.h"

class IEditorView;
class NSButton;
class NSObject;
class NSPopUpButton;
class NSTextField;
class NSWindow;
namespace WEMU {
class CWindow;
}

enum TLinkType : int32_t {
    LT_Internet = 0,
    LT_File = 1,
    LT_EMail = 2,
};

enum THyperlinkScheme : int32_t {
    HS_None = 0,
    HS_Ftp = 2,
    HS_Gopher = 3,
    HS_Http = 4,
    HS_Https = 5,
    HS_File = 6,
    HS_News = 7,
    HS_MailTo = 8,
};

// The window holds the display text, the address, the link type, Browse (file links), OK and
// Cancel. OK takes the text and the address from the window; Cancel leaves them as they were.
class PELM_EXPORT CEditHyperlinkDialog : public CDialog {
public:
    // A null editor view is an internal error.
    CEditHyperlinkDialog(IEditorView* editorView, const PObj::CUnicodeString& displayText,
                         const PObj::CUnicodeString& address, bool editableText);
    ~CEditHyperlinkDialog() override;

    // Fills the controls from the members.
    bool OnInitDialog(HWND window) override;
    // Takes the display text, the address and the link type from the controls.
    void DoDataExchange(void* exchange) override;
    // Browse is offered for file links only.
    void DoUpdateUI() override;
    // Takes the controls' values and ends the dialog with 1.
    void OnOK() override;
    // Ends the dialog with 0, the members as they were.
    void OnCancel();
    // Makes the window (the parent is not used: the dialog is application-modal).
    void Create(WEMU::CWindow* parent);
    // Creates the window when needed and runs it modally; 1 for OK, 0 for Cancel.
    int DoModal();
    // Chooses a file for a file link; the address becomes its "file://" address.
    void OnBrowse();
    // Another link type was chosen: the address prefix follows it.
    void OnActivate();
    // The address typed changed: its scheme, or the default one of the link type, becomes the link's.
    void OnLinkChanged();
    // The address becomes the prefix of the link's scheme, or of the link type's default scheme
    // when the link's scheme is none or of another link type.
    void setAddressPrefix();

    const PObj::CUnicodeString& GetDisplayText() const { return displayText; }
    const PObj::CUnicodeString& GetAddress() const { return address; }
    TLinkType GetLinkType() const { return linkType; }
    bool IsTextEditable() const { return editableText; }
    IHyperlink* GetHyperlink() const { return hyperlink.Ptr(); }
    // The window and its controls; null before Create.
    NSWindow* GetWindow() const;
    NSTextField* GetTextField() const;
    NSTextField* GetAddressField() const;
    NSPopUpButton* GetLinkTypeButton() const;
    NSButton* GetBrowseButton() const;
    NSButton* GetOKButton() const;
    NSButton* GetCancelButton() const;

    // The tables of schemes and link types; values outside them are internal errors.
    static THyperlinkScheme getDefaultScheme(TLinkType type);
    static PObj::CUnicodeString getSchemePrefix(THyperlinkScheme scheme);
    static TLinkType getLinkType(THyperlinkScheme scheme);
    THyperlinkScheme getCurrentScheme() const;

private:
    struct CControls;

    void initAddress();
    void close(int code);
    // The window's values, or the members before there is a window.
    TLinkType getCurrentLinkType();
    PObj::CUnicodeString getAddress();
    void setAddress(const PObj::CUnicodeString& value);

    TLinkType linkType;
    PObj::CUnicodeString displayText;
    PObj::CUnicodeString address;
    PObj::CPtr<IHyperlink> hyperlink;
    bool editableText;
    IEditorView* editorView;  // not owned
    CControls* controls = nullptr;
};
