// PDF pages that take long to draw (forms drawing one another millions of times, 50 MB of
// drawing): a page's render ends at its time bound with an error naming the file and the page,
// and at once when its caller stops it, the early render of a window's first page included.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../src/EarlyPdfPage.h"
#include "../src/EngineInternal.h"
#include "../src/PdfInput.h"
#include "EngineTesting.h"
#include "HostilePdfs.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "Toolset/Tools/TempFolder.h"

namespace PdfRenderBoundsTesting {
namespace {

using Clock = std::chrono::steady_clock;

struct CHostile {
    const char* What;
    std::string Pdf;
};

std::vector<CHostile> HostileFiles()
{
    return {
        {"forms drawn 2^30 times", EngineTesting::FormTreePdf(31, 2)},
        {"forms drawn 50^5 times", EngineTesting::FormTreePdf(6, 50)},
        {"50 MB of drawing", EngineTesting::DrawingFloodPdf(50)},
    };
}

EngineImpl::CBytes BytesOf(const std::string& text)
{
    return EngineImpl::CBytes(text.begin(), text.end());
}

// The id and text of the check error the call raises; empty when it raises none.
template <typename TCall>
std::pair<std::wstring, std::wstring> CheckErrorOf(TCall&& call)
{
    try {
        call();
    } catch (PObj::CCheckException* e) {
        std::pair<std::wstring, std::wstring> error{e->Error().Id().Ptr(), e->MessageText().Ptr()};
        e->Delete();
        return error;
    }
    return {};
}

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(PdfRenderBounds, APageEndsAtItsTimeBoundWithAnErrorNamingThePage)
{
    for (const CHostile& file : HostileFiles()) {
        SCOPED_TRACE(file.What);
        EngineImpl::CPdfInput pdf(BytesOf(file.Pdf), PObj::CUnicodeString(L"hostile.pdf"));
        EngineImpl::CRenderBounds bounds;
        bounds.Seconds = 1;
        const Clock::time_point start = Clock::now();
        const auto error = CheckErrorOf([&] { pdf.RenderPage(0, EngineImpl::kPdfResolution, bounds); });
        EXPECT_EQ(L"ERR_EN_PAGE_TOO_SLOW", error.first);
        EXPECT_EQ(L"Page 1 of the file hostile.pdf takes too long to draw; it was left out.", error.second);
        EXPECT_LT(SecondsSince(start), 10.0);
    }
    // An ordinary page within the bound is drawn as before.
    EngineImpl::CPdfInput pdf(BytesOf(EngineTesting::FormTreePdf(3, 2)), PObj::CUnicodeString(L"small.pdf"));
    EngineImpl::CRenderBounds bounds;
    bounds.Seconds = 1;
    EXPECT_TRUE(pdf.RenderPage(0, 72, bounds));
}

// Within a second on an idle machine; five here, where other tests share the machine.
TEST(PdfRenderBounds, AStoppedRenderEndsSoon)
{
    for (const CHostile& file : HostileFiles()) {
        SCOPED_TRACE(file.What);
        EngineImpl::CPdfInput pdf(BytesOf(file.Pdf), PObj::CUnicodeString(L"hostile.pdf"));
        std::atomic<bool> stop{false};
        EngineImpl::CRenderBounds bounds;
        bounds.Seconds = 600;
        bounds.Stop = &stop;
        Clock::time_point stopped;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stopped = Clock::now();
            stop = true;
        });
        const auto error = CheckErrorOf([&] { pdf.RenderPage(0, EngineImpl::kPdfResolution, bounds); });
        stopper.join();
        EXPECT_EQ(L"ERR_EN_PAGE_RENDER_STOPPED", error.first);
        EXPECT_LT(SecondsSince(stopped), 5.0);
    }
}

class EarlyRenderBounds : public ::testing::Test {
protected:
    void TearDown() override { EngineImpl::DropEarlyPdfPage(); }
    std::string Write(const std::string& pdf)
    {
        const std::string path =
            EngineTesting::Utf8Of(PObj::FileSystem::Merge(folder.GetName(), PObj::CUnicodeString(L"hostile.pdf")));
        std::ofstream(path, std::ios::binary) << pdf;
        return path;
    }
    CTempFolder folder{PObj::TempFile::GetTemporaryDir()};
};

// The window's early render of the first page stops when it is dropped, or when the import that
// waits for it is stopped.
TEST_F(EarlyRenderBounds, TheEarlyRenderStopsWhenDroppedOrWhenItsImportStops)
{
    const std::string pdf = EngineTesting::FormTreePdf(31, 2);
    const std::string path = Write(pdf);
    EngineImpl::BeginEarlyPdfPage({path});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Clock::time_point start = Clock::now();
    EngineImpl::DropEarlyPdfPage();
    EXPECT_LT(SecondsSince(start), 2.0);

    EngineImpl::BeginEarlyPdfPage({path});
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        start = Clock::now();
        stop = true;
    });
    EXPECT_FALSE(EngineImpl::TakeEarlyPdfPage(BytesOf(pdf), 0, &stop));
    stopper.join();
    EXPECT_LT(SecondsSince(start), 2.0);
}

}  // namespace
}  // namespace PdfRenderBoundsTesting
