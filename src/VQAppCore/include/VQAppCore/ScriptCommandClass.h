// A script command class that only carries its command out.
#pragma once

#include "Scripting/NSScriptCommand.h"
#include "VQAppCore/VQAppCoreBase.h"

#define VQ_SCRIPT_COMMAND_CLASS(name)                            \
    class VQAPPCORE_API name : public NSScriptCommand {          \
        NS_DECLARE_CLASS(name)                                   \
        name() = default;                                        \
        NSRef<NSObject> performDefaultImplementation() override; \
    };
