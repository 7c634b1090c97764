// The interfaces of the object library's self-check suite, shared by the suite's library, the
// delay-load probe and the programs that run the suite. Declared here once, with default visibility,
// so that an object made in one module can be cast to them in another.
#pragma once

#include "PObj/Base.h"
#include "PObj/Object.h"

// The module object of the suite, registered as "TestDllObject": DoTest runs every self-check.
class PELM_EXPORT ITestObject : public virtual PObj::IObject {
public:
    virtual void DoTest() = 0;
    ~ITestObject() override {}
};

// The object of the delay-load probe ("DelayLoadedObject"): Check verifies it from inside the probe.
class PELM_EXPORT IDelayLoadedObject : public virtual PObj::IObject {
public:
    virtual void Check() = 0;
    ~IDelayLoadedObject() override {}
};

// The serializable example objects ("Serializable1" to "Serializable3").
class PELM_EXPORT IExample : public virtual PObj::IObject {
public:
    virtual void Check() = 0;
    ~IExample() override {}
};

// Implemented by the program that runs the suite, registered as "TestExeObject".
class PELM_EXPORT IExeObject : public virtual PObj::IObject {
public:
    virtual int GetValue() = 0;
    ~IExeObject() override {}
};

// The entry points of the suite's library that a host program looks up by name.
extern "C" {
typedef bool (*TSelfCheckInit)();
typedef void (*TSelfCheckStep)();
// Called with the name of each self-check just before it runs; a self-check for which it answers
// false is passed over.
typedef bool (*TSelfCheckEntryHook)(const char* name);
typedef void (*TSetSelfCheckEntryHook)(TSelfCheckEntryHook hook);
// Called with the name of each step of a self-check made of independent steps, just before the step
// runs; a step for which the hook answers false is passed over. Set with SetSelfCheckStepHook.
typedef void (*TSetSelfCheckStepHook)(TSelfCheckEntryHook hook);
// The names of the self-checks in the order they run, ended by a null pointer.
typedef const char* const* (*TGetSelfCheckEntries)();
}

// The value "TestExeObject" answers.
constexpr int SelfCheckExeObjectValue = 2589510;
