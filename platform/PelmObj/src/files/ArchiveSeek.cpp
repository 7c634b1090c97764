// Moving an archive's position: length, seeking and skipping.
#include "PObj/Archive.h"

namespace PObj {

int64_t CArchive::GetLength() const
{
    if (!file)
        return 0;
    int64_t fileLength = file->GetLength() - startPosition;
    // Bytes still in the buffer count when storing: with startPosition 100, bufferFilePosition
    // 150, offset 30 and a file of 160 bytes, the result is 80, not 60.
    int64_t dataEnd = IsStoring() ? (bufferFilePosition - startPosition) + offset : bufferFilePosition - startPosition;
    return fileLength > dataEnd ? fileLength : dataEnd;
}

void CArchive::Seek32(int position)
{
    if (!file || position < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int64_t target = startPosition + position;
    if (IsStoring()) {
        // Pending bytes belong at the old position, so they must go out before the file moves.
        Flush();
    } else {
        // Inside the buffered window the buffer is kept.
        int64_t windowStart = bufferFilePosition - (offset + available);
        // offset + available is the filled part of the buffer, so a target within it needs no
        // reading. With bufferFilePosition 64, offset 10 and available 54, target 20 gives
        // available 44 and offset 20.
        if (target >= windowStart && target <= bufferFilePosition) {
            int inWindow = offset + available;
            available = static_cast<int>(bufferFilePosition - target);
            offset = inWindow - available;
            return;
        }
    }
    file->Seek(target, CBaseFile::begin);
    bufferFilePosition = target;
    offset = 0;
    available = 0;
}

void CArchive::Skip(int count)
{
    if (!file || count < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (IsStoring()) {
        // A storing archive fills the gap with real zero bytes, replacing what the file held
        // there, instead of seeking.
        static const unsigned char zeros[256] = {};
        while (count > 0) {
            int n = count < static_cast<int>(sizeof zeros) ? count : static_cast<int>(sizeof zeros);
            Write(zeros, n);
            count -= n;
        }
        return;
    }
    if (count <= available) {
        offset += count;
        available -= count;
        return;
    }
    int64_t target = GetPosition() + count;
    if (target > 2147483647) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    Seek32(static_cast<int>(target));
}

int64_t CArchive::Seek(int64_t offset, int origin)
{
    int64_t base = 0;
    switch (origin) {
    case CBaseFile::begin:
        break;
    case CBaseFile::current:
        base = GetPosition();
        break;
    case CBaseFile::end:
        base = GetLength();
        break;
    default:
        POBJ_INTERNAL_ERROR();
        return GetPosition();
    }
    // offset is the parameter here, which hides the buffer index of the same name. A target out of
    // range leaves the position as it was.
    const int64_t target = base + offset;
    if (target < 0 || target > 2147483647) {
        POBJ_INTERNAL_ERROR();
        return GetPosition();
    }
    Seek32(static_cast<int>(target));
    return GetPosition();
}

}  // namespace PObj
