// The class-checked cast of a Cocoa object used by the layer's Win32 calls.
#pragma once

#include <cstdio>

#include "Cocoa/NSException.h"
#include "Cocoa/NSString.h"

namespace WemuInternal {

// Writes one line to the process log (stderr).
inline void Log(const std::string& line)
{
    fprintf(stderr, "%s\n", line.c_str());
}

// Null for null; the object as T when it is one; otherwise the object's class and description are
// logged and NSException "Cast exception" ("wrong cast") is raised.
template <class T>
T* CastObjCType(const NSObject* object)
{
    if (!object)
        return nullptr;
    if (auto* cast = dynamic_cast<const T*>(object))
        return const_cast<T*>(cast);
    Log(std::string("Error obj-c type cast from ") + object->className() + " to " + T::staticClass()->name());
    if (NSRef<NSString> description = object->description())
        Log("Error argument description " + description->utf8());
    NSException::raise(NSStr("Cast exception"), NSStr("wrong cast"));
}

}  // namespace WemuInternal
