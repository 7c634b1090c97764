// Tests of a page's processing state, in-place filters of page lists, a scoped switch of the
// engine's session modes, and the page's resolution warning.
#pragma once

#include <cstdint>

#include "Engine/Batch.h"

namespace ShellBatchTools {

bool IsPageRecognized(const IBatchPage* page);
bool IsPageStructureFound(const IBatchPage* page);
bool IsPageFullyRecognized(const IBatchPage* page);

bool IsAllPagesRecognized(const CBatchPagesArray& pages);
bool IsPageRecognizedAndNotSynthesized(const IBatchPage* page);
bool IsPageAnalyzed(const IBatchPage* page);

void FilterRecognizedPages(CBatchPagesArray& pages);
void FilterNotRecognizedPages(CBatchPagesArray& pages);
void FilterPagesForSynthesis(CBatchPagesArray& pages);
void FilterNotDeletedPages(CBatchPagesArray& pages);
// Appends fully recognised pages to recognized and the others to other, walking from the last.
void SeparateRecognizePages(const CBatchPagesArray& pages, CBatchPagesArray& recognized, CBatchPagesArray& other);

// Sets and clears session modes for its scope.
class CEngineModeSwitcher {
public:
    CEngineModeSwitcher(uint32_t modesToSet, uint32_t modesToClear);
    ~CEngineModeSwitcher();
    CEngineModeSwitcher(const CEngineModeSwitcher&) = delete;
    CEngineModeSwitcher& operator=(const CEngineModeSwitcher&) = delete;

private:
    uint32_t previousModes;
};

// Removes the first resolution warning of the page.
void ClearResolutionWarning(IBatchPage* page);
bool HasSeriousResolutionWarning(const IBatchPage* page);

}  // namespace ShellBatchTools
