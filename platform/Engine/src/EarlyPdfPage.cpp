// "Engine::IEarlyPageRender" and the early render of a PDF file's first page.
#include "EarlyPdfPage.h"

#include <algorithm>
#include <fstream>
#include <atomic>
#include <chrono>
#include <future>
#include <cstdint>
#include <mutex>

#include "Engine/Batch.h"
#include "EngineInternal.h"
#include "PdfInput.h"

namespace EngineImpl {

namespace {

struct CEarlyPage {
    CBytes Bytes;
    CPixelsPtr Pixels;
    std::string Path;
    bool TooSlow = false;  // the page took longer than a page may
};

// The early render of the process, until it is taken or dropped, and the flag that stops it.
struct CEarlyRender {
    std::mutex lock;
    std::future<CEarlyPage> page;
    std::shared_ptr<std::atomic<bool>> stop;
};

CEarlyRender& Early()
{
    static CEarlyRender early;
    return early;
}

// Whether the file begins as a PDF file does.
bool IsPdfFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    CBytes head(5);
    return file.read(reinterpret_cast<char*>(head.data()), 5) && CPdfInput::IsPdf(head);
}

// What the thread does: no callback, no exception out of it.
CEarlyPage RenderFirstPage(const std::vector<std::string>& paths, std::shared_ptr<std::atomic<bool>> stop)
{
    CEarlyPage page;
    try {
        auto first = std::find_if(paths.begin(), paths.end(), IsPdfFile);
        if (first == paths.end())
            return page;
        const std::string& path = *first;
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = file ? static_cast<std::streamoff>(file.tellg()) : -1;
        if (size <= 0 || size > static_cast<std::streamoff>(INT32_MAX))
            return page;
        page.Bytes.resize(static_cast<size_t>(size));
        if (!file.seekg(0) || !file.read(reinterpret_cast<char*>(page.Bytes.data()), size))
            return page;
        if (!CPdfInput::IsPdf(page.Bytes))
            return page;
        CPdfInput pdf(page.Bytes, PObj::CUnicodeString(path.c_str()));
        if (pdf.IsLocked() || pdf.PageCount() < 1)
            return page;
        page.Path = path;
        CRenderBounds bounds;
        bounds.Stop = stop.get();
        page.Pixels = pdf.RenderPage(0, kPdfResolution, bounds);
    } catch (PObj::CCheckException* e) {
        // A page that takes too long is not drawn a second time by the import: it hears of it.
        page.TooSlow = e->Error().Id() == ERR_EN_PAGE_TOO_SLOW.Id();
        e->Delete();
        page.Pixels.reset();
    } catch (PObj::CException* e) {
        e->Delete();
        page.Pixels.reset();
    } catch (...) {
        page.Pixels.reset();
    }
    return page;
}

}  // namespace

void BeginEarlyPdfPage(const std::vector<std::string>& paths)
{
    DropEarlyPdfPage();
    if (paths.empty())
        return;
    std::future<CEarlyPage> page;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    try {
        page = std::async(std::launch::async, RenderFirstPage, paths, stop);
    } catch (const std::system_error&) {  // no thread to be had: the import renders the page
        return;
    }
    CEarlyRender& early = Early();
    std::lock_guard<std::mutex> guard(early.lock);
    early.page = std::move(page);
    early.stop = std::move(stop);
}

CPixelsPtr TakeEarlyPdfPage(const CBytes& bytes, int index, const std::atomic<bool>* stopped)
{
    std::future<CEarlyPage> taken;
    std::shared_ptr<std::atomic<bool>> stop;
    {
        CEarlyRender& early = Early();
        std::lock_guard<std::mutex> guard(early.lock);
        if (index != 0 || !early.page.valid())
            return CPixelsPtr();
        taken = std::move(early.page);
        stop = std::move(early.stop);
    }
    // The caller's stop stops the render it waits for.
    while (taken.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout)
        if (stopped && stopped->load() && stop)
            stop->store(true);
    CEarlyPage page = taken.get();
    if (page.Bytes != bytes)
        return CPixelsPtr();
    if (page.TooSlow)
        PObj::GenerateCheck(ERR_EN_PAGE_TOO_SLOW, PObj::CUnicodeString(page.Path.c_str()), PObj::CUnicodeString(L"1"));
    return page.Pixels;
}

void DropEarlyPdfPage()
{
    std::future<CEarlyPage> dropped;
    {
        CEarlyRender& early = Early();
        std::lock_guard<std::mutex> guard(early.lock);
        if (early.stop)
            early.stop->store(true);
        dropped = std::move(early.page);
        early.stop.reset();
    }
    // The render under way, if any, stops and ends here before its pixels go.
}

namespace {

class CEarlyPageRender : public IEarlyPageRender {
public:
    void Begin(const PObj::CArray<PObj::CUnicodeString>& paths) override
    {
        std::vector<std::string> files;
        for (int i = 0; i < paths.Size(); i++)
            files.push_back(PObj::WideToUtf8(paths[i].Ptr(), paths[i].Length()).Ptr());
        BeginEarlyPdfPage(files);
    }
    void StopRenders() override { StopPageRenders(); }
};

PObj::CClassRegistrar<CEarlyPageRender> earlyPageRenderRegistrar(L"Engine::IEarlyPageRender");

}  // namespace

}  // namespace EngineImpl
