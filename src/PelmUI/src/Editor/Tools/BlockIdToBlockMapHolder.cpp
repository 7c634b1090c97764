// The page's blocks by id.
#include "PelmUI/Editor/Tools/BlockIdToBlockMapHolder.h"

#include "Toolset/Interfaces/NotifyImpl.h"

CBlockIdToBlockMapHolder::~CBlockIdToBlockMapHolder()
{
    try {
        SetLayout(nullptr);
    } catch (PObj::CException* e) {
        e->Delete();  // the sinks' lists are the engine's; nothing more to undo here
    }
}

void CBlockIdToBlockMapHolder::SetLayout(::ILayout* value)
{
    if (value == layout.Ptr())
        return;
    if (layout)
        processAddOrDeleteBlock(layout->GetBlock(), PF_Sinks | PF_Self);
    layout = value;
    if (layout)
        processAddOrDeleteBlock(layout->GetBlock(), PF_Add | PF_Sinks | PF_Self);
}

::IBlock* CBlockIdToBlockMapHolder::GetBlock(const PObj::CUnicodeString& id) const
{
    if (!layout) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    PObj::CPtr<::IBlock> block;
    return map.Lookup(id, block) ? block.Ptr() : nullptr;
}

void CBlockIdToBlockMapHolder::processAddOrDeleteBlock(::IBlock* block, unsigned int flags)
{
    // The walk works on its own copy: advising may lead to nested notifications.
    CBlocksArray blocks;
    if (flags & PF_Alone)
        blocks.Add(block);
    else
        block->CollectBlocks(CollectSelector, blocks);
    const bool adding = (flags & PF_Add) != 0;
    for (int i = 0; i < blocks.Size(); i++) {
        ::IBlock* b = blocks[i];
        if (b == block && !(flags & PF_Self))
            continue;
        const PObj::CUnicodeString id = b->GetId();
        if (flags & PF_Sinks) {
            if (b->GetType() == Engine::BT_Container) {
                auto* list = PObj::CheckCast<INotifySource<::IBlocksNotification>>(b);
                if (adding)
                    list->Advise(this, NotificationPriority);
                else
                    list->Unadvise(this);
            }
            auto* sinks = PObj::CheckCast<INotifySource<::IBlockNotification>>(b);
            if (adding)
                sinks->Advise(this, NotificationPriority);
            else
                sinks->Unadvise(this);
        }
        if (map.Has(id) == adding) {
            POBJ_INTERNAL_ERROR();  // an id mapped twice, or one that is not mapped
            continue;
        }
        if (adding)
            map.Set(id, b);
        else
            map.Delete(id);
    }
}

void CBlockIdToBlockMapHolder::NotifyBlocksAdded(::IBlock* container, const PObj::CArray<int>& indices)
{
    IBlocks* list = PObj::CheckCast<IContainerBlock>(container)->GetBlocks();
    for (int i = 0; i < indices.Size(); i++)
        processAddOrDeleteBlock(list->Item(indices[i]), PF_Add | PF_Sinks | PF_Self);
}

void CBlockIdToBlockMapHolder::NotifyBeforeBlocksDeleted(::IBlock*, const PObj::CArray<int>&)
{
}

void CBlockIdToBlockMapHolder::NotifyBlocksDeleted(::IBlock*, const PObj::CArray<int>&, const CBlocksArray& deleted)
{
    for (int i = 0; i < deleted.Size(); i++)
        processAddOrDeleteBlock(deleted[i], PF_Sinks | PF_Self);
}

void CBlockIdToBlockMapHolder::NotifyBlocksRenumbered(::IBlock*, const PObj::CArray<int>&)
{
}

void CBlockIdToBlockMapHolder::NotifyBlockRegionChanged(::IBlock*, const CRegionRects&)
{
}

void CBlockIdToBlockMapHolder::NotifyBeforeBlockAttributesChange(::IBlock* block, uint32_t mask)
{
    if (mask & 0x2)
        processAddOrDeleteBlock(block, PF_Self | PF_Alone);
}

void CBlockIdToBlockMapHolder::NotifyAfterBlockAttributesChange(::IBlock* block, uint32_t mask)
{
    if (mask & 0x2)
        processAddOrDeleteBlock(block, PF_Add | PF_Self | PF_Alone);
}

void CBlockIdToBlockMapHolder::NotifyBeforeBlockStructureChange(::IBlock* block)
{
    processAddOrDeleteBlock(block, PF_Sinks);
}

void CBlockIdToBlockMapHolder::NotifyAfterBlockStructureChange(::IBlock* block)
{
    processAddOrDeleteBlock(block, PF_Add | PF_Sinks);
}

void CBlockIdToBlockMapHolder::NotifyAfterBlockStateChange(::IBlock*)
{
}
