// What the sources of the library share behind the public headers.
#pragma once

#include "Cocoa/NSObject.h"

// Marks the object as taking part in observing, bindings or notifications: its end then removes it
// from all of them.
void CocoaRuntimeTrack(const NSObject* object);
// Removing an ending object from observations and bindings, and from notification observers.
void KeyValueForget(const NSObject* object);
void NotificationsForget(const NSObject* object);
// Dropping an ending object's associated objects, and weak associations to it.
void AssociationsForget(const NSObject* object);

// Called first on a thread the library starts for itself (a socket reader, a file watcher): the
// process's signals are not its business, so the program may wait for them on a thread of its own.
void CocoaBlockSignalsOfThisThread();
