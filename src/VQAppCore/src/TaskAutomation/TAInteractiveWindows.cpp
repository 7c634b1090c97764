// The interactive windows of scenario steps, which this system does not have.
#include "VQAppCore/TAInteractiveWindows.h"

#include "PObj/Base.h"

CTASimpleInteractiveWindowManager::~CTASimpleInteractiveWindowManager() {}

void CTASimpleInteractiveWindowManager::Create(const PObj::CUnicodeString&)
{
    // No check window in this system.
    POBJ_INTERNAL_ERROR();
}

bool CTASimpleInteractiveWindowManager::IsWindowShown() const
{
    if (!created)
        POBJ_INTERNAL_ERROR();
    return false;
}

bool CTASimpleInteractiveWindowManager::WasClosedByCancel() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}

void CTASimpleInteractiveWindowManager::Delete()
{
    created = false;
}

void CTASpellingInteractiveWindowManager::Create(const CBatchPagesArray&)
{
    // No spelling window in this system.
    POBJ_INTERNAL_ERROR();
}

bool CTASpellingInteractiveWindowManager::IsWindowShown() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}

bool CTASpellingInteractiveWindowManager::WasClosedByCancel() const
{
    POBJ_INTERNAL_ERROR();
    return false;
}

void CTASpellingInteractiveWindowManager::Delete()
{
    created = false;
}
