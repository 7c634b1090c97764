// The interface the two test modules share, and what each exports for the tests.
#pragma once

#include "PObj/Ptr.h"

class PELM_EXPORT ITestGreeter : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString Greeting() const = 0;
};

class PELM_EXPORT ITestOther : public virtual PObj::IObject {
public:
    virtual int Value() const = 0;
};

struct TestModuleInfo {
    const wchar_t* modulePath;  // the module's own path, as its start-up part found it
    HINSTANCE handle;
    int attachCount;            // PelmDllMain with reason 1
    int initializeCount;        // InitializeModule calls
    const int* marker;          // the module's marker as its own code sees it
};

extern "C" {
typedef const TestModuleInfo* (*TGetTestModuleInfo)();
// Creates an object of a class the other module registered.
typedef ITestGreeter* (*TCreateOtherGreeter)();
}
