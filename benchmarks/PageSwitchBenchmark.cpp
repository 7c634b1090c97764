// Switching pages with the page views attached: each switch detaches the page from the overview, the
// zoom view and the image editor, attaches the next one and paints the views once. Targets: 100
// switches in a 1,000-page document cost at most 1.2 times the same in a 20-page one; the resident
// memory after 500 switches is at most 1.2 times that after 50.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FrameSession.h"
#include "PelmUI/ImageView.h"

namespace {

using PageViewsTesting::CFrameSession;

// The session of the page count, made outside the timing; one application lives at a time, so a
// session of another count goes first.
std::unique_ptr<CFrameSession> session;
int madeFor = -1;

CFrameSession& SessionOf(int count)
{
    if (madeFor != count) {
        session.reset();
        session = std::make_unique<CFrameSession>();
        madeFor = count;
        session->AddBlankPages(count, 620, 877);
        session->document->OpenPage(session->Page(0), 2);
    }
    return *session;
}

void paint(WEMU::CWindow* window)
{
    if (window)
        window->UpdateWindow(true);
}

// The next page (round the document) opened and the views painted.
void switchOnce(CFrameSession& session, int& position)
{
    const int count = session.frame.GetBatchView()->GetPagesCount();
    position = (position + 1) % count;
    session.document->OpenPage(session.Page(position), 2);
    paint(session.frame.GetOverViewWindow());
    paint(session.frame.GetZoomViewWindow());
    paint(session.frame.GetModifyImageViewWindow());
}

long residentKilobytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = fopen("/proc/self/statm", "r")) {
        if (fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_HundredSwitches(benchmark::State& state)
{
    CFrameSession& session = SessionOf(static_cast<int>(state.range(0)));
    if (!session.Started() || !session.frame.GetOverView()) {
        state.SkipWithError("the page views did not open");
        return;
    }
    int position = 0;
    for (auto _ : state)
        for (int i = 0; i < 100; i++)
            switchOnce(session, position);
    state.SetItemsProcessed(state.iterations() * 100);
}

// 500 switches in the 20-page document: the memory after 50 and after 500.
void BM_SwitchMemory(benchmark::State& state)
{
    CFrameSession& session = SessionOf(20);
    int position = 0;
    for (auto _ : state) {
        for (int i = 0; i < 50; i++)
            switchOnce(session, position);
        const long after50 = residentKilobytes();
        for (int i = 50; i < 500; i++)
            switchOnce(session, position);
        const long after500 = residentKilobytes();
        state.counters["rss50_kB"] = static_cast<double>(after50);
        state.counters["rss500_kB"] = static_cast<double>(after500);
        state.counters["ratio"] = after50 > 0 ? static_cast<double>(after500) / after50 : 0;
    }
}

}  // namespace

BENCHMARK(BM_HundredSwitches)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SwitchMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int PelmMain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; i++) {
        PObj::CString utf8 = PObj::WideToUtf8(argv[i], static_cast<int>(wcslen(argv[i])));
        arguments.emplace_back(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
    }
    std::vector<char*> pointers;
    for (std::string& a : arguments)
        pointers.push_back(a.data());
    int count = argc;
    benchmark::Initialize(&count, pointers.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The application ends before the process's static objects go.
    session.reset();
    return 0;
}
