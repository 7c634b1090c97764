// The active blocks and the active tool shared by the block views of one page.
#include <unordered_set>

#include "PObj/Core.h"
#include "PelmUI/BoxImageView.h"

namespace {

// Blocks are held as plain address numbers, neither owned nor dereferenced here. New state is
// stored before the sinks are told, so a sink that asks back from inside a notification gets the
// new answer.
class CBoxImageViewSync : public IBoxImageViewSync, public CNotifySourceImpl<INotifySource<IBoxImageViewSyncNotify>> {
public:
    void SetActiveBlock(const IBlock* block, bool active) override
    {
        // A repeated state is not reported: activating the same block twice tells the sinks once.
        // This also ends the round when a sink passes the state it was told back to this object.
        if (IsActiveBlock(block) == active)
            return;
        const uint64_t key = reinterpret_cast<uintptr_t>(block);
        if (active)
            blocks.insert(key);
        else
            blocks.erase(key);
        ForEachSink([&](IBoxImageViewSyncNotify* sink) { sink->NotifyBlockActivityChanged(block); });
    }
    bool IsActiveBlock(const IBlock* block) const override
    {
        return blocks.count(reinterpret_cast<uintptr_t>(block)) != 0;
    }
    void SetActiveTool(TBoxEditorToolId id) override
    {
        if (id == tool)
            return;
        tool = id;
        ForEachSink([&](IBoxImageViewSyncNotify* sink) { sink->NotifyActiveToolChanged(); });
    }
    TBoxEditorToolId GetActiveTool() const override { return tool; }
    // Forgets the active blocks without telling the sinks and leaves the active tool as it was.
    void Clean() override { blocks.clear(); }

private:
    // The hash of an address: its low 32 bits XOR its high 32 bits.
    struct Hash {
        size_t operator()(uint64_t key) const { return static_cast<uint32_t>(key) ^ static_cast<uint32_t>(key >> 32); }
    };
    std::unordered_set<uint64_t, Hash> blocks;
    TBoxEditorToolId tool = 0;
};

PObj::CClassRegistrar<CBoxImageViewSync> registrarBoxImageViewSync(L"PelmUI::IBoxImageViewSync");

}  // namespace
