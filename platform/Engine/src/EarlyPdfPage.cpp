// "Engine::IEarlyPageRender" and the early render of a PDF file's first page.
#include "EarlyPdfPage.h"

#include <algorithm>
#include <fstream>
#include <future>
#include <cstdint>
#include <mutex>

#include "Engine/Batch.h"
#include "PdfInput.h"

namespace EngineImpl {

namespace {

struct CEarlyPage {
    CBytes Bytes;
    CPixelsPtr Pixels;
};

// The early render of the process, until it is taken or dropped.
struct CEarlyRender {
    std::mutex lock;
    std::future<CEarlyPage> page;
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
CEarlyPage RenderFirstPage(const std::vector<std::string>& paths)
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
        page.Pixels = pdf.RenderPage(0);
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
    try {
        page = std::async(std::launch::async, RenderFirstPage, paths);
    } catch (const std::system_error&) {  // no thread to be had: the import renders the page
        return;
    }
    CEarlyRender& early = Early();
    std::lock_guard<std::mutex> guard(early.lock);
    early.page = std::move(page);
}

CPixelsPtr TakeEarlyPdfPage(const CBytes& bytes, int index)
{
    CEarlyRender& early = Early();
    std::lock_guard<std::mutex> guard(early.lock);
    if (index != 0 || !early.page.valid())
        return CPixelsPtr();
    CEarlyPage page = early.page.get();
    return page.Bytes == bytes ? page.Pixels : CPixelsPtr();
}

void DropEarlyPdfPage()
{
    std::future<CEarlyPage> dropped;
    {
        CEarlyRender& early = Early();
        std::lock_guard<std::mutex> guard(early.lock);
        dropped = std::move(early.page);
    }
    // The render under way, if any, ends here before its pixels go.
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
};

PObj::CClassRegistrar<CEarlyPageRender> earlyPageRenderRegistrar(L"Engine::IEarlyPageRender");

}  // namespace

}  // namespace EngineImpl
