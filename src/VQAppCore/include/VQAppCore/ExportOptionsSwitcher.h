// Puts an operation's own export options into batch options for the life of the object: the
// options' export options are saved when it is made and copied back when it ends, also when an
// exception leaves the scope.
#pragma once

#include "Engine/Options.h"
#include "PObj/Ptr.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CExportOptionsSwitcher {
public:
    // Both must be given (internal error otherwise).
    CExportOptionsSwitcher(IBatchOptions* batchOptions, const IExportOptions* exportOptions);
    ~CExportOptionsSwitcher();
    CExportOptionsSwitcher(const CExportOptionsSwitcher&) = delete;
    CExportOptionsSwitcher& operator=(const CExportOptionsSwitcher&) = delete;

private:
    PObj::CPtr<IBatchOptions> batchOptions;
    PObj::CPtr<IExportOptions> savedOptions;
};
