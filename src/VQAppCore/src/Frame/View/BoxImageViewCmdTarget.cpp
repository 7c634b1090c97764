/*
 * Routes block commands to the box image view and to a shared commands document. OnCommand and
 * OnUpdateCommand look an id up in four tables and pass it to the handler for block type,
 * orientation, direction or role, which translates it to a value with BoxCommandIds. The update
 * handlers ask the view for its present state on each call and set the item accordingly. The view
 * pointer is valid from OnCreateView to OnDestroyView, and SetBoxCommandsDocument has to supply a
 * document before the analysis and read commands run.
 */
#include <memory>

#include "Engine/Layout.h"
#include "Toolset/Interfaces/UndoImpl.h"
#include "CommandBoundary.h"
#include "VQAppCore/ImageViewCmdTargets.h"
#include "VQAppCore/PacketDocCmdTarget.h"

namespace {

// The text is registered under the id before the error object is built from it. For
// ERR_SH_NO_BLOCK_SELECTED this happens during static initialization.
PObj::CError registeredError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

struct CIdPair {
    unsigned id;
    int value;
};

// No id occurs in two of these tables, so the order in which OnCommand tries them does not matter.
// The values are cast straight to Engine::TBlockType and must keep in step with its numbering. Ids
// 40014 and 40018 both give type 1 and differ only in the picture's layer.
const CIdPair blockTypeIds[] = {{40012, 0}, {40013, 3}, {40014, 1}, {40015, 2}, {40018, 1}, {40164, 5}, {40168, 4}};
const CIdPair orientationIds[] = {{41378, 0}, {41379, 1}, {41380, 3}, {41485, 2}};
const CIdPair directionIds[] = {{41381, 2}, {41382, 1}, {41383, 0}};
const CIdPair roleIds[] = {{41470, 0}, {41471, 1}, {41472, 2}, {41473, 3}, {41474, 4}, {41475, 5}, {41476, 6}};

template <size_t N>
bool inTable(const CIdPair (&table)[N], unsigned id)
{
    for (const CIdPair& pair : table)
        if (pair.id == id)
            return true;
    return false;
}

// Meant for an id that inTable has accepted, since an unknown one raises an internal error. In
// orientationIds, 41485 gives 2.
template <size_t N>
int fromTable(const CIdPair (&table)[N], unsigned id)
{
    for (const CIdPair& pair : table)
        if (pair.id == id)
            return pair.value;
    POBJ_INTERNAL_ERROR();
    return 0;
}

const unsigned BackgroundPictureId = 40018;
const unsigned PictureId = 40014;

IBoxCommandsDocument* commandsDocument = nullptr;

// Commands reach the document through here, so a missing one is an error, whereas
// GetBoxCommandsDocument hands out the null.
IBoxCommandsDocument& document()
{
    if (!commandsDocument)
        POBJ_INTERNAL_ERROR();
    return *commandsDocument;
}

// The const is dropped for the cast, and the callers below only read values. The block has to be a
// text block, which updateTextValue makes sure of first.
ITextBlock* textBlock(const IBlock* block)
{
    return PObj::CheckCast<ITextBlock>(const_cast<IBlock*>(block));
}

}  // namespace

const PObj::CError ERR_SH_NO_BLOCK_SELECTED = registeredError(
    L"ERR_SH_NO_BLOCK_SELECTED", L"No areas have been selected, or areas outside the image have been selected.");

IBoxCommandsDocument* GetBoxCommandsDocument()
{
    return commandsDocument;
}

// Keeps a plain pointer and takes no ownership, so the document must stay alive while it is set;
// null withdraws it.
void SetBoxCommandsDocument(IBoxCommandsDocument* document)
{
    commandsDocument = document;
}

Engine::TBlockType BoxCommandIds::blockTypeFromID(unsigned id)
{
    return static_cast<Engine::TBlockType>(fromTable(blockTypeIds, id));
}

int BoxCommandIds::textOrientationFromID(unsigned id)
{
    return fromTable(orientationIds, id);
}

int BoxCommandIds::textDirectionFromID(unsigned id)
{
    return fromTable(directionIds, id);
}

int BoxCommandIds::textBlockRoleFromId(unsigned id)
{
    return fromTable(roleIds, id);
}

bool BoxCommandIds::isBlockTypeForAnalysis(Engine::TBlockType type)
{
    return type == Engine::BT_Text || type == Engine::BT_Picture || type == Engine::BT_Table ||
           type == Engine::BT_Barcode || type == Engine::BT_AnalysisArea;
}

// The same types as for analysis, except that a picture can be analyzed but not read.
bool BoxCommandIds::isBlockTypeForRead(Engine::TBlockType type)
{
    return type == Engine::BT_Text || type == Engine::BT_Table || type == Engine::BT_Barcode ||
           type == Engine::BT_AnalysisArea;
}

// --- view lifetime ---

void CBoxImageViewCmdTarget::OnCreateView(PObj::IObject* view)
{
    // The base stores its own pointer first. Like this class, it raises an error on null or on a
    // second view without OnDestroyView in between.
    CImageViewCmdTarget::OnCreateView(view);
    if (boxView || !view)
        POBJ_INTERNAL_ERROR();
    boxView = PObj::CheckCast<IBoxImageView>(view);
}

void CBoxImageViewCmdTarget::OnDestroyView()
{
    if (!boxView)
        POBJ_INTERNAL_ERROR();
    // Cleared in the reverse order of OnCreateView, after which a new view is accepted again.
    boxView = nullptr;
    CImageViewCmdTarget::OnDestroyView();
}

IBoxImageView* CBoxImageViewCmdTarget::BoxImageView() const
{
    if (!boxView)
        POBJ_INTERNAL_ERROR();
    return boxView.Ptr();
}

void CBoxImageViewCmdTarget::selected(PObj::CArray<IBlock*>& blocks) const
{
    BoxImageView()->GetSelectedBlocks(blocks);
}

// --- commands by id ---

bool CBoxImageViewCmdTarget::OnCommand(unsigned id)
{
    return CommandBoundary::Command([&] {
        if (inTable(blockTypeIds, id))
            return OnBlockType(id);
        if (inTable(orientationIds, id))
            return OnBlockOrientation(id);
        if (inTable(directionIds, id))
            return OnBlockDirection(id);
        if (inTable(roleIds, id))
            return OnTextBlockRole(id);
        return false;
    });
}

bool CBoxImageViewCmdTarget::OnUpdateCommand(CCmdUI* ui)
{
    const unsigned id = ui->GetId();
    return CommandBoundary::Update(ui, [&] {
        if (inTable(blockTypeIds, id))
            OnUpdateBlockType(ui);
        else if (inTable(orientationIds, id))
            OnUpdateBlockOrientation(ui);
        else if (inTable(directionIds, id))
            OnUpdateBlockDirection(ui);
        else if (inTable(roleIds, id))
            OnUpdateTextBlockRole(ui);
        else
            return false;
        return true;
    });
}

// --- tools ---

void CBoxImageViewCmdTarget::OnToolCommand(TBoxEditorToolId tool)
{
    // The view switches tools first; tool 12 is the only one the document is told about as well.
    BoxImageView()->SelectTool(tool);
    if (tool == 12)
        document().OnRenumberToolSelected();
}

void CBoxImageViewCmdTarget::OnUpdateToolCommand(TBoxEditorToolId tool, CCmdUI* ui)
{
    // A disabled tool keeps whatever check mark its item had, since SetCheck is reached only for
    // an enabled one.
    const bool enabled = BoxImageView()->IsToolEnable(tool);
    ui->Enable(enabled);
    if (enabled)
        ui->SetCheck(BoxImageView()->GetCurrentToolId() == tool);
}

// --- other commands ---

void CBoxImageViewCmdTarget::OnScaleToBlock()
{
    BoxImageView()->ZoomToSelectedBlocks();
}

void CBoxImageViewCmdTarget::OnUpdateScaleToBlock(CCmdUI* ui)
{
    ui->Enable(BoxImageView()->HasSelectedBlocks());
}

void CBoxImageViewCmdTarget::OnDeleteBlock()
{
    BoxImageView()->DeleteSelectedBlocks();
}

void CBoxImageViewCmdTarget::OnUpdateDeleteBlock(CCmdUI* ui)
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    ui->Enable(blocks.Size() > 0);
}

void CBoxImageViewCmdTarget::OnSelectAll()
{
    BoxImageView()->SelectAllBlocks();
}

void CBoxImageViewCmdTarget::OnUpdateSelectAll(CCmdUI* ui)
{
    ui->Enable(BoxImageView()->HasAnyBlock());
}

void CBoxImageViewCmdTarget::OnCancelOperation()
{
    BoxImageView()->CancelOperation();
}

void CBoxImageViewCmdTarget::OnUpdateCancelOperation(CCmdUI* ui)
{
    ui->Enable(BoxImageView()->HasActiveToolOperation());
}

void CBoxImageViewCmdTarget::OnSplit()
{
    BoxImageView()->Split();
}

void CBoxImageViewCmdTarget::OnUpdateSplit(CCmdUI* ui)
{
    ui->Enable(BoxImageView()->CanSplit());
}

void CBoxImageViewCmdTarget::OnMerge()
{
    BoxImageView()->Merge();
}

void CBoxImageViewCmdTarget::OnUpdateMerge(CCmdUI* ui)
{
    ui->Enable(BoxImageView()->CanMerge());
}

void CBoxImageViewCmdTarget::OnMergeRows()
{
    BoxImageView()->MergeRows();
}

void CBoxImageViewCmdTarget::OnUpdateMergeRows(CCmdUI* ui)
{
    ui->Enable(BoxImageView()->CanMergeRows());
}

void CBoxImageViewCmdTarget::OnCopy()
{
    BoxImageView()->CopyToClipboard();
}

// --- block kinds and text values ---

bool CBoxImageViewCmdTarget::OnBlockType(unsigned id)
{
    const Engine::TBlockType type = BoxCommandIds::blockTypeFromID(id);
    // The new type and a picture's layer are one step of the undo.
    std::unique_ptr<CUndoStackGroup> group;
    // The group lives until the method returns, by an error too, so it spans both the type change
    // and the layer change. With no layout there is no group, and the changes are still made.
    if (ILayout* layout = BoxImageView()->GetLayout())
        group = std::make_unique<CUndoStackGroup>(layout);
    BoxImageView()->SetSelectedBlocksType(type);
    // The layer comes after the type, because the selected blocks need not be pictures before
    // that. Id 40018 first sets type 1 and then moves the pictures to the background; 40014 sets
    // the same type and moves them out of it.
    if (id == PictureId)
        BoxImageView()->MovePictureToBackground(false);
    else if (id == BackgroundPictureId)
        BoxImageView()->MovePictureToBackground(true);
    return true;
}

void CBoxImageViewCmdTarget::OnUpdateBlockType(CCmdUI* ui)
{
    const Engine::TBlockType wanted = BoxCommandIds::blockTypeFromID(ui->GetId());
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    if (blocks.Size() == 0) {
        ui->Enable(false);
        return;
    }
    ui->Enable(true);
    const Engine::TBlockType type = blocks[0]->GetType();
    const int layer = blocks[0]->GetLayer();
    bool uniform = true;
    // Layers are compared for pictures only: two text blocks on different layers still count as
    // uniform, while a background picture beside an ordinary one does not. The loop ends at the
    // first mismatch.
    for (int i = 1; i < blocks.Size() && uniform; i++)
        uniform = blocks[i]->GetType() == type && (type != Engine::BT_Picture || blocks[i]->GetLayer() == layer);
    // Both picture ids translate to type 1, so the layer tells them apart: 40018 wants layer 0 and
    // 40014 wants layer 1.
    const int wantedLayer = ui->GetId() == BackgroundPictureId ? 0 : 1;
    ui->SetCheck(uniform && type == wanted && layer == wantedLayer);
}

// Shared by the orientation, direction and role updates. An empty selection disables and unchecks
// the item, and a selection with a block of another type disables it but leaves its check mark
// alone. Otherwise the item is checked only if all blocks share the wanted value: orientations 0,
// 0 and 3 leave each orientation item unchecked.
void CBoxImageViewCmdTarget::updateTextValue(CCmdUI* ui, int wanted, int (*valueOf)(const IBlock*))
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    if (blocks.Size() == 0) {
        ui->Enable(false);
        ui->SetCheck(false);
        return;
    }
    bool allText = true;
    for (int i = 0; i < blocks.Size(); i++)
        allText = allText && blocks[i]->GetType() == Engine::BT_Text;
    ui->Enable(allText);
    if (!allText)
        return;
    // valueOf casts its argument to a text block, so it must not be called before allText is known
    // to hold.
    const int first = valueOf(blocks[0]);
    bool same = true;
    for (int i = 1; i < blocks.Size() && same; i++)
        same = valueOf(blocks[i]) == first;
    ui->SetCheck(same && first == wanted);
}

bool CBoxImageViewCmdTarget::OnBlockOrientation(unsigned id)
{
    BoxImageView()->SetSelectedBlocksOrientation(BoxCommandIds::textOrientationFromID(id));
    return true;
}

void CBoxImageViewCmdTarget::OnUpdateBlockOrientation(CCmdUI* ui)
{
    // The lambda captures nothing, which is what lets it convert to the plain function pointer
    // that updateTextValue takes.
    updateTextValue(ui, BoxCommandIds::textOrientationFromID(ui->GetId()),
                    [](const IBlock* b) { return textBlock(b)->GetOrientation(); });
}

bool CBoxImageViewCmdTarget::OnBlockDirection(unsigned id)
{
    BoxImageView()->SetSelectedBlocksDirection(BoxCommandIds::textDirectionFromID(id));
    return true;
}

void CBoxImageViewCmdTarget::OnUpdateBlockDirection(CCmdUI* ui)
{
    updateTextValue(ui, BoxCommandIds::textDirectionFromID(ui->GetId()),
                    [](const IBlock* b) { return textBlock(b)->GetDirection(); });
}

bool CBoxImageViewCmdTarget::OnTextBlockRole(unsigned id)
{
    BoxImageView()->SetSelectedBlocksRole(BoxCommandIds::textBlockRoleFromId(id));
    return true;
}

void CBoxImageViewCmdTarget::OnUpdateTextBlockRole(CCmdUI* ui)
{
    updateTextValue(ui, BoxCommandIds::textBlockRoleFromId(ui->GetId()),
                    [](const IBlock* b) { return textBlock(b)->GetRole(); });
}

// --- document commands ---

void CBoxImageViewCmdTarget::OnAnalyzeBlock()
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    // An empty selection is reported here with the registered message, whereas the two read
    // commands below raise an internal error for it.
    if (blocks.Size() == 0)
        PObj::GenerateCheck(ERR_SH_NO_BLOCK_SELECTED);
    for (int i = 0; i < blocks.Size(); i++)
        document().AnalyzeBlock(blocks[i]);
}

void CBoxImageViewCmdTarget::OnAnalyzeTable()
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    if (blocks.Size() == 0)
        PObj::GenerateCheck(ERR_SH_NO_BLOCK_SELECTED);
    for (int i = 0; i < blocks.Size(); i++)
        document().AnalyzeTable(blocks[i]);
}

void CBoxImageViewCmdTarget::OnReadAndCopyBlock()
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    if (blocks.Size() == 0)
        POBJ_INTERNAL_ERROR();
    document().ActivateImageView();
    document().ReadAndCopyBlocks(blocks);
}

void CBoxImageViewCmdTarget::OnReadBlock()
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    if (blocks.Size() == 0)
        POBJ_INTERNAL_ERROR();
    document().ActivateImageView();
    // The pane is looked at only after ReadBlocks has returned true; a false result or a visible
    // edit pane leaves the page as it is.
    if (document().ReadBlocks(blocks) && !document().IsImageEditPaneVisible())
        document().ReopenCurrentPage();
}

void CBoxImageViewCmdTarget::OnUpdateHasOneSelectedBlockForAnalysis(CCmdUI* ui)
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    // The size test comes first, so blocks[0] is not touched when the selection is empty.
    ui->Enable(blocks.Size() == 1 && BoxCommandIds::isBlockTypeForAnalysis(blocks[0]->GetType()));
}

void CBoxImageViewCmdTarget::OnUpdateHasOneSelectedTableBlock(CCmdUI* ui)
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    ui->Enable(blocks.Size() == 1 && blocks[0]->GetType() == Engine::BT_Table);
}

void CBoxImageViewCmdTarget::OnUpdateHasSelectedBlockForRead(CCmdUI* ui)
{
    PObj::CArray<IBlock*> blocks;
    selected(blocks);
    bool any = false;
    // One readable block is enough: a picture together with a table enables the item, a picture
    // alone does not.
    for (int i = 0; i < blocks.Size() && !any; i++)
        any = BoxCommandIds::isBlockTypeForRead(blocks[i]->GetType());
    ui->Enable(any);
}
