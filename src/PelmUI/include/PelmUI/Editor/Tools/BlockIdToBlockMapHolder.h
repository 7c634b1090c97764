// Every block of a page's layout (descendants included) by its id, kept current through the
// engine's block and block-list notifications, which reach it (priority 2000) before the renderer's
// adapters (1000).
#pragma once

#include "Engine/Layout.h"
#include "PObj/Map.h"
#include "PObj/Ptr.h"

class PELM_EXPORT CBlockIdToBlockMapHolder : public ::IBlocksNotification, public ::IBlockNotification {
public:
    enum { NotificationPriority = 2000, CollectSelector = 0xFF };
    // Processing flags: add (else remove), advise or unadvise the sinks, the given block too, the
    // given block only.
    enum : unsigned int { PF_Add = 0x1, PF_Sinks = 0x2, PF_Self = 0x4, PF_Alone = 0x8 };

    CBlockIdToBlockMapHolder() = default;
    ~CBlockIdToBlockMapHolder();
    CBlockIdToBlockMapHolder(const CBlockIdToBlockMapHolder&) = delete;
    CBlockIdToBlockMapHolder& operator=(const CBlockIdToBlockMapHolder&) = delete;

    // The same layout does nothing; otherwise the old layout's blocks leave (with their sinks) and
    // the new one's come. Null empties the map.
    void SetLayout(::ILayout* layout);
    // Null for an id that is not mapped; no layout set is an internal error.
    ::IBlock* GetBlock(const PObj::CUnicodeString& id) const;
    int Count() const { return map.Size(); }

    void NotifyBlocksAdded(::IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBeforeBlocksDeleted(::IBlock* container, const PObj::CArray<int>& indices) override;
    void NotifyBlocksDeleted(::IBlock* container, const PObj::CArray<int>& indices, const CBlocksArray& deleted) override;
    void NotifyBlocksRenumbered(::IBlock* container, const PObj::CArray<int>& newIndices) override;
    void NotifyBlockRegionChanged(::IBlock* block, const CRegionRects& rects) override;
    void NotifyBeforeBlockAttributesChange(::IBlock* block, uint32_t mask) override;
    void NotifyAfterBlockAttributesChange(::IBlock* block, uint32_t mask) override;
    void NotifyBeforeBlockStructureChange(::IBlock* block) override;
    void NotifyAfterBlockStructureChange(::IBlock* block) override;
    void NotifyAfterBlockStateChange(::IBlock* block) override;

private:
    void processAddOrDeleteBlock(::IBlock* block, unsigned int flags);

    PObj::CPtr<::ILayout> layout;
    PObj::CMap<PObj::CUnicodeString, PObj::CPtr<::IBlock>> map;
};
