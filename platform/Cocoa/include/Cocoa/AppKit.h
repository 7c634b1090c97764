// The headless AppKit in one include.
#pragma once

#include "Cocoa/Foundation.h"
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSColor.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSRunningApplication.h"
