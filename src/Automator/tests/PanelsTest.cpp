// The six action modules and their format panels, driven as a user would: clicks on the boxes and
// choices in the pop-ups reach the action's parameters under each format's keys.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "ActionKit/AVQAeteResourceController.h"
#include "ActionTesting.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"

using namespace ActionTesting;

namespace {

// An action made by its module, with its block built (the application answers its preferences).
struct ModuleAction {
    NSRef<AVQExportToActionBase> action;
    std::unique_ptr<ScriptedHandlers> handlers;

    // The handlers go in first, because building the block already sends commands to the
    // application. A constructor cannot use gtest's fatal assertions, so a module that does not
    // load leaves the action null, and the methods below may be called only once there is an
    // action.
    explicit ModuleAction(const std::string& module)
    {
        handlers = std::make_unique<ScriptedHandlers>([](const std::string& name, const NSAppleEventDescriptor*) {
            VQScriptHandlerOutcome reply;
            // An empty record means that the application has no stored preferences, so the panels
            // start from their defaults. The other commands get an empty list.
            reply.result = name == "getpreferencies" ? Record({}) : NSAppleEventDescriptor::listDescriptor();
            return reply;
        });
        AVQAeteResourceController::instance()->setPelmarkApplicationPath(BinFolder());
        // RTLD_NOW makes an unresolved symbol fail here, where dlerror can name it, and RTLD_LOCAL
        // keeps the modules apart although they share one factory name. The handle stays open,
        // since the code of the action lives in the library.
        void* handle = dlopen((BinFolder() + "/lib" + module + ".so").c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_TRUE(handle) << dlerror();
        auto factory = handle ? reinterpret_cast<AMBundleActionFactory>(dlsym(handle, AM_BUNDLE_ACTION_FACTORY_NAME)) : nullptr;
        if (!factory)
            return;
        // The factory hands over a reference, so it is adopted and not retained again.
        action = NSRef<AVQExportToActionBase>::adopt(dynamic_cast<AVQExportToActionBase*>(factory()));
        action->initWithDefinition(nullptr, false);
        action->awakeFromBundle();
    }
    AVQExportBaseViewController* panel() const { return action->formatPanel(); }
    AVQActionBlockParameters* store() const { return action->vqParameters(); }

    // Finds a button by its visible title among the panel's direct subviews. A pop-up is a button
    // as well, so it is left out here and has a search of its own. The first match is returned, or
    // null when there is none, and tests use the null to show that a box is absent.
    NSControl* control(const std::string& title) const
    {
        for (const auto& view : panel()->view()->subviews())
            if (auto* button = dynamic_cast<NSButton*>(view.get()))
                if (!dynamic_cast<NSPopUpButton*>(button) && button->title() && button->title()->utf8() == title)
                    return button;
        return nullptr;
    }
    // The pop-up holding an item of the title.
    NSPopUpButton* popUp(const std::string& itemTitle) const
    {
        // The first pop-up with such an item wins, so a title used in these tests should occur in
        // just one pop-up of the panel.
        for (const auto& view : panel()->view()->subviews())
            if (auto* popUp = dynamic_cast<NSPopUpButton*>(view.get()))
                for (NSInteger i = 0; i < popUp->numberOfItems(); ++i)
                    if (popUp->itemTitleAtIndex(i)->utf8() == itemTitle)
                        return popUp;
        return nullptr;
    }
    void choose(const std::string& itemTitle) const
    {
        NSPopUpButton* menu = popUp(itemTitle);
        // A fatal assertion leaves only this method, not the test that called it. It keeps the
        // loop below from using a null menu.
        ASSERT_TRUE(menu) << itemTitle;
        for (NSInteger i = 0; i < menu->numberOfItems(); ++i)
            if (menu->itemTitleAtIndex(i)->utf8() == itemTitle)
                menu->chooseItemAtIndex(i);
    }
    std::string value(const char* key) const
    {
        // A key that is not stored gives an empty string, and a box that is on gives "1", so tests
        // can compare text whatever the type of the value.
        NSRef<NSObject> found = store()->value(key);
        return found ? found->description()->utf8() : std::string();
    }
};

}  // namespace

TEST(ActionModules, ControlsReachTheirKeys)
{
    struct Family {
        const char* module;
        int32_t format;
        const char* extension;
        std::vector<std::pair<std::string, std::string>> choices;  // pop-up item → key=value
        std::vector<std::pair<std::string, std::string>> boxes;    // check box → key
    };
    // Docx and rtf have the same controls, and their keys differ only in the part given as f:
    // "DocX" gives exportDocXLayout, "Rtf" gives exportRtfLayout.
    auto word = [](const char* module, int32_t format, const char* extension, const std::string& f) {
        return Family{module, format, extension,
                      {{"Editable copy", "export" + f + "Layout=1"}, {"A4", "export" + f + "PaperSize={8.27, 11.69}"},
                       {"High quality", "export" + f + "ImageQuality=2"}},
                      {{"Keep page numbers, headers and footers", "export" + f + "KeepPageNumbersHeadersAndFooters"},
                       {"Keep line breaks and hyphens", "export" + f + "KeepLineBreaksAndHyphens"},
                       {"Keep page breaks", "export" + f + "KeepPageBreaks"},
                       {"Increase paper size to fit content", "export" + f + "IncreasePaperSizeFitToContent"},
                       {"Keep text and background colors", "export" + f + "KeepTextAndBackgroundColor"},
                       {"Highlight uncertain characters", "export" + f + "HighlightUncertainCharacter"},
                       {"Keep line numbers", "export" + f + "KeepLineNumbers"},
                       {"Keep pictures", "export" + f + "KeepPictures"}}};
    };
    auto book = [](const char* module, int32_t format, const char* extension, const std::string& f, bool fonts) {
        Family family{module, format, extension,
                      {{"Formatted text", "export" + f + "Layout=1"}, {"Balanced quality", "export" + f + "ImageQuality=1"}},
                      {{"Use the first page as the book cover", "export" + f + "UseFirstPageAsBookCover"},
                       {"Keep pictures", "export" + f + "KeepPictures"}}};
        // Only a family with fonts lists this box; fb2 has none, and looking for it would fail the
        // test.
        if (fonts)
            family.boxes.push_back({"Preserve fonts and font sizes", "export" + f + "PreserveFontsAndFontsSize"});
        return family;
    };
    // Txt and pptx are written out, because their controls and keys do not follow the two
    // patterns. In pptx, for example, the line-break box has the key
    // exportPptXTextLineBreaksAndHyphens, with no "Keep" in it.
    const std::vector<Family> families = {
        word("DocxOutAction", 40619, "docx", "DocX"),
        word("RtfOutAction", 40626, "rtf", "Rtf"),
        book("EpubOutAction", 40624, "epub", "Epub", true),
        book("Fb2OutAction", 40623, "fb2", "Fb2", false),
        {"TxtOutAction", 40614, "txt",
         {{"Plain text", "exportTxtLayout=0"}, {"UTF-16", "exportTxtTextEncoding=2"}, {"UTF-8", "exportTxtTextEncoding=1"}},
         {{"Keep page numbers, headers and footers", "exportTxtKeepPageNumbersHeadersAndFooters"},
          {"Keep line breaks and hyphens", "exportTxtKeepLineBreaksAndHyphens"},
          {"Insert a page break character as the page separator", "exportTxtInsertPageBreakCharacter"},
          {"Use blank lines to separate paragraphs", "exportTxtUseBlankLineParagraphSeparator"}}},
        {"PptxOutAction", 40618, "pptx",
         {{"Low quality", "exportPptXImageQuality=0"}},
         {{"Keep page numbers, headers and footers", "exportPptXKeepPageNumbersHeadersAndFooters"},
          {"Keep line breaks and hyphens", "exportPptXTextLineBreaksAndHyphens"},
          {"Wrap text", "exportPptXWrapText"},
          {"Keep pictures", "exportPptXKeepPictures"}}},
    };
    for (const Family& family : families) {
        SCOPED_TRACE(family.module);
        // A new action for each family, so no value stored by one module can be seen in the next.
        ModuleAction made(family.module);
        ASSERT_TRUE(made.action);
        EXPECT_EQ(made.action->exportFormat(), family.format);
        EXPECT_EQ(made.action->extention()->utf8(), family.extension);
        ASSERT_TRUE(made.panel()) << "the block has its format panel";
        EXPECT_TRUE(made.action->languagePanel() && made.action->outputPanel());
        // The first choice enables the boxes; the others follow them (image quality needs pictures).
        auto choose = [&made](const std::pair<std::string, std::string>& choice) {
            made.choose(choice.first);
            // The key is what stands before the first equals sign. "exportDocXLayout=1" gives
            // exportDocXLayout, and the stored value is put behind it again, so a failure shows
            // the key along with the value.
            const std::string key = choice.second.substr(0, choice.second.find('='));
            EXPECT_EQ(key + "=" + made.value(key.c_str()), choice.second);
        };
        const std::string extension = family.extension;
        // The number of choices to make before the boxes. Docx and rtf need two, the layout and
        // the paper size, since the automatic size keeps one box disabled. Pptx has only its image
        // quality, which must wait for the pictures box, so it needs none. The others need just
        // the layout.
        const size_t first = extension == "docx" || extension == "rtf" ? 2 : extension == "pptx" ? 0 : 1;
        for (size_t i = 0; i < first; ++i)
            choose(family.choices[i]);
        for (const auto& [title, key] : family.boxes) {
            NSControl* box = made.control(title);
            ASSERT_TRUE(box) << title;
            EXPECT_TRUE(box->isEnabled()) << title;
            // One click has to store 1, so the box must start in the off state.
            box->performClick(nullptr);
            EXPECT_EQ(made.value(key.c_str()), "1") << title;
        }
        // The remaining choices, such as image quality, come after the loop above has switched the
        // pictures on.
        for (size_t i = first; i < family.choices.size(); ++i)
            choose(family.choices[i]);
    }
}

TEST(ActionModules, LayoutAndPaperSizeFixSomeBoxes)
{
    ModuleAction docx("DocxOutAction");
    ASSERT_TRUE(docx.action);
    // Cast to a button, because a plain control has no state to read.
    auto* pageBreaks = dynamic_cast<NSButton*>(docx.control("Keep page breaks"));
    auto* increase = dynamic_cast<NSButton*>(docx.control("Increase paper size to fit content"));
    auto* lineNumbers = dynamic_cast<NSButton*>(docx.control("Keep line numbers"));
    ASSERT_TRUE(pageBreaks && increase && lineNumbers);
    // The automatic paper size (nothing stored): increase-paper-size shown on and fixed.
    EXPECT_FALSE(increase->isEnabled());
    EXPECT_EQ(increase->state(), NSOnState);
    // With a fixed paper size the box means something again, so it is released.
    docx.choose("A4");
    EXPECT_TRUE(increase->isEnabled());
    docx.choose("Exact copy");
    // The layout itself is stored, unlike the box states that it forces, which are checked below.
    EXPECT_EQ(docx.value("exportDocXLayout"), "2");
    EXPECT_FALSE(pageBreaks->isEnabled());
    EXPECT_EQ(pageBreaks->state(), NSOnState);
    EXPECT_EQ(docx.value("exportDocXKeepPageBreaks"), "") << "what is only shown is not stored";
    docx.choose("Editable copy");
    EXPECT_TRUE(pageBreaks->isEnabled());
    EXPECT_EQ(pageBreaks->state(), NSOffState) << "the stored value again";
    // Here the box is fixed in the off state, whereas the exact copy above fixed page breaks in
    // the on state.
    docx.choose("Plain text");
    EXPECT_FALSE(lineNumbers->isEnabled());
    EXPECT_EQ(lineNumbers->state(), NSOffState);

    ModuleAction epub("EpubOutAction");
    auto* preserve = dynamic_cast<NSButton*>(epub.control("Preserve fonts and font sizes"));
    auto* embed = dynamic_cast<NSButton*>(epub.control("Embed fonts"));
    ASSERT_TRUE(preserve && embed);
    // The two font boxes form a chain: the layout has to allow preserving fonts, and only then
    // does preserving them allow embedding.
    epub.choose("Formatted text");
    EXPECT_FALSE(embed->isEnabled()) << "preserve-fonts is off";
    preserve->performClick(nullptr);
    EXPECT_TRUE(embed->isEnabled());
    epub.choose("Plain text");
    EXPECT_FALSE(preserve->isEnabled());
    EXPECT_FALSE(embed->isEnabled());
    // The click above had turned this box on. Under plain text it is shown off, whatever was
    // chosen before.
    EXPECT_EQ(preserve->state(), NSOffState);

    ModuleAction fb2("Fb2OutAction");
    EXPECT_EQ(fb2.control("Preserve fonts and font sizes"), nullptr);
    EXPECT_EQ(fb2.control("Embed fonts"), nullptr);
    EXPECT_EQ(fb2.panel()->advancedModeHeight(), 230 - (40 + 18) + 8);
}

TEST(ActionModules, EveryBuildMakesANewPanel)
{
    ModuleAction txt("TxtOutAction");
    // Holding the old panel keeps its address from being used again for the new one, which would
    // make the comparison of pointers worthless. It also keeps the old view alive for the last
    // check.
    NSRef<AVQExportBaseViewController> first = NSRef<AVQExportBaseViewController>::retain(txt.panel());
    txt.action->reInitApplicationParameter();
    // The new panel comes from the run loop and not from the call itself. The loop gives it up to
    // ten turns of 0.01 seconds and stops as soon as the panel is a different one.
    for (int i = 0; i < 10 && txt.panel() == first.get(); ++i)
        NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.01).get());
    ASSERT_TRUE(txt.panel());
    EXPECT_NE(txt.panel(), first.get());
    // The replaced panel must be taken out of the block, or both would be shown.
    EXPECT_EQ(first->view()->superview(), nullptr);
}

TEST(ActionModules, TheBlockStacksItsThreePanels)
{
    ModuleAction docx("DocxOutAction");
    ASSERT_TRUE(docx.action && docx.action->view());
    NSView* block = docx.action->view();
    ASSERT_EQ(block->subviews().size(), 3u);
    // The walk goes down from the upper edge of the block. Each panel's upper edge has to meet top
    // exactly, and top then moves to the panel's lower edge less one gap.
    double top = block->frame().size.height;
    for (const auto& panel : block->subviews()) {
        const NSRect frame = panel->frame();
        EXPECT_EQ(frame.origin.y + frame.size.height, top) << frame.origin.y << " " << frame.size.height;
        top = frame.origin.y - AVQMainActionView::placeBetweenViews;
    }
    // After the loop top is the last panel's y less one gap, so this says that y is at least -0.5:
    // the stack may not run out below the block by more than half a point.
    EXPECT_GE(top, -AVQMainActionView::placeBetweenViews - 0.5);
}

TEST(ActionModules, TheDisclosureTriangleRestacksTheBlock)
{
    ModuleAction docx("DocxOutAction");
    ASSERT_TRUE(docx.action && docx.action->view());
    NSView* block = docx.action->view();
    NSButton* triangle = nullptr;
    for (const auto& view : docx.panel()->view()->subviews())
        if (auto* button = dynamic_cast<NSButton*>(view.get()))
            if (button->buttonType() == NSPushOnPushOffButton)
                triangle = button;
    ASSERT_TRUE(triangle);
    // The format panel is the third and so the lowest one. The pointer stays good over the clicks,
    // because the same views are moved and not built anew.
    NSView* format = block->subviews()[2].get();
    EXPECT_EQ(format->frame().size.height, 64) << "short mode: down to the triangle";
    const double shortOrigin = format->frame().origin.y;
    triangle->performClick(nullptr);
    EXPECT_EQ(docx.value("AVQKeyViewMode"), "1");
    EXPECT_EQ(format->frame().size.height, 250);
    // With y counted upwards, growing by 250 - 64 = 186 while the top stays means that y drops by
    // 186.
    EXPECT_EQ(format->frame().origin.y, shortOrigin - (250 - 64)) << "the panel grows downwards, its top stays";
    // The panel above still sits one gap of 2 over the format panel's upper edge, so the stack has
    // moved as a whole without opening or overlapping.
    EXPECT_EQ(block->subviews()[1]->frame().origin.y, format->frame().origin.y + 250 + 2);
    triangle->performClick(nullptr);
    // Closing must undo the opening exactly, so that repeated clicks do not make the panel drift.
    EXPECT_EQ(format->frame().size.height, 64);
    EXPECT_EQ(format->frame().origin.y, shortOrigin);
}
