// The view library's objects that the application core keeps in its settings: the view settings of
// the text editor and of the image views, the view scales, the spelling ignored-words storage, the
// custom dictionary finder and the morphology holder. The view library registers them by name and is
// loaded on demand when one of the names is first created.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/ShellSettingsTypes.h"

// "PelmUI.EditorViewSettings". Its state travels through Serialize.
class PELM_EXPORT IEditorViewSettings : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    virtual PObj::CUnicodeString GetDefaultTextFontName() const = 0;
    virtual void SetDefaultTextFontNameAndFamily(const PObj::CUnicodeString& name, int fontFamily) = 0;
    virtual uint32_t GetUncertainColor() const = 0;
    virtual void SetUncertainColor(uint32_t color) = 0;
    virtual uint32_t GetErrorColor() const = 0;
    virtual void SetErrorColor(uint32_t color) = 0;
    virtual uint32_t GetPictureBlockColor() const = 0;
    virtual void SetPictureBlockColor(uint32_t color) = 0;
    virtual uint32_t GetTextBlockColor() const = 0;
    virtual void SetTextBlockColor(uint32_t color) = 0;
    virtual bool IsShowSpecials() const = 0;
    virtual void SetShowSpecials(bool show) = 0;
    virtual bool IsShowUncertainSymbols() const = 0;
    virtual void SetShowUncertainSymbols(bool show) = 0;
    virtual bool IsShowCheckSpelling() const = 0;
    virtual void SetShowCheckSpelling(bool show) = 0;
    ~IEditorViewSettings() override {}
};

// The image view settings: "PelmUI.ImageViewSettings", "PelmUI.BoxImageViewSettings",
// "PelmUI.OverViewSettings", "PelmUI.ZoomViewSettings", "PelmUI.ModifyViewSettings". Reset returns
// every value to its default; the state travels through Serialize.
class PELM_EXPORT IImageViewSettings : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    ~IImageViewSettings() override {}
};
class PELM_EXPORT IBoxImageViewSettings : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    ~IBoxImageViewSettings() override {}
};
class PELM_EXPORT IOverViewSettings : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    ~IOverViewSettings() override {}
};
class PELM_EXPORT IZoomViewSettings : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    ~IZoomViewSettings() override {}
};
class PELM_EXPORT IModifyViewSettings : public virtual PObj::IObject {
public:
    virtual void Reset() = 0;
    ~IModifyViewSettings() override {}
};

// A view scale, "PulmUI.Scale": a relative scale (TScaleType) or a fixed percent.
class PELM_EXPORT IScale : public virtual PObj::IObject {
public:
    virtual void SetScale(TScaleType type) = 0;
    virtual void SetFixedScale(int percent) = 0;
    virtual TScaleType GetScaleType() const = 0;
    virtual int GetFixedScale() const = 0;
    ~IScale() override {}
};

// The ignored words of spelling, by language, "PelmUI.SpellingIgnoredWordsStorage". Its record:
// version 1, a 32-bit language count, then per language its name and its word list.
class PELM_EXPORT ISpellingIgnoredWordsStorage : public virtual PObj::IObject {
public:
    // Removes every language and word.
    virtual void Reset() = 0;
    // Appends, per language of the other storage, the words this one lacks, or the whole language.
    virtual void Merge(const ISpellingIgnoredWordsStorage* other) = 0;
    virtual void AddWord(const PObj::CUnicodeString& language, const PObj::CUnicodeString& word) = 0;
    virtual void GetLanguages(PObj::CArray<PObj::CUnicodeString>& languages) const = 0;
    virtual void GetWords(const PObj::CUnicodeString& language, PObj::CArray<PObj::CUnicodeString>& words) const = 0;
    ~ISpellingIgnoredWordsStorage() override {}
};

// The background search for the word processor's custom dictionary,
// "PelmUI.AsyncWordCustomDictionaryFinder".
class PELM_EXPORT IAsyncWordCustomDictionaryFinder : public virtual PObj::IObject {
public:
    virtual void Start(int parameter) = 0;
    virtual bool IsSearchFinished() = 0;
    virtual PObj::CUnicodeString GetDictionaryPath() = 0;
    ~IAsyncWordCustomDictionaryFinder() override {}
};

// The morphology engine's holder, "PelmUI::MorphologyHolder", one per process.
class PELM_EXPORT IMorphologyHolder : public virtual PObj::IObject {
public:
    virtual void LoadMorphologyEngine() = 0;
    virtual void UnloadMorphologyEngine() = 0;
    virtual void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) = 0;
    virtual PObj::CUnicodeString GetUserDictionariesFolder() = 0;
    ~IMorphologyHolder() override {}
};

// A scale object of the view library of the type (TScaleType); type 0 takes the fixed value.
// Without the view library's scale class: an internal error.
VQAPPCORE_API PObj::CPtr<IScale> CreateScale(TScaleType type, int value);
