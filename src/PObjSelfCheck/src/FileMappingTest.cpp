// File mappings: write and read views of a temporary file, enlarging, views of a range, writes seen
// through other views, a read-only mapping and two mappings of one file at once.
#include "PObj/FileMapping.h"
#include "PObj/TemporaryFileName.h"
#include "Tests.h"

using PObj::CFileMapping;
using PObj::CMapping;

namespace {

const char* const selfCheckSource = "../FileMappingTest";

bool holdsCountingBytes(const void* view, int count)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(view);
    for (int i = 0; i < count; i++)
        if (bytes[i] != static_cast<unsigned char>(i))
            return false;
    return true;
}

}  // namespace

void testFileMapping()
{
    AddProgressMessage(L"Testing CFileMapping");
    PObj::CTemporaryFileName t1(L"Tst");
    CFileMapping m1;
    SELF_CHECK(m1.GetMappingHandle() == nullptr);

    m1.Open(t1.Name(), CMapping::readWrite, 1024);
    unsigned char* w = static_cast<unsigned char*>(m1.GetWriteView());
    for (int i = 0; i < 1024; i++)
        w[i] = static_cast<unsigned char>(i);
    m1.FlushView(w);
    const void* r = m1.GetReadView();
    SELF_CHECK(r != w);
    SELF_CHECK(holdsCountingBytes(r, 1024));

    m1.Flush();
    m1.Reopen(1048576);
    SELF_CHECK(holdsCountingBytes(m1.GetReadView(), 1024));

    unsigned char* v1 = static_cast<unsigned char*>(m1.GetWriteView(10, 10));
    const unsigned char* v2 = static_cast<const unsigned char*>(m1.GetReadView(10, 10));
    unsigned char* v3 = static_cast<unsigned char*>(m1.GetWriteView(10, 10));
    const unsigned char* v4 = static_cast<const unsigned char*>(m1.GetReadView(10, 10));
    v1[0] = 1;
    m1.FlushView(v1);
    m1.CloseView(v1);
    SELF_CHECK(v2[0] == 1);
    m1.FlushView(v2);
    m1.CloseView(v2);
    v3[0] = 2;
    m1.CloseView(v3);
    SELF_CHECK(v4[0] == 2);
    m1.CloseView(v4);
    m1.Close();

    CFileMapping m2(t1.Name(), CMapping::readOnly, 0);
    SELF_CHECK(m2.GetFile().UnicodeName() == t1.Name());
    SELF_CHECK(m2.GetMappingHandle() != nullptr);
    SELF_CHECK(holdsCountingBytes(m2.GetReadView(512, 10), 10));
    m2.Close();
    t1.Delete();

    PObj::CTemporaryFileName t2(L"commonFile");
    CFileMapping m3(t2.Name(), CMapping::readWrite, 0x10000, 0x42);
    CFileMapping m4(t2.Name(), CMapping::readOnly, 0, 0x3042);
    unsigned char* all = static_cast<unsigned char*>(m3.GetWriteView());
    for (int i = 0; i < 0x10000; i++)
        all[i] = 7;
    m3.CloseView(all);
    const unsigned char* seen = static_cast<const unsigned char*>(m4.GetReadView());
    bool sevens = true;
    for (int i = 0; i < 0x10000; i++)
        sevens = sevens && seen[i] == 7;
    SELF_CHECK(sevens);
    m4.CloseView(seen);
}
