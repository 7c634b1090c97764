// Files and archives: the binary stream every serializable object writes itself to.
#pragma once

#include <cstring>
#include <type_traits>

#include "PObj/Geometry.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"

namespace PObj {

struct CFileStatus;
class CurrentMemoryManager;
template <typename T, typename Allocator>
class CArray;

// The abstract file. Positions and lengths are 64-bit.
class POBJ_API CBaseFile {
public:
    enum TSeekPosition { begin = 0, current = 1, end = 2 };

    virtual ~CBaseFile();
    virtual CUnicodeString GetFileName() const = 0;
    // Answers the number of bytes read (fewer at the end of the file).
    virtual int Read(void* destination, int count) = 0;
    virtual void Write(const void* source, int count) = 0;
    virtual int64_t GetPosition() const = 0;
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual void SetLength(int64_t length) = 0;
    virtual int64_t GetLength() const = 0;
    virtual void Abort() = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
    virtual bool IsEndOfFile() const { return GetPosition() == GetLength(); }

    // Read that throws the end-of-file exception when fewer bytes arrive.
    void ReadRecord(void* buffer, int count)
    {
        if (Read(buffer, count) < count)
            ThrowFileException(CFileException::endOfFile, GetFileName());
    }
    int GetLength32() const
    {
        int64_t length = GetLength();
        if (length < 0 || length > 2147483647)
            POBJ_INTERNAL_ERROR();
        return static_cast<int>(length);
    }
};

// The mark that begins a file of UTF-16 little-endian text.
inline constexpr unsigned char Utf16LEFileTag[2] = {0xFF, 0xFE};

// A disk file.
class POBJ_API CFile : public CBaseFile {
public:
    enum TOpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,     // create or truncate
        modeNoTruncate = 0x2000, // with modeCreate: keep an existing file's data
    };
    // What an opener lets other openers do meanwhile (FileShare.h); compatibility mode is exclusive.
    enum TShareFlags {
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
    };

    CFile();
    // Opens the file; a failure throws a CFileException with the Windows error code and the name.
    CFile(const CUnicodeString& fileName, unsigned flags);
    // The same, and a created file gets the attributes (the Win32 numbering, FileSystem::SetAttributes:
    // only read-only takes effect here).
    CFile(const CUnicodeString& fileName, unsigned flags, DWORD attributes);
    // The same with the size the file will reach given in advance: the room is reserved at once and
    // the file can be mapped while it is written (CanBeMapped). The last argument is kept for callers
    // written against the system's call and must be null.
    CFile(const CUnicodeString& fileName, unsigned flags, DWORD attributes, int64_t expectedSize, void* reserved);
    ~CFile() override;

    // Answers false (and sets the last error) when the file cannot be opened. Share bits in the
    // flags (0x10-0x40) are honoured as by the form with share flags.
    bool Open(const CUnicodeString& fileName, unsigned flags);
    // Open with the attributes and the size given in advance, as the constructor of that form.
    bool Open(const CUnicodeString& fileName, unsigned flags, DWORD attributes, int64_t expectedSize, void* reserved);
    // Opens the file honouring the share flags of every other opener that used them; a conflict
    // answers false with the last error 32 (sharing violation) and leaves the file untouched.
    bool Open(const CUnicodeString& fileName, unsigned flags, unsigned shareFlags);
    bool IsOpen() const { return fd >= 0; }
    // Whether a file mapping can be made of the open file. Every open file on disk can; a file of the
    // virtual file system (FileSystem::IsVirtualObject) that is being written can while it is no
    // longer than AllocationGranularity bytes, or whatever its length when its size was given in
    // advance.
    bool CanBeMapped() const;
    // The descriptor of the open file; -1 when closed.
    int Handle() const { return fd; }
    const CUnicodeString& UnicodeName() const { return name; }
    // Opens with the parameters of the Win32 CreateFile call: the access (0x80000000 read,
    // 0x40000000 write), the sharing (1 read, 2 write), the disposition (1 new, 2 always new, 3
    // existing, 4 existing or new, 5 existing emptied); the security record, the flags and attributes,
    // the template and the last argument change nothing here. False with the last error on failure.
    bool Create(const CUnicodeString& fileName, DWORD desiredAccess, DWORD share, void* security, DWORD disposition,
                DWORD flagsAndAttributes, HANDLE templateFile, int64_t reserved);

    // The status of a name (file or folder): times in 100-ns ticks, size, attributes (0x10 folder,
    // 0x1 not writable, 0x80 none other), the full name without a trailing separator and its last
    // part. False with the last error when the name does not exist.
    static bool GetStatus(const CUnicodeString& fileName, CFileStatus& status);

    // Whole-file text. Wide text is written as UTF-16 little-endian behind the mark FF FE; UTF-8 text
    // (code page 65001) behind EF BB BF. The wide readers take either mark and read a file without
    // one as bytes in the code page. Line arrays are joined by CR LF with nothing behind the last
    // line; reading splits at LF, dropping a CR before it, so a text ended by a line end gives a last,
    // empty line. A file that cannot be read or written raises the file exception.
    static void ReadText(const CUnicodeString& fileName, CUnicodeString& text, unsigned codePage);
    static void ReadText(const CUnicodeString& fileName, CArray<CUnicodeString, CurrentMemoryManager>& lines,
                         unsigned codePage);
    static void WriteText(const CUnicodeString& fileName, const CUnicodeString& text);
    static void WriteText(const CUnicodeString& fileName, const CArray<CUnicodeString, CurrentMemoryManager>& lines);
    // The file's bytes as they stand; the line forms as above.
    static void ReadANSIText(const CUnicodeString& fileName, CString& text);
    static void ReadANSIText(const CUnicodeString& fileName, CArray<CString, CurrentMemoryManager>& lines);
    static void WriteANSIText(const CUnicodeString& fileName, const CArray<CString, CurrentMemoryManager>& lines);
    static void WriteANSIText(const CUnicodeString& fileName, const CString& text);
    // The text converted to the code page (0 the default); 65001 writes the UTF-8 mark first.
    static void WriteANSIText(const CUnicodeString& fileName, const CUnicodeString& text, unsigned codePage);
    // Whether the file begins with one of the two marks.
    static bool IsUnicode(const CUnicodeString& fileName);

    CUnicodeString GetFileName() const override { return UnicodeName(); }
    int Read(void* destination, int count) override;
    void Write(const void* source, int count) override;
    int64_t GetPosition() const override;
    int64_t Seek(int64_t offset, int origin) override;
    void SetLength(int64_t length) override;
    int64_t GetLength() const override;
    void Abort() override;
    void Flush() override;
    void Close() override;

private:
    enum { openedForWriting = 1, sizeGivenInAdvance = 2 };
    int fd;
    unsigned openState = 0;
    CUnicodeString name;
};

// The buffered binary stream over a file. Multi-byte values are little-endian.
class POBJ_API CArchive {
public:
    enum TMode { load = 1, store = 2 };
    enum { defaultBufferSize = 4096 };

    // The name is used in error messages; an empty name takes the file's name.
    CArchive(CBaseFile* file, int mode, int bufferSize = defaultBufferSize,
             const CUnicodeString& name = CUnicodeString());
    // An archive on no file yet, for Open.
    explicit CArchive(int bufferSize);
    // Closes the archive's present file (as Close) and starts on the file at its position, in the
    // mode; the name is the file's.
    void Open(CBaseFile* file, int mode);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode == load; }
    // Loading: no byte is left in the buffer and the file stands at its end.
    bool IsEndOfFile() const { return available <= 0 && (!file || file->IsEndOfFile()); }
    bool IsStoring() const { return mode == store; }
    CUnicodeString Name() const { return name; }
    CUnicodeString UnicodeName() const { return name; }
    CBaseFile* GetFile() const { return file; }

    void Read(void* destination, int count)
    {
        if (!file || count < 0 || mode != load) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (count == 0)
            return;
        if (available < count) {
            readOverBuffer(destination, count);
            return;
        }
        memcpy(destination, buffer + offset, static_cast<size_t>(count));
        offset += count;
        available -= count;
    }
    void Write(const void* source, int count)
    {
        if (!file || count < 0 || mode != store) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (count == 0)
            return;
        if (offset + count >= bufferLimit) {
            writeOverBuffer(source, count);
            return;
        }
        memcpy(buffer + offset, source, static_cast<size_t>(count));
        offset += count;
        available = available > count ? available - count : 0;
    }

    CArchive& operator<<(int value) { return WriteLE(value); }
    CArchive& operator<<(unsigned value) { return WriteLE(value); }
    CArchive& operator<<(unsigned char value) { return WriteLE(value); }
    CArchive& operator<<(char value) { return WriteLE(value); }
    CArchive& operator<<(signed char value) { return WriteLE(value); }
    CArchive& operator<<(short value) { return WriteLE(value); }
    CArchive& operator<<(unsigned short value) { return WriteLE(value); }
    CArchive& operator<<(long long value) { return WriteLE(value); }
    CArchive& operator<<(double value) { return WriteLE(value); }
    CArchive& operator<<(bool value)
    {
        unsigned char byte = value ? 1 : 0;
        Write(&byte, 1);
        return *this;
    }
    CArchive& operator<<(const tagSIZE& value)
    {
        WriteLE(value.cx);
        return WriteLE(value.cy);
    }
    CArchive& operator<<(const CUnicodeString& value);
    CArchive& operator<<(const CString& value);

    CArchive& operator>>(int& value) { return ReadLE(value); }
    CArchive& operator>>(unsigned& value) { return ReadLE(value); }
    CArchive& operator>>(unsigned char& value) { return ReadLE(value); }
    CArchive& operator>>(char& value) { return ReadLE(value); }
    CArchive& operator>>(signed char& value) { return ReadLE(value); }
    CArchive& operator>>(short& value) { return ReadLE(value); }
    CArchive& operator>>(unsigned short& value) { return ReadLE(value); }
    CArchive& operator>>(long long& value) { return ReadLE(value); }
    CArchive& operator>>(double& value) { return ReadLE(value); }
    CArchive& operator>>(bool& value)
    {
        unsigned char byte = 0;
        Read(&byte, 1);
        if (byte > 1)
            GenerateCheck(ERR_BAD_ARCHIVE, name);
        value = byte != 0;
        return *this;
    }
    CArchive& operator>>(tagSIZE& value)
    {
        ReadLE(value.cx);
        return ReadLE(value.cy);
    }
    CArchive& operator>>(CUnicodeString& value);
    CArchive& operator>>(CString& value);

    // Reads an object reference of an interface; an object of another class is refused with
    // ERR_BAD_ARCHIVE before it reads any of its data.
    template <typename I>
    CArchive& operator>>(CPtr<I>& target)
    {
        target.Release();
        CPtr<IObject> object = ReadObject(&IsA<I>);
        I* cast = object ? dynamic_cast<I*>(object.Ptr()) : nullptr;
        target = cast;
        if (object && !cast)
            GenerateCheck(ERR_BAD_ARCHIVE, name);
        return *this;
    }
    template <typename I>
    CArchive& operator<<(const CPtr<I>& source)
    {
        WriteObject(source ? static_cast<const IObject*>(source.Ptr()) : nullptr);
        return *this;
    }

    template <typename T>
    void Serialize(T& value)
    {
        if (IsLoading())
            *this >> value;
        else
            *this << value;
    }
    // Storing writes the current version; loading answers the stored one and refuses a newer one.
    int SerializeVersion(int currentVersion)
    {
        if (IsStoring()) {
            WriteSmallValue(currentVersion);
            return currentVersion;
        }
        int version = ReadSmallValue();
        if (version > currentVersion)
            GenerateCheck(ERR_BAD_ARCHIVE_VERSION, name);
        return version;
    }

    int64_t GetPosition() const
    {
        return IsLoading() ? (bufferFilePosition - startPosition) - available
                           : (bufferFilePosition - startPosition) + offset;
    }
    void SerializeSmallValue(int& value)
    {
        if (IsStoring())
            WriteSmallValue(value);
        else
            value = ReadSmallValue();
    }

    int GetPosition32() const
    {
        int64_t position = GetPosition();
        if (position < 0 || position > 2147483647)
            POBJ_INTERNAL_ERROR();
        return static_cast<int>(position);
    }

    // --- core -----------------------------------------------------------------------------
    // Compact form of small values: 0..254 in one byte, otherwise 0xFF and the int32.
    void WriteSmallValue(int value);
    int ReadSmallValue();
    // An object reference: the registered class name (empty for null), then the object's data.
    void WriteObject(const IObject* object);
    // Reads an object reference. When accepts is given, a class it refuses raises ERR_BAD_ARCHIVE
    // before the object reads its data.
    CPtr<IObject> ReadObject(bool (*accepts)(const IObject*) = nullptr);
    // Checks a count read from the archive before anything is allocated for it: it must not be
    // negative and count * elementSize bytes must still be in the archive; ERR_BAD_ARCHIVE otherwise.
    void CheckCount(int count, int elementSize);
    // Bytes that can still be read (loading).
    int64_t BytesLeft() const;
    // Writes the buffer to the file (storing).
    void Flush();
    // Flushes when storing and detaches from the file.
    void Close();
    // Detaches from the file without writing what is still buffered; after Close it does nothing.
    void Abort();

    // Text lines. Byte lines are written as they stand, wide lines as UTF-16 little-endian; the line
    // end written is CR LF. A line read ends at LF, at CR, or at CR LF, and the last line of the
    // stream needs none; reading answers false when no line is left.
    void WriteString(const CString& text, bool lineEnd);
    void WriteUnicodeString(const CUnicodeString& text, bool lineEnd);
    bool ReadString(CString& line);
    bool ReadUnicodeString(CUnicodeString& line);
    // Reads a string stored by the archive operator; every equal string read this way from the
    // same archive (until Close or Open) shares one body.
    void ReadUnicodeStringUnique(CUnicodeString& value);

    // Seek32 with an origin (CBaseFile::begin, current, end; the end is GetLength); answers the
    // new position.
    int64_t Seek(int64_t offset, int origin);
    // Reads count bytes of this loading archive into the storing one.
    void CopyTo(CArchive& target, int count);
    // The archive's length: the larger of its file's length counted from the archive's start and the
    // end of the data read or buffered so far.
    int64_t GetLength() const;
    // Moves to a position counted from the archive's start; storing writes the buffer out first. The
    // position may lie beyond the end of the data.
    void Seek32(int position);
    // Moves count bytes on: loading passes over data, storing writes zero bytes.
    void Skip(int count);

    void readOverBuffer(void* destination, int count);
    void writeOverBuffer(const void* source, int count);

private:
    template <typename I>
    static bool IsA(const IObject* object)
    {
        return dynamic_cast<const I*>(object) != nullptr;
    }
    template <typename T>
    CArchive& WriteLE(const T& value)
    {
        unsigned char bytes[sizeof(T)];
        memcpy(bytes, &value, sizeof(T));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        for (size_t i = 0; i < sizeof(T) / 2; i++) {
            unsigned char t = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = t;
        }
#endif
        Write(bytes, static_cast<int>(sizeof(T)));
        return *this;
    }
    template <typename T>
    CArchive& ReadLE(T& value)
    {
        unsigned char bytes[sizeof(T)];
        Read(bytes, static_cast<int>(sizeof(T)));
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        for (size_t i = 0; i < sizeof(T) / 2; i++) {
            unsigned char t = bytes[i];
            bytes[i] = bytes[sizeof(T) - 1 - i];
            bytes[sizeof(T) - 1 - i] = t;
        }
#endif
        memcpy(&value, bytes, sizeof(T));
        return *this;
    }

    // One unread byte, when there is one (loading).
    bool readByte(unsigned char& byte);
    void dropUniqueStrings();

    CBaseFile* file;
    CUnicodeString name;
    void* uniqueStrings = nullptr;  // the strings read by ReadUnicodeStringUnique
    int mode;
    unsigned char* buffer;
    int bufferLimit;
    int offset;
    int available;
    int64_t bufferFilePosition;
    int64_t startPosition;
};

// How containers archive their elements: every value through its archive operator, except integer
// widths the archive has no operator for (8-byte integers other than long long), which are written in
// their own size, and enumerations, which are written as an int.
namespace ArchiveElement {

template <typename T>
inline constexpr bool isPlainInteger =
    std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) == 8 && !std::is_same_v<T, long long>;

template <typename T>
void Store(CArchive& archive, const T& value)
{
    if constexpr (isPlainInteger<T>) {
        archive << static_cast<long long>(value);
    } else if constexpr (std::is_enum_v<T>) {
        archive << static_cast<int>(value);
    } else {
        archive << value;
    }
}

template <typename T>
void Load(CArchive& archive, T& value)
{
    if constexpr (isPlainInteger<T>) {
        long long stored = 0;
        archive >> stored;
        value = static_cast<T>(stored);
    } else if constexpr (std::is_enum_v<T>) {
        int stored = 0;
        archive >> stored;
        value = static_cast<T>(stored);
    } else {
        archive >> value;
    }
}

}  // namespace ArchiveElement

// The fewest bytes one element takes in an archive; a count read from an archive is checked against
// the bytes left before anything is allocated for it. Composite types add their own forms.
template <typename T>
struct CArchiveElementSize {
    static constexpr int Value = std::is_arithmetic_v<T> ? static_cast<int>(sizeof(T)) : std::is_enum_v<T> ? 4 : 1;
};

}  // namespace PObj
