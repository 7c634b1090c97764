// Arithmetic functions (nothing to check) and the fixed-size matrix.
#include "PObj/Archive.h"
#include "PObj/Matrix.h"
#include "PObj/MemoryFile.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../MatrixTest";

typedef PObj::CMatrix<int, 10, 15> CMatrix10x15;

bool allEqual(const CMatrix10x15& m, int value)
{
    for (int r = 0; r < m.RowCount(); r++)
        for (int c = 0; c < m.ColumnCount(); c++)
            if (m(r, c) != value)
                return false;
    return true;
}

}  // namespace

PObj::CMatrix<int, 3, 3> CMatrixGlobalInstance;

void testMath()
{
    SetProgressText(L"Testing arithmetic functions");
}

void testMatrix()
{
    SetProgressText(L"Testing matrix");
    CMatrix10x15 m;
    m.Fill(6);
    SELF_CHECK(m(0, 0) == 6);
    SELF_CHECK(allEqual(m, 6));

    m.FillRow(1, 7);
    int row[15];
    m.GetRow(1, row);
    m.SetRow(1, row);
    for (int c = 0; c < 15; c++) {
        SELF_CHECK(m(1, c) == 7);
        SELF_CHECK(row[c] == 7);
    }

    int column[10];
    for (int& value : column)
        value = 8;
    m.SetColumn(1, column);
    for (int r = 0; r < 10; r++) {
        SELF_CHECK(m(r, 1) == 8);
        SELF_CHECK(column[r] == 8);
    }

    m.Fill(0);
    m(9, 8) = 5;
    int foundRow = 0, foundColumn = 0;
    SELF_CHECK(!m.Find(6, foundRow, foundColumn));
    SELF_CHECK(foundRow == -1 && foundColumn == -1);
    SELF_CHECK(m.Find(6) == -1);
    SELF_CHECK(m.Find(5, foundRow, foundColumn));
    SELF_CHECK(foundRow == 9 && foundColumn == 8);
    SELF_CHECK(m.Find(5) == 9 * 15 + 8);

    m.Fill(5);
    CMatrix10x15 m2 = m;
    SELF_CHECK(m2 == m);
    m2(5, 8) = 100;
    SELF_CHECK(m2 != m);

    PObj::CMatrix<int, 5, 5> small;
    small.Fill(1);
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store, 4096);
        small.Serialize(archive);
        archive.Close();
    }
    SELF_CHECK(file.GetLength() == 25 * 4);
    file.Seek(0, PObj::CBaseFile::begin);
    small.Fill(0);
    {
        PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
        small.Serialize(archive);
        archive.Close();
    }
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++)
            SELF_CHECK(small(r, c) == 1);
}
