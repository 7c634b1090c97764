// A resource embedded in a loaded module, read as a read-only file: the object extensions' name for
// File::CResourceFile, with the name before the type.
#pragma once

#include "PObj/Archive.h"
#include "PObj/PortResources.h"
#include "Toolset/Storage/ResourceFile.h"

class CResourceFile : public File::CResourceFile {
public:
    CResourceFile() {}
    // Opens at once; a failure leaves the file closed and passes on.
    CResourceFile(const wchar_t* name, const wchar_t* type, HMODULE module = nullptr);
    // Closes; a failure is dropped.
    ~CResourceFile() override;
    CResourceFile(const CResourceFile&) = delete;
    CResourceFile& operator=(const CResourceFile&) = delete;

    // Without a module, the first loaded module that holds the resource; none raises
    // PObj::CLastErrorException with 1814. A failure closes the file before it passes on.
    void Open(const wchar_t* name, const wchar_t* type, HMODULE module = nullptr);

    // A closed file answers as a file of length -1 at position -1 of the main program, instead of
    // raising internal errors as File::CResourceFile does: reading raises end of file, seeking moves
    // the position, and the program's path is the file name.
    PObj::CUnicodeString GetFileName() const override;
    int Read(void* destination, int count) override;
    int64_t Seek(int64_t offset, int origin) override;
    void SetLength(int64_t length) override;
};
