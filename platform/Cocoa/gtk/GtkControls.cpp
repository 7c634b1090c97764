// Controls as GTK widgets above the canvas at their views' frames, and menus as GTK menu models:
// the menu bar of every window and context menus. What the user does reaches the layer's objects
// as values and actions.
#include "GtkBackend.h"

#include <cmath>
#include <string>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSMenu.h"

namespace CocoaGtk {

namespace {

void ButtonClicked(GtkButton*, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control)
        return;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    hold->performClick(nullptr);
}

void EntryChanged(GtkEditable* editable, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control || peer->applying)
        return;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    peer->applying = true;
    hold->setStringValue(NSString::stringWithUTF8String(gtk_editable_get_text(editable)));
    peer->applying = false;
}

void EntryActivated(GtkEntry*, gpointer data)
{
    auto* peer = static_cast<ControlPeer*>(data);
    if (!peer->control)
        return;
    NSRef<NSControl> hold = NSRef<NSControl>::retain(peer->control);
    hold->sendAction(hold->action(), hold->target());
}

const char* Text(NSString* text)
{
    return text ? text->UTF8String() : "";
}

}  // namespace

void Backend::attachControls(WindowPeer& peer, NSView* view)
{
    if (auto* control = dynamic_cast<NSControl*>(view))
        controlChanged(control, false);
    for (const NSRef<NSView>& child : view->subviews())
        attachControls(peer, child.get());
}

void Backend::removeControl(NSControl* control)
{
    auto found = controls.find(control);
    if (found == controls.end())
        return;
    ControlPeer* peer = found->second;
    controls.erase(found);
    peer->control = nullptr;
    if (peer->widget) {
        g_signal_handlers_disconnect_by_data(peer->widget, peer);
        if (GtkWidget* parent = gtk_widget_get_parent(peer->widget))
            gtk_overlay_remove_overlay(GTK_OVERLAY(parent), peer->widget);
        g_object_unref(peer->widget);
    }
    delete peer;
}

void Backend::controlChanged(NSControl* control, bool gone)
{
    if (control->drawsItself())
        return;  // drawn into the canvas with the other views
    if (gone) {
        removeControl(control);
        return;
    }
    NSWindow* window = control->window();
    WindowPeer* windowPeer = window ? peerOf(window) : nullptr;
    auto found = controls.find(control);
    if (found != controls.end() && found->second->window != windowPeer) {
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
        if (auto* field = dynamic_cast<NSTextField*>(control); field && field->isEditable()) {
            peer->widget = gtk_entry_new();
            g_signal_connect(peer->widget, "changed", G_CALLBACK(EntryChanged), peer);
            g_signal_connect(peer->widget, "activate", G_CALLBACK(EntryActivated), peer);
        } else if (dynamic_cast<NSTextField*>(control)) {
            peer->widget = gtk_label_new("");
            gtk_label_set_xalign(GTK_LABEL(peer->widget), 0);
        } else {
            peer->widget = gtk_button_new_with_label("");
            g_signal_connect(peer->widget, "clicked", G_CALLBACK(ButtonClicked), peer);
        }
        g_object_ref_sink(peer->widget);
        gtk_widget_set_halign(peer->widget, GTK_ALIGN_START);
        gtk_widget_set_valign(peer->widget, GTK_ALIGN_START);
        gtk_overlay_add_overlay(GTK_OVERLAY(windowPeer->overlay), peer->widget);
        controls[control] = peer;
    } else {
        peer = found->second;
    }
    placeControl(*peer);
}

// The widget follows the control: text, enabled state, visibility and the frame in the window.
void Backend::placeControl(ControlPeer& peer)
{
    NSControl* control = peer.control;
    peer.applying = true;
    if (GTK_IS_ENTRY(peer.widget)) {
        if (std::string(gtk_editable_get_text(GTK_EDITABLE(peer.widget))) != Text(control->stringValue()))
            gtk_editable_set_text(GTK_EDITABLE(peer.widget), Text(control->stringValue()));
        if (auto* field = dynamic_cast<NSTextField*>(control))
            gtk_entry_set_placeholder_text(GTK_ENTRY(peer.widget), Text(field->placeholderString()));
    } else if (GTK_IS_LABEL(peer.widget)) {
        gtk_label_set_text(GTK_LABEL(peer.widget), Text(control->stringValue()));
    } else if (GTK_IS_BUTTON(peer.widget)) {
        gtk_button_set_label(GTK_BUTTON(peer.widget), Text(control->stringValue()));
    }
    peer.applying = false;
    gtk_widget_set_sensitive(peer.widget, control->isEnabled());
    gtk_widget_set_visible(peer.widget, !control->isHiddenOrHasHiddenAncestor());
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
    if (mask & NSControlKeyMask)
        text += "<Super>";
    if (mask & NSAlternateKeyMask)
        text += "<Alt>";
    if (mask & NSShiftKeyMask)
        text += "<Shift>";
    return text + key->utf8();
}

void ActionActivated(GSimpleAction* action, GVariant*, gpointer)
{
    Backend* backend = Backend::instance();
    if (!backend)
        return;
    NSMenuItem* item = static_cast<NSMenuItem*>(g_object_get_data(G_OBJECT(action), "pelm-item"));
    if (item) {
        NSRef<NSMenuItem> hold = NSRef<NSMenuItem>::retain(item);
        NSAutoreleasePool pool;
        hold->perform();
    }
}

GMenu* BuildModel(NSMenu* menu, GSimpleActionGroup* group, std::map<std::string, NSRef<NSMenuItem>>& items,
                  const std::string& prefix)
{
    GMenu* model = g_menu_new();
    GMenu* section = g_menu_new();
    for (const NSRef<NSMenuItem>& item : menu->itemArray()) {
        if (item->isSeparatorItem()) {
            g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
            g_object_unref(section);
            section = g_menu_new();
            continue;
        }
        if (NSMenu* sub = item->submenu()) {
            GMenu* inner = BuildModel(sub, group, items, prefix);
            g_menu_append_submenu(section, Text(item->title()), G_MENU_MODEL(inner));
            g_object_unref(inner);
            continue;
        }
        const std::string name = prefix + std::to_string(items.size());
        items[name] = item;
        GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
        g_object_set_data(G_OBJECT(action), "pelm-item", item.get());
        g_simple_action_set_enabled(action, item->isEnabled());
        g_signal_connect(action, "activate", G_CALLBACK(ActionActivated), nullptr);
        g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(action));
        g_object_unref(action);
        GMenuItem* entry = g_menu_item_new(Text(item->title()), ("menu." + name).c_str());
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
    std::erase_if(menuItems, [&](const auto& entry) { return entry.first.rfind(start, 0) == 0; });
}

void Backend::mainMenuChanged(NSMenu* menu)
{
    for (auto& [window, peer] : peers)
        if (peer->menuBar) {
            gtk_widget_unparent(peer->menuBar);
            peer->menuBar = nullptr;
        }
    if (menuModel)
        g_object_unref(menuModel);
    menuModel = nullptr;
    forgetActions("bar");
    if (menu)
        menuModel = BuildModel(menu, menuActions, menuItems, "bar");
    for (auto& [window, peer] : peers) {
        attachMenuBar(*peer);
        applyFrame(*peer);  // the content keeps its size and place below the bar
    }
}

void Backend::attachMenuBar(WindowPeer& peer)
{
    if (!menuActions)
        menuActions = g_simple_action_group_new();
    gtk_widget_insert_action_group(peer.toplevel, "menu", G_ACTION_GROUP(menuActions));
    if (!menuModel || peer.menuBar)
        return;
    peer.menuBar = gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(menuModel));
    gtk_box_prepend(GTK_BOX(gtk_widget_get_parent(peer.overlay)), peer.menuBar);
}

// Whether items are enabled is asked of those who take their actions, before the user can choose.
void Backend::refreshMenuStates()
{
    if (!menuActions)
        return;
    for (const auto& [name, item] : menuItems)
        if (GAction* action = g_action_map_lookup_action(G_ACTION_MAP(menuActions), name.c_str()))
            g_simple_action_set_enabled(G_SIMPLE_ACTION(action), item->isEnabled());
}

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
    const GdkRectangle rect{static_cast<int>(at.x), static_cast<int>(window->frame().size.height - at.y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &rect);
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    g_signal_connect(popover, "closed", G_CALLBACK(+[](GtkPopover* self, gpointer) {
                         g_idle_add_once([](gpointer widget) { gtk_widget_unparent(GTK_WIDGET(widget)); }, self);
                     }),
                     nullptr);
    gtk_popover_popup(GTK_POPOVER(popover));
}

}  // namespace CocoaGtk
