// The texts of the capture window, its scanner and camera panes: filled once when the library is
// loaded, from its bundle's string table ("PelmCapture.framework" next to the library), and read by
// their names afterwards. A key the table lacks leaves its name as the text.
#pragma once

#include <cstddef>

#include "Cocoa/NSString.h"

class NSBundle;

#define PELMCAPTURE_API __attribute__((visibility("default")))

extern PELMCAPTURE_API NSString* MSG_NO_CAMERA_OR_SCANNER_CONNECTED;
extern PELMCAPTURE_API NSString* MSG_NO_CAMERA_OR_SCANNER_SELECTED;
extern PELMCAPTURE_API NSString* MSG_SCAN_FUNCTIONAL_UNIT_FLATBED;
extern PELMCAPTURE_API NSString* MSG_SCAN_FUNCTIONAL_UNIT_FEEDER;
extern PELMCAPTURE_API NSString* MSG_SCAN_COLOR_MODE_COLOR;
extern PELMCAPTURE_API NSString* MSG_SCAN_COLOR_MODE_GRAY;
extern PELMCAPTURE_API NSString* MSG_SCAN_COLOR_MODE_BLACK_AND_WHITE;
extern PELMCAPTURE_API NSString* MSG_SCAN_RESOLUTION_200_DPI;
extern PELMCAPTURE_API NSString* MSG_SCAN_RESOLUTION_300_DPI;
extern PELMCAPTURE_API NSString* MSG_SCAN_RESOLUTION_600_DPI;
extern PELMCAPTURE_API NSString* MSG_SCAN_RESOLUTION_1200_DPI;
extern PELMCAPTURE_API NSString* MSG_SCAN_AREA_TYPE_CUSTOM;
extern PELMCAPTURE_API NSString* MSG_SCAN_AREA_TYPE_ENTIRE_AREA;
extern PELMCAPTURE_API NSString* MSG_SCAN_MEASURMENT_UNIT_CM;
extern PELMCAPTURE_API NSString* MSG_SCAN_MEASURMENT_UNIT_INCH;
extern PELMCAPTURE_API NSString* MSG_SCAN_START_OVERVIEW;
extern PELMCAPTURE_API NSString* MSG_SCAN_STOP_OVERVIEW;
extern PELMCAPTURE_API NSString* MSG_SCAN_CANCELING_OVERVIEW;
extern PELMCAPTURE_API NSString* MSG_SCAN_START;
extern PELMCAPTURE_API NSString* MSG_SCAN_STOP;
extern PELMCAPTURE_API NSString* MSG_SCAN_CANCELING;
extern PELMCAPTURE_API NSString* MSG_SCAN_WAITING_FOR_DEVICE;
extern PELMCAPTURE_API NSString* MSG_SCAN_OVERVIEW_IN_PROGRESS;
extern PELMCAPTURE_API NSString* MSG_SCAN_IN_PROGRESS;
// One unsigned integer: the seconds until the next page.
extern PELMCAPTURE_API NSString* FMT_SCAN_DELAYED_START;
extern PELMCAPTURE_API NSString* MSG_IMPORT_START;
extern PELMCAPTURE_API NSString* MSG_IMPORT_STOP;
extern PELMCAPTURE_API NSString* MSG_IMPORT_IN_PROGRESS;

// The library's bundle, where its string table and pictures are.
class PELMCAPTURE_API CLocalizedMessages {
public:
    // The variables in load order with the keys they were looked up under.
    struct Entry {
        NSString** variable;
        const char* name;
        const char* key;
    };
    static const Entry* Entries(size_t& count);
    static NSBundle* FrameworkBundle();
};
