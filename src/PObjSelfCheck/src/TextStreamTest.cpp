// Text streams: 8-bit and Unicode text over files and archives, with code pages, read back with the
// whole-file readers.
#include "PObj/Archive.h"
#include "PObj/Rational.h"
#include "PObj/TempFile.h"
#include "PObj/TextStream.h"
#include "Tests.h"

using PObj::CString;
using PObj::CUnicodeString;

namespace {

// Builds one known text out of strings, an integer and a rational, sends it through text streams
// into temporary files, and compares what the whole-file readers bring back by name. The stream
// writes straight to a file in one test and through an archive in the next, with the same two
// writer helpers. Data must leave the stream, and then the archive, before the file is read.
const char* const selfCheckSource = "../TextStreamTest";

// The pieces of writeToStream joined with nothing between them: int, 12, rational, 2/3, End. A
// change to a piece there has to be made here too.
const CUnicodeString Pattern(L"int12rational2/3End");
const CString ANSIPattern("int12rational2/3End");

// Sharing matters because the readers open the file by name while a CFile still holds it; emptying
// matters because a file is reopened for the next text.
constexpr unsigned openFlags = 0x1042;  // created or emptied, read and write, others may open it

void writeToStream(PObj::CTextStream& stream)
{
    stream.writeString(L"int", 3);
    stream.write(12);
    const CUnicodeString word(L"rational");
    stream.writeString(word.Ptr(), word.Length());
    stream << PObj::rational(2, 3);
    stream.writeString(L"End", 3);
    // Some callers examine the file without closing the stream, so the characters must be pushed
    // out here.
    stream.Flush();
}

void writeToANSIStream(PObj::CTextStream& stream)
{
    stream.writeString("int", 3);
    stream.write(12);
    const CString word("rational");
    stream.writeString(word.Ptr(), word.Length());
    stream << PObj::rational(2, 3);
    stream.writeString("End", 3);
    stream.Flush();
}

// Seeks to the start and reads the first two bytes, which must be the mark ff fe.
void checkMark(PObj::CFile& file)
{
    static_cast<PObj::CBaseFile&>(file).Seek(0, PObj::CBaseFile::begin);
    // Zeroed so that a short read fails the check instead of comparing leftover bytes.
    unsigned char mark[2] = {};
    file.Read(mark, 2);
    SELF_CHECK(mark[0] == 0xff && mark[1] == 0xfe);
}

CUnicodeString readText(const CUnicodeString& name)
{
    CUnicodeString text;
    PObj::CFile::ReadText(name, text, 0);
    return text;
}

CString readANSIText(const CUnicodeString& name)
{
    CString text;
    PObj::CFile::ReadANSIText(name, text);
    return text;
}

void testOverFiles()
{
    const CUnicodeString nameA = PObj::TempFile::New(L"tmp", L"tmp");
    const CUnicodeString nameB = PObj::TempFile::New(L"tmp", L"tmp");
    PObj::CFile fileA(nameA, openFlags);
    PObj::CFile fileB(nameB, openFlags);

    PObj::CTextStream stream1(&fileA, 1, 0);
    writeToStream(stream1);
    stream1.Close();
    // One stream object serves both files: Close must leave fileA open, since checkMark reads it
    // below, and the new attachment must write a mark of its own.
    stream1.Attach(&fileB, 1, 0);
    writeToStream(stream1);

    checkMark(fileA);
    SELF_CHECK(readText(nameA) == Pattern);
    fileA.Close();
    checkMark(fileB);
    SELF_CHECK(readText(nameB) == Pattern);
    fileB.Close();

    fileA.Open(nameA, openFlags);
    PObj::CTextStream stream2(&fileA, 0, 0);
    writeToANSIStream(stream2);
    static_cast<PObj::CBaseFile&>(fileA).Seek(0, PObj::CBaseFile::begin);
    SELF_CHECK(readANSIText(nameA) == ANSIPattern);
    fileA.Close();

    PObj::TempFile::Delete(nameA);
    PObj::TempFile::Delete(nameB);
}

void testOverArchives()
{
    const CUnicodeString nameC = PObj::TempFile::New(L"tmp", L"tmp");
    const CUnicodeString nameD = PObj::TempFile::New(L"tmp", L"tmp");
    PObj::CFile fileC(nameC, openFlags);
    PObj::CFile fileD(nameD, openFlags);
    PObj::CArchive archiveC(&fileC, PObj::CArchive::store, 4096);
    PObj::CArchive archiveD(&fileD, PObj::CArchive::store, 4096);

    PObj::CTextStream stream1(&archiveC, 1, 0);
    writeToStream(stream1);
    stream1.Close();
    stream1.Attach(&archiveD, 1, 0);
    writeToStream(stream1);

    // The archive is closed before the file is examined, so that what it still holds reaches the
    // file. The CFile must stay open, as checkMark reads through it.
    archiveC.Close();
    checkMark(fileC);
    SELF_CHECK(readText(nameC) == Pattern);
    fileC.Close();
    archiveD.Close();
    checkMark(fileD);
    SELF_CHECK(readText(nameD) == Pattern);
    fileD.Close();

    fileC.Open(nameC, openFlags);
    archiveC.Open(&fileC, PObj::CArchive::store);
    PObj::CTextStream stream2(&archiveC, 0, 0);
    writeToANSIStream(stream2);
    archiveC.Close();
    static_cast<PObj::CBaseFile&>(fileC).Seek(0, PObj::CBaseFile::begin);
    SELF_CHECK(readANSIText(nameC) == ANSIPattern);

    PObj::TempFile::Delete(nameC);
    PObj::TempFile::Delete(nameD);
}

void testCodePages()
{
    const CUnicodeString nameE = PObj::TempFile::New(L"tmp", L"tmp");
    PObj::CFile fileE;
    PObj::CArchive archiveE(4096);

    fileE.Open(nameE, openFlags);
    archiveE.Open(&fileE, PObj::CArchive::store);
    // Wide text into an 8-bit stream is stored as UTF-8 (65001) and turned back with the same code
    // page.
    PObj::CTextStream stream1(&archiveE, 0, 65001);
    stream1.writeString(Pattern.Ptr(), Pattern.Length());
    archiveE.Close();
    static_cast<PObj::CBaseFile&>(fileE).Seek(0, PObj::CBaseFile::begin);
    SELF_CHECK(readANSIText(nameE).CreateUnicodeString(65001) == Pattern);

    fileE.Close();
    fileE.Open(nameE, openFlags);
    archiveE.Open(&fileE, PObj::CArchive::store);
    // The opposite direction: 8-bit text widened by the stream, then narrowed again with the same
    // argument 1, so the two conversions must agree.
    PObj::CTextStream stream3(&archiveE, 1, 1);
    stream3.writeString(ANSIPattern.Ptr(), ANSIPattern.Length());
    archiveE.Close();
    checkMark(fileE);
    SELF_CHECK(CString(readText(nameE).Ptr(), 1) == ANSIPattern);

    fileE.Close();
    PObj::TempFile::Delete(nameE);
}

}  // namespace

void testTextStream()
{
    SetProgressText(L"Testing Text Stream");
    testOverFiles();
    testOverArchives();
    {
        // The cast picks the file constructor, as a bare nullptr would fit the archive pointer as
        // well. Nothing is compared here; the lengths 23 and 26 include the newline.
        PObj::CTextStream ansi(static_cast<PObj::CBaseFile*>(nullptr), 0, 0);
        ansi.writeString("Writing to ANSI stream\n", 23);
        PObj::CTextStream unicode(static_cast<PObj::CBaseFile*>(nullptr), 1, 0);
        unicode.writeString(L"Writing to Unicode stream\n", 26);
    }
    testCodePages();
}
