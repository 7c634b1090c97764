// The selected block of the highlighted page as the Cocoa block editor reads and changes it: its kind,
// count, order number and the properties of its kind, all through a block-properties object bound
// to the overview's block view; and the bridge that renews it whenever the active blocks change.
#pragma once

#include <cstdint>

#include "Cocoa/NSObject.h"
#include "PObj/Ptr.h"
#include "PelmUI/BlockProperties.h"
#include "PelmUI/BoxImageView.h"
#include "VQAppCore/VQAppCoreBase.h"

class CBlockDelegateWrapper;
class NSString;

// The kind of the selected blocks as the Cocoa side knows it.
typedef int32_t TSelectedBlockType;
enum : TSelectedBlockType {
    SBT_None = 0,
    SBT_Mixed = 1,
    SBT_Text = 2,
    SBT_Table = 3,
    SBT_Picture = 4,
    SBT_Barcode = 5,
    SBT_AnalysisArea = 6,
    SBT_BackgroundPicture = 7,
};

// The Cocoa values and the engine's values of the block properties, both ways. Every table answers an
// internal error for a value without pair; the reverse takes the first pair of the engine value.
namespace BlockDelegateTables {
enum TTable { BlockType, TextRole, TextRotation, PrintType, TextInversion, HieroglyphicDirection, BarcodeType };
VQAPPCORE_API int ToView(TTable table, int cocoaValue);
VQAPPCORE_API int FromView(TTable table, int engineValue);
VQAPPCORE_API bool HasCocoaValue(TTable table, int cocoaValue);
}  // namespace BlockDelegateTables

class VQAPPCORE_API CBlockDelegate : public NSObject {
    NS_DECLARE_CLASS(CBlockDelegate)

    CBlockDelegate() = default;
    explicit CBlockDelegate(CBlockDelegateWrapper* wrapper) : wrapper(wrapper) {}
    // A new delegate of the bridge (kind 0, count 0).
    static NSRef<CBlockDelegate> blockDelegateWithDelegateWrapper(CBlockDelegateWrapper* wrapper);

    CBlockDelegateWrapper* blockDelegateWrapper() const { return wrapper; }
    // Binds the delegate to a kind and a count with a fresh properties object of the kind.
    void reInitWithType(TSelectedBlockType type, int64_t count);
    // Loads the view's selected blocks into the properties object again.
    void updatePropertires();
    // A table cell was activated: a table of one block.
    void updateCellProperties() { reInitWithType(SBT_Table, 1); }

    PObj::CPtr<IBlockProperties> commonBlockProperty() const { return properties; }
    void setCommonBlockProperty(IBlockProperties* value) { properties = value; }
    PObj::CPtr<ITextBlockProperties> textBlockProperty() const;
    PObj::CPtr<ITableBlockProperties> tableBlockProperty() const;
    PObj::CPtr<IBarcodeBlockProperties> barcodeBlockProperty() const;
    void setTextBlockProperty(ITextBlockProperties* value);
    void setTableBlockProperty(ITableBlockProperties* value);
    void setBarcodeBlockProperty(IBarcodeBlockProperties* value);

    // The Cocoa side's observer (not retained).
    NSObject* delegate() const { return observer; }
    void setDelegate(NSObject* value) { observer = value; }

    TSelectedBlockType type() const { return kind; }
    void setType(TSelectedBlockType type);
    int64_t count() const { return blocks; }
    void setCount(int64_t value) { blocks = value; }

    int64_t orderNumber() const;
    void setOrderNumber(int64_t number);
    int64_t maxOrderNumber() const;
    // Replaces a proposed order number above the largest with the current one; always true.
    bool validateOrderNumber(NSRef<NSObject>& value) const;

    NSRef<NSString> languages() const;
    void setLanguages(const NSString* languages);
    int function() const;
    void setFunction(int value);
    int orientation() const;
    void setOrientation(int value);
    int printType() const;
    void setPrintType(int value);
    int textInversion() const;
    void setTextInversion(int value);
    int hieroglyphicTextDirection() const;
    void setHieroglyphicTextDirection(int value);
    int barcodeType() const;
    void setBarcodeType(int value);
    bool treatAsPicture() const;
    void setTreatAsPicture(bool value);
    bool applyToWholeTable() const;
    void setApplyToWholeTable(bool value);
    bool multipleCellSelected() const;

    // Turns the selected blocks into areas for analysis and analyses them.
    void analyzeLayout();
    void analyzeTableStructure();

    // The keys above by name.
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

private:
    ITextSettingsProperties* textSettings() const;
    int textSetting(int (ITextSettingsProperties::*getter)() const, BlockDelegateTables::TTable table) const;
    void setTextSetting(const char* key, void (ITextSettingsProperties::*setter)(int), BlockDelegateTables::TTable table,
                        int value);
    template <typename F>
    void changing(const char* key, F&& change);

    CBlockDelegateWrapper* wrapper = nullptr;
    PObj::CPtr<IBlockProperties> properties;
    TSelectedBlockType kind = SBT_None;
    int64_t blocks = 0;
    NSObject* observer = nullptr;
};

class VQAPPCORE_API CBlockDelegateWrapper final : public IBoxImageViewSyncNotify {
public:
    // Follows the sync object's block activity and tool changes.
    explicit CBlockDelegateWrapper(IBoxImageViewSync* sync);
    ~CBlockDelegateWrapper();
    CBlockDelegateWrapper(const CBlockDelegateWrapper&) = delete;
    CBlockDelegateWrapper& operator=(const CBlockDelegateWrapper&) = delete;

    void NotifyBlockActivityChanged(const IBlock* block) override { setActiveBlock(); }
    void NotifyActiveToolChanged() override;
    // Renews the highlighted page's selected block from the overview's selection.
    void SetActiveBlock() { setActiveBlock(); }
    // Gives the selected blocks the engine type of the kind.
    bool SetActiveBlockType(TSelectedBlockType type);
    int GetBlocksCount() const;
    void getActiveBlocks(PObj::CArray<IBlock*>& blocks) const;

private:
    void setActiveBlock();

    PObj::CPtr<IBoxImageViewSync> sync;
};

// The page object's selected block (nil when none, or the page is nil) and its change.
VQAPPCORE_API CBlockDelegate* GetSelectedBlock(NSObject* page);
VQAPPCORE_API void SetSelectedBlock(NSObject* page, CBlockDelegate* block);
