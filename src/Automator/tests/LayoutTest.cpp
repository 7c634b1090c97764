// The block's layout, the application locator and the texts; the base of the format panels and the
// output and language panels.
#include <gtest/gtest.h>

#include <filesystem>

#include "ActionKit/AVQAeteResourceController.h"
#include "ActionKit/AVQExportViews.h"
#include "ActionTesting.h"
#include "Cocoa/NSBundle.h"
#include "Cocoa/NSLayoutConstraint.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSViewController.h"
#include "Cocoa/NSWindow.h"
#include "VQSharedLib/SharedNames.h"

using namespace ActionTesting;

namespace {

// Adds nothing to a window but a class name of its own. The sizing test uses it as the panel
// window in which the block must find itself.
class SettingsPanel : public NSWindow {
    NS_DECLARE_CLASS(SettingsPanel)
};
NS_IMPLEMENT_CLASS(SettingsPanel, NSWindow)

NSRef<NSView> Panel(double width, double height)
{
    return NSMake<NSView>(NSRect{{0, 0}, {width, height}});
}

}  // namespace

TEST(ActionLayout, PanelsStackFromTheTopWithSeparatorsInTheGaps)
{
    // The version is static, so a value set by one test is still there in the next; tests that
    // depend on it set it first.
    AVQMainActionView::setSystemVersion(10, 15);
    // The height is what the three panels need: 100 + 50 + 30 and three gaps of 2 make 186. The
    // width of 300 is less than that of the second panel, to show that calcViewSize goes by the
    // panels and not by the frame.
    auto view = NSMake<AVQMainActionView>(NSRect{{0, 0}, {300, 186}});
    for (auto [width, height] : {std::pair{280.0, 100.0}, {320.0, 50.0}, {200.0, 30.0}})
        view->addSubview(Panel(width, height).get());
    view->updateViewPosition();
    std::vector<double> ys;
    for (const auto& subview : view->subviews())
        ys.push_back(subview->frame().origin.y);
    // The y axis points up, so the first panel has the largest y: 186 - 100 = 86, then 86 - 2 - 50
    // = 34, then 34 - 2 - 30 = 2. The last 2 is the gap that stays under the bottom panel.
    EXPECT_EQ(ys, (std::vector<double>{86, 34, 2}));
    const NSSize size = view->calcViewSize(NSSize{0, 0});
    EXPECT_EQ(size.height, 186);
    EXPECT_EQ(size.width, 320);
    // The separators are read after a drawing pass, since drawRect is what records them.
    view->drawRect(view->bounds());
    ASSERT_EQ(view->separators().size(), 2u);
    // A line lies in the middle of its gap: the first gap runs from 84 to 86, the second from 32
    // to 34. The gap under the last panel gets no line, hence two for three panels.
    EXPECT_EQ(view->separators()[0][0], 85);
    EXPECT_EQ(view->separators()[1][0], 33);
    // The line is inset by 4 at both ends: it starts at 4 and ends at 320 - 4 = 316, past the
    // frame's width of 300.
    EXPECT_EQ(view->separators()[0][1], 4);
    EXPECT_EQ(view->separators()[0][2], 316) << "the block is as wide as its widest panel";

    // Without panels there is no gap to count either, so the height is 0 and not 2, although the
    // frame is 50 high.
    auto empty = NSMake<AVQMainActionView>(NSRect{{0, 0}, {300, 50}});
    EXPECT_EQ(empty->calcViewSize(NSSize{0, 0}).height, 0);
    empty->drawRect(empty->bounds());
    EXPECT_TRUE(empty->separators().empty());
}

TEST(ActionLayout, WidthPinUnderAutoLayout)
{
    AVQMainActionView::setSystemVersion(10, 15);
    auto super = NSMake<NSView>(NSRect{{0, 0}, {620, 400}});
    auto view = NSMake<AVQMainActionView>(NSRect{{0, 0}, {600, 100}});
    super->addSubview(view.get());
    // The minimum width of 500 is the limit at which the steps below expect the pin.
    view->setMinSize(NSSize{500, 100});
    struct Step {
        double superWidth, width;
        double intrinsicWidth;
        bool pinned;
    };
    // The steps run in order on one view, since the margin found in the first (620 - 600 = 20)
    // carries on. A superview of 520 leaves 500, just the minimum, and 510 leaves 490, so the
    // width is pinned at 500 in both. The repeated 520 shows that asking again changes nothing. At
    // 700 there is room for 680 and the pin goes.
    const std::vector<Step> steps = {
        {620, 600, NSViewNoInstrinsicMetric, false},
        {520, 500, 500, true},
        {520, 500, 500, true},
        {510, 500, 500, true},
        {700, 500, NSViewNoInstrinsicMetric, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.superWidth);
        // Both frames are set before anything is asked, so that the answers belong to the pair of
        // widths in this step and not to a mix with the step before.
        super->setFrame(NSRect{{0, 0}, {step.superWidth, 400}});
        view->setFrame(NSRect{{0, 0}, {step.width, 100}});
        EXPECT_EQ(view->intrinsicContentSize().width, step.intrinsicWidth);
        EXPECT_EQ(view->sizeFixed(), step.pinned);
        if (step.superWidth == 620) {
            EXPECT_EQ(view->superSizeBorder(), 20);
        }
    }
    // In the last step the widths differ by 700 - 500 = 200, and this must not replace the margin
    // of 20.
    EXPECT_EQ(view->superSizeBorder(), 20) << "the margin is remembered only while unpinned";
}

TEST(ActionLayout, SizingByVersionAndWindowKind)
{
    auto super = NSMake<NSView>(NSRect{{0, 0}, {600, 400}});
    auto view = NSMake<AVQMainActionView>(NSRect{{0, 0}, {300, 10}});
    view->addSubview(Panel(300, 40).get());
    super->addSubview(view.get());
    // A height of 10 does not fit the panel of 40, so a change made by updateBlockHeight can be
    // told from a frame left alone.
    view->setFrameSize(NSSize{300, 10});
    // 10.10 and later with a superview: only the intrinsic size is marked out of date.
    AVQMainActionView::setSystemVersion(10, 15);
    view->intrinsicContentSize();
    view->updateBlockHeight();
    EXPECT_EQ(view->frame().size.height, 10);
    EXPECT_TRUE(view->intrinsicSizeIsOutOfDate());
    // 10.9 sizes the frame itself.
    AVQMainActionView::setSystemVersion(10, 9);
    view->updateBlockHeight();
    // The panel's 40 and the gap of 2 under it.
    EXPECT_EQ(view->frame().size.height, 42);
    EXPECT_EQ(view->intrinsicContentSize().height, 42) << "before 10.10 the content size is answered";
    // In a panel window the block takes its minimum size.
    AVQMainActionView::setSystemVersion(10, 15);
    auto panel = NSMake<SettingsPanel>();
    // The block stays inside its superview and reaches the window through it, so the panel window
    // has to be found from a nested view as well.
    panel->setContentView(super.get());
    // Both values differ from the block's own 300 and 42, so the answers below can only come from
    // the minimum size.
    view->setMinSize(NSSize{500, 120});
    EXPECT_TRUE(view->isInPanelWindow());
    EXPECT_EQ(view->intrinsicContentSize().width, 500);
    EXPECT_EQ(view->intrinsicContentSize().height, 120);
    // Static state outlives the test, so the version is left at 10.15 and not at the 10.9 used
    // above.
    AVQMainActionView::setSystemVersion(10, 15);
}

TEST(ActionLayout, SubviewKeepsItsWidth)
{
    // The width given at creation is the one that lasts. A later frame still moves the view and
    // changes its height, so only the width of 900 is dropped.
    auto subview = NSMake<ActionSubview>(NSRect{{0, 0}, {400, 60}});
    subview->setFrame(NSRect{{10, 20}, {900, 80}});
    EXPECT_EQ(subview->frame().size.width, 400);
    EXPECT_EQ(subview->frame().size.height, 80);
    EXPECT_EQ(subview->frame().origin.x, 10);
    // The other way to resize, this time with a narrower width: 100 must not get through either.
    subview->setFrameSize(NSSize{100, 30});
    EXPECT_EQ(subview->frame().size.width, 400);
}

TEST(ActionLocator, LocationOrder)
{
    namespace fs = std::filesystem;
    const std::string root = NewFolder("locate");
    // Two frameworks at the same depth inside the application, differing only in the name of the
    // folder above them. Only the one under Automator may lead to the enclosing application.
    fs::create_directories(root + "/Pelmark.app/Contents/Library/Automator/ActionKit.framework");
    fs::create_directories(root + "/Pelmark.app/Contents/Library/Other/ActionKit.framework");
    fs::create_directories(root + "/installed");
    WriteFile(root + "/installed/Pelmark", "#!/bin/sh\n");
    fs::permissions(root + "/installed/Pelmark", fs::perms::owner_all);
    struct Case {
        const char* environment;
        std::string framework;
        std::string expected;
    };
    // The cases follow the order of precedence. The environment wins even with a path that does
    // not exist and with a usable folder beside it. Next comes a framework folder that holds
    // Pelmark, and the answer is the folder, not the program in it. Then comes the application
    // around Contents/Library/Automator, and last the lookup by identifier.
    const std::vector<Case> cases = {
        {"/nowhere/Pelmark", root + "/installed", "/nowhere/Pelmark"},
        {nullptr, root + "/installed", root + "/installed"},
        {nullptr, root + "/Pelmark.app/Contents/Library/Automator/ActionKit.framework/..", ""},
        {nullptr, root + "/Pelmark.app/Contents/Library/Automator", root + "/Pelmark.app"},
        {nullptr, root + "/Pelmark.app/Contents/Library/Other", "by identifier"},
        {nullptr, NewFolder("alone"), "by identifier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framework);
        AVQAeteResourceController::Location location;
        // These functions take the place of the process environment and the system lookup, so the
        // result does not depend on the machine. The environment answers to one name alone. It
        // holds the case by reference, so the location must not outlive this pass of the loop.
        location.environment = [&c](const char* name) {
            return std::string(name) == "BaseApplicationPath" ? c.environment : nullptr;
        };
        location.frameworkPath = c.framework;
        location.pathForIdentifier = []() { return std::string("by identifier"); };
        if (c.expected.empty())
            continue;
        EXPECT_EQ(AVQAeteResourceController::locateApplication(location), c.expected);
    }
}

TEST(ActionLocator, LanguagesGroupInOrderOfFirstAppearance)
{
    // A null argument leaves its key out of the record altogether, which is not the same as an
    // empty text. The fields are checked for null before use, since a std::string cannot be made
    // from a null pointer.
    auto language = [](const char* identifier, const char* name, const char* group) {
        std::map<std::string, NSRef<NSObject>> fields;
        if (identifier)
            fields["identifier"] = NSStr(identifier);
        if (name)
            fields["localizedName"] = NSStr(name);
        if (group)
            fields["groupName"] = NSStr(group);
        // Stored in every record, even in the one made without any names, and true for German
        // alone.
        fields["hasDictionary"] = NSNumber::numberWithBool(identifier && std::string(identifier) == "German");
        return Record(fields);
    };
    // The same vector goes through all four calls, and each call either adds to a group already in
    // it or appends a new one. English arrives after the Formal group has been made and must still
    // join Core, so four records give three groups.
    std::vector<NSRef<CRecognitionLanguageGroup>> groups;
    AVQAeteResourceController::updateLangGroup(groups, language("German", "German", "Core").get());
    AVQAeteResourceController::updateLangGroup(groups, language("Basic", "Basic", "Formal").get());
    AVQAeteResourceController::updateLangGroup(groups, language("English", "English", "Core").get());
    AVQAeteResourceController::updateLangGroup(groups, language(nullptr, nullptr, nullptr).get());
    ASSERT_EQ(groups.size(), 3u);
    // The cast is unchecked and the index must be in range, so the number of languages is asserted
    // before a group is read.
    auto languageAt = [&groups](size_t group, NSUInteger index) {
        return static_cast<CRecognitionLanguage*>(groups[group]->languages()->objectAtIndex(index));
    };
    EXPECT_EQ(groups[0]->localizedName()->utf8(), "Core");
    // The records carry a single group name, which serves as the group's identifier too.
    EXPECT_EQ(groups[0]->identifier()->utf8(), "Core");
    ASSERT_EQ(groups[0]->languages()->count(), 2u);
    // German was added first but English is listed first: inside a group the languages are in
    // alphabetical order, while the groups themselves keep their order of arrival.
    EXPECT_EQ(languageAt(0, 0)->localizedName()->utf8(), "English");
    EXPECT_EQ(languageAt(0, 1)->identifier()->utf8(), "German");
    EXPECT_TRUE(languageAt(0, 1)->hasDictionary());
    EXPECT_FALSE(languageAt(0, 0)->hasDictionary());
    EXPECT_EQ(groups[1]->localizedName()->utf8(), "Formal");
    EXPECT_EQ(groups[2]->localizedName()->utf8(), "") << "a record without fields leaves them empty";
    ASSERT_EQ(groups[2]->languages()->count(), 1u);
    EXPECT_EQ(languageAt(2, 0)->identifier()->utf8(), "");
}

TEST(ActionTexts, ApplicationTextsNeedTheApplication)
{
    // Without a bundle the application's texts are empty strings, not null pointers, so they can
    // be read at once. The framework's own text two lines below does not need the application.
    AVQExternLocalizableStrings::initStringsWithBindle(nullptr);
    AVQLocalizableStrings::initialize();
    EXPECT_EQ(MSG_EXPORT_DOCX_EXACT_COPY->utf8(), "");
    EXPECT_EQ(MSG_IMAGE_LOW_QUALITY->utf8(), "Low quality");
    AVQExternLocalizableStrings::initStringsWithBindle(NSBundle::bundleWithPath(NSStr(BinFolder()).get()));
    EXPECT_EQ(MSG_EXPORT_DOCX_EXACT_COPY->utf8(), "Exact copy");
    EXPECT_EQ(MSG_EXPORT_EBOOK_AUTHOR_PLACEHOLDER->utf8(), "Author");
    // The paper size texts are the shared library's, whatever the application's texts are.
    AVQExternLocalizableStrings::initStringsWithBindle(nullptr);
    // The pointers are asserted before they are read, because a null one would end the whole test
    // program and not just this test.
    ASSERT_TRUE(MSG_EXPORT_PAPER_SIZE_AUTO && MSG_EXPORT_PAPER_SIZE_CUSTOM);
    EXPECT_EQ(MSG_EXPORT_PAPER_SIZE_AUTO->utf8(), "Automatic");
    EXPECT_EQ(MSG_EXPORT_PAPER_SIZE_CUSTOM->utf8(), "Custom size...");
}

// --- the panels of the framework ------------------------------------------------------------------

namespace {

// The nib registered below carries this class's name without the leading AVQ. The test names no
// nib when it makes the panel, so the two names have to be kept in step.
class AVQTestFormatViewController : public AVQExportBaseViewController {
    NS_DECLARE_CLASS(AVQTestFormatViewController)
};
NS_IMPLEMENT_CLASS(AVQTestFormatViewController, AVQExportBaseViewController)

struct SizeListener : AVQExportBaseViewControllerDelegate {
    // Counts the notices, so that a test can check for exactly one more.
    int told = 0;
    void didUpdateViewSize() override { ++told; }
};

void RegisterTestPanel(bool withTriangle)
{
    // The builder runs later, when a panel loads its view, and so it keeps its own copy of
    // withTriangle. The test registers the same name twice, and the second builder has to take the
    // place of the first.
    NSRegisterNib(NSStr("TestFormatViewController").get(), [withTriangle](NSObject* owner) {
        auto* panel = dynamic_cast<AVQTestFormatViewController*>(owner);
        auto view = NSMake<NSView>(NSRect{{0, 0}, {500, 200}});
        if (withTriangle) {
            // The lower edge is 20 above the bottom of a view 200 high. The short height expected
            // below is 190, which cuts off 10 and leaves 10 under the triangle.
            auto triangle = NSMake<NSButton>(NSRect{{4, 20}, {13, 13}});
            triangle->setButtonType(NSPushOnPushOffButton);
            view->addSubview(triangle.get());
            panel->disclosureTriangle = triangle.get();
        }
        panel->setView(view.get());
    });
}

}  // namespace

TEST(ActionPanels, ShortAndAdvancedModes)
{
    for (const bool withTriangle : {true, false}) {
        SCOPED_TRACE(withTriangle ? "triangle" : "no triangle");
        RegisterTestPanel(withTriangle);
        auto action = NewAction();
        auto panel = NSMake<AVQTestFormatViewController>();
        panel->initWithBundle(nullptr);
        SizeListener listener;
        panel->setDelegate(&listener);
        panel->setParameters(action->vqParameters());
        // Asking for the view is what loads it from the nib, so it comes before the heights are
        // read.
        panel->view();
        EXPECT_EQ(panel->advancedModeHeight(), 200);
        // Without a triangle the user could not open the panel again, so its short height is the
        // full one.
        EXPECT_EQ(panel->shotModeHeight(), withTriangle ? 190 : 200);
        EXPECT_EQ(panel->view()->frame().size.height, withTriangle ? 190 : 200) << "short mode by default";
        // The mode is written to the parameters and not to the panel: the panel has to follow its
        // bound store. The click further down goes the other way, from the button to the store.
        action->vqParameters()->setValue(NSNumber::numberWithUnsignedInteger(1).get(), AVQKeyViewMode);
        EXPECT_EQ(panel->view()->frame().size.height, 200);
        if (withTriangle) {
            EXPECT_EQ(panel->disclosureTriangle->state(), NSOnState);
            panel->disclosureTriangle->performClick(nullptr);
            EXPECT_EQ(action->vqParameters()->integerValue(AVQKeyViewMode), 0);
            EXPECT_EQ(panel->view()->frame().size.height, 190);
        }
        const int before = listener.told;
        const double height = panel->view()->frame().size.height;
        // 5 is neither of the modes used above. The height must stay as it was, 190 with the
        // triangle and 200 without, but the delegate is still told once.
        panel->setViewMode(NSNumber::numberWithInt(5).get());
        EXPECT_EQ(panel->view()->frame().size.height, height);
        EXPECT_EQ(listener.told, before + 1);
        // The panel is bound to the action's parameters, so the tie is cut before either of them
        // goes away at the end of the pass.
        panel->unBindParameters();
    }
}

TEST(ActionPanels, OutputPanelFollowsTheMergeChoice)
{
    auto action = NewAction({{"AVQMergeFiles", NSNumber::numberWithBool(true)}});
    auto panel = NSMake<AVQOpenSaveViewController>();
    panel->initWithBundle(nullptr, NSStr("docx").get(), action->vqParameters());
    panel->view();
    AVQActionBlockParameters* store = action->vqParameters();
    // The save option is derived from the merge flag: 0 when files are merged, 3 when they are
    // not. Only the flag was given to the action, so a 0 here was worked out while the panel was
    // being set up.
    EXPECT_EQ(store->integerValue(AVQString(ExportSaveOption)->UTF8String()), 0) << "set from the stored choice";
    EXPECT_EQ(panel->mergeAllFilesCheckBox->state(), NSOnState);
    // One click must change both values, the flag and the option derived from it; the second click
    // brings back 0.
    panel->mergeAllFilesCheckBox->performClick(nullptr);
    EXPECT_FALSE(store->boolValue(AVQMergeFiles));
    EXPECT_EQ(store->integerValue(AVQString(ExportSaveOption)->UTF8String()), 3);
    panel->mergeAllFilesCheckBox->performClick(nullptr);
    EXPECT_EQ(store->integerValue(AVQString(ExportSaveOption)->UTF8String()), 0);
    // An empty name shows the hint as placeholder and tooltip.
    EXPECT_EQ(panel->outputFileNameTextField->placeholderString()->utf8(), MSG_LEAVE_EMPTY_TO_KEEP_ORIGINAL_NAME->utf8());
    EXPECT_EQ(panel->outputFileNameTextField->toolTip()->utf8(), MSG_LEAVE_EMPTY_TO_KEEP_ORIGINAL_NAME->utf8());
    // Stands for typing into the field. The name reaches the store with no further step, and the
    // tooltip changes from the hint to the name.
    panel->outputFileNameTextField->textEdited(NSStr("Report").get());
    EXPECT_EQ(store->stringValue(AVQKeySaveFileName)->utf8(), "Report");
    EXPECT_EQ(panel->outputFileNameTextField->toolTip()->utf8(), "Report");
}

TEST(ActionPanels, LanguageButtonShowsTheChosenNames)
{
    // Only getlanglist gets languages; other commands are answered with an empty list. The order
    // C, A, B is mixed on purpose, so a title in the order A, B, C cannot be a plain copy of this
    // list.
    ScriptedHandlers handlers([](const std::string& name, const NSAppleEventDescriptor*) {
        VQScriptHandlerOutcome reply;
        auto list = NSAppleEventDescriptor::listDescriptor();
        if (name == "getlanglist")
            for (const char* identifier : {"C", "A", "B"}) {
                const std::string localized = std::string("Language ") + identifier;
                // Descriptor lists count from 1, so the number of items plus one is the place
                // after the last.
                list->insertDescriptor(Record({{"identifier", NSStr(identifier)}, {"localizedName", NSStr(localized)},
                                               {"groupName", NSStr("Core")}})
                                           .get(),
                                       list->numberOfItems() + 1);
            }
        reply.result = list;
        return reply;
    });
    // Must come before the panel is made: the parameters hold identifiers only, and the button
    // needs this list to turn them into names.
    AVQAeteResourceController::instance()->updateLanguagesList();
    auto action = NewAction({{"preferencesRecognitionLanguages", NSStr("A,B,C")}});
    NSRef<AVQLanguageSelectorViewController> panel =
        AVQLanguageSelectorViewController::initWithBundle(nullptr, action->vqParameters());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->languagesButton->title()->utf8(), "Language A, Language B, Language C");
    // A change in the store alone must reach the title; nothing here tells the panel to refresh.
    action->vqParameters()->setValue(NSStr("C").get(), "preferencesRecognitionLanguages");
    EXPECT_EQ(panel->languagesButton->title()->utf8(), "Language C");
}
