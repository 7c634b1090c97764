// The hyperlink dialog's data and address rules over the text model's hyperlink object.
#include <gtest/gtest.h>

#include <string>

#include "Cocoa/AppKit.h"
#include "Cocoa/NSSavePanel.h"
#include "Editor/Dialogs/EditHyperlinkDialog.h"
#include "PObjTesting.h"
#include "Toolset/Cocoa/StringConverters.h"

namespace {

using PObjTesting::RaisesInternalError;
using PObjTesting::W;

// The dialog only keeps the editor view: any object address stands for one.
IEditorView* SomeView()
{
    static long storage = 0;
    return reinterpret_cast<IEditorView*>(&storage);
}

TEST(HyperlinkDialog, TheAddressAtConstruction)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* address;
        const wchar_t* expected;
    };
    const Case cases[] = {
        // A display text that is an address becomes the address.
        {L"https://example.com/a", L"", L"https://example.com/a"},
        {L"MAILTO:someone@example.com", L"", L"MAILTO:someone@example.com"},
        {L"news:comp.lang", L"", L"news:comp.lang"},
        // Any other display text gives the default scheme of an internet link.
        {L"Our web site", L"", L"http://"},
        {L"", L"", L"http://"},
        {L"someone@example.com", L"", L"http://"},
        // A given address stays as it is.
        {L"https://example.com/a", L"ftp://files.example.com/", L"ftp://files.example.com/"},
        {L"text", L"not an address", L"not an address"},
    };
    for (const Case& c : cases) {
        CEditHyperlinkDialog dialog(SomeView(), c.text, c.address, true);
        EXPECT_EQ(std::wstring(c.expected), W(dialog.GetAddress())) << W(PObj::CUnicodeString(c.text));
        EXPECT_EQ(std::wstring(c.text), W(dialog.GetDisplayText()));
        // This holds for the "MAILTO:" text too: taking the address from the text does not turn
        // the type into LT_EMail.
        EXPECT_EQ(LT_Internet, dialog.GetLinkType());
        EXPECT_TRUE(dialog.IsTextEditable());
    }
    // The last argument alone decides whether the text may be edited; false marks it as fixed.
    CEditHyperlinkDialog complex(SomeView(), L"several links", L"", false);
    EXPECT_FALSE(complex.IsTextEditable());
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog dialog(nullptr, L"a", L"", true); }));
}

// Follows each scheme both ways: from the value to its prefix and link type, and from the prefix
// back to the value through the hyperlink object. The two sides must agree, so a new scheme needs
// a row here.
TEST(HyperlinkDialog, SchemeAndLinkTypeTables)
{
    struct Case {
        THyperlinkScheme scheme;
        const wchar_t* prefix;
        TLinkType type;
    };
    const Case cases[] = {
        {HS_Ftp, L"ftp://", LT_Internet},    {HS_Gopher, L"gopher://", LT_Internet}, {HS_Http, L"http://", LT_Internet},
        {HS_Https, L"https://", LT_Internet}, {HS_File, L"file://", LT_File},         {HS_News, L"news:", LT_Internet},
        {HS_MailTo, L"mailto:", LT_EMail},
    };
    // One object serves all the rows, so each check also shows that the scheme of the row before
    // was replaced.
    PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
    for (const Case& c : cases) {
        EXPECT_EQ(std::wstring(c.prefix), W(CEditHyperlinkDialog::getSchemePrefix(c.scheme)));
        EXPECT_EQ(c.type, CEditHyperlinkDialog::getLinkType(c.scheme));
        // The hyperlink object recognises each prefix, in any case, and sets its scheme.
        EXPECT_EQ(c.scheme, link->RecognizeScheme(PObj::CUnicodeString(c.prefix) + L"x", 0));
        EXPECT_EQ(c.scheme, link->GetScheme());
        PObj::CUnicodeString upper = c.prefix;
        upper.MakeUpper();
        EXPECT_EQ(c.scheme, link->RecognizeScheme(upper, 0));
    }
    EXPECT_EQ(HS_Http, CEditHyperlinkDialog::getDefaultScheme(LT_Internet));
    EXPECT_EQ(HS_File, CEditHyperlinkDialog::getDefaultScheme(LT_File));
    EXPECT_EQ(HS_MailTo, CEditHyperlinkDialog::getDefaultScheme(LT_EMail));
    // HS_None has an empty prefix here, yet getLinkType below refuses it: without a scheme there
    // is no link type.
    EXPECT_EQ(L"", W(CEditHyperlinkDialog::getSchemePrefix(HS_None)));
    EXPECT_EQ(0, link->RecognizeScheme(L"www.example.com", 0));
    // The last row left HS_MailTo in the object. A failed recognition clears it as well as
    // returning 0.
    EXPECT_EQ(0, link->GetScheme());
    // Values outside the tables.
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getLinkType(HS_None); }));
    // The casts make values that have no table entry. They must raise an error, not fall back to
    // some default.
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getLinkType(static_cast<THyperlinkScheme>(1)); }));
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getSchemePrefix(static_cast<THyperlinkScheme>(9)); }));
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getDefaultScheme(static_cast<TLinkType>(3)); }));
    // The hyperlink object refuses the same two numbers when they are set directly.
    EXPECT_TRUE(RaisesInternalError([&] { link->SetScheme(1); }));
    EXPECT_TRUE(RaisesInternalError([&] { link->SetScheme(9); }));
}

// What a user does in the window, headless: typing, choosing a link type, pressing Enter.
void Type(NSTextField* field, const char* typed)
{
    field->textEdited(NSStr(typed).get());
}
void Enter(NSTextField* field)
{
    field->sendAction(field->action(), field->target());
}
void Choose(NSPopUpButton* button, NSInteger index)
{
    button->selectItemAtIndex(index);
    // Selecting an item from code does not send the button's action, so it is sent by hand; the
    // dialog would otherwise not hear of the new type.
    button->sendAction(button->action(), button->target());
}
std::wstring Value(NSControl* control)
{
    return W(CUnicodeStringConverter::CUnicodeString(control->stringValue()));
}

// One dialog goes through all the steps, and each starts from the state the one before it left, so
// their order matters.
TEST(HyperlinkDialog, TheWindowShowsTheLinkAndOKTakesTheEdits)
{
    // Declared before the dialog so that it is drained after the dialog is destroyed.
    NSAutoreleasePool pool;
    CEditHyperlinkDialog dialog(SomeView(), L"Our site", L"https://example.com/", true);
    dialog.Create(nullptr);
    ASSERT_NE(nullptr, dialog.GetWindow());
    EXPECT_EQ(L"Our site", Value(dialog.GetTextField()));
    EXPECT_EQ(L"https://example.com/", Value(dialog.GetAddressField()));
    EXPECT_EQ(LT_Internet, dialog.GetLinkTypeButton()->indexOfSelectedItem());
    EXPECT_FALSE(dialog.GetBrowseButton()->isEnabled());

    // The address typed: its scheme becomes the link's.
    Type(dialog.GetAddressField(), "ftp://files.example.com/");
    Enter(dialog.GetAddressField());
    EXPECT_EQ(HS_Ftp, dialog.getCurrentScheme());
    // No scheme: the link type's default.
    Type(dialog.GetAddressField(), "example.com");
    Enter(dialog.GetAddressField());
    // The earlier HS_Ftp is not kept: "example.com" names no scheme, so LT_Internet gives HS_Http.
    EXPECT_EQ(HS_Http, dialog.getCurrentScheme());
    // An e-mail link: the address becomes "mailto:"; a file link offers Browse.
    Choose(dialog.GetLinkTypeButton(), LT_EMail);
    EXPECT_EQ(L"mailto:", Value(dialog.GetAddressField()));
    EXPECT_FALSE(dialog.GetBrowseButton()->isEnabled());
    Choose(dialog.GetLinkTypeButton(), LT_File);
    // A new type replaces the whole address, not just its prefix.
    EXPECT_EQ(L"file://", Value(dialog.GetAddressField()));
    EXPECT_TRUE(dialog.GetBrowseButton()->isEnabled());
    // Nothing reaches the members before OK.
    EXPECT_EQ(L"https://example.com/", W(dialog.GetAddress()));

    // The answer must be set before the click, because the file panel takes it during
    // performClick.
    NSFilePanelResponder::scriptChoice({"/tmp/report.pdf"});
    dialog.GetBrowseButton()->performClick(nullptr);
    EXPECT_EQ(L"file:///tmp/report.pdf", Value(dialog.GetAddressField()));
    EXPECT_EQ(HS_File, dialog.getCurrentScheme());
    Type(dialog.GetTextField(), "The report");
    dialog.GetOKButton()->performClick(nullptr);
    EXPECT_EQ(L"The report", W(dialog.GetDisplayText()));
    EXPECT_EQ(L"file:///tmp/report.pdf", W(dialog.GetAddress()));
    EXPECT_EQ(LT_File, dialog.GetLinkType());
}

TEST(HyperlinkDialog, CancelAndAFixedTextLeaveTheMembers)
{
    NSAutoreleasePool pool;
    CEditHyperlinkDialog dialog(SomeView(), L"several links", L"http://a.example/", false);
    dialog.Create(nullptr);
    EXPECT_FALSE(dialog.GetTextField()->isEditable());
    Type(dialog.GetAddressField(), "http://b.example/");
    dialog.GetCancelButton()->performClick(nullptr);
    EXPECT_EQ(L"http://a.example/", W(dialog.GetAddress()));
    // OK takes the address but never a text that may not be edited.
    Type(dialog.GetTextField(), "changed");
    // The text field was sent an edit although it is not editable, so this checks OK itself and
    // not just the state of the control.
    dialog.GetOKButton()->performClick(nullptr);
    EXPECT_EQ(L"http://b.example/", W(dialog.GetAddress()));
    EXPECT_EQ(L"several links", W(dialog.GetDisplayText()));
    // Create works once per dialog; a second call raises an error even after the buttons were
    // used.
    EXPECT_TRUE(RaisesInternalError([&] { dialog.Create(nullptr); }));
}

// Run modally: OK ends the run with 1, Cancel with 0.
TEST(HyperlinkDialog, RunsModally)
{
    for (int code : {1, 0}) {
        NSAutoreleasePool pool;
        CEditHyperlinkDialog dialog(SomeView(), L"text", L"", true);
        dialog.Create(nullptr);
        // Queued before DoModal, which does not return until a button ends the run; the modal loop
        // then runs this block. The dialog can be captured by reference because it outlives that
        // call.
        dispatch_async(dispatch_get_main_queue(), [&dialog, code] {
            Type(dialog.GetAddressField(), "news:comp.lang");
            (code == 1 ? dialog.GetOKButton() : dialog.GetCancelButton())->performClick(nullptr);
        });
        EXPECT_EQ(code, dialog.DoModal());
        EXPECT_EQ(code == 1 ? L"news:comp.lang" : L"http://", W(dialog.GetAddress()));
    }
}

}  // namespace
