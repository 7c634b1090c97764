// The common members of the hash algorithms: objects and files.
#include <vector>

#include "Toolset/System/HashAlgorithms.h"

namespace {
// Feeds objects and files to ProcessData by way of CHashingFile, which hashes whatever is read or
// written through it. An object is serialized into such a file, and a file is read through one to
// its end.
constexpr int fileBlockSize = 65536;
}  // namespace

// A null pointer is accepted only together with a zero count.
bool CHashAlgorithm::checkData(const void* data, int count)
{
    if (count < 0 || (!data && count != 0)) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return true;
}

void CHashAlgorithm::ProcessObject(PObj::IObject& object)
{
    CHashingFile hashing(this);
    PObj::CArchive archive(&hashing, PObj::CArchive::store, 4096);
    object.Serialize(archive);
    // Closing pushes out what the archive still buffers; those last bytes would otherwise be
    // missing from the hash.
    archive.Close();
}

void CHashAlgorithm::ProcessFile(PObj::CBaseFile* file)
{
    if (!file) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CHashingFile hashing(this, file);
    std::vector<unsigned char> buffer(fileBlockSize);
    // The read itself does the hashing, and a short read ends the loop. A file of exactly 65536
    // bytes takes a second read, which returns 0.
    while (hashing.Read(buffer.data(), fileBlockSize) == fileBlockSize) {
    }
}

void CHashAlgorithm::ProcessFile(const PObj::CUnicodeString& fileName)
{
    PObj::CFile file(fileName, unsigned(PObj::CFile::modeRead) | unsigned(PObj::CFile::shareDenyWrite));
    ProcessFile(&file);
}
