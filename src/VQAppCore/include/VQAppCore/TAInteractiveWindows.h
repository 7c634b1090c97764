// The interactive windows a scenario step may open: the check window of a step and the spelling
// window. This system has neither window, so creating one is an internal error; the managers keep
// the interface the operations drive.
#pragma once

#include "Engine/Batch.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// The check window of a task step (layout correction).
class VQAPPCORE_API CTASimpleInteractiveWindowManager {
public:
    CTASimpleInteractiveWindowManager() {}
    ~CTASimpleInteractiveWindowManager();
    CTASimpleInteractiveWindowManager(const CTASimpleInteractiveWindowManager&) = delete;
    CTASimpleInteractiveWindowManager& operator=(const CTASimpleInteractiveWindowManager&) = delete;

    bool IsCreated() const { return created; }
    // An internal error: no window is made.
    void Create(const PObj::CUnicodeString& text);
    // An internal error without a window.
    bool IsWindowShown() const;
    // An internal error.
    bool WasClosedByCancel() const;
    // Releases the window; an internal error while it is shown.
    void Delete();

private:
    bool created = false;
};

// The spelling window for checking by hand.
class VQAPPCORE_API CTASpellingInteractiveWindowManager {
public:
    CTASpellingInteractiveWindowManager() {}
    CTASpellingInteractiveWindowManager(const CTASpellingInteractiveWindowManager&) = delete;
    CTASpellingInteractiveWindowManager& operator=(const CTASpellingInteractiveWindowManager&) = delete;

    bool IsCreated() const { return created; }
    // An internal error: no window is made.
    void Create(const CBatchPagesArray& pages);
    // Internal errors.
    bool IsWindowShown() const;
    bool WasClosedByCancel() const;
    void Delete();

private:
    bool created = false;
};
