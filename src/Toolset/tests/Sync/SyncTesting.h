// Helpers of the synchronisation tests: unique object names and a second process.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "PObj/Strings.h"

namespace SyncTesting {

// A name no other test and no other run uses.
PObj::CUnicodeString UniqueName(const char* tag);

// The probe program running one command; Wait answers its exit code.
class CProbe {
public:
    explicit CProbe(const std::vector<PObj::CUnicodeString>& arguments);
    ~CProbe();
    CProbe(const CProbe&) = delete;
    CProbe& operator=(const CProbe&) = delete;
    int Wait();

private:
    pid_t pid;
};

// Runs the probe to its end and answers its exit code.
int RunProbe(const std::vector<PObj::CUnicodeString>& arguments);

}  // namespace SyncTesting
