// The spelling options and the editor display options that the text editor and the spelling
// navigation ask for, and the application core's answers from its settings store.
#pragma once

#include <cstdint>

#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API ISpellSettings : public virtual PObj::IObject {
public:
    virtual bool ForceScaleToGray() const = 0;
    virtual int AvoidPixelToPixelPercent() const = 0;
    // Colours are Windows colour values (red in the low byte).
    virtual uint32_t ErrorColor() const = 0;
    virtual uint32_t CommentColor() const = 0;
    virtual uint32_t LetterBoxColor() const = 0;
    virtual uint32_t LetterBoxBackgroundColor() const = 0;
    virtual int GetDefaultTextFontSize() const = 0;
    virtual PObj::CUnicodeString GetDefaultTextFontName() const = 0;
    virtual int GetDefaultTextFontFamily() const = 0;
    virtual bool GetHighlightHyperlinks() const = 0;
    virtual uint32_t GetHighlightHyperlinkColor() const = 0;
    virtual PObj::CUnicodeString SuggestListFontName() const = 0;
    virtual bool StopOnSuspected() const = 0;
    virtual bool StopOnNonLexical() const = 0;
    virtual bool StopOnComposits() const = 0;
    virtual bool AddSilently() const = 0;
    virtual bool CorrectPunctuators() const = 0;
    virtual bool IgnoreNumbers() const = 0;
    ~ISpellSettings() override {}
    // The editor's view settings changed (the mask says which; it is not read here).
    virtual void NotifyEditorViewSettingsChanged(unsigned changeMask) = 0;
    virtual void NotifyEditorViewModeChanged() = 0;
};

// Answers every query from the application's settings store at the moment of the call, so that
// changed options take effect at once. The speller dialog's mode (true) is not offered here:
// making or destroying such an object is an internal error.
class VQAPPCORE_API CSpellSettingsImpl : public ISpellSettings {
public:
    explicit CSpellSettingsImpl(bool dialogMode = false);
    ~CSpellSettingsImpl() override;

    bool ForceScaleToGray() const override;
    int AvoidPixelToPixelPercent() const override;
    // An internal error: 0.
    uint32_t ErrorColor() const override;
    uint32_t CommentColor() const override;
    uint32_t LetterBoxColor() const override;
    uint32_t LetterBoxBackgroundColor() const override;
    int GetDefaultTextFontSize() const override { return 0; }
    PObj::CUnicodeString GetDefaultTextFontName() const override { return PObj::CUnicodeString(); }
    int GetDefaultTextFontFamily() const override { return 4; }
    bool GetHighlightHyperlinks() const override { return false; }
    uint32_t GetHighlightHyperlinkColor() const override { return 0; }
    PObj::CUnicodeString SuggestListFontName() const override;
    bool StopOnSuspected() const override;
    bool StopOnNonLexical() const override;
    bool StopOnComposits() const override;
    bool AddSilently() const override;
    bool CorrectPunctuators() const override;
    bool IgnoreNumbers() const override;
    // Tells the document's text iterators; an internal error when the document has none.
    void NotifyEditorViewSettingsChanged(unsigned changeMask) override;
    void NotifyEditorViewModeChanged() override {}

private:
    bool dialogMode;
};
