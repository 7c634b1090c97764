// Controls as GTK widgets above the canvas at their views' frames, and menus as GTK menu models:
// the menu bar of every window and context menus. What the user does reaches the layer's objects
// as values and actions.
#include "GtkBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "../src/ControlLook.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSMenu.h"

namespace CocoaGtk {

namespace {

// Every handler here gets its ControlPeer as the signal's data and returns when the peer has no
// control any more. The reference in hold keeps the control alive until performClick returns, even
// when the action it sends drops the last other reference.
void ButtonClicked(GtkButton*, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control)
        return;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    hold->performClick(nullptr);
}

void ShowCompletions(ControlPeer* peer);

// Carries what is typed from the entry to the control. placeControl writes to the entry with
// applying set, and that write raises this same signal, so the guard keeps a value coming from the
// control from being reported back to it as typing.
void EntryChanged(GtkEditable* editable, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control || peer->applying)
        return;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    NSRef<NSString> typed = NSString::stringWithUTF8String(gtk_editable_get_text(editable));
    // The flag is up while the control takes the text, so a "changed" signal raised under it
    // returns at the guard above. A text field goes through textEdited, any other control through
    // a plain setStringValue.
    peer->applying = true;
    if (auto* field = dynamic_cast<NSTextField*>(hold.get()))
        field->textEdited(typed.get());
    else
        hold->setStringValue(typed.get());
    peer->applying = false;
    if (dynamic_cast<NSTokenField*>(hold.get()) && peer->control)
        ShowCompletions(peer);
}

// Return in an entry sends the control's action. EntryChanged has already passed on each edit, so
// the target finds the current text in the control. While a completion list is visible,
// CompletionKey takes Return first and this is not reached.
void EntryActivated(GtkEntry*, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control)
        return;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    hold->sendAction(hold->action(), hold->target());
}

// Turns a null string into "" so that the callers can hand the result to GTK and compare it with
// std::string without a check of their own.
const char* Text(NSString* text)
{
    return text ? text->UTF8String() : "";
}

// A check box or radio button the user toggled: the control takes its next state and sends its
// action (a radio button the group turned off follows through its sibling instead).
void CheckToggled(GtkCheckButton* check, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    auto* button = dynamic_cast<NSButton*>(peer->control);
    // placeControl calls gtk_check_button_set_active with applying set, which raises "toggled" as
    // well. Without this test a state set by the program would click the control and send its
    // action.
    if (!button || peer->applying)
        return;
    if (button->isRadio() && !gtk_check_button_get_active(check))
        return;
    NSRef<NSButton> hold = NSRef<NSButton>::retain(button);
    hold->performClick(nullptr);
}

// Runs on each change of the drop-down's "selected" property, whether the user or placeControl
// made it; applying tells the two apart. Refilling the titles can also move the selection, and
// that happens under the flag too.
void PopUpChosen(GObject* dropDown, GParamSpec*, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    auto* popUp = dynamic_cast<NSPopUpButton*>(peer->control);
    if (!popUp || peer->applying)
        return;
    const guint chosen = gtk_drop_down_get_selected(GTK_DROP_DOWN(dropDown));
    // The drop-down reports this value when nothing is selected. Cast to an index it would be a
    // huge number, so it ends here.
    if (chosen == GTK_INVALID_LIST_POSITION)
        return;
    NSRef<NSPopUpButton> hold = NSRef<NSPopUpButton>::retain(popUp);
    hold->chooseItemAtIndex(static_cast<NSInteger>(chosen));
}

void SliderMoved(GtkRange* range, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control || peer->applying)
        return;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    // The value goes in before the action is sent, so that a target which reads the control sees
    // the new position.
    hold->setDoubleValue(gtk_range_get_value(range));
    hold->sendAction(hold->action(), hold->target());
}

void TextChanged(GtkTextBuffer* buffer, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control || peer->applying)
        return;
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // The buffer hands out a newly allocated copy, which g_free below releases. FALSE leaves text
    // hidden by tags out of it.
    char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    peer->applying = true;
    hold->setStringValue(NSString::stringWithUTF8String(text));
    peer->applying = false;
    g_free(text);
}

// --- a token field's completion list: a pop-over under the entry with what the field offers for the
// token being typed; Up and Down move in it, Return or a click chooses, Escape closes it.

GtkWidget* CompletionList(GtkWidget* entry)
{
    return static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(entry), "pelm-completions"));
}

// Only pops the list down. The pop-over and its rows stay, and the next ShowCompletions fills the
// same one again.
void HideCompletions(GtkWidget* entry)
{
    if (GtkWidget* popover = CompletionList(entry))
        gtk_popover_popdown(GTK_POPOVER(popover));
}

// Reached from a click on a row and from Return in CompletionKey. A null row, which is what an
// empty selection gives, does nothing.
void ChooseCompletion(ControlPeer* peer, GtkListBoxRow* row)
{
    auto* field = peer && peer->control ? dynamic_cast<NSTokenField*>(peer->control) : nullptr;
    if (!field || !row)
        return;
    GtkWidget* label = gtk_list_box_row_get_child(row);
    // The text is copied into a string of its own before the field is told, because the field's
    // change may refill the list and destroy the row and its label.
    NSRef<NSString> chosen = NSString::stringWithUTF8String(gtk_label_get_text(GTK_LABEL(label)));
    GtkWidget* entry = peer->widget;
    HideCompletions(entry);
    NSRef<NSControl> hold = NSRef<NSControl>::retain(field);
    field->chooseCompletion(chosen.get());
    // Position −1 means behind the last character, so typing goes on after the chosen token.
    if (peer->widget == entry)
        gtk_editable_set_position(GTK_EDITABLE(entry), -1);
}

void CompletionRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer data)
{
    ChooseCompletion(static_cast<ControlPeer*>(data), row);
}

// Called after each edit of a token field. It makes the pop-over on first use and afterwards only
// refills it; when the field offers nothing, a list left from the previous letter is popped down.
void ShowCompletions(ControlPeer* peer)
{
    auto* field = dynamic_cast<NSTokenField*>(peer->control);
    GtkWidget* entry = peer->widget;
    const std::vector<std::string> offered = field ? field->completionsForTokenBeingTyped() : std::vector<std::string>();
    if (offered.empty()) {
        HideCompletions(entry);
        return;
    }
    GtkWidget* popover = CompletionList(entry);
    if (!popover) {
        popover = gtk_popover_new();
        // With autohide a pop-over grabs the input and closes on outside events. Without it, and
        // with the list and rows not focusable, the keyboard stays in the entry and the user can
        // go on typing while the list is open.
        gtk_popover_set_autohide(GTK_POPOVER(popover), FALSE);
        gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
        gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
        gtk_widget_set_parent(popover, entry);
        GtkWidget* list = gtk_list_box_new();
        gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
        gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list), TRUE);
        gtk_widget_set_focusable(list, FALSE);
        // The handler's data is the peer, which removeControl deletes, so removeControl
        // disconnects it from the list by that pointer first.
        g_signal_connect(list, "row-activated", G_CALLBACK(CompletionRowActivated), peer);
        gtk_popover_set_child(GTK_POPOVER(popover), list);
        g_object_set_data(G_OBJECT(entry), "pelm-completions", popover);
    }
    GtkListBox* list = GTK_LIST_BOX(gtk_popover_get_child(GTK_POPOVER(popover)));
    // Takes out the first child until none is left, since the rows of the previous letter must not
    // mix with the new ones.
    while (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(list)))
        gtk_list_box_remove(list, child);
    // At most twelve rows are shown: of 30 completions the first 12 appear, of 5 all five.
    for (size_t i = 0; i < offered.size() && i < 12; ++i) {
        GtkWidget* label = gtk_label_new(offered[i].c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0);
        gtk_list_box_append(list, label);
        // The list box wraps the label in a row when it is appended, so the label's parent is that
        // GtkListBoxRow. ChooseCompletion goes the other way, from the row to its child label.
        gtk_widget_set_focusable(gtk_widget_get_parent(label), FALSE);
    }
    // The first row starts selected, so Return takes the first completion without an arrow key.
    gtk_list_box_select_row(list, gtk_list_box_get_row_at_index(list, 0));
    gtk_popover_popup(GTK_POPOVER(popover));
}

// The controller sits in the capture phase and sees keys before the entry does. TRUE swallows the
// key, so Return chooses a row instead of activating the entry; with no visible list each key
// passes on with FALSE.
gboolean CompletionKey(GtkEventControllerKey*, guint key, guint, GdkModifierType, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    GtkWidget* popover = peer->widget ? CompletionList(peer->widget) : nullptr;
    if (!popover || !gtk_widget_get_visible(popover))
        return FALSE;
    GtkListBox* list = GTK_LIST_BOX(gtk_popover_get_child(GTK_POPOVER(popover)));
    GtkListBoxRow* row = gtk_list_box_get_selected_row(list);
    const int index = row ? gtk_list_box_row_get_index(row) : -1;
    switch (key) {
    case GDK_KEY_Down:
    case GDK_KEY_Up:
        // The selection stops at both ends. With three rows, Down on index 2 asks for row 3, gets
        // null and leaves the selection; Up on index 0 gives max(−1, 0) = 0. With no selection
        // index is −1, so Down and Up both go to row 0.
        if (GtkListBoxRow* next = gtk_list_box_get_row_at_index(list, key == GDK_KEY_Down ? index + 1 : std::max(index - 1, 0)))
            gtk_list_box_select_row(list, next);
        return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        ChooseCompletion(peer, row);
        return TRUE;
    case GDK_KEY_Escape:
        HideCompletions(peer->widget);
        return TRUE;
    default:
        return FALSE;
    }
}

// A text view's placeholder shows while its text is empty and it does not have the focus.
void ShowTextPlaceholder(GtkTextView* text, bool focused)
{
    auto* label = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(text), "pelm-placeholder"));
    if (!label)
        return;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(text);
    const char* shown = gtk_label_get_text(GTK_LABEL(label));
    gtk_widget_set_visible(label, gtk_text_buffer_get_char_count(buffer) == 0 && !focused &&
                                      shown && *shown);
}

// The focus controller tells of a change before the widget reports it.
void TextFocusEntered(GtkEventControllerFocus* focus, gpointer)
{
    ShowTextPlaceholder(GTK_TEXT_VIEW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(focus))), true);
}

void TextFocusLeft(GtkEventControllerFocus* focus, gpointer)
{
    ShowTextPlaceholder(GTK_TEXT_VIEW(gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(focus))), false);
}

// An edit does not move the focus, so here the widget's own report can be used. The data is the
// text view and not the peer.
void TextBufferChangedForPlaceholder(GtkTextBuffer*, gpointer text)
{
    ShowTextPlaceholder(GTK_TEXT_VIEW(text), gtk_widget_has_focus(GTK_WIDGET(text)));
}

// The controls' look (ControlLook.h) as a style sheet for their widgets, so that the screen shows
// what pictures of the views show; each widget keeps to its control's frame.
std::string StyleSheet()
{
    using namespace ControlLook;
    // Writes 0x1A2B3C as "#1a2b3c". The mask keeps six hex digits at most, so the text with its
    // "#" and the closing zero fills the eight bytes exactly.
    auto Colour = [](uint32_t rgb) {
        char text[8];
        std::snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFF);
        return std::string(text);
    };
    // Cuts to whole pixels, so 4.5 becomes "4px". Whole numbers also keep a decimal comma of the
    // user's locale out of the style sheet.
    auto Px = [](double points) { return std::to_string(static_cast<int>(points)) + "px"; };
    // Shared by entries, buttons and check marks. It takes away the theme's shadows, gradients,
    // outlines and transitions, and sets the minimum sizes to zero so that the theme cannot make a
    // widget larger than the size placeControl requests.
    const std::string frame = "border: " + Px(BorderWidth) + " solid " + Colour(Border) + "; border-radius: " + Px(Radius) +
                              "; box-shadow: none; outline: none; background-image: none; text-shadow: none;"
                              " -gtk-icon-shadow: none; transition: none; min-height: 0; min-width: 0;";
    const std::string disabled = "background-color: " + Colour(DisabledFace) + "; border-color: " + Colour(DisabledBorder) +
                                 "; color: " + Colour(DisabledText) + ";";
    std::string css;
    css += ".pelm-control { font-family: \"" + std::string(FontFamily) + "\"; font-size: " + Px(FontSize) +
           "; color: " + Colour(ControlLook::Text) + "; text-shadow: none; }\n";
    css += "label.pelm-control { padding: 0; margin: 0; min-height: 0; }\n";
    css += "label.pelm-control:disabled { color: " + Colour(DisabledText) + "; }\n";
    css += "entry.pelm-control { " + frame + " padding: 0 " + Px(FieldPadding) + "; background-color: " + Colour(Field) +
           "; color: " + Colour(ControlLook::Text) + "; }\n";
    // Within one rule the later declaration wins, so DisabledField replaces the DisabledFace that
    // the shared disabled text has just set.
    css += "entry.pelm-control:disabled { " + disabled + " background-color: " + Colour(DisabledField) + "; }\n";
    css += "entry.pelm-control text placeholder { color: " + Colour(Placeholder) + "; }\n";
    css += "label.pelm-placeholder { color: " + Colour(Placeholder) + "; }\n";
    // A drop-down carries the class on its outer node while its visible button is an inner one, so
    // it needs a selector of its own.
    for (const char* button : {"button.pelm-control", "dropdown.pelm-control > button"}) {
        css += std::string(button) + ", " + button + ":hover, " + button + ":checked { " + frame + " padding: 0 " +
               Px(ButtonPadding) + "; background-color: " + Colour(Face) + "; color: " + Colour(ControlLook::Text) + "; }\n";
        // This has the same weight in CSS as the ":hover" selector above, so its later place
        // decides: a button that is pressed while the pointer is over it shows the pressed colour.
        css += std::string(button) + ":active { background-color: " + Colour(DisabledBorder) + "; }\n";
        css += std::string(button) + ":disabled { " + disabled + " }\n";
    }
    // The disclosure triangle: no frame, no face, in every state; the triangle is drawn.
    for (const char* state : {"", ":hover", ":checked", ":active", ":disabled"})
        css += std::string("button.pelm-control.pelm-disclosure") + state +
               " { border: none; background: none; box-shadow: none; outline: none; padding: 0; margin: 0; min-width: 0;"
               " min-height: 0; }\n";
    css += "button.pelm-control > box { border-spacing: " + Px(ImageSpacing) + "; }\n";
    css += "dropdown.pelm-control > button > box { border-spacing: " + Px(ArrowSpacing) + "; }\n";
    // A pop-up without a selected item shows no title (GTK's placeholder text stays unseen).
    css += "dropdown.pelm-control > button > box > stack > label { opacity: 0; }\n";
    css += "dropdown.pelm-control arrow { min-width: " + Px(ArrowSize) + "; min-height: " + Px(ArrowSize) +
           "; margin: 0; padding: 0; }\n";
    css += "checkbutton.pelm-control { padding: 0; margin: 0; min-height: 0; outline: none; border-spacing: " +
           Px(CheckSpacing) + "; }\n";
    css += "checkbutton.pelm-control:disabled { color: " + Colour(DisabledText) + "; }\n";
    for (const char* box : {"check", "radio"}) {
        // Half the side as corner radius turns the square into a circle for a radio button.
        const std::string radius = std::string(box) == "radio" ? Px(CheckSize / 2) : Px(CheckRadius);
        const std::string base = "checkbutton.pelm-control " + std::string(box);
        // The border is drawn outside the minimum width, so it is taken off twice: a CheckSize of
        // 14 with a BorderWidth of 1 would give an inner side of 12 and 14 in all. The radius
        // follows the shared frame text to replace the one in it, and the icon is switched off for
        // the unmarked state.
        css += base + ", " + base + ":hover { " + frame + " border-radius: " + radius + "; margin: 0; padding: 0; min-width: " +
               Px(CheckSize - 2 * BorderWidth) + "; min-height: " + Px(CheckSize - 2 * BorderWidth) + "; -gtk-icon-size: " +
               Px(CheckSize - 2 * BorderWidth) + "; background-color: " + Colour(Field) + "; -gtk-icon-source: none; }\n";
        css += base + ":disabled { border-color: " + Colour(DisabledBorder) + "; background-color: " + Colour(DisabledField) +
               "; }\n";
        css += base + ":checked, " + base + ":checked:hover, " + base + ":indeterminate { background-color: " +
               Colour(CheckOn) + "; border-color: " + Colour(CheckOnBorder) + "; color: " + Colour(Mark) + "; }\n";
        // Naming both states makes this rule weigh more than the disabled and the checked rules
        // alone, so a control that is both gets its own colours.
        css += base + ":checked:disabled, " + base + ":indeterminate:disabled { background-color: " + Colour(DisabledCheckOn) +
               "; border-color: " + Colour(DisabledCheckOn) + "; }\n";
    }
    // These marks come after the loop because they must win over "-gtk-icon-source: none", which
    // the ":hover" selector there sets with the same weight.
    css += "checkbutton.pelm-control check:checked { -gtk-icon-source: -gtk-icontheme(\"object-select-symbolic\"); }\n";
    css += "checkbutton.pelm-control radio:checked { -gtk-icon-source: -gtk-icontheme(\"radio-checked-symbolic\"); }\n";
    css += "checkbutton.pelm-control check:indeterminate, checkbutton.pelm-control radio:indeterminate"
           " { -gtk-icon-source: -gtk-icontheme(\"list-remove-symbolic\"); }\n";
    return css;
}

// Installs the style sheet on the display once.
void UseStyleSheet()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    const std::string css = StyleSheet();
    gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()));
    // Application priority puts the rules above the theme's. The display keeps its own reference
    // to the provider, which is why the local one can be dropped right after.
    gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

// Draws a button's image at its size in points (the picture may have more pixels).
void DrawImage(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    auto* button = dynamic_cast<NSButton*>(peer->control);
    NSImage* image = button ? button->image() : nullptr;
    NSBitmapPixels pixels;
    if (!image || !NSReadCGImagePixels(image->CGImage(), pixels) || pixels.width == 0 || pixels.height == 0)
        return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(pixels.width), int(pixels.height));
    unsigned char* data_ = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (uint32_t y = 0; y < pixels.height; ++y)
        for (uint32_t x = 0; x < pixels.width; ++x) {
            const uint8_t* in = &pixels.rgba[(size_t(y) * pixels.width + x) * 4];
            const uint32_t a = in[3];
            // Cairo's ARGB32 wants colours already multiplied by alpha, in one 32-bit word of the
            // machine's byte order, while the input is separate R, G, B, A bytes. Adding 127
            // rounds the division: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
            auto premultiplied = [a](uint32_t value) { return (value * a + 127) / 255; };
            *reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride + x * 4) =
                (a << 24) | (premultiplied(in[0]) << 16) | (premultiplied(in[1]) << 8) | premultiplied(in[2]);
        }
    // The pixels were written behind cairo's back, so it has to be told before the surface is used
    // as a source.
    cairo_surface_mark_dirty(surface);
    // Fits the pixels to the area: a picture of 32 pixels in an area 16 wide is scaled by 0.5. The
    // scale must be set before the source, because cairo fixes a source to the transformation in
    // force when it is set.
    cairo_scale(cr, double(width) / pixels.width, double(height) / pixels.height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_surface_destroy(surface);
}

// Draws the disclosure triangle of a button, by its state, as its headless look does.
void DrawDisclosure(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    auto* button = dynamic_cast<NSButton*>(peer->control);
    if (!button)
        return;
    // Any state but off counts as open, the mixed one too. The corners come from the same
    // ControlLook function for every size, so the triangle follows the area GTK gives it.
    const ControlLook::Triangle t = ControlLook::DisclosureTriangle(width, height, button->state() != NSOffState);
    const uint32_t rgb = button->isEnabled() ? ControlLook::Text : ControlLook::DisabledText;
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
    cairo_move_to(cr, t.corners[0].x, t.corners[0].y);
    cairo_line_to(cr, t.corners[1].x, t.corners[1].y);
    cairo_line_to(cr, t.corners[2].x, t.corners[2].y);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// What a push button shows inside: its title, its image beside it (or alone), or nothing; a
// disclosure button only its triangle, without a frame.
void FillButton(ControlPeer& peer, NSButton* button)
{
    const bool disclosure = button->isDisclosure();
    if (disclosure)
        gtk_widget_add_css_class(peer.widget, "pelm-disclosure");
    else
        gtk_widget_remove_css_class(peer.widget, "pelm-disclosure");
    const bool image = !disclosure && button->showsImage(), title = !disclosure && button->showsTitle();
    const NSSize size = image ? button->image()->size() : NSZeroSize;
    // An image position of 2 with a 16 by 16 image and the title "Open" gives "2|16x16|Open";
    // without an image the middle part is "-". The title comes last, so a "|" inside it cannot be
    // mistaken for another part.
    const std::string key = disclosure ? std::string("disclosure")
                                       : std::to_string(button->imagePosition()) + "|" +
                                             (image ? std::to_string(long(size.width)) + "x" + std::to_string(long(size.height))
                                                    : std::string("-")) +
                                             "|" + (title ? Text(button->title()) : "");
    const char* shown = static_cast<const char*>(g_object_get_data(G_OBJECT(peer.widget), "pelm-content"));
    // Same content, so the children stay. The key does not tell two images of one size apart, nor
    // the state of a disclosure button, hence the redraw.
    if (shown && key == shown) {
        if (GtkWidget* picture = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(peer.widget), "pelm-picture")))
            gtk_widget_queue_draw(picture);  // the same place, perhaps another picture
        return;
    }
    // The widget owns this copy of the key and frees it with g_free when it is replaced or the
    // widget goes.
    g_object_set_data_full(G_OBJECT(peer.widget), "pelm-content", g_strdup(key.c_str()), g_free);
    // The old drawing area is destroyed when the button gets its new child, so the pointer to it
    // is cleared first. Only a button with a picture or a triangle sets it again.
    g_object_set_data(G_OBJECT(peer.widget), "pelm-picture", nullptr);
    if (disclosure) {
        GtkWidget* triangle = gtk_drawing_area_new();
        gtk_widget_set_hexpand(triangle, TRUE);
        gtk_widget_set_vexpand(triangle, TRUE);
        gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(triangle), DrawDisclosure, &peer, nullptr);
        g_object_set_data(G_OBJECT(peer.widget), "pelm-picture", triangle);
        gtk_button_set_child(GTK_BUTTON(peer.widget), triangle);
        return;
    }
    GtkWidget* label = title ? gtk_label_new(Text(button->title())) : nullptr;
    GtkWidget* picture = nullptr;
    if (image) {
        picture = gtk_drawing_area_new();
        gtk_widget_set_size_request(picture, int(std::lround(size.width)), int(std::lround(size.height)));
        gtk_widget_set_halign(picture, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(picture, GTK_ALIGN_CENTER);
        gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(picture), DrawImage, &peer, nullptr);
        g_object_set_data(G_OBJECT(peer.widget), "pelm-picture", picture);
    }
    if (!label || !picture) {
        // With one of the two the widget goes in alone. With neither, picture is null and the
        // button is left empty.
        gtk_button_set_child(GTK_BUTTON(peer.widget), label ? label : picture);
        return;
    }
    const NSCellImagePosition position = button->imagePosition();
    // Left and right put the two side by side, every other position puts one above the other. The
    // gap between them comes from the border-spacing in the style sheet, so the box itself is made
    // with 0.
    const bool across = position == NSImageLeft || position == NSImageRight;
    GtkWidget* box = gtk_box_new(across ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    const bool imageFirst = position == NSImageLeft || position == NSImageAbove;
    gtk_box_append(GTK_BOX(box), imageFirst ? picture : label);
    gtk_box_append(GTK_BOX(box), imageFirst ? label : picture);
    gtk_button_set_child(GTK_BUTTON(peer.widget), box);
}

// The widget of a control: the desktop's own kind for each.
GtkWidget* MakeBareWidget(NSControl* control, ControlPeer* peer)
{
    GtkWidget* widget = nullptr;
    if (auto* field = dynamic_cast<NSTextField*>(control); field && field->isEditable()) {
        widget = gtk_entry_new();
        g_signal_connect(widget, "changed", G_CALLBACK(EntryChanged), peer);
        g_signal_connect(widget, "activate", G_CALLBACK(EntryActivated), peer);
        if (dynamic_cast<NSTokenField*>(control)) {
            GtkEventController* keys = gtk_event_controller_key_new();
            // In the capture phase the keys arrive here before the entry's own handling, which
            // would otherwise use up Return and the arrow keys.
            gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
            g_signal_connect(keys, "key-pressed", G_CALLBACK(CompletionKey), peer);
            gtk_widget_add_controller(widget, keys);
        }
    } else if (dynamic_cast<NSTextField*>(control)) {
        widget = gtk_label_new("");
        gtk_label_set_xalign(GTK_LABEL(widget), 0);
    } else if (dynamic_cast<NSTextView*>(control)) {
        widget = gtk_scrolled_window_new();
        GtkWidget* text = gtk_text_view_new();
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
        gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(widget), text);
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "changed", G_CALLBACK(TextChanged), peer);
        GtkWidget* placeholder = gtk_label_new("");
        gtk_widget_add_css_class(placeholder, "pelm-placeholder");
        // The label lies over the text view, so a click on it must fall through for the view to
        // get the focus.
        gtk_widget_set_can_target(placeholder, FALSE);
        gtk_text_view_add_overlay(GTK_TEXT_VIEW(text), placeholder, 0, 0);
        g_object_set_data(G_OBJECT(text), "pelm-placeholder", placeholder);
        // A second handler on the same signal: TextChanged passes the text to the control, this
        // one only looks after the placeholder and therefore gets the text view as its data.
        g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), "changed", G_CALLBACK(TextBufferChangedForPlaceholder), text);
        GtkEventController* focus = gtk_event_controller_focus_new();
        g_signal_connect(focus, "enter", G_CALLBACK(TextFocusEntered), nullptr);
        g_signal_connect(focus, "leave", G_CALLBACK(TextFocusLeft), nullptr);
        gtk_widget_add_controller(text, focus);
    } else if (dynamic_cast<NSBox*>(control)) {
        widget = gtk_frame_new(nullptr);
        gtk_widget_set_can_target(widget, FALSE);  // what is inside the box takes the pointer
    } else if (dynamic_cast<NSPopUpButton*>(control)) {
        // The drop-down takes over the empty string list. placeControl later fetches this same
        // list as its model and edits it in place.
        widget = gtk_drop_down_new(G_LIST_MODEL(gtk_string_list_new(nullptr)), nullptr);
        g_signal_connect(widget, "notify::selected", G_CALLBACK(PopUpChosen), peer);
    } else if (auto* button = dynamic_cast<NSButton*>(control); button && (button->isCheckBox() || button->isRadio())) {
        widget = gtk_check_button_new();
        g_signal_connect(widget, "toggled", G_CALLBACK(CheckToggled), peer);
    } else if (auto* slider = dynamic_cast<NSSlider*>(control)) {
        widget = gtk_scale_new(slider->isVertical() ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL, nullptr);
        gtk_scale_set_draw_value(GTK_SCALE(widget), FALSE);
        if (slider->isVertical())
            gtk_range_set_inverted(GTK_RANGE(widget), TRUE);  // the maximum at the top, as in Cocoa
        g_signal_connect(widget, "value-changed", G_CALLBACK(SliderMoved), peer);
    } else if (auto* progress = dynamic_cast<NSProgressIndicator*>(control)) {
        widget = progress->style() == NSProgressIndicatorSpinningStyle ? gtk_spinner_new() : gtk_progress_bar_new();
    } else {
        widget = gtk_button_new_with_label("");
        g_signal_connect(widget, "clicked", G_CALLBACK(ButtonClicked), peer);
        // A push button clicked with the mouse leaves the keyboard where it was, as in Cocoa: the
        // view that has the keys keeps them (through the input method), and a button that goes
        // disabled on its click moves no focus under a menu opened meanwhile (which closed it).
        gtk_widget_set_focus_on_click(widget, FALSE);
    }
    return widget;
}

// The widget of a control, in the controls' look.
GtkWidget* MakeWidget(NSControl* control, ControlPeer* peer)
{
    UseStyleSheet();
    GtkWidget* widget = MakeBareWidget(control, peer);
    gtk_widget_add_css_class(widget, "pelm-control");
    return widget;
}

// The kind of widget a control needs now (a button may become a check box, an indicator a spinner).
bool WidgetFits(NSControl* control, GtkWidget* widget)
{
    auto* button = dynamic_cast<NSButton*>(control);
    if (button && !dynamic_cast<NSPopUpButton*>(control))
        return GTK_IS_CHECK_BUTTON(widget) == (button->isCheckBox() || button->isRadio());
    if (auto* progress = dynamic_cast<NSProgressIndicator*>(control))
        return GTK_IS_SPINNER(widget) == (progress->style() == NSProgressIndicatorSpinningStyle);
    if (auto* field = dynamic_cast<NSTextField*>(control))
        return GTK_IS_ENTRY(widget) == field->isEditable();
    return true;
}

// Pulses an indeterminate progress bar while it is animated.
gboolean Pulse(GtkWidget* widget, GdkFrameClock* clock, gpointer)
{
    const gint64 now = gdk_frame_clock_get_frame_time(clock);
    auto last = reinterpret_cast<gintptr>(g_object_get_data(G_OBJECT(widget), "pelm-pulsed"));
    if (now - last >= 100000) {
        gtk_progress_bar_pulse(GTK_PROGRESS_BAR(widget));
        g_object_set_data(G_OBJECT(widget), "pelm-pulsed", reinterpret_cast<gpointer>(static_cast<gintptr>(now)));
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

// Goes through the view before its subviews, so a container's widget joins the overlay first and
// the widgets of what it contains lie above it.
void Backend::attachControls(WindowPeer& peer, NSView* view)
{
    if (auto* control = dynamic_cast<NSControl*>(view))
        controlChanged(control, false);
    for (const NSRef<NSView>& child : view->subviews())
        attachControls(peer, child.get());
}

// Undoes what controlChanged set up; a control without a peer is ignored. The peer leaves the map
// and loses its control before the widget is taken apart, so a signal raised on the way finds no
// control and returns.
void Backend::removeControl(NSControl* control)
{
    auto found = controls.find(control);
    if (found == controls.end())
        return;
    ControlPeer* peer = found->second;
    controls.erase(found);
    peer->control = nullptr;
    if (peer->widget) {
        if (GtkWidget* completions = CompletionList(peer->widget)) {
            // The pop-over was attached to the entry by hand with gtk_widget_set_parent, so it has
            // to be unparented by hand as well before the entry goes. Its list's handler points to
            // the peer and is cut off first.
            g_signal_handlers_disconnect_by_data(gtk_popover_get_child(GTK_POPOVER(completions)), peer);
            g_object_set_data(G_OBJECT(peer->widget), "pelm-completions", nullptr);
            gtk_widget_unparent(completions);
        }
        g_signal_handlers_disconnect_by_data(peer->widget, peer);
        if (GtkWidget* parent = gtk_widget_get_parent(peer->widget))
            gtk_overlay_remove_overlay(GTK_OVERLAY(parent), peer->widget);
        // Gives back the reference taken with g_object_ref_sink in controlChanged. Until here it
        // keeps the widget alive, even after the overlay has let go of it.
        g_object_unref(peer->widget);
    }
    delete peer;
}

// The entry point for every change of a control. A control that is gone or draws itself loses its
// widget; one that moved to another window or needs another kind of widget gets a new one;
// otherwise the widget it has is brought up to date.
void Backend::controlChanged(NSControl* control, bool gone)
{
    if (gone || control->drawsItself()) {
        removeControl(control);
        return;
    }
    NSWindow* window = control->window();
    WindowPeer* windowPeer = window ? peerOf(window) : nullptr;
    auto found = controls.find(control);
    if (found != controls.end() && (found->second->window != windowPeer || !WidgetFits(control, found->second->widget))) {
        removeControl(control);
        found = controls.end();
    }
    if (!windowPeer)
        return;  // made when the window is shown
    ControlPeer* peer = nullptr;
    if (found == controls.end()) {
        peer = new ControlPeer;
        peer->control = control;
        peer->window = windowPeer;
        peer->widget = MakeWidget(control, peer);
        // A new widget starts with a floating reference. Sinking it makes the peer an owner beside
        // the overlay, which removeControl relies on.
        g_object_ref_sink(peer->widget);
        // Aligned to the start on both axes, the widget's margins count from the top left corner
        // of the overlay, which lets placeControl use them as coordinates.
        gtk_widget_set_halign(peer->widget, GTK_ALIGN_START);
        gtk_widget_set_valign(peer->widget, GTK_ALIGN_START);
        gtk_overlay_add_overlay(GTK_OVERLAY(windowPeer->overlay), peer->widget);
        controls[control] = peer;
    } else {
        peer = found->second;
    }
    placeControl(*peer);
}

void Backend::placeControls(WindowPeer& window)
{
    for (const auto& [control, peer] : controls)
        if (peer->window == &window && peer->control)
            placeControl(*peer);
}

// The widget follows the control: text, enabled state, visibility and the frame in the window.
void Backend::placeControl(ControlPeer& peer)
{
    NSControl* control = peer.control;
    peer.applying = true;
    if (GTK_IS_ENTRY(peer.widget)) {
        // Setting the text puts the caret back to the start, so it is written only when it
        // differs. After typing, the control already holds the entry's text and the caret stays
        // where it is.
        if (std::string(gtk_editable_get_text(GTK_EDITABLE(peer.widget))) != Text(control->stringValue()))
            gtk_editable_set_text(GTK_EDITABLE(peer.widget), Text(control->stringValue()));
        if (auto* field = dynamic_cast<NSTextField*>(control))
            gtk_entry_set_placeholder_text(GTK_ENTRY(peer.widget), Text(field->placeholderString()));
    } else if (GTK_IS_LABEL(peer.widget)) {
        gtk_label_set_text(GTK_LABEL(peer.widget), Text(control->stringValue()));
    } else if (auto* textView = dynamic_cast<NSTextView*>(control); textView && GTK_IS_SCROLLED_WINDOW(peer.widget)) {
        GtkTextView* text = GTK_TEXT_VIEW(gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(peer.widget)));
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(text);
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        char* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        // As with the entry, an equal text is not written again, which would lose the caret and
        // the selection.
        if (std::string(shown) != Text(textView->string()))
            gtk_text_buffer_set_text(buffer, Text(textView->string()), -1);
        g_free(shown);
        gtk_text_view_set_editable(text, textView->isEditable());
        gtk_text_view_set_cursor_visible(text, textView->isEditable());
        if (auto* placeholder = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(text), "pelm-placeholder")))
            gtk_label_set_text(GTK_LABEL(placeholder), Text(textView->placeholderString()));
        ShowTextPlaceholder(text, gtk_widget_has_focus(GTK_WIDGET(text)));
    } else if (auto* box = dynamic_cast<NSBox*>(control); box && GTK_IS_FRAME(peer.widget)) {
        // A separator is only a line, so it shows no title even when it has one.
        const bool titled = box->titlePosition() != NSNoTitle && box->boxType() != NSBoxSeparator;
        gtk_frame_set_label(GTK_FRAME(peer.widget), titled ? Text(box->title()) : nullptr);
    } else if (auto* popUp = dynamic_cast<NSPopUpButton*>(control); popUp && GTK_IS_DROP_DOWN(peer.widget)) {
        auto* titles = GTK_STRING_LIST(gtk_drop_down_get_model(GTK_DROP_DOWN(peer.widget)));
        const auto count = static_cast<guint>(popUp->numberOfItems());
        // The titles are compared one by one and the comparison stops at the first difference. An
        // unchanged list is left alone, since refilling it would disturb the selection and an open
        // list.
        bool same = g_list_model_get_n_items(G_LIST_MODEL(titles)) == count;
        for (guint i = 0; same && i < count; ++i)
            same = std::string(gtk_string_list_get_string(titles, i)) == Text(popUp->itemTitleAtIndex(i));
        if (!same) {
            std::vector<const char*> shown;
            for (guint i = 0; i < count; ++i)
                shown.push_back(Text(popUp->itemTitleAtIndex(i)));
            gtk_string_list_splice(titles, 0, g_list_model_get_n_items(G_LIST_MODEL(titles)), nullptr);
            for (const char* title : shown)
                gtk_string_list_append(titles, title);
        }
        const NSInteger selected = popUp->indexOfSelectedItem();
        // No selected item is a negative index in the control and GTK_INVALID_LIST_POSITION in the
        // drop-down.
        gtk_drop_down_set_selected(GTK_DROP_DOWN(peer.widget),
                                   selected < 0 ? GTK_INVALID_LIST_POSITION : static_cast<guint>(selected));
    } else if (auto* button = dynamic_cast<NSButton*>(control); button && GTK_IS_CHECK_BUTTON(peer.widget)) {
        GtkCheckButton* check = GTK_CHECK_BUTTON(peer.widget);
        gtk_check_button_set_label(check, Text(button->title()));
        // A mixed state is shown as inconsistent and not active; on is active and not
        // inconsistent.
        gtk_check_button_set_inconsistent(check, button->state() == NSMixedState);
        gtk_check_button_set_active(check, button->state() == NSOnState);
        // Radio buttons of one action in one superview are one group.
        if (button->isRadio())
            for (const auto& [other, otherPeer] : controls) {
                auto* sibling = dynamic_cast<NSButton*>(other);
                if (other != control && sibling && sibling->isRadio() && sibling->superview() == button->superview() &&
                    sel_isEqual(sibling->action(), button->action()) && GTK_IS_CHECK_BUTTON(otherPeer->widget)) {
                    // Joining one sibling is enough, as GTK adds the button to the whole group the
                    // sibling belongs to. The first radio button placed finds no sibling and stays
                    // alone until the next one joins it.
                    gtk_check_button_set_group(check, GTK_CHECK_BUTTON(otherPeer->widget));
                    break;
                }
            }
    } else if (auto* slider = dynamic_cast<NSSlider*>(control); slider && GTK_IS_SCALE(peer.widget)) {
        // The control may hold its limits in either order, and GTK wants the lower first. Equal
        // limits would leave no length to slide on, so 5 to 5 becomes 5 to 6.
        const double low = std::min(slider->minValue(), slider->maxValue());
        const double high = std::max(slider->minValue(), slider->maxValue());
        gtk_range_set_range(GTK_RANGE(peer.widget), low, high > low ? high : low + 1);
        gtk_range_set_value(GTK_RANGE(peer.widget), slider->doubleValue());
    } else if (auto* progress = dynamic_cast<NSProgressIndicator*>(control)) {
        const bool shown = progress->isAnimating() || progress->isDisplayedWhenStopped();
        // Hidden by opacity, because the visible property is set further down from the control's
        // hidden state and would undo it here.
        gtk_widget_set_opacity(peer.widget, shown ? 1 : 0);
        if (GTK_IS_SPINNER(peer.widget)) {
            gtk_spinner_set_spinning(GTK_SPINNER(peer.widget), progress->isAnimating());
        } else if (progress->isIndeterminate() && progress->isAnimating()) {
            // The tick's id is kept in the peer and tested, so a bar that is placed many times
            // while it moves gets one callback and not one for each call.
            if (!peer.tick)
                peer.tick = gtk_widget_add_tick_callback(peer.widget, Pulse, nullptr, nullptr);
        } else {
            if (peer.tick)
                gtk_widget_remove_tick_callback(peer.widget, peer.tick);
            // Zero means that no callback is running; the next animation can then add one again.
            peer.tick = 0;
            gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(peer.widget), progress->isIndeterminate() ? 0 : progress->fraction());
        }
    } else if (GTK_IS_BUTTON(peer.widget)) {
        if (auto* button = dynamic_cast<NSButton*>(control))
            FillButton(peer, button);
        else
            gtk_button_set_label(GTK_BUTTON(peer.widget), Text(control->stringValue()));
    }
    peer.applying = false;
    gtk_widget_set_sensitive(peer.widget, control->isEnabled());
    gtk_widget_set_visible(peer.widget, !control->isHiddenOrHasHiddenAncestor());
    // Cocoa measures from the bottom of the window, the overlay's margins from its top, so y is
    // turned over: in a window 400 high, a control at y 50 with a height of 30 ends at 80 and gets
    // a top margin of 320.
    const NSRect base = control->convertRectToView(control->bounds(), nullptr);
    const double height = control->window()->frame().size.height;
    gtk_widget_set_margin_start(peer.widget, static_cast<int>(std::lround(base.origin.x)));
    gtk_widget_set_margin_top(peer.widget, static_cast<int>(std::lround(height - CGRectGetMaxY(base))));
    gtk_widget_set_size_request(peer.widget, static_cast<int>(std::lround(base.size.width)),
                                static_cast<int>(std::lround(base.size.height)));
}

// --- menus ---------------------------------------------------------------------------------------

namespace {

// "q" with Command → "<Control>q" (the physical Ctrl key is Command).
std::string Accelerator(NSMenuItem* item)
{
    NSString* key = item->keyEquivalent();
    if (!key || key->length() == 0)
        return {};
    std::string text;
    const NSUInteger mask = item->keyEquivalentModifierMask();
    if (mask & NSCommandKeyMask)
        text += "<Control>";
    // Ctrl already stands for Command, so Cocoa's own Control moves to the Super key and the two
    // shortcuts stay apart.
    if (mask & NSControlKeyMask)
        text += "<Super>";
    if (mask & NSAlternateKeyMask)
        text += "<Alt>";
    if (mask & NSShiftKeyMask)
        text += "<Shift>";
    return text + key->utf8();
}

// The item is read from the action when it is chosen, not bound to the signal, because ItemAction
// may have set another on a kept action.
void ActionActivated(GSimpleAction* action, GVariant*, gpointer)
{
    Backend* backend = Backend::instance();
    if (!backend)
        return;
    NSMenuItem* item = static_cast<NSMenuItem*>(g_object_get_data(G_OBJECT(action), "pelm-item"));
    if (item) {
        // The item is held before the pool is made and so is released after it. Objects
        // autoreleased while the action runs are given up when the pool ends, here, as there is no
        // pool of Cocoa's event loop around a GTK signal.
        NSRef<NSMenuItem> hold = NSRef<NSMenuItem>::retain(item);
        NSAutoreleasePool pool;
        hold->perform();
    }
}

// The action of an item: its name stays the item's own for as long as the item lives, so that a
// menu built again keeps the actions of the items it had. An action of the name that shows the
// item's state (none, a check mark, a mixed dot) is taken as it is, its enabling brought up to date;
// one of another kind is made anew.
void ItemAction(GSimpleActionGroup* group, const std::string& name, NSMenuItem* item, bool enabled)
{
    GAction* kept = g_action_map_lookup_action(G_ACTION_MAP(group), name.c_str());
    // The type of the action's state tells which mark it shows: a boolean the check mark, a string
    // the dot, none no mark. An item that goes from on to off wants none but finds an action with
    // a boolean, so that action is removed and a plain one made.
    const GVariantType* wanted = item->state() == NSOnState      ? G_VARIANT_TYPE_BOOLEAN
                                 : item->state() == NSMixedState ? G_VARIANT_TYPE_STRING
                                                                 : nullptr;
    if (kept) {
        const GVariantType* type = g_action_get_state_type(kept);
        if (wanted ? type && g_variant_type_equal(type, wanted) : !type) {
            g_object_set_data(G_OBJECT(kept), "pelm-item", item);
            g_simple_action_set_enabled(G_SIMPLE_ACTION(kept), enabled);
            return;
        }
        g_action_map_remove_action(G_ACTION_MAP(group), name.c_str());
    }
    // An item that is on shows a check mark (a stateful action of a boolean); a mixed one a dot
    // (GTK's radio mark: the action's state equals the item's target).
    GSimpleAction* action = nullptr;
    if (item->state() == NSOnState)
        action = g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(TRUE));
    else if (item->state() == NSMixedState)
        action = g_simple_action_new_stateful(name.c_str(), G_VARIANT_TYPE_STRING, g_variant_new_string("mixed"));
    else
        action = g_simple_action_new(name.c_str(), nullptr);
    // The action holds the item without a reference. What keeps the item alive is the map
    // BuildModel fills under the same name, so an action must leave the group when its entry
    // leaves the map.
    g_object_set_data(G_OBJECT(action), "pelm-item", item);
    g_simple_action_set_enabled(action, enabled);
    g_signal_connect(action, "activate", G_CALLBACK(ActionActivated), nullptr);
    g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(action));
    // The group has taken its own reference when the action was added.
    g_object_unref(action);
}

// Builds the model of a menu and, by recursion, of its submenus, adding each choosable item's
// action to group and the item to items. GTK draws separators between sections, so the items
// gather in one section until a separator closes it. The caller owns the model returned.
GMenu* BuildModel(NSMenu* menu, GSimpleActionGroup* group, std::map<std::string, NSRef<NSMenuItem>>& items,
                  const std::string& prefix)
{
    GMenu* model = g_menu_new();
    GMenu* section = g_menu_new();
    for (const NSRef<NSMenuItem>& item : menu->itemArray()) {
        if (item->isSeparatorItem()) {
            // The model keeps the finished section by its own reference. A fresh one takes the
            // items that follow.
            g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
            g_object_unref(section);
            section = g_menu_new();
            continue;
        }
        // An item with a submenu only opens it, so it gets no action, no key and no entry in
        // items.
        if (NSMenu* sub = item->submenu()) {
            GMenu* inner = BuildModel(sub, group, items, prefix);
            g_menu_append_submenu(section, Text(item->title()), G_MENU_MODEL(inner));
            g_object_unref(inner);
            continue;
        }
        char address[32];
        // The item's address makes the name unique and the same at each build. items holds the
        // item under it, so no other item can get that address while the name is in use. The
        // prefix keeps the bar's actions apart from those of a context menu that shows the same
        // item.
        std::snprintf(address, sizeof address, "%p", static_cast<void*>(item.get()));
        const std::string name = prefix + address;
        items[name] = item;
        // Asked first: the answer may set the item's state.
        const bool enabled = item->isEnabled();
        ItemAction(group, name, item.get(), enabled);
        GMenuItem* entry = g_menu_item_new(Text(item->title()), nullptr);
        // GTK draws the dot when the entry's target equals the action's state, so the target is
        // the same "mixed" that ItemAction gives the action. The "menu." in front is the name
        // under which attachMenuBar inserts the group.
        if (item->state() == NSMixedState)
            g_menu_item_set_action_and_target_value(entry, ("menu." + name).c_str(), g_variant_new_string("mixed"));
        else
            g_menu_item_set_action_and_target_value(entry, ("menu." + name).c_str(), nullptr);
        const std::string accel = Accelerator(item);
        if (!accel.empty())
            g_menu_item_set_attribute(entry, "accel", "s", accel.c_str());
        g_menu_append_item(section, entry);
        g_object_unref(entry);
    }
    g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);
    return model;
}

// The attributes (or the links' names) of an entry of a menu model, by name.
std::map<std::string, GVariant*> Attributes(GMenuModel* model, int index)
{
    std::map<std::string, GVariant*> found;
    GMenuAttributeIter* it = g_menu_model_iterate_item_attributes(model, index);
    const char* name = nullptr;
    GVariant* value = nullptr;
    while (g_menu_attribute_iter_get_next(it, &name, &value))
        found[name] = value;
    g_object_unref(it);
    return found;
}

std::map<std::string, GMenuModel*> Links(GMenuModel* model, int index)
{
    std::map<std::string, GMenuModel*> found;
    GMenuLinkIter* it = g_menu_model_iterate_item_links(model, index);
    const char* name = nullptr;
    GMenuModel* link = nullptr;
    while (g_menu_link_iter_get_next(it, &name, &link))
        found[name] = link;
    g_object_unref(it);
    return found;
}

void Release(std::map<std::string, GVariant*>& values)
{
    for (auto& [name, value] : values)
        g_variant_unref(value);
}

void Release(std::map<std::string, GMenuModel*>& links)
{
    for (auto& [name, link] : links)
        g_object_unref(link);
}

// Brings the menu GTK shows to the one wanted by changing only the entries that differ, in place:
// the widgets that show it (the menu bar and an open menu) stay, and so does a menu the user is
// opening while the items change.
void UpdateMenu(GMenu* shown, GMenuModel* wanted)
{
    const int want = g_menu_model_get_n_items(wanted);
    for (int i = 0; i < want; i++) {
        bool same = i < g_menu_model_get_n_items(G_MENU_MODEL(shown));
        if (same) {
            std::map<std::string, GVariant*> have = Attributes(G_MENU_MODEL(shown), i), asked = Attributes(wanted, i);
            same = have.size() == asked.size() &&
                   std::all_of(have.begin(), have.end(), [&](const auto& entry) {
                       const auto other = asked.find(entry.first);
                       return other != asked.end() && g_variant_equal(entry.second, other->second);
                   });
            Release(have);
            Release(asked);
        }
        if (same) {
            std::map<std::string, GMenuModel*> have = Links(G_MENU_MODEL(shown), i), asked = Links(wanted, i);
            same = have.size() == asked.size();
            for (auto& [name, link] : have) {
                const auto other = asked.find(name);
                // A link can be edited only when it is a GMenu. Otherwise, or when the wanted
                // entry has no link of the name, the whole entry is replaced below.
                if (!same || other == asked.end() || !G_IS_MENU(link)) {
                    same = false;
                    break;
                }
                UpdateMenu(G_MENU(link), other->second);
            }
            Release(have);
            Release(asked);
        }
        if (same)
            continue;
        // The new entry takes over the attributes and links of the wanted one, so a submenu in it
        // stays alive after the wanted model is released. With A, B, C shown and A, C wanted, B at
        // index 1 is replaced by C, which gives A, C, C, and the loop at the end removes the last.
        GMenuItem* entry = g_menu_item_new_from_model(wanted, i);
        if (i < g_menu_model_get_n_items(G_MENU_MODEL(shown)))
            g_menu_remove(shown, i);
        g_menu_insert_item(shown, i, entry);
        g_object_unref(entry);
    }
    while (g_menu_model_get_n_items(G_MENU_MODEL(shown)) > want)
        g_menu_remove(shown, want);
}

}  // namespace

// Drops the actions of one menu (the bar's or the context menu's) before it is built again.
void Backend::forgetActions(const char* prefix)
{
    if (!menuActions)
        menuActions = g_simple_action_group_new();
    const std::string start = prefix;
    for (const auto& [name, item] : menuItems)
        if (name.rfind(start, 0) == 0)
            g_action_map_remove_action(G_ACTION_MAP(menuActions), name.c_str());
    // Runs after the loop, since erasing releases the items that the actions still point to.
    std::erase_if(menuItems, [&](const auto& entry) { return entry.first.rfind(start, 0) == 0; });
}

namespace {

// Building the menu bar asks every item whether it is enabled; the answer may change an item's
// state or title, which asks for the bar again while it is being built. That request is kept and
// carried out once the build in progress has ended, so the bar shows the states the items ended with.
bool buildingMenuBar = false;
bool menuBarAskedAgain = false;
// The menu of the latest request, held by a reference. It may be null, which asks for the bar to
// be taken away.
NSRef<NSMenu> menuBarAsked;

}  // namespace

// A call that comes in during a build only records its menu and returns; the outer call then
// builds again. When the first pass changes a state, the flag is up after it and a second pass
// follows; if that one changes nothing, the loop ends there, and after four passes it ends in any
// case.
void Backend::mainMenuChanged(NSMenu* menu)
{
    menuBarAsked = NSRef<NSMenu>::retain(menu);
    if (buildingMenuBar) {
        menuBarAskedAgain = true;
        return;
    }
    buildingMenuBar = true;
    // Lowers the flag on whatever way the function is left. If it stayed up, each later request
    // would only be noted and the bar would never change again.
    struct Done {
        ~Done() { buildingMenuBar = false; }
    } done;
    // Validation settles after a pass or two; a bar that never settles is left after a few.
    for (int pass = 0; pass < 4; pass++) {
        menuBarAskedAgain = false;
        // A request during the build replaces menuBarAsked, so this second reference keeps the
        // menu being built alive until the pass ends.
        const NSRef<NSMenu> asked = menuBarAsked;
        buildMenuBar(asked.get());
        if (!menuBarAskedAgain)
            break;
    }
    menuBarAsked = nullptr;
}

// Called from mainMenuChanged. No menu takes the bar from all windows, the first menu gives it to
// them, and each later one changes the model already shown.
void Backend::buildMenuBar(NSMenu* menu)
{
    if (!menuActions)
        menuActions = g_simple_action_group_new();
    if (!menu) {
        for (auto& [window, peer] : peers)
            if (peer->menuBar) {
                gtk_widget_unparent(peer->menuBar);
                peer->menuBar = nullptr;
                // The bar takes height from the window, so the frame is applied again once it is
                // gone.
                applyFrame(*peer);
            }
        if (menuModel)
            g_object_unref(menuModel);
        menuModel = nullptr;
        forgetActions("bar");
        return;
    }
    // Collected apart from menuItems, so that the names in the old map but not in the new one show
    // which items have left the menu.
    std::map<std::string, NSRef<NSMenuItem>> built;
    GMenu* wanted = BuildModel(menu, menuActions, built, "bar");
    // The actions of items the menu no longer has go.
    for (const auto& [name, item] : menuItems)
        if (name.rfind("bar", 0) == 0 && !built.count(name))
            g_action_map_remove_action(G_ACTION_MAP(menuActions), name.c_str());
    std::erase_if(menuItems, [&](const auto& entry) { return entry.first.rfind("bar", 0) == 0 && !built.count(entry.first); });
    // A name already present keeps its entry, which is the same item because the name is made of
    // its address.
    menuItems.insert(built.begin(), built.end());
    if (menuModel) {
        // The bar stays: a click on a title just now still opens its menu.
        UpdateMenu(menuModel, G_MENU_MODEL(wanted));
        g_object_unref(wanted);
        return;
    }
    // The reference from BuildModel passes to menuModel. Windows opened later get their bar from
    // it through attachMenuBar.
    menuModel = wanted;
    for (auto& [window, peer] : peers) {
        attachMenuBar(*peer);
        applyFrame(*peer);  // the content keeps its size and place below the bar
    }
}

// May be called again for the same window: the group is only set anew, and a bar that exists is
// kept. The group goes in before the test for the bar, so windows without one can still run the
// menus' actions.
void Backend::attachMenuBar(WindowPeer& peer)
{
    if (!menuActions)
        menuActions = g_simple_action_group_new();
    gtk_widget_insert_action_group(peer.toplevel, "menu", G_ACTION_GROUP(menuActions));
    // The bar is the main window's; panels and sheets keep only the menus' key equivalents.
    if (!menuModel || peer.menuBar || !peer.window || !peer.window->canBecomeMainWindow())
        return;
    peer.menuBar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(menuModel));
    // The overlay sits in a box, and the bar becomes the first child of that box, above the
    // content.
    gtk_box_prepend(GTK_BOX(gtk_widget_get_parent(peer.overlay)), peer.menuBar);
}

// Whether items are enabled is asked of those who take their actions, before the user can choose.
void Backend::refreshMenuStates()
{
    if (!menuActions)
        return;
    // Validation may change an item's state, which builds the menus again: look at a copy.
    const std::vector<std::pair<std::string, NSRef<NSMenuItem>>> shown(menuItems.begin(), menuItems.end());
    // The action is looked up by name for each item, because an earlier answer may have rebuilt
    // the menus; a name that has no action any more is passed over.
    for (const auto& [name, item] : shown)
        if (GAction* action = g_action_map_lookup_action(G_ACTION_MAP(menuActions), name.c_str()))
            g_simple_action_set_enabled(G_SIMPLE_ACTION(action), item->isEnabled());
}

// Shows the menu at the place of the event. The actions of the previous context menu are dropped
// here and not when it closes, so an item chosen in it can still find its action. Without a peer
// for the view's window, or without a menu, nothing happens.
void Backend::popUpContextMenu(NSMenu* menu, NSEvent* event, NSView* view)
{
    NSWindow* window = view ? view->window() : nullptr;
    WindowPeer* peer = window ? peerOf(window) : nullptr;
    if (!peer || !menu)
        return;
    forgetActions("context");
    GMenu* model = BuildModel(menu, menuActions, menuItems, "context");
    GtkWidget* popover = gtk_popover_menu_new_from_model(G_MENU_MODEL(model));
    g_object_unref(model);
    gtk_widget_set_parent(popover, peer->canvas);
    const NSPoint at = event ? event->locationInWindow() : NSZeroPoint;
    // The event counts from the bottom of the window and GTK from the top: in a window 400 high a
    // click at y 380 lies 20 below the top. Without an event the point is zero, which is the
    // bottom left corner.
    const GdkRectangle rect{static_cast<int>(at.x), static_cast<int>(window->frame().size.height - at.y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &rect);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    // The pop-over was given its parent by hand and must be taken off by hand, or it would stay on
    // the canvas after each use. That waits for the idle loop, because unparenting destroys the
    // widget, which is still emitting its signal here.
    g_signal_connect(popover, "closed", G_CALLBACK(+[](GtkPopover* self, gpointer) {
                         g_idle_add_once([](gpointer widget) { gtk_widget_unparent(GTK_WIDGET(widget)); }, self);
                     }),
                     nullptr);
    gtk_popover_popup(GTK_POPOVER(popover));
}

}  // namespace CocoaGtk

// For the display tests: the mark the menu bar shows at the item of the title: 0 none, 1 a check
// mark, 2 the dot of a mixed state; −1 when no item has the title.
extern "C" __attribute__((visibility("default"))) int PelmCocoaGtkMenuMarkForTesting(const char* title)
{
    // −1 also comes back when there is no backend.
    CocoaGtk::Backend* backend = CocoaGtk::Backend::instance();
    return backend ? backend->menuMark(title) : -1;
}

namespace CocoaGtk {

// Reads the mark from the action and not from the item, so it tells what GTK has been given. The
// states are refreshed first, as validation may change them, and the first item with the title
// decides.
int Backend::menuMark(const char* title)
{
    refreshMenuStates();
    for (const auto& [name, item] : menuItems) {
        if (!item->title() || item->title()->utf8() != title)
            continue;
        GAction* action = menuActions ? g_action_map_lookup_action(G_ACTION_MAP(menuActions), name.c_str()) : nullptr;
        GVariant* state = action ? g_action_get_state(action) : nullptr;
        if (!state)
            return 0;
        // The type of the state tells the mark, as ItemAction set it: a boolean gives 1 or 0, the
        // string of a mixed item 2. An action without a state has returned 0 above.
        const int mark = g_variant_is_of_type(state, G_VARIANT_TYPE_BOOLEAN) ? (g_variant_get_boolean(state) ? 1 : 0) : 2;
        g_variant_unref(state);
        return mark;
    }
    return -1;
}

}  // namespace CocoaGtk
