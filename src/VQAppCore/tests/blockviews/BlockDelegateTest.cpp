// The selected block's delegate on a real block view: its tables, the kind and count of selections,
// the getters of other kinds, order numbers, the table flag, the analysis and the key changes.
#include <gtest/gtest.h>

#include <map>

#include "BlockEditingFixture.h"
#include "Cocoa/NSNumber.h"
#include "PObjTesting.h"

namespace {

using namespace BlockEditingTesting;
using namespace BlockDelegateTables;

// Checks each table from Cocoa to engine with ToView and back with FromView, then checks that a
// value outside a table raises an internal error and is not passed on.
TEST(BlockDelegateTables, SevenTablesBothWays)
{
    // In each pair the Cocoa value comes first and the engine value second. The numberings often
    // cross: Cocoa rotation 2 is engine 3 and Cocoa rotation 3 is engine 2, so a value written
    // without its table would turn the text the wrong way.
    const std::map<TTable, std::vector<std::pair<int, int>>> tables = {
        {BlockType, {{2, 0}, {3, 3}, {4, 1}, {5, 4}, {6, 5}, {7, 1}}},
        {TextRole, {{0, 0}, {2, 1}, {1, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
        {TextRotation, {{0, 0}, {1, 1}, {2, 3}, {3, 2}}},
        {PrintType, {{0, 0}, {1, 1}, {2, 2}, {3, 11}}},
        {TextInversion, {{0, 2}, {1, 1}, {2, 0}}},
        {HieroglyphicDirection, {{0, 2}, {1, 0}, {2, 1}}},
        {BarcodeType, {{0, 0}, {7, 7}, {22, 22}, {100, 100}}},
    };
    for (const auto& [table, pairs] : tables) {
        // BlockType is the one table here that is not one to one: Cocoa 4 and 7 both give engine
        // 1, so Cocoa 7 comes back as 4.
        for (auto [cocoa, engine] : pairs) {
            EXPECT_EQ(ToView(table, cocoa), engine) << table << ": " << cocoa;
            // Engine type 1 goes back to the first pair, the picture.
            EXPECT_EQ(FromView(table, engine), table == BlockType && engine == 1 ? 4 : cocoa) << table << ": " << engine;
        }
        const auto checked = table;  // a lambda of clang 14 cannot capture a structured binding
        EXPECT_INTERNAL_ERROR(ToView(checked, 50)) << table;
        EXPECT_INTERNAL_ERROR(FromView(checked, 50)) << table;
        EXPECT_INTERNAL_ERROR(ToView(checked, -1)) << table;
    }
    // The barcode table has a gap: 22 and 100 are accepted, 23 and 50 raise.
    EXPECT_INTERNAL_ERROR(ToView(BarcodeType, 23));
    EXPECT_INTERNAL_ERROR(ToView(BlockType, 1)) << "mixed has no engine type";
}

class BlockDelegateTest : public CBlockEditingTest {};

// Runs through single, uniform and mixed selections, then follows what becomes of the old delegate
// when the selection is emptied.
TEST_F(BlockDelegateTest, SelectionGivesKindAndCount)
{
    // The kind depends on the layer too. P and Q are both engine pictures, but P lies on layer 1
    // and Q on layer 0, so together they are mixed, while Q with R is a background picture
    // selection of 2. A mixed selection counts 0, not the number of its blocks.
    const struct {
        std::initializer_list<IBlock*> blocks;
        TSelectedBlockType kind;
        int64_t count;
    } cases[] = {
        {{A}, SBT_Text, 1},          {{A, B}, SBT_Text, 2},           {{T}, SBT_Table, 1},
        {{Z}, SBT_Barcode, 1},       {{S}, SBT_AnalysisArea, 1},      {{P}, SBT_Picture, 1},
        {{Q, R}, SBT_BackgroundPicture, 2}, {{A, T}, SBT_Mixed, 0},   {{P, Q}, SBT_Mixed, 0},
    };
    for (const auto& c : cases) {
        Select(c.blocks);
        // Fetched again after each Select, because Select first deactivates the blocks and the
        // page then drops the delegate it held.
        CBlockDelegate* block = Selected();
        ASSERT_NE(block, nullptr) << c.kind;
        EXPECT_EQ(block->type(), c.kind) << c.blocks.size();
        EXPECT_EQ(block->count(), c.count);
        EXPECT_EQ(block->blockDelegateWrapper(), wrapper.get());
    }
    // The last case, P with Q, is still selected here.
    EXPECT_EQ(Selected()->orderNumber(), -1) << "mixed";
    Select({A});
    // This extra reference keeps the delegate alive after the page drops it. Without it the retain
    // count below would be read from an object that may already be gone.
    NSRef<CBlockDelegate> previous = NSRef<CBlockDelegate>::retain(Selected());
    const NSUInteger held = previous->retainCount();
    view->DeactivateAll();
    EXPECT_EQ(Selected(), nullptr);
    EXPECT_EQ(previous->retainCount(), held - 1) << "the page let the old delegate go";
    EXPECT_EQ(wrapper->GetBlocksCount(), view->NumberedBlocksCount());
}

// A getter asked about a property its kind lacks answers a neutral value, whereas languages() and
// the setters raise.
TEST_F(BlockDelegateTest, GettersOfOtherKindsAnswerMinusOneOrNo)
{
    Select({T});
    CBlockDelegate* table = Selected();
    EXPECT_EQ(table->function(), -1);
    // The neutral barcode type is 0, not -1 as for the other numeric getters.
    EXPECT_EQ(table->barcodeType(), 0);
    EXPECT_FALSE(table->treatAsPicture());
    Select({A});
    CBlockDelegate* text = Selected();
    EXPECT_FALSE(text->treatAsPicture());
    EXPECT_FALSE(text->applyToWholeTable());
    EXPECT_FALSE(text->multipleCellSelected());
    // For a text block this 0 is a real value: engine orientation 0 maps to Cocoa 0.
    EXPECT_EQ(text->orientation(), 0);
    Select({P});
    CBlockDelegate* picture = Selected();
    EXPECT_EQ(picture->barcodeType(), 0);
    for (int value : {picture->function(), picture->orientation(), picture->printType(), picture->textInversion(),
                      picture->hieroglyphicTextDirection()})
        EXPECT_EQ(value, -1);
    // From here on the picture's delegate must refuse: each call would read or write something a
    // picture does not have.
    EXPECT_INTERNAL_ERROR(picture->languages());
    EXPECT_INTERNAL_ERROR(picture->setFunction(1));
    EXPECT_INTERNAL_ERROR(picture->setTreatAsPicture(true));
    EXPECT_INTERNAL_ERROR(picture->setBarcodeType(3));
}

// A setter writes to each selected block, and a getter gives a value only if the blocks agree on
// it.
TEST_F(BlockDelegateTest, WritesGoThroughTheTablesAndMixedValuesAnswerMinusOne)
{
    Select({A, B});
    CBlockDelegate* text = Selected();
    text->setOrientation(2);  // engine orientation 3
    EXPECT_EQ(text->orientation(), 2);
    // A alone goes to Cocoa 3, engine 2, while B keeps engine 3 from the write above. The next
    // selection of both therefore has no common orientation.
    Select({A});
    Selected()->setOrientation(3);
    Select({A, B});
    EXPECT_EQ(Selected()->orientation(), -1) << "the two blocks differ";
    // Writing over blocks that may differ makes them agree again: both get Cocoa function 1,
    // engine role 2, which reads back as 1.
    Selected()->setFunction(1);
    EXPECT_EQ(Selected()->function(), 1);
    Select({Z});
    Selected()->setBarcodeType(100);
    EXPECT_EQ(Selected()->barcodeType(), 100);
    EXPECT_INTERNAL_ERROR(Selected()->setBarcodeType(50));
    // The converted block is looked up through the view's selection and not through Z, so the
    // check does not depend on the conversion keeping the same object.
    Selected()->setType(SBT_Text);
    PObj::CArray<IBlock*> converted;
    view->GetSelectedBlocks(converted);
    ASSERT_EQ(converted.Size(), 1);
    EXPECT_EQ(converted[0]->GetType(), Engine::BT_Text);
}

// Validation corrects a proposed number, while the setter raises on a bad one.
TEST_F(BlockDelegateTest, OrderNumbersAreValidated)
{
    Select({Z});
    CBlockDelegate* block = Selected();
    const int64_t max = block->maxOrderNumber();
    const int64_t current = block->orderNumber();
    // With a maximum of 0 the two accepted proposals, max and 0, would be the same number.
    ASSERT_GE(max, 1);
    // Numbers from 0 to max stay as proposed. One past the end, a negative number, NaN and
    // infinity are replaced by the block's current number.
    const struct {
        NSRef<NSObject> proposal;
        int64_t answer;
    } cases[] = {
        {NSNumber::numberWithLongLong(max), max},
        {NSNumber::numberWithLongLong(0), 0},
        {NSNumber::numberWithLongLong(max + 1), current},
        {NSNumber::numberWithLongLong(-1), current},
        {NSNumber::numberWithDouble(std::numeric_limits<double>::quiet_NaN()), current},
        {NSNumber::numberWithDouble(std::numeric_limits<double>::infinity()), current},
    };
    for (const auto& c : cases) {
        // validateOrderNumber answers through its argument, so it gets a copy that it may replace.
        // It returns true for a corrected proposal as well, which is why the value has to be read
        // afterwards.
        NSRef<NSObject> value = c.proposal;
        EXPECT_TRUE(block->validateOrderNumber(value));
        EXPECT_EQ(NSDynamicCast<NSNumber>(value)->longLongValue(), c.answer);
    }
    block->setOrderNumber(0);
    EXPECT_EQ(view->GetBlockNumber(Z), 0);
    EXPECT_INTERNAL_ERROR(block->setOrderNumber(-5));
}

// Switching the flag on applies the table's kept values again, and the observer's log shows which
// ones and in what order.
TEST_F(BlockDelegateTest, ApplyToWholeTableReappliesTheKeptValues)
{
    Select({T});
    CBlockDelegate* table = Selected();
    table->setTreatAsPicture(false);
    table->setOrientation(1);
    NSRef<CRecorder> observer = NSMake<CRecorder>();
    // This deduces to an initializer_list, so one list serves both Observe and Forget and the two
    // stay in step.
    const auto keys = {"applyToWholeTable", "treatAsPicture", "orientation", "textInversion", "hieroglyphicTextDirection"};
    observer->Observe(table, keys);
    // Switching the flag off announces the flag alone, with nothing applied again.
    table->setApplyToWholeTable(false);
    EXPECT_EQ(observer->log, std::vector<std::string>{"applyToWholeTable"});
    EXPECT_FALSE(table->applyToWholeTable());
    observer->log.clear();
    table->setApplyToWholeTable(true);
    EXPECT_EQ(observer->log, (std::vector<std::string>{"applyToWholeTable", "treatAsPicture"}))
        << "cells not kept as pictures: only the flag is applied again";
    EXPECT_TRUE(table->applyToWholeTable());
    // With cells treated as pictures, just the first two announcements are fixed by the test: the
    // flag itself, then treatAsPicture.
    table->setTreatAsPicture(true);
    observer->log.clear();
    table->setApplyToWholeTable(true);
    EXPECT_EQ(observer->log[0], "applyToWholeTable");
    EXPECT_EQ(observer->log[1], "treatAsPicture");
    // Must come before the next Select: table is a bare pointer, and a new selection makes the
    // page let that delegate go.
    observer->Forget(table, keys);

    Select({A});
    Selected()->setApplyToWholeTable(true);  // a warning, nothing changes
    EXPECT_FALSE(Selected()->applyToWholeTable());
}

// Gives one delegate several kinds in turn and compares the complete list of announced keys, order
// included.
TEST_F(BlockDelegateTest, ReInitAnnouncesEveryKeyOfTheKind)
{
    Select({A});
    CBlockDelegate* block = Selected();
    NSRef<CRecorder> observer = NSMake<CRecorder>();
    const auto keys = {"blockType", "count", "orderNumber", "languages", "function", "orientation", "printType",
                       "textInversion", "hieroglyphicTextDirection", "treatAsPicture", "applyToWholeTable", "barcodeType"};
    observer->Observe(block, keys);
    // The properties of the new kind come first, then count, orderNumber and blockType. Text lists
    // function but not the two table flags, and a table the reverse.
    const struct {
        TSelectedBlockType kind;
        std::vector<std::string> changes;
    } cases[] = {
        {SBT_Text, {"languages", "function", "orientation", "printType", "textInversion", "hieroglyphicTextDirection",
                    "count", "orderNumber", "blockType"}},
        {SBT_Table, {"languages", "orientation", "printType", "textInversion", "hieroglyphicTextDirection",
                     "treatAsPicture", "applyToWholeTable", "count", "orderNumber", "blockType"}},
        {SBT_Barcode, {"barcodeType", "count", "orderNumber", "blockType"}},
        {SBT_Picture, {"count", "orderNumber", "blockType"}},
    };
    for (const auto& c : cases) {
        observer->log.clear();
        // The first case keeps the kind text and still expects nine announcements, so they do not
        // depend on a value having changed.
        block->reInitWithType(c.kind, 1);
        EXPECT_EQ(observer->log, c.changes) << c.kind;
        EXPECT_EQ(block->type(), c.kind);
    }
    observer->Forget(block, keys);
}

// Runs the analysis once normally and once with an error, and expects the same calls to the host
// both times.
TEST_F(BlockDelegateTest, AnalyzeLayoutMakesAnAreaAndAlwaysEndsTheReport)
{
    Select({A});
    CBlockDelegate* block = Selected();
    // Starts as text, so the check below fails if the hook never runs.
    Engine::TBlockType typeWhenAnalysed = Engine::BT_Text;
    // Runs inside the host's AnalyzeBlock and so sees the selection as it is during the analysis:
    // by then the text block must have become an area.
    host.analyze = [&] {
        PObj::CArray<IBlock*> blocks;
        view->GetSelectedBlocks(blocks);
        ASSERT_EQ(blocks.Size(), 1);
        typeWhenAnalysed = blocks[0]->GetType();
    };
    block->analyzeLayout();
    EXPECT_EQ(typeWhenAnalysed, Engine::BT_AnalysisArea);
    EXPECT_EQ(host.trace, (std::vector<std::string>{"fix", "analyze", "unfix", "endProcessReport"}));

    host.trace.clear();
    // The error raised here must stay inside analyzeLayout. If it came out, unfixing the report
    // and ending it could be skipped, and the test itself would fail.
    host.analyze = [] { POBJ_INTERNAL_ERROR(); };
    Select({S});
    Selected()->analyzeLayout();
    EXPECT_EQ(host.trace, (std::vector<std::string>{"fix", "analyze", "unfix", "endProcessReport"}));
    EXPECT_FALSE(host.fixReport) << "a failed analysis leaves the document free";
    Selected()->analyzeTableStructure();
    EXPECT_EQ(host.trace.back(), "analyzeTable");
}

TEST_F(BlockDelegateTest, ToolChangesAreAnnouncedOnTheBlockEditorsDelegate)
{
    // The recorder plays both parts, the object whose key changes and its own observer.
    NSRef<CRecorder> toolDelegate = NSMake<CRecorder>();
    host.toolDelegate = toolDelegate.get();
    toolDelegate->Observe(toolDelegate.get(), {"tool"});
    view->SetToolsSet(0x4000 | 0x10);
    view->SelectTool(5);
    EXPECT_EQ(toolDelegate->log, std::vector<std::string>{"tool"});
    toolDelegate->Forget(toolDelegate.get(), {"tool"});
}

}  // namespace
