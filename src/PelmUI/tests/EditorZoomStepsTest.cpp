// The editor's static configuration and its zoom steps, created by name like the host creates them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/ClassNames.h"
#include "PelmUI/Editor/EditorView.h"
#include "EditorViewTesting.h"

namespace {

// Creates an object by its class name, after making sure that the names are registered. The local
// static runs its initializer on the first call, but each T has a static of its own, so
// registration runs once per interface type used here and has to tolerate being repeated.
template <typename T>
PObj::CPtr<T> create(const wchar_t* name)
{
    static const bool registered = [] {
        PelmUI::RegisterPelmUIClasses();
        return true;
    }();
    EXPECT_TRUE(registered);
    return PObj::CreateObject<T>(name);
}

TEST(EditorViewStaticConfigTest, DefaultsSchemesAndTheProcessWideCopySwitch)
{
    // Two instances of the same class, needed to tell values kept per object from the one kept for
    // the process.
    PObj::CPtr<IEditorViewStaticConfig> config = create<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
    PObj::CPtr<IEditorViewStaticConfig> other = create<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->IsInReadOnlyMode());
    EXPECT_FALSE(config->ShowErrorRange());
    EXPECT_EQ(config->GetUpLeftIndent(), PObj::CSize(0, 0));
    EXPECT_TRUE(config->UseExportOnCopy());

    // The copy switch is one for the process.
    config->SetUseExportOnCopy(false);
    // Written through one object and read through the other, then the other way round. The second
    // write also brings the switch back to true for what follows.
    EXPECT_FALSE(other->UseExportOnCopy());
    other->SetUseExportOnCopy(true);
    EXPECT_TRUE(config->UseExportOnCopy());

    struct Case {
        int scheme;
        bool raises;
        bool readOnly, showErrorRange;
        PObj::CSize indent;
    } cases[] = {
        {0, false, false, false, PObj::CSize(3, 0)},
        {1, false, false, true, PObj::CSize(2, 0)},
        {2, true, true, true, PObj::CSize(7, 8)},  // unknown: nothing changes
    };
    for (const Case& c : cases) {
        PObj::CPtr<IEditorViewStaticConfig> s = create<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
        // Starts each case from values that no known scheme yields as a set, so a scheme's own
        // writes show up. For the unknown scheme the same values must come back: read-only, error
        // range shown, indent 7 by 8.
        s->SetReadOnlyMode(true);
        s->SetShowErrorRange(true);
        s->SetUpLeftIndent(PObj::CSize(7, 8));
        // The cast lets the number 2 through as a scheme although none is known by it; the call
        // must raise an internal error before it has changed a field.
        EXPECT_EQ(PObjTesting::RaisesInternalError(
                      [&] { s->ApplyPredefinedScheme(static_cast<TEditorViewStaticConfigScheme>(c.scheme)); }),
                  c.raises)
            << c.scheme;
        EXPECT_EQ(s->IsInReadOnlyMode(), c.readOnly) << c.scheme;
        EXPECT_EQ(s->ShowErrorRange(), c.showErrorRange) << c.scheme;
        EXPECT_EQ(s->GetUpLeftIndent(), c.indent) << c.scheme;
    }

    // CopyFrom takes the instance's values, never the process-wide switch.
    other->SetReadOnlyMode(true);
    other->SetUpLeftIndent(PObj::CSize(4, 5));
    // Turned off after other was filled, so the check below shows that copying does not bring the
    // default of true back.
    config->SetUseExportOnCopy(false);
    config->CopyFrom(other);
    EXPECT_TRUE(config->IsInReadOnlyMode());
    EXPECT_FALSE(config->ShowErrorRange());
    EXPECT_EQ(config->GetUpLeftIndent(), PObj::CSize(4, 5));
    EXPECT_FALSE(config->UseExportOnCopy());
    // The switch outlives both objects, so a later test in the same process would start with false
    // if it were not restored here.
    config->SetUseExportOnCopy(true);
}

// An editor view as the zoom expert sees it: its settings, its percentage and its full-screen
// message. Everything else is out of the expert's reach.
class CZoomTestView : public CStubEditorView {
public:
    // The created settings sit in a temporary CPtr that lives until the base constructor has
    // returned. By then the base has stored them in its own CPtr, which keeps them alive.
    CZoomTestView() : CStubEditorView(create<IEditorViewSettings>(L"PelmUI.EditorViewSettings")) {}
};

// Binds a new scale expert to a new view for each test. The view reports 100 % while its settings
// hold 120 %, and this difference matters: a result of "120%" shows that the settings' scale was
// copied, and any other value that a step was taken from the percentage.
class EditorZoomStepsTest : public ::testing::Test {
protected:
    // Declared before the expert, so it is destroyed after it and the expert does not outlive the
    // view it was bound to.
    PObj::CPtr<CZoomTestView> view{new CZoomTestView};
    PObj::CPtr<IEditorViewScaleExpert> expert = create<IEditorViewScaleExpert>(L"PelmUI.EditorViewScaleExpert");

    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // expert without checking it again.
        ASSERT_NE(expert, nullptr);
        expert->SetEditor(view);
        view->settings->SetScale(PelmUI::CreateScale(ST_Normal, 120));
    }

    // "120%" for a percentage, "type 3" for a fitting scale.
    static std::string text(const IScale* scale)
    {
        // Only a normal scale is told apart by its value; a fitting scale is named by its type
        // number, 1 for width and 2 for height. The scale must not be null.
        if (scale->GetType() == ST_Normal)
            return std::to_string(scale->GetValue()) + "%";
        return "type " + std::to_string(scale->GetType());
    }
};

TEST_F(EditorZoomStepsTest, ZoomingStepsAlongTheSmallStepsOrKeepsTheCurrentScale)
{
    // Steps are looked up from the view's percentage, which need not be a step itself: 103 goes in
    // to 110 and out to 100. They are not evenly spaced either: 400 goes up by 50 but down by 25.
    // At 5 nothing lies below and at 800 nothing above, so the settings' 120 % comes back. With
    // -1, zooming in gives the lowest step, 5 %.
    struct Case {
        int percentage;
        const char* in;
        const char* out;
        bool canIn, canOut;
    } cases[] = {
        {100, "110%", "90%", true, true},
        {400, "450%", "375%", true, true},
        {60, "70%", "50%", true, true},
        {103, "110%", "100%", true, true},
        {800, "120%", "750%", false, true},  // no step above: a copy of the current scale
        {5, "10%", "120%", true, false},
        {-1, "5%", "120%", true, false},     // no page
    };
    for (const Case& c : cases) {
        view->percentage = c.percentage;
        PObj::CPtr<IScale> in = expert->ZoomIn(2);
        PObj::CPtr<IScale> out = expert->ZoomOut(2);
        EXPECT_EQ(text(in), c.in) << c.percentage;
        EXPECT_EQ(text(out), c.out) << c.percentage;
        // Compares addresses, not values: even when the result equals the settings' scale it must
        // be another object, so that changing the result cannot change the settings.
        EXPECT_NE(in.Ptr(), view->settings->GetScale().Ptr()) << c.percentage;
        EXPECT_EQ(expert->CanZoomIn(), c.canIn) << c.percentage;
        EXPECT_EQ(expert->CanZoomOut(), c.canOut) << c.percentage;
    }
    // The copy keeps a fitting type too.
    view->settings->SetScale(PelmUI::CreateScale(ST_Width));
    // With no step above 800 the expert falls back to the settings' scale, which now fits the
    // width and carries no percentage to step from.
    view->percentage = 800;
    EXPECT_EQ(text(expert->ZoomIn(2)), "type 1");
}

TEST_F(EditorZoomStepsTest, NormalizingClampsPercentagesOnly)
{
    // NormalizeScale changes the scale object in place: 3 rises to 5, 1000 drops to 800, 250 is
    // within the limits and stays. A fitting scale has no percentage to clamp and keeps its type.
    struct Case {
        PObj::CPtr<IScale> scale;
        const char* expected;
    } cases[] = {
        {PelmUI::CreateScale(ST_Normal, 3), "5%"},
        {PelmUI::CreateScale(ST_Normal, 1000), "800%"},
        {PelmUI::CreateScale(ST_Normal, 250), "250%"},
        {PelmUI::CreateScale(ST_Height), "type 2"},
    };
    // No editor is set on this one, which shows that normalizing depends on the scale alone.
    PObj::CPtr<IEditorViewScaleExpert> unbound = create<IEditorViewScaleExpert>(L"PelmUI.EditorViewScaleExpert");
    for (const Case& c : cases) {
        unbound->NormalizeScale(c.scale);
        EXPECT_EQ(text(c.scale), c.expected);
    }
}

TEST_F(EditorZoomStepsTest, TheStandardSetFollowsTheModeTheMessageAndThePageLayout)
{
    // Fetches the set afresh into a new list each time, so entries from an earlier state of the
    // view cannot linger in the result.
    auto set = [&] {
        CScaleList scales;
        expert->GetStandardScaleSet(scales);
        std::vector<std::string> texts;
        for (int i = 0; i < scales.Size(); i++)
            texts.push_back(text(scales[i]));
        return texts;
    };
    const std::vector<std::string> standard = {"25%", "50%", "75%", "100%", "125%", "150%", "175%", "200%"};
    std::vector<std::string> withFits = standard;
    withFits.insert(withFits.end(), {"type 1", "type 2", "type 3"});
    EXPECT_EQ(set(), withFits);
    EXPECT_TRUE(expert->IsRelativeScaleAvailable());

    // Without both structure flags the three fitting scales go and relative scaling is reported as
    // unavailable, while the eight percentages stay.
    view->settings->ClearFlags(EVF_KeepBlockStructure | EVF_KeepPageStructure);
    EXPECT_EQ(set(), standard);
    EXPECT_FALSE(expert->IsRelativeScaleAvailable());

    // The flags are still cleared here, so the set would be the plain percentages if the
    // full-screen message did not empty it.
    view->fullScreenMessage = true;
    EXPECT_TRUE(set().empty());
    EXPECT_FALSE(expert->CanZoomIn());
    // Switched off before the mode changes, so that the message mode alone accounts for the empty
    // set below.
    view->fullScreenMessage = false;
    view->settings->SetEditorMode(EVM_Message);
    EXPECT_TRUE(set().empty());
    EXPECT_FALSE(expert->IsScaleAvailable());
    EXPECT_FALSE(expert->CanZoomOut());
}

TEST_F(EditorZoomStepsTest, WithoutAnEditorOnlyBindingAndNormalizingWork)
{
    expert->SetEditor(nullptr);
    PObj::CPtr<IScale> scale = PelmUI::CreateScale(ST_Normal, 2);
    expert->NormalizeScale(scale);
    EXPECT_EQ(scale->GetValue(), 5);
    CScaleList scales;
    // Each of these needs the view and must raise an internal error without one. They are kept in
    // a list so that a failure prints the index of the call that did not raise.
    const std::vector<std::function<void()>> calls = {
        [&] { expert->GetStandardScaleSet(scales); }, [&] { expert->IsScaleAvailable(); },
        [&] { expert->IsRelativeScaleAvailable(); },  [&] { expert->ZoomIn(2); },
        [&] { expert->CanZoomIn(); },                 [&] { expert->ZoomOut(2); },
        [&] { expert->CanZoomOut(); },
    };
    for (size_t i = 0; i < calls.size(); i++)
        EXPECT_TRUE(PObjTesting::RaisesInternalError(calls[i])) << i;
    // Binding a view again is enough to recover; the refused calls leave nothing behind that
    // blocks the expert.
    expert->SetEditor(view);
    EXPECT_TRUE(expert->IsScaleAvailable());
}

}  // namespace
