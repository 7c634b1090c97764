// A fixed-size matrix of Rows x Columns elements held by value, stored row after row.
#pragma once

#include "PObj/Archive.h"

namespace PObj {

template <typename T, int Rows, int Columns>
class CMatrix {
    static_assert(Rows > 0 && Columns > 0, "a matrix has at least one element");

public:
    static constexpr int RowCount() { return Rows; }
    static constexpr int ColumnCount() { return Columns; }

    T& operator()(int row, int column) { return elements[row][column]; }
    const T& operator()(int row, int column) const { return elements[row][column]; }

    void Fill(const T& value)
    {
        for (int r = 0; r < Rows; r++)
            for (int c = 0; c < Columns; c++)
                elements[r][c] = value;
    }
    void FillRow(int row, const T& value)
    {
        for (int c = 0; c < Columns; c++)
            elements[row][c] = value;
    }
    void FillColumn(int column, const T& value)
    {
        for (int r = 0; r < Rows; r++)
            elements[r][column] = value;
    }
    // A row into or from an array of Columns elements; a column into or from one of Rows elements.
    void GetRow(int row, T* values) const
    {
        for (int c = 0; c < Columns; c++)
            values[c] = elements[row][c];
    }
    void SetRow(int row, const T* values)
    {
        for (int c = 0; c < Columns; c++)
            elements[row][c] = values[c];
    }
    void GetColumn(int column, T* values) const
    {
        for (int r = 0; r < Rows; r++)
            values[r] = elements[r][column];
    }
    void SetColumn(int column, const T* values)
    {
        for (int r = 0; r < Rows; r++)
            elements[r][column] = values[r];
    }

    // The first element equal to the value in row-major order: whether one was found, with its row
    // and column (both -1 when none).
    bool Find(const T& value, int& row, int& column) const
    {
        for (int r = 0; r < Rows; r++)
            for (int c = 0; c < Columns; c++)
                if (elements[r][c] == value) {
                    row = r;
                    column = c;
                    return true;
                }
        row = -1;
        column = -1;
        return false;
    }
    // The same search, answering the position as row * Columns + column, or -1.
    int Find(const T& value) const
    {
        int row, column;
        return Find(value, row, column) ? row * Columns + column : -1;
    }

    bool operator==(const CMatrix& other) const
    {
        for (int r = 0; r < Rows; r++)
            for (int c = 0; c < Columns; c++)
                if (!(elements[r][c] == other.elements[r][c]))
                    return false;
        return true;
    }
    bool operator!=(const CMatrix& other) const { return !(*this == other); }

    // The elements row after row by their archive operators, nothing before them.
    void Serialize(CArchive& archive)
    {
        for (int r = 0; r < Rows; r++)
            for (int c = 0; c < Columns; c++) {
                if (archive.IsLoading())
                    archive >> elements[r][c];
                else
                    archive << elements[r][c];
            }
    }

private:
    T elements[Rows][Columns];
};

}  // namespace PObj
