// The hyperlink dialog's data and address rules.
#include "EditHyperlinkDialog.h"

#include "Cocoa/AppKit.h"
#include "Cocoa/NSSavePanel.h"
#include "PObj/Core.h"
#include "Toolset/Cocoa/StringConverters.h"

namespace {

const PObj::CMessage MSG_PU_HYPERLINK_ADDRESS(L"MSG_PU_HYPERLINK_ADDRESS");
const PObj::CMessage MSG_PU_HYPERLINK_BROWSE(L"MSG_PU_HYPERLINK_BROWSE");
const PObj::CMessage MSG_PU_HYPERLINK_CANCEL(L"MSG_PU_HYPERLINK_CANCEL");
const PObj::CMessage MSG_PU_HYPERLINK_EMAIL(L"MSG_PU_HYPERLINK_EMAIL");
const PObj::CMessage MSG_PU_HYPERLINK_FILE(L"MSG_PU_HYPERLINK_FILE");
const PObj::CMessage MSG_PU_HYPERLINK_INTERNET(L"MSG_PU_HYPERLINK_INTERNET");
const PObj::CMessage MSG_PU_HYPERLINK_LINK_TYPE(L"MSG_PU_HYPERLINK_LINK_TYPE");
const PObj::CMessage MSG_PU_HYPERLINK_OK(L"MSG_PU_HYPERLINK_OK");
const PObj::CMessage MSG_PU_HYPERLINK_TEXT(L"MSG_PU_HYPERLINK_TEXT");
const PObj::CMessage MSG_PU_HYPERLINK_TITLE(L"MSG_PU_HYPERLINK_TITLE");

// An owned string, so that the dialog needs no autorelease pool of its caller.
NSRef<NSString> text(const PObj::CUnicodeString& value)
{
    return CUnicodeStringConverter::initWithCUnicodeString(&value);
}

// The controls' actions, passed to the dialog.
class CHyperlinkDialogTarget : public NSObject {
public:
    explicit CHyperlinkDialogTarget(CEditHyperlinkDialog* dialog) : dialog(dialog) {}
    // The selectors listed here must match the branches of answerSelector; a new action needs an
    // entry in both.
    bool answersSelector(SEL s) const override
    {
        return sel_isEqual(s, "ok:") || sel_isEqual(s, "cancel:") || sel_isEqual(s, "browse:") ||
               sel_isEqual(s, "linkTypeChanged:") || sel_isEqual(s, "addressChanged:") || NSObject::answersSelector(s);
    }
    NSRef<NSObject> answerSelector(SEL s, NSObject* argument) override
    {
        if (sel_isEqual(s, "ok:"))
            dialog->OnOK();
        else if (sel_isEqual(s, "cancel:"))
            dialog->OnCancel();
        else if (sel_isEqual(s, "browse:"))
            dialog->OnBrowse();
        else if (sel_isEqual(s, "linkTypeChanged:"))
            dialog->OnActivate();
        else if (sel_isEqual(s, "addressChanged:"))
            dialog->OnLinkChanged();
        else
            return NSObject::answerSelector(s, argument);
        return nullptr;
    }

private:
    // Not owned. The dialog holds this target through its controls.
    CEditHyperlinkDialog* dialog;
};

}  // namespace

// The dialog's pointer to this struct is null until Create, and that null is how the other methods
// know that there is no window and that the members hold the values.
struct CEditHyperlinkDialog::CControls {
    NSRef<NSWindow> window;
    NSRef<CHyperlinkDialogTarget> target;
    NSRef<NSTextField> text;
    NSRef<NSTextField> address;
    NSRef<NSPopUpButton> linkType;
    NSRef<NSButton> browse;
    NSRef<NSButton> ok;
    NSRef<NSButton> cancel;
    // True while DoModal runs the window; close reads it to choose between stopping the modal loop
    // and just hiding the window.
    bool modal = false;
};

CEditHyperlinkDialog::CEditHyperlinkDialog(IEditorView* view, const PObj::CUnicodeString& text,
                                           const PObj::CUnicodeString& givenAddress, bool editable)
    : linkType(LT_Internet), displayText(text), address(givenAddress), editableText(editable), editorView(view)
{
    if (editorView == nullptr)
        POBJ_INTERNAL_ERROR();
    // The link must exist before initAddress, which asks it to recognize the display text.
    hyperlink = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
    initAddress();
}

CEditHyperlinkDialog::~CEditHyperlinkDialog()
{
    if (controls != nullptr && controls->window)
        controls->window->orderOut(nullptr);
    delete controls;
}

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

// Several schemes share LT_Internet, so getDefaultScheme does not undo this: HS_Https gives
// LT_Internet, which gives HS_Http. HS_None has no link type and is an internal error, so callers
// test for it first.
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
    // The scheme is set after the address, so the one chosen here is the one that stands. With no
    // recognized scheme the link type decides: under LT_EMail the link gets HS_MailTo.
    THyperlinkScheme scheme = static_cast<THyperlinkScheme>(hyperlink->RecognizeScheme(typed, 0));
    if (scheme == HS_None)
        scheme = getDefaultScheme(getCurrentLinkType());
    hyperlink->SetScheme(scheme);
}

// --- the window -----------------------------------------------------------------------------------

void CEditHyperlinkDialog::Create(WEMU::CWindow*)
{
    if (controls != nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    controls = new CControls;
    CControls& c = *controls;
    // The target comes before the controls, because the button helper below hands it to the
    // buttons it makes. Cocoa controls do not retain their target, so CControls has to keep it for
    // as long as they live.
    c.target = NSMake<CHyperlinkDialogTarget>(this);
    c.window = NSMake<NSPanel>(NSMakeRect(200, 200, 460, 170), NSTitledWindowMask | NSClosableWindowMask,
                                NSBackingStoreBuffered, false);
    c.window->setTitle(text(MSG_PU_HYPERLINK_TITLE.Text()).get());
    NSView* content = c.window->contentView();
    // Cocoa measures frames from the bottom left, so the row at 128 is the top one and the buttons
    // at 14 are the bottom one.
    auto label = [&](const PObj::CMessage& message, CGFloat y) {
        NSRef<NSTextField> made = NSMake<NSTextField>(NSMakeRect(12, y, 120, 22));
        made->setEditable(false);
        made->setStringValue(text(message.Text()).get());
        content->addSubview(made.get());
    };
    auto button = [&](const PObj::CMessage& message, NSRect frame, SEL action) {
        NSRef<NSButton> made = NSMake<NSButton>(frame);
        made->setTitle(text(message.Text()).get());
        made->setTarget(c.target.get());
        made->setAction(action);
        content->addSubview(made.get());
        return made;
    };
    label(MSG_PU_HYPERLINK_TEXT, 128);
    c.text = NSMake<NSTextField>(NSMakeRect(136, 128, 312, 22));
    content->addSubview(c.text.get());
    label(MSG_PU_HYPERLINK_ADDRESS, 96);
    c.address = NSMake<NSTextField>(NSMakeRect(136, 96, 220, 22));
    c.address->setTarget(c.target.get());
    c.address->setAction("addressChanged:");
    content->addSubview(c.address.get());
    c.browse = button(MSG_PU_HYPERLINK_BROWSE, NSMakeRect(362, 94, 86, 26), "browse:");
    label(MSG_PU_HYPERLINK_LINK_TYPE, 64);
    c.linkType = NSMake<NSPopUpButton>(NSMakeRect(136, 62, 160, 26), false);
    // The order of the items must follow the values of TLinkType: OnInitDialog selects an item by
    // that value, and getCurrentLinkType turns the selected index back into it.
    for (const PObj::CMessage* type : {&MSG_PU_HYPERLINK_INTERNET, &MSG_PU_HYPERLINK_FILE, &MSG_PU_HYPERLINK_EMAIL})
        c.linkType->addItemWithTitle(text(type->Text()).get());
    c.linkType->setTarget(c.target.get());
    c.linkType->setAction("linkTypeChanged:");
    content->addSubview(c.linkType.get());
    c.ok = button(MSG_PU_HYPERLINK_OK, NSMakeRect(270, 14, 86, 28), "ok:");
    c.cancel = button(MSG_PU_HYPERLINK_CANCEL, NSMakeRect(362, 14, 86, 28), "cancel:");
    // Comes last, since it writes to controls made above.
    OnInitDialog(c.window.get());
}

bool CEditHyperlinkDialog::OnInitDialog(HWND)
{
    if (controls == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    controls->text->setStringValue(text(displayText).get());
    controls->text->setEditable(editableText);
    controls->text->setEnabled(editableText);
    controls->address->setStringValue(text(address).get());
    controls->linkType->selectItemAtIndex(linkType);
    // Browse depends on the selected link type, so this has to follow the selection above.
    DoUpdateUI();
    return true;
}

void CEditHyperlinkDialog::DoDataExchange(void*)
{
    if (controls == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // A text that may not be edited keeps the member's value instead of being read back through
    // the control.
    if (editableText)
        displayText = CUnicodeStringConverter::CUnicodeString(controls->text->stringValue());
    address = getAddress();
    linkType = getCurrentLinkType();
}

void CEditHyperlinkDialog::DoUpdateUI()
{
    if (controls != nullptr)
        controls->browse->setEnabled(getCurrentLinkType() == LT_File);
}

int CEditHyperlinkDialog::DoModal()
{
    // A window made earlier is used again with what its controls hold; they are filled from the
    // members in Create alone.
    if (controls == nullptr)
        Create(nullptr);
    controls->modal = true;
    controls->window->makeKeyAndOrderFront(nullptr);
    const NSModalResponse code = NSApp->runModalForWindow(controls->window.get());
    controls->modal = false;
    controls->window->orderOut(nullptr);
    // A modal loop stopped with another code than 1 counts as Cancel.
    return code == 1 ? 1 : 0;
}

void CEditHyperlinkDialog::close(int code)
{
    if (controls == nullptr)
        return;
    // The modal loop is stopped only if this window is the one it runs for, so a loop of another
    // window is left alone. A window shown without DoModal has no loop to stop and is just hidden.
    if (controls->modal && NSApp->modalWindow() == controls->window.get())
        NSApp->stopModalWithCode(code);
    else
        controls->window->orderOut(nullptr);
}

void CEditHyperlinkDialog::OnOK()
{
    // The values are taken before the window closes, so the caller of DoModal finds them in the
    // members when it gets 1.
    DoDataExchange(nullptr);
    close(1);
}

void CEditHyperlinkDialog::OnCancel()
{
    close(0);
}

void CEditHyperlinkDialog::OnActivate()
{
    linkType = getCurrentLinkType();
    setAddressPrefix();
    DoUpdateUI();
}

void CEditHyperlinkDialog::OnBrowse()
{
    // The button is disabled for other link types, but the method is public and can be called
    // without it.
    if (getCurrentLinkType() != LT_File)
        return;
    NSRef<NSOpenPanel> panel = NSOpenPanel::openPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    panel->setAllowsMultipleSelection(false);
    if (panel->runModal() != NSModalResponseOK || panel->URL() == nullptr)
        return;
    setAddress(getSchemePrefix(HS_File) + CUnicodeStringConverter::CUnicodeString(panel->URL()));
    // Setting a field's text from code does not send its action, so the link has to be told of the
    // new address here.
    OnLinkChanged();
}

TLinkType CEditHyperlinkDialog::getCurrentLinkType()
{
    if (controls == nullptr)
        return linkType;
    const NSInteger index = controls->linkType->indexOfSelectedItem();
    // The index is -1 when no item is selected; that, like an index past LT_EMail, falls back to
    // the member.
    return index >= LT_Internet && index <= LT_EMail ? static_cast<TLinkType>(index) : linkType;
}

PObj::CUnicodeString CEditHyperlinkDialog::getAddress()
{
    if (controls == nullptr)
        return address;
    return CUnicodeStringConverter::CUnicodeString(controls->address->stringValue());
}

// With a window the value goes to the field and the member stays as it was, so GetAddress gives
// the new value only after DoDataExchange.
void CEditHyperlinkDialog::setAddress(const PObj::CUnicodeString& value)
{
    if (controls == nullptr)
        address = value;
    else
        controls->address->setStringValue(text(value).get());
}

// This and the getters below lend a pointer that the controls still own; it must not be used after
// the dialog is gone.
NSWindow* CEditHyperlinkDialog::GetWindow() const
{
    return controls ? controls->window.get() : nullptr;
}
NSTextField* CEditHyperlinkDialog::GetTextField() const
{
    return controls ? controls->text.get() : nullptr;
}
NSTextField* CEditHyperlinkDialog::GetAddressField() const
{
    return controls ? controls->address.get() : nullptr;
}
NSPopUpButton* CEditHyperlinkDialog::GetLinkTypeButton() const
{
    return controls ? controls->linkType.get() : nullptr;
}
NSButton* CEditHyperlinkDialog::GetBrowseButton() const
{
    return controls ? controls->browse.get() : nullptr;
}
NSButton* CEditHyperlinkDialog::GetOKButton() const
{
    return controls ? controls->ok.get() : nullptr;
}
NSButton* CEditHyperlinkDialog::GetCancelButton() const
{
    return controls ? controls->cancel.get() : nullptr;
}
