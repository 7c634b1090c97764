// PelmClipboardKeeper: keeps what a program put on the general pasteboard on the desktop's clipboard
// after that program has ended, as the clipboard tools of X11 do. It reads the items from standard
// input (for each: the pasteboard type, a line; the length in bytes, a line; the bytes), takes the
// clipboard of the display, writes "ready" on standard output (or "failed: <reason>") and serves the
// items until another program takes the clipboard or the display goes.
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <X11/extensions/Xfixes.h>
#include <gdk/x11/gdkx.h>
#endif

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

// Why the keeper is still running. When another program takes the clipboard, the toolkit at once
// asks the new owner what it offers (once for the clearing of the keeper's ownership, once for the
// server's notice of the new owner). The owner writes its answer onto a window of the keeper's: if
// the keeper had gone by then, the owner's write would fail, and owners that end on an X error
// (xclip) would end and leave the clipboard empty. So the keeper goes once each question has been
// answered, or refused, or the new owner has left without answering; an owner that never answers
// is given up on after a while.
struct CKeeping {
    GMainLoop* loop = nullptr;
    unsigned long clipboardAtom = 0;
    unsigned long targetsAtom = 0;
    int ownerNoticeType = -1;
    bool lost = false;
    int asked = 0;
    int answered = 0;
    guint giveUp = 0;
};

constexpr guint SecondsForTheNewOwnersAnswers = 30;

void GoWhenAnswered(CKeeping* keeping)
{
    if (keeping->lost && keeping->answered >= keeping->asked)
        g_main_loop_quit(keeping->loop);
}

void ClipboardChanged(GdkClipboard* board, CKeeping* keeping)
{
    if (gdk_clipboard_is_local(board))
        return;
    if (!keeping->lost) {
        keeping->lost = true;
        keeping->giveUp = g_timeout_add_seconds(SecondsForTheNewOwnersAnswers, +[](gpointer data) {
            g_main_loop_quit(static_cast<CKeeping*>(data)->loop);
            static_cast<CKeeping*>(data)->giveUp = 0;
            return G_SOURCE_REMOVE;
        }, keeping);
    }
#ifdef GDK_WINDOWING_X11
    // The toolkit clears what it knows of the clipboard's formats each time it asks anew.
    gsize types = 0, mimes = 0;
    GdkContentFormats* formats = gdk_clipboard_get_formats(board);
    gdk_content_formats_get_gtypes(formats, &types);
    gdk_content_formats_get_mime_types(formats, &mimes);
    if (keeping->targetsAtom != 0 && types == 0 && mimes == 0)
        ++keeping->asked;
#endif
    GoWhenAnswered(keeping);
}

#ifdef GDK_WINDOWING_X11
gboolean SeenByTheKeeper(GdkX11Display*, const XEvent* event, CKeeping* keeping)
{
    if (keeping->lost && event->type == SelectionNotify && event->xselection.selection == keeping->clipboardAtom &&
        event->xselection.target == keeping->targetsAtom) {
        ++keeping->answered;
        GoWhenAnswered(keeping);
    }
    if (keeping->lost && event->type == keeping->ownerNoticeType) {
        const auto* notice = reinterpret_cast<const XFixesSelectionNotifyEvent*>(event);
        if (notice->selection == keeping->clipboardAtom && notice->owner == None)
            g_main_loop_quit(keeping->loop);
    }
    return FALSE;
}
#endif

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

    CKeeping keeping;
    keeping.loop = g_main_loop_new(nullptr, FALSE);
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_DISPLAY(display)) {
        keeping.clipboardAtom = gdk_x11_get_xatom_by_name_for_display(display, "CLIPBOARD");
        keeping.targetsAtom = gdk_x11_get_xatom_by_name_for_display(display, "TARGETS");
        int opcode = 0, events = 0, errors = 0;
        if (XQueryExtension(gdk_x11_display_get_xdisplay(display), "XFIXES", &opcode, &events, &errors))
            keeping.ownerNoticeType = events + XFixesSelectionNotify;
        g_signal_connect(display, "xevent", G_CALLBACK(SeenByTheKeeper), &keeping);
    }
#endif
    g_signal_connect(clipboard, "changed", G_CALLBACK(ClipboardChanged), &keeping);
    g_signal_connect(display, "closed", G_CALLBACK(+[](GdkDisplay*, gboolean, gpointer loop) {
                         g_main_loop_quit(static_cast<GMainLoop*>(loop));
                     }),
                     keeping.loop);
    Answer("ready", 0);
    g_main_loop_run(keeping.loop);
    if (keeping.giveUp != 0)
        g_source_remove(keeping.giveUp);
    g_main_loop_unref(keeping.loop);
    return 0;
}
