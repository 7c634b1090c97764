// The view library's objects that the application core keeps in its settings. The scales, the image
// view settings, the spelling ignored-words storage and the morphology holder are libPelmUI's, used
// through the library's own interfaces: the core does not link the library, it creates the objects by
// their registered names, and the library is loaded on demand when one of its names is first created
// (its names come from the component profile, or from PelmUI::RegisterPelmUIClasses). The editor's
// view settings are the library's too. The custom dictionary finder belongs to a component that no
// module of this system provides yet; its interface is declared here.
#pragma once

#include <cstdint>

#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/IgnoredWords.h"
#include "PelmUI/ImageViewSettings.h"
#include "PelmUI/Scale.h"
#include "PelmUI/Services.h"
#include "VQAppCore/VQAppCoreBase.h"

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
