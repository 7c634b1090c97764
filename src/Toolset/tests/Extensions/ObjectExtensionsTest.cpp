// Resource files, serialized objects, mutexes and the small object extensions.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "PObj/FileSystem.h"
#include "PObj/LastError.h"
#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "Toolset/Extensions/FixedNumber.h"
#include "Toolset/Extensions/Mutex.h"
#include "Toolset/Extensions/PelmObjExt.h"
#include "Toolset/Extensions/ResourceFile.h"
#include "Toolset/Extensions/SerializedObject.h"

using PObj::CUnicodeString;

namespace {

// --- resource files ---------------------------------------------------------------------------

class ResourceFileTest : public ::testing::Test {
protected:
    // Runs anew for each test. The module handle is that of the running program, which the tests
    // of this process share, so the resource added here has to be taken out again in TearDown.
    void SetUp() override
    {
        module = GetModuleHandleA(nullptr);
        // Type comes first here and name second, while CResourceFile takes the name first. The
        // length 10 leaves out the terminating null of the literal, which is why GetLength() is 10
        // and not 11.
        PortLayer::AddResourceW(module, L"DATA", L"TEN", "0123456789", 10);
    }
    void TearDown() override { PortLayer::DeleteResources(module); }

    // Turns a failed read into a number the tests can compare: the error type of the file
    // exception, or 0 when Read returned normally. Whatever type the exception has is passed on,
    // so the caller must compare it with endOfFile. Other exception classes leave the helper.
    static int EndOfFileType(CResourceFile& file, void* buffer, int count)
    {
        try {
            file.Read(buffer, count);
        } catch (PObj::CFileException* e) {
            // The type is taken before Delete(), since the exception is thrown by pointer and must
            // not be touched once it is deleted.
            int type = e->ErrorType();
            e->Delete();
            return type;
        }
        return 0;
    }
    HMODULE module = nullptr;
};

TEST_F(ResourceFileTest, ReadsInPiecesUpToTheEnd)
{
    CResourceFile file(L"ten", L"data");  // the module that holds it is searched for
    EXPECT_EQ(10, file.GetLength());
    EXPECT_FALSE(file.GetFileName().IsEmpty());
    char buffer[4];
    std::string read;
    // Ten bytes in pieces of four give 4, 4 and 2. The last read comes back short with what is
    // left and raises nothing; end of file is raised only once a read finds no byte at all.
    for (int expected : {4, 4, 2}) {
        ASSERT_EQ(expected, file.Read(buffer, 4));
        read.append(buffer, static_cast<size_t>(expected));
    }
    EXPECT_EQ("0123456789", read);
    // The position is now 10, at the end. A request for zero bytes still succeeds there, while a
    // request for four raises endOfFile.
    EXPECT_EQ(0, file.Read(buffer, 0));
    EXPECT_EQ(PObj::CFileException::endOfFile, EndOfFileType(file, buffer, 4));

    // An offset from the end counts backwards: 10 - 3 = 7. From there 2 forward gives 9, so just
    // the byte '9' is left and a read of four returns 1.
    EXPECT_EQ(7, file.Seek(3, PObj::CBaseFile::end));
    EXPECT_EQ(9, file.Seek(2, PObj::CBaseFile::current));
    ASSERT_EQ(1, file.Read(buffer, 4));
    EXPECT_EQ('9', buffer[0]);
    // A position beyond the end is accepted, here 12 in a file of 10, and the failure is put off
    // until the next read. A position before the start is refused at once: 11 back from the end
    // would be -1, which raises badSeek.
    EXPECT_EQ(12, file.Seek(12, PObj::CBaseFile::begin));
    EXPECT_EQ(PObj::CFileException::endOfFile, EndOfFileType(file, buffer, 1));
    try {
        file.Seek(11, PObj::CBaseFile::end);
        ADD_FAILURE();
    } catch (PObj::CFileException* e) {
        EXPECT_EQ(PObj::CFileException::badSeek, e->ErrorType());
        e->Delete();
    }

    // The resource is read-only, so Write raises an internal error. SetLength is tolerated just
    // for the length the file already has, 10, because nothing would change.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Write("x", 1); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.SetLength(3); }));
    EXPECT_FALSE(PObjTesting::RaisesInternalError([&] { file.SetLength(10); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { file.Open(L"TEN", L"DATA"); }));  // already open
    file.Close();
    // A closed file answers -1 for length and position instead of raising an error.
    EXPECT_EQ(-1, file.GetLength());
    EXPECT_EQ(-1, file.GetPosition());
}

TEST_F(ResourceFileTest, MissingResources)
{
    // With a null module the failure must arrive as CLastErrorException. With an explicit module
    // CCheckException is accepted as well, and the check in that handler fails if it ever comes
    // from the null case.
    for (HMODULE where : {static_cast<HMODULE>(nullptr), module}) {
        // Declared outside the try block so that its state can be looked at after the failed Open:
        // it must still count as closed, with length -1.
        CResourceFile file;
        try {
            file.Open(L"NONE", L"DATA", where);
            ADD_FAILURE();
        } catch (PObj::CLastErrorException* e) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND), e->GetErrorCode());
            e->Delete();
        } catch (PObj::CCheckException* e) {  // raised as the last error of the port layer
            e->Delete();
            EXPECT_NE(nullptr, where);
        }
        EXPECT_EQ(-1, file.GetLength());
    }
}

// --- serialized objects -----------------------------------------------------------------------

class CSample : public PObj::IObject {
public:
    int number = 0;
    CUnicodeString text;
    // One method serves both directions. The archive is a plain sequence, so number and text must
    // be read in the order they were written; a new field has to be added to both branches at the
    // same place.
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsStoring())
            archive << number << text;
        else
            archive >> number >> text;
    }
};
// Being at namespace scope, the registration is done before the tests run. The name given here,
// not the C++ class name, is what GetClassName() returns for a stored sample.
PObj::CClassRegistrar<CSample> sampleRegistrar(L"ExtensionsTest.Sample");

TEST(SerializedObjectTest, CopiesRestoresAndCompares)
{
    CSample sample;
    sample.number = 42;
    sample.text = L"forty-two";
    CSerializedObject stored(&sample);
    EXPECT_EQ(CUnicodeString(L"ExtensionsTest.Sample"), stored.GetClassName());

    // The content travels from stored to copy to assigned and then through a self-assignment, and
    // the object is restored from the last holder. A loss in any of these steps shows in the
    // fields checked below.
    CSerializedObject copy(stored);
    CSerializedObject assigned;
    assigned = copy;
    const CSerializedObject& same = assigned;  // assigned to itself
    assigned = same;
    PObj::CPtr<PObj::IObject> restored = assigned.restore();
    ASSERT_TRUE(restored);
    // restore() hands back the general interface, so the cast proves that the right class was
    // created. The raw pointer is good only while restored holds the object.
    CSample* back = dynamic_cast<CSample*>(restored.Ptr());
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(42, back->number);
    EXPECT_EQ(CUnicodeString(L"forty-two"), back->text);
    // Two holders made from different objects are equal when their content is, so equality does
    // not depend on the identity of the object stored.
    EXPECT_TRUE(CSerializedObject(back) == CSerializedObject(&sample));

    sample.number = 43;  // one byte differs
    // stored was filled while number was 42 and does not follow later changes of sample, so it now
    // differs from a holder made with 43.
    EXPECT_FALSE(CSerializedObject(&sample) == stored);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CSerializedObject().restore(); }));
}

// --- mutexes ------------------------------------------------------------------------------------

TEST(MutexTest, NamedMutexesAndTimeOuts)
{
    // The process id keeps two test runs at the same time from meeting in one named mutex.
    CUnicodeString name = CUnicodeString::Formatted(L"ExtensionsTest.Mutex.%d", static_cast<int>(getpid()));
    CMutex first;
    // The true result means the name was new, and the second argument makes this thread the owner
    // at once. The second Create finds the name taken and returns false, yet still gets a handle
    // to the same mutex.
    EXPECT_TRUE(first.Create(name, true));
    CMutex second;
    EXPECT_FALSE(second.Create(name, false, false, L"unused"));
    EXPECT_NE(nullptr, second.GetHandle());

    // Starts at -1, a value neither thread stores, so a result that was never written cannot pass
    // for 0 or 1.
    std::atomic<int> result{-1};
    // The attempt needs another thread: a Windows mutex can be locked again by the thread that
    // owns it, so here Lock(0) would succeed. The join comes before the result is read.
    std::thread other([&] { result = second.Lock(0) ? 1 : 0; });
    other.join();
    EXPECT_EQ(0, result.load());
    first.Unlock();
    std::thread taker([&] {
        result = second.Lock(1000) ? 1 : 0;
        // Ownership belongs to the thread that locked, so taker has to unlock before it ends.
        second.Unlock();
    });
    taker.join();
    EXPECT_EQ(1, result.load());

    CMutex unnamed(L"", false);
    EXPECT_TRUE(unnamed.Lock(0));
    unnamed.Unlock();
    // Detach() hands the handle over and leaves the object without one, so Lock raises an error
    // until Attach puts it back. Attach in turn demands an object without a handle, hence the
    // error on the second call even for the same handle. Delete() leaves the handle null.
    HANDLE handle = unnamed.Detach();
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.Lock(0); }));
    unnamed.Attach(handle);
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { unnamed.Attach(handle); }));
    unnamed.Delete();
    EXPECT_EQ(nullptr, unnamed.GetHandle());
}

// --- fixed-point numbers ----------------------------------------------------------------------

TEST(FixedNumberTest, LogarithmTableLogAndExp)
{
    // Values are counted in 1/1024, so 1024 is 1.0, and entry i holds the base-2 logarithm of
    // i/1024 in the same unit. Entry 512 is log2(0.5) = -1, stored as -1024; entry 3 is about
    // -8.415, stored as -8617. Zero has no logarithm and shares the entry of 1, -10240.
    const struct {
        int index, entry;
    } table[] = {{0, -10240}, {1, -10240}, {2, -9216}, {3, -8617}, {512, -1024}, {1024, 0}};
    for (const auto& row : table)
        EXPECT_EQ(row.entry, CFixedNumber::LogTableEntry(row.index)) << row.index;

    // Log takes values beyond the table too: 4096 is 4.0, whose logarithm 2 is 2048. 1448 is about
    // 1.414 and gives 511.8, which comes out as 512. Zero gives -10240 instead of an error; a
    // negative value raises one.
    const struct {
        int32_t value, log;
    } logs[] = {{1024, 0}, {2048, 1024}, {512, -1024}, {0, -10240}, {1448, 512}, {4096, 2048}};
    for (const auto& row : logs)
        EXPECT_EQ(row.log, CFixedNumber(row.value).Log().GetValue()) << row.value;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CFixedNumber(-1).Log(); }));

    // Exp is the base-2 power: 512 is 0.5, and 1024 times the square root of 2 is 1448. At -10240
    // the result is the smallest step, 1. At -10241 it would be 0.9993 and becomes 0, so rounding
    // to the nearest would break this row.
    const struct {
        int32_t value, power;
    } powers[] = {{0, 1024}, {1024, 2048}, {-1024, 512}, {512, 1448}, {3072, 8192}, {-10240, 1}, {-10241, 0},
                  {-20000, 0}};
    for (const auto& row : powers)
        EXPECT_EQ(row.power, CFixedNumber(row.value).Exp().GetValue()) << row.value;
}

TEST(FixedNumberTest, Texts)
{
    // 1.5 * 1024 = 1536. -0.0009 * 1024 is about -0.92 and becomes 0, so digits below one step are
    // cut off towards zero. The signed infinities map to the two ends of int32_t.
    const struct {
        const wchar_t* text;
        int32_t value;
    } cases[] = {{L"1.5", 1536}, {L"-0.0009", 0}, {L"+inf", 0x7FFFFFFF}, {L"-inf", INT32_MIN}, {L"-2", -2048}};
    for (const auto& c : cases) {
        CFixedNumber number(99);
        EXPECT_TRUE(Value(c.text, number)) << c.text;
        EXPECT_EQ(c.value, number.GetValue()) << c.text;
    }
    // An infinity needs its sign: "+inf" is accepted above, "inf" is not. A refused text must
    // leave the number as it was, which the starting value 99 makes visible.
    for (const wchar_t* text : {L"inf", L"nan", L"3e6", L"x"}) {
        CFixedNumber number(99);
        EXPECT_FALSE(Value(text, number)) << text;
        EXPECT_EQ(99, number.GetValue());
    }
    EXPECT_EQ(CUnicodeString(L"1.500"), UnicodeStr(CFixedNumber(1536)));
    EXPECT_EQ(CUnicodeString(L"+inf"), UnicodeStr(CFixedNumber(CFixedNumber::PlusInfinity)));
    EXPECT_EQ(CUnicodeString(L"-inf"), UnicodeStr(CFixedNumber(CFixedNumber::MinusInfinity)));
}

// --- sort keys, rectangles, enumeration names ---------------------------------------------------

TEST(SmallExtensionsTest, SortKeysOrderTexts)
{
    CStringSortKey apple(L"apple", LOCALE_INVARIANT), banana(L"banana", LOCALE_INVARIANT);
    EXPECT_FALSE(apple.IsEmpty());
    // Sort keys are compared byte by byte with strcmp; the language rules went into them when they
    // were built. Both keys must therefore be made with the same locale.
    EXPECT_LT(strcmp(apple.Ptr(), banana.Ptr()), 0);
    // Ignoring case gives "Apple" the key that "apple" has without the flag; without it the keys
    // differ. The temporary key lives until the whole expression is done, so its pointer holds
    // during strcmp.
    EXPECT_EQ(0, strcmp(CStringSortKey(L"Apple", LOCALE_INVARIANT, NORM_IGNORECASE).Ptr(), apple.Ptr()));
    EXPECT_NE(0, strcmp(CStringSortKey(L"Apple", LOCALE_INVARIANT).Ptr(), apple.Ptr()));
    EXPECT_TRUE(CStringSortKey(L"").IsEmpty());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([] { CStringSortKey key(nullptr); }));
}

TEST(SmallExtensionsTest, BoundingRectangles)
{
    PObj::CArray<CSRect> small;
    EXPECT_TRUE(GetBoundingRect(small) == CSRect());
    // Left and right are both 5, so the rectangle has no width. It is skipped and the result stays
    // the default rectangle; otherwise it would count as a corner of the bounds.
    small.Add(CSRect(5, 5, 5, 9));
    EXPECT_TRUE(GetBoundingRect(small) == CSRect());
    small.Add(CSRect(0, 0, 10, 10));
    small.Add(CSRect(5, 5, 20, 8));
    // The right side is max(10, 20) = 20 and the bottom max(10, 8) = 10, so the result need not
    // equal any rectangle in the list.
    EXPECT_TRUE(GetBoundingRect(small) == CSRect(0, 0, 20, 10));

    PObj::CArray<PObj::CRect> rects;
    EXPECT_EQ(PObj::CRect(), GetBoundingRect(rects));
    rects.Add(PObj::CRect(2, 3, 4, 5));
    rects.Add(PObj::CRect(-1, 4, 3, 9));
    // Each side is taken on its own: left min(2, -1), top min(3, 4), right max(4, 3), bottom
    // max(5, 9).
    EXPECT_EQ(PObj::CRect(-1, 3, 4, 9), GetBoundingRect(rects));
}

TEST(SmallExtensionsTest, EnumerationNames)
{
    // The item with the null name ends the table, so a search for 3 stops there and returns null.
    // Of the two names for 2 the first one wins.
    const PObj::CEnumItem table[] = {{1, L"One"}, {2, L"Two"}, {2, L"Second"}, {0, nullptr}};
    EXPECT_STREQ(L"Two", EnumStr(2, table));
    EXPECT_EQ(nullptr, EnumStr(3, table));
}

// --- INI values and the shared files folder -----------------------------------------------------

class SharedFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/pelm-shared-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        // File names are appended directly to folder, so it must end in a slash.
        folder = std::string(pattern) + "/";
        // The resources folder is a setting of the whole process. The old one is saved before it
        // is replaced, and TearDown puts it back for the tests that follow.
        previous = PObj::FileSystem::GetResourcesDir();
        PObj::FileSystem::SetResourcesDir(CUnicodeString(folder.c_str()));
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a test reads it.
        std::ofstream(folder + "SharedFiles.ini") << "[Folders]\nDictionaries=Dict\nAbsolute=/srv/shared\nEmpty=\n";
    }
    void TearDown() override
    {
        PObj::FileSystem::SetResourcesDir(previous);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    CUnicodeString previous;
};

TEST_F(SharedFilesTest, FoldersByKey)
{
    CUnicodeString resources(folder.c_str());
    EXPECT_TRUE(HasSharedFilesFolder(L"Dictionaries"));
    EXPECT_FALSE(HasSharedFilesFolder(L"Empty"));
    EXPECT_FALSE(HasSharedFilesFolder(L"Missing"));
    // A relative value is joined to the resources folder and an absolute one is used as it stands.
    // A key without a value gives the resources folder itself, although HasSharedFilesFolder says
    // false for it; the default "x" is just for a key that is not there.
    EXPECT_EQ(PObj::FileSystem::MergePath(resources, L"Dict"), GetSharedFilesFolder(L"Dictionaries", L"x"));
    EXPECT_EQ(CUnicodeString(L"/srv/shared"), GetSharedFilesFolder(L"Absolute", L"x"));
    EXPECT_EQ(resources, GetSharedFilesFolder(L"Empty", L"x"));
    EXPECT_EQ(CUnicodeString(L"x"), GetSharedFilesFolder(L"Missing", L"x"));
    // The key exists under [Folders] but not under [Other], so the default must come back: the
    // section counts in the lookup.
    EXPECT_EQ(CUnicodeString(L"dflt"),
              readIniFile(resources + L"SharedFiles.ini", L"Other", L"Dictionaries", L"dflt"));
}

// --- the heap check -------------------------------------------------------------------------------

class CAnsweringHandler : public PObj::CMessageHandler {
public:
    // Stands in for the user: ShowMessage displays nothing, keeps the text and style for the test
    // and returns the answer chosen here.
    explicit CAnsweringHandler(int answer) : answer(answer) {}
    int ShowMessage(HWND, const CUnicodeString& text, const CUnicodeString&, UINT style) override
    {
        shown = text;
        lastStyle = style;
        return answer;
    }
    int answer;
    CUnicodeString shown;
    UINT lastStyle = 0;
};

TEST(HeapCheckTest, ReportsMemoryStillHeld)
{
    // The memory is released when force is set or the answer is not IDOK. Just the first row,
    // unforced and answered with IDOK, keeps the 48 bytes.
    const struct {
        bool force;
        int answer;
        bool released;
    } cases[] = {{false, PObj::IDOK, false}, {true, PObj::IDOK, true}, {false, PObj::IDCANCEL, true}};
    for (const auto& c : cases) {
        PObj::CHeapManager heap;
        // The heap has been used but holds nothing, so the first check must stay silent;
        // handler.shown being empty proves it.
        heap.Free(heap.Alloc(8));
        CAnsweringHandler handler(c.answer);
        // Declared after the handler and so destroyed before it; the handler is never gone while
        // it is still installed.
        PObj::CMessageHandlerSwitcher switcher(&handler);
        internalHeapDestroyWithCheck(&heap, c.force);  // nothing held: nothing shown
        EXPECT_TRUE(handler.shown.IsEmpty());

        heap.Alloc(48);
        internalHeapDestroyWithCheck(&heap, c.force);
        // 48 is 0x30, and the message gives the size as eight hexadecimal digits. It also names
        // the address of the heap.
        EXPECT_NE(-1, handler.shown.Find(L"0x00000030")) << handler.shown.Ptr();
        EXPECT_NE(-1, handler.shown.Find(PObj::UnicodeFormatAddress(&heap).Ptr()));
        EXPECT_EQ(17u, handler.lastStyle);
        EXPECT_EQ(c.released ? 0u : 48u, heap.GetAllocatedSize());
    }
}

}  // namespace
