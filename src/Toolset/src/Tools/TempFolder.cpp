#include "Toolset/Tools/TempFolder.h"

#include "PObj/FileSystem.h"
#include "PObj/Guid.h"
#include "PObj/ModuleStartup.h"

CTempFolder::CTempFolder(const PObj::CUnicodeString& parentFolder)
{
    GUID guid;
    HRESULT result = CoCreateGuid(&guid);
    if (result < 0)
        PObj::ThrowCOMException(result, nullptr, false);
    wchar_t text[128];
    if (StringFromGUID2(guid, text, 128) == 0)
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString candidate = PObj::FileSystem::Merge(parentFolder, text);
    for (unsigned i = 1; PObj::FileSystem::AccessFile(candidate, 0xFF00FF00u) || PObj::FileSystem::AccessDir(candidate);
         i++) {
        if (i == 0) {
            POBJ_INTERNAL_ERROR();
            break;
        }
        candidate = PObj::FileSystem::Merge(parentFolder, PObj::CUnicodeString::Formatted(L"%s%u", text, i));
    }
    PObj::FileSystem::MakeDir(candidate, 0700);
    name = candidate;
}

CTempFolder::~CTempFolder()
{
    try {
        PObj::FileSystem::DelTree(name, false);
    } catch (PObj::CException* e) {
        e->Delete();
    }
}
