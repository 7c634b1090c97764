// The object extensions' resource file: File::CResourceFile with its own argument order and its
// answers while closed.
#include "Toolset/Extensions/ResourceFile.h"

#include "PObj/LastError.h"

CResourceFile::CResourceFile(const wchar_t* name, const wchar_t* type, HMODULE module)
{
    Open(name, type, module);
}

CResourceFile::~CResourceFile()
{
    try {
        Close();
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

void CResourceFile::Open(const wchar_t* name, const wchar_t* type, HMODULE fromModule)
{
    try {
        File::CResourceFile::Open(type, name, fromModule);
    } catch (PObj::CException*) {
        Close();
        throw;
    }
}

PObj::CUnicodeString CResourceFile::GetFileName() const
{
    return PObj::FileSystem::GetModuleFileNameW(module);
}

int CResourceFile::Read(void* destination, int count)
{
    if ((!destination && count != 0) || count < 0) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    if (count == 0)
        return 0;
    if (!IsOpen())
        PObj::ThrowFileException(PObj::CFileException::endOfFile, GetFileName());
    return File::CResourceFile::Read(destination, count);
}

int64_t CResourceFile::Seek(int64_t offset, int origin)
{
    if (IsOpen())
        return File::CResourceFile::Seek(offset, origin);
    int64_t target;
    switch (origin) {
    case begin:
        target = offset;
        break;
    case current:
        target = position + offset;
        break;
    case end:
        target = length - offset;
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return position;
    }
    if (target < 0)
        PObj::ThrowFileException(PObj::CFileException::badSeek, GetFileName());
    position = target;
    return position;
}

void CResourceFile::SetLength(int64_t newLength)
{
    if (IsOpen())
        File::CResourceFile::SetLength(newLength);
    else if (newLength != length)
        POBJ_INTERNAL_ERROR();
}
