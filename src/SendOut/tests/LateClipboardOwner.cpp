#include "LateClipboardOwner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <vector>

namespace {

int errorsSeen = 0;

int CountError(Display*, XErrorEvent*)
{
    ++errorsSeen;
    return 0;
}

// The requests that came in within `wait`.
void Gather(Display* display, std::chrono::milliseconds wait, std::vector<XSelectionRequestEvent>* requests)
{
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    XFlush(display);
    if (XPending(display) == 0)
        ::poll(&connection, 1, int(wait.count()));
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == SelectionRequest)
            requests->push_back(event.xselectionrequest);
    }
}

}  // namespace

LateClipboardAnswers TakeTheClipboardAndAnswerLate(const std::function<bool()>& formerOwnerRuns,
                                                   std::chrono::milliseconds patience)
{
    LateClipboardAnswers result;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return result;
    XErrorHandler previous = XSetErrorHandler(CountError);
    errorsSeen = 0;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom targets = XInternAtom(display, "TARGETS", False);
    const Atom text = XInternAtom(display, "UTF8_STRING", False);
    XSetSelectionOwner(display, clipboard, window, CurrentTime);
    result.tookTheClipboard = XGetSelectionOwner(display, clipboard) == window;

    std::vector<XSelectionRequestEvent> requests;
    const auto end = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < end && formerOwnerRuns())
        Gather(display, std::chrono::milliseconds(20), &requests);
    Gather(display, std::chrono::milliseconds(0), &requests);
    result.formerOwnerRan = formerOwnerRuns();

    for (const XSelectionRequestEvent& request : requests) {
        if (request.target != targets)
            continue;
        const Atom offered[] = {targets, text};
        const Atom property = request.property != None ? request.property : request.target;
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        XEvent answer{};
        answer.xselection.type = SelectionNotify;
        answer.xselection.requestor = request.requestor;
        answer.xselection.selection = request.selection;
        answer.xselection.target = request.target;
        answer.xselection.property = property;
        answer.xselection.time = request.time;
        XSendEvent(display, request.requestor, False, NoEventMask, &answer);
        ++result.questions;
    }
    XSync(display, False);
    result.errors = errorsSeen;

    // The clipboard stays taken while the former owner has its answers.
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < gone && formerOwnerRuns()) {
        requests.clear();
        Gather(display, std::chrono::milliseconds(20), &requests);
    }
    result.formerOwnerWent = !formerOwnerRuns();
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return result;
}
