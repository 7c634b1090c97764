// The desktop's default applications, found through GIO's MIME associations, and opening URLs with
// a chosen application's command line, started with an argument vector.
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include "Cocoa/NSWorkspace.h"

namespace {

// Finds the desktop's default application for a URL and turns an application's Exec line into
// arguments that launch can start. An application travels as the file URL of its desktop entry:
// URLForApplicationToOpenURL yields one, and applicationName and openURLs load the entry again
// from its path. openURLs checks its input, expands the Exec line through applicationArguments and
// hands the result to launch. The two holder types release what GLib gives away, on whichever path
// a function returns.
template <typename T>
struct CGObject {
    explicit CGObject(T* object) : object(object) {}
    ~CGObject()
    {
        if (object)
            g_object_unref(object);
    }
    // Two holders of one pointer would release it twice, so copying is off.
    CGObject(const CGObject&) = delete;
    CGObject& operator=(const CGObject&) = delete;
    T* object;
};

struct CGString {
    explicit CGString(gchar* text) : text(text) {}
    // g_free accepts null, so this needs no test of its own.
    ~CGString() { g_free(text); }
    CGString(const CGString&) = delete;
    CGString& operator=(const CGString&) = delete;
    gchar* text;
};

// The application's desktop entry as a file URL.
NSRef<NSURL> EntryURL(GAppInfo* info)
{
    // The caller keeps ownership of info, and the filename read below belongs to info as well, so
    // info must outlive this call.
    if (!info || !G_IS_DESKTOP_APP_INFO(info))
        return nullptr;
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!file || file[0] != '/')
        return nullptr;
    return NSURL::fileURLWithPath(NSString::stringWithUTF8String(file));
}

std::string PathOf(const NSURL* url)
{
    NSRef<NSString> path = url->path();
    return path ? path->utf8() : std::string();
}

std::string UriOf(const NSURL* url)
{
    return url->absoluteString() ? url->absoluteString()->utf8() : std::string();
}

// Expands the codes of one argument that does not stand for a list.
std::string ExpandSingle(const std::string& argument, const std::vector<const NSURL*>& urls)
{
    std::string out;
    for (size_t i = 0; i < argument.size(); i++) {
        // A percent sign at the very end has no code after it and stays as text: "50%" comes out
        // as "50%".
        if (argument[i] != '%' || i + 1 == argument.size()) {
            out += argument[i];
            continue;
        }
        const char code = argument[++i];
        if (code == '%')
            out += '%';
        else if ((code == 'f' || code == 'F') && !urls.empty())
            out += urls[0]->isFileURL() ? PathOf(urls[0]) : UriOf(urls[0]);
        else if ((code == 'u' || code == 'U') && !urls.empty())
            out += UriOf(urls[0]);
    }
    return out;
}

}  // namespace

NSRef<NSURL> NSWorkspace::URLForApplicationToOpenURL(const NSURL* url)
{
    if (!url || !url->scheme())
        return nullptr;
    if (!url->isFileURL()) {
        // A web or other non-file URL is matched by its scheme alone; its path plays no part.
        CGObject<GAppInfo> info(g_app_info_get_default_for_uri_scheme(url->scheme()->utf8().c_str()));
        return EntryURL(info.object);
    }
    const std::string path = PathOf(url);
    if (path.empty())
        return nullptr;
    // With no data passed, GIO judges by the name alone and the file is not opened.
    CGString type(g_content_type_guess(path.c_str(), nullptr, 0, nullptr));
    if (!type.text)
        return nullptr;
    // FALSE also admits applications that take only local paths and no URIs.
    CGObject<GAppInfo> info(g_app_info_get_default_for_type(type.text, FALSE));
    return EntryURL(info.object);
}

NSRef<NSString> NSWorkspace::applicationName(const NSURL* applicationURL)
{
    if (!applicationURL || !applicationURL->isFileURL())
        return nullptr;
    const std::string path = PathOf(applicationURL);
    CGObject<GDesktopAppInfo> info(path.empty() ? nullptr : g_desktop_app_info_new_from_filename(path.c_str()));
    const char* name = info.object ? g_app_info_get_name(G_APP_INFO(info.object)) : nullptr;
    return name && *name ? NSString::stringWithUTF8String(name) : nullptr;
}

std::vector<std::string> NSWorkspace::applicationArguments(const std::string& commandLine,
                                                           const std::vector<const NSURL*>& urls)
{
    std::vector<std::string> argv;
    gchar** parsed = nullptr;
    // Splits by shell quoting rules without running a shell, so variables and wildcards stay plain
    // text. Unbalanced quotes or an empty line fail and give an empty vector, which openURLs
    // treats as failure.
    if (!g_shell_parse_argv(commandLine.c_str(), nullptr, &parsed, nullptr))
        return argv;
    for (gchar** part = parsed; *part; part++) {
        const std::string argument(*part);
        // A list code that stands alone grows into one argument per URL: "app %F" with /a and /b
        // gives app, /a, /b, and with no URLs just app.
        if (argument == "%F" || argument == "%U") {
            for (const NSURL* url : urls)
                argv.push_back(argument == "%F" && url->isFileURL() ? PathOf(url) : UriOf(url));
        } else if (argument == "%f" || argument == "%u") {
            if (!urls.empty())
                argv.push_back(ExpandSingle(argument, urls));
        } else if (argument.size() == 2 && argument[0] == '%') {
            // A code of its own (%i, %c, %k and the deprecated ones) is dropped with its argument.
            if (argument[1] == '%')
                argv.push_back("%");
        } else {
            argv.push_back(ExpandSingle(argument, urls));
        }
    }
    g_strfreev(parsed);
    return argv;
}

bool NSWorkspace::openURLs(const std::vector<const NSURL*>& urls, const NSURL* applicationURL)
{
    if (urls.empty() || !applicationURL || !applicationURL->isFileURL())
        return false;
    for (const NSURL* url : urls) {
        // Checked for all URLs before anything starts, because the expansion below dereferences
        // each of them.
        if (!url || (url->isFileURL() && PathOf(url).empty()))
            return false;
    }
    CGObject<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(PathOf(applicationURL).c_str()));
    if (!info.object)
        return false;
    // The raw Exec value, its field codes still in place; the string is newly allocated, hence the
    // holder.
    CGString exec(g_desktop_app_info_get_string(info.object, "Exec"));
    if (!exec.text)
        return false;
    const std::vector<std::string> argv = applicationArguments(exec.text, urls);
    if (argv.empty())
        return false;
    return launch(argv);
}
