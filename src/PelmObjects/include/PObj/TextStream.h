// Text written to a file or an archive, as 8-bit text or as UTF-16 little-endian text.
#pragma once

#include <cstdio>

#include "PObj/Archive.h"
#include "PObj/Rational.h"

namespace PObj {

class POBJ_API CTextStream {
public:
    enum TFormat {
        F_ANSI = 0,     // bytes; wide text is converted with the stream's code page
        F_Unicode = 1,  // UTF-16 little-endian after the mark FF FE; bytes are converted with the code page
    };

    // A stream without a target discards what it is given.
    CTextStream() : file(nullptr), archive(nullptr), format(F_ANSI), codePage(0), markWritten(false) {}
    CTextStream(CBaseFile* file, int format, unsigned codePage = 0);
    CTextStream(CArchive* archive, int format, unsigned codePage = 0);
    ~CTextStream();
    CTextStream(const CTextStream&) = delete;
    CTextStream& operator=(const CTextStream&) = delete;

    // Flushes and detaches from the previous target first.
    void Attach(CBaseFile* file, int format, unsigned codePage = 0);
    void Attach(CArchive* archive, int format, unsigned codePage = 0);
    void Flush();
    // Flushes and detaches from the target; the target itself stays open.
    void Close();

    int Format() const { return format; }
    void writeString(const wchar_t* text, int length);
    void writeString(const char* text, int length);

    // The decimal text of the value.
    void write(int value)
    {
        if (format == F_Unicode) {
            CUnicodeString text = CUnicodeString::Formatted(L"%d", value);
            writeString(text.Ptr(), text.Length());
        } else if (format == F_ANSI) {
            char text[16];
            int length = snprintf(text, sizeof(text), "%d", value);
            writeString(text, length);
        } else {
            POBJ_INTERNAL_ERROR();
        }
    }

private:
    void writeBytes(const void* bytes, int count);

    CBaseFile* file;
    CArchive* archive;
    int format;
    unsigned codePage;
    bool markWritten;
};

// A rational as numerator, slash and denominator ("2/3").
inline CTextStream& operator<<(CTextStream& stream, const rational& value)
{
    stream.write(static_cast<int>(value.numerator));
    stream.writeString("/", 1);
    stream.write(static_cast<int>(value.denominator));
    return stream;
}

}  // namespace PObj
