// The GTK 4 display backend: connection, the main loop's wait, screens and cursors.
#include "GtkBackend.h"

#include <gdk/x11/gdkx.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Cocoa/NSData.h"
#include "Cocoa/NSImage.h"
#include "CoreGraphics/CGContext.h"

namespace CocoaGtk {

Backend* Backend::self = nullptr;

namespace {

// Set when the display's connection is gone; read by the main loop's wait.
std::atomic<bool> displayGone{false};

// Xlib reports a lost connection to the IO error handler and then to the display's exit handler;
// both only note it and return (libX11 1.7 on lets the exit handler return: the call that found the
// connection gone returns, and later calls on it do nothing). The application learns it from the
// main loop, outside the library's calls.
int ConnectionLost(Display*)
{
    displayGone = true;
    return 0;
}

void ConnectionLostExit(Display*, void*)
{
    displayGone = true;
}

}  // namespace

Backend::Backend()
{
    self = this;
    gdkDisplay = gdk_display_get_default();
    // A display that goes away ends the application as a quit does (displayLost).
    g_signal_connect(gdkDisplay, "closed", G_CALLBACK(+[](GdkDisplay*, gboolean, gpointer) { displayGone = true; }),
                     nullptr);
    if (GDK_IS_X11_DISPLAY(gdkDisplay)) {
        XSetIOErrorHandler(ConnectionLost);
        XSetIOErrorExitHandler(gdk_x11_display_get_xdisplay(gdkDisplay), ConnectionLostExit, nullptr);
        g_signal_connect(gdkDisplay, "xevent", G_CALLBACK(+[](GdkX11Display*, gpointer event, gpointer) -> gboolean {
                             const auto* x = static_cast<const XEvent*>(event);
                             if (x->type == ConfigureNotify && self)
                                 self->windowMoved(x->xconfigure.window);
                             return FALSE;  // GDK handles it as well
                         }),
                         nullptr);
    }
}

// The layer goes on headless, so that nothing reaches the lost connection any more. Nobody can
// answer what the display showed: every open question ends as the user's Cancel, and every modal
// run stops, so that the loops waiting for them return. Then the application quits as the user
// would make it (terminate: — its observers keep what the user made; an application that handles
// the quit itself goes on from those loops to its own end).
void Backend::displayLost()
{
    static bool told = false;
    if (told)
        return;
    told = true;
    std::fprintf(stderr, "the display closed: quitting\n");
    std::fflush(stderr);
    if (NSCurrentDisplay() == this)
        NSSetCurrentDisplay(nullptr);
    endQuestions();
    NSApp->abortModalSessions();
    NSApp->terminate(nullptr);
}

bool Backend::endQuestions()
{
    std::map<const void*, std::function<void()>> questions;
    questions.swap(openQuestions);
    for (auto& [question, cancel] : questions)
        cancel();
    return !questions.empty();
}

void Backend::questionAsked(const void* question, std::function<void()> cancel)
{
    openQuestions[question] = std::move(cancel);
}

void Backend::questionAnswered(const void* question)
{
    openQuestions.erase(question);
}

bool Backend::connectionLost()
{
    return displayGone;
}

Backend::~Backend()
{
    self = nullptr;
}

// One iteration of GLib's main context: it sleeps in poll() until the display's input, a wake-up or
// the timeout, so an idle application uses no processor time.
void Backend::waitForInput(NSTimeInterval seconds)
{
    if (displayGone) {
        displayLost();
        return;
    }
    GMainContext* context = g_main_context_default();
    refreshMenuStates();
    if (!(seconds > 0)) {
        g_main_context_iteration(context, FALSE);
        return;
    }
    GSource* timeout = nullptr;
    if (std::isfinite(seconds)) {
        const double ms = std::ceil(seconds * 1000.0);
        timeout = g_timeout_source_new(ms >= G_MAXUINT ? G_MAXUINT : static_cast<guint>(ms));
        g_source_set_callback(timeout, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
        g_source_attach(timeout, context);
    }
    g_main_context_iteration(context, TRUE);
    if (timeout) {
        g_source_destroy(timeout);
        g_source_unref(timeout);
    }
    if (displayGone)
        displayLost();
}

void Backend::wake()
{
    g_main_context_wakeup(g_main_context_default());
}

GdkMonitor* Backend::primaryMonitor()
{
    GListModel* monitors = gdk_display_get_monitors(gdkDisplay);
    if (!monitors || g_list_model_get_n_items(monitors) == 0)
        return nullptr;
    auto* monitor = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
    g_object_unref(monitor);  // the list keeps it
    return monitor;
}

NSRect Backend::screenFrame()
{
    GdkMonitor* monitor = primaryMonitor();
    if (!monitor)
        return NSMakeRect(0, 0, 1440, 900);
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    return NSMakeRect(area.x, 0, area.width, area.height);
}

NSRect Backend::screenVisibleFrame()
{
    const NSRect frame = screenFrame();
    GdkMonitor* monitor = primaryMonitor();
    if (!monitor || !GDK_IS_X11_MONITOR(monitor))
        return frame;
    GdkRectangle work;
    gdk_x11_monitor_get_workarea(monitor, &work);
    if (work.width <= 0 || work.height <= 0)
        return frame;
    // From the top-left origin of X to the layer's bottom-left one.
    return NSMakeRect(work.x, frame.size.height - (work.y + work.height), work.width, work.height);
}

CGFloat Backend::screenScale()
{
    GdkMonitor* monitor = primaryMonitor();
    return monitor ? std::max(1, gdk_monitor_get_scale_factor(monitor)) : 1;
}

namespace {

// The picture a cursor shows: its image, or the image file's bytes it was made of (PNG, TIFF or
// PDF, as the named cursors' files are) decoded; null when there is none or it cannot be read.
NSRef<NSImage> CursorPicture(NSCursor* shown)
{
    if (auto* image = dynamic_cast<NSImage*>(shown->image()))
        return NSRef<NSImage>::retain(image);
    if (auto* bytes = dynamic_cast<NSData*>(shown->image())) {
        NSRef<NSImage> decoded = NSMake<NSImage>();
        if (decoded->initWithData(bytes))
            return decoded;
    }
    return nullptr;
}

// A cursor of an image with its hot spot (points from the image's top left), over the named one.
GdkCursor* ImageCursor(NSCursor* shown, GdkCursor* fallback)
{
    NSRef<NSImage> image = CursorPicture(shown);
    CGImageRef picture = image ? image->CGImage() : nullptr;
    if (!picture)
        return nullptr;
    // One pixel a point: a picture drawn finer than that (a PDF's) is scaled down to it.
    const NSSize points = image->size();
    const size_t width = points.width >= 1 ? static_cast<size_t>(std::lround(points.width)) : CGImageGetWidth(picture);
    const size_t height = points.height >= 1 ? static_cast<size_t>(std::lround(points.height)) : CGImageGetHeight(picture);
    if (width == 0 || height == 0 || width > 256 || height > 256)
        return nullptr;  // no cursor is that large
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef port = CGBitmapContextCreate(nullptr, width, height, 8, 0, space,
                                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Little);
    CGColorSpaceRelease(space);
    CGContextDrawImage(port, CGRectMake(0, 0, width, height), picture);
    cairo_surface_flush(cairo_get_target(CGContextGetCairo(port)));
    GBytes* bytes = g_bytes_new(CGBitmapContextGetData(port), CGBitmapContextGetBytesPerRow(port) * height);
    GdkTexture* texture = gdk_memory_texture_new(static_cast<int>(width), static_cast<int>(height),
                                                 GDK_MEMORY_B8G8R8A8_PREMULTIPLIED, bytes,
                                                 CGBitmapContextGetBytesPerRow(port));
    g_bytes_unref(bytes);
    CGContextRelease(port);
    const NSPoint spot = shown->hotSpot();
    GdkCursor* cursor = gdk_cursor_new_from_texture(texture, static_cast<int>(spot.x), static_cast<int>(spot.y), fallback);
    g_object_unref(texture);
    return cursor;
}

}  // namespace

void Backend::cursorChanged(NSCursor* shown)
{
    // The tools set their cursor at every move of the pointer: the one shown already stays.
    if (shown && shown == shownCursor.get() && cursor)
        return;
    shownCursor = NSRef<NSCursor>::retain(shown);
    if (shown && shown->image()) {
        GdkCursor* fallback = gdk_cursor_new_from_name("default", nullptr);
        GdkCursor* made = ImageCursor(shown, fallback);
        g_object_unref(fallback);
        if (made) {
            if (cursor)
                g_object_unref(cursor);
            cursor = made;
            for (auto& [window, peer] : peers)
                applyCursor(*peer);
            return;
        }
    }
    const char* name = "default";
    if (!shown) {
        name = "none";
    } else {
        NSRef<NSString> which = shown->description();
        const std::string text = which ? which->UTF8String() : "";
        if (text == "IBeamCursor")
            name = "text";
        else if (text == "crosshairCursor")
            name = "crosshair";
        else if (text == "resizeLeftRightCursor")
            name = "ew-resize";
        else if (text == "resizeUpDownCursor")
            name = "ns-resize";
        else if (text == "pointingHandCursor")
            name = "pointer";
    }
    if (cursor)
        g_object_unref(cursor);
    cursor = gdk_cursor_new_from_name(name, nullptr);
    for (auto& [window, peer] : peers)
        applyCursor(*peer);
}

void Backend::beep()
{
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_beep(display);
}

bool Backend::themeColor(const char* name, uint32_t* rgb)
{
    // The theme's named colours, as a plain window is styled.
    static GtkWidget* probe = g_object_ref_sink(gtk_window_new());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkStyleContext* style = gtk_widget_get_style_context(probe);
    GdkRGBA color;
    const bool found = gtk_style_context_lookup_color(style, name, &color);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!found)
        return false;
    auto channel = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    *rgb = channel(color.red) << 16 | channel(color.green) << 8 | channel(color.blue);
    return true;
}

void Backend::applyCursor(WindowPeer& peer)
{
    if (peer.canvas)
        gtk_widget_set_cursor(peer.canvas, cursor);
}

namespace {

// Opens the display. When the cairo renderer draws (GSK_RENDERER=cairo) nothing goes through OpenGL,
// and on X11 the opening would otherwise load the whole GL stack to choose its visual: it leaves GL
// out. GDK reads its debug flags as the display opens; the environment is put back afterwards.
bool OpenDisplay()
{
    const char* renderer = std::getenv("GSK_RENDERER");
    if (renderer == nullptr || g_ascii_strcasecmp(renderer, "cairo") != 0)
        return gtk_init_check();
    const char* flags = std::getenv("GDK_DEBUG");
    const std::string before = flags ? flags : "";
    ::setenv("GDK_DEBUG", (before.empty() ? std::string("gl-disable") : before + ",gl-disable").c_str(), 1);
    const bool opened = gtk_init_check();
    if (flags)
        ::setenv("GDK_DEBUG", before.c_str(), 1);
    else
        ::unsetenv("GDK_DEBUG");
    return opened;
}

}  // namespace

}  // namespace CocoaGtk

// The entry libCocoa looks for: opens the display, or answers null with the reason.
extern "C" __attribute__((visibility("default"))) NSDisplayBackend* PelmCocoaGtkConnect(char* reason, size_t size)
{
    // The desktop knows the program by its name (recent files, window classes).
    if (!g_get_prgname())
        g_set_prgname(program_invocation_short_name);
    if (!CocoaGtk::OpenDisplay()) {
        const char* name = std::getenv("DISPLAY");
        std::snprintf(reason, size, "cannot open the display %s", name && *name ? name : "(Wayland)");
        return nullptr;
    }
    return new CocoaGtk::Backend;  // lives as long as the process
}
