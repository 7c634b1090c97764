// Text streams over files and archives.
#include "PObj/TextStream.h"

#include <vector>

namespace PObj {

// At most one of file and archive is set, and output goes to that one. The stream does not own it:
// the caller must keep it alive until Close, which still flushes it.
CTextStream::CTextStream(CBaseFile* file, int format, unsigned codePage)
    : file(file), archive(nullptr), format(format), codePage(codePage), markWritten(false)
{
}

CTextStream::CTextStream(CArchive* archive, int format, unsigned codePage)
    : file(nullptr), archive(archive), format(format), codePage(codePage), markWritten(false)
{
}

CTextStream::~CTextStream()
{
    // Close flushes and may throw. An exception leaving a destructor would end the program, so it
    // is caught and released here.
    try {
        Close();
    } catch (CException* e) {
        e->Delete();
    }
}

void CTextStream::Attach(CBaseFile* newFile, int newFormat, unsigned newCodePage)
{
    // Flushes the old target and clears both pointers, so a file and an archive are never attached
    // together. It also resets markWritten, so the new target gets its own mark.
    Close();
    file = newFile;
    format = newFormat;
    codePage = newCodePage;
}

void CTextStream::Attach(CArchive* newArchive, int newFormat, unsigned newCodePage)
{
    Close();
    archive = newArchive;
    format = newFormat;
    codePage = newCodePage;
}

void CTextStream::Flush()
{
    if (file != nullptr)
        file->Flush();
    else if (archive != nullptr)
        archive->Flush();
}

// Lets go of the target without closing it. Flush must come first, while the pointers are still
// set.
void CTextStream::Close()
{
    Flush();
    file = nullptr;
    archive = nullptr;
    markWritten = false;
}

void CTextStream::writeBytes(const void* bytes, int count)
{
    if (count <= 0)
        return;
    if (file != nullptr)
        file->Write(bytes, count);
    else if (archive != nullptr)
        archive->Write(bytes, count);
}

void CTextStream::writeString(const wchar_t* text, int length)
{
    if (format == F_Unicode) {
        std::vector<unsigned char> bytes;
        bytes.reserve(static_cast<size_t>(length) * 2 + 2);
        // The byte order mark goes out once per attached target, ahead of the first text, even
        // when that text is empty.
        if (!markWritten) {
            bytes.push_back(0xFF);
            bytes.push_back(0xFE);
            markWritten = true;
        }
        for (int i = 0; i < length; i++) {
            // Units are written low byte first, to match the mark: 0x20AC goes out as AC 20.
            unsigned unit = static_cast<unsigned>(text[i]) & 0xFFFF;
            bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
            bytes.push_back(static_cast<unsigned char>(unit >> 8));
        }
        writeBytes(bytes.data(), static_cast<int>(bytes.size()));
    } else if (format == F_ANSI) {
        CString bytes = CUnicodeString(text, length).CreateString(codePage);
        writeBytes(bytes.Ptr(), bytes.Length());
    } else {
        POBJ_INTERNAL_ERROR();
    }
}

void CTextStream::writeString(const char* text, int length)
{
    // Narrow text is passed on byte for byte here; codePage is used only when it must be widened
    // for F_Unicode.
    if (format == F_ANSI) {
        writeBytes(text, length);
    } else if (format == F_Unicode) {
        CUnicodeString wide(text, length, codePage);
        writeString(wide.Ptr(), wide.Length());
    } else {
        POBJ_INTERNAL_ERROR();
    }
}

}  // namespace PObj
