// Text laid out in columns for fixed-width output: rows of cells, cells spanning columns, per-cell
// alignment and separator rows of one repeated character. Columns are two characters apart.
#pragma once

#include "PObj/Array.h"
#include "PObj/PointerArray.h"
#include "PObj/Strings.h"

class CTableFormatter {
public:
    // A fixed underlying type: any stored value is a valid one, and unknown ones are reported.
    enum TCellAlignment : int { CA_Left = 0, CA_Right = 1, CA_Center = 2 };

    class CCell {
    public:
        CCell() : alignment(CA_Left), merged(false) {}
        PObj::CUnicodeString content;
        TCellAlignment alignment;
        bool merged;  // continues the span of the cell before it; its content is empty
    };

    class CRow {
    public:
        CRow() : separator(0) {}
        PObj::CArray<CCell> cells;
        wchar_t separator;  // 0 for an ordinary row; a separator row has no cells
    };

    CTableFormatter() : dirty(true) {}
    CTableFormatter(const CTableFormatter&) = delete;
    CTableFormatter& operator=(const CTableFormatter&) = delete;

    // Appends an empty ordinary row.
    void AddRow();
    // Puts the cell at the end of the last ordinary row (a new row when there is none, or when the
    // last row is a separator) and merges it over span columns.
    void AddCell(const PObj::CUnicodeString& text, TCellAlignment alignment = CA_Left, int span = 1);
    // Rows and cells are appended until the cell exists.
    void SetCellContent(int row, int column, const PObj::CUnicodeString& text, TCellAlignment alignment);
    // The count - 1 cells after the given one become part of its span.
    void MergeCells(int row, int column, int count);
    // Character 0 turns the row back into an ordinary one.
    void SetSeparatorRow(int row, wchar_t character);
    void AddSeparatorRow(wchar_t character);
    void Reset();

    int RowCount() const { return rows.Size(); }
    PObj::CUnicodeString GetFormattedRow(int row);
    // Every row followed by the line end.
    PObj::CUnicodeString GetFormattedTable(const wchar_t* lineEnd);

private:
    bool ensureHasCells(int row, int count);
    void recalcColumns();
    void createColumns();
    void positionColumns();
    int getAlignPadding(int row, int column) const;

    PObj::CPointerArray<CRow> rows;
    PObj::CArray<int> positions;
    bool dirty;
};

POBJ_DECLARE_BITWISE_RELOCATABLE(CTableFormatter::CCell);
