// Open and save panels: the desktop's file chooser on a display, the scriptable responder otherwise.
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "Cocoa/Dispatch.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSSavePanel.h"
#include "PObj/Base.h"
#include "ScriptedAnswers.h"

// Runs open and save panels and turns the answer into URLs, a folder and a file name. An answer
// comes either from the display's file chooser or from a scripted queue, which takes over when
// there is no display, when a scripted answer is waiting or when the panel is already up. Both
// routes meet in takeAnswer and are logged as a question with its response. The queue and log are
// shared by the process under one mutex, while the asking flag belongs to the panel.
NS_IMPLEMENT_CLASS(NSSavePanel, NSObject)
NS_IMPLEMENT_CLASS(NSOpenPanel, NSSavePanel)

namespace {

// One scripted answer. A choice without paths ends as a cancel, both in the log and in takeAnswer.
struct PanelScript {
    bool chosen;
    std::vector<std::string> paths;
};

using PanelResponderState = ScriptedAnswers<PanelScript, NSFilePanelResponder::Question>;

PanelResponderState& PanelState()
{
    // Allocated once and not destroyed, so it stays usable while other static objects are torn
    // down at exit.
    static PanelResponderState* state = new PanelResponderState;
    return *state;
}

std::string PanelText(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

std::string LowerCase(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The path with the first allowed extension added when its name has none of the allowed ones (or,
// where other types are allowed, none at all).
std::string WithExtension(const std::string& path, const std::vector<std::string>& types, bool otherTypes)
{
    // With types {"pdf"}, "/a/report" becomes "/a/report.pdf", "/a/report.PDF" stays, and
    // "/a/report.txt" becomes "/a/report.txt.pdf" unless other types are allowed. No types means
    // no restriction.
    if (types.empty())
        return path;
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A dot at the start marks a hidden file rather than an extension, so ".profile" still gets
    // one added.
    if (dot != std::string::npos && dot > 0) {
        const std::string extension = LowerCase(name.substr(dot + 1));
        if (otherTypes)
            return path;
        for (const std::string& type : types)
            if (LowerCase(type) == extension)
                return path;
    }
    return path + "." + types.front();
}

}  // namespace

std::vector<std::string> NSSavePanel::allowedTypes() const
{
    std::vector<std::string> all;
    // Entries that are empty or not strings are dropped; an empty result puts no limit on the
    // name.
    if (types)
        for (NSUInteger i = 0; i < types->count(); ++i)
            if (auto* type = dynamic_cast<NSString*>(types->objectAtIndex(i)); type && type->length() > 0)
                all.push_back(type->utf8());
    return all;
}

NSModalResponse NSSavePanel::takeAnswer(bool chosenOK, const std::vector<std::string>& paths)
{
    // Cleared first, so a cancelled panel does not keep the URLs of an earlier run.
    chosen.clear();
    if (!chosenOK || paths.empty())
        return NSModalResponseCancel;
    const auto* open = dynamic_cast<const NSOpenPanel*>(this);
    // Extra paths are ignored unless this is an open panel that allows several.
    const size_t count = open && open->allowsMultipleSelection() ? paths.size() : 1;
    for (size_t i = 0; i < count; ++i) {
        // An open panel names existing files, so its paths stay as they are; a save panel's name
        // may gain an extension.
        const std::string path = open ? paths[i] : WithExtension(paths[i], allowedTypes(), otherTypes);
        chosen.push_back(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.c_str())));
    }
    // The panel remembers where the user ended: "/a/b.txt" gives the folder "/a" and, for a save
    // panel, the name "b.txt". For "/b.txt" the folder is "/", since cutting at the slash would
    // leave an empty path.
    if (NSRef<NSString> first = chosen.front()->path()) {
        const std::string path = first->utf8();
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            directory = NSURL::fileURLWithPath(NSString::stringWithUTF8String(slash == 0 ? "/" : path.substr(0, slash).c_str()), true);
            if (!open)
                nameValue = NSString::stringWithUTF8String(path.substr(slash + 1).c_str());
        }
    }
    return NSModalResponseOK;
}

NSModalResponse NSSavePanel::runModal()
{
    if (!NSRunLoop::isMainThread())
        POBJ_INTERNAL_ERROR();  // panels run on the main thread
    NSDisplayBackend* display = NSCurrentDisplay();
    if (!display || NSFilePanelResponder::hasScriptedAnswer() || asking)
        return NSFilePanelResponder::answer(this, nullptr);
    // Application-modal: the loop runs in the modal-panel mode until the user answers.
    NSRef<NSSavePanel> self = NSRef<NSSavePanel>::retain(this);
    auto result = std::make_shared<std::optional<std::pair<bool, std::vector<std::string>>>>();
    asking = true;
    display->showFilePanel(this, nullptr, [result](bool ok, std::vector<std::string> paths) {
        *result = std::make_pair(ok, std::move(paths));
    });
    // runMode can return after other work than the panel's answer, so the loop goes on until the
    // callback has filled the optional.
    while (!*result)
        NSRunLoop::mainRunLoop()->runMode(NSModalPanelRunLoopMode, NSDate::distantFuture());
    asking = false;
    // The answer is applied before it is logged, so the log shows the folder and name the user
    // ended with; a scripted answer is logged before it is applied.
    const NSModalResponse response = takeAnswer((*result)->first, (*result)->second);
    NSFilePanelResponder::answered(this, nullptr, response);
    return response;
}

void NSSavePanel::beginSheetModalForWindow(NSWindow* window, CompletionHandler handler)
{
    NSRef<NSSavePanel> self = NSRef<NSSavePanel>::retain(this);
    NSRef<NSWindow> sheetWindow = NSRef<NSWindow>::retain(window);
    NSDisplayBackend* display = NSCurrentDisplay();
    if (display && !NSFilePanelResponder::hasScriptedAnswer() && !asking) {
        // Set before the panel is shown, since the callback clears it and could run during the
        // call. The callback holds the panel and the window until the user answers.
        asking = true;
        display->showFilePanel(this, window, [self, sheetWindow, handler](bool ok, std::vector<std::string> paths) {
            self->asking = false;
            const NSModalResponse response = self->takeAnswer(ok, paths);
            NSFilePanelResponder::answered(self.get(), sheetWindow.get(), response);
            // The handler runs from the main queue, after the display's callback has returned, so
            // it may open another panel.
            dispatch_async(dispatch_get_main_queue(), [self, handler, response] {
                if (handler)
                    handler(response);
            });
        });
        return;
    }
    // The scripted answer is applied at once, but the handler is still deferred: callers see it
    // run later on both routes.
    const NSModalResponse response = NSFilePanelResponder::answer(this, window);
    dispatch_async(dispatch_get_main_queue(), [self, sheetWindow, handler, response] {
        if (handler)
            handler(response);
    });
}

void NSSavePanel::cancel(NSObject*)
{
    // asking is not cleared here; that is left to the code waiting for the display's answer.
    if (NSDisplayBackend* display = NSCurrentDisplay(); display && asking)
        display->cancelFilePanel(this);
}

NSRef<NSArray> NSOpenPanel::URLs() const
{
    // A new array is built on each call, so changing it does not affect the panel's choice.
    NSRef<NSMutableArray> all = NSMutableArray::array();
    for (const NSRef<NSURL>& url : chosen)
        all->addObject(url.get());
    return all;
}

void NSFilePanelResponder::scriptChoice(std::vector<std::string> paths)
{
    PanelState().add(PanelScript{true, std::move(paths)});
}

void NSFilePanelResponder::scriptCancel()
{
    PanelState().add(PanelScript{false, {}});
}

bool NSFilePanelResponder::hasScriptedAnswer()
{
    return PanelState().waiting();
}

std::vector<NSFilePanelResponder::Question> NSFilePanelResponder::questions()
{
    return PanelState().asked();
}

void NSFilePanelResponder::reset()
{
    PanelState().reset();
}

void NSFilePanelResponder::setEchoToStderr(bool on)
{
    PanelState().setEcho(on);
}

namespace {

// Logs the question with its answer; the state is locked.
void RecordPanel(PanelResponderState& state, NSSavePanel* panel, NSWindow* window, NSModalResponse response, const char* how)
{
    NSFilePanelResponder::Question question{panel->isOpenPanel(), PanelText(panel->title()), PanelText(panel->message()),
                                            {}, PanelText(panel->nameFieldStringValue()), panel->allowedTypes(),
                                            window, response};
    // The folder is filled in separately because there may be none; the text then stays empty.
    if (NSURL* folder = panel->directoryURL())
        question.directory = PanelText(folder->path().get());
    if (state.echo)
        std::fprintf(stderr, "%s panel: \"%s\" answered %s%s\n", question.open ? "Open" : "Save", question.title.c_str(),
                     response == NSModalResponseOK ? "OK" : "Cancel", how);
    state.questions.push_back(std::move(question));
}

}  // namespace

NSModalResponse NSFilePanelResponder::answer(NSSavePanel* panel, NSWindow* window)
{
    PanelResponderState& state = PanelState();
    // Logged as asked (the starting folder and name), answered as scripted.
    std::unique_lock<std::mutex> lock(state.mutex);
    // The answer is taken and logged under one lock, so the log keeps the order in which answers
    // were used even with several threads asking.
    const PanelScript script = state.takeLocked(PanelScript{false, {}});
    RecordPanel(state, panel, window, script.chosen && !script.paths.empty() ? NSModalResponseOK : NSModalResponseCancel, "");
    // Released before the panel is changed, which needs none of the shared state.
    lock.unlock();
    return panel->takeAnswer(script.chosen, script.paths);
}

void NSFilePanelResponder::answered(NSSavePanel* panel, NSWindow* window, NSModalResponse response)
{
    PanelResponderState& state = PanelState();
    std::lock_guard<std::mutex> lock(state.mutex);
    RecordPanel(state, panel, window, response, " by the user");
}
