// The page-image reader's backing module and its readers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../tesseract/TesseractBacking.h"
#include "EngineInternal.h"

namespace EngineImpl {

// The backing, loaded on first use (after the process's OpenMP threads are limited to one); null
// when it cannot be loaded, with the reason in the error when one is given.
const EngineTesseract::CBacking* TesseractBacking(std::string* error);

// A backing reader initialised with a language text, borrowed from the process's idle readers
// and given back when the lease ends. Loading a language set takes long: readers are kept per
// language set.
class PELM_EXPORT CReaderLease {
public:
    // Raises CPageReadFailure* when the backing or the languages cannot be loaded. An empty
    // language text gives a reader for orientation only. With none idle while a warm-up is still
    // loading readers of the set, it waits for one of those, and loads its own only when the
    // warm-up ends without one for it.
    explicit CReaderLease(const std::string& languages);
    ~CReaderLease();
    CReaderLease(const CReaderLease&) = delete;
    CReaderLease& operator=(const CReaderLease&) = delete;
    EngineTesseract::IReader* operator->() const { return reader.get(); }

private:
    std::string languages;
    std::unique_ptr<EngineTesseract::IReader> reader;
};

// Drops the idle readers (a batch that must not keep its recogniser's session).
PELM_EXPORT void DropIdleReaders();
// How many readers are idle, kept for their language sets (orientation-only readers not counted).
PELM_EXPORT size_t IdleReadersCount();
// How many readers this process has begun loading (initialising languages), by leases and
// warm-ups.
PELM_EXPORT size_t LoadedReadersCount();

// Whether pages are read with the page-image reader (not the tests' reader, which loads nothing).
bool PageImageReaderInUse();

// Starts loading readers of the languages (internal names; empty: the reader's default) on
// threads of their own, in parallel, until `count` of their set are idle (no more than are kept
// idle per set); returns at once. The data of orientation detection is not loaded ahead: pages
// set upright before their layout is found (the usual road) never use it, and a page layout that
// seeks the orientation loads it on its first use. Failures (a language not installed, no
// backing) end the warm-up quietly: reading reports them. The threads are joined before the
// process's statics go, so a process may exit at any time. A warm-up `behind` the process's other
// work (one ahead of any reading) runs at a lower priority.
PELM_EXPORT void WarmUpReaders(const std::vector<PObj::CUnicodeString>& languages, int count, bool behind = false);
// Whether a warm-up has not ended yet.
PELM_EXPORT bool IsWarmingReaders();
// Waits until the warm-ups started so far have ended.
PELM_EXPORT void WaitForReaderWarmUps();

}  // namespace EngineImpl
