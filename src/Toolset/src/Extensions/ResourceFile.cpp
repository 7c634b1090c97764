// Module resources read as read-only files.
#include "Toolset/Extensions/ResourceFile.h"

#include <cstring>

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

void CResourceFile::reset()
{
    module = nullptr;
    information = nullptr;
    loaded = nullptr;
    data = nullptr;
    length = -1;
    position = -1;
}

void CResourceFile::Open(const wchar_t* name, const wchar_t* type, HMODULE fromModule)
{
    if (!name || !type || data || information || loaded) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!fromModule) {
        fromModule = PObj::FindResourceW(name, type);
        if (!fromModule)
            PObj::ThrowLastErrorException(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    try {
        module = fromModule;
        information = ::FindResourceW(module, name, type);
        if (!information)
            PObj::GenerateCheckLastError();
        loaded = WinLoadResourceW(module, information);
        if (!loaded)
            PObj::GenerateCheckLastError();
        data = static_cast<const unsigned char*>(LockResource(loaded));
        if (!data)
            PObj::GenerateCheckLastError();
        length = static_cast<int32_t>(SizeofResource(module, information));
        position = 0;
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
    if (position >= length)
        PObj::ThrowFileException(PObj::CFileException::endOfFile, GetFileName());
    int copied = static_cast<int>(std::min<int64_t>(count, length - position));
    memcpy(destination, data + position, static_cast<size_t>(copied));
    position += copied;
    return copied;
}

void CResourceFile::Write(const void*, int)
{
    POBJ_INTERNAL_ERROR();
}

int64_t CResourceFile::Seek(int64_t offset, int origin)
{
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
    if (newLength != length)
        POBJ_INTERNAL_ERROR();
}

void CResourceFile::Abort()
{
    reset();
}

void CResourceFile::Close()
{
    if (loaded)
        FreeResource(loaded);
    reset();
}
