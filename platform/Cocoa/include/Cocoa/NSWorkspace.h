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

    // The desktop entry (a file URL of its ".desktop" file) of the application the desktop's MIME
    // associations name by default for the URL: for a file URL by the file's type (guessed from its
    // name when it does not exist yet), for any other URL by its scheme ("x-scheme-handler/mailto").
    // Null when the desktop names none.
    NSRef<NSURL> URLForApplicationToOpenURL(const NSURL* url);
    // The name a desktop entry (a file URL of its ".desktop" file) gives its application
    // ("LibreOffice Writer"); null when the entry cannot be read or names none.
    static NSRef<NSString> applicationName(const NSURL* applicationURL);
    // Starts the application of a desktop entry with the URLs: its command line becomes an argument
    // vector (%f and %F give file paths, %u and %U URIs, "%%" a percent sign; other codes are
    // dropped), started without a shell. False for a missing or unreadable entry, for no URLs and
    // when the program cannot be started. Files are passed as absolute paths, so none reads as an
    // option.
    bool openURLs(const std::vector<const NSURL*>& urls, const NSURL* applicationURL);
    // The argument vector openURLs starts for the entry's command line (its "Exec" value).
    static std::vector<std::string> applicationArguments(const std::string& commandLine,
                                                         const std::vector<const NSURL*>& urls);

    // Starts a program (argv[0], looked up in PATH) with the arguments and answers whether it started.
    typedef std::function<bool(const std::vector<std::string>& argv)> Launcher;
    // Replaces the launcher (an empty one restores the default) and answers the previous one.
    static Launcher setLauncher(Launcher launcher);

private:
    static bool launch(const std::vector<std::string>& argv);
};
