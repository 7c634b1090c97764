// Small pieces that let portable code live in the Cocoa application: the application's name, alert
// sheets that wait for their answer, and colours from Windows colour values. Main thread only.
#pragma once

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSColor.h"
#include "PObj/Strings.h"

// The application's localised name; empty when there is none.
PObj::CUnicodeString GetApplicationName();

// NSAlert (VQCustomization).
namespace VQCustomization {
// Shows the alert as a sheet of the window (null: the application's main window) and serves events
// until it is answered; the answer, or NSIntegerMax when the event queue ran dry first.
NSInteger runModalAsSheetForWindow(NSAlert* alert, NSWindow* window);
// The sheet's did-end message: stores the return code where the context points.
void alertDidEnd(NSAlert* alert, NSInteger returnCode, void* contextInfo);
}  // namespace VQCustomization

// NSColor (NSColorExtentions): colours of Windows colour values 0x00BBGGRR, autoreleased.
namespace NSColorExtentions {
NSColor* colorWithColorRef(uint32_t colorRef, CGFloat alpha);
NSColor* colorWithColorRef(uint32_t colorRef);
}  // namespace NSColorExtentions

// A converter object kept for its callers; it has nothing to do.
class CConvertor {
public:
    CConvertor() {}
    void Initialize() {}
};
