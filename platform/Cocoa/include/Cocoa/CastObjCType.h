// The class-checked cast of an object handed over as a plain NSObject.
#pragma once

#include "Cocoa/NSException.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSString.h"

// Writes the two log lines of a refused cast (the object's class and the wanted one, then the
// object's description) and raises NSException "Cast exception" ("wrong cast").
[[noreturn]] COCOA_API void NSRaiseWrongCast(const NSObject* object, const NSClass* wanted);

// Null for null; the object as T when it is one (or of a subclass); any other object is a wrong
// cast (NSRaiseWrongCast).
template <class T>
T* CastObjCType(const NSObject* object)
{
    if (!object)
        return nullptr;
    if (auto* cast = dynamic_cast<const T*>(object))
        return const_cast<T*>(cast);
    NSRaiseWrongCast(object, T::staticClass());
}
