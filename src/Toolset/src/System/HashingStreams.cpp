// The file that hashes what passes through it.
#include "Toolset/System/HashAlgorithms.h"

// Passes reads and writes to an optional inner file and hands the same bytes to the algorithm.
// Without an inner file it is a pure sink that hashes and counts what is written and reads as
// empty.
PObj::CUnicodeString CHashingFile::GetFileName() const
{
    return file ? file->GetFileName() : PObj::CUnicodeString(L"CHashingFile");
}

int CHashingFile::Read(void* destination, int count)
{
    if (count < 0 || (!destination && count != 0)) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    if (!file)
        return 0;
    int got = file->Read(destination, count);
    // Only the bytes really delivered are hashed, not the rest of the requested buffer.
    if (got > 0)
        algorithm->ProcessData(destination, got);
    return got;
}

void CHashingFile::Write(const void* source, int count)
{
    algorithm->ProcessData(source, count);
    if (file)
        file->Write(source, count);
    else if (count > 0)
        written += count;
}

int64_t CHashingFile::GetPosition() const
{
    // Without a file, the count of bytes written stands in for the position.
    return file ? file->GetPosition() : written;
}

// Moves the file only. The hash follows the order of the calls, so data read again after a seek is
// hashed again.
int64_t CHashingFile::Seek(int64_t offset, int origin)
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return file->Seek(offset, origin);
}

void CHashingFile::SetLength(int64_t length)
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    file->SetLength(length);
}

int64_t CHashingFile::GetLength() const
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return file->GetLength();
}

void CHashingFile::Abort()
{
    if (file)
        file->Abort();
}

void CHashingFile::Flush()
{
    if (file)
        file->Flush();
}

void CHashingFile::Close()
{
    if (file)
        file->Close();
}
