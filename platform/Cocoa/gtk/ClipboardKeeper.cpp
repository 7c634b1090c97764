// PelmClipboardKeeper: keeps what a program put on the general pasteboard on the desktop's clipboard
// after that program has ended, as the clipboard tools of X11 do. It reads the items from standard
// input (for each: the pasteboard type, a line; the length in bytes, a line; the bytes), takes the
// clipboard of the display, writes "ready" on standard output (or "failed: <reason>") and serves the
// items until another program takes the clipboard or the display goes.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "ClipboardTypes.h"

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

bool ReadItems(Items* items)
{
    std::string type, length;
    while (std::getline(std::cin, type)) {
        if (!std::getline(std::cin, length))
            return false;
        char* end = nullptr;
        const unsigned long long size = std::strtoull(length.c_str(), &end, 10);
        if (length.empty() || *end != '\0' || size > CocoaGtk::MostClipboardBytes)
            return false;
        std::string bytes(size, '\0');
        if (size > 0 && !std::cin.read(bytes.data(), std::streamsize(size)))
            return false;
        items->emplace_back(type, std::move(bytes));
    }
    return true;
}

int Answer(const std::string& line, int status)
{
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    ::close(STDOUT_FILENO);
    return status;
}

}  // namespace

int main()
{
    Items items;
    if (!ReadItems(&items))
        return Answer("failed: the items to keep could not be read", 2);
    if (!gtk_init_check())
        return Answer("failed: the display cannot be opened", 1);
    GdkDisplay* display = gdk_display_get_default();
    GdkClipboard* clipboard = gdk_display_get_clipboard(display);
    std::vector<GdkContentProvider*> providers;
    for (const auto& [type, bytes] : items) {
        const char* mime = CocoaGtk::MimeTypeOfPasteboardType(type);
        if (!mime)
            continue;
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        providers.push_back(gdk_content_provider_new_for_bytes(mime, data));
        g_bytes_unref(data);
    }
    if (providers.empty())
        return Answer("failed: nothing the desktop's clipboard takes", 1);
    GdkContentProvider* all = gdk_content_provider_new_union(providers.data(), providers.size());
    const bool claimed = gdk_clipboard_set_content(clipboard, all);
    g_object_unref(all);
    gdk_display_sync(display);
    if (!claimed || !gdk_clipboard_is_local(clipboard))
        return Answer("failed: the clipboard of the display could not be taken", 1);

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(clipboard, "changed", G_CALLBACK(+[](GdkClipboard* board, gpointer loop) {
                         if (!gdk_clipboard_is_local(board))
                             g_main_loop_quit(static_cast<GMainLoop*>(loop));
                     }),
                     loop);
    g_signal_connect(display, "closed", G_CALLBACK(+[](GdkDisplay*, gboolean, gpointer loop) {
                         g_main_loop_quit(static_cast<GMainLoop*>(loop));
                     }),
                     loop);
    Answer("ready", 0);
    g_main_loop_run(loop);
    g_main_loop_unref(loop);
    return 0;
}
