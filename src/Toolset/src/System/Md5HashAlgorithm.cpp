// MD5 through the hash algorithm interface.
#include "Toolset/System/HashAlgorithms.h"

void CMd5HashAlgorithm::ProcessData(const void* data, int count)
{
    if (checkData(data, count) && count > 0)
        context.Update(data, static_cast<uint32_t>(count));
}

CMd5HashAlgorithm::TDigest CMd5HashAlgorithm::GetResult() const
{
    Hash::CMD5Context finished(context);  // finishing a copy leaves the running digest open
    TDigest digest;
    finished.GetDigest(digest.data());
    return digest;
}

void CMd5HashAlgorithm::GetResult(PObj::CArray<unsigned char>& result) const
{
    TDigest digest = GetResult();
    result.DeleteAll();
    for (unsigned char byte : digest)
        result.Add(byte);
}
