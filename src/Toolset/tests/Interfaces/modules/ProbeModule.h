// What the probe libraries offer the tests: a class created by name, and what they saw at start-up.
#pragma once

#include "PObj/Ptr.h"

class PELM_EXPORT IInterfacesProbe : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString Name() const = 0;
};

// A class name that a test's profile lists for another module; the probe notes at start-up
// whether it is known yet.
#define PROBE_LATER_CLASS_NAME L"InterfacesTests.LaterModule.Class"

extern "C" {
typedef bool (*TProbeSawLaterClass)();
}
