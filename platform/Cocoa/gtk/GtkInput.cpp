// The user's input as the layer's events: pointer, wheel, pinch and keys of a toplevel become
// NSEvents on the application's queue, dispatched by sendEvent as synthesised events are.
//
// One modifier rule holds for the whole system: the physical Ctrl key is Command (shortcuts, key
// equivalents, Command-clicks answer to Ctrl as Linux users expect), Super is Control, Alt is
// Option and Shift is Shift; no key sets two flags.
#include "GtkBackend.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace CocoaGtk {

namespace {

// Key codes of the layer (positions of the keys of a US keyboard) for GDK key values of the base
// level; 0xFFFF for those without one.
struct KeyName {
    guint keyval;
    unsigned short code;
    unichar character;  // the character the layer gives for keys that type none (0: from GDK)
};

constexpr unichar Up = 0xF700, Down = 0xF701, Left = 0xF702, Right = 0xF703, F1 = 0xF704;

const KeyName Keys[] = {
    {GDK_KEY_a, 0, 0}, {GDK_KEY_s, 1, 0}, {GDK_KEY_d, 2, 0}, {GDK_KEY_f, 3, 0}, {GDK_KEY_h, 4, 0},
    {GDK_KEY_g, 5, 0}, {GDK_KEY_z, 6, 0}, {GDK_KEY_x, 7, 0}, {GDK_KEY_c, 8, 0}, {GDK_KEY_v, 9, 0},
    {GDK_KEY_b, 11, 0}, {GDK_KEY_q, 12, 0}, {GDK_KEY_w, 13, 0}, {GDK_KEY_e, 14, 0}, {GDK_KEY_r, 15, 0},
    {GDK_KEY_y, 16, 0}, {GDK_KEY_t, 17, 0}, {GDK_KEY_1, 18, 0}, {GDK_KEY_2, 19, 0}, {GDK_KEY_3, 20, 0},
    {GDK_KEY_4, 21, 0}, {GDK_KEY_6, 22, 0}, {GDK_KEY_5, 23, 0}, {GDK_KEY_equal, 24, 0}, {GDK_KEY_9, 25, 0},
    {GDK_KEY_7, 26, 0}, {GDK_KEY_minus, 27, 0}, {GDK_KEY_8, 28, 0}, {GDK_KEY_0, 29, 0},
    {GDK_KEY_bracketright, 30, 0}, {GDK_KEY_o, 31, 0}, {GDK_KEY_u, 32, 0}, {GDK_KEY_bracketleft, 33, 0},
    {GDK_KEY_i, 34, 0}, {GDK_KEY_p, 35, 0}, {GDK_KEY_Return, 36, 13}, {GDK_KEY_l, 37, 0}, {GDK_KEY_j, 38, 0},
    {GDK_KEY_apostrophe, 39, 0}, {GDK_KEY_k, 40, 0}, {GDK_KEY_semicolon, 41, 0}, {GDK_KEY_backslash, 42, 0},
    {GDK_KEY_comma, 43, 0}, {GDK_KEY_slash, 44, 0}, {GDK_KEY_n, 45, 0}, {GDK_KEY_m, 46, 0},
    {GDK_KEY_period, 47, 0}, {GDK_KEY_Tab, 48, 9}, {GDK_KEY_ISO_Left_Tab, 48, 25}, {GDK_KEY_space, 49, 0},
    {GDK_KEY_grave, 50, 0}, {GDK_KEY_BackSpace, 51, 127}, {GDK_KEY_Escape, 53, 27},
    // Modifier keys: the physical Ctrl keys are the Command keys, Super the Control keys.
    {GDK_KEY_Control_R, 54, 0}, {GDK_KEY_Control_L, 55, 0}, {GDK_KEY_Shift_L, 56, 0}, {GDK_KEY_Caps_Lock, 57, 0},
    {GDK_KEY_Alt_L, 58, 0}, {GDK_KEY_Super_L, 59, 0}, {GDK_KEY_Shift_R, 60, 0}, {GDK_KEY_Alt_R, 61, 0},
    {GDK_KEY_Super_R, 62, 0},
    {GDK_KEY_KP_Decimal, 65, 0}, {GDK_KEY_KP_Multiply, 67, 0}, {GDK_KEY_KP_Add, 69, 0}, {GDK_KEY_Num_Lock, 71, 0},
    {GDK_KEY_KP_Divide, 75, 0}, {GDK_KEY_KP_Enter, 76, 3}, {GDK_KEY_KP_Subtract, 78, 0}, {GDK_KEY_KP_Equal, 81, 0},
    {GDK_KEY_KP_0, 82, 0}, {GDK_KEY_KP_1, 83, 0}, {GDK_KEY_KP_2, 84, 0}, {GDK_KEY_KP_3, 85, 0},
    {GDK_KEY_KP_4, 86, 0}, {GDK_KEY_KP_5, 87, 0}, {GDK_KEY_KP_6, 88, 0}, {GDK_KEY_KP_7, 89, 0},
    {GDK_KEY_KP_8, 91, 0}, {GDK_KEY_KP_9, 92, 0},
    {GDK_KEY_F5, 96, F1 + 4}, {GDK_KEY_F6, 97, F1 + 5}, {GDK_KEY_F7, 98, F1 + 6}, {GDK_KEY_F3, 99, F1 + 2},
    {GDK_KEY_F8, 100, F1 + 7}, {GDK_KEY_F9, 101, F1 + 8}, {GDK_KEY_F11, 103, F1 + 10}, {GDK_KEY_F10, 109, F1 + 9},
    {GDK_KEY_F12, 111, F1 + 11}, {GDK_KEY_Insert, 114, 0xF727}, {GDK_KEY_Home, 115, 0xF729},
    {GDK_KEY_Page_Up, 116, 0xF72C}, {GDK_KEY_Delete, 117, 0xF728}, {GDK_KEY_F4, 118, F1 + 3},
    {GDK_KEY_End, 119, 0xF72B}, {GDK_KEY_F2, 120, F1 + 1}, {GDK_KEY_Page_Down, 121, 0xF72D},
    {GDK_KEY_F1, 122, F1}, {GDK_KEY_Left, 123, Left}, {GDK_KEY_Right, 124, Right}, {GDK_KEY_Down, 125, Down},
    {GDK_KEY_Up, 126, Up},
};

const KeyName* FindKey(guint keyval)
{
    const guint lower = gdk_keyval_to_lower(keyval);
    for (const KeyName& key : Keys)
        if (key.keyval == lower)
            return &key;
    return nullptr;
}

// The flag a modifier key sets, or 0.
NSUInteger FlagOfModifierKey(guint keyval)
{
    switch (keyval) {
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return NSCommandKeyMask;
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
        return NSControlKeyMask;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
        return NSAlternateKeyMask;
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return NSShiftKeyMask;
    default:
        return 0;
    }
}

// Keys the layer has no code for pass as characters with code 0xFFFF; each is logged once.
void NoteUnknownKey(guint keyval)
{
    static std::mutex mutex;
    static std::set<guint> logged;
    std::lock_guard<std::mutex> lock(mutex);
    if (logged.insert(keyval).second)
        std::fprintf(stderr, "key 0x%x has no key code: passed on as characters\n", keyval);
}

void Post(NSEvent::Fields& fields, WindowPeer& peer)
{
    fields.windowNumber = peer.window->windowNumber();
    NSApp->postEvent(NSMake<NSEvent>(fields), false);
}

// The event's position on the canvas in base coordinates (origin bottom left, y up).
bool CanvasPoint(GdkEvent* event, WindowPeer& peer, NSPoint* point)
{
    double x = 0, y = 0;
    if (!gdk_event_get_position(event, &x, &y))
        return false;
    GtkNative* native = gtk_widget_get_native(peer.canvas);
    double sx = 0, sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    double cx = 0, cy = 0;
    if (!gtk_widget_translate_coordinates(GTK_WIDGET(native), peer.canvas, x - sx, y - sy, &cx, &cy))
        return false;
    *point = NSMakePoint(cx, peer.window->frame().size.height - cy);
    return true;
}

NSInteger CountClick(WindowPeer& peer, guint button, guint32 time, const NSPoint& at)
{
    int interval = 400;
    int distance = 5;
    g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &interval, "gtk-double-click-distance",
                 &distance, nullptr);
    const bool again = button == peer.lastButton && peer.clickCount > 0 &&
                       time - peer.lastPressTime <= static_cast<guint32>(interval) &&
                       std::fabs(at.x - peer.lastPressX) <= distance && std::fabs(at.y - peer.lastPressY) <= distance;
    peer.clickCount = again ? peer.clickCount + 1 : 1;
    peer.lastButton = button;
    peer.lastPressTime = time;
    peer.lastPressX = at.x;
    peer.lastPressY = at.y;
    return peer.clickCount;
}

gboolean PointerEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data)
{
    auto& peer = *static_cast<WindowPeer*>(data);
    if (!peer.window)
        return FALSE;
    NSEvent::Fields fields;
    fields.modifierFlags = ModifierFlags(gdk_event_get_modifier_state(event));
    const GdkEventType type = gdk_event_get_event_type(event);
    // Wheel and pinch events of X carry no position: they happen where the pointer last was.
    if (CanvasPoint(event, peer, &fields.location))
        peer.lastPointer = fields.location;
    else if (type == GDK_SCROLL || type == GDK_TOUCHPAD_PINCH)
        fields.location = peer.lastPointer;
    else
        return FALSE;
    switch (type) {
    case GDK_BUTTON_PRESS:
    case GDK_BUTTON_RELEASE: {
        const guint button = gdk_button_event_get_button(event);
        if (button != GDK_BUTTON_PRIMARY && button != GDK_BUTTON_SECONDARY)
            return FALSE;
        const bool press = type == GDK_BUTTON_PRESS;
        const guint mask = button == GDK_BUTTON_PRIMARY ? GDK_BUTTON1_MASK : GDK_BUTTON3_MASK;
        if (press) {
            fields.clickCount = CountClick(peer, button, gdk_event_get_time(event), fields.location);
            peer.buttons |= mask;
            gtk_widget_grab_focus(peer.canvas);
        } else {
            fields.clickCount = button == peer.lastButton ? peer.clickCount : 1;
            peer.buttons &= ~mask;
        }
        if (button == GDK_BUTTON_PRIMARY)
            fields.type = press ? NSLeftMouseDown : NSLeftMouseUp;
        else
            fields.type = press ? NSRightMouseDown : NSRightMouseUp;
        fields.pressure = press ? 1.0f : 0.0f;
        break;
    }
    case GDK_MOTION_NOTIFY:
        if (!peer.buttons) {
            NSRef<NSWindow> hold = NSRef<NSWindow>::retain(peer.window);
            hold->updateCursorAt(fields.location);
        }
        if (peer.buttons & GDK_BUTTON1_MASK)
            fields.type = NSLeftMouseDragged;
        else if (peer.buttons & GDK_BUTTON3_MASK)
            fields.type = NSRightMouseDragged;
        else if (peer.window->acceptsMouseMovedEvents())
            fields.type = NSMouseMoved;
        else
            return FALSE;
        break;
    case GDK_SCROLL: {
        // Lines: one per wheel notch, upwards positive; precise deltas of a touchpad likewise.
        double dx = 0, dy = 0;
        switch (gdk_scroll_event_get_direction(event)) {
        case GDK_SCROLL_UP:
            dy = -1;
            break;
        case GDK_SCROLL_DOWN:
            dy = 1;
            break;
        case GDK_SCROLL_LEFT:
            dx = -1;
            break;
        case GDK_SCROLL_RIGHT:
            dx = 1;
            break;
        case GDK_SCROLL_SMOOTH:
            gdk_scroll_event_get_deltas(event, &dx, &dy);
            break;
        }
        if (dx == 0 && dy == 0)
            return TRUE;
        fields.type = NSScrollWheel;
        fields.deltaX = -dx;
        fields.deltaY = -dy;
        break;
    }
    case GDK_TOUCHPAD_PINCH: {
        const GdkTouchpadGesturePhase phase = gdk_touchpad_event_get_gesture_phase(event);
        const double scale = gdk_touchpad_event_get_pinch_scale(event);
        if (phase == GDK_TOUCHPAD_GESTURE_PHASE_BEGIN)
            peer.pinchScale = 1.0;
        fields.type = NSEventTypeMagnify;
        fields.magnification = scale - peer.pinchScale;
        peer.pinchScale = scale;
        if (phase == GDK_TOUCHPAD_GESTURE_PHASE_END || phase == GDK_TOUCHPAD_GESTURE_PHASE_CANCEL)
            peer.pinchScale = 1.0;
        if (fields.magnification == 0)
            return TRUE;
        break;
    }
    default:
        return FALSE;
    }
    Post(fields, peer);
    return TRUE;
}

// The pointer coming onto the canvas and leaving it. GTK hands crossings to the widgets' crossing
// handlers, never to a legacy controller's events: a motion controller brings them.
void PostCrossing(GtkEventControllerMotion* motion, NSEventType type, const NSPoint& location, WindowPeer& peer)
{
    NSEvent::Fields fields;
    fields.type = type;
    fields.modifierFlags = ModifierFlags(gtk_event_controller_get_current_event_state(GTK_EVENT_CONTROLLER(motion)));
    fields.location = location;
    Post(fields, peer);
}

void PointerEntered(GtkEventControllerMotion* motion, double x, double y, gpointer data)
{
    auto& peer = *static_cast<WindowPeer*>(data);
    if (!peer.window)
        return;
    peer.lastPointer = NSMakePoint(x, peer.window->frame().size.height - y);
    PostCrossing(motion, NSMouseEntered, peer.lastPointer, peer);
}

void PointerLeft(GtkEventControllerMotion* motion, gpointer data)
{
    auto& peer = *static_cast<WindowPeer*>(data);
    if (peer.window)
        PostCrossing(motion, NSMouseExited, peer.lastPointer, peer);
}

gboolean KeyEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data)
{
    auto& peer = *static_cast<WindowPeer*>(data);
    const GdkEventType type = gdk_event_get_event_type(event);
    if (!peer.window || (type != GDK_KEY_PRESS && type != GDK_KEY_RELEASE))
        return FALSE;
    const bool press = type == GDK_KEY_PRESS;
    const guint keyval = gdk_key_event_get_keyval(event);
    const guint hardware = gdk_key_event_get_keycode(event);
    if (keyval == 0)
        return FALSE;  // a key with no symbol (a key code borrowed by a typing tool, for one)
    NSEvent::Fields fields;
    fields.location = peer.lastPointer;
    NSUInteger flags = ModifierFlags(gdk_event_get_modifier_state(event));
    if (const NSUInteger flag = FlagOfModifierKey(keyval)) {
        // The state is the one before the key: the key's own flag follows it.
        flags = press ? (flags | flag) : (flags & ~flag);
        fields.type = NSFlagsChanged;
        fields.modifierFlags = flags;
        fields.keyCode = FindKey(keyval)->code;
        Post(fields, peer);
        return TRUE;
    }
    // Keys for the canvas go through the input method first (not the Command and Control gestures,
    // which stay shortcuts). A key it took without committing text (a dead key, a compose step)
    // reaches no view, nor does its release; committed text becomes the key's characters.
    std::string composed;
    if (press && peer.inputMethod && !(flags & (NSCommandKeyMask | NSControlKeyMask)) &&
        gtk_root_get_focus(GTK_ROOT(peer.toplevel)) == peer.canvas) {
        peer.committed.clear();
        peer.filtering = true;
        const bool taken = gtk_im_context_filter_keypress(peer.inputMethod, event);
        peer.filtering = false;
        if (taken && peer.committed.empty()) {
            peer.keysComposed.insert(hardware);
            return TRUE;
        }
        if (taken)
            composed = peer.committed;
    } else if (!press && peer.keysComposed.erase(hardware)) {
        return TRUE;
    }
    // The key's position: its value at the base level, whatever modifiers are held.
    guint base = keyval;
    gdk_display_translate_key(gdk_event_get_display(event), hardware, GdkModifierType(0),
                              static_cast<int>(gdk_key_event_get_layout(event)), &base, nullptr, nullptr, nullptr);
    const KeyName* key = FindKey(base);
    if (!key)
        key = FindKey(keyval);
    fields.type = press ? NSKeyDown : NSKeyUp;
    fields.modifierFlags = flags;
    fields.keyCode = key ? key->code : 0xFFFF;
    fields.characters = KeyCharacters(keyval);
    fields.charactersIgnoringModifiers = fields.characters;
    if (!composed.empty())
        fields.characters = NSString::stringWithUTF8String(composed.c_str());
    if (!key)
        NoteUnknownKey(keyval);
    if (press)
        fields.isARepeat = !peer.keysDown.insert(hardware).second;
    else
        peer.keysDown.erase(hardware);
    Post(fields, peer);
    return TRUE;
}

}  // namespace

NSUInteger ModifierFlags(GdkModifierType state)
{
    constexpr unsigned XMod4 = 1u << 6;
    NSUInteger flags = 0;
    if (state & GDK_CONTROL_MASK)
        flags |= NSCommandKeyMask;
    // X reports a held Super key as Mod4 until GDK has named it.
    if (state & (GDK_SUPER_MASK | XMod4))
        flags |= NSControlKeyMask;
    if (state & GDK_ALT_MASK)
        flags |= NSAlternateKeyMask;
    if (state & GDK_SHIFT_MASK)
        flags |= NSShiftKeyMask;
    return flags;
}

unsigned short KeyCodeForKeyval(guint keyval)
{
    const KeyName* key = FindKey(keyval);
    return key ? key->code : 0xFFFF;
}

NSRef<NSString> KeyCharacters(guint keyval)
{
    if (const KeyName* key = FindKey(keyval); key && key->character)
        return NSString::stringWithCharacters(&key->character, 1);
    const gunichar character = gdk_keyval_to_unicode(keyval);
    if (!character)
        return NSStr("");
    char utf8[8] = {};
    g_unichar_to_utf8(character, utf8);
    return NSString::stringWithUTF8String(utf8);
}

namespace {

// Text the input method commits: inside its look at a key press it becomes that key's characters;
// at any other time (an input method window, a phrase chosen later) it arrives as a key without a
// code carrying the text.
void InputCommitted(GtkIMContext*, const char* text, gpointer data)
{
    auto& peer = *static_cast<WindowPeer*>(data);
    if (!peer.window || !text || !*text)
        return;
    if (peer.filtering) {
        peer.committed += text;
        return;
    }
    NSEvent::Fields fields;
    fields.location = peer.lastPointer;
    fields.type = NSKeyDown;
    fields.keyCode = 0xFFFF;
    fields.characters = NSString::stringWithUTF8String(text);
    fields.charactersIgnoringModifiers = fields.characters;
    Post(fields, peer);
}

void CanvasFocusEntered(GtkEventControllerFocus*, gpointer data)
{
    if (GtkIMContext* inputMethod = static_cast<WindowPeer*>(data)->inputMethod)
        gtk_im_context_focus_in(inputMethod);
}

// Also while the window is destroyed, after the input method went.
void CanvasFocusLeft(GtkEventControllerFocus*, gpointer data)
{
    auto& peer = *static_cast<WindowPeer*>(data);
    if (!peer.inputMethod)
        return;
    gtk_im_context_focus_out(peer.inputMethod);
    gtk_im_context_reset(peer.inputMethod);
    peer.keysComposed.clear();
}

}  // namespace

void DetachInput(WindowPeer& peer)
{
    if (!peer.inputMethod)
        return;
    g_signal_handlers_disconnect_by_data(peer.inputMethod, &peer);
    gtk_im_context_set_client_widget(peer.inputMethod, nullptr);
    g_object_unref(peer.inputMethod);
    peer.inputMethod = nullptr;
}

void AttachInput(WindowPeer& peer)
{
    peer.inputMethod = gtk_im_multicontext_new();
    gtk_im_context_set_client_widget(peer.inputMethod, peer.canvas);
    gtk_im_context_set_use_preedit(peer.inputMethod, FALSE);
    g_signal_connect(peer.inputMethod, "commit", G_CALLBACK(InputCommitted), &peer);
    GtkEventController* focus = gtk_event_controller_focus_new();
    g_signal_connect(focus, "enter", G_CALLBACK(CanvasFocusEntered), &peer);
    g_signal_connect(focus, "leave", G_CALLBACK(CanvasFocusLeft), &peer);
    gtk_widget_add_controller(peer.canvas, focus);
    GtkEventController* pointer = gtk_event_controller_legacy_new();
    g_signal_connect(pointer, "event", G_CALLBACK(PointerEvent), &peer);
    gtk_widget_add_controller(peer.canvas, pointer);
    GtkEventController* crossing = gtk_event_controller_motion_new();
    g_signal_connect(crossing, "enter", G_CALLBACK(PointerEntered), &peer);
    g_signal_connect(crossing, "leave", G_CALLBACK(PointerLeft), &peer);
    gtk_widget_add_controller(peer.canvas, crossing);
    // Keys bubble from the focused widget: the canvas, or a control that left them alone.
    GtkEventController* keys = gtk_event_controller_legacy_new();
    g_signal_connect(keys, "event", G_CALLBACK(KeyEvent), &peer);
    gtk_widget_add_controller(peer.toplevel, keys);
}

}  // namespace CocoaGtk
