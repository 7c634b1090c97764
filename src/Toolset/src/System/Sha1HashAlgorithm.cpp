// SHA-1 through the hash algorithm interface.
#include "Toolset/System/HashAlgorithms.h"

void CSha1HashAlgorithm::ProcessData(const void* data, int count)
{
    if (checkData(data, count) && count > 0)
        context.Update(data, static_cast<uint64_t>(count));
}

CSha1HashAlgorithm::TDigest CSha1HashAlgorithm::GetResult() const
{
    Hash::CSHA1Context finished(context);  // finishing a copy leaves the running digest open
    TDigest digest;
    finished.GetDigest(digest.data());
    return digest;
}

void CSha1HashAlgorithm::GetResult(PObj::CArray<unsigned char>& result) const
{
    TDigest digest = GetResult();
    result.DeleteAll();
    for (unsigned char byte : digest)
        result.Add(byte);
}
