// Module resources read as files.
#include "Toolset/Storage/ResourceFile.h"

#include <cstring>

#include "PObj/LastError.h"
#include "Toolset/Sync/SyncObject.h"

namespace File {

CResourceFile::CResourceFile()
    : module(nullptr), resourceInfo(nullptr), loadedResource(nullptr), data(nullptr), length(-1), position(-1)
{
}

CResourceFile::CResourceFile(const wchar_t* type, const wchar_t* name, HMODULE module) : CResourceFile()
{
    Open(type, name, module);
}

CResourceFile::~CResourceFile()
{
    try {
        Close();
    } catch (PObj::CException* e) {
        Multithreading::ShowAndDelete(e);
    }
}

void CResourceFile::Open(const wchar_t* type, const wchar_t* name, HMODULE inModule)
{
    if (!type || !name || IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    HMODULE holder = inModule;
    if (!holder) {
        holder = PObj::FindResourceW(name, type);
        if (!holder)
            PObj::ThrowLastErrorException(ERROR_RESOURCE_NAME_NOT_FOUND);
    }
    HRSRC info = ::FindResourceW(holder, name, type);
    if (!info)
        Multithreading::RaiseLastError();
    HGLOBAL loaded = ::WinLoadResourceW(holder, info);
    if (!loaded)
        Multithreading::RaiseLastError();
    const void* locked = ::LockResource(loaded);
    if (!locked)
        Multithreading::RaiseLastError();
    module = holder;
    resourceInfo = info;
    loadedResource = loaded;
    data = static_cast<const unsigned char*>(locked);
    length = static_cast<int32_t>(::SizeofResource(holder, info));
    position = 0;
}

PObj::CUnicodeString CResourceFile::GetFileName() const
{
    if (!IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return PObj::FileSystem::GetModuleFileNameW(module);
}

int CResourceFile::Read(void* destination, int count)
{
    if (count == 0)
        return 0;
    if (!IsOpen() || count < 0 || !destination) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    if (position >= length)
        PObj::ThrowFileException(PObj::CFileException::endOfFile, GetFileName());
    const int64_t left = length - position;
    const int n = count < left ? count : static_cast<int>(left);
    memcpy(destination, data + position, static_cast<size_t>(n));
    position += n;
    return n;
}

void CResourceFile::Write(const void*, int)
{
    POBJ_INTERNAL_ERROR();
}

int64_t CResourceFile::Seek(int64_t offset, int origin)
{
    if (!IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return position;
    }
    int64_t target = 0;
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
    if (!IsOpen() || newLength != length)
        POBJ_INTERNAL_ERROR();
}

void CResourceFile::Abort()
{
    reset();
}

void CResourceFile::Close()
{
    if (loadedResource)
        ::FreeResource(loadedResource);
    reset();
}

void CResourceFile::reset()
{
    module = nullptr;
    resourceInfo = nullptr;
    loadedResource = nullptr;
    data = nullptr;
    length = -1;
    position = -1;
}

}  // namespace File
