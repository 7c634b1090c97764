// The hyperlink dialog's data and address rules.
#include "EditHyperlinkDialog.h"

#include "PObj/Core.h"

CEditHyperlinkDialog::CEditHyperlinkDialog(IEditorView* view, const PObj::CUnicodeString& text,
                                           const PObj::CUnicodeString& givenAddress, bool editable)
    : linkType(LT_Internet), displayText(text), address(givenAddress), editableText(editable), editorView(view)
{
    if (editorView == nullptr)
        POBJ_INTERNAL_ERROR();
    hyperlink = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
    initAddress();
}

CEditHyperlinkDialog::~CEditHyperlinkDialog() = default;

void CEditHyperlinkDialog::initAddress()
{
    if (!address.IsEmpty())
        return;
    if (hyperlink->RecognizeScheme(displayText, 0) != HS_None)
        address = displayText;
    else
        address = getSchemePrefix(getDefaultScheme(linkType));
}

THyperlinkScheme CEditHyperlinkDialog::getDefaultScheme(TLinkType type)
{
    switch (type) {
    case LT_Internet:
        return HS_Http;
    case LT_File:
        return HS_File;
    case LT_EMail:
        return HS_MailTo;
    }
    POBJ_INTERNAL_ERROR();
    return HS_None;
}

PObj::CUnicodeString CEditHyperlinkDialog::getSchemePrefix(THyperlinkScheme scheme)
{
    switch (scheme) {
    case HS_None:
        return PObj::CUnicodeString();
    case HS_Ftp:
        return L"ftp://";
    case HS_Gopher:
        return L"gopher://";
    case HS_Http:
        return L"http://";
    case HS_Https:
        return L"https://";
    case HS_File:
        return L"file://";
    case HS_News:
        return L"news:";
    case HS_MailTo:
        return L"mailto:";
    }
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

TLinkType CEditHyperlinkDialog::getLinkType(THyperlinkScheme scheme)
{
    switch (scheme) {
    case HS_Ftp:
    case HS_Gopher:
    case HS_Http:
    case HS_Https:
    case HS_News:
        return LT_Internet;
    case HS_File:
        return LT_File;
    case HS_MailTo:
        return LT_EMail;
    case HS_None:
        break;
    }
    POBJ_INTERNAL_ERROR();
    return LT_Internet;
}

THyperlinkScheme CEditHyperlinkDialog::getCurrentScheme() const
{
    return static_cast<THyperlinkScheme>(hyperlink->GetScheme());
}

void CEditHyperlinkDialog::setAddressPrefix()
{
    THyperlinkScheme scheme = getCurrentScheme();
    if (scheme == HS_None || getLinkType(scheme) != linkType)
        scheme = getDefaultScheme(linkType);
    setAddress(getSchemePrefix(scheme));
}

void CEditHyperlinkDialog::OnLinkChanged()
{
    const PObj::CUnicodeString typed = getAddress();
    hyperlink->SetAddress(typed);
    THyperlinkScheme scheme = static_cast<THyperlinkScheme>(hyperlink->RecognizeScheme(typed, 0));
    if (scheme == HS_None)
        scheme = getDefaultScheme(getCurrentLinkType());
    hyperlink->SetScheme(scheme);
}

// --- the window, which this platform does not offer ----------------------------------------------

void CEditHyperlinkDialog::Create(WEMU::CWindow*)
{
    POBJ_INTERNAL_ERROR();
}

bool CEditHyperlinkDialog::OnInitDialog(HWND)
{
    POBJ_INTERNAL_ERROR();
    return false;
}

void CEditHyperlinkDialog::DoUpdateUI()
{
    POBJ_INTERNAL_ERROR();
}

void CEditHyperlinkDialog::OnOK()
{
    POBJ_INTERNAL_ERROR();
}

void CEditHyperlinkDialog::DoDataExchange(void*)
{
    POBJ_INTERNAL_ERROR();
}

void CEditHyperlinkDialog::OnBrowse()
{
    POBJ_INTERNAL_ERROR();
}

void CEditHyperlinkDialog::OnActivate()
{
    POBJ_INTERNAL_ERROR();
}

TLinkType CEditHyperlinkDialog::getCurrentLinkType()
{
    POBJ_INTERNAL_ERROR();
    return linkType;
}

PObj::CUnicodeString CEditHyperlinkDialog::getAddress()
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

void CEditHyperlinkDialog::setAddress(const PObj::CUnicodeString&)
{
    POBJ_INTERNAL_ERROR();
}
