// Keys of key-value observing and bindings (the methods are NSObject's).
#pragma once

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"

// Keys of the change dictionary an observer receives.
extern COCOA_API NSString* const NSKeyValueChangeKindKey;  // NSNumber 1: the value was set
extern COCOA_API NSString* const NSKeyValueChangeNewKey;   // left out when the new value is null
extern COCOA_API NSString* const NSKeyValueChangeOldKey;   // left out when the old value was null
enum : NSUInteger { NSKeyValueChangeSetting = 1 };

// Keys of infoForBinding.
extern COCOA_API NSString* const NSObservedObjectKey;
extern COCOA_API NSString* const NSObservedKeyPathKey;
extern COCOA_API NSString* const NSOptionsKey;
// Binding options; kept in the binding's options, they change nothing here (every binding updates
// continuously).
extern COCOA_API NSString* const NSContinuouslyUpdatesValueBindingOption;
