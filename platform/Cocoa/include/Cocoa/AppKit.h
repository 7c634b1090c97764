// The headless AppKit in one include.
#pragma once

#include "Cocoa/Foundation.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSColor.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSCursor.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSRunningApplication.h"
#include "Cocoa/NSSavePanel.h"
#include "Cocoa/NSScrollView.h"
#include "Cocoa/NSUserDefaults.h"
#include "Cocoa/NSView.h"
#include "Cocoa/NSWindow.h"
