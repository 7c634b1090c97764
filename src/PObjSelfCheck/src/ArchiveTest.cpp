// Archives: versions, raw values, plain and unique strings, small values, text lines, objects by
// class name, arrays of every basic element kind, positions, seeking and skipping while loading and
// storing, copying between archives and reading past the end.
#include <cstdlib>

#include "PObj/Array.h"
#include "PObj/FastArray.h"
#include "PObj/FileMessageHandler.h"
#include "PObj/FileShare.h"
#include "PObj/MemoryFile.h"
#include "PObj/MessageBox.h"
#include "PObj/TempFile.h"
#include "PObj/TextForms.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"
#include "Tests.h"

using PObj::CArchive;
using PObj::CArray;
using PObj::CBaseFile;
using PObj::CFile;
using PObj::CMemoryFile;
using PObj::CString;
using PObj::CUnicodeString;
namespace TempFile = PObj::TempFile;

namespace {

// Stores values through an archive into memory files and temporary files, then loads them back in
// the same order and compares. The format carries no names, so a change to a storing sequence
// needs the same change in the loading one. testArchive runs the steps in turn; each makes its own
// files and leaves nothing for the next. Most numbers go through as 4-byte integers, so a position
// divided by 4 gives the number expected there. The archives have 4096-byte buffers and many
// transfers are longer, which takes them across buffer borders. An archive that stores into a file
// is closed before the file, so that its buffered bytes get there.
const char* const selfCheckSource = "../ArchiveTest";

// Loading must construct new elements before it reads into them: a value read into anything but a
// freshly constructed one is a broken expectation.
class CSerializableClass {
public:
    // The value that marks a freshly constructed object; the loading operator looks for it.
    CSerializableClass() : value(-7) {}
    // Not explicit, so that fill can pass plain integers to Add.
    CSerializableClass(int value) : value(value) {}
    bool operator==(const CSerializableClass& other) const { return value == other.value; }
    int value;
};

CArchive& operator<<(CArchive& archive, const CSerializableClass& object)
{
    archive.Write(&object.value, 4);
    return archive;
}

CArchive& operator>>(CArchive& archive, CSerializableClass& object)
{
    // In testArrays 'sc' still holds 799 elements when it is loaded; reading over one of them
    // would meet its old value here.
    SELF_CHECK(object.value == -7);
    archive.Read(&object.value, 4);
    return archive;
}

// This file gives it no archive operators of its own, so CArray has to store and load it unaided.
enum TTestEnum { TE_First = 0, TE_Second = 1 };

struct CFastArrayClass {
    CFastArrayClass() : value(0) {}
    CFastArrayClass(int value) : value(value) {}
    bool operator==(const CFastArrayClass& other) const { return value == other.value; }
    int value;
};

typedef PObj::CFastArray<CFastArrayClass, 3> CFastClassArray;

void writeInt(CArchive& archive, int value)
{
    archive.Write(&value, 4);
}

int readInt(CArchive& archive)
{
    int value = 0;
    archive.Read(&value, 4);
    return value;
}

// Reading from a file directly tells of a short read by its count, so the count is checked here.
int readInt(CFile& file)
{
    int value = 0;
    SELF_CHECK(file.Read(&value, 4) == 4);
    return value;
}

// Both ends are included: 0 to 99 writes 100 numbers, 400 bytes.
void writeInts(CFile& file, int from, int to)
{
    for (int i = from; i <= to; i++)
        file.Write(&i, 4);
}

// Step 2: strings stored plainly and uniquely, loaded back both ways.
void testUniqueStrings()
{
    const CUnicodeString s1(L"111111111");
    const CUnicodeString s2(L"222222222");
    const CUnicodeString n = TempFile::New(L"tmp", L"tmp");
    {
        CFile file(n, 0x1011);
        CArchive archive(&file, CArchive::store, 4096);
        archive.SerializeVersion(666);
        writeInt(archive, 55);
        // Three strings stored plainly, then six stored uniquely with the two texts taking turns.
        archive << s1 << s1 << s1;
        CUnicodeString unique[6] = {s1, s2, s1, s2, s1, s2};
        for (CUnicodeString& s : unique)
            s.SerializeUnique(archive);
        archive.Close();
        file.Close();
    }
    CFile file(n, 0x10);
    CArchive archive(&file, CArchive::load, 4096);
    // Loading answers the stored version, which has to be read first because it was written first.
    SELF_CHECK(archive.SerializeVersion(666) == 666);
    SELF_CHECK(readInt(archive) == 55);
    CUnicodeString r1, r2, r3, r4, r5, r6, r7, r8, r9;
    // The plainly stored strings are loaded through the unique reader, and further down the last
    // two unique ones are loaded plainly, so either form must be readable both ways.
    archive.ReadUnicodeStringUnique(r1);
    archive.ReadUnicodeStringUnique(r2);
    archive.ReadUnicodeStringUnique(r3);
    SELF_CHECK(r1 == s1 && r2 == s1 && r3 == s1);
    r4.SerializeUnique(archive);
    r5.SerializeUnique(archive);
    r6.SerializeUnique(archive);
    r7.SerializeUnique(archive);
    archive >> r8 >> r9;
    SELF_CHECK(r4 == s1 && r5 == s2 && r6 == s1 && r7 == s2 && r8 == s1 && r9 == s2);
    // Compares the buffers, not the texts: equal strings loaded uniquely share one buffer, even
    // across the two ways of storing them.
    SELF_CHECK(r1.Ptr() == r2.Ptr() && r1.Ptr() == r3.Ptr() && r1.Ptr() == r4.Ptr() && r1.Ptr() == r6.Ptr());
    SELF_CHECK(r7.Ptr() == r5.Ptr());
    // A plain load gets a buffer of its own, though the same text is already loaded.
    SELF_CHECK(r8.Ptr() != r1.Ptr());
    SELF_CHECK(r9.Ptr() != r5.Ptr());
    archive.Close();
    file.Close();
    TempFile::Delete(n);
}

// Step 3: one value through a memory file.
void testOneValue()
{
    CMemoryFile file;
    {
        CSerializableClass value(15);
        CArchive archive(&file, CArchive::store, 4096);
        archive.Serialize(value);
        archive.Close();
    }
    // After writing, the memory file stands at its end, so it has to be set back before loading.
    file.Seek(0, CBaseFile::begin);
    CSerializableClass loaded;
    CArchive archive(&file, CArchive::load, 4096);
    archive.Serialize(loaded);
    SELF_CHECK(loaded.value == 15);
}

// Step 4: arrays of every element kind, stored, shortened and loaded back.
struct CArrays {
    CArray<int> i1;
    CArray<bool> b;
    CArray<CSerializableClass> sc;
    CFastClassArray f;
    CArray<short> s;
    CArray<unsigned short> us;
    CArray<unsigned int> ui;
    CArray<unsigned char> uc;
    CArray<int> i2;
    CArray<char> c;

    void fill()
    {
        // 100 passes of four elements give 400 per array, except 'sc', which is filled twice in a
        // pass and gets 800.
        for (int pass = 0; pass < 100; pass++) {
            int r = rand();
            // Four forms of one random number cover both signs and the far ends of the range: 5
            // gives 5, -5, 2147483642 and -2147483643.
            i1.Add(r), i1.Add(-r), i1.Add(0x7FFFFFFF - r), i1.Add(static_cast<int>(r ^ 0x80000000u));
            r = rand();
            for (int k = 0; k < 4; k++)
                b.Add(r % 2 == 0);
            r = rand();
            sc.Add(r), sc.Add(-r), sc.Add(0x7FFFFFFF - r), sc.Add(static_cast<int>(r ^ 0x80000000u));
            r = rand();
            f.Add(r), f.Add(-r), f.Add(0x7FFFFFFF - r), f.Add(static_cast<int>(r ^ 0x80000000u));
            r = rand();
            sc.Add(r), sc.Add(-r), sc.Add(0x7FFFFFFF - r), sc.Add(static_cast<int>(r ^ 0x80000000u));
            r = rand();
            s.Add(static_cast<short>(r)), s.Add(static_cast<short>(-r)), s.Add(static_cast<short>(0x7FFF - r)),
                s.Add(static_cast<short>(r ^ 0x8000));
            r = rand();
            us.Add(static_cast<unsigned short>(r)), us.Add(static_cast<unsigned short>(-r)),
                us.Add(static_cast<unsigned short>(~r)), us.Add(static_cast<unsigned short>(r));
            r = rand();
            ui.Add(static_cast<unsigned>(r)), ui.Add(static_cast<unsigned>(-r)), ui.Add(static_cast<unsigned>(~r)),
                ui.Add(static_cast<unsigned>(r));
            r = rand();
            uc.Add(static_cast<unsigned char>(r)), uc.Add(static_cast<unsigned char>(-r)),
                uc.Add(static_cast<unsigned char>(~r)), uc.Add(static_cast<unsigned char>(r));
            r = rand();
            i2.Add(r), i2.Add(-r), i2.Add(~r), i2.Add(r);
            r = rand();
            c.Add(static_cast<char>(r)), c.Add(static_cast<char>(-r)), c.Add(static_cast<char>(0x7F - r)),
                c.Add(static_cast<char>(r ^ 0x80));
        }
    }
    // Taken before deleteFirst changes the arrays, so the twins keep what was stored.
    void copyTo(CArrays& twin) const
    {
        i1.CopyTo(twin.i1), b.CopyTo(twin.b), sc.CopyTo(twin.sc), s.CopyTo(twin.s), us.CopyTo(twin.us);
        ui.CopyTo(twin.ui), uc.CopyTo(twin.uc), i2.CopyTo(twin.i2), c.CopyTo(twin.c);
        twin.f.SetSize(f.Size());
        for (int k = 0; k < f.Size(); k++)
            twin.f[k] = f[k];
    }
    // Makes each array differ from what was stored, in length and in content, so that loading has
    // to replace the old elements: 'i1' goes from 400 to 399.
    void deleteFirst()
    {
        i1.DeleteAt(0, 1), b.DeleteAt(0, 1), sc.DeleteAt(0, 1), s.DeleteAt(0, 1), us.DeleteAt(0, 1);
        ui.DeleteAt(0, 1), uc.DeleteAt(0, 1), i2.DeleteAt(0, 1), c.DeleteAt(0, 1);
        // Moves the elements down by hand and then drops the last one; the array must not be
        // empty, or the new size would be -1.
        for (int k = 1; k < f.Size(); k++)
            f[k - 1] = f[k];
        f.SetSize(f.Size() - 1);
    }
    template <typename A>
    static bool sameAt(const A& first, const A& second, int k)
    {
        // An index beyond the first array counts as equal, which lets one loop serve arrays of
        // different lengths. The second array is as long as the first, because equals has compared
        // the sizes.
        return k >= first.Size() || first[k] == second[k];
    }
    bool equals(const CArrays& other) const
    {
        if (i1.Size() != other.i1.Size() || b.Size() != other.b.Size() || sc.Size() != other.sc.Size() ||
            f.Size() != other.f.Size() || s.Size() != other.s.Size() || us.Size() != other.us.Size() ||
            ui.Size() != other.ui.Size() || uc.Size() != other.uc.Size() || i2.Size() != other.i2.Size() ||
            c.Size() != other.c.Size())
            return false;
        for (int k = 0; k < i1.Size(); k++) {
            if (!sameAt(i1, other.i1, k) || !sameAt(b, other.b, k) || !sameAt(sc, other.sc, k) ||
                !sameAt(f, other.f, k) || !sameAt(s, other.s, k) || !sameAt(us, other.us, k) ||
                !sameAt(ui, other.ui, k) || !sameAt(uc, other.uc, k) || !sameAt(i2, other.i2, k) ||
                !sameAt(c, other.c, k))
                return false;
        }
        return true;
    }
};

// Read is expected to throw; the exception passes through to testArrays, which checks its type.
void expectEndOfFileOnRead(CArchive& archive)
{
    int value = 0;
    archive.Read(&value, 4);
    SELF_CHECK(false);  // reading past the end returned
}

void testArrays(CArrays& arrays)
{
    arrays.fill();
    CArrays twins;
    arrays.copyTo(twins);
    const CUnicodeString n2 = TempFile::New(L"tmp", L"tmp");
    {
        CFile file(n2, 0x1011);
        CArchive archive(&file, CArchive::store, 4096);
        SELF_CHECK(archive.GetPosition() == 0);
        arrays.i1.Serialize(archive);
        SELF_CHECK(archive.GetPosition() > 0);
        // The order of storing, i1, b, s, i2, c, us, ui, uc, sc, f, is repeated exactly when
        // loading.
        arrays.b.Serialize(archive), arrays.s.Serialize(archive), arrays.i2.Serialize(archive);
        arrays.c.Serialize(archive), arrays.us.Serialize(archive), arrays.ui.Serialize(archive);
        arrays.uc.Serialize(archive), arrays.sc.Serialize(archive), arrays.f.Serialize(archive);
        archive.Close();
        file.Close();
    }
    CFile file(n2, 0x10);
    arrays.deleteFirst();
    {
        CArchive archive(&file, CArchive::load, 4096);
        SELF_CHECK(!archive.IsEndOfFile());
        arrays.i1.Serialize(archive), arrays.b.Serialize(archive), arrays.s.Serialize(archive);
        arrays.i2.Serialize(archive), arrays.c.Serialize(archive);
        SELF_CHECK(!archive.IsEndOfFile());
        arrays.us.Serialize(archive), arrays.ui.Serialize(archive), arrays.uc.Serialize(archive);
        arrays.sc.Serialize(archive), arrays.f.Serialize(archive);
        // True only now that the last array is loaded; it was false at the start and halfway.
        SELF_CHECK(archive.IsEndOfFile());
        try {
            expectEndOfFileOnRead(archive);
        } catch (PObj::CFileException* e) {
            SELF_CHECK(e->ErrorType() == 14);
            e->Delete();
            // The end of the file is a lasting state: a second read must fail in the same way as
            // the first.
            try {
                expectEndOfFileOnRead(archive);
            } catch (PObj::CFileException* again) {
                SELF_CHECK(again->ErrorType() == 14);
                again->Delete();
            }
        }
        archive.Close();
    }
    file.Close();
    TempFile::Delete(n2);
    // The twins hold the stored content and the arrays what was loaded over the shortened ones.
    SELF_CHECK(twins.equals(arrays));
}

// Step 5: the bytes of a memory file, written and read back row by row.
void testByteLayout()
{
    CMemoryFile file;
    {
        CArchive archive(&file, CArchive::store, 4096);
        writeInt(archive, 5);
        archive.Write("w", 1);
        const short s456 = 456;
        archive.Write(&s456, 2);
        // A single value other than zero, at index 3, shows whether the block comes back in place.
        int block[8] = {0, 0, 0, 130, 0, 0, 0, 0};
        archive.Write(block, 32);
        // The values lie on both sides of 255, where the stored form changes; the raw reads below
        // show the two forms.
        archive.WriteSmallValue(255);
        archive.WriteSmallValue(12);
        archive.WriteSmallValue(500);
        archive.WriteSmallValue(10);
        archive.WriteSmallValue(1000);
        int v255 = 255;
        archive.SerializeSmallValue(v255);
        archive << CString("abc") << CUnicodeString(L"ABCD");
        archive.WriteObject(nullptr);
        writeInt(archive, 0x21536384);
        archive.WriteString(CString("TextLine"), false);
        archive.WriteString(CString("SecondLine"), true);
        // The line ends are inside the texts, and the first text stops in the middle of a word:
        // the pieces join to "Second", and a newline, a carriage return and the pair of both each
        // end one line.
        archive.WriteUnicodeString(L"First\nSec", false);
        archive.WriteUnicodeString(L"ond\rThird\r\nFourth", true);
        // Has no line end; the end of the data must do for one.
        archive.WriteString(CString("3rd"), false);
        archive.Close();
    }
    file.Seek(0, CBaseFile::begin);
    CArchive archive(&file, CArchive::load, 4096);
    SELF_CHECK(readInt(archive) == 5);
    char w = 0;
    archive.Read(&w, 1);
    SELF_CHECK(w == 'w');
    short s = 0;
    archive.Read(&s, 2);
    SELF_CHECK(s == 456);
    int block[8];
    archive.Read(block, 32);
    for (int k = 0; k < 8; k++)
        SELF_CHECK(block[k] == (k == 3 ? 130 : 0));
    SELF_CHECK(archive.ReadSmallValue() == 255);
    int small = 0;
    archive.SerializeSmallValue(small);
    SELF_CHECK(small == 12);
    SELF_CHECK(archive.ReadSmallValue() == 500);
    // From here on the small values are read raw: 10 takes a single byte that holds the value
    // itself.
    unsigned char byte = 0;
    archive.Read(&byte, 1);
    SELF_CHECK(byte == 10);
    // A larger value is a leading byte, passed over here, and then the number in 4 bytes: 1000
    // takes 5 bytes.
    archive.Read(&byte, 1);
    SELF_CHECK(readInt(archive) == 1000);
    // 255 itself already takes the long form, and SerializeSmallValue writes the same form as
    // WriteSmallValue.
    archive.Read(&byte, 1);
    SELF_CHECK(readInt(archive) == 255);
    CString text("x");
    CUnicodeString wide(L"y");
    text.Empty();
    wide.Empty();
    archive >> text >> wide;
    SELF_CHECK(text == CString("abc") && wide == CUnicodeString(L"ABCD"));
    // The null object that was stored comes back as null.
    SELF_CHECK(!archive.ReadObject());
    // Steps over the integer stored after the null object.
    archive.Skip(4);
    CString line;
    // The first piece was written without a line end and the second with one, so both come back as
    // a single line.
    SELF_CHECK(archive.ReadString(line) && line == CString("TextLineSecondLine"));
    const wchar_t* const wideLines[] = {L"First", L"Second", L"Third", L"Fourth"};
    for (const wchar_t* expected : wideLines) {
        CUnicodeString wideLine;
        SELF_CHECK(archive.ReadUnicodeString(wideLine) && wideLine == CUnicodeString(expected));
    }
    SELF_CHECK(archive.ReadString(line) && line == CString("3rd"));
}

// Step 6: messages written to a file by the file message handler, read back as lines.
void testMessagesFile()
{
    const CUnicodeString n3 = TempFile::New(L"tmp", L"tmp");
    {
        PObj::CFileMessageHandler handler(n3);
        // While it is in scope the message boxes go to the handler, and so into the file.
        PObj::CMessageHandlerSwitcher switcher(&handler, true, false);
        PObj::MessageBoxW(nullptr, L"FirstMessage", nullptr, 0);
        PObj::MessageBoxW(nullptr, L"SecondMessage", nullptr, 0);
        // Opened while the handler still exists, so the messages must already be in the file and a
        // second opening must be possible.
        CFile file(n3, 0x40);
        CArchive archive(&file, CArchive::load, 4096);
        unsigned char mark[2];
        // Two bytes come before the first message; they are taken off so that they do not become
        // part of its line.
        archive.Read(mark, 2);
        CUnicodeString line;
        SELF_CHECK(archive.ReadUnicodeString(line) && line == CUnicodeString(L"FirstMessage"));
        SELF_CHECK(archive.ReadUnicodeString(line) && line == CUnicodeString(L"SecondMessage"));
        // After the last line the answer is false, not an exception.
        SELF_CHECK(!archive.ReadUnicodeString(line));
        archive.Close();
        file.Close();
    }
    TempFile::Delete(n3);
}

// Step 7: an array of enumerations.
void testEnumerations()
{
    CMemoryFile file;
    CArray<TTestEnum> e;
    e.Add(TE_First);
    e.Add(TE_Second);
    {
        CArchive archive(&file, CArchive::store, 4096);
        e.Serialize(archive);
        archive.Close();
    }
    file.Seek(0, CBaseFile::begin);
    // Emptied, so that the two elements found below can only come from the archive.
    e.DeleteAll();
    SELF_CHECK(e.Size() == 0);
    CArchive archive(&file, CArchive::load, 4096);
    e.Serialize(archive);
    SELF_CHECK(e.Size() == 2 && e[0] == TE_First && e[1] == TE_Second);
}

// Step 8: positions count from Open, wherever the file stands.
void testPositionFromOpen()
{
    CMemoryFile m;
    const int zero = 0;
    // Puts the file at 4 before the archive is opened, yet the archive's position must start at 0.
    m.Write(&zero, 4);
    CArchive archive(4096);
    archive.Open(&m, CArchive::store);
    SELF_CHECK(archive.GetPosition() == 0);
    writeInt(archive, 1);
    SELF_CHECK(archive.GetPosition() == 4);
    CArray<unsigned char> block;
    block.SetSize(20000);
    // 20000 bytes are almost five buffers; the position must count them all, 4 + 20000.
    archive.Write(&block[0], 20000);
    SELF_CHECK(archive.GetPosition() == 20004);
    archive.Close();
    // Sets the file to where the archive began to store, so that the same object, opened again,
    // loads the same bytes.
    m.Seek(4, CBaseFile::begin);
    archive.Open(&m, CArchive::load);
    SELF_CHECK(archive.GetPosition() == 0);
    readInt(archive);
    SELF_CHECK(archive.GetPosition() == 4);
    archive.Read(&block[0], 20000);
    SELF_CHECK(archive.GetPosition() == 20004);
    archive.Close();
}

// A file of 0..99 and then 0..last, 4 bytes each.
CUnicodeString makeCountingFile(const wchar_t* prefix, int last)
{
    const CUnicodeString name = TempFile::New(prefix, L"tmp");
    CFile file(name, 0x11);
    // These 400 bytes lie before the part the archives work on. Opened at 400, an archive finds
    // the number p / 4 at its position p.
    writeInts(file, 0, 99);
    writeInts(file, 0, last);
    file.Close();
    return name;
}

// Step 9: seeking while loading.
void testSeekWhileLoading()
{
    const CUnicodeString n4 = makeCountingFile(L"PX", 9999);
    CFile file(n4, 0x10);
    file.Seek(400, CBaseFile::begin);
    CArchive archive(&file, CArchive::load, 4096);
    // Reads 800 bytes, so the seeks that follow start from a partly used buffer.
    for (int i = 0; i < 200; i++)
        SELF_CHECK(readInt(archive) == i);
    // Position 20000 holds 20000 / 4 = 5000.
    archive.Seek(20000, CBaseFile::begin);
    SELF_CHECK(readInt(archive) == 5000);
    SELF_CHECK(archive.GetPosition() == 20004);
    // Goes back over the number just read, and then a short way forward to 20400 / 4 = 5100.
    archive.Seek(20000, CBaseFile::begin);
    SELF_CHECK(archive.GetPosition() == 20000);
    SELF_CHECK(readInt(archive) == 5000);
    SELF_CHECK(readInt(archive) == 5001);
    archive.Seek(20400, CBaseFile::begin);
    SELF_CHECK(readInt(archive) == 5100);
    archive.Seek(0, CBaseFile::begin);
    SELF_CHECK(readInt(archive) == 0);
    // Counted from the end, -4 is the last number of the file.
    archive.Seek(-4, CBaseFile::end);
    SELF_CHECK(readInt(archive) == 9999);
    archive.Seek(0, CBaseFile::end);
    file.Close();
    TempFile::Delete(n4);
    archive.Abort();  // the file is closed; the archive goes with the function
}

// Step 10: seeking while storing.
void testSeekWhileStoring()
{
    const CUnicodeString n5 = makeCountingFile(L"PX", 4999);
    {
        CFile file(n5, 0x11);
        // The archive starts behind the first 100 numbers, which must stay as they are.
        file.Seek(400, CBaseFile::begin);
        CArchive archive(&file, CArchive::store, 4096);
        writeInt(archive, 77);
        writeInt(archive, 78);
        // 19600 / 4 makes 79 replace the number at index 4900.
        archive.Seek(19600, CBaseFile::begin);
        SELF_CHECK(archive.GetPosition() == 19600);
        writeInt(archive, 79);
        // The counting part is 5000 numbers long, so its end is at 20000 and 80 becomes number
        // 5000. With the 499 numbers after it the position reaches 22000.
        archive.Seek(0, CBaseFile::end);
        SELF_CHECK(archive.GetPosition() == 20000);
        writeInt(archive, 80);
        for (int i = 5001; i <= 5499; i++)
            writeInt(archive, i);
        SELF_CHECK(archive.GetPosition() == 22000);
        // 22000 - 800 = 21200, which is index 5300.
        archive.Seek(-800, CBaseFile::current);
        writeInt(archive, 81);
        // Flushing between two neighbours must not move the position: 82 has to land at index
        // 5301.
        archive.Flush();
        writeInt(archive, 82);
        // 21208 + 792 = 22000, back at the end, where number 5500 follows.
        archive.Seek(792, CBaseFile::current);
        for (int i = 5500; i <= 9999; i++)
            writeInt(archive, i);
        archive.Close();
        file.Close();
    }
    CFile file(n5, 0x10);
    for (int i = 0; i < 100; i++)
        SELF_CHECK(readInt(file) == i);
    // The indexes count from the archive's start; a number not listed equals its index.
    struct {
        int index;
        int value;
    } const changed[] = {{0, 77}, {1, 78}, {4900, 79}, {5000, 80}, {5300, 81}, {5301, 82}};
    for (int i = 0; i < 10000; i++) {
        int expected = i;
        for (const auto& c : changed)
            if (c.index == i)
                expected = c.value;
        SELF_CHECK(readInt(file) == expected);
    }
    file.Close();
    TempFile::Delete(n5);
}

// Steps 11 to 13: skipping while loading and storing, also past the end of the file.
void testSkipping()
{
    // One archive serves all three files, closed and opened again in between.
    CArchive archive(4096);
    {
        const CUnicodeString n6 = makeCountingFile(L"tmp", 9999);
        CFile file(n6, 0x10);
        file.Seek(400, CBaseFile::begin);
        archive.Open(&file, CArchive::load);
        archive.Seek(20000, CBaseFile::current);
        for (int i = 5000; i < 5200; i++)
            SELF_CHECK(readInt(archive) == i);
        // 200 numbers from 20000 on end at 20800; 400 more bytes lead to 21200, number 5300.
        archive.Skip(400);
        SELF_CHECK(readInt(archive) == 5300);
        // 21204 + 16000 = 37204, which is number 9301; the skip is longer than the buffer.
        archive.Skip(16000);
        SELF_CHECK(readInt(archive) == 9301);
        archive.Close();
        file.Close();
        TempFile::Delete(n6);
    }
    CFile file;
    const CUnicodeString n7 = makeCountingFile(L"PX", 499);
    SELF_CHECK(file.Open(n7, 0x11));
    file.Seek(400, CBaseFile::begin);
    archive.Open(&file, CArchive::store);
    SELF_CHECK(archive.GetPosition() == 0);
    // 500 numbers are 2000 bytes, so storing goes on exactly at the end of the file.
    archive.Seek(2000, CBaseFile::begin);
    for (int i = 0; i < 100; i++)
        writeInt(archive, -i);
    // Nothing is there to step over, so skipping has to lengthen the file.
    archive.Skip(400);
    for (int i = 0; i < 100; i++)
        writeInt(archive, -20000 - i);
    archive.Skip(8000);
    for (int k = 0; k < 100; k++)
        writeInt(archive, k * k);
    // 2000 + 400 + 400 + 400 + 8000 + 400.
    SELF_CHECK(archive.GetPosition() == 11600);
    archive.Close();
    file.Close();
    {
        CFile check(n7, 0x10);
        for (int i = 0; i < 100; i++)
            SELF_CHECK(readInt(check) == i);
        for (int i = 0; i < 500; i++)
            SELF_CHECK(readInt(check) == i);
        for (int i = 0; i < 100; i++)
            SELF_CHECK(readInt(check) == -i);
        // The skipped bytes are checked for being there, not for their value.
        unsigned char byte;
        for (int i = 0; i < 400; i++)
            SELF_CHECK(check.Read(&byte, 1) == 1);
        for (int i = 0; i < 100; i++)
            SELF_CHECK(readInt(check) == -20000 - i);
        for (int i = 0; i < 8000; i++)
            SELF_CHECK(check.Read(&byte, 1) == 1);
        for (int k = 0; k < 100; k++)
            SELF_CHECK(readInt(check) == k * k);
        check.Close();
    }
    TempFile::Delete(n7);

    // Skipping past the end while storing lengthens the file; bytes written after seeking back
    // fill the skipped room.
    const CUnicodeString n8 = TempFile::New(L"PX", L"tmp");
    CFile::WriteANSIText(n8, CString('1', 32768));
    SELF_CHECK(file.Open(n8, 0x11));
    file.Seek(32768, CBaseFile::begin);
    archive.Open(&file, CArchive::store);
    // The archive starts at 32768, so the "2" lands at 32768 + 4096 = 36864 and the file becomes
    // 36865 bytes long.
    archive.Skip(4096);
    archive.Write("2", 1);
    archive.Seek(0, CBaseFile::begin);
    // Fills the skipped room exactly, up to but not over the "2".
    for (int i = 0; i < 4096; i++)
        archive.Write("3", 1);
    archive.Close();
    file.Close();
    CString text;
    CFile::ReadANSIText(n8, text);
    SELF_CHECK(text.Length() == 36865);
    SELF_CHECK(text.Length() > 0 && text[text.Length() - 1] == '2');
    SELF_CHECK(text.Mid(0, 32768) == CString('1', 32768));
}

// Step 14: objects stored by class name, and skipping across buffers.
void testObjects()
{
    CArray<PObj::CPtr<IExample>> objects;
    const wchar_t* const classes[] = {L"Serializable1", L"Serializable2", L"Serializable3"};
    // The three classes take turns, so that neighbouring objects in the archive differ in class.
    for (int i = 0; i < 100; i++)
        objects.Add(PObj::CreateObject<IExample>(classes[i % 3]));
    CMemoryFile m;
    {
        CArchive archive(&m, CArchive::store, 4096);
        for (int i = 0; i < objects.Size(); i++) {
            objects[i]->Check();
            archive.WriteObject(objects[i].Ptr());
        }
        archive.Close();
        // Abort after Close here, Close after Abort in the loading part: both orders have to work.
        archive.Abort();
    }
    m.Seek(0, CBaseFile::begin);
    {
        CArchive archive(&m, CArchive::load, 4096);
        for (int i = 0; i < 100; i++) {
            // A fresh, empty pointer each time, so the object must be made by the archive.
            PObj::CPtr<IExample> loaded;
            archive >> loaded;
            SELF_CHECK(loaded != nullptr);
            if (loaded)
                loaded->Check();
        }
        archive.Abort();
        archive.Close();
    }
    // The memory file is used again: 400000 bytes of numbers are written from its start.
    m.Seek(0, CBaseFile::begin);
    CArray<int> numbers;
    numbers.SetBufferSize(100000);
    for (int i = 0; i < 100000; i++)
        numbers.Add(i);
    m.Write(&numbers[0], 400000);
    m.Seek(0, CBaseFile::begin);
    CArchive archive(&m, CArchive::load, 4096);
    SELF_CHECK(readInt(archive) == 0);
    // 4 + 120000 = 120004, which is number 30001; the skip passes over more than 29 buffers.
    archive.Skip(120000);
    SELF_CHECK(readInt(archive) == 30001);
}

// Step 15: copying between archives.
void testCopying()
{
    CString t;
    {
        char* digits = t.GetBuffer(1000000);
        // Each character is the last digit of its offset, so a piece copied from the wrong place
        // differs from the right one unless it is off by a multiple of 10.
        for (int i = 0; i < 1000000; i++)
            digits[i] = PObj::Str(i % 10)[0];
        t.ReleaseBuffer(1000000);
    }
    CFile::WriteANSIText(L"./from.txt", t);
    CFile fromFile(L"./from.txt", 0x10);
    CArchive a(&fromFile, CArchive::load, 4096);
    CFile toFile(L"./to.txt", 0x1011);
    CArchive b(&toFile, CArchive::store, 4096);
    int lengths[100];
    // Lengths from 0 to 8191 lie below and above the buffer size. Even 100 of the longest make
    // 819100, so the million characters do not run out.
    for (int& length : lengths)
        length = rand() % 8192;
    CArray<char> scratch;
    scratch.SetSize(8192);
    for (int i = 0; i < 100; i++) {
        // Even pieces are copied and odd ones read and dropped, so copying starts at changing
        // places in both buffers.
        if (i % 2 == 0)
            a.CopyTo(b, lengths[i]);
        else
            a.Read(&scratch[0], lengths[i]);
    }
    // Goes through the same pieces again with plain reads and collects the even ones as the
    // expected text.
    a.Seek(0, CBaseFile::begin);
    CString e;
    for (int i = 0; i < 100; i++) {
        a.Read(&scratch[0], lengths[i]);
        if (i % 2 == 0)
            e += CString(&scratch[0], lengths[i]);
    }
    // Both must be closed before the file is read back, or the last bytes could still be in the
    // archive's buffer.
    b.Close();
    toFile.Close();
    a.Close();
    fromFile.Close();
    CString copied;
    CFile::ReadANSIText(L"./to.txt", copied);
    SELF_CHECK(copied == e);
    PObj::FileSystem::Remove(L"./from.txt");
    PObj::FileSystem::Remove(L"./to.txt");
}

}  // namespace

// The steps share no data; the random numbers are not seeded here, so a step put before another
// that uses rand changes the values that one gets.
void testArchive()
{
    SetProgressText(L"Testing CArchive...");
    testUniqueStrings();
    testOneValue();
    CArrays arrays;
    testArrays(arrays);
    testByteLayout();
    testMessagesFile();
    testEnumerations();
    testPositionFromOpen();
    testSeekWhileLoading();
    testSeekWhileStoring();
    testSkipping();
    testObjects();
    testCopying();
}
