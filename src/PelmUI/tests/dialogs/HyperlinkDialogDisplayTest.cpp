// The hyperlink dialog on a display, driven by the real pointer and keyboard.
#include <gtest/gtest.h>

#include <string>

#include "Cocoa/NSSavePanel.h"
#include "Editor/Dialogs/EditHyperlinkDialog.h"
#include "PObjTesting.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "WindowOnScreen.h"

namespace {

using namespace DisplayTesting;
using PObjTesting::W;

// Puts the hyperlink dialog in a real window, drives it with xdotool and compares what the
// controls show with what the dialog's getters return. A test creates a dialog, calls Show, then
// uses Click and TypeInto, which need the window on screen to turn a control into a pointer
// position. Edits live in the controls until OK is clicked, so the tests read both sides. The view
// pointer handed to the dialog is just the address of a static number, and nothing may be called
// through it.
IEditorView* SomeView()
{
    static long storage = 0;
    return reinterpret_cast<IEditorView*>(&storage);
}

std::wstring Value(NSControl* control)
{
    return W(CUnicodeStringConverter::CUnicodeString(control->stringValue()));
}

class HyperlinkDialogDisplay : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DisplayConnected()); }

    void Show(CEditHyperlinkDialog& dialog)
    {
        dialog.Create(nullptr);
        dialog.GetWindow()->makeKeyAndOrderFront(nullptr);
        Pump(0.5);
    }
    void Click(CEditHyperlinkDialog& dialog, NSView* view)
    {
        const NSSize size = view->frame().size;
        // The middle of the control in its own coordinates: one of 200 by 20 is clicked at (100,
        // 10).
        const auto at = ScreenPointOf(dialog.GetWindow(), view, NSMakePoint(size.width / 2, size.height / 2));
        Xdotool({"mousemove", at.first, at.second, "click", "1"});
        Pump(0.2);
    }
    // Replaces the field's text by typing.
    void TypeInto(CEditHyperlinkDialog& dialog, NSTextField* field, const std::string& text, bool enter = false)
    {
        Click(dialog, field);
        // The click has given the field the focus; without selecting everything, the typed text
        // would join the old text.
        Xdotool({"key", "ctrl+a"});
        Xdotool({"type", "--delay", "20", text});
        if (enter)
            Xdotool({"key", "Return"});
        Pump(0.2);
    }
};

// The three addresses at construction, as the window shows them.
TEST_F(HyperlinkDialogDisplay, TheWindowShowsTheAddressItWasMadeWith)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* address;
        const wchar_t* shown;
    };
    // Only the second case falls back to the default: its text has no scheme and no address is
    // given.
    for (const Case& c : {Case{L"https://example.com/x", L"", L"https://example.com/x"}, Case{L"Our site", L"", L"http://"},
                          Case{L"Our site", L"ftp://f.example/", L"ftp://f.example/"}}) {
        CEditHyperlinkDialog dialog(SomeView(), c.text, c.address, true);
        Show(dialog);
        EXPECT_EQ(std::wstring(c.shown), Value(dialog.GetAddressField()));
        EXPECT_EQ(std::wstring(c.text), Value(dialog.GetTextField()));
        PutAway(dialog.GetWindow());
    }
}

// Typed text and address reach the link with OK; the scheme follows what is typed.
TEST_F(HyperlinkDialogDisplay, TypingAndOKChangeTheLink)
{
    CEditHyperlinkDialog dialog(SomeView(), L"Old", L"http://old.example/", true);
    Show(dialog);
    TypeInto(dialog, dialog.GetTextField(), "Zarvo pages");
    TypeInto(dialog, dialog.GetAddressField(), "https://zarvo.example/docs", true);
    EXPECT_EQ(L"https://zarvo.example/docs", Value(dialog.GetAddressField()));
    EXPECT_EQ(HS_Https, dialog.getCurrentScheme());
    // Return has updated the field and the current scheme, but the stored address waits for OK.
    EXPECT_EQ(L"http://old.example/", W(dialog.GetAddress()));
    Click(dialog, dialog.GetOKButton());
    EXPECT_EQ(L"Zarvo pages", W(dialog.GetDisplayText()));
    EXPECT_EQ(L"https://zarvo.example/docs", W(dialog.GetAddress()));
    PutAway(dialog.GetWindow());
}

// Typing and Cancel change nothing.
TEST_F(HyperlinkDialogDisplay, CancelChangesNothing)
{
    CEditHyperlinkDialog dialog(SomeView(), L"Old", L"http://old.example/", true);
    Show(dialog);
    TypeInto(dialog, dialog.GetTextField(), "New");
    TypeInto(dialog, dialog.GetAddressField(), "mailto:someone@zarvo.example");
    // No Return was sent after the address, so Cancel meets an edit that was only typed.
    Click(dialog, dialog.GetCancelButton());
    EXPECT_EQ(L"Old", W(dialog.GetDisplayText()));
    EXPECT_EQ(L"http://old.example/", W(dialog.GetAddress()));
    PutAway(dialog.GetWindow());
}

// Choosing the e-mail link type with the keyboard gives "mailto:".
TEST_F(HyperlinkDialogDisplay, TheEMailLinkTypeGivesMailto)
{
    CEditHyperlinkDialog dialog(SomeView(), L"Write to us", L"", true);
    Show(dialog);
    Click(dialog, dialog.GetLinkTypeButton());
    // The click before this opens the menu; the keys move through it and Return picks the item.
    Xdotool({"key", "Down"});
    Xdotool({"key", "Down"});
    Xdotool({"key", "Return"});
    Pump(0.3);
    // The item index is compared with the enum value, so the menu order must follow TLinkType.
    EXPECT_EQ(LT_EMail, dialog.GetLinkTypeButton()->indexOfSelectedItem());
    EXPECT_EQ(L"mailto:", Value(dialog.GetAddressField()));
    // TypeInto replaces the whole field, the "mailto:" just put there included, so the prefix is
    // typed again.
    TypeInto(dialog, dialog.GetAddressField(), "mailto:team@zarvo.example");
    Click(dialog, dialog.GetOKButton());
    EXPECT_EQ(LT_EMail, dialog.GetLinkType());
    EXPECT_EQ(L"mailto:team@zarvo.example", W(dialog.GetAddress()));
    PutAway(dialog.GetWindow());
}

}  // namespace
