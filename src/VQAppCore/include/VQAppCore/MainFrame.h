// The main frame of the application core; so far the member the statistics call.
#pragma once

#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CMainFrame {
public:
    // The number of main frames: one.
    static int GetMainFrameCount();
};
