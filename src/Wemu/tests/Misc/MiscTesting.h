// Helpers of the layer's tests: internal errors that return, and a private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PObjTesting.h"

namespace MiscTesting {

// Internal errors are recorded and return, as the layer's callers have them.
class ReportAndReturn {
public:
    ReportAndReturn() : previous(PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn)) {}
    ~ReportAndReturn() { PObj::SetInternalErrorPolicy(previous); }
    size_t Count() const { return recorder.Count(); }
    void Clear() { recorder.Clear(); }

private:
    PObjTesting::InternalErrorRecorder recorder;
    PObj::TInternalErrorPolicy previous;
};

// A folder removed with its contents at the end.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/wemu-misc-XXXXXX";
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

}  // namespace MiscTesting
