// The running application: this process's name and id.
#pragma once

#include "Cocoa/NSString.h"

class COCOA_API NSRunningApplication : public NSObject {
    NS_DECLARE_CLASS(NSRunningApplication)

    NSRunningApplication() = default;
    // The application of this process.
    static NSRunningApplication* currentApplication();

    // The program's name (its file name), or null when it cannot be told.
    NSString* localizedName() const { return name.get(); }
    int processIdentifier() const { return pid; }
    // Replaces the name (null: none), as a bundle's display name would; for hosts and tests.
    void setLocalizedName(const NSString* value) { name = NSRef<NSString>::retain(const_cast<NSString*>(value)); }

private:
    NSRef<NSString> name;
    int pid = 0;
};
