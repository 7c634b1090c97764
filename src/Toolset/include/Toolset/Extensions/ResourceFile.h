// A resource embedded in a loaded module, read as a read-only file.
#pragma once

#include "PObj/Archive.h"
#include "PObj/PortResources.h"

class CResourceFile : public PObj::CBaseFile {
public:
    CResourceFile() {}
    // Opens at once; a failure leaves the file closed and passes on.
    CResourceFile(const wchar_t* name, const wchar_t* type, HMODULE module = nullptr);
    ~CResourceFile() override;
    CResourceFile(const CResourceFile&) = delete;
    CResourceFile& operator=(const CResourceFile&) = delete;

    // Without a module, the first loaded module that holds the resource; none raises
    // PObj::CLastErrorException with 1814.
    void Open(const wchar_t* name, const wchar_t* type, HMODULE module = nullptr);

    // The path of the module that holds the resource.
    PObj::CUnicodeString GetFileName() const override;
    int Read(void* destination, int count) override;
    // The file is read-only: an internal error.
    void Write(const void* source, int count) override;
    int64_t GetPosition() const override { return position; }
    // Origin 2 counts the offset backwards from the end. Beyond the end is allowed; before the
    // start raises the bad-seek file exception.
    int64_t Seek(int64_t offset, int origin) override;
    // Only the current length is accepted.
    void SetLength(int64_t length) override;
    int64_t GetLength() const override { return length; }
    void Abort() override;
    void Flush() override {}
    void Close() override;

private:
    void reset();

    HMODULE module = nullptr;
    HRSRC information = nullptr;
    HGLOBAL loaded = nullptr;
    const unsigned char* data = nullptr;
    int32_t length = -1;
    int64_t position = -1;
};
