// Hyperlinks in the editor: what the selection's link data says, what the view may do with it, and
// links made, replaced and removed as one undo step each, through the manager and the dialog.
#include <gtest/gtest.h>

#include <string>

#include "Cocoa/AppKit.h"
#include "Cocoa/Dispatch.h"
#include "EditorTesting.h"
#include "ViewTesting.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/HyperlinkManager.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "Wemu/Shells.h"

namespace {

using EditorTesting::RaisesInternalError;
using EditorTesting::Wide;
typedef CHyperlinkManagerParams LD;

// "our site" links to the web, "other" is an internal link; a line separator follows "page".
const wchar_t* const FirstParagraph = L"Visit our site or the other page\u2028next line";

class Hyperlinks : public EditorTesting::EditorFixture {
protected:
    void ShowLinks()
    {
        Show({FirstParagraph, L"second paragraph"});
        SetLink(0, 6, 8, L"https://zarvo.example/");
        SetLink(0, 22, 5, L"#part2");
    }
    void SetLink(int paragraph, int start, int length, const wchar_t* address)
    {
        PObj::CPtr<IHyperlink> link = PObj::CreateObject<IHyperlink>(L"Text::Hyperlink");
        link->SetAddress(address);
        link->SetKindFromAddress(address);
        P(paragraph)->Paragraph()->SetHyperlink(start, length, link);
        system->RenderItemsNeedToRender();
    }
    // The anchor and cursor given as (paragraph, position).
    void Select(int anchorParagraph, int anchor, int cursorParagraph, int cursor)
    {
        Range().SetLocation(P(anchorParagraph), anchor, true, 3);
        Range().SetLocation(P(cursorParagraph), cursor, false, 3);
        system->updateLinkController();
    }
    CHyperlinkManagerParams Info()
    {
        CHyperlinkManagerParams data;
        CGetHyperlinkInfoCommand info(&Range(), data);
        system->ExecuteCommand(info);
        return data;
    }
    CHyperlinkManager* Manager() const { return system->HyperlinkManager(); }
    std::wstring AddressAt(int paragraph, int position) const
    {
        PObj::CPtr<IHyperlink> link = P(paragraph)->Paragraph()->GetHyperlink(position);
        return link ? Wide(link->GetAddress()) : L"";
    }
};

TEST_F(Hyperlinks, TheSelectionsLinkData)
{
    ShowLinks();
    struct Case {
        const char* what;
        int anchorParagraph, anchor, cursorParagraph, cursor;
        uint32_t flags;
        int start, length;
    } cases[] = {
        {"a caret in a plain word gives the word", 0, 2, 0, 2, LD::F_Valid, 0, 5},
        {"a caret in a web link gives the whole link", 0, 11, 0, 11, LD::F_Valid | LD::F_HasLink | LD::F_External, 6, 8},
        {"an internal link is not external", 0, 24, 0, 24, LD::F_Valid | LD::F_HasLink, 22, 5},
        {"a selection from inside a link widens to it", 0, 10, 0, 20, LD::F_Valid | LD::F_HasLink | LD::F_External, 6, 14},
        {"backwards the same", 0, 20, 0, 10, LD::F_Valid | LD::F_HasLink | LD::F_External, 6, 14},
        {"two links are no link", 0, 8, 0, 25, LD::F_HasLink | LD::F_External, -1, -1},
        {"only a line separator is not valid", 0, 32, 0, 33, LD::F_Complex, -1, -1},
        {"a word and the separator are complex", 0, 28, 0, 33, LD::F_Valid | LD::F_Complex, 28, 5},
        {"a caret after the last word of a line: nothing", 0, 32, 0, 32, LD::F_Valid, 32, 0},
        {"two paragraphs are no link", 0, 2, 1, 3, 0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.anchorParagraph, c.anchor, c.cursorParagraph, c.cursor);
        const CHyperlinkManagerParams data = Info();
        EXPECT_EQ(data.Flags & ~LD::F_External & ~LD::F_HasLink, c.flags & ~LD::F_External & ~LD::F_HasLink);
        if (data.IsValid()) {
            EXPECT_EQ(data.Flags, c.flags);
            EXPECT_EQ(data.Start, c.start);
            EXPECT_EQ(data.Length, c.length);
            EXPECT_EQ(data.Paragraph.Ptr(), P(0)->Paragraph());
            EXPECT_EQ(Wide(data.Address), data.Has(LD::F_HasLink) ? AddressAt(0, data.Start) : L"");
        }
        // The render system hands the same data to its manager after a selection change.
        EXPECT_EQ(Manager()->LinkData().Flags, data.Flags);
    }
}

TEST_F(Hyperlinks, WhatTheManagerAllows)
{
    ShowLinks();
    SetLink(1, 0, 6, L"mailto:team@zarvo.example");
    SetLink(1, 7, 9, L"file:///etc/passwd");
    struct Case {
        const char* what;
        int paragraph, anchor, cursor;
        bool edit, remove, follow;
    } cases[] = {
        {"an internal link", 0, 24, 24, false, true, false},
        {"a plain word", 0, 2, 2, true, false, false},
        {"two links", 0, 8, 25, false, false, false},
        {"a web link", 0, 11, 11, true, true, true},
        // Only a web link is ever opened; other addresses are shown and kept as they are.
        {"an e-mail link", 1, 2, 2, true, true, false},
        {"a file link", 1, 9, 9, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Select(c.paragraph, c.anchor, c.paragraph, c.cursor);
        EXPECT_EQ(Manager()->CanEditHyperlink(), c.edit);
        EXPECT_EQ(Manager()->CanRemoveHyperlink(), c.remove);
        EXPECT_EQ(Manager()->CanGoToLink(), c.follow);
    }
    // Without a selection there is no data.
    Range().Reset();
    system->updateLinkController();
    EXPECT_FALSE(Manager()->LinkData().IsValid());
    EXPECT_TRUE(RaisesInternalError([&] { Manager()->RemoveHyperlink(); }));
    EXPECT_TRUE(RaisesInternalError([&] { Manager()->EditHyperlink(nullptr); }));
}

TEST_F(Hyperlinks, EachChangeIsOneUndoStep)
{
    ShowLinks();
    const std::wstring before = ParagraphText(0);
    auto undoOnce = [&] {
        ASSERT_TRUE(stack->CanUndo());
        stack->Undo();
        system->RenderItemsNeedToRender();
    };
    // A link made on the word at the caret.
    Select(0, 2, 0, 2);
    Manager()->setLink(L"https://zarvo.example/visit");
    system->RenderItemsNeedToRender();
    EXPECT_EQ(AddressAt(0, 0), L"https://zarvo.example/visit");
    EXPECT_EQ(AddressAt(0, 4), L"https://zarvo.example/visit");
    EXPECT_EQ(AddressAt(0, 5), L"");
    undoOnce();
    EXPECT_EQ(AddressAt(0, 0), L"");
    EXPECT_EQ(AddressAt(0, 11), L"https://zarvo.example/");

    // The link's text and address replaced: the new text carries the link, the old text goes.
    Select(0, 11, 0, 11);
    Manager()->replaceLink(L"Zarvo", L"https://zarvo.example/new");
    system->RenderItemsNeedToRender();
    EXPECT_EQ(ParagraphText(0).substr(0, 20), L"Visit Zarvo or the o");
    EXPECT_EQ(AddressAt(0, 6), L"https://zarvo.example/new");
    EXPECT_EQ(AddressAt(0, 10), L"https://zarvo.example/new");
    EXPECT_EQ(AddressAt(0, 11), L"");
    undoOnce();
    EXPECT_EQ(ParagraphText(0), before);
    EXPECT_EQ(AddressAt(0, 6), L"https://zarvo.example/");

    // Removed.
    Select(0, 11, 0, 11);
    Manager()->RemoveHyperlink();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(AddressAt(0, 11), L"");
    EXPECT_FALSE(Manager()->LinkData().IsValid());
    undoOnce();
    EXPECT_EQ(AddressAt(0, 11), L"https://zarvo.example/");

    // No address makes no link: it clears the one there and adds nothing to the undo stack
    // where there was none.
    Select(0, 11, 0, 11);
    Manager()->setLink(L"");
    system->RenderItemsNeedToRender();
    EXPECT_EQ(AddressAt(0, 11), L"");
    undoOnce();
    EXPECT_EQ(AddressAt(0, 11), L"https://zarvo.example/");
    Select(0, 2, 0, 2);
    while (stack->CanUndo())
        stack->Undo();
    system->RenderItemsNeedToRender();
    Select(0, 2, 0, 2);
    Manager()->setLink(L"");
    EXPECT_FALSE(stack->CanUndo());
    // A link text must not be empty.
    EXPECT_TRUE(RaisesInternalError([&] { Manager()->replaceLink(L"", L"https://zarvo.example/"); }));
}

}  // namespace

namespace {

// The editor view on a page with one text block.
class ViewHyperlinks : public EditorTesting::ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 900, 200));
        EngineTesting::AddText(page, block, {L"The first paragraph of the page."});
        ShowPage(600, 300);
    }
    CEditorParagraph* Paragraph() const
    {
        CEditorItem* item = view->RenderSystem()->Tree();
        while (item != nullptr && dynamic_cast<CEditorParagraph*>(item) == nullptr)
            item = item->First();
        return dynamic_cast<CEditorParagraph*>(item);
    }
    // A caret at the position, shown as the view shows a click's result.
    void Caret(int position)
    {
        Range().SetLocation(Paragraph(), position, true, 3);
        view->RenderSystem()->UpdateControllers(true);
    }
    std::wstring Text() const { return EditorTesting::Wide(Paragraph()->Paragraph()->GetText()); }
    std::wstring AddressAt(int position) const
    {
        PObj::CPtr<IHyperlink> link = Paragraph()->Paragraph()->GetHyperlink(position);
        return link ? EditorTesting::Wide(link->GetAddress()) : L"";
    }
    int CaretPosition() const { return Range().Cursor().GetItem() == Paragraph() ? Range().Cursor().GetIndex() : -1; }
    // Runs the view's EditHyperlink while the dialog, once it shows, gets the text (when given) and
    // the address typed and OK pressed; the check runs inside the dialog's run.
    void EditThroughTheDialog(const char* text, const char* address, const std::function<void()>& inside = {})
    {
        bool ran = false;
        dispatch_async(dispatch_get_main_queue(), [&] {
            NSWindow* dialog = NSApp->modalWindow();
            ASSERT_NE(dialog, nullptr);
            std::vector<NSTextField*> fields;
            NSButton* ok = nullptr;
            for (const NSRef<NSView>& child : dialog->contentView()->subviews()) {
                if (auto* field = dynamic_cast<NSTextField*>(child.get()); field && field->isEditable())
                    fields.push_back(field);
                if (auto* button = dynamic_cast<NSButton*>(child.get());
                    button && sel_isEqual(button->action(), "ok:"))
                    ok = button;
            }
            ASSERT_EQ(fields.size(), 2u);
            ASSERT_NE(ok, nullptr);
            if (text != nullptr)
                fields[0]->textEdited(NSStr(text).get());
            fields[1]->textEdited(NSStr(address).get());
            if (inside)
                inside();
            ran = true;
            ok->performClick(nullptr);
        });
        editor->EditHyperlink();
        EXPECT_TRUE(ran);
    }

};

TEST_F(ViewHyperlinks, TheDialogsOKMakesTheLinkAsOneUndoStep)
{
    NSAutoreleasePool pool;
    const std::wstring before = Text();
    Caret(6);  // in "first"
    EXPECT_TRUE(editor->CanEditHyperlink());
    EXPECT_FALSE(editor->CanRemoveHyperlink());
    EXPECT_FALSE(editor->CanOpenHyperlink());
    // Read-only mode offers no editing; following a link does not depend on it.
    config->SetReadOnlyMode(true);
    EXPECT_FALSE(editor->CanEditHyperlink());
    config->SetReadOnlyMode(false);

    CHyperlinkManager* manager = view->RenderSystem()->HyperlinkManager();
    EditThroughTheDialog(nullptr, "https://zarvo.example/docs", [&] {
        // While the dialog runs the data of the range being edited stays.
        const uint32_t flags = manager->LinkData().Flags;
        manager->FillLinkData(CHyperlinkManagerParams());
        manager->Invalidate();
        EXPECT_EQ(manager->LinkData().Flags, flags);
        EXPECT_EQ(manager->LinkData().Start, 4);
        EXPECT_TRUE(manager->IsEditing());
    });
    EXPECT_FALSE(manager->IsEditing());
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(AddressAt(4), L"https://zarvo.example/docs");
    EXPECT_EQ(AddressAt(8), L"https://zarvo.example/docs");
    EXPECT_EQ(AddressAt(9), L"");
    EXPECT_TRUE(editor->CanOpenHyperlink());
    EXPECT_TRUE(editor->CanRemoveHyperlink());
    config->SetReadOnlyMode(true);
    EXPECT_TRUE(editor->CanOpenHyperlink());
    EXPECT_FALSE(editor->CanRemoveHyperlink());
    config->SetReadOnlyMode(false);

    // One undo through the view's stack takes the link away and puts the caret back; redo
    // brings the link back.
    Caret(20);
    editor->UndoStack()->Undo();
    view->RenderSystem()->UpdateControllers(true);
    EXPECT_EQ(AddressAt(4), L"");
    EXPECT_EQ(CaretPosition(), 6);
    EXPECT_FALSE(editor->CanOpenHyperlink());
    editor->UndoStack()->Redo();
    view->RenderSystem()->UpdateControllers(true);
    EXPECT_EQ(AddressAt(4), L"https://zarvo.example/docs");

    // A new text for the link replaces the old one; one undo gives the old text back.
    Caret(6);
    EditThroughTheDialog("Our first", "https://zarvo.example/ours");
    EXPECT_EQ(Text(), L"The Our first paragraph of the page.\n");
    EXPECT_EQ(AddressAt(4), L"https://zarvo.example/ours");
    EXPECT_EQ(AddressAt(12), L"https://zarvo.example/ours");
    EXPECT_EQ(AddressAt(13), L"");
    editor->UndoStack()->Undo();
    view->RenderSystem()->UpdateControllers(true);
    EXPECT_EQ(Text(), before);
    EXPECT_EQ(AddressAt(4), L"https://zarvo.example/docs");

    // Removing is one step too.
    Caret(6);
    editor->RemoveHyperlink();
    EXPECT_EQ(AddressAt(4), L"");
    editor->UndoStack()->Undo();
    EXPECT_EQ(AddressAt(4), L"https://zarvo.example/docs");
}

TEST_F(ViewHyperlinks, WithoutAPageTheOperationsAreRefusedOrRaise)
{
    editor->ReleasePageData();
    EXPECT_FALSE(editor->CanEditHyperlink());
    EXPECT_FALSE(editor->CanOpenHyperlink());
    EXPECT_FALSE(editor->CanRemoveHyperlink());
    EXPECT_TRUE(RaisesInternalError([&] { editor->EditHyperlink(); }));
    EXPECT_TRUE(RaisesInternalError([&] { editor->OpenHyperlink(); }));
    EXPECT_TRUE(RaisesInternalError([&] { editor->RemoveHyperlink(); }));
}

}  // namespace
