// Batch page tools.
#include "ShellTools/ShellBatchTools.h"

#include "Engine/Session.h"
#include "PObj/Core.h"

namespace ShellBatchTools {

namespace {

bool isEmptyEvent(const PObj::CPtr<IBatchPageEvent>& event)
{
    return event == nullptr || event->IsEmpty();
}

const IBatchPage* checkedPage(const IBatchPage* page)
{
    if (page == nullptr || page->IsDeleted())
        POBJ_INTERNAL_ERROR();
    return page;
}

// Removes, walking from the last entry, every page for which drop answers true.
template <typename F>
void filter(CBatchPagesArray& pages, F&& drop)
{
    for (int i = pages.Size() - 1; i >= 0; i--) {
        if (pages[i] == nullptr)
            POBJ_INTERNAL_ERROR();
        if (drop(pages[i].Ptr()))
            pages.DeleteAt(i, 1);
    }
}

PObj::CPtr<IUserSession> session()
{
    PObj::CPtr<IUserSession> userSession = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    if (userSession == nullptr)
        POBJ_INTERNAL_ERROR();
    return userSession;
}

const int ResolutionWarning = 8;

}  // namespace

bool IsPageRecognized(const IBatchPage* page)
{
    return !isEmptyEvent(page->GetRecognizedEvent());
}

bool IsPageStructureFound(const IBatchPage* page)
{
    return !isEmptyEvent(page->GetStructureEvent());
}

bool IsPageFullyRecognized(const IBatchPage* page)
{
    return IsPageRecognized(page) && IsPageStructureFound(page);
}

bool IsAllPagesRecognized(const CBatchPagesArray& pages)
{
    for (int i = 0; i < pages.Size(); i++) {
        if (pages[i] == nullptr)
            POBJ_INTERNAL_ERROR();
        if (!IsPageFullyRecognized(pages[i].Ptr()))
            return false;
    }
    return true;
}

bool IsPageRecognizedAndNotSynthesized(const IBatchPage* page)
{
    checkedPage(page);
    return IsPageRecognized(page) && !IsPageStructureFound(page);
}

bool IsPageAnalyzed(const IBatchPage* page)
{
    checkedPage(page);
    return IsPageRecognized(page) || page->HasBlocks();
}

void FilterRecognizedPages(CBatchPagesArray& pages)
{
    filter(pages, [](const IBatchPage* page) { return !IsPageFullyRecognized(page); });
}

void FilterNotRecognizedPages(CBatchPagesArray& pages)
{
    filter(pages, [](const IBatchPage* page) { return IsPageFullyRecognized(page); });
}

void FilterPagesForSynthesis(CBatchPagesArray& pages)
{
    filter(pages, [](const IBatchPage* page) {
        return !(IsPageRecognized(page) && (!IsPageStructureFound(page) || page->NeedsResynthesis()));
    });
}

void FilterNotDeletedPages(CBatchPagesArray& pages)
{
    filter(pages, [](const IBatchPage* page) { return page->IsDeleted(); });
}

void SeparateRecognizePages(const CBatchPagesArray& pages, CBatchPagesArray& recognized, CBatchPagesArray& other)
{
    for (int i = pages.Size() - 1; i >= 0; i--) {
        if (pages[i] == nullptr)
            POBJ_INTERNAL_ERROR();
        if (IsPageFullyRecognized(pages[i].Ptr()))
            recognized.Add(pages[i]);
        else
            other.Add(pages[i]);
    }
}

CEngineModeSwitcher::CEngineModeSwitcher(uint32_t modesToSet, uint32_t modesToClear)
{
    PObj::CPtr<IUserSession> userSession = session();
    previousModes = userSession->GetModes();
    userSession->SetModes(modesToSet | (previousModes & ~modesToClear));
}

CEngineModeSwitcher::~CEngineModeSwitcher()
{
    try {
        session()->SetModes(previousModes);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void ClearResolutionWarning(IBatchPage* page)
{
    for (int i = 0; i < page->GetWarningsCount(); i++) {
        if (page->GetWarning(i).Type == ResolutionWarning) {
            page->RemoveWarning(i);
            return;
        }
    }
}

bool HasSeriousResolutionWarning(const IBatchPage* page)
{
    for (int i = 0; i < page->GetWarningsCount(); i++) {
        const CBatchPageWarning warning = page->GetWarning(i);
        if (warning.Type == ResolutionWarning)
            return warning.Severity == 1;
    }
    return false;
}

}  // namespace ShellBatchTools
