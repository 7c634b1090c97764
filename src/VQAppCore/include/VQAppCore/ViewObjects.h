// The view library's objects that the application core keeps in its settings. The scales, the image
// view settings, the spelling ignored-words storage and the morphology holder are libPelmUI's, used
// through the library's own interfaces: the core does not link the library, it creates the objects by
// their registered names, and the library is loaded on demand when one of its names is first created
// (its names come from the component profile, or from PelmUI::RegisterPelmUIClasses). The editor's
// view settings and the custom dictionary finder belong to components that no module of this
// system provides yet; their interfaces are declared here.
#pragma once

#include <cstdint>

#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/IgnoredWords.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/Scale.h"
#include "PelmUI/Services.h"
#include "VQAppCore/VQAppCoreBase.h"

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

// The background search for the word processor's custom dictionary,
// "PelmUI.AsyncWordCustomDictionaryFinder".
class PELM_EXPORT IAsyncWordCustomDictionaryFinder : public virtual PObj::IObject {
public:
    virtual void Start(int parameter) = 0;
    virtual bool IsSearchFinished() = 0;
    virtual PObj::CUnicodeString GetDictionaryPath() = 0;
    ~IAsyncWordCustomDictionaryFinder() override {}
};

// A scale of the view library ("PulmUI.Scale") of the type; type 0 takes the value as a percentage.
// Without the view library's scale class: an internal error.
VQAPPCORE_API PObj::CPtr<IScale> CreateScale(TScaleType type, int value);
