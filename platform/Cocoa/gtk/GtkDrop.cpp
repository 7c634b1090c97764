// Files and text dropped from other programs onto views: GtkDropTarget of GdkFileList and strings on
// the canvas, the files as file URLs or the text on a drag pasteboard, the layer's window finding the
// destination; and drags out of a window through the canvas's drag source.
// Only local files are taken; names are used as given, never through a shell.
#include "GtkBackend.h"

#include <cstdio>
#include <cstring>

#include "Cocoa/NSPasteboard.h"

namespace CocoaGtk {

namespace {

// No drop carries more files than this.
constexpr size_t MostFiles = 4096;
// Nor more text than the clipboard takes from another program.
constexpr size_t MostDroppedTextBytes = (size_t(1) << 28) + (1 << 20);

bool IsLocal(GFile* file)
{
    char* uri = g_file_get_uri(file);
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    g_free(uri);
    if (!parsed)
        return false;
    const char* host = g_uri_get_host(parsed);
    const bool local = g_strcmp0(g_uri_get_scheme(parsed), "file") == 0 &&
                       (!host || !*host || g_ascii_strcasecmp(host, "localhost") == 0);
    g_uri_unref(parsed);
    return local;
}

}  // namespace

std::vector<std::string> DroppedPaths(const GValue* value)
{
    std::vector<std::string> paths;
    if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST))
        return paths;
    auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
    GSList* files = list ? gdk_file_list_get_files(list) : nullptr;
    size_t refused = 0;
    for (GSList* each = files; each; each = each->next) {
        auto* file = static_cast<GFile*>(each->data);
        char* path = IsLocal(file) ? g_file_get_path(file) : nullptr;
        if (!path || paths.size() >= MostFiles) {
            ++refused;
        } else {
            paths.emplace_back(path);
        }
        g_free(path);
    }
    g_slist_free(files);
    if (refused > 0)
        std::fprintf(stderr, "a drop held %zu files that are not local or beyond %zu files: left out\n", refused,
                     MostFiles);
    return paths;
}

namespace {

NSDragOperation SourceMask(GdkDragAction actions)
{
    NSDragOperation mask = NSDragOperationNone;
    if (actions & GDK_ACTION_COPY)
        mask |= NSDragOperationCopy | NSDragOperationGeneric;
    if (actions & GDK_ACTION_MOVE)
        mask |= NSDragOperationMove;
    if (actions & GDK_ACTION_LINK)
        mask |= NSDragOperationLink;
    return mask;
}

GdkDragAction ActionOf(NSDragOperation operation)
{
    if (operation & (NSDragOperationCopy | NSDragOperationGeneric))
        return GDK_ACTION_COPY;
    if (operation & NSDragOperationMove)
        return GDK_ACTION_MOVE;
    if (operation & NSDragOperationLink)
        return GDK_ACTION_LINK;
    return GdkDragAction(0);
}

NSPoint BasePoint(WindowPeer& peer, double x, double y)
{
    return NSMakePoint(x, peer.window->frame().size.height - y);
}

// What the layer learns of the drag: a pasteboard of the files or of the text (none yet: an empty
// one). Text larger than the clipboard takes is refused.
NSRef<NSDraggingInfo> MakeInfo(WindowPeer& peer, const GValue* value, double x, double y, GdkDragAction actions)
{
    NSRef<NSPasteboard> pasteboard = NSMake<NSPasteboard>();
    if (value && G_VALUE_HOLDS(value, G_TYPE_STRING)) {
        const char* text = g_value_get_string(value);
        const size_t length = text ? std::strlen(text) : 0;
        if (length > MostDroppedTextBytes)
            std::fprintf(stderr, "a drop of text larger than %zu bytes: refused\n", MostDroppedTextBytes);
        else if (length > 0)
            pasteboard->setData(NSData::dataWithBytes(text, length), NSPasteboardTypeString);
    } else {
        NSRef<NSMutableArray> urls = NSMutableArray::array();
        for (const std::string& path : DroppedPaths(value))
            urls->addObject(NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.c_str())));
        pasteboard->writeObjects(urls);
    }
    return NSMake<NSDraggingInfo>(pasteboard.get(), peer.window, BasePoint(peer, x, y), SourceMask(actions));
}

}  // namespace

GdkDragAction DragMoved(WindowPeer& peer, const GValue* value, double x, double y, GdkDragAction actions)
{
    if (!peer.window || !value)
        return GdkDragAction(0);  // the files are still on their way: the next motion asks again
    NSAutoreleasePool pool;
    if (!peer.drag)
        peer.drag = MakeInfo(peer, value, x, y, actions);
    peer.drag->setDraggingLocation(BasePoint(peer, x, y));
    NSRef<NSWindow> hold = NSRef<NSWindow>::retain(peer.window);
    return ActionOf(hold->dragMoved(peer.drag.get()) & SourceMask(actions));
}

void DragLeft(WindowPeer& peer)
{
    NSRef<NSDraggingInfo> drag = std::move(peer.drag);
    if (!peer.window || !drag)
        return;
    NSAutoreleasePool pool;
    NSRef<NSWindow> hold = NSRef<NSWindow>::retain(peer.window);
    hold->dragExited(drag.get());
}

bool Dropped(WindowPeer& peer, const GValue* value, double x, double y, GdkDragAction actions)
{
    NSRef<NSDraggingInfo> drag = std::move(peer.drag);
    if (!peer.window)
        return false;
    NSAutoreleasePool pool;
    // The files as they are at the drop.
    drag = MakeInfo(peer, value, x, y, actions);
    NSRef<NSWindow> hold = NSRef<NSWindow>::retain(peer.window);
    return hold->dragDropped(drag.get());
}

namespace {

GdkDragAction TargetActions(GtkDropTarget* target)
{
    GdkDrop* drop = gtk_drop_target_get_current_drop(target);
    return drop ? gdk_drop_get_actions(drop) : GDK_ACTION_COPY;
}

GdkDragAction DragOverTarget(GtkDropTarget* target, double x, double y, gpointer data)
{
    return DragMoved(*static_cast<WindowPeer*>(data), gtk_drop_target_get_value(target), x, y, TargetActions(target));
}

void DragLeftTarget(GtkDropTarget*, gpointer data)
{
    DragLeft(*static_cast<WindowPeer*>(data));
}

gboolean DropReceived(GtkDropTarget* target, const GValue* value, double x, double y, gpointer data)
{
    return Dropped(*static_cast<WindowPeer*>(data), value, x, y, TargetActions(target));
}

}  // namespace

void AttachDropTarget(WindowPeer& peer)
{
    GtkDropTarget* target = gtk_drop_target_new(G_TYPE_INVALID, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    GType types[] = {GDK_TYPE_FILE_LIST, G_TYPE_STRING};  // files first: a file manager's drag also offers text
    gtk_drop_target_set_gtypes(target, types, G_N_ELEMENTS(types));
    gtk_drop_target_set_preload(target, TRUE);  // the files are known while the drag moves
    g_signal_connect(target, "enter", G_CALLBACK(DragOverTarget), &peer);
    g_signal_connect(target, "motion", G_CALLBACK(DragOverTarget), &peer);
    g_signal_connect(target, "leave", G_CALLBACK(DragLeftTarget), &peer);
    g_signal_connect(target, "drop", G_CALLBACK(DropReceived), &peer);
    gtk_widget_add_controller(peer.canvas, GTK_EVENT_CONTROLLER(target));
    AttachDragSource(peer);
}

// --- drags out of a window ------------------------------------------------------------------------
// The canvas carries a drag source that starts nothing by itself: while the layer asks for a drag
// (runDrag, with the button held), the source's next move past the desktop's drag distance starts
// it with the layer's content, and the drag runs as the desktop's drags do.

namespace {

GdkContentProvider* ProviderOf(const NSDisplayBackend::PasteboardItems& items)
{
    std::vector<GdkContentProvider*> providers;
    for (const auto& [type, bytes] : items) {
        if (type == "public.utf8-plain-text") {
            // As a string, which text widgets take, and as the bytes other programs ask for.
            const std::string text(bytes.begin(), bytes.end());
            providers.push_back(gdk_content_provider_new_typed(G_TYPE_STRING, text.c_str()));
        } else if (type == "public.rtf") {
            GBytes* data = g_bytes_new(bytes.data(), bytes.size());
            providers.push_back(gdk_content_provider_new_for_bytes("text/rtf", data));
            g_bytes_unref(data);
        }
    }
    if (providers.empty())
        return nullptr;
    return gdk_content_provider_new_union(providers.data(), providers.size());
}

GdkContentProvider* PrepareDrag(GtkDragSource*, double, double, gpointer data)
{
    auto& peer = *static_cast<WindowPeer*>(data);
    return peer.dragOut.content ? GDK_CONTENT_PROVIDER(g_object_ref(peer.dragOut.content)) : nullptr;
}

void DragBegan(GtkDragSource*, GdkDrag*, gpointer data)
{
    static_cast<WindowPeer*>(data)->dragOut.started = true;
}

void DragEnded(GtkDragSource*, GdkDrag* drag, gboolean, gpointer data)
{
    auto& out = static_cast<WindowPeer*>(data)->dragOut;
    out.action = gdk_drag_get_selected_action(drag);
    out.ended = true;
}

}  // namespace

void AttachDragSource(WindowPeer& peer)
{
    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(source), GTK_PHASE_CAPTURE);
    g_signal_connect(source, "prepare", G_CALLBACK(PrepareDrag), &peer);
    g_signal_connect(source, "drag-begin", G_CALLBACK(DragBegan), &peer);
    g_signal_connect(source, "drag-end", G_CALLBACK(DragEnded), &peer);
    gtk_widget_add_controller(peer.canvas, GTK_EVENT_CONTROLLER(source));
}

NSUInteger Backend::runDrag(NSWindow* window, const PasteboardItems& items, NSUInteger mask, NSPoint)
{
    WindowPeer* peer = peerOf(window);
    if (!peer || !peer->canvas || peer->dragOut.content || (mask & (NSDragOperationCopy | NSDragOperationGeneric | NSDragOperationMove)) == 0)
        return 0;
    peer->dragOut = {};
    peer->dragOut.content = ProviderOf(items);
    if (!peer->dragOut.content)
        return 0;
    // Until the drag ends, or the button is let go before it started, or the display goes away; a
    // minute at most.
    const gint64 until = g_get_monotonic_time() + 60 * G_USEC_PER_SEC;
    while (!peer->dragOut.ended && (peer->dragOut.started || (peer->buttons & GDK_BUTTON1_MASK)) &&
           !connectionLost() && g_get_monotonic_time() < until)
        g_main_context_iteration(nullptr, TRUE);
    g_clear_object(&peer->dragOut.content);
    const GdkDragAction action = peer->dragOut.ended ? peer->dragOut.action : GdkDragAction(0);
    // The drag took the button's release from the canvas.
    if (peer->dragOut.started)
        peer->buttons &= ~GDK_BUTTON1_MASK;
    peer->dragOut = {};
    const NSUInteger done = SourceMask(action);
    return done & mask;
}

}  // namespace CocoaGtk

// For the display tests: files (URIs) dragged over the window's canvas point (x, y from its top left)
// and dropped there, through the same steps as a drop from a file manager. Answers whether the
// window took the drop; 'operation' gets the GDK action answered while the drag moved.
extern "C" __attribute__((visibility("default"))) bool PelmCocoaGtkDropForTesting(NSWindow* window,
                                                                                  const char* const* uris,
                                                                                  size_t count, double x, double y,
                                                                                  int* operation)
{
    CocoaGtk::Backend* backend = CocoaGtk::Backend::instance();
    CocoaGtk::WindowPeer* peer = backend ? backend->peerOf(window) : nullptr;
    if (!peer)
        return false;
    std::vector<GFile*> files;
    for (size_t i = 0; i < count; ++i)
        files.push_back(g_file_new_for_uri(uris[i]));
    GValue value = G_VALUE_INIT;
    g_value_init(&value, GDK_TYPE_FILE_LIST);
    g_value_take_boxed(&value, gdk_file_list_new_from_array(files.data(), files.size()));
    for (GFile* file : files)
        g_object_unref(file);
    const GdkDragAction actions = GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE);
    CocoaGtk::DragMoved(*peer, &value, x, y, actions);
    const GdkDragAction answered = CocoaGtk::DragMoved(*peer, &value, x, y, actions);
    if (operation)
        *operation = answered;
    const bool taken = CocoaGtk::Dropped(*peer, &value, x, y, actions);
    g_value_unset(&value);
    return taken;
}
