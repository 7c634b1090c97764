// The scan-and-convert suite: one command converts an image file, another the pages of a named
// scanner or camera, into the format given, over the export road of the export commands.
#pragma once

#include "VQAppCore/ScriptExportCommand.h"

class VQAPPCORE_API SOScanConvertSupport : public NSObject {
    NS_DECLARE_CLASS(SOScanConvertSupport)
    // A new suite element with the two commands, without a parent.
    static NSRef<NSXMLElement> scanConvertSupportSuiteSdef();
};

class VQAPPCORE_API VQSScanConvertFromFile : public VQExportToBaseScriptCommad {
    NS_DECLARE_CLASS(VQSScanConvertFromFile)
    VQSScanConvertFromFile() = default;
    bool processArguments() override;
    int exportFormat() override;
};

class VQAPPCORE_API VQSScanConvertFromScanner : public VQExportToBaseScriptCommad {
    NS_DECLARE_CLASS(VQSScanConvertFromScanner)
    VQSScanConvertFromScanner() = default;
    bool processArguments() override;
    int exportFormat() override;
};
