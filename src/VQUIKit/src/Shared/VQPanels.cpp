// Save and open panel wrappers, and index-set range strings.
#include "VQUIKit/VQPanels.h"

#include <cctype>
#include <string>

#include "Cocoa/NSApplication.h"
#include "Cocoa/NSNumber.h"

// Wraps the platform's save and open panels so that a running sheet can be hidden, shown again or
// ended with a chosen code while its handler stays pending. Every showing gets a number from the
// question counter, and an answer with an outdated number is dropped, which is how the panel's
// reply to a withdrawal is told from the user's. The index-set helpers convert between sets and
// text such as "1, 3-5", in both directions, by finding runs of consecutive indexes.
NS_IMPLEMENT_CLASS(CVQSavePanel, NSObject)
NS_IMPLEMENT_CLASS(CVQOpenPanel, CVQSavePanel)

// --- wrappers -------------------------------------------------------------------------------------

NSSavePanel* CVQSavePanel::panel()
{
    if (!savePanelObject)
        savePanelObject = NSSavePanel::savePanel();
    return savePanelObject.get();
}

NSOpenPanel* CVQOpenPanel::platformOpenPanel()
{
    if (!openPanelObject)
        openPanelObject = NSOpenPanel::openPanel();
    return openPanelObject.get();
}

NSInteger CVQSavePanel::runModalForWindow(NSWindow* window)
{
    if (!window)
        return panel()->runModal();
    return static_cast<NSInteger>(CVQModalWindowManager::instance()->runSheet(this, window));
}

void CVQSavePanel::ask()
{
    // With a first showing numbered 1, suspending raises the counter to 2 and showing again asks
    // as number 3. The late reply to number 1 then no longer matches and does not reach the
    // handler.
    const unsigned asked = ++question;
    NSRef<CVQSavePanel> self = NSRef<CVQSavePanel>::retain(this);
    panel()->beginSheetModalForWindow(sheetWindow.get(), [self, asked](NSModalResponse result) {
        if (asked != self->question || self->suspended || !self->sheetHandler)
            return;  // withdrawn meanwhile
        // The handler is moved out and the fields are cleared before the call, so it runs at most
        // once and may itself begin a new sheet on this wrapper.
        auto handler = std::move(self->sheetHandler);
        self->sheetHandler = nullptr;
        self->sheetWindow = nullptr;
        handler(result);
    });
}

void CVQSavePanel::beginSheetModalForWindow(NSWindow* window, std::function<void(NSInteger)> handler)
{
    // All fields are set before ask(), which reads the window from here and needs the handler in
    // place when the answer comes.
    sheetWindow = NSRef<NSWindow>::retain(window);
    sheetHandler = std::move(handler);
    suspended = false;
    ask();
}

void CVQSavePanel::setSuspended(bool value)
{
    if (value == suspended || !sheetHandler)
        return;
    suspended = value;
    if (suspended) {
        // Raised before cancel(), so the panel's reply is ignored whether it comes during the call
        // or later. Window and handler are kept for the next ask().
        ++question;
        panel()->cancel(this);
    } else {
        ask();
    }
}

void CVQSavePanel::endWithCode(NSInteger code)
{
    if (!sheetHandler)
        return;
    // The panel's own cancel reply is made outdated first; the handler gets the given code
    // instead, exactly once.
    ++question;
    suspended = false;
    panel()->cancel(this);
    auto handler = std::move(sheetHandler);
    sheetHandler = nullptr;
    sheetWindow = nullptr;
    handler(code);
}

void CVQSavePanel::cancel(NSObject*)
{
    // With a handler pending, the cancellation has to reach it. Without one, as when the panel
    // runs modally on its own, the platform panel is cancelled directly.
    if (sheetHandler)
        endWithCode(NSModalResponseCancel);
    else
        panel()->cancel(this);
}

// --- range strings --------------------------------------------------------------------------------

namespace {
// Reads a decimal number after leading white space; no digits read as 0. A number beyond the index
// range answers false.
bool ReadNumber(const std::string& piece, size_t& at, NSUInteger& value)
{
    while (at < piece.size() && std::isspace(static_cast<unsigned char>(piece[at])))
        ++at;
    value = 0;
    bool inRange = true;
    while (at < piece.size() && std::isdigit(static_cast<unsigned char>(piece[at]))) {
        const NSUInteger digit = static_cast<NSUInteger>(piece[at] - '0');
        // Tests before multiplying, so the value cannot overflow, and keeps NSNotFound itself out.
        // If NSNotFound were 100, 9 followed by 9 would pass as 99, while 10 followed by 0 would
        // be refused because 10 > 99 / 10. The remaining digits are still consumed.
        if (value > (NSNotFound - 1 - digit) / 10)
            inRange = false;
        else
            value = value * 10 + digit;
        ++at;
    }
    return inRange;
}
}  // namespace

NSRef<NSMutableIndexSet> NSIndexSet_VQUIKit::initWithRangeString(const NSString* string)
{
    NSRef<NSMutableIndexSet> set = NSMutableIndexSet::indexSet();
    const std::string text = string ? string->UTF8String() : "";
    if (text.empty())
        return set;
    size_t start = 0;
    // Splits at commas: "1, 3-5,7-" gives 1, 3, 4, 5 and 7. Empty pieces are skipped, and start
    // moves past the end of the text after the last piece, which ends the loop.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string piece = text.substr(start, comma - start);
        start = comma + 1;
        if (piece.empty())
            continue;
        const size_t hyphen = piece.find('-');
        if (hyphen == std::string::npos) {
            size_t at = 0;
            NSUInteger v;
            if (ReadNumber(piece, at, v))
                set->addIndex(v);
            continue;
        }
        size_t at = 0;
        NSUInteger first, last;
        // Nothing before the hyphen reads as 0, so "-5" means 0 to 5.
        const bool firstOk = ReadNumber(piece.substr(0, hyphen), at, first);
        const std::string rest = piece.substr(hyphen + 1);
        size_t at2 = 0;
        bool lastOk = ReadNumber(rest, at2, last);
        bool hasDigits = false;
        for (char c : rest)
            hasDigits = hasDigits || std::isdigit(static_cast<unsigned char>(c));
        if (!hasDigits)
            last = first;  // "5-": the start alone
        // A bound that is too large drops this piece alone; the others still count.
        if (!firstOk || !lastOk)
            continue;
        if (last < first)
            std::swap(first, last);  // "7-3": 3 to 7
        // Both bounds are below NSNotFound and in order here, so the length cannot wrap around.
        set->addIndexesInRange(NSMakeRange(first, last - first + 1));
    }
    return set;
}

// Returns the run of consecutive indexes that starts at the first index not below the given one.
// An index in the middle of a run yields just the rest of that run; if nothing follows, the
// location is NSNotFound and the length 0.
NSRange NSIndexSet_VQUIKit::rangeGreaterThanOrEqualToIndex(const NSIndexSet* set, NSUInteger index)
{
    const NSUInteger s = set ? set->indexGreaterThanOrEqualToIndex(index) : NSNotFound;
    if (s == NSNotFound)
        return NSMakeRange(NSNotFound, 0);
    auto whole = [&](NSUInteger length) {
        return length <= NSNotFound - s && set->containsIndexesInRange(NSMakeRange(s, length));
    };
    // Doubles the length while the run is whole, then refines it with halved steps, which takes
    // few queries even for huge runs. For a run of 11: 1, 2, 4, 8, then 12 fails, 10 fits and 11
    // fits. This works because every shorter piece of a whole run is whole too.
    NSUInteger n = 1;
    while (n <= NSNotFound / 2 && whole(2 * n))
        n *= 2;
    for (NSUInteger step = n; step > 1;) {
        step /= 2;
        if (whole(n + step))
            n += step;
    }
    return NSMakeRange(s, n);
}

NSRef<NSString> NSIndexSet_VQUIKit::indexesString(const NSIndexSet* set)
{
    if (!set || set->count() == 0)
        return NSStr("");
    if (set->count() == 1)
        return NSStr(std::to_string(set->firstIndex()));
    std::string out;
    NSUInteger from = 0;
    // One run per turn: {1, 3, 4, 5, 7, 8} becomes "1, 3-5, 7, 8". A hyphen is used from three
    // indexes on, and initWithRangeString() can read the result back.
    for (;;) {
        const NSRange r = rangeGreaterThanOrEqualToIndex(set, from);
        if (r.location == NSNotFound)
            break;
        if (!out.empty())
            out += ", ";
        if (r.length == 1)
            out += std::to_string(r.location);
        else if (r.length == 2)
            out += std::to_string(r.location) + ", " + std::to_string(r.location + 1);
        else
            out += std::to_string(r.location) + "-" + std::to_string(r.location + r.length - 1);
        // A run that reaches the top of the index range has nothing after it, and the next start
        // would no longer be a valid index.
        if (r.location + r.length >= NSNotFound)
            break;
        from = r.location + r.length;
    }
    return NSStr(out);
}

NSRef<NSArray> NSIndexSet_VQUIKit::indexesArray(const NSIndexSet* set)
{
    NSRef<NSMutableArray> out = NSMutableArray::array();
    if (set)
        set->enumerateIndexesUsingBlock(
            [&](NSUInteger i, bool*) { out->addObject(NSNumber::numberWithUnsignedInteger(i)); });
    return out;
}
