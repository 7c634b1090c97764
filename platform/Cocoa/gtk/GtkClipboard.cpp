// The general pasteboard on the desktop's clipboard (GdkClipboard): what the application writes is
// offered to other programs; what another program offers is read, within bounds, when asked for.
#include "GtkBackend.h"

#include "ClipboardTypes.h"

#include <cstdio>
#include <cstring>

namespace CocoaGtk {

namespace {

constexpr gsize MostBytes = MostClipboardBytes;

}  // namespace

// Runs the main context until the flag is set or the seconds pass.
bool WaitForFlag(const bool& done, double seconds)
{
    bool late = false;
    GSource* timeout = g_timeout_source_new(static_cast<guint>(seconds * 1000));
    g_source_set_callback(
        timeout, [](gpointer late) -> gboolean { *static_cast<bool*>(late) = true; return G_SOURCE_REMOVE; }, &late,
        nullptr);
    g_source_attach(timeout, nullptr);
    while (!done && !late)
        g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);
    return done;
}

namespace {

// One read of the clipboard. It lives on the heap: a read given up (its owner too slow to answer)
// is cancelled, and its answer, which still comes later, is dropped by its callback, which frees it.
struct Reading {
    bool done = false;
    bool abandoned = false;
    GInputStream* stream = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    ~Reading()
    {
        if (stream)
            g_object_unref(stream);
        g_object_unref(cancellable);
    }
};

// The bytes of one MIME type of the clipboard; false when it cannot be read in time or is too big.
bool ReadType(GdkClipboard* clipboard, const char* mime, std::vector<uint8_t>* bytes)
{
    auto* reading = new Reading;
    const char* mimes[] = {mime, nullptr};
    gdk_clipboard_read_async(
        clipboard, mimes, G_PRIORITY_DEFAULT, reading->cancellable,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto* reading = static_cast<Reading*>(data);
            reading->stream = gdk_clipboard_read_finish(GDK_CLIPBOARD(source), result, nullptr, nullptr);
            reading->done = true;
            if (reading->abandoned)
                delete reading;
        },
        reading);
    if (!WaitForFlag(reading->done, 2)) {
        reading->abandoned = true;
        g_cancellable_cancel(reading->cancellable);
        return false;
    }
    GInputStream* stream = reading->stream;
    reading->stream = nullptr;
    delete reading;
    if (!stream)
        return false;
    bytes->clear();
    bool fits = true;
    guint8 chunk[65536];
    for (;;) {
        const gssize got = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
        if (got <= 0)
            break;
        if (bytes->size() + static_cast<gsize>(got) > MostBytes) {
            fits = false;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    g_input_stream_close(stream, nullptr, nullptr);
    g_object_unref(stream);
    if (!fits)
        std::fprintf(stderr, "the clipboard's %s is larger than %zu bytes: refused\n", mime, static_cast<size_t>(MostBytes));
    return fits;
}

}  // namespace

// The application's writes are offered once the loop has handled what is pending, as one claim:
// a clear followed by a write (clearContents, setString) must not claim the clipboard twice. Two
// claims in the same millisecond of the X server let GDK take the report of the first (an empty
// clipboard) for another program's claim after the second, and drop what it offers.
void Backend::pasteboardWritten(const PasteboardItems& items)
{
    pendingClipboard = items;
    if (clipboardSource)
        return;
    clipboardSource = g_idle_add_full(
        G_PRIORITY_HIGH_IDLE,
        [](gpointer data) -> gboolean {
            static_cast<Backend*>(data)->offerClipboard();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void Backend::offerClipboard()
{
    if (clipboardSource)
        g_source_remove(clipboardSource);
    clipboardSource = 0;
    GdkClipboard* clipboard = gdk_display_get_clipboard(gdkDisplay);
    std::vector<GdkContentProvider*> providers;
    for (const auto& [type, bytes] : pendingClipboard)
        for (const ClipboardTypeName& name : ClipboardTypes)
            if (type == name.pasteboard) {
                GBytes* data = g_bytes_new(bytes.data(), bytes.size());
                providers.push_back(gdk_content_provider_new_for_bytes(name.mime, data));
                g_bytes_unref(data);
            }
    pendingClipboard.clear();
    if (providers.empty()) {
        gdk_clipboard_set_content(clipboard, nullptr);
        return;
    }
    GdkContentProvider* all = gdk_content_provider_new_union(providers.data(), providers.size());
    gdk_clipboard_set_content(clipboard, all);
    g_object_unref(all);
}

bool Backend::pasteboardRead(PasteboardItems* items)
{
    GdkClipboard* clipboard = gdk_display_get_clipboard(gdkDisplay);
    if (clipboardSource || gdk_clipboard_is_local(clipboard))
        return false;  // the application's own (its offer may still wait for the loop)
    // The clipboard's formats come from its owner after the connection opens: the first read waits
    // for them a little.
    static bool asked = false;
    if (!asked) {
        asked = true;
        bool changed = false;
        const gulong handler = g_signal_connect(clipboard, "changed", G_CALLBACK(+[](GdkClipboard*, gpointer flag) {
                                                    *static_cast<bool*>(flag) = true;
                                                }),
                                                &changed);
        if (gdk_content_formats_get_mime_types(gdk_clipboard_get_formats(clipboard), nullptr) == nullptr)
            WaitForFlag(changed, 0.5);
        g_signal_handler_disconnect(clipboard, handler);
    }
    // The formats are held: the clipboard may change while a type is read.
    GdkContentFormats* formats = gdk_content_formats_ref(gdk_clipboard_get_formats(clipboard));
    items->clear();
    for (const ClipboardTypeName& name : ClipboardTypes) {
        if (!gdk_content_formats_contain_mime_type(formats, name.mime))
            continue;
        std::vector<uint8_t> bytes;
        if (ReadType(clipboard, name.mime, &bytes))
            items->emplace_back(name.pasteboard, std::move(bytes));
    }
    gdk_content_formats_unref(formats);
    return !items->empty();
}

}  // namespace CocoaGtk
