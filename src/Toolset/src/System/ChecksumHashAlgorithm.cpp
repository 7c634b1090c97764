// The 32-bit rotating checksum.
#include "Toolset/System/HashAlgorithms.h"

// Keeps a 32-bit state that is rotated left by five bits and XORed with each byte, so the order of
// bytes matters: from state 1, byte 2 gives 32 ^ 2 = 34.
void CChecksumHashAlgorithm::ProcessData(const void* data, int count)
{
    if (!checkData(data, count))
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < count; i++)
        state = ((state << 5) | (state >> 27)) ^ bytes[i];
}

void CChecksumHashAlgorithm::GetResult(PObj::CArray<unsigned char>& result) const
{
    result.DeleteAll();
    // The low byte comes first, whatever the byte order of the machine.
    for (int i = 0; i < 4; i++)
        result.Add(static_cast<unsigned char>(state >> (8 * i)));
}

void CChecksumHashAlgorithm::Add(const PObj::CCharSet& set)
{
    // Members are fed in ascending byte value, so equal sets add the same bytes.
    for (int value = 0; value < 256; value++) {
        if (set.Has(static_cast<char>(value))) {
            unsigned char byte = static_cast<unsigned char>(value);
            ProcessData(&byte, 1);
        }
    }
}
