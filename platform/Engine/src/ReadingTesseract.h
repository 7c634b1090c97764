// The page-image reader's backing module and its readers.
#pragma once

#include <memory>
#include <string>

#include "../tesseract/TesseractBacking.h"
#include "EngineInternal.h"

namespace EngineImpl {

// The backing, loaded on first use (after the process's OpenMP threads are limited to one); null
// when it cannot be loaded, with the reason in the error when one is given.
const EngineTesseract::CBacking* TesseractBacking(std::string* error);

// A backing reader initialised with a language text, borrowed from the process's idle readers
// and given back when the lease ends. Loading a language set takes long: readers are kept per
// language set.
class CReaderLease {
public:
    // Raises CPageReadFailure* when the backing or the languages cannot be loaded. An empty
    // language text gives a reader for orientation only.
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
void DropIdleReaders();
// How many readers are idle, kept for their language sets.
PELM_EXPORT size_t IdleReadersCount();

}  // namespace EngineImpl
