// Members of later classes of the application shell that the statistics records call.
#pragma once

#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CShellStatistic {
public:
    // The export format that a new send-to object ("SendOutClass") assigns to the destination.
    static int FormatFromDestination(int destination);
};

class VQAPPCORE_API CMainFrame {
public:
    // The number of main frames: one.
    static int GetMainFrameCount();
};

class VQAPPCORE_API VQDocumentGlobalSettingsWrapper {
public:
    // Whether PDF exports are made PDF/A compliant: the user default "exportPdfMakePdfACompliant".
    static bool IsPdfACompilant();
};
