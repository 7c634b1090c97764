/*
 * Stores or loads the shared note, number before text, and registers the class under the name
 * storages ask for.
 */
#include "StorageObjects.h"

bool CNote::failWhenStoring = false;

void CNote::Serialize(PObj::CArchive& archive)
{
    archive.Serialize(number);
    if (archive.IsStoring() && failWhenStoring)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, L"note");
    archive.Serialize(text);
}

static const PObj::CClassRegistrar<CNote> noteRegistrar(L"StorageTest.Note");
