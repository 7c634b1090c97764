// Column layout of text tables.
#include "Toolset/Text/TableFormatter.h"

using PObj::CUnicodeString;

namespace {
constexpr int columnGap = 2;
}  // namespace

void CTableFormatter::AddRow()
{
    rows.Add(new CRow);
    dirty = true;
}

void CTableFormatter::AddCell(const CUnicodeString& text, TCellAlignment alignment, int span)
{
    if (span < 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (rows.IsEmpty() || rows.Last()->separator != 0)
        AddRow();
    int row = rows.Size() - 1;
    int column = rows[row]->cells.Size();
    SetCellContent(row, column, text, alignment);
    MergeCells(row, column, span);
}

void CTableFormatter::SetCellContent(int row, int column, const CUnicodeString& text, TCellAlignment alignment)
{
    if (row < 0 || column < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!ensureHasCells(row, column + 1))
        return;
    CCell& cell = rows[row]->cells[column];
    cell.content = text;
    cell.alignment = alignment;
    cell.merged = false;
    dirty = true;
}

void CTableFormatter::MergeCells(int row, int column, int count)
{
    if (row < 0 || column < 0 || count < 1) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (!ensureHasCells(row, column + count))
        return;
    for (int i = column + 1; i < column + count; i++) {
        CCell& cell = rows[row]->cells[i];
        cell.content.Empty();
        cell.merged = true;
    }
    dirty = true;
}

void CTableFormatter::SetSeparatorRow(int row, wchar_t character)
{
    if (row < 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    ensureHasCells(row, 0);
    if (character != 0 && !rows[row]->cells.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    rows[row]->separator = character;
    dirty = true;
}

void CTableFormatter::AddSeparatorRow(wchar_t character)
{
    SetSeparatorRow(rows.Size(), character);
}

void CTableFormatter::Reset()
{
    rows.DeleteAll();
    positions.DeleteAll();
    dirty = true;
}

CUnicodeString CTableFormatter::GetFormattedRow(int row)
{
    if (row < 0 || row >= rows.Size()) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    recalcColumns();
    const CRow& current = *rows[row];
    if (current.separator != 0) {
        int width = positions.Last() - columnGap;
        return width > 0 ? CUnicodeString(current.separator, width) : CUnicodeString();
    }
    CUnicodeString text;
    for (int column = 0; column < current.cells.Size(); column++) {
        const CCell& cell = current.cells[column];
        if (cell.merged || cell.content.IsEmpty())
            continue;
        int start = positions[column] + getAlignPadding(row, column);
        if (text.Length() < start)
            text += CUnicodeString(L' ', start - text.Length());
        text += cell.content;
    }
    return text;
}

CUnicodeString CTableFormatter::GetFormattedTable(const wchar_t* lineEnd)
{
    if (!lineEnd) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    CUnicodeString table;
    for (int row = 0; row < rows.Size(); row++) {
        table += GetFormattedRow(row);
        table += lineEnd;
    }
    return table;
}

bool CTableFormatter::ensureHasCells(int row, int count)
{
    while (rows.Size() <= row)
        rows.Add(new CRow);
    CRow& target = *rows[row];
    if (target.cells.Size() < count) {
        if (target.separator != 0) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        while (target.cells.Size() < count)
            target.cells.Add(CCell());
    }
    dirty = true;
    return true;
}

void CTableFormatter::recalcColumns()
{
    if (!dirty)
        return;
    createColumns();
    positionColumns();
    dirty = false;
}

void CTableFormatter::createColumns()
{
    int columns = 0;
    for (int row = 0; row < rows.Size(); row++)
        columns = PObj::max(columns, rows[row]->cells.Size());
    positions.DeleteAll();
    for (int i = 0; i <= columns; i++)
        positions.Add(columnGap * i);
}

void CTableFormatter::positionColumns()
{
    for (int boundary = 1; boundary < positions.Size(); boundary++) {
        for (int row = 0; row < rows.Size(); row++) {
            const PObj::CArray<CCell>& cells = rows[row]->cells;
            if (cells.Size() < boundary || (cells.Size() > boundary && cells[boundary].merged))
                continue;
            int first = boundary - 1;
            while (cells[first].merged && first > 0)
                first--;
            int needed = positions[first] + cells[first].content.Length() + columnGap;
            if (positions[boundary] < needed)
                positions[boundary] = needed;
        }
    }
}

int CTableFormatter::getAlignPadding(int row, int column) const
{
    const CCell& cell = rows[row]->cells[column];
    if (cell.alignment == CA_Left)
        return 0;
    const PObj::CArray<CCell>& cells = rows[row]->cells;
    int end = column + 1;
    while (end < cells.Size() && cells[end].merged)
        end++;
    int free = positions[end] - positions[column] - cell.content.Length() - columnGap;
    if (free < 0) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    switch (cell.alignment) {
    case CA_Right:
        return free;
    case CA_Center:
        return free / 2;
    default:
        POBJ_INTERNAL_ERROR();
        return 0;
    }
}
