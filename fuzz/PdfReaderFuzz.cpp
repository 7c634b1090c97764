// The PDF reader on any bytes, the way an import reads a file: the page count, the first pages'
// sizes, each page taken as the JPEG it holds, checked for greys alone and rendered within its
// time bound, and a page with text of its own cut out alone. Pages render at the import's
// resolution, lower where a page would pass the harness's pixels (its memory limit is not the
// import's), and each within a few seconds, so that an input ends well within the fuzzer's limit.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../platform/Engine/src/PdfInput.h"
#include "FuzzStartup.h"

namespace {

constexpr int kPagesRead = 2;
constexpr double kPagePixels = 2e6;
constexpr double kRenderSeconds = 2;

// With FUZZ_TRACE set, each step and the seconds it took, which shows where a finding spends them.
class CStep {
public:
    explicit CStep(const char* name) : name(name), start(std::chrono::steady_clock::now()) {}
    ~CStep()
    {
        if (std::getenv("FUZZ_TRACE"))
            std::fprintf(stderr, "%s: %.2f s\n", name,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    CStep(const CStep&) = delete;
    CStep& operator=(const CStep&) = delete;

private:
    const char* name;
    std::chrono::steady_clock::time_point start;
};

// The import's resolution, or the lower one at which the page stays within the harness's pixels.
int ResolutionFor(int64_t width, int64_t height)
{
    const double pixels = static_cast<double>(width) * static_cast<double>(height);
    if (pixels <= kPagePixels)
        return EngineImpl::kPdfResolution;
    return std::max(1, static_cast<int>(EngineImpl::kPdfResolution * std::sqrt(kPagePixels / pixels)));
}

void ReadPages(const EngineImpl::CBytes& bytes)
{
    std::unique_ptr<EngineImpl::CPdfInput> opened;
    {
        CStep step("open");
        opened = std::make_unique<EngineImpl::CPdfInput>(bytes, PObj::CUnicodeString(L"fuzzed.pdf"));
    }
    EngineImpl::CPdfInput& pdf = *opened;
    if (pdf.IsLocked() && !pdf.Unlock(PObj::CUnicodeString()))
        return;
    const int count = std::min(pdf.PageCount(), kPagesRead);
    for (int index = 0; index < count; index++) {
        Fuzzing::Refusing([&] {
            EngineImpl::CBytes jpeg;
            int jpegResolution = 0;
            {
                CStep step("page as JPEG");
                if (pdf.PageAsJpeg(index, jpeg, jpegResolution))
                    return;
            }
            int64_t width = 0, height = 0;
            if (!pdf.PageSize(index, EngineImpl::kPdfResolution, width, height))
                return;  // the render refuses it, before anything is drawn
            EngineImpl::CRenderBounds bounds;
            bounds.Seconds = kRenderSeconds;
            {
                CStep step("grey-page check and render");
                pdf.RenderPage(index, ResolutionFor(width, height), bounds);
            }
            CStep step("own text");
            if (pdf.HasOwnText(index))
                pdf.PageAlone(index);
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const EngineImpl::CBytes bytes(data, data + size);
    if (!EngineImpl::CPdfInput::IsPdf(bytes))
        return 0;  // read as a page image instead
    Fuzzing::Refusing([&] { ReadPages(bytes); });
    return 0;
}
