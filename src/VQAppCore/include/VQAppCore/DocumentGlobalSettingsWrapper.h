// The document settings of the Cocoa side; so far the member the statistics call.
#pragma once

#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API VQDocumentGlobalSettingsWrapper {
public:
    // Whether PDF exports are made PDF/A compliant: the user default "exportPdfMakePdfACompliant".
    static bool IsPdfACompilant();
};
