// The document settings of the Cocoa side; so far the member the statistics call.
#pragma once

#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API VQDocumentGlobalSettingsWrapper {
public:
    // Whether PDF exports are made PDF/A compliant: the user default "exportPdfMakePdfACompliant".
    static bool IsPdfACompilant();
    // Keeps the document settings with the document: the user defaults' "packetOptions" dictionary
    // written to "packetOptions.plist" in the folder; false when the write fails.
    static bool SaveOptions(const PObj::CUnicodeString& folder);
};
