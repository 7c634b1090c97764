// A long operation reported, with its caption, from its beginning to the end of its scope to the
// user-interface callback installed in the engine's user session. It begins at once (delay 0) or
// when its owner asks after the delay has passed.
#pragma once

#include <cstdint>

#include "PObj/Strings.h"

class CLongOperation {
public:
    CLongOperation(const PObj::CUnicodeString& caption, uint32_t delayMilliseconds);
    ~CLongOperation();
    CLongOperation(const CLongOperation&) = delete;
    CLongOperation& operator=(const CLongOperation&) = delete;

    // Begins the operation when the deadline has passed and it has not begun.
    void BeginByTimout();
    // Begins the operation when it has not begun.
    void BeginIfNone();
    bool IsPending() const { return pending; }

    static bool HasCurrentOperation();
    static void RestoreWaitCursorIfNeeded();

    // The millisecond tick source (GetTickCount unless replaced; null restores it), for tests. It is
    // the one of the whole process (PObj::SetDelayTickSource), whichever module links this class.
    typedef uint32_t (*TTickSource)();
    static void SetTickSource(TTickSource source);

private:
    void init();
    void finish();

    uint32_t deadline;
    PObj::CUnicodeString caption;
    bool pending;
};
