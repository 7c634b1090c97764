// The spelling options a test host gives the editor: the checking choices it is made with, no
// colours, fonts or hyperlink highlighting.
#pragma once

#include "VQAppCore/SpellSettings.h"

namespace SpellSettingsTesting {

// Every choice starts off and the family at 0, so a test sets just the fields it is about and
// leaves the rest.
struct CChoices {
    bool StopOnSuspected = false, StopOnNonLexical = false, StopOnComposits = false;
    bool AddSilently = false, IgnoreNumbers = false;
    int FontFamily = 0;
};

// The answers come from two places: six follow the choices, the rest are constants that no test
// can change through this class.
class CTestSpellSettings : public ISpellSettings {
public:
    // The choices are copied, so a temporary may be passed, and changing the caller's struct
    // afterwards has no effect on these settings.
    explicit CTestSpellSettings(const CChoices& choices) : choices(choices) {}
    bool ForceScaleToGray() const override { return false; }
    int AvoidPixelToPixelPercent() const override { return 0; }
    uint32_t ErrorColor() const override { return 0; }
    uint32_t CommentColor() const override { return 0; }
    uint32_t LetterBoxColor() const override { return 0; }
    uint32_t LetterBoxBackgroundColor() const override { return 0; }
    int GetDefaultTextFontSize() const override { return 0; }
    PObj::CUnicodeString GetDefaultTextFontName() const override { return PObj::CUnicodeString(); }
    // The family is the one font value a test can choose; size and name stay 0 and empty beside
    // it.
    int GetDefaultTextFontFamily() const override { return choices.FontFamily; }
    bool GetHighlightHyperlinks() const override { return false; }
    uint32_t GetHighlightHyperlinkColor() const override { return 0; }
    PObj::CUnicodeString SuggestListFontName() const override { return PObj::CUnicodeString(); }
    bool StopOnSuspected() const override { return choices.StopOnSuspected; }
    bool StopOnNonLexical() const override { return choices.StopOnNonLexical; }
    bool StopOnComposits() const override { return choices.StopOnComposits; }
    bool AddSilently() const override { return choices.AddSilently; }
    // Fixed, unlike the checking options around it: CChoices has no field for it.
    bool CorrectPunctuators() const override { return false; }
    bool IgnoreNumbers() const override { return choices.IgnoreNumbers; }
    // Both notifications are dropped, so a test cannot learn from this object that one was sent.
    void NotifyEditorViewSettingsChanged(unsigned) override {}
    void NotifyEditorViewModeChanged() override {}

private:
    CChoices choices;
};

}  // namespace SpellSettingsTesting
