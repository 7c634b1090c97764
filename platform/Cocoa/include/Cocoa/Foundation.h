// The Foundation layer in one include.
#pragma once

#include "Cocoa/Dispatch.h"
#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/Protocol.h"
