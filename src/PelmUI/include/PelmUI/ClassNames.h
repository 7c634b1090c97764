// The classes of the view library by registered name, for modules that do not link it: after
// RegisterPelmUIClasses, creating one of these names loads libPelmUI.so first.
#pragma once

#include "PObj/DelayLoad.h"
#include "PObj/Strings.h"

namespace PelmUI {

inline constexpr const wchar_t* ModuleFileName = L"libPelmUI.so";

inline constexpr const wchar_t* ClassNames[] = {
    L"PulmUI.Scale",
    L"PulmUI.ScaleArray",
    L"PelmUI.ImageViewSettings",
    L"PelmUI.BoxImageViewSettings",
    L"PelmUI.OverViewSettings",
    L"PelmUI.ZoomViewSettings",
    L"PelmUI.ModifyViewSettings",
    L"PelmUI.ApplicationResources",
    L"PelmUI::MorphologyHolder",
    L"PelmUI.SpellingIgnoredWordsStorage",
    L"PelmUI.ImageView",
    L"PelmUI.EditorViewSettings",
    L"PelmUI::IBoxImageViewSync",
    L"ModifyImageView",
    L"PelmUI::IBlockProperties",
    L"PelmUI::ITextBlockProperties",
    L"PelmUI::ITableBlockProperties",
    L"PelmUI::IBarcodeBlockProperties",
    L"IImagePropertiesClass",
    L"PelmUI.OverView",
    L"PelmUI.ZoomView",
    L"PelmUI.FontStorage",
    L"PelmUI.EditorViewStaticConfig",
    L"PelmUI.EditorViewScaleExpert",
    L"PelmUI.SpellerEditor",
    L"PelmUI.HttpOutprocRequestSender",
    L"PelmUI.HttpRequestSenderTask",
    L"PelmUI.WinInet.GetExistPageTest",
    L"PelmUI.WinInet.GetNotExistPageTest",
};

// Registers every class name of the library as provided by the module file (by default the library
// found on the module search path).
inline void RegisterPelmUIClasses(const PObj::CUnicodeString& modulePath = ModuleFileName)
{
    for (const wchar_t* name : ClassNames)
        PObj::RegisterDelayLoadedObjectModule(name, modulePath);
}

}  // namespace PelmUI
