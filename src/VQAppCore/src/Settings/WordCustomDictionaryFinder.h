// The poll of the background search for the word processor's custom dictionary.
#pragma once

#include "PObj/Ptr.h"
#include "VQAppCore/ViewObjects.h"
#include "Toolset/Cocoa/Timer.h"

class CShellSettings;

class CWordCustomDictionaryFinder : public PObjExt::CTimer {
public:
    explicit CWordCustomDictionaryFinder(CShellSettings& settings) : settings(settings) {}
    ~CWordCustomDictionaryFinder() override;

    // Starts the search and polls it every 100 ms; false, and no search, when no module offers the
    // finder.
    bool StartSearch();
    void OnTimer() override;
    bool IsSearching() const { return finder && IsTimerActive(); }

private:
    CShellSettings& settings;
    PObj::CPtr<IAsyncWordCustomDictionaryFinder> finder;
};
