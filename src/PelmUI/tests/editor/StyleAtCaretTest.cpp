// A paragraph style chosen with the caret in a paragraph: the whole paragraph takes the style, and
// its paragraph parameters follow a style of a compatible kind.
#include <gtest/gtest.h>

#include "EditorTesting.h"
#include "PelmUI/Editor/EditorCommands.h"

namespace {

// Styles are added to the batch's storage first, then the text is shown. Restyle and StyleAt both
// work on paragraph 0 of that text.
class StyleAtACaret : public EditorTesting::EditorFixture {
protected:
    // A style of the kind with one font style; its paragraphs run right to left.
    const IFontStyle* AddStyle(const wchar_t* name, int kind, bool rightToLeft)
    {
        IGlobalStyleStorage* storage = batch->GetDocumentData()->GetGlobalStyleStorage();
        const IParagraphStyle* style = storage->AddStyle(name, kind);
        // The direction belongs to the paragraph style, while callers get the font style made
        // under it, whose id is what Restyle applies.
        const_cast<IParagraphParams*>(style->Params())->SetRightToLeft(rightToLeft);
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        return storage->AddFontStyle(style, name, params);
    }
    // Applies the style through the editor's own command with nothing selected, then renders, so
    // that the checks after it read an up-to-date paragraph.
    void Restyle(const IFontStyle* style, int caret)
    {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        // The style id is the one thing set on these parameters.
        params->SetStyleId(style->GetId());
        Place(P(0), caret);
        CSetCharParamsCommand command(params, 0x10000, 0, &Range());
        EXPECT_TRUE(command.Execute(Root()));
        system->RenderItemsNeedToRender();
    }
    int StyleAt(int position) const
    {
        PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
        // GetCharParams fills the object it is handed, so a fresh one is made for each question.
        P(0)->Paragraph()->GetCharParams(position, params);
        return params->GetStyleId();
    }
};

TEST_F(StyleAtACaret, TheParagraphTakesTheStyleAndACompatibleStylesParameters)
{
    const IFontStyle* body = AddStyle(L"Plain body", 0, false);
    const IFontStyle* caption = AddStyle(L"Right caption", 2, true);
    const IFontStyle* heading = AddStyle(L"Plain heading", 1, false);
    const IFontStyle* title = AddStyle(L"Right title", 3, true);
    Show({L"some words of a paragraph"});
    system->SetDocumentData(batch->GetDocumentData());
    // In these rows kinds 0 and 2 go together, and so do 1 and 3. From kind 0 to kind 3 the
    // characters change style but the direction stays as it was.
    struct Case {
        const char* what;
        const IFontStyle* from;
        const IFontStyle* to;
        bool rightToLeft;  // after the change
    } cases[] = {
        {"body to caption: the caption's parameters", body, caption, true},
        {"caption to body", caption, body, false},
        {"body to a right-to-left title: other kinds keep theirs", body, title, false},
        {"heading to title", heading, title, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the paragraph a known starting style, since the row before left its own.
        Restyle(c.from, 3);
        PObj::CPtr<IParagraphParams> left = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
        // The starting style may itself have turned the paragraph right to left. With the
        // direction cleared, a true result below can come only from the second style.
        left->SetRightToLeft(false);
        P(0)->Paragraph()->SetParagraphParams(left, 0x2);
        system->RenderItemsNeedToRender();
        Restyle(c.to, 3);
        // The text has 25 characters and the caret stood at 3, so positions 0 and 20 lie on both
        // sides of it and show that the change was not local.
        EXPECT_EQ(StyleAt(0), c.to->GetId());
        EXPECT_EQ(StyleAt(20), c.to->GetId());
        EXPECT_EQ(P(0)->Paragraph()->GetParagraphParams()->IsRightToLeft(), c.rightToLeft);
    }
    // Without the document's styles only the characters change.
    system->SetDocumentData(nullptr);
    // Repeats the start of the first row, body to caption, which gave right to left while the
    // document's styles were there.
    Restyle(body, 3);
    PObj::CPtr<IParagraphParams> left = PObj::CreateObject<IParagraphParams>(L"Text::ParagraphParams");
    left->SetRightToLeft(false);
    P(0)->Paragraph()->SetParagraphParams(left, 0x2);
    system->RenderItemsNeedToRender();
    Restyle(caption, 0);
    EXPECT_EQ(StyleAt(5), caption->GetId());
    EXPECT_FALSE(P(0)->Paragraph()->GetParagraphParams()->IsRightToLeft());
}

}  // namespace
