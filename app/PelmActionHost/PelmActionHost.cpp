// PelmActionHost: runs one of the export action modules of its own folder with input files, the way
// a workflow does.
//
//   PelmActionHost run ACTION PARAMETERS INPUT...
//   PelmActionHost edit ACTION PARAMETERS
//
// ACTION is a module name (DocxOutAction, RtfOutAction, EpubOutAction, Fb2OutAction, TxtOutAction,
// PptxOutAction); PARAMETERS an XML property list whose root dictionary holds the action's
// parameters. Editing shows the action's settings block in a window; closing it writes the
// parameters back. A run prints each output path on standard output and the error message and progress
// on standard error; it ends with 0, 1 when the action reported an error, 2 for a wrong command
// line or parameters file, 130 after an interrupt (which stops the action).
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <thread>
#include <unistd.h>

#include "Automator/AMBundleAction.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSMenu.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSWindow.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Strings.h"

namespace {

const char* const kActions[] = {"DocxOutAction", "RtfOutAction", "EpubOutAction", "Fb2OutAction", "TxtOutAction",
                                "PptxOutAction"};

int Usage()
{
    std::fprintf(stderr,
                 "usage: PelmActionHost run ACTION PARAMETERS INPUT...\n"
                 "       PelmActionHost edit ACTION PARAMETERS\n"
                 "ACTION: DocxOutAction, RtfOutAction, EpubOutAction, Fb2OutAction, TxtOutAction or PptxOutAction\n");
    return 2;
}

std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

bool KnownAction(const std::string& name)
{
    for (const char* action : kActions)
        if (name == action)
            return true;
    return false;
}

// The action module of the name, from the host's own folder only.
NSRef<AMBundleAction> LoadAction(const std::string& name, std::string* failure)
{
    const std::string path = ProgramFolder() + "/lib" + name + ".so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *failure = dlerror();
        return nullptr;
    }
    auto factory = reinterpret_cast<AMBundleActionFactory>(dlsym(module, AM_BUNDLE_ACTION_FACTORY_NAME));
    if (!factory) {
        *failure = path + " is no action module";
        return nullptr;
    }
    return NSRef<AMBundleAction>::adopt(factory());
}

// The action of the name, made with the parameters; null, and the reason on standard error, when
// it cannot be loaded or made.
NSRef<AMBundleAction> MakeAction(const std::string& name, NSDictionary* parameters)
{
    std::string failure;
    NSRef<AMBundleAction> action = LoadAction(name, &failure);
    if (!action) {
        std::fprintf(stderr, "PelmActionHost: the action %s cannot be loaded: %s\n", name.c_str(), failure.c_str());
        return nullptr;
    }
    auto definition = NSMutableDictionary::dictionary();
    definition->setObject(parameters, NSStr("parameters").get());
    if (!action->initWithDefinition(definition.get(), true)) {
        std::fprintf(stderr, "PelmActionHost: the action %s cannot be made\n", name.c_str());
        return nullptr;
    }
    return action;
}

// The parameters file: a missing file is an empty dictionary only where allowed.
NSRef<NSDictionary> ReadParameters(const std::string& path, bool missingIsEmpty, std::string* failure)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (missingIsEmpty)
            return NSDictionary::dictionary();
        *failure = "the parameters file " + path + " does not exist";
        return nullptr;
    }
    NSRef<NSObject> read = NSPropertyListReadFile(NSStr(path).get());
    auto* dictionary = dynamic_cast<NSDictionary*>(read.get());
    if (!dictionary) {
        *failure = "the parameters file " + path + " is not a readable property list with a dictionary at its root";
        return nullptr;
    }
    return NSRef<NSDictionary>::retain(dictionary);
}

std::atomic<bool> interrupted{false};

int Run(const std::string& actionName, const std::string& parametersPath, const std::vector<std::string>& inputs)
{
    std::string failure;
    NSRef<NSDictionary> parameters = ReadParameters(parametersPath, false, &failure);
    if (!parameters) {
        std::fprintf(stderr, "PelmActionHost: %s\n", failure.c_str());
        return 2;
    }
    // Interrupts are taken by a thread of their own, which stops the action.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    NSRef<AMBundleAction> action = MakeAction(actionName, parameters.get());
    if (!action)
        return 2;
    action->setProgressObserver([](double value) { std::fprintf(stderr, "progress: %g\n", value); });
    action->awakeFromBundle();

    AMBundleAction* running = action.get();
    std::atomic<bool> finished{false};
    std::thread watcher([&]() {
        int received = 0;
        while (!finished) {
            timespec wait{0, 200 * 1000 * 1000};
            siginfo_t info{};
            received = sigtimedwait(&signals, &info, &wait);
            if (received > 0 && !finished) {
                interrupted = true;
                running->stop();
                break;
            }
        }
    });

    // Pelmark opens the files in a folder of its own: relative names are taken from here.
    auto input = NSMutableArray::array();
    for (const std::string& path : inputs) {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
        input->addObject(NSStr(error ? path : absolute.string()).get());
    }
    NSRef<NSDictionary> errorInfo;
    NSRef<NSObject> output;
    try {
        output = action->runWithInput(input.get(), nullptr, &errorInfo);
    } catch (...) {
        finished = true;
        watcher.join();
        throw;
    }
    finished = true;
    watcher.join();

    if (auto* paths = dynamic_cast<NSArray*>(output.get()))
        for (NSUInteger i = 0; i < paths->count(); ++i)
            std::printf("%s\n", paths->objectAtIndex(i)->description()->UTF8String());
    std::fflush(stdout);
    NSObject* message = errorInfo ? errorInfo->objectForKey(NSStr(OSAScriptErrorMessage).get()) : nullptr;
    if (message)
        std::fprintf(stderr, "%s\n", message->description()->UTF8String());
    if (interrupted)
        return 130;
    return message ? 1 : 0;
}

// Closes the editing window from the menu (Command-W, Ctrl+W on this desktop).
class WindowCloser : public NSObject {
public:
    explicit WindowCloser(NSWindow* window) : window(window) {}
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "closeWindow:") || NSObject::answersSelector(selector);
    }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "closeWindow:"))
            return NSObject::answerSelector(selector, argument);
        window->performClose(nullptr);
        return nullptr;
    }

private:
    NSWindow* window;
};

// Shows the action's block in a window; closing the window writes the parameters back whole.
int Edit(const std::string& actionName, const std::string& parametersPath)
{
    std::string failure;
    NSRef<NSDictionary> parameters = ReadParameters(parametersPath, true, &failure);
    if (!parameters) {
        std::fprintf(stderr, "PelmActionHost: %s\n", failure.c_str());
        return 2;
    }
    if (!NSConnectDisplay(&failure))
        return 2;  // the display layer has said why
    NSRef<AMBundleAction> action = MakeAction(actionName, parameters.get());
    if (!action)
        return 2;
    action->awakeFromBundle();
    NSView* block = action->view();
    const NSSize size = block ? block->frame().size : NSSize{500, 100};
    auto window = NSMake<NSWindow>(NSRect{{200, 200}, size}, NSTitledWindowMask | NSClosableWindowMask,
                                   NSBackingStoreBuffered, false);
    window->setTitle(NSStr(actionName).get());
    if (block)
        window->setContentView(block);
    auto closer = NSMake<WindowCloser>(window.get());
    auto menu = NSMake<NSMenu>(NSStr("PelmActionHost").get());
    auto fileMenu = NSMake<NSMenu>(NSStr("File").get());
    NSRef<NSMenuItem> close = fileMenu->addItemWithTitle(NSStr("Close").get(), "closeWindow:", NSStr("w").get());
    close->setTarget(closer.get());
    menu->addItemWithTitle(NSStr("File").get(), nullptr, NSStr("").get())->setSubmenu(fileMenu.get());
    NSApp->setMainMenu(menu.get());
    // The block finds its height once its panels are laid out (and again when the user re-stacks
    // it): the window follows.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (block) {
        NSWindow* shown = window.get();
        auto follow = [shown, block](NSNotification*) {
            if (!CGSizeEqualToSize(block->frame().size, shown->frame().size))
                shown->setContentSize(block->frame().size);
        };
        follow(nullptr);
        block->setPostsFrameChangedNotifications(true);
        center->addObserver(closer.get(), follow, NSViewFrameDidChangeNotification, block);
    }
    window->makeKeyAndOrderFront();
    NSApp->runModalForWindow(window.get());
    center->removeObserver(closer.get());
    if (!NSPropertyListWriteFile(action->parameters(), NSStr(parametersPath).get(), 0600)) {
        std::fprintf(stderr, "PelmActionHost: the parameters cannot be written to %s\n", parametersPath.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int PelmMain(int argc, wchar_t** wideArguments)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; i++)
        arguments.push_back(NSString::stringWithUnicodeString(PObj::CUnicodeString(wideArguments[i]))->utf8());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    if (argc < 4)
        return Usage();
    const std::string mode = argv[1];
    const std::string actionName = argv[2];
    if (!KnownAction(actionName)) {
        std::fprintf(stderr, "PelmActionHost: unknown action %s\n", actionName.c_str());
        return Usage();
    }
    if (mode == "run") {
        if (argc < 5)
            return Usage();
        std::vector<std::string> inputs(arguments.begin() + 4, arguments.end());
        return Run(actionName, argv[3], inputs);
    }
    if (mode == "edit") {
        if (argc != 4)
            return Usage();
        return Edit(actionName, arguments[3]);
    }
    return Usage();
}
