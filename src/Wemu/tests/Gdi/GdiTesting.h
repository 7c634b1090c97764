// Contexts for drawing tests: flipped like a view, so GDI coordinates are pixel columns and rows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "CoreGraphics/CGContextState.h"
#include "PObjTesting.h"
#include "Wemu/Gdi.h"

namespace GdiTesting {

struct Rgb {
    int r, g, b;
};
constexpr Rgb White{255, 255, 255}, Black{0, 0, 0}, Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255};

// A white opaque picture whose user space has y down (as in a flipped view).
CGContextRef CreateFlippedContext(size_t width, size_t height);

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override { c = CreateFlippedContext(W, H); }
    void TearDown() override;

    Rgb At(int x, int y) const;
    void ExpectAt(int x, int y, Rgb want, int tolerance = 0) const;
    // Writes the picture into the test's temporary folder; answers the path.
    std::string WritePng(const char* name) const;

    static constexpr size_t W = 60, H = 40;
    CGContextRef c = nullptr;
};

// Reports internal errors and returns from them, as the layer expects of its callers' setting.
class ReportAndReturn {
public:
    ReportAndReturn() : previous(PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn)) {}
    ~ReportAndReturn() { PObj::SetInternalErrorPolicy(previous); }
    size_t Count() const { return recorder.Count(); }

private:
    PObjTesting::InternalErrorRecorder recorder;
    PObj::TInternalErrorPolicy previous;
};

}  // namespace GdiTesting
