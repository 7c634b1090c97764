// The archive's buffering, compact values, strings and object references.
#include "PObj/Archive.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace PObj {

namespace {

using CUniqueStrings = std::unordered_map<std::wstring, CUnicodeString>;

}  // namespace

// Loading and storing share one buffer but give its fields different meanings. Loading: offset is
// the next unread byte, available the unread count, and bufferFilePosition the file position
// behind the buffered bytes. Storing: offset counts the bytes waiting, and bufferFilePosition is
// where the first of them will go. The file is borrowed: no method here deletes it.
CArchive::CArchive(CBaseFile* file, int mode, int bufferSize, const CUnicodeString& name)
    : file(file), name(name), mode(mode), buffer(nullptr), bufferLimit(bufferSize < 16 ? 16 : bufferSize),
      offset(0), available(0), bufferFilePosition(0), startPosition(0)
{
    if (!file || (mode != load && mode != store)) {
        POBJ_INTERNAL_ERROR();
        this->file = nullptr;
        return;
    }
    if (this->name.IsEmpty())
        this->name = file->GetFileName();
    buffer = static_cast<unsigned char*>(doAlloc(static_cast<size_t>(bufferLimit)));
    if (!buffer)
        ThrowMemoryException();
    // The archive may begin in the middle of a file; GetLength and Seek32 count from this
    // position.
    startPosition = file->GetPosition();
    bufferFilePosition = startPosition;
}

CArchive::CArchive(int bufferSize)
    : file(nullptr), mode(0), buffer(nullptr), bufferLimit(bufferSize < 16 ? 16 : bufferSize), offset(0),
      available(0), bufferFilePosition(0), startPosition(0)
{
}

void CArchive::Open(CBaseFile* newFile, int newMode)
{
    if (!newFile || (newMode != load && newMode != store)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    Close();
    dropUniqueStrings();
    if (!buffer) {
        buffer = static_cast<unsigned char*>(doAlloc(static_cast<size_t>(bufferLimit)));
        if (!buffer)
            ThrowMemoryException();
    }
    file = newFile;
    mode = newMode;
    name = newFile->GetFileName();
    offset = 0;
    available = 0;
    startPosition = newFile->GetPosition();
    bufferFilePosition = startPosition;
}

CArchive::~CArchive()
{
    // Only pending output is dealt with here. A loading archive destroyed without Close leaves the
    // file behind the bytes read ahead, not where the reader stopped.
    if (file && mode == store && offset > 0) {
        try {
            Flush();
        } catch (CException* e) {
            Warning(e);
            e->Delete();
        }
    }
    dropUniqueStrings();
    doFree(buffer);
}

void CArchive::Flush()
{
    if (!file || mode != store || offset == 0)
        return;
    int n = offset;
    // Cleared before the write: if Write throws, neither the destructor nor a later Flush sends
    // these bytes again.
    offset = 0;
    file->Write(buffer, n);
    bufferFilePosition += n;
}

void CArchive::Close()
{
    if (!file)
        return;
    if (mode == store) {
        Flush();
    } else {
        // Leave the file where the reader stopped.
        file->Seek(bufferFilePosition - available, CBaseFile::begin);
        available = 0;
        offset = 0;
    }
    file = nullptr;
    dropUniqueStrings();
}

void CArchive::Abort()
{
    file = nullptr;
    offset = 0;
    available = 0;
    dropUniqueStrings();
}

void CArchive::dropUniqueStrings()
{
    delete static_cast<CUniqueStrings*>(uniqueStrings);
    uniqueStrings = nullptr;
}

// Serves a request that the buffered bytes cannot meet: first the rest of the buffer, then the
// file. With a 16-byte buffer, 4 bytes available and count 10, it copies 4, refills with 16,
// copies 6 and ends with offset 6 and available 10. A count below available would make remaining
// negative, so the caller must rule that out.
void CArchive::readOverBuffer(void* destination, int count)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    int got = available > 0 ? available : 0;
    if (got > 0)
        memcpy(out, buffer + offset, static_cast<size_t>(got));
    offset += got;
    available = 0;
    int remaining = count - got;
    // A remainder at least as large as the buffer goes straight to the destination. offset and
    // available both become 0, which tells Seek32 that nothing is buffered.
    if (remaining >= bufferLimit) {
        int n = file->Read(out + got, remaining);
        bufferFilePosition += n;
        offset = 0;
        if (n < remaining)
            ThrowFileException(CFileException::endOfFile, name);
        return;
    }
    int n = file->Read(buffer, bufferLimit);
    bufferFilePosition += n;
    offset = 0;
    available = n;
    if (n < remaining) {
        // Fewer bytes than asked for: what is there is consumed, and reading past the end is the
        // file exception of the end of the file.
        offset = n;
        available = 0;
        ThrowFileException(CFileException::endOfFile, name);
    }
    memcpy(out + got, buffer, static_cast<size_t>(remaining));
    offset = remaining;
    available = n - remaining;
}

// The old bytes go out first to keep the order in the file. A block of bufferLimit bytes or more
// bypasses the buffer; a smaller one fits, as the buffer is now empty.
void CArchive::writeOverBuffer(const void* source, int count)
{
    Flush();
    if (count >= bufferLimit) {
        file->Write(source, count);
        bufferFilePosition += count;
        return;
    }
    memcpy(buffer, source, static_cast<size_t>(count));
    offset = count;
    available = 0;
}

int64_t CArchive::BytesLeft() const
{
    if (!file || mode != load)
        return 0;
    // The file's part starts behind the buffered window: with 100 bytes in the file, a window that
    // ends at 64 and 10 bytes unread, the result is 10 + 36 = 46.
    int64_t behind = file->GetLength() - bufferFilePosition;
    return available + (behind > 0 ? behind : 0);
}

void CArchive::CheckCount(int count, int elementSize)
{
    if (count < 0 || elementSize < 0)
        GenerateCheck(ERR_BAD_ARCHIVE, name);
    // Refuses a damaged count before the caller allocates memory for it. The product is formed in
    // 64 bits, since count * elementSize can overflow an int.
    if (IsLoading() && static_cast<int64_t>(count) * elementSize > BytesLeft())
        GenerateCheck(ERR_BAD_ARCHIVE, name);
}

// Values 0 to 254 take one byte. 0xFF announces a whole int, so 255 itself, larger values and
// negative ones use the long form: 254 is written as FE, 255 as FF followed by the int 255.
void CArchive::WriteSmallValue(int value)
{
    if (value >= 0 && value < 0xFF) {
        *this << static_cast<unsigned char>(value);
    } else {
        *this << static_cast<unsigned char>(0xFF);
        *this << value;
    }
}

int CArchive::ReadSmallValue()
{
    unsigned char first = 0;
    *this >> first;
    if (first < 0xFF)
        return first;
    int value = 0;
    *this >> value;
    return value;
}

CArchive& CArchive::operator<<(const CUnicodeString& value)
{
    // The length counts code units, not bytes. Each unit takes two bytes, low byte first, whatever
    // the size of wchar_t. 300 units become a long-form length, a chunk of 512 bytes and one of
    // 88.
    const int length = value.Length();
    WriteSmallValue(length);
    unsigned char chunk[512];
    int i = 0;
    while (i < length) {
        int n = 0;
        for (; n < static_cast<int>(sizeof chunk) / 2 && i < length; n++, i++) {
            unsigned unit = static_cast<unsigned>(value[i]) & 0xFFFF;
            chunk[2 * n] = static_cast<unsigned char>(unit & 0xFF);
            chunk[2 * n + 1] = static_cast<unsigned char>(unit >> 8);
        }
        Write(chunk, 2 * n);
    }
    return *this;
}

CArchive& CArchive::operator>>(CUnicodeString& value)
{
    int length = ReadSmallValue();
    CheckCount(length, 2);
    // Filled aside and assigned at the end, so a Read that throws leaves value as it was.
    CUnicodeString text;
    wchar_t* out = text.GetBuffer(length);
    unsigned char chunk[512];
    int i = 0;
    while (i < length) {
        int n = length - i < static_cast<int>(sizeof chunk) / 2 ? length - i : static_cast<int>(sizeof chunk) / 2;
        Read(chunk, 2 * n);
        for (int k = 0; k < n; k++)
            out[i + k] = static_cast<wchar_t>(chunk[2 * k] | (chunk[2 * k + 1] << 8));
        i += n;
    }
    text.ReleaseBuffer(length);
    value = text;
    return *this;
}

CArchive& CArchive::operator<<(const CString& value)
{
    WriteSmallValue(value.Length());
    Write(value.Ptr(), value.Length());
    return *this;
}

CArchive& CArchive::operator>>(CString& value)
{
    int length = ReadSmallValue();
    CheckCount(length, 1);
    CString text;
    char* out = text.GetBuffer(length);
    Read(out, length);
    text.ReleaseBuffer(length);
    value = text;
    return *this;
}

// An object is stored as its class name followed by what its Serialize writes; an empty name
// stands for null. Identity is not kept: an object written twice is read back as two.
void CArchive::WriteObject(const IObject* object)
{
    if (!object) {
        *this << CUnicodeString();
        return;
    }
    CUnicodeString className = GetObjectClassName(object);
    if (className.IsEmpty()) {
        // Only objects of registered classes can be read back.
        POBJ_INTERNAL_ERROR();
        return;
    }
    *this << className;
    const_cast<IObject*>(object)->Serialize(*this);
}

CPtr<IObject> CArchive::ReadObject(bool (*accepts)(const IObject*))
{
    CUnicodeString className;
    *this >> className;
    if (className.IsEmpty())
        return CPtr<IObject>();
    CPtr<IObject> object = DoCreateObject(className);
    // Tested before Serialize, so that an object of an unwanted class takes nothing from the
    // archive.
    if (!object || (accepts && !accepts(object.Ptr())))
        GenerateCheck(ERR_BAD_ARCHIVE, name);
    object->Serialize(*this);
    return object;
}

// --- text lines and unique strings ----------------------------------------------------------

bool CArchive::readByte(unsigned char& byte)
{
    if (!file || mode != load) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (available <= 0) {
        int n = file->Read(buffer, bufferLimit);
        bufferFilePosition += n;
        offset = 0;
        available = n;
        if (n <= 0) {
            available = 0;
            return false;
        }
    }
    byte = buffer[offset++];
    available--;
    return true;
}

void CArchive::WriteString(const CString& text, bool lineEnd)
{
    Write(text.Ptr(), text.Length());
    if (lineEnd)
        Write("\r\n", 2);
}

// Writes bare code units with neither length nor mark, so ReadUnicodeString can read the text back
// but operator>> cannot. "A" with lineEnd gives 41 00 0D 00 0A 00.
void CArchive::WriteUnicodeString(const CUnicodeString& text, bool lineEnd)
{
    std::string bytes;
    auto put = [&bytes](unsigned unit) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    };
    for (int i = 0; i < text.Length(); i++)
        put(static_cast<unsigned>(text[i]));  // the string holds UTF-16 code units
    if (lineEnd) {
        put(L'\r');
        put(L'\n');
    }
    Write(bytes.data(), static_cast<int>(bytes.size()));
}

namespace {

// One line of units from the reader: up to LF, CR or CR LF (a unit read behind a lone CR is given
// back with unread); false when no unit is left.
template <typename TText, typename TRead, typename TUnread>
bool readLine(TText& text, TRead read, TUnread unread)
{
    // The first read decides whether there is a line at all: "a", CR LF, "b" gives two lines and
    // then false, while "a", LF gives just one, with no empty line behind it.
    unsigned unit = 0;
    if (!read(unit))
        return false;
    for (;;) {
        if (unit == '\n')
            break;
        if (unit == '\r') {
            unsigned next = 0;
            if (read(next) && next != '\n')
                unread();
            break;
        }
        text += static_cast<typename TText::value_type>(unit);
        if (!read(unit))
            break;
    }
    return true;
}

}  // namespace

bool CArchive::ReadString(CString& line)
{
    std::string text;
    auto readUnit = [this](unsigned& unit) {
        unsigned char byte = 0;
        if (!readByte(byte))
            return false;
        unit = byte;
        return true;
    };
    auto unread = [this] {
        offset--;  // the byte just read is still in the buffer
        available++;
    };
    if (!readLine(text, readUnit, unread))
        return false;
    line = CString(text.data(), static_cast<int>(text.size()));
    return true;
}

bool CArchive::ReadUnicodeString(CUnicodeString& line)
{
    std::wstring text;
    // One UTF-16 code unit; a lone last byte ends the stream.
    auto readUnit = [this](unsigned& unit) {
        unsigned char low = 0, high = 0;
        if (!readByte(low) || !readByte(high))
            return false;
        unit = low | (static_cast<unsigned>(high) << 8);
        return true;
    };
    // The two bytes of a unit may come from different fillings of the buffer, so taking 2 from
    // offset could lead before its start; Seek goes back to the file where needed.
    if (!readLine(text, readUnit, [this] { Seek(-2, CBaseFile::current); }))
        return false;
    line = CUnicodeString(text.data(), static_cast<int>(text.size()));
    return true;
}

void CArchive::ReadUnicodeStringUnique(CUnicodeString& value)
{
    CUnicodeString read;
    *this >> read;
    if (!uniqueStrings)
        uniqueStrings = new CUniqueStrings;
    CUniqueStrings& strings = *static_cast<CUniqueStrings*>(uniqueStrings);
    // try_emplace adds the text only when it is new and otherwise returns the earlier entry, so
    // equal strings are all assigned from the first one read. The map lasts until the archive is
    // closed, aborted, reopened or destroyed.
    auto found = strings.try_emplace(std::wstring(read.Ptr(), static_cast<size_t>(read.Length())), read).first;
    value = found->second;
}

// The stored form is the one operator<< writes; only loading differs, by going through the map of
// strings already read.
void CUnicodeString::SerializeUnique(CArchive& archive)
{
    if (archive.IsStoring())
        archive << *this;
    else
        archive.ReadUnicodeStringUnique(*this);
}

void CArchive::CopyTo(CArchive& target, int count)
{
    if (count < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    unsigned char chunk[4096];
    while (count > 0) {
        const int n = count < static_cast<int>(sizeof chunk) ? count : static_cast<int>(sizeof chunk);
        // 10000 bytes go in chunks of 4096, 4096 and 1808. If Read throws, the chunks before it
        // are already in target.
        Read(chunk, n);
        target.Write(chunk, n);
        count -= n;
    }
}

}  // namespace PObj
