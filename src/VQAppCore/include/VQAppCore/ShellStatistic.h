// The statistics aggregate of the application shell; so far the member the records call.
#pragma once

#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CShellStatistic {
public:
    // The export format that a new send-to object ("SendOutClass") assigns to the destination.
    static int FormatFromDestination(int destination);
};
