// Windows as GTK toplevels: frame, title, visibility, key state, the close box, and the canvas that
// shows the window's backing store.
#include "GtkBackend.h"

#include <gdk/x11/gdkx.h>

#include <algorithm>
#include <cmath>

#include "CoreGraphics/CGContext.h"

namespace CocoaGtk {

namespace {

// Paints the backing store (pixels at the window's scale) over a white page.
void DrawCanvas(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    CGContextRef port = peer->window ? peer->window->backingContext() : nullptr;
    if (!port)
        return;
    cairo_surface_flush(cairo_get_target(CGContextGetCairo(port)));
    cairo_surface_t* store = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(CGBitmapContextGetData(port)), CAIRO_FORMAT_ARGB32,
        static_cast<int>(CGBitmapContextGetWidth(port)), static_cast<int>(CGBitmapContextGetHeight(port)),
        static_cast<int>(CGBitmapContextGetBytesPerRow(port)));
    const double scale = peer->window->backingScaleFactor();
    cairo_surface_set_device_scale(store, scale, scale);
    cairo_set_source_surface(cr, store, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(store);
}

// The user resized the window: the layer's window follows, its top edge staying where it is.
void CanvasResized(GtkDrawingArea*, int width, int height, gpointer data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    if (!peer->window || peer->applying)
        return;
    const NSRect frame = peer->window->frame();
    if (frame.size.width == width && frame.size.height == height)
        return;
    peer->applying = true;
    peer->window->setFrame(NSMakeRect(frame.origin.x, CGRectGetMaxY(frame) - height, width, height), true);
    peer->applying = false;
    gtk_widget_queue_draw(peer->canvas);
}

gboolean CloseRequested(GtkWindow*, gpointer data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    if (peer->window) {
        NSRef<NSWindow> hold = NSRef<NSWindow>::retain(peer->window);
        hold->performClose(nullptr);
    }
    return TRUE;  // the layer hides or keeps the window itself
}

void ActiveChanged(GObject* object, GParamSpec*, gpointer data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    if (!peer->window || !gtk_window_is_active(GTK_WINDOW(object)) || peer->applying)
        return;
    peer->applying = true;
    peer->window->makeKeyWindow();
    peer->window->makeMainWindow();
    peer->applying = false;
}

// The tool tip of the deepest view under the pointer that has one there (a tip rectangle or the
// view's own tip); the tip keeps showing only while the pointer stays over its rectangle.
gboolean QueryToolTip(GtkWidget*, int x, int y, gboolean, GtkTooltip* tooltip, gpointer data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    NSView* content = peer->window ? peer->window->contentView() : nullptr;
    if (!content)
        return FALSE;
    const CGFloat height = peer->window->frame().size.height;
    const NSPoint base = NSMakePoint(x, height - y);
    for (NSView* view = content->hitTest(base); view; view = view->superview()) {
        NSRect area = NSZeroRect;
        NSRef<NSString> tip = view->toolTipAtPoint(view->convertPointFromView(base, nullptr), &area);
        if (!tip || tip->length() == 0)
            continue;
        gtk_tooltip_set_text(tooltip, tip->UTF8String());
        const NSRect shown = NSIntersectionRect(view->convertRectToView(area, nullptr), content->frame());
        const GdkRectangle widget = {static_cast<int>(shown.origin.x),
                                     static_cast<int>(height - shown.origin.y - shown.size.height),
                                     static_cast<int>(shown.size.width), static_cast<int>(shown.size.height)};
        gtk_tooltip_set_tip_area(tooltip, &widget);
        return TRUE;
    }
    return FALSE;
}

void Mapped(GtkWidget*, gpointer data)
{
    auto* peer = static_cast<WindowPeer*>(data);
    if (Backend* backend = Backend::instance(); backend && peer->window)
        backend->windowChanged(peer->window, NSDisplayWindowChange::Frame);
}

}  // namespace

WindowPeer* Backend::peerOf(NSWindow* window)
{
    auto found = peers.find(window);
    return found == peers.end() ? nullptr : found->second;
}

WindowPeer& Backend::makePeer(NSWindow* window)
{
    auto* peer = new WindowPeer;
    peer->window = window;
    peer->toplevel = gtk_window_new();
    // The toplevel owns the peer: it goes when the last signal that could reach it has gone.
    g_object_set_data_full(G_OBJECT(peer->toplevel), "pelm-peer", peer,
                           [](gpointer data) { delete static_cast<WindowPeer*>(data); });
    const NSWindowStyleMask style = window->styleMask();
    GtkWindow* toplevel = GTK_WINDOW(peer->toplevel);
    gtk_window_set_decorated(toplevel, (style & NSTitledWindowMask) != 0);
    gtk_window_set_resizable(toplevel, (style & NSResizableWindowMask) != 0);
    gtk_window_set_deletable(toplevel, (style & NSClosableWindowMask) != 0);
    // A column: the menu bar (when the application has a main menu) over the content.
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_window_set_child(toplevel, column);
    peer->overlay = gtk_overlay_new();
    gtk_widget_set_hexpand(peer->overlay, TRUE);
    gtk_widget_set_vexpand(peer->overlay, TRUE);
    gtk_box_append(GTK_BOX(column), peer->overlay);
    peer->canvas = gtk_drawing_area_new();
    gtk_widget_set_hexpand(peer->canvas, TRUE);
    gtk_widget_set_vexpand(peer->canvas, TRUE);
    gtk_widget_set_focusable(peer->canvas, TRUE);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(peer->canvas), DrawCanvas, peer, nullptr);
    gtk_overlay_set_child(GTK_OVERLAY(peer->overlay), peer->canvas);
    g_signal_connect(peer->canvas, "resize", G_CALLBACK(CanvasResized), peer);
    gtk_widget_set_has_tooltip(peer->canvas, TRUE);
    g_signal_connect(peer->canvas, "query-tooltip", G_CALLBACK(QueryToolTip), peer);
    g_signal_connect(toplevel, "close-request", G_CALLBACK(CloseRequested), peer);
    g_signal_connect(toplevel, "notify::is-active", G_CALLBACK(ActiveChanged), peer);
    g_signal_connect_after(toplevel, "map", G_CALLBACK(Mapped), peer);
    AttachInput(*peer);
    AttachDropTarget(*peer);
    peers[window] = peer;
    attachMenuBar(*peer);
    if (NSView* content = window->contentView())
        attachControls(*peer, content);
    if (NSString* title = window->title())
        gtk_window_set_title(toplevel, title->UTF8String());
    applyFrame(*peer);
    applyCursor(*peer);
    applyParent(*peer);
    return *peer;
}

void Backend::destroyPeer(NSWindow* window)
{
    WindowPeer* peer = peerOf(window);
    if (!peer)
        return;
    peers.erase(window);
    peer->window = nullptr;
    std::vector<NSControl*> shown;
    for (const auto& [control, controlPeer] : controls)
        if (controlPeer->window == peer)
            shown.push_back(control);
    for (NSControl* control : shown)
        removeControl(control);
    if (peer->displaySource)
        g_source_remove(peer->displaySource);
    peer->displaySource = 0;
    DetachInput(*peer);
    gtk_window_destroy(GTK_WINDOW(peer->toplevel));
}

// A sheet is a modal window kept above its parent; a child window is kept above its parent; GTK 4
// has no way to keep a window below another, so a child ordered below is kept above too.
void Backend::applyParent(WindowPeer& peer)
{
    NSWindow* owner = peer.window->sheetParent();
    if (!owner)
        owner = peer.window->parentWindow();
    WindowPeer* parent = owner ? peerOf(owner) : nullptr;
    GtkWindow* toplevel = GTK_WINDOW(peer.toplevel);
    gtk_window_set_transient_for(toplevel, parent ? GTK_WINDOW(parent->toplevel) : nullptr);
    gtk_window_set_modal(toplevel, parent && peer.window->isSheet());
    // Windows attached to this one that were shown before it.
    for (auto& [window, other] : peers)
        if (other != &peer && (window->sheetParent() == peer.window || window->parentWindow() == peer.window) &&
            !gtk_window_get_transient_for(GTK_WINDOW(other->toplevel)))
            applyParent(*other);
}

// Size from the layer's frame; the position too once the toplevel has an X window (GTK 4 leaves
// placement to the window manager, X lets a client ask).
void Backend::applyFrame(WindowPeer& peer)
{
    const NSRect frame = peer.window->frame();
    const NSSize minimum = peer.window->minSize();
    const int width = std::max(1, static_cast<int>(std::lround(frame.size.width)));
    const int height = std::max(1, static_cast<int>(std::lround(frame.size.height)));
    peer.applying = true;
    gtk_drawing_area_set_content_width(GTK_DRAWING_AREA(peer.canvas),
                                       std::max(1, static_cast<int>(std::lround(minimum.width))));
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(peer.canvas),
                                        std::max(1, static_cast<int>(std::lround(minimum.height))));
    const int bar = menuBarHeight(peer);
    gtk_window_set_default_size(GTK_WINDOW(peer.toplevel), width, height + bar);
    GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(peer.toplevel));
    if (surface && GDK_IS_X11_SURFACE(surface) && gtk_widget_get_mapped(peer.toplevel)) {
        const NSRect screen = screenFrame();
        Display* x = GDK_SURFACE_XDISPLAY(surface);
        const int scale = gdk_surface_get_scale_factor(surface);
        const long top = std::lround(screen.size.height - CGRectGetMaxY(frame));
        XMoveResizeWindow(x, GDK_SURFACE_XID(surface), static_cast<int>(std::lround(frame.origin.x)) * scale,
                          static_cast<int>(top - bar) * scale, width * scale, (height + bar) * scale);
        XFlush(x);
    }
    peer.shownFrame = frame;
    peer.applying = false;
}

int Backend::menuBarHeight(WindowPeer& peer)
{
    int bar = 0;
    if (peer.menuBar)
        gtk_widget_measure(peer.menuBar, GTK_ORIENTATION_VERTICAL, -1, nullptr, &bar, nullptr, nullptr);
    return bar;
}

void Backend::windowMoved(unsigned long xid)
{
    for (auto& [window, peer] : peers) {
        GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(peer->toplevel));
        if (!surface || !GDK_IS_X11_SURFACE(surface) || GDK_SURFACE_XID(surface) != xid)
            continue;
        if (peer->applying || !gtk_widget_get_mapped(peer->toplevel))
            return;
        // Where the window stands on the screen: the top left corner of the outermost window
        // holding it (a window manager's frame, else the toplevel itself), which is the place
        // applyFrame asks for; in the layer's points, origin bottom left, below the menu bar.
        Display* x = GDK_SURFACE_XDISPLAY(surface);
        const Window root = DefaultRootWindow(x);
        Window outer = xid;
        for (;;) {
            Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(x, outer, &rootReturn, &parent, &children, &count))
                return;
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            outer = parent;
        }
        int left = 0, top = 0;
        Window child = 0;
        if (!XTranslateCoordinates(x, outer, root, 0, 0, &left, &top, &child))
            return;
        const int scale = std::max(1, gdk_surface_get_scale_factor(surface));
        const NSRect frame = window->frame();
        const NSRect screen = screenFrame();
        const NSPoint origin = NSMakePoint(static_cast<CGFloat>(left) / scale,
                                           screen.size.height - static_cast<CGFloat>(top) / scale - menuBarHeight(*peer) -
                                               frame.size.height);
        if (std::abs(origin.x - frame.origin.x) < 1 && std::abs(origin.y - frame.origin.y) < 1)
            return;
        peer->applying = true;
        window->setFrame(NSMakeRect(origin.x, origin.y, frame.size.width, frame.size.height), false);
        peer->shownFrame = window->frame();
        peer->applying = false;
        return;
    }
}

void Backend::windowChanged(NSWindow* window, NSDisplayWindowChange change)
{
    if (change == NSDisplayWindowChange::Destroyed) {
        destroyPeer(window);
        return;
    }
    WindowPeer* peer = peerOf(window);
    if (!peer) {
        // A toplevel is made when the window is first shown.
        if (change != NSDisplayWindowChange::Visibility || !window->isVisible())
            return;
        peer = &makePeer(window);
    }
    switch (change) {
    case NSDisplayWindowChange::Visibility:
        if (window->isVisible()) {
            if (NSView* content = window->contentView())
                content->setNeedsDisplay(true);
            gtk_window_present(GTK_WINDOW(peer->toplevel));
        } else {
            gtk_widget_set_visible(peer->toplevel, FALSE);
        }
        break;
    case NSDisplayWindowChange::Frame: {
        const bool resized = !CGSizeEqualToSize(window->frame().size, peer->shownFrame.size);
        if (!peer->applying)
            applyFrame(*peer);
        if (resized) {
            // The widgets stand at their distance to the window's top: every control is placed again
            // (those the resize moves follow once more), and the new store is drawn.
            placeControls(*peer);
            if (NSView* content = window->contentView())
                content->setNeedsDisplay(true);
        }
        break;
    }
    case NSDisplayWindowChange::Title:
        gtk_window_set_title(GTK_WINDOW(peer->toplevel), window->title() ? window->title()->UTF8String() : "");
        break;
    case NSDisplayWindowChange::Key:
        if (!peer->applying && window->isVisible())
            gtk_window_present(GTK_WINDOW(peer->toplevel));
        break;
    case NSDisplayWindowChange::Alpha:
        gtk_widget_set_opacity(peer->toplevel, window->alphaValue());
        break;
    case NSDisplayWindowChange::BackingStore:
        gtk_widget_queue_draw(peer->canvas);
        break;
    case NSDisplayWindowChange::Parent:
        applyParent(*peer);
        break;
    case NSDisplayWindowChange::Created:
    case NSDisplayWindowChange::Destroyed:
        break;
    }
}

// Marked views are drawn in one pass once the loop has handled what is pending, as Cocoa displays
// its windows at the end of a run-loop pass.
void Backend::windowNeedsDisplay(NSWindow* window)
{
    WindowPeer* peer = peerOf(window);
    if (!peer || peer->displaySource)
        return;
    peer->displaySource = g_idle_add_full(
        GDK_PRIORITY_REDRAW - 1,
        [](gpointer data) -> gboolean {
            auto* peer = static_cast<WindowPeer*>(data);
            peer->displaySource = 0;
            if (peer->window) {
                NSAutoreleasePool pool;
                NSRef<NSWindow> hold = NSRef<NSWindow>::retain(peer->window);
                hold->displayIfNeeded();
            }
            return G_SOURCE_REMOVE;
        },
        peer, nullptr);
}

void Backend::windowDamaged(NSWindow* window, NSRect)
{
    // GTK 4 redraws a widget whole; the canvas only copies the backing store, where the views drew
    // just their dirty rectangles.
    if (WindowPeer* peer = peerOf(window))
        gtk_widget_queue_draw(peer->canvas);
}

}  // namespace CocoaGtk
