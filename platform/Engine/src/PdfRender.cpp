// PDF pages drawn by Poppler's core renderer (Splash), with its check for stopping between
// operators.
#include "PdfRender.h"

#include <chrono>
#include <optional>

#include <Error.h>
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <goo/GooString.h>
#include <splash/SplashBitmap.h>

namespace EngineImpl {

namespace {

std::atomic<bool> allStopped{false};

struct CAbortCheck {
    std::chrono::steady_clock::time_point Deadline;
    const std::atomic<bool>* Stop = nullptr;
    TRenderResult Reason = RR_Done;
};

// Asked by the renderer every few operators, forms' ones included.
bool AbortCheck(void* data)
{
    auto* check = static_cast<CAbortCheck*>(data);
    if ((check->Stop && check->Stop->load(std::memory_order_relaxed)) || allStopped.load(std::memory_order_relaxed))
        check->Reason = RR_Stopped;
    else if (std::chrono::steady_clock::now() >= check->Deadline)
        check->Reason = RR_TooSlow;
    return check->Reason != RR_Done;
}

// Splash's output, which also looks at each form drawn whether to stop: the renderer looks only
// after every tenth operator of one content, and forms of a few operators drawing one another
// never reach it. Once the render is to stop, forms, fills and strokes are passed over, so that
// what is left of the page ends soon.
class CStoppableOutput : public SplashOutputDev {
public:
    CStoppableOutput(SplashColorMode mode, SplashColorPtr paper, CAbortCheck& check)
        : SplashOutputDev(mode, 4, false, paper, true), check(check)
    {
    }
    bool useDrawForm() override { return AbortCheck(&check); }
    void drawForm(Ref) override {}
    // Fills and strokes the size of the page take long enough that each looks too.
    void stroke(GfxState* state) override
    {
        if (!AbortCheck(&check))
            SplashOutputDev::stroke(state);
    }
    void fill(GfxState* state) override
    {
        if (!AbortCheck(&check))
            SplashOutputDev::fill(state);
    }
    void eoFill(GfxState* state) override
    {
        if (!AbortCheck(&check))
            SplashOutputDev::eoFill(state);
    }

private:
    CAbortCheck& check;
};

// Poppler formats each complaint about a damaged file before handing it on, even to a callback
// that drops it: millions of them (a stream of operands for no operator) take minutes. The callers
// report damaged files themselves.
void QuietPoppler()
{
    setErrorCallback(nullptr);
    if (globalParams)
        globalParams->setErrQuiet(true);
}

}  // namespace

void StopPageRenders()
{
    allStopped = true;
}

CPdfPageRenderer::CPdfPageRenderer(const CBytes& bytes, const std::string& password)
{
    QuietPoppler();
    auto* stream = new MemStream(reinterpret_cast<const char*>(bytes.data()), 0, static_cast<Goffset>(bytes.size()),
                                 Object(objNull));
    std::optional<GooString> secret;
    if (!password.empty())
        secret.emplace(password);
    document = std::make_unique<PDFDoc>(stream, secret, secret);  // owns the stream
    if (secret) {
        // Wiped before it goes.
        volatile char* p = const_cast<char*>(secret->c_str());
        for (int i = 0; i < secret->getLength(); i++)
            p[i] = 0;
    }
}

CPdfPageRenderer::~CPdfPageRenderer() = default;

bool CPdfPageRenderer::IsOk() const
{
    return document && document->isOk();
}

TRenderResult CPdfPageRenderer::Render(int index, int resolution, bool grey, const CRenderBounds& bounds,
                                       CRenderedRows& rows)
{
    if (!IsOk() || index < 0 || index >= document->getNumPages())
        return RR_Failed;
    QuietPoppler();
    SplashColor paper;
    paper[0] = paper[1] = paper[2] = paper[3] = 255;
    CAbortCheck check;
    check.Deadline = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(bounds.Seconds));
    check.Stop = bounds.Stop;
    auto output = std::make_unique<CStoppableOutput>(grey ? splashModeMono8 : splashModeXBGR8, paper, check);
    output->setFontAntialias(true);
    output->setVectorAntialias(true);
    output->setFreeTypeHinting(false, false);
    output->startDoc(document.get());
    document->displayPageSlice(output.get(), index + 1, resolution, resolution, 0, false, true, false, -1, -1, -1, -1,
                               AbortCheck, &check);
    if (check.Reason != RR_Done)
        return check.Reason;
    std::shared_ptr<SplashBitmap> bitmap(output->takeBitmap());
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0 || !bitmap->getDataPtr())
        return RR_Failed;
    rows.Rows = bitmap->getDataPtr();
    rows.Width = bitmap->getWidth();
    rows.Height = bitmap->getHeight();
    rows.BytesPerRow = bitmap->getRowSize();
    rows.Owner = bitmap;
    return RR_Done;
}

}  // namespace EngineImpl
