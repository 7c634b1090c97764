// What every harness does once before its first input: the object library leaves its static part,
// as a program's entry does before its main function.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "PObj/Core.h"
#include "PObj/Object.h"

namespace Fuzzing {

inline void Start()
{
    if (PObj::HasStaticPartError()) {
        std::fprintf(stderr, "the object library failed to start\n");
        std::abort();
    }
    PObj::EndStaticPart();
}

// Runs one reading of hostile input: the errors the system raises for bad input (check errors,
// file and parse exceptions, internal errors) are answers, not findings; anything else (a crash,
// a hang, memory without bound) is what the fuzzer looks for.
template <typename F>
void Refusing(F&& read)
{
    try {
        read();
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

}  // namespace Fuzzing
