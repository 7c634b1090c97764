// The text editor's view settings ("PelmUI.EditorViewSettings"): the editor mode, the editor-view
// flags, the default text font, the colours, the zoom scale, the page border and margins, the insert
// and redaction modes and the editor message. Every change is announced to the sinks of
// IEditorViewSettingsNotification (reached with PObj::CheckCast to
// INotifySource<IEditorViewSettingsNotification>); a change group announces once when it closes.
// The state travels through Serialize.
#pragma once

#include <cstdint>

#include "PObj/Geometry.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/Scale.h"
#include "Toolset/Interfaces/NotifyImpl.h"

// What the editor renders.
enum TEditorViewMode : int {
    EVM_Message = 0,        // no page: only the editor message over the whole view
    EVM_PageStructure = 1,  // running titles, sections and flowing text
    EVM_ExactPage = 2,      // the exact page, or the text flow when the page carries text
};

// The family passed with a font name.
enum TFontFamily : int {
    FF_Default = 0,
    FF_Roman = 1,
    FF_Modern = 2,
};

// Editor-view flags.
enum : uint32_t {
    EVF_KeepBlockStructure = 0x1,
    EVF_ParagraphParamsChangeable = 0x2,
    EVF_FontParamsChangeable = 0x4,
    EVF_KeepPictures = 0x10,
    EVF_HideRunningTitles = 0x80,
    EVF_ParagraphBackgroundChangeable = 0x100,
    EVF_KeepPageStructure = 0x1000,
    EVF_Default = 0xF77,
};

class PELM_EXPORT IEditorViewSettingsNotification {
public:
    // The flag bits that changed (0 for a change of any other setting).
    virtual void NotifyEditorViewSettingsChanged(uint32_t changedFlags) {}
    virtual void NotifyEditorViewModeChanged() {}

protected:
    ~IEditorViewSettingsNotification() {}
};

class PELM_EXPORT IEditorViewSettings : public virtual PObj::IObject {
public:
    // A change group: the changes inside it are announced once when the outermost group closes.
    virtual void BeginGroupSettingsChanging() = 0;
    virtual void EndGroupSettingsChanging() = 0;
    virtual TEditorViewMode GetEditorMode() const = 0;
    virtual void SetEditorMode(TEditorViewMode mode) = 0;
    virtual void SetEditorMessage(const PObj::CUnicodeString& message) = 0;
    virtual PObj::CUnicodeString GetEditorMessage() const = 0;
    virtual uint32_t GetFlags() const = 0;
    // Replaces the whole flag set.
    virtual void ApplyFlags(uint32_t flags) = 0;
    // Sets (set true) or clears the bits of the mask.
    virtual void SetFlags(uint32_t mask, bool set) = 0;
    virtual void ClearFlags(uint32_t mask) = 0;
    virtual int32_t GetDefaultTextFontSize() const = 0;
    virtual void SetDefaultTextFontSize(int32_t size) = 0;
    virtual PObj::CUnicodeString GetDefaultTextFontName() const = 0;
    virtual TFontFamily GetDefaultTextFontFamily() const = 0;
    virtual void SetDefaultTextFontNameAndFamily(const PObj::CUnicodeString& name, TFontFamily family) = 0;
    virtual bool IsShowSpecials() const = 0;
    virtual void SetShowSpecials(bool show) = 0;
    virtual bool IsShowUncertainSymbols() const = 0;
    virtual void SetShowUncertainSymbols(bool show) = 0;
    virtual uint32_t GetUncertainColor() const = 0;
    virtual void SetUncertainColor(uint32_t color) = 0;
    virtual uint32_t GetSearchedColorText() const = 0;
    virtual void SetSearchedColorText(uint32_t color) = 0;
    virtual uint32_t GetErrorColor() const = 0;
    virtual void SetErrorColor(uint32_t color) = 0;
    virtual bool IsShowCheckSpelling() const = 0;
    virtual void SetShowCheckSpelling(bool show) = 0;
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(uint32_t color) = 0;
    // The settings' own scale object.
    virtual PObj::CPtr<IScale> GetScale() const = 0;
    // Copies the scale's type and value; a percentage outside 5..800 is an internal error.
    virtual void SetScale(const IScale* scale) = 0;
    virtual bool HighlightHyperlinks() const = 0;
    virtual void SetHighlightHyperlinks(bool highlight) = 0;
    virtual uint32_t GetHighlightHyperlinkColor() const = 0;
    virtual void SetHighlightHyperlinkColor(uint32_t color) = 0;
    virtual bool HasPageBorder() const = 0;
    virtual void SetHasPageBorder(bool border) = 0;
    virtual PObj::CSize GetWindowBorderSize() const = 0;
    virtual void SetWindowBorderSize(const PObj::CSize& size) = 0;
    virtual PObj::CSize GetWindowTextIndent() const = 0;
    virtual void SetWindowTextIndent(const PObj::CSize& indent) = 0;
    // System-colour indices of the page's surround, its frame and its shadow.
    virtual void SetFrameColors(int32_t c1, int32_t c2, int32_t c3, int32_t c4) = 0;
    virtual void GetFrameColors(int32_t& c1, int32_t& c2, int32_t& c3, int32_t& c4) const = 0;
    virtual void SetTextBlockColor(uint32_t color) = 0;
    virtual uint32_t GetTextBlockColor() const = 0;
    virtual void SetPictureBlockColor(uint32_t color) = 0;
    virtual uint32_t GetPictureBlockColor() const = 0;
    // The base colour of hidden items and the blend weights of their frame and fill.
    virtual void GetHiddenItemDrawColors(uint32_t& color, uint8_t& frameWeight, uint8_t& fillWeight) const = 0;
    virtual void SetHiddenItemDrawColors(uint32_t color, uint8_t frameWeight, uint8_t fillWeight) = 0;
    virtual bool IsInInsertMode() const = 0;
    virtual void ReverseInsertMode() = 0;
    virtual void GetParagraphStyleHighlightColors(uint32_t& first, uint32_t& second) const = 0;
    virtual void SetParagraphStyleHighlightColors(uint32_t first, uint32_t second) = 0;
    virtual bool IsInRedactionMode() const = 0;
    virtual void ReverseRedactionMode() = 0;
    virtual void SetRedactionModeColor(uint32_t color) = 0;
    virtual uint32_t GetRedactionModeColor() const = 0;
    virtual void Reset() = 0;
    // Copies every setting of the other object as one change group.
    virtual void Set(const IEditorViewSettings* other) = 0;
    ~IEditorViewSettings() override {}

    // The block structure or the page structure is kept.
    bool IsKeepingToPageLayout() const
    {
        return (GetFlags() & (EVF_KeepBlockStructure | EVF_KeepPageStructure)) != 0;
    }
};
