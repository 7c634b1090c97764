// The hyperlink dialog's data and address rules over the text model's hyperlink object.
#include <gtest/gtest.h>

#include <string>

#include "Editor/Dialogs/EditHyperlinkDialog.h"
#include "PObjTesting.h"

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
        EXPECT_EQ(LT_Internet, dialog.GetLinkType());
        EXPECT_TRUE(dialog.IsTextEditable());
    }
    CEditHyperlinkDialog complex(SomeView(), L"several links", L"", false);
    EXPECT_FALSE(complex.IsTextEditable());
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog dialog(nullptr, L"a", L"", true); }));
}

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
    EXPECT_EQ(L"", W(CEditHyperlinkDialog::getSchemePrefix(HS_None)));
    EXPECT_EQ(0, link->RecognizeScheme(L"www.example.com", 0));
    EXPECT_EQ(0, link->GetScheme());
    // Values outside the tables.
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getLinkType(HS_None); }));
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getLinkType(static_cast<THyperlinkScheme>(1)); }));
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getSchemePrefix(static_cast<THyperlinkScheme>(9)); }));
    EXPECT_TRUE(RaisesInternalError([] { CEditHyperlinkDialog::getDefaultScheme(static_cast<TLinkType>(3)); }));
    EXPECT_TRUE(RaisesInternalError([&] { link->SetScheme(1); }));
    EXPECT_TRUE(RaisesInternalError([&] { link->SetScheme(9); }));
}

// The window and its data exchange are not offered: each raises and leaves the link as it was.
TEST(HyperlinkDialog, TheWindowIsNotOffered)
{
    CEditHyperlinkDialog dialog(SomeView(), L"https://example.com", L"", true);
    IHyperlink* link = dialog.GetHyperlink();
    EXPECT_EQ(HS_Https, dialog.getCurrentScheme());
    const std::function<void()> operations[] = {
        [&] { dialog.Create(nullptr); },      [&] { dialog.OnInitDialog(nullptr); }, [&] { dialog.DoDataExchange(nullptr); },
        [&] { dialog.DoUpdateUI(); },         [&] { dialog.OnOK(); },                [&] { dialog.OnBrowse(); },
        [&] { dialog.OnActivate(); },         [&] { dialog.OnLinkChanged(); },       [&] { dialog.setAddressPrefix(); },
    };
    for (const auto& operation : operations)
        EXPECT_TRUE(RaisesInternalError(operation));
    EXPECT_EQ(L"", W(link->GetAddress()));
    EXPECT_EQ(HS_Https, dialog.getCurrentScheme());
    EXPECT_EQ(L"https://example.com", W(dialog.GetAddress()));
}

}  // namespace
