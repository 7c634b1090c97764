// The Foundation layer in one include.
#pragma once

#include "Cocoa/CastObjCType.h"
#include "Cocoa/Dispatch.h"
#include "Cocoa/DispatchSource.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSGeometryStrings.h"
#include "Cocoa/NSKeyedArchiver.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSXMLDocument.h"
#include "Cocoa/Protocol.h"
