// The spelling settings the editor asks for: the settings store's values at the moment of asking.
#include <string>

#include "AppHostTesting.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/SpellSettings.h"

namespace SpellSettingsTests {
namespace {

using AppHostTesting::CAppHostTest;

class SpellSettingsTest : public CAppHostTest {};

TEST_F(SpellSettingsTest, AnswersComeFromTheSettingsStoreWhenAsked)
{
    Start(L"Pelmark");
    PObj::CPtr<CSpellSettingsImpl> spelling(new CSpellSettingsImpl(false));
    // The store's defaults.
    EXPECT_TRUE(spelling->ForceScaleToGray());
    EXPECT_EQ(spelling->AvoidPixelToPixelPercent(), 0);
    EXPECT_EQ(spelling->CommentColor(), 0x800000u);
    EXPECT_EQ(spelling->LetterBoxColor(), 0xff0000u);
    EXPECT_EQ(spelling->LetterBoxBackgroundColor(), 0x80ffffu);
    EXPECT_TRUE(spelling->StopOnSuspected());
    EXPECT_TRUE(spelling->StopOnNonLexical());
    EXPECT_FALSE(spelling->StopOnComposits());
    EXPECT_TRUE(spelling->AddSilently());
    EXPECT_FALSE(spelling->CorrectPunctuators());
    EXPECT_TRUE(spelling->IgnoreNumbers());
    EXPECT_EQ(SettingsTesting::Narrow(spelling->SuggestListFontName()), "");
    // Fixed answers.
    EXPECT_EQ(spelling->GetDefaultTextFontSize(), 0);
    EXPECT_EQ(spelling->GetDefaultTextFontFamily(), 4);
    EXPECT_FALSE(spelling->GetHighlightHyperlinks());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { spelling->ErrorColor(); }));

    // A changed option is the next answer, without a new object.
    CShellSettings* store = GetShellSettings();
    store->IgnoreNumbers = false;
    store->UnicodeFont = L"DejaVu Sans";
    store->SpellCommentColor = 0x123456;
    EXPECT_FALSE(spelling->IgnoreNumbers());
    EXPECT_EQ(SettingsTesting::Narrow(spelling->SuggestListFontName()), "DejaVu Sans");
    EXPECT_EQ(spelling->CommentColor(), 0x123456u);

    // Without a proofing pass the document has no text iterators to tell.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { spelling->NotifyEditorViewSettingsChanged(0xffffffffu); }));
    spelling->NotifyEditorViewModeChanged();
    // The speller dialog's mode is not offered.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CSpellSettingsImpl dialog(true); }));
    Stop();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { spelling->IgnoreNumbers(); })) << "no settings store";
}

}  // namespace
}  // namespace SpellSettingsTests
