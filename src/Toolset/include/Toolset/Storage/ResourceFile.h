// A resource of a loaded module presented as a read-only file, so that archives and text readers
// can read embedded data.
#pragma once

#include "PObj/Archive.h"
#include "PObj/PortResources.h"

namespace File {

class CResourceFile : public PObj::CBaseFile {
public:
    CResourceFile();
    // Opens at once (as Open).
    CResourceFile(const wchar_t* type, const wchar_t* name, HMODULE module = nullptr);
    // As Close.
    ~CResourceFile() override;
    CResourceFile(const CResourceFile&) = delete;
    CResourceFile& operator=(const CResourceFile&) = delete;

    // Opens the resource of the module, or of the first module that holds one of that type and name
    // when no module is given (none: CLastErrorException with 1814). A failing resource call raises
    // its last error. The file must be closed.
    void Open(const wchar_t* type, const wchar_t* name, HMODULE module = nullptr);
    bool IsOpen() const { return data != nullptr; }

    // The path of the module that holds the resource.
    PObj::CUnicodeString GetFileName() const override;
    // Reading at or past the end raises the end-of-file exception (a count of 0 answers 0).
    int Read(void* destination, int count) override;
    // The file is read-only: an internal error.
    void Write(const void* source, int count) override;
    int64_t GetPosition() const override { return position; }
    // From the end, the offset counts backwards: the position becomes length - offset. A position
    // below 0 raises the bad-seek exception; one past the end is accepted.
    int64_t Seek(int64_t offset, int origin) override;
    // Only the current length is accepted.
    void SetLength(int64_t length) override;
    int64_t GetLength() const override { return length; }
    void Abort() override;
    void Flush() override {}
    void Close() override;

protected:
    void reset();

    HMODULE module;
    HRSRC resourceInfo;
    HGLOBAL loadedResource;
    const unsigned char* data;
    int32_t length;
    int64_t position;
};

}  // namespace File
