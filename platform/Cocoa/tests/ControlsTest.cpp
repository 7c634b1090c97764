// Number formatters and the fields that read through them, the beep, and matrices of button cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSApplication.h"
#include "DigitsFormatter.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSFormatter.h"
#include "Cocoa/NSMatrix.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPopover.h"
#include "Cocoa/IKImageBrowserView.h"
#include "Cocoa/NSTabView.h"
#include "Cocoa/NSTableView.h"
#include "Cocoa/NSWindow.h"
#include "PObjTesting.h"

namespace {

std::string Utf8(const NSObject* object)
{
    const auto* text = dynamic_cast<const NSString*>(object);
    return text ? text->UTF8String() : "<none>";
}

// One formatter with the bounds -10 and 100 reads every case, and only the floats setting changes
// between them. A text must be a plain decimal number as a whole: exponents, hexadecimal, words
// and trailing letters are refused. Text that is no number and a number outside the bounds give
// different errors.
TEST(NumberFormatter, ReadsPlainNumbersWithinItsBounds)
{
    struct Case {
        const char* text;
        bool floats;
        const char* read;  // the number's text, or null when the text stands for none
        const char* error;
    };
    // "2.5" fails only because floats are off in its case, while " -2.5 " with floats on loses its
    // surrounding spaces and reads as -2.5. "100.5" is well formed but above the maximum, so it
    // gets the range error.
    const Case cases[] = {
        {"42", true, "42", nullptr},
        {" -2.5 ", true, "-2.5", nullptr},
        {"2.5", false, nullptr, "Invalid number"},
        {"7", false, "7", nullptr},
        {"", true, nullptr, "Invalid number"},
        {"-", true, nullptr, "Invalid number"},
        {"1e3", true, nullptr, "Invalid number"},
        {"0x10", true, nullptr, "Invalid number"},
        {"nan", true, nullptr, "Invalid number"},
        {"12abc", true, nullptr, "Invalid number"},
        {"1.2.3", true, nullptr, "Invalid number"},
        {"100", true, "100", nullptr},  // the bounds themselves are inside
        {"-10", true, "-10", nullptr},
        {"100.5", true, nullptr, "Value out of range"},
        {"-11", true, nullptr, "Value out of range"},
    };
    NSRef<NSNumberFormatter> formatter = NSMake<NSNumberFormatter>();
    formatter->setMinimum(NSNumber::numberWithInt(-10).get());
    formatter->setMaximum(NSNumber::numberWithInt(100).get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        formatter->setAllowsFloats(c.floats);
        NSRef<NSObject> value;
        NSRef<NSString> error;
        const bool read = formatter->getObjectValue(&value, NSString::stringWithUTF8String(c.text).get(), &error);
        EXPECT_EQ(read, c.read != nullptr);
        if (c.read) {
            // Ends the test here when there is no value, since the next lines dereference it.
            ASSERT_TRUE(value);
            EXPECT_EQ(Utf8(value->description().get()), c.read);
            // Formatting the value must lead back to the same text, so reading and writing agree.
            EXPECT_EQ(Utf8(formatter->stringForObjectValue(value.get()).get()), c.read);
        } else {
            // After a refusal the out value is still null, and numberFromString, which reports no
            // error text, must refuse the same input.
            EXPECT_FALSE(value);
            EXPECT_FALSE(formatter->numberFromString(NSString::stringWithUTF8String(c.text).get()));
            EXPECT_EQ(Utf8(error.get()), c.error);
        }
    }
    formatter->setAllowsFloats(false);
    // With floats off a fraction is rounded, not cut: 2.6 becomes "3", where truncation would give
    // "2".
    EXPECT_EQ(Utf8(formatter->stringFromNumber(NSNumber::numberWithDouble(2.6).get()).get()), "3");
    // Only number objects are formatted. A string object gives null even when its text looks like
    // a number.
    EXPECT_FALSE(formatter->stringForObjectValue(NSStr("12")));
    formatter->setMinimum(nullptr);
    // A null minimum removes the lower bound, so -1000, far below the earlier -10, is read.
    EXPECT_TRUE(formatter->numberFromString(NSStr("-1000")));
}

TEST(NumberFormatter, AFieldTakesOnlyTheEditsItsFormatterLetsStand)
{
    NSRef<NSTextField> field = NSMake<NSTextField>(NSMakeRect(0, 0, 80, 22));
    field->textEdited(NSStr("free text"));  // no formatter: every edit stands
    EXPECT_EQ(Utf8(field->objectValue().get()), "free text");

    field->setFormatter(NSMake<DigitsUpTo50>().get());
    field->setObjectValue(NSNumber::numberWithInt(12).get());
    // A value set by code is shown through the formatter as well, here the number 12 as "12".
    EXPECT_EQ(Utf8(field->stringValue()), "12");
    const NSUInteger beeps = NSBeepCount();
    struct Case {
        const char* typed;
        const char* shown;
        NSUInteger beeps;
    };
    // The cases build on one another, because each edit starts from the text the previous one
    // left. "5x" falls back to "50" only because the case before it ended there, so their order
    // matters.
    const Case cases[] = {
        {"123", "50", 1},  // too large: the formatter's replacement
        {"5x", "50", 1},   // refused without a replacement: the text before the edit stays
        {"", "", 0},
        {"7", "7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const NSUInteger before = NSBeepCount();
        field->textEdited(NSString::stringWithUTF8String(c.typed).get());
        EXPECT_EQ(Utf8(field->stringValue()), c.shown);
        // Counted as a difference, since the beep counter runs on for the whole process and
        // earlier tests may have raised it.
        EXPECT_EQ(NSBeepCount() - before, c.beeps);
    }
    // The sum over the cases, 1 + 1 + 0 + 0: nothing besides the two corrected edits beeped.
    EXPECT_EQ(NSBeepCount() - beeps, 2u);
    NSRef<NSObject> value = field->objectValue();
    // Guards the unchecked cast that follows. With a formatter the field's value is a number,
    // whereas without one it was the text itself.
    ASSERT_TRUE(dynamic_cast<NSNumber*>(value.get()));
    EXPECT_EQ(static_cast<NSNumber*>(value.get())->integerValue(), 7);
    field->textEdited(NSStr(""));
    EXPECT_FALSE(field->objectValue());  // empty text stands, but for no number
}

// Counts the actions a token field sends it.
class TokenActionCounter : public NSObject {
public:
    // Claims the token field's action by name and leaves every other selector to the base class.
    // This answer and answerSelector have to name the same selector.
    bool answersSelector(SEL selector) const override { return sel_isEqual(selector, "tokensChosen:") || NSObject::answersSelector(selector); }
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "tokensChosen:"))
            return NSObject::answerSelector(selector, argument);
        // Just counts; the action has no result, so null is returned.
        ++sent;
        return nullptr;
    }
    int sent = 0;
};

// A token field offers its source's completions for the token being typed; a chosen completion
// takes that token's place as a whole token and the field sends its action.
TEST(TokenField, CompletionsAreAskedForTheTokenBeingTypedAndAChosenOneReplacesIt)
{
    NSRef<NSTokenField> field = NSMake<NSTokenField>(NSMakeRect(0, 0, 200, 24));
    std::vector<std::string> asked;
    // The source notes each text it is asked for and offers the same two languages whatever was
    // typed, so the cases test what is asked and not how completions are matched.
    field->setCompletionSource([&](const NSString* typed) {
        asked.push_back(typed->utf8());
        return std::vector<std::string>{"Latvian", "Lithuanian"};
    });
    NSRef<TokenActionCounter> counter = NSMake<TokenActionCounter>();
    field->setTarget(counter);
    field->setAction("tokensChosen:");
    struct Case {
        const char* text;
        const char* typed;
        size_t offered;
        const char* chosen;  // the text after choosing "Lithuanian"
    };
    // The token being typed is what follows the last comma, without the spaces around it:
    // "English,  li " gives "li". Choosing replaces that part, keeps the tokens before it, and
    // writes the list anew with one space after each comma and a separator at the end, ready for
    // the next token.
    const Case cases[] = {
        {"", "", 0, "Lithuanian, "},
        {"L", "L", 2, "Lithuanian, "},
        {"English, Ger", "Ger", 2, "English, Lithuanian, "},
        {"English,  li ", "li", 2, "English, Lithuanian, "},
        {"English, ", "", 0, "English, Lithuanian, "},
    };
    int sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Emptied for each case, so the comparison below sees only the questions this case raised.
        asked.clear();
        field->textEdited(NSStr(c.text));
        EXPECT_EQ(c.typed, field->tokenBeingTyped()->utf8());
        EXPECT_EQ(c.offered, field->completionsForTokenBeingTyped().size());
        // For a token that is not empty the source is asked exactly once. Editing the text and
        // reading the token therefore ask nothing themselves; only the request for completions
        // does.
        EXPECT_EQ(c.offered ? std::vector<std::string>{c.typed} : std::vector<std::string>{}, asked) << "nothing is asked for an empty token";
        // The choice does not depend on what was offered: it also works in the cases with an empty
        // token, where the list of completions is empty.
        field->chooseCompletion(NSStr("Lithuanian"));
        EXPECT_EQ(c.chosen, field->stringValue()->utf8());
        // One action for each choice, counted over all the cases. An action sent by textEdited as
        // well would put the count ahead.
        EXPECT_EQ(++sent, counter->sent);
    }
    const NSRef<NSArray> tokens = field->objectValue();
    // The last case left "English, Lithuanian, ". The separator at its end does not add an empty
    // third token.
    ASSERT_EQ(2u, tokens->count());
    // Without a source nothing is offered.
    field->setCompletionSource({});
    field->textEdited(NSStr("Li"));
    EXPECT_TRUE(field->completionsForTokenBeingTyped().empty());
}

// A bar of tab cells as the tab bars build it: one row, highlight mode, empty selection allowed,
// no spacing; the bar keeps the clicked cell as its only selected one.
class TabBar : public NSObject {
public:
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "selectedItemChanged:") || NSObject::answersSelector(selector);
    }
    // Handles the click the way a tab bar does: it notes the chosen cell, clears the matrix and
    // selects that cell again, so that no cell chosen earlier stays on. The argument is the matrix
    // that sent the action.
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "selectedItemChanged:"))
            return NSObject::answerSelector(selector, argument);
        auto* matrix = dynamic_cast<NSMatrix*>(argument);
        // Read before deselectAllCells, which leaves the matrix without a selected cell.
        NSCell* cell = matrix->selectedCell();
        chosen.push_back(cell ? cell->identifier()->UTF8String() : "<none>");
        matrix->deselectAllCells();
        if (cell)
            matrix->selectCell(cell);
        return nullptr;
    }
    std::vector<std::string> chosen;
};

// One row of three cells, each 60 × 70, in a matrix whose origin is at (20, 30) in the window. It
// covers x 20 to 200 and y 30 to 100 there, which the clicks in the tests rely on. Its action goes
// to the TabBar, which records the identifier of the chosen cell.
class Matrices : public ::testing::Test {
protected:
    void SetUp() override
    {
        matrix = NSMake<NSMatrix>(NSZeroRect);
        matrix->setMode(NSHighlightModeMatrix);
        std::vector<NSRef<NSCell>> row;
        for (const char* name : {"general", "scanner", "export"}) {
            NSRef<NSButtonCell> cell = NSMake<NSButtonCell>();
            cell->setTitle(NSString::stringWithUTF8String(name).get());
            // The identifier repeats the title, so the records of the TabBar can be compared with
            // the names in the loop.
            cell->setIdentifier(cell->title());
            row.push_back(cell);
        }
        matrix->addRowWithCells(row);
        // Needed by the TabBar: without it deselectAllCells leaves the selection as it is, as the
        // radio mode test shows.
        matrix->setAllowsEmptySelection(true);
        matrix->setIntercellSpacing(NSZeroSize);
        matrix->setCellSize(NSMakeSize(60, 70));
        // Comes after the spacing and the cell size, because the frame is computed from both. The
        // matrix starts with a zero frame and would have no room for clicks otherwise.
        matrix->sizeToCells();
        matrix->setTarget(bar.get());
        matrix->setAction("selectedItemChanged:");
        window = NSMake<NSWindow>(NSMakeRect(100, 100, 400, 200), NSTitledWindowMask, NSBackingStoreBuffered, false);
        window->contentView()->addSubview(matrix.get());
        matrix->setFrameOrigin(NSMakePoint(20, 30));
    }
    // Events still queued in the shared application would otherwise reach the next test.
    void TearDown() override { NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr); }
    // A press and a release at a point of the window.
    void Click(NSPoint point)
    {
        // Both halves are needed: the press highlights the cell, and the release over it selects
        // it and sends the action.
        for (NSEventType type : {NSLeftMouseDown, NSLeftMouseUp})
            NSApp->sendEvent(NSEvent::mouseEventWithType(type, point, 0, 0, window->windowNumber(), nullptr, 0, 1, 0));
    }
    // The states of the first row from left to right. A vector shows at once when two cells are
    // on, or none.
    std::vector<NSInteger> States() const
    {
        std::vector<NSInteger> states;
        for (NSInteger column = 0; column < matrix->numberOfColumns(); ++column)
            states.push_back(matrix->cellAtRow(0, column)->state());
        return states;
    }
    // Declared first and so destroyed last, after the window, the matrix and the bar have been
    // released.
    NSAutoreleasePool pool;
    NSRef<TabBar> bar = NSMake<TabBar>();
    NSRef<NSMatrix> matrix;
    NSRef<NSWindow> window;
};

TEST_F(Matrices, CellsSitInAGridOfTheirSize)
{
    EXPECT_EQ(matrix->numberOfRows(), 1);
    EXPECT_EQ(matrix->numberOfColumns(), 3);
    EXPECT_EQ(matrix->frame().size.width, 180);
    EXPECT_EQ(matrix->frame().size.height, 70);
    for (const NSRef<NSCell>& cell : matrix->cells())
        EXPECT_EQ(cell->controlView(), matrix.get());

    // Changing the spacing or the rows does not count on the frame following by itself;
    // sizeToCells is called once after both.
    matrix->setIntercellSpacing(NSMakeSize(4, 2));
    matrix->renewRows(2, 3);  // a row of new button cells
    matrix->sizeToCells();
    // Spacing lies between cells only, not around the outside: two gaps for three columns give
    // 188, and one gap for two rows gives 142.
    EXPECT_EQ(matrix->frame().size.width, 3 * 60 + 2 * 4);
    EXPECT_EQ(matrix->frame().size.height, 2 * 70 + 2);
    ASSERT_TRUE(dynamic_cast<NSButtonCell*>(matrix->cellAtRow(1, 2)));
    EXPECT_EQ(matrix->cellAtRow(1, 2)->controlView(), matrix.get());
    // A row or column past the end gives null and raises nothing.
    EXPECT_FALSE(matrix->cellAtRow(2, 0));
    EXPECT_FALSE(matrix->cellAtRow(0, 3));

    struct Case {
        NSPoint point;  // in the flipped matrix
        NSInteger row, column;  // −1: none
    };
    // With the spacing, a column begins every 64 points and a row every 72. x 62 falls in the gap
    // from 60 to 64, and y 71 in the gap from 70 to 72, while y 72 already opens row 1. The points
    // (200, 10) and (10, 150) lie beyond the 188 × 142 of the matrix.
    const Case cases[] = {
        {{0, 0}, 0, 0},      {{59.5, 69.5}, 0, 0}, {{62, 10}, -1, -1},  // in the spacing
        {{64, 10}, 0, 1},    {{130, 71}, -1, -1},  {{130, 72}, 1, 2},
        {{200, 10}, -1, -1}, {{10, 150}, -1, -1},  {{-1, 10}, -1, -1},
    };
    for (const Case& c : cases) {
        // Both start at -1, so a miss is expected to read -1 whether the call writes the values or
        // leaves them.
        NSInteger row = -1, column = -1;
        const bool found = matrix->getRow(&row, &column, c.point);
        EXPECT_EQ(found, c.row >= 0) << c.point.x << "," << c.point.y;
        EXPECT_EQ(row, c.row) << c.point.x << "," << c.point.y;
        EXPECT_EQ(column, c.column) << c.point.x << "," << c.point.y;
    }
    // Column 2 begins at 2 × 64 = 128 and row 1 at 72; the cell itself is 60 × 70, without the
    // spacing.
    EXPECT_TRUE(CGRectEqualToRect(matrix->cellFrameAtRow(1, 2), NSMakeRect(128, 72, 60, 70)));
    matrix->renewRows(1, 3);
    EXPECT_EQ(matrix->numberOfRows(), 1);

    // A shorter row is filled with button cells; a longer one widens every row.
    matrix->addRowWithCells({NSMake<NSButtonCell>()});
    // The row was given one cell and the matrix has three columns, so the cells in columns 1 and 2
    // were made by the matrix and belong to it.
    ASSERT_TRUE(dynamic_cast<NSButtonCell*>(matrix->cellAtRow(1, 2)));
    EXPECT_EQ(matrix->cellAtRow(1, 2)->controlView(), matrix.get());
    matrix->addRowWithCells({NSMake<NSCell>(), NSMake<NSCell>(), NSMake<NSCell>(), NSMake<NSCell>()});
    EXPECT_EQ(matrix->numberOfColumns(), 4);
    EXPECT_EQ(matrix->numberOfRows(), 3);
    // The row of four cells raised the column count to 4, and the rows already there were filled
    // up, so no row is ever shorter than the count says.
    EXPECT_TRUE(matrix->cellAtRow(0, 3));
    // Dropping, adding and widening rows left the first row's own cells in place.
    EXPECT_EQ(Utf8(matrix->cellAtRow(0, 0)->title()), "general");
}

TEST_F(Matrices, AClickSelectsItsCellAndSendsTheAction)
{
    // The matrix is flipped: its top row is at the top of its frame (window y 30 + 70).
    Click(NSMakePoint(20 + 70, 30 + 60));
    // The click is at x 70 within the matrix, inside the second cell, which spans 60 to 120.
    EXPECT_EQ(bar->chosen, (std::vector<std::string>{"scanner"}));
    EXPECT_EQ(States(), (std::vector<NSInteger>{NSOffState, NSOnState, NSOffState}));
    EXPECT_EQ(matrix->selectedCell(), matrix->cellAtRow(0, 1));
    // Selected and highlighted are separate: the highlight lasts only while the button is down.
    EXPECT_FALSE(matrix->selectedCell()->isHighlighted());
    // Pressed, the cell is highlighted until the button goes up; released elsewhere, nothing is sent.
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, NSMakePoint(20 + 10, 30 + 10), 0, 0, window->windowNumber(), nullptr, 0, 1, 0));
    EXPECT_TRUE(matrix->cellAtRow(0, 0)->isHighlighted());
    // The press was in the first cell and the release is at x 150, over the third. The click
    // belongs to neither, so the selection and the record stay as they were.
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseUp, NSMakePoint(20 + 150, 30 + 10), 0, 0, window->windowNumber(), nullptr, 0, 1, 0));
    EXPECT_FALSE(matrix->cellAtRow(0, 0)->isHighlighted());
    EXPECT_EQ(bar->chosen.size(), 1u);

    Click(NSMakePoint(20 + 150, 30 + 10));
    EXPECT_EQ(bar->chosen, (std::vector<std::string>{"scanner", "export"}));
    EXPECT_EQ(States(), (std::vector<NSInteger>{NSOffState, NSOffState, NSOnState}));

    // x 190 lies past the matrix's width of 180, so the click does not hit it at all.
    Click(NSMakePoint(20 + 190, 30 + 10));  // beside the cells: nothing
    matrix->cellAtRow(0, 0)->setEnabled(false);
    Click(NSMakePoint(20 + 10, 30 + 10));  // a disabled cell: nothing
    // Neither of the last two clicks was recorded, so the count is still that of "scanner" and
    // "export".
    EXPECT_EQ(bar->chosen.size(), 2u);

    matrix->deselectAllCells();  // empty selection allowed
    EXPECT_EQ(States(), (std::vector<NSInteger>{NSOffState, NSOffState, NSOffState}));
    EXPECT_FALSE(matrix->selectedCell());
    matrix->setToolTip(NSStr("Scanner settings"), matrix->cellAtRow(0, 1));
    EXPECT_EQ(Utf8(matrix->toolTipForCell(matrix->cellAtRow(0, 1))), "Scanner settings");
    // Tool tips are kept for each cell; setting one leaves the others without.
    EXPECT_FALSE(matrix->toolTipForCell(matrix->cellAtRow(0, 0)));
}

TEST_F(Matrices, RadioModeKeepsOneCellOn)
{
    matrix->setMode(NSRadioModeMatrix);
    matrix->setAllowsEmptySelection(false);
    // Setting the state on the cells goes past the matrix, so two cells are on at once. Selecting
    // a third has to switch both off, not only the one the matrix knows as selected.
    matrix->cellAtRow(0, 0)->setState(NSOnState);
    matrix->cellAtRow(0, 2)->setState(NSOnState);
    EXPECT_TRUE(matrix->selectCell(matrix->cellAtRow(0, 1)));
    EXPECT_EQ(States(), (std::vector<NSInteger>{NSOffState, NSOnState, NSOffState}));
    matrix->deselectAllCells();  // no empty selection in radio mode: the selection stays
    EXPECT_EQ(States(), (std::vector<NSInteger>{NSOffState, NSOnState, NSOffState}));
    // A cell that is not in the matrix is refused, and the refusal must not disturb the current
    // selection.
    EXPECT_FALSE(matrix->selectCell(NSMake<NSButtonCell>().get()));
    EXPECT_EQ(matrix->selectedCell(), matrix->cellAtRow(0, 1));
}

TEST(ButtonCells, SizeFollowsTitleAndImagePosition)
{
    NSRef<NSButtonCell> cell = NSMake<NSButtonCell>();
    cell->setTitle(NSStr("Scanner"));
    cell->setImagePosition(NSNoImage);
    // Measured first and used as the base of the expected sizes, since the title's extent depends
    // on the font and can't be written down as a number.
    const NSSize text = cell->cellSize();  // the title with a margin of 2 all round
    EXPECT_GT(text.width, 20);
    EXPECT_GT(text.height, 8);

    NSRef<NSImage> image = NSMake<NSImage>();
    // The image has a size but no drawing; the layout needs no more than the size.
    image->setSize(NSMakeSize(32, 24));
    cell->setImage(image.get());
    struct Case {
        NSCellImagePosition position;
        NSSize size;
    };
    // The title's size already holds the margin of 4 in each direction. Side by side, the widths
    // add up and the greater height counts; stacked, it is the other way round. Where the greater
    // value is taken, the margin comes off before comparing and goes back on after, so that it is
    // counted once.
    const Case cases[] = {
        {NSNoImage, text},  // an image set but not shown takes no room
        {NSImageOnly, NSMakeSize(32 + 4, 24 + 4)},
        {NSImageAbove, NSMakeSize(std::max<CGFloat>(text.width - 4, 32) + 4, text.height + 24)},
        {NSImageLeft, NSMakeSize(text.width + 32, std::max<CGFloat>(text.height - 4, 24) + 4)},
    };
    for (const Case& c : cases) {
        cell->setImagePosition(c.position);
        EXPECT_EQ(cell->cellSize().width, c.size.width) << c.position;
        EXPECT_EQ(cell->cellSize().height, c.size.height) << c.position;
    }
}

}  // namespace

namespace {

// Records the key paths it hears; the tab test uses it to see that changes of the selected tab are
// announced.
class SelectionWatcher : public NSObject {
public:
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        heard.push_back(keyPath->UTF8String());
    }
    std::vector<std::string> heard;
};

TEST(TabViews, OneItemsViewShowsAtATime)
{
    NSAutoreleasePool pool;
    NSRef<NSTabView> tabs = NSMake<NSTabView>(NSMakeRect(0, 0, 300, 200));
    std::vector<NSRef<NSView>> views;
    for (const char* name : {"languages", "recent", "help"}) {
        NSRef<NSTabViewItem> item = NSMake<NSTabViewItem>(NSString::stringWithUTF8String(name).get());
        item->setLabel(NSString::stringWithUTF8String(name).get());
        // Made 10 × 10 on purpose, so the frame checks below can only hold if the tab view resizes
        // the view it shows.
        views.push_back(NSMake<NSView>(NSMakeRect(0, 0, 10, 10)));
        item->setView(views.back().get());
        tabs->addTabViewItem(item.get());
    }
    NSRef<SelectionWatcher> watcher = NSMake<SelectionWatcher>();
    tabs->addObserver(watcher.get(), NSStr("selectedTabViewItem"), 0, nullptr);
    // Lists the indexes of the item views that are subviews of the tab view at present. One digit
    // means that just one view is shown; two views at a time would read like "01".
    auto shown = [&] {
        std::string names;
        for (NSView* view : tabs->subviews())
            for (size_t i = 0; i < views.size(); ++i)
                if (views[i].get() == view)
                    names += std::to_string(i);
        return names;
    };
    // Nothing selected an item explicitly: adding the first one to an empty tab view did, and
    // adding the others left it.
    EXPECT_EQ(tabs->indexOfTabViewItem(tabs->selectedTabViewItem()), 0);  // the first item added
    EXPECT_EQ(shown(), "0");
    // The tabs take 24 points at the top, which leaves 200 - 24 = 176 for the view.
    EXPECT_TRUE(CGRectEqualToRect(views[0]->frame(), NSMakeRect(0, 24, 300, 176)));  // below the tabs

    struct Step {
        const char* what;
        void (*act)(NSTabView*);
        const char* shown;
    };
    // Each step goes on from the item the previous one left. Next and previous stop at the ends
    // and do not wrap around: next on the last item stays at 2 and previous on the first stays at
    // 0.
    const Step steps[] = {
        {"next", [](NSTabView* t) { t->selectNextTabViewItem(nullptr); }, "1"},
        {"next", [](NSTabView* t) { t->selectNextTabViewItem(nullptr); }, "2"},
        {"next at the end", [](NSTabView* t) { t->selectNextTabViewItem(nullptr); }, "2"},
        {"previous", [](NSTabView* t) { t->selectPreviousTabViewItem(nullptr); }, "1"},
        {"first", [](NSTabView* t) { t->selectFirstTabViewItem(nullptr); }, "0"},
        {"previous at the start", [](NSTabView* t) { t->selectPreviousTabViewItem(nullptr); }, "0"},
        {"by identifier", [](NSTabView* t) { t->selectTabViewItemWithIdentifier(NSStr("help")); }, "2"},
        {"last", [](NSTabView* t) { t->selectLastTabViewItem(nullptr); }, "2"},
    };
    for (const Step& step : steps) {
        step.act(tabs.get());
        EXPECT_EQ(shown(), step.shown) << step.what;
    }
    // The steps really change the selection five times, 0 to 1, 2, 1, 0 and 2, and the ones that
    // stay put need not be announced. The check asks for a minimum and not for an exact count.
    EXPECT_GE(watcher->heard.size(), 4u);
    EXPECT_EQ(watcher->heard.front(), "selectedTabViewItem");
    EXPECT_EQ(tabs->indexOfTabViewItemWithIdentifier(NSStr("recent")), 1);
    // Looking up an unknown identifier is an ordinary answer, NSNotFound, while asking to select
    // it is an error and throws.
    EXPECT_EQ(tabs->indexOfTabViewItemWithIdentifier(NSStr("none")), static_cast<NSInteger>(NSNotFound));
    EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { tabs->selectTabViewItemWithIdentifier(NSStr("none")); }));
    // With three items the last valid index is 2.
    EXPECT_TRUE(PObjTesting::ThrowsInternalError([&] { tabs->tabViewItemAtIndex(3); }));

    // Tabless: the view fills the bounds; removing the selected last item selects the one before.
    tabs->setTabViewType(NSNoTabsNoBorder);
    // The change of type lays out the shown view anew at once; the 24 points of the tabs go to it.
    EXPECT_TRUE(CGRectEqualToRect(views[2]->frame(), NSMakeRect(0, 0, 300, 200)));
    tabs->removeTabViewItem(tabs->tabViewItemAtIndex(2));
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(tabs->numberOfTabViewItems(), 2);
    // The watcher is destroyed before the tab view, so it stops observing first.
    tabs->removeObserver(watcher.get(), NSStr("selectedTabViewItem"));
}

TEST(TabViews, AClickOnATabSelectsIt)
{
    NSAutoreleasePool pool;
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 400, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSTabView> tabs = NSMake<NSTabView>(NSMakeRect(0, 0, 400, 300));
    window->contentView()->addSubview(tabs.get());
    for (const char* name : {"One", "Two"}) {
        NSRef<NSTabViewItem> item = NSMake<NSTabViewItem>(NSString::stringWithUTF8String(name).get());
        item->setLabel(NSString::stringWithUTF8String(name).get());
        tabs->addTabViewItem(item.get());
    }
    const NSRect second = tabs->tabRectAtIndex(1);
    // The tabs stand edge to edge, the second beginning where the first one ends.
    EXPECT_EQ(second.origin.x, tabs->tabRectAtIndex(0).size.width);
    // The tab view is flipped: its tabs are along the top of the window's content.
    const NSPoint click = NSMakePoint(CGRectGetMidX(second), 300 - CGRectGetMidY(second));
    // The press alone selects the tab; no release is sent.
    NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, click, 0, 0, window->windowNumber(), nullptr, 0, 1, 0));
    EXPECT_EQ(tabs->indexOfTabViewItem(tabs->selectedTabViewItem()), 1);
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
}

}  // namespace

namespace {

// Hears what a pop-over tells its delegate.
class PopoverListener : public NSObject {
public:
    // Answers the four delegate messages of a pop-over. A message missing here would not count as
    // understood, and the expected sequences in the test would come out short.
    bool answersSelector(SEL selector) const override
    {
        for (const char* name : {"popoverWillShow:", "popoverDidShow:", "popoverWillClose:", "popoverDidClose:"})
            if (sel_isEqual(selector, name))
                return true;
        return NSObject::answersSelector(selector);
    }
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        // Whatever is not one of the four messages, or is known to the base class, is left to the
        // base class and not recorded.
        if (!answersSelector(selector) || NSObject::answersSelector(selector))
            return NSObject::answerSelector(selector, argument);
        heard.push_back(selector);
        return nullptr;
    }
    std::vector<std::string> heard;
};

TEST(Popovers, ShowBesideTheirViewAndCloseOnAClickElsewhere)
{
    NSAutoreleasePool pool;
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(100, 100, 400, 300), NSTitledWindowMask, NSBackingStoreBuffered, false);
    window->orderFront();
    NSRef<NSView> button = NSMake<NSView>(NSMakeRect(50, 200, 80, 20));
    window->contentView()->addSubview(button.get());
    NSRef<NSViewController> chooser = NSMake<NSViewController>();
    // The pop-over takes its size from this view, so 200 × 150 is the size of every frame expected
    // below.
    chooser->setView(NSMake<NSView>(NSMakeRect(0, 0, 200, 150)).get());
    NSRef<NSPopover> popover = NSMake<NSPopover>();
    NSRef<PopoverListener> listener = NSMake<PopoverListener>();
    popover->setContentViewController(chooser.get());
    popover->setDelegate(listener.get());
    EXPECT_TRUE(PObjTesting::ThrowsInternalError(
        [&] { popover->showRelativeToRect(NSMakeRect(0, 0, 10, 10), NSMake<NSView>().get(), NSMaxYEdge); }));  // a view outside a window
    // The failed attempt leaves the pop-over closed, and the listener has heard nothing of it, as
    // the later comparison of its messages shows.
    EXPECT_FALSE(popover->isShown());

    // On every edge of the button (window content at 100,100: the button's screen rect 150,300 80×20).
    struct Case {
        NSRectEdge edge;
        NSPoint origin;
    };
    // The button spans x 150 to 230 and y 300 to 320 on the screen, with its centre at (190, 310).
    // Above and below it the pop-over is centred on x: 190 - 100 = 90. At its sides it is centred
    // on y: 310 - 75 = 235. On the left x is 150 - 200 = -50, which is kept and not pushed back to
    // 0.
    const Case cases[] = {
        {NSMaxYEdge, {90, 320}},
        {NSMinYEdge, {90, 150}},
        {NSMinXEdge, {-50, 235}},
        {NSMaxXEdge, {230, 235}},
    };
    for (const Case& c : cases) {
        // The pop-over is not closed between the cases, so from the second case on this moves one
        // that is already shown.
        popover->showRelativeToRect(button->bounds(), button.get(), c.edge);
        ASSERT_TRUE(popover->isShown());
        EXPECT_TRUE(CGRectEqualToRect(popover->window()->frame(), NSMakeRect(c.origin.x, c.origin.y, 200, 150)))
            << c.edge;
    }
    EXPECT_EQ(popover->window()->parentWindow(), window.get());
    EXPECT_EQ(popover->window()->contentView(), chooser->view());
    // One pair of messages for four calls: moving a shown pop-over does not announce it again.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"popoverWillShow:", "popoverDidShow:"}));

    // Application-defined: a click in the window leaves it; transient: the click closes it.
    auto click = [&](NSWindow* in) {
        // The point (5, 5) is in the coordinates of the window given, so the same press lands in
        // the parent window or in the pop-over's own.
        NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, NSMakePoint(5, 5), 0, 0, in->windowNumber(), nullptr, 0, 1, 0));
    };
    click(window.get());
    EXPECT_TRUE(popover->isShown());
    popover->close();
    EXPECT_FALSE(popover->isShown());
    // Closing also takes the pop-over's window off its parent, not just off the screen.
    EXPECT_TRUE(window->childWindows().empty());
    EXPECT_EQ(listener->heard.back(), "popoverDidClose:");

    popover->setBehavior(NSPopoverBehaviorTransient);
    popover->showRelativeToRect(button->bounds(), button.get(), NSMaxYEdge);
    click(popover->window());  // inside: stays
    EXPECT_TRUE(popover->isShown());
    click(window.get());
    EXPECT_FALSE(popover->isShown());
    // Two rounds of four messages, will and did show, will and did close. Closing by a click
    // outside tells the delegate as much as calling close.
    EXPECT_EQ(listener->heard.size(), 8u);
    popover->close();  // closed already: nothing more
    EXPECT_EQ(listener->heard.size(), 8u);
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
}

}  // namespace

namespace {

// Recent sets of languages as rows; the group rows (every third) are taller and drawn by a row view
// of their own.
class RecentSets : public NSObject, public NSTableViewDataSource, public NSTableViewDelegate {
public:
    NSInteger numberOfRowsInTableView(NSTableView*) override { return static_cast<NSInteger>(sets.size()); }
    NSRef<NSObject> objectValueForTableColumn(NSTableView*, NSTableColumn*, NSInteger row) override
    {
        return NSString::stringWithUTF8String(sets[static_cast<size_t>(row)]);
    }
    // Makes a new view at each call and marks rows 0, 3, 6 and so on as group rows, the same rows
    // heightOfRow makes taller.
    NSRef<NSTableRowView> rowViewForRow(NSTableView*, NSInteger row) override
    {
        NSRef<NSTableRowView> view = NSMake<NSTableRowView>();
        view->setGroupRowStyle(row % 3 == 0);
        return view;
    }
    // 0 stands for the table's own row height: with 16 set in the fixture, rows 1 and 2 come out
    // 16 high.
    CGFloat heightOfRow(NSTableView*, NSInteger row) override { return row % 3 == 0 ? 20 : 0; }
    // Records the selected row as it is after the change, -1 when the selection went away, so the
    // list shows both how often and to what it changed.
    void selectionDidChange(NSTableView* table) override { changes.push_back(table->selectedRow()); }
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "apply:") || sel_isEqual(selector, "applyAndClose:") ||
               NSObject::answersSelector(selector);
    }
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "apply:") && !sel_isEqual(selector, "applyAndClose:"))
            return NSObject::answerSelector(selector, argument);
        // Both actions go into one list, so a test can tell in which order they were sent.
        sent.push_back(selector);
        return nullptr;
    }
    std::vector<const char*> sets{"English, German", "French", "Russian, English", "Spanish"};
    std::vector<NSInteger> changes;
    std::vector<std::string> sent;
};

// A table of recent sets, rows of 16 points, in a window.
class TableViews : public ::testing::Test {
protected:
    // The members below are already made when this body runs, so the table can be put into the
    // window here, before each test gives it a model.
    TableViews()
    {
        window->contentView()->addSubview(table.get());
        table->setRowHeight(16);
    }
    void TearDown() override { NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr); }
    // Has to stay the first member: it is then destroyed last, after the model, the table and the
    // window.
    NSAutoreleasePool pool;
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 300, 200), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<NSTableView> table = NSMake<NSTableView>(NSMakeRect(0, 0, 300, 200));
    NSRef<RecentSets> model = NSMake<RecentSets>();
};

TEST_F(TableViews, RowsSelectionAndTheDoubleAction)
{
    table->setDataSource(model.get());
    table->setDelegate(model.get());
    table->setTarget(model.get());
    table->setAction("apply:");
    table->setDoubleAction("applyAndClose:");

    ASSERT_EQ(table->numberOfRows(), 4);
    // Setting the data source and the delegate is enough to count the rows and fit the height; no
    // reloadData is needed.
    EXPECT_EQ(table->frame().size.height, 20 + 16 + 16 + 20);
    EXPECT_TRUE(CGRectEqualToRect(table->rectOfRow(1), NSMakeRect(0, 20, 300, 16)));
    EXPECT_TRUE(table->rowViewAtRow(3)->isGroupRowStyle());
    EXPECT_EQ(Utf8(table->objectValueAtRow(2).get()), "Russian, English");
    struct Case {
        CGFloat y;
        NSInteger row;
    };
    // A row owns its top edge and not its bottom one: y 20 is the first point of row 1, and y 72,
    // the sum of the heights, is already past the last row.
    for (const Case& c : {Case{0, 0}, Case{19.5, 0}, Case{20, 1}, Case{71.9, 3}, Case{72, -1}, Case{-1, -1}})
        EXPECT_EQ(table->rowAtPoint(NSMakePoint(10, c.y)), c.row) << c.y;

    // A click at a point of the (flipped) table.
    auto press = [&](CGFloat y, NSInteger count) {
        return NSEvent::mouseEventWithType(NSLeftMouseDown, table->convertPointToView(NSMakePoint(40, y), nullptr), 0, 0,
                                           window->windowNumber(), nullptr, 0, count, 0);
    };
    auto click = [&](CGFloat y, NSInteger count) { NSApp->sendEvent(press(y, count)); };
    // Row 1 spans y 20 to 36, so 28 is its middle.
    click(28, 1);
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_TRUE(table->rowViewAtRow(1)->isSelected());
    EXPECT_TRUE(table->rowViewAtRow(1)->isEmphasized());  // the table took the keyboard focus
    click(28, 2);
    // The first click sent the plain action. The second, with a click count of 2, sent the double
    // action only and not the plain one again.
    EXPECT_EQ(model->sent, (std::vector<std::string>{"apply:", "applyAndClose:"}));
    // The table had shrunk to the 72 points of its rows, so y 150 would have missed it altogether.
    // Made taller, it gets the click and has to find that no row is there.
    table->setFrameSize(NSMakeSize(300, 200));  // taller than its rows
    click(150, 2);  // below the rows: no double action, the selection stays
    EXPECT_EQ(table->clickedRow(), -1);
    EXPECT_EQ(table->selectedRow(), 1);
    EXPECT_EQ(model->sent.size(), 2u);

    // Key code 125 is the down arrow. The event carries no characters, so the table has to go by
    // the code.
    NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, 0, 0, window->windowNumber(), nullptr, NSStr(""),
                                               NSStr(""), false, 125));
    EXPECT_EQ(table->selectedRow(), 2);
    EXPECT_FALSE(table->rowViewAtRow(1)->isSelected());

    model->sets.resize(2);  // fewer rows: the selection beyond them goes
    table->reloadData();
    EXPECT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(table->selectedRow(), -1);
    // One entry each for the first click, the arrow key and the reload. The double click on the
    // row already selected and the click below the rows changed nothing and are not told.
    EXPECT_EQ(model->changes, (std::vector<NSInteger>{1, 2, -1}));
}

// Several rows: Command toggles a row, Shift takes the rows from the row clicked last without Shift,
// Shift+arrow extends; without multiple selection only one row is ever selected.
TEST_F(TableViews, SeveralSelectedRows)
{
    model->sets = {"English", "German", "French", "Russian", "Spanish", "Italian"};
    table->setDataSource(model.get());
    table->setDelegate(model.get());  // rows 0 and 3 are 20 points high
    table->setAllowsMultipleSelection(true);
    // Gives the selected rows as a string of digits, which is unambiguous as the table has fewer
    // than ten rows. On the way it checks that each row view's own selected flag agrees with the
    // table.
    auto rowsSelected = [&] {
        std::string rows;
        for (NSUInteger row : table->selectedRowIndexes()->allIndexes())
            rows += std::to_string(row);
        for (NSInteger row = 0; row < table->numberOfRows(); ++row)  // the row views agree
            EXPECT_EQ(table->rowViewAtRow(row)->isSelected(), table->isRowSelected(row)) << row;
        return rows;
    };
    // Clicks the middle of the row's rectangle, because the rows differ in height.
    auto click = [&](NSInteger row, NSUInteger flags) {
        const NSRect r = table->rectOfRow(row);
        NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, table->convertPointToView(NSMakePoint(40, CGRectGetMidY(r)), nullptr),
                                                     flags, 0, window->windowNumber(), nullptr, 0, 1, 0));
    };
    auto key = [&](unsigned short code, NSUInteger flags) {
        NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, NSZeroPoint, flags, 0, window->windowNumber(), nullptr, NSStr(""),
                                                   NSStr(""), false, code));
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* rows;
        NSInteger last;
    };
    // Command-clicking row 4 makes it the start for the Shift-clicks: up to row 2 gives 2 to 4 and
    // drops row 1, and up to row 0 gives 0 to 4, still counted from 4. The range from 4 with
    // length 9 names rows up to 12, of which only 4 and 5 exist. When the last selected row leaves
    // the selection, selectedRow goes to another row still selected.
    const Step steps[] = {
        {"click", [&] { click(1, 0); }, "1", 1},
        {"Command-click adds", [&] { click(4, NSCommandKeyMask); }, "14", 4},
        {"Shift-click from the row clicked last", [&] { click(2, NSShiftKeyMask); }, "234", 2},
        {"Shift-click the other way", [&] { click(0, NSShiftKeyMask); }, "01234", 0},
        {"Command-click removes", [&] { click(0, NSCommandKeyMask); }, "1234", 4},
        {"Up moves to one row", [&] { key(126, 0); }, "3", 3},
        {"Shift+Down extends", [&] { key(125, NSShiftKeyMask); }, "34", 4},
        {"extending by indexes", [&] { table->selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(4, 9)).get(), true); }, "345", 5},
        {"deselecting the last", [&] { table->deselectRow(5); }, "34", 4},
        {"replacing by indexes", [&] { table->selectRowIndexes(NSIndexSet::indexSetWithIndex(0).get(), false); }, "0", 0},
    };
    // The steps share one table and each starts from the selection before it, so they can't be
    // reordered or run alone.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(rowsSelected(), step.rows) << step.what;
        EXPECT_EQ(table->selectedRow(), step.last) << step.what;
    }
    // Fewer rows keep the selected rows still there.
    table->selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(1, 4)).get(), false);
    const size_t heard = model->changes.size();
    model->sets.resize(3);
    table->reloadData();
    // Rows 1 to 4 were selected and only 0 to 2 remain, so 1 and 2 survive.
    EXPECT_EQ(rowsSelected(), "12");
    EXPECT_EQ(table->selectedRow(), 2);
    // Two rows left the selection in one reload, and the delegate hears of it once, not once for
    // each row.
    EXPECT_EQ(model->changes.size(), heard + 1);

    table->setAllowsMultipleSelection(false);  // the last row named wins; modifiers select one row
    table->selectRowIndexes(NSIndexSet::indexSetWithIndexesInRange(NSMakeRange(0, 2)).get(), false);
    // The range names rows 0 and 1, and a single selection keeps the last of them.
    EXPECT_EQ(rowsSelected(), "1");
    // Replaces row 1 instead of adding to it: without multiple selection Command no longer
    // toggles, and Shift below no longer takes a range.
    click(2, NSCommandKeyMask);
    EXPECT_EQ(rowsSelected(), "2");
    click(0, NSShiftKeyMask);
    EXPECT_EQ(rowsSelected(), "0");
}

}  // namespace

namespace {

// Language groups with their languages; groups are group rows of 20 points.
class LanguageTree : public NSOutlineViewDataSource, public NSOutlineViewDelegate {
public:
    // The string objects are themselves the items of the outline. The lists in members run
    // parallel to groups: index 0 holds the languages of "European", index 1 those of "Asian".
    LanguageTree()
    {
        for (const char* name : {"European", "Asian"})
            groups.push_back(NSString::stringWithUTF8String(name));
        members.push_back({NSStr("English"), NSStr("German"), NSStr("French")});
        members.push_back({NSStr("Chinese"), NSStr("Japanese")});
    }
    // A null item stands for the root, whose children are the groups. A language is no group and
    // has no children.
    NSInteger numberOfChildrenOfItem(NSOutlineView*, NSObject* item) override
    {
        if (!item)
            return static_cast<NSInteger>(groups.size());
        const NSInteger group = groupOf(item);
        return group >= 0 ? static_cast<NSInteger>(members[static_cast<size_t>(group)].size()) : 0;
    }
    // Returns a pointer to a string that stays owned by this tree, so the tree has to outlive the
    // outline's use of it. The item must be null or one of the groups, since its index is used
    // without a check.
    NSObject* child(NSOutlineView*, NSInteger index, NSObject* item) override
    {
        if (!item)
            return groups[static_cast<size_t>(index)].get();
        return members[static_cast<size_t>(groupOf(item))][static_cast<size_t>(index)].get();
    }
    bool isItemExpandable(NSOutlineView*, NSObject* item) override { return groupOf(item) >= 0; }
    // An item is its own value; it is retained because the caller gets a reference of its own.
    NSRef<NSObject> objectValueForItem(NSOutlineView*, NSTableColumn*, NSObject* item) override
    {
        return NSRef<NSObject>::retain(item);
    }
    bool isGroupItem(NSOutlineView*, NSObject* item) override { return groupOf(item) >= 0; }
    CGFloat heightOfRowByItem(NSOutlineView*, NSObject*) override { return 20; }
    // Finds a group by pointer, not by text, so only the very object handed out as an item is
    // recognised. -1 marks a language, and the other methods tell groups from languages by that.
    NSInteger groupOf(const NSObject* item) const
    {
        for (size_t i = 0; i < groups.size(); ++i)
            if (groups[i].get() == item)
                return static_cast<NSInteger>(i);
        return -1;
    }
    std::vector<NSRef<NSString>> groups;
    std::vector<std::vector<NSRef<NSString>>> members;
};

TEST(OutlineViews, ExpandedItemsShowTheirChildren)
{
    NSAutoreleasePool pool;
    // Not a reference-counted object but a plain local, declared before the outline so that it is
    // still there when the outline is destroyed.
    LanguageTree tree;
    NSRef<NSOutlineView> outline = NSMake<NSOutlineView>(NSMakeRect(0, 0, 200, 300));
    outline->setDataSource(&tree);
    outline->setDelegate(&tree);
    // Writes the visible rows as one string, with a space before each row below the top level, so
    // a single comparison covers order, nesting and text.
    auto rows = [&] {
        std::string text;
        for (NSInteger row = 0; row < outline->numberOfRows(); ++row)
            text += std::string(outline->levelForRow(row) ? " " : "") + Utf8(outline->objectValueAtRow(row).get()) + ";";
        return text;
    };
    EXPECT_EQ(rows(), "European;Asian;");
    outline->expandItem(tree.groups[0].get());
    EXPECT_EQ(rows(), "European; English; German; French;Asian;");
    EXPECT_TRUE(outline->rowViewAtRow(0)->isGroupRowStyle());
    EXPECT_FALSE(outline->rowViewAtRow(1)->isGroupRowStyle());
    EXPECT_EQ(outline->frame().size.height, 5 * 20);
    outline->expandItem(tree.members[0][0].get());  // not expandable: nothing
    EXPECT_EQ(outline->numberOfRows(), 5);

    // "Asian" is at row 4 here, after the three languages of the open first group.
    outline->selectRow(outline->rowForItem(tree.groups[1].get()));
    outline->expandItem(tree.groups[1].get());
    EXPECT_EQ(rows(), "European; English; German; French;Asian; Chinese; Japanese;");
    EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), tree.groups[1].get());  // the selection follows its item
    EXPECT_EQ(outline->parentForItem(tree.members[1][1].get()), tree.groups[1].get());
    EXPECT_EQ(outline->levelForItem(tree.members[1][1].get()), 1);

    outline->selectRow(outline->rowForItem(tree.members[0][1].get()));
    outline->collapseItem(tree.groups[0].get());  // the selected child is hidden: no selection
    EXPECT_EQ(rows(), "European;Asian; Chinese; Japanese;");
    EXPECT_EQ(outline->selectedRow(), -1);
    EXPECT_FALSE(outline->isItemExpanded(tree.groups[0].get()));
    // An item inside a collapsed group has no row, although the data source still knows it.
    EXPECT_EQ(outline->rowForItem(tree.members[0][1].get()), -1);
    EXPECT_FALSE(outline->itemAtRow(9));

    // Several selected items follow their rows; the hidden ones leave the selection.
    outline->setAllowsMultipleSelection(true);
    outline->expandItem(tree.groups[0].get());
    NSRef<NSMutableIndexSet> picked = NSMutableIndexSet::indexSet();
    // With both groups open "Chinese" is at row 5 and "French" at row 3. Rows are what gets
    // selected, so they are looked up now, before collapsing moves them.
    for (NSObject* item : {tree.members[1][0].get(), tree.members[0][2].get()})
        picked->addIndex(static_cast<NSUInteger>(outline->rowForItem(item)));
    outline->selectRowIndexes(picked.get(), false);
    outline->collapseItem(tree.groups[0].get());
    // "French" is hidden and dropped, while "Chinese" moves up from row 5 to row 2 and stays
    // selected.
    EXPECT_EQ(outline->selectedRowIndexes()->allIndexes(), (std::vector<NSUInteger>{static_cast<NSUInteger>(outline->rowForItem(tree.members[1][0].get()))}));
    EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), tree.members[1][0].get());
    outline->expandItem(tree.groups[0].get());
    // Opening the group again does not bring back the selection of "French"; once hidden, an item
    // has to be selected anew.
    EXPECT_EQ(outline->numberOfSelectedRows(), 1);
    EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), tree.members[1][0].get());
}

}  // namespace

namespace {

// Camera files as browser items: an identity and no thumbnail yet.
class Picture : public IKImageBrowserItem {
public:
    // Copies the text into a string of its own. The browser gets only a pointer to it from
    // imageUID, so the picture has to stay alive while that pointer is used.
    explicit Picture(const char* uid) : name(NSString::stringWithUTF8String(uid)) {}
    NSString* imageUID() const override { return name.get(); }
    CGImageRef imageRepresentation() const override { return nullptr; }
    NSRef<NSString> name;
};

class Camera : public IKImageBrowserDataSource {
public:
    NSUInteger numberOfItemsInImageBrowser(IKImageBrowserView*) override { return pictures.size(); }
    // Points into the vector, so a change of pictures can leave earlier pointers stale. The test
    // calls reloadData right after it erases one.
    IKImageBrowserItem* itemAtIndex(IKImageBrowserView*, NSUInteger index) override { return &pictures[index]; }
    std::vector<Picture> pictures;
};

TEST(ImageBrowsers, CellsGridSelectionAndClicks)
{
    NSAutoreleasePool pool;
    Camera camera;
    for (const char* uid : {"cam-IMG_01", "cam-IMG_02", "cam-IMG_03", "cam-IMG_04", "cam-IMG_05"})
        camera.pictures.emplace_back(uid);
    NSRef<NSWindow> window = NSMake<NSWindow>(NSMakeRect(0, 0, 300, 400), NSTitledWindowMask, NSBackingStoreBuffered, false);
    NSRef<IKImageBrowserView> browser = NSMake<IKImageBrowserView>(NSMakeRect(0, 0, 300, 400));
    window->contentView()->addSubview(browser.get());
    browser->setDataSource(&camera);
    browser->setCellSize(NSMakeSize(88, 88));  // zoom 0.5 of the camera pane
    ASSERT_EQ(browser->numberOfItems(), 5u);
    EXPECT_EQ(browser->numberOfColumns(), 2u);  // 10 + 2 × (88 + 10) ≤ 300 < 10 + 3 × 98
    // Index 3 is the second cell of the second row, so both coordinates are 10 + 98 = 108.
    EXPECT_TRUE(CGRectEqualToRect(browser->itemFrameAtIndex(3), NSMakeRect(108, 108, 88, 88)));
    EXPECT_TRUE(CGRectEqualToRect(browser->itemFrameAtIndex(5), NSZeroRect));
    struct Case {
        NSPoint point;
        NSUInteger index;
    };
    // The third row begins at 10 + 2 × 98 = 206, so (50, 250) hits item 4. (150, 250) is where
    // item 5 would be, but there are only five items. x 5 is in the margin, x 100 in the gap
    // between 98 and 108, and x 250 past the second column, which ends at 196.
    for (const Case& c : {Case{{10, 10}, 0}, Case{{5, 10}, NSNotFound}, Case{{50, 250}, 4}, Case{{150, 250}, NSNotFound}, Case{{100, 50}, NSNotFound},
                          Case{{250, 50}, NSNotFound}})
        EXPECT_EQ(browser->indexOfItemAtPoint(c.point), c.index) << c.point.x << "," << c.point.y;

    // Takes a point in the browser's own coordinates and converts it to the window's, which the
    // event needs.
    auto click = [&](NSPoint at, NSUInteger flags) {
        NSApp->sendEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, browser->convertPointToView(at, nullptr), flags, 0,
                                                     window->windowNumber(), nullptr, 0, 1, 0));
    };
    click(NSMakePoint(150, 50), 0);
    EXPECT_EQ(browser->selectionIndexes()->allIndexes(), (std::vector<NSUInteger>{1}));
    click(NSMakePoint(50, 250), NSCommandKeyMask);
    EXPECT_EQ(browser->selectionIndexes()->allIndexes(), (std::vector<NSUInteger>{1, 4}));
    // Command-clicking a selected cell takes it out and leaves the other one; a plain click would
    // have left item 1 alone.
    click(NSMakePoint(150, 50), NSCommandKeyMask);
    EXPECT_EQ(browser->selectionIndexes()->allIndexes(), (std::vector<NSUInteger>{4}));
    // A reload keeps the selected items by identity, wherever they now stand.
    camera.pictures.erase(camera.pictures.begin());
    browser->reloadData();
    // The first picture was erased, so "cam-IMG_05" went from index 4 to 3. Keeping the bare index
    // would have pointed past the end of the four pictures left.
    EXPECT_EQ(browser->selectionIndexes()->allIndexes(), (std::vector<NSUInteger>{3}));
    click(NSMakePoint(250, 50), 0);  // beside the cells
    // A plain click that hits no cell clears the selection, unlike a click below the rows of a
    // table, which leaves it.
    EXPECT_EQ(browser->selectionIndexes()->count(), 0u);

    browser->setZoomValue(2);  // kept within 0…1
    EXPECT_EQ(browser->zoomValue(), 1.0f);
    EXPECT_GT(browser->cellSize().width, 88);
    browser->setAllowsMultipleSelection(false);
    NSRef<NSMutableIndexSet> two = NSMutableIndexSet::indexSet();
    two->addIndex(2);
    two->addIndex(0);
    browser->setSelectionIndexes(two.get(), false);
    // An index set is ordered by value, not by when an index was added. Without multiple selection
    // the browser keeps the lowest index, 0, where a table view keeps the last one.
    EXPECT_EQ(browser->selectionIndexes()->allIndexes(), (std::vector<NSUInteger>{0}));
    NSApp->discardEventsMatchingMask(NSAnyEventMask, nullptr);
}

}  // namespace
