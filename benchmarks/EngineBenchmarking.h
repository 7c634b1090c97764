// What the engine's benchmarks share: one OpenMP thread for the reader, the engine reading with
// Tesseract, the pool's size for a benchmark's life, and plain Tesseract reading a page as the
// measure the engine is weighed against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include "EngineTesting.h"

namespace PelmBenchmarks {

// Starts the program anew with OMP_THREAD_LIMIT=1 unless it is set: it must be in place before
// the OpenMP runtime is loaded, which comes with Tesseract.
inline void LimitReaderThreads(char** argv)
{
    if (!std::getenv("OMP_THREAD_LIMIT")) {
        ::setenv("OMP_THREAD_LIMIT", "1", 1);
        ::execv("/proc/self/exe", argv);
    }
}

// The engine reads with Tesseract, as in the application, not with the tests' reader.
inline void ReadWithTesseract()
{
    PObj::CreateObject<IBinaryAttributes>(L"Engine.DebugEngineSupportClass")->SetAttribute(Engine::DEA_TestReader, false);
}

// Runs the registered benchmarks with the program's arguments.
inline void RunBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

// The pool size, not deterministic, for the life of the object.
class CPoolSize {
public:
    explicit CPoolSize(int count)
        : session(PObj::CreateObject<IUserSession>(L"Engine.UserSession")),
          manager(PObj::CreateObject<IBackgroundProcessesManager>(L"Engine.BackgroundProcessesManager")),
          modes(session->GetModes()), saved(manager->GetProcessesCount())
    {
        session->SetModes(modes & ~Engine::SM_Deterministic);
        manager->SetProcessesCount(count);
    }
    ~CPoolSize()
    {
        session->SetModes(modes);
        manager->SetProcessesCount(saved);
    }
    CPoolSize(const CPoolSize&) = delete;
    CPoolSize& operator=(const CPoolSize&) = delete;

private:
    PObj::CPtr<IUserSession> session;
    PObj::CPtr<IBackgroundProcessesManager> manager;
    uint32_t modes;
    int saved;
};

// Plain Tesseract (the LSTM reader, automatic page segmentation) reads the page once per
// iteration; the page stays the caller's.
inline void PlainTesseractReads(benchmark::State& state, Pix* pix)
{
    tesseract::TessBaseAPI api;
    api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY);
    api.SetVariable("debug_file", "/dev/null");
    for (auto _ : state) {
        api.SetImage(pix);
        char* text = api.GetUTF8Text();
        benchmark::DoNotOptimize(text);
        delete[] text;
    }
    api.End();
}

}  // namespace PelmBenchmarks
