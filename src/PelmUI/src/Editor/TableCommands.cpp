// The command that splits and merges the cells of the selected tables.
#include "PelmUI/Editor/EditorBlocks.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/SelectionIterators.h"
#include "PelmUI/Editor/Tools/TableModifier.h"

// Gathers the selected tables while the items are walked and changes them only when the walk is
// over. ExecuteOnItem records a table's block with its selected cells, and AfterExecute passes the
// records to CTableModifier one by one. Splitting or merging during the walk could alter the very
// items being visited.
CTableCellsModifyCommand::CTableCellsModifyCommand(const CEditorRange* range, int type, CRenderSystemX* system)
    : CDefaultEditorCommand(DM_LocalSelection, range), type(type), system(system)
{
    if (system == nullptr)
        POBJ_INTERNAL_ERROR();
}

bool CTableCellsModifyCommand::ExecuteOnItem(CEditorItem* item)
{
    auto* table = dynamic_cast<CEditorTable*>(item);
    if (table == nullptr)
        return CDefaultEditorCommand::ExecuteOnItem(item);
    // The walk stops at the table: a table nested in its cells is not reached.
    if (ITableBlock* block = table->GetTableBlock()) {
        CTableSelectionIterator iterator;
        iterator.StartIteration(table, GetLocalRange(), false);
        tables.Add(CTableToModify{block, iterator.GetSelection()});
    }
    return true;
}

bool CTableCellsModifyCommand::AfterExecute(bool handled)
{
    if (handled)
        for (int i = 0; i < tables.Size(); i++)
            modify(tables[i]);
    return handled;
}

void CTableCellsModifyCommand::modify(const CTableToModify& table) const
{
    // Created once for each table and before its cells change.
    system->CreateSelectionUndoEvent();
    switch (type) {
    case TMT_SplitCells: CTableModifier::SplitCell(table.TableBlock, table.Cells); break;
    case TMT_MergeCells: CTableModifier::MergeCells(table.TableBlock, table.Cells); break;
    // Whole rows are merged, so only the top and bottom of the selection matter; its left and
    // right are ignored.
    case TMT_MergeRows: CTableModifier::MergeRows(table.TableBlock, table.Cells.top, table.Cells.bottom); break;
    default: POBJ_INTERNAL_ERROR();
    }
}
