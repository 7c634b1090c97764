// The object behind a cursor handle.
#pragma once

#include "Cocoa/NSCursor.h"

// Keeps a cursor and its name alive together by retaining both; the accessors lend plain pointers
// without passing on ownership, and the description is the name, or an empty string without one.
class NSCursorWrapper : public NSObject {
    NS_DECLARE_CLASS(NSCursorWrapper)

    NSCursorWrapper() = default;
    NSCursorWrapper(NSCursor* cursor, NSString* name)
        : cursorObject(NSRef<NSCursor>::retain(cursor)), nameObject(NSRef<NSString>::retain(name))
    {
    }
    NSCursor* cursor() const { return cursorObject.get(); }
    NSString* cursorName() const { return nameObject.get(); }
    NSRef<NSString> description() const override { return nameObject ? nameObject : NSString::string(); }

private:
    NSRef<NSCursor> cursorObject;
    NSRef<NSString> nameObject;
};
