// The workspace: opening files and web pages with the desktop's opener.
//
// Files and web pages open with "xdg-open", started with an argument vector (never through a shell)
// and reaped when it ends; its one argument is the file's "file://" URI or the web address. Tests replace the launcher to record what would be started.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"

class COCOA_API NSWorkspace : public NSObject {
    NS_DECLARE_CLASS(NSWorkspace)

    NSWorkspace() = default;

    static NSWorkspace* sharedWorkspace();

    // Opens a file URL of an existing file or folder, or an http or https address, with its default
    // application. False for null, for other schemes, for a file that is not there and when the
    // opener cannot be started. Success means the opener started, not that a page was shown.
    bool openURL(const NSURL* url);
    // Opens an existing file by its absolute path.
    bool openFile(const NSString* path);

    // Starts a program (argv[0], looked up in PATH) with the arguments and answers whether it started.
    typedef std::function<bool(const std::vector<std::string>& argv)> Launcher;
    // Replaces the launcher (an empty one restores the default) and answers the previous one.
    static Launcher setLauncher(Launcher launcher);

private:
    static bool launch(const std::vector<std::string>& argv);
};
