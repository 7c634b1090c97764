// The block view's command target on real selections: the id tables, the enabling and radio rules
// of the block commands, the dispatch by id as a boundary, the document commands; and the image
// panes' targets holding their views.
#include <gtest/gtest.h>

#include "BlockEditingFixture.h"
#include "PelmUI/ChangingImageView.h"
#include "VQAppCore/ImageViewCmdTargets.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "PObjTesting.h"

namespace {

using namespace BlockEditingTesting;
using namespace BoxCommandIds;

// Stands in for the document: keeps the blocks sent for analysis and the order of the other calls.
class CRecordingDocument : public IBoxCommandsDocument {
public:
    void AnalyzeBlock(IBlock* block) override { analysed.push_back(block); }
    void AnalyzeTable(IBlock* block) override { tables.push_back(block); }
    void ReadAndCopyBlocks(const PObj::CArray<IBlock*>& blocks) override { trace.push_back("readAndCopy"); }
    bool ReadBlocks(const PObj::CArray<IBlock*>& blocks) override
    {
        trace.push_back("read");
        return true;
    }
    void ActivateImageView() override { trace.push_back("activate"); }
    bool IsImageEditPaneVisible() const override { return false; }
    void ReopenCurrentPage() override { trace.push_back("reopen"); }
    void OnRenumberToolSelected() override { trace.push_back("renumber"); }
    std::vector<IBlock*> analysed, tables;
    std::vector<std::string> trace;
};

// Checks the id conversions with their refusals, and the two predicates over the engine types 0 to
// 6.
TEST(BoxCommandIdTables, IdsAndKinds)
{
    const struct {
        Engine::TBlockType (*convert)(unsigned);
        unsigned id;
        // Ids 40014 and 40018 both give type 1, so the type alone cannot tell a picture from a
        // background picture; the radio rules below need the layer as well.
        int value;
    } types[] = {{blockTypeFromID, 40012, 0}, {blockTypeFromID, 40013, 3}, {blockTypeFromID, 40014, 1},
                 {blockTypeFromID, 40015, 2}, {blockTypeFromID, 40018, 1}, {blockTypeFromID, 40164, 5},
                 {blockTypeFromID, 40168, 4}};
    for (const auto& c : types)
        EXPECT_EQ(c.convert(c.id), c.value) << c.id;
    const struct {
        int (*convert)(unsigned);
        unsigned id;
        int value;
    } values[] = {{textOrientationFromID, 41378, 0}, {textOrientationFromID, 41379, 1}, {textOrientationFromID, 41380, 3},
                  {textOrientationFromID, 41485, 2}, {textDirectionFromID, 41381, 2},   {textDirectionFromID, 41382, 1},
                  {textDirectionFromID, 41383, 0},   {textBlockRoleFromId, 41470, 0},   {textBlockRoleFromId, 41476, 6}};
    for (const auto& c : values)
        EXPECT_EQ(c.convert(c.id), c.value) << c.id;
    // The refused ids lie close to valid ones. 41381, for instance, is a direction and must not
    // pass as an orientation.
    EXPECT_INTERNAL_ERROR(blockTypeFromID(40016));
    EXPECT_INTERNAL_ERROR(textOrientationFromID(41381));
    EXPECT_INTERNAL_ERROR(textDirectionFromID(41384));
    EXPECT_INTERNAL_ERROR(textBlockRoleFromId(41477));
    // Both arrays are indexed by engine type. They differ at 1, the picture, which can be analysed
    // but not read.
    const bool analysis[] = {true, true, false, true, true, true, false};
    const bool read[] = {true, false, false, true, true, true, false};
    for (int t = 0; t <= 6; t++) {
        EXPECT_EQ(isBlockTypeForAnalysis(static_cast<Engine::TBlockType>(t)), analysis[t]) << t;
        EXPECT_EQ(isBlockTypeForRead(static_cast<Engine::TBlockType>(t)), read[t]) << t;
    }
}

// Connects a command target to the fixture's view and registers a recording document in place of
// the real one.
class BoxCmdTargetTest : public CBlockEditingTest {
protected:
    void SetUp() override
    {
        CBlockEditingTest::SetUp();
        view->addRef();  // the fixture owns the view; the target only holds it
        target.OnCreateView(static_cast<IBoxImageView*>(view.get()));
        SetBoxCommandsDocument(&document);
    }
    void TearDown() override
    {
        SetBoxCommandsDocument(nullptr);
        // A test may have destroyed the target's view already. Otherwise the target has to let go
        // of it here, before the base resets the view.
        if (target.HasBoxImageView())
            target.OnDestroyView();
        CBlockEditingTest::TearDown();
    }
    // The update of the id, from a state of the given radio mark.
    CCmdUI Update(unsigned id, bool checkBefore = false)
    {
        CCmdUI ui;
        ui.id = id;
        ui.enabled = true;
        ui.check = checkBefore;
        EXPECT_TRUE(target.OnUpdateCommand(&ui));
        return ui;
    }
    CBoxImageViewCmdTarget target;
    CRecordingDocument document;
};

// The item is enabled for any of these selections, but marked only when the selected blocks share
// its type and, for pictures, its layer.
TEST_F(BoxCmdTargetTest, BlockTypeRadioRules)
{
    const struct {
        std::initializer_list<IBlock*> blocks;
        unsigned id;
        bool enabled, checked;
    } cases[] = {
        {{A}, 40012, true, true},          {{A, B}, 40012, true, true},      {{A, T}, 40012, true, false},
        {{A, T}, 40013, true, false},      {{P, Q}, 40014, true, false},     {{P, Q}, 40018, true, false},
        {{Q}, 40018, true, true},          {{Q}, 40014, true, false},        {{P}, 40014, true, true},
        {{Q, R}, 40018, true, true},       {{Z}, 40168, true, true},         {{S}, 40164, true, true},
    };
    for (const auto& c : cases) {
        Select(c.blocks);
        // The mark starts as the opposite of the expected one, so a handler that leaves it
        // untouched fails the case.
        CCmdUI ui = Update(c.id, !c.checked);
        EXPECT_EQ(ui.enabled, c.enabled) << c.id << " / " << c.blocks.size();
        EXPECT_EQ(ui.check, c.checked) << c.id << " / " << c.blocks.size();
    }
    view->DeactivateAll();
    CCmdUI none = Update(40012, true);
    EXPECT_FALSE(none.enabled);
    EXPECT_TRUE(none.check) << "the block type keeps its radio mark without a selection";
}

TEST_F(BoxCmdTargetTest, TextValueRadioRules)
{
    view->DeactivateAll();
    // One id from each family: orientation, direction and role.
    for (unsigned id : {41378u, 41381u, 41470u}) {
        CCmdUI none = Update(id, true);
        EXPECT_FALSE(none.enabled) << id;
        EXPECT_FALSE(none.check) << "orientation, direction and role clear the mark";
    }
    Select({A, T});
    EXPECT_FALSE(Update(41378).enabled) << "not all text";
    Select({A, B});
    const int orientation = PObj::CheckCast<ITextBlock>(A)->GetOrientation();
    // Both blocks must start alike, so that the later difference comes from the command on A
    // alone.
    ASSERT_EQ(orientation, PObj::CheckCast<ITextBlock>(B)->GetOrientation());
    EXPECT_TRUE(target.OnCommand(41379));  // orientation 1 for both
    EXPECT_TRUE(Update(41379).check);
    EXPECT_FALSE(Update(41378).check);
    // Leaves A at orientation 3 and B at 1, so no orientation is common to the pair.
    Select({A});
    EXPECT_TRUE(target.OnCommand(41380));  // A alone turns to 3
    Select({A, B});
    // The mark starts set, to show that differing blocks clear it while the item stays enabled.
    CCmdUI mixed = Update(41379, true);
    EXPECT_TRUE(mixed.enabled);
    EXPECT_FALSE(mixed.check) << "the blocks differ";
    EXPECT_TRUE(target.OnCommand(41472));
    // B is read to show that the command reached the second block too: 41472 is two past 41470,
    // the id of role 0, and so gives role 2.
    EXPECT_EQ(PObj::CheckCast<ITextBlock>(B)->GetRole(), 2);
    EXPECT_TRUE(Update(41472).check);
}

// The return value tells whether the id belongs to the target, not whether the command succeeded.
TEST_F(BoxCmdTargetTest, DispatchIsABoundary)
{
    Select({A});
    EXPECT_TRUE(target.OnCommand(40168));
    PObj::CArray<IBlock*> blocks;
    view->GetSelectedBlocks(blocks);
    ASSERT_EQ(blocks.Size(), 1);
    EXPECT_EQ(blocks[0]->GetType(), Engine::BT_Barcode);
    EXPECT_FALSE(target.OnCommand(12345)) << "not a command of the target";
    CCmdUI foreign;
    foreign.id = 12345;
    EXPECT_FALSE(target.OnUpdateCommand(&foreign));

    // Without a view the commands below cannot do their work, yet their ids are still recognised
    // and answer true.
    target.OnDestroyView();
    EXPECT_NO_THROW(EXPECT_TRUE(target.OnCommand(40012))) << "no view: logged, not raised";
    CCmdUI ui;
    ui.id = 40012;
    // Starts enabled, so that the failed update has something to switch off.
    ui.enabled = true;
    EXPECT_TRUE(target.OnUpdateCommand(&ui));
    EXPECT_FALSE(ui.enabled) << "an update that fails leaves its item disabled";
    // Asked directly, outside the dispatch, the missing view does raise.
    EXPECT_INTERNAL_ERROR(target.BoxImageView());
}

TEST_F(BoxCmdTargetTest, EnablingAndDocumentCommands)
{
    // One item serves the whole series, so a refusal has to overwrite the enabled state left by an
    // earlier check.
    CCmdUI ui;
    Select({T});
    target.OnUpdateHasOneSelectedTableBlock(&ui);
    EXPECT_TRUE(ui.enabled);
    Select({Z});
    target.OnUpdateHasOneSelectedBlockForAnalysis(&ui);
    EXPECT_TRUE(ui.enabled);
    target.OnUpdateHasSelectedBlockForRead(&ui);
    EXPECT_TRUE(ui.enabled);
    Select({P});
    target.OnUpdateHasOneSelectedBlockForAnalysis(&ui);
    EXPECT_TRUE(ui.enabled);
    target.OnUpdateHasSelectedBlockForRead(&ui);
    EXPECT_FALSE(ui.enabled);
    // Each block alone would qualify for analysis; two at once do not.
    Select({A, B});
    target.OnUpdateHasOneSelectedBlockForAnalysis(&ui);
    EXPECT_FALSE(ui.enabled);

    // Analysis calls the document once for each block, three times here, while reading hands over
    // the selection in a single call between activating the view and reopening the page.
    Select({A, B, Z});
    target.OnAnalyzeBlock();
    EXPECT_EQ(document.analysed.size(), 3u);
    target.OnReadBlock();
    EXPECT_EQ(document.trace, (std::vector<std::string>{"activate", "read", "reopen"}));
    view->DeactivateAll();
    // With nothing selected the two commands fail differently: analysis with a check error that
    // carries a message, read and copy with an internal error.
    EXPECT_NE(PObjTesting::CheckErrorOf([&] { target.OnAnalyzeBlock(); }), L"");
    EXPECT_INTERNAL_ERROR(target.OnReadAndCopyBlock());

    // Tools 12 and 15 are both made available, so the checks below turn on which one is current.
    view->SetToolsSet(0x800 | 0x4000);
    target.OnToolCommand(12);
    EXPECT_EQ(document.trace.back(), "renumber");
    CCmdUI tool;
    target.OnUpdateToolCommand(12, &tool);
    EXPECT_TRUE(tool.enabled);
    EXPECT_TRUE(tool.check);
    // The item still carries the mark from tool 12, and the update for 15 must clear it.
    target.OnUpdateToolCommand(15, &tool);
    EXPECT_FALSE(tool.check);
}

// Covers the panes' targets from before a view is attached until its image is destroyed.
TEST(ImageViewCmdTargets, ViewLifetime)
{
    // Declared first and so destroyed last, after the targets and the other view.
    NSAutoreleasePool pool;
    CImageViewCmdTarget plain;
    EXPECT_FALSE(plain.HasImageView());
    EXPECT_INTERNAL_ERROR(plain.ImageView());
    EXPECT_INTERNAL_ERROR(plain.OnDestroyView());
    EXPECT_INTERNAL_ERROR(plain.OnCreateView(nullptr));

    // This target has its view object from the start, but counts as having a view only after
    // OnCreateView was given that object, which may happen once.
    CModifyViewCmdTarget modify;
    EXPECT_FALSE(modify.HasModifyView());
    modify.OnCreateView(modify.ViewObject());
    EXPECT_TRUE(modify.HasModifyView());
    EXPECT_INTERNAL_ERROR(modify.OnCreateView(modify.ViewObject()));
    EXPECT_EQ(modify.BoxImageView(), PObj::CheckCast<IBoxImageView>(modify.ViewObject()));

    // A second view of the same kind shows that the target compares the object itself and not just
    // its type.
    PObj::CPtr<PObj::IObject> other = PObj::CreateObject<PObj::IObject>(L"ModifyImageView");
    EXPECT_INTERNAL_ERROR(modify.NotifyImageOnDestroy(PObj::CheckCast<IImageViewBase>(other.Ptr())));
    modify.NotifyImageOnDestroy(PObj::CheckCast<IImageViewBase>(modify.ViewObject()));
    EXPECT_FALSE(modify.HasModifyView());
    EXPECT_FALSE(modify.HasImageView());
    // The view object outlives the notification; what it loses is its image document.
    EXPECT_FALSE(PObj::CheckCast<IChangingImageView>(modify.ViewObject())->HasImageDocument());
}

}  // namespace
