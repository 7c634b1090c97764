// The dialog in which the user edits a hyperlink of the text editor: the text shown for the link
// and its address, whose scheme follows the link type (internet, file or e-mail).
#pragma once

#include "Engine/Text.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Wemu/Dialog.h"

class IEditorView;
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

class PELM_EXPORT CEditHyperlinkDialog : public CDialog {
public:
    // A null editor view is an internal error.
    CEditHyperlinkDialog(IEditorView* editorView, const PObj::CUnicodeString& displayText,
                         const PObj::CUnicodeString& address, bool editableText);
    ~CEditHyperlinkDialog() override;

    // The dialog's window and its data exchange are not offered: each raises an internal error.
    bool OnInitDialog(HWND window) override;
    void DoDataExchange(void* exchange) override;
    void DoUpdateUI() override;
    void OnOK() override;
    void Create(WEMU::CWindow* parent);
    void OnBrowse();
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

    // The tables of schemes and link types; values outside them are internal errors.
    static THyperlinkScheme getDefaultScheme(TLinkType type);
    static PObj::CUnicodeString getSchemePrefix(THyperlinkScheme scheme);
    static TLinkType getLinkType(THyperlinkScheme scheme);
    THyperlinkScheme getCurrentScheme() const;

private:
    void initAddress();
    TLinkType getCurrentLinkType();
    PObj::CUnicodeString getAddress();
    void setAddress(const PObj::CUnicodeString& value);

    TLinkType linkType;
    PObj::CUnicodeString displayText;
    PObj::CUnicodeString address;
    PObj::CPtr<IHyperlink> hyperlink;
    bool editableText;
    IEditorView* editorView;  // not owned
};
