// Alerts as modal GTK windows: the message in bold, the informative text, and the buttons from the
// right, the first one the default (Return presses it).
#include "GtkBackend.h"

#include "Cocoa/NSAlert.h"

namespace CocoaGtk {

namespace {

struct AlertAnswer {
    std::function<void(NSUInteger)> answered;
    GtkWidget* window = nullptr;
    bool done = false;
};

// The alert goes with the button's index as its answer.
void Answer(AlertAnswer* answer, NSUInteger index)
{
    if (answer->done)
        return;
    answer->done = true;
    Backend::instance()->questionAnswered(answer);
    std::function<void(NSUInteger)> answered = std::move(answer->answered);
    gtk_window_destroy(GTK_WINDOW(answer->window));  // may free the answer
    answered(index);
}

void ButtonPressed(GtkButton* button, gpointer data)
{
    Answer(static_cast<AlertAnswer*>(data),
           static_cast<NSUInteger>(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(button), "pelm-index"))));
}

// The button a user who cancels presses: the one titled "Cancel" (Cocoa gives it Escape), else the
// last one (of a single button, that one).
NSUInteger CancelButton(const NSAlert* alert)
{
    const NSUInteger count = alert->buttonCount();
    for (NSUInteger i = 0; i < count; ++i)
        if (const NSString* title = alert->buttonTitleAtIndex(i); title && title->utf8() == "Cancel")
            return i;
    return count > 0 ? count - 1 : 0;
}

}  // namespace

void Backend::showAlert(NSAlert* alert, NSWindow* window, std::function<void(NSUInteger)> answered)
{
    auto* answer = new AlertAnswer{std::move(answered)};
    GtkWidget* dialog = gtk_window_new();
    answer->window = dialog;
    g_object_set_data_full(G_OBJECT(dialog), "pelm-answer", answer, [](gpointer data) {
        Backend::instance()->questionAnswered(data);
        delete static_cast<AlertAnswer*>(data);
    });
    GtkWindow* toplevel = GTK_WINDOW(dialog);
    gtk_window_set_modal(toplevel, TRUE);
    gtk_window_set_deletable(toplevel, FALSE);
    gtk_window_set_resizable(toplevel, FALSE);
    // Titled (the application's name when the alert has no message), and standing over the window
    // it asks for: an application-modal alert over the key or main window, where the desktop
    // centres it.
    const bool hasMessage = alert->messageText() && alert->messageText()->length() > 0;
    gtk_window_set_title(toplevel, hasMessage ? alert->messageText()->UTF8String()
                                              : (g_get_application_name() ? g_get_application_name() : ""));
    NSWindow* over = window ? window : NSApp->keyWindow() ? NSApp->keyWindow() : NSApp->mainWindow();
    if (WindowPeer* parent = over ? peerOf(over) : nullptr)
        gtk_window_set_transient_for(toplevel, GTK_WINDOW(parent->toplevel));
    // An alert is answered by its buttons only.
    g_signal_connect(dialog, "close-request", G_CALLBACK(+[](GtkWindow*, gpointer) -> gboolean { return TRUE; }),
                     nullptr);

    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    for (auto margin : {gtk_widget_set_margin_top, gtk_widget_set_margin_bottom, gtk_widget_set_margin_start,
                        gtk_widget_set_margin_end})
        margin(column, 16);
    GtkWidget* message = gtk_label_new(nullptr);
    char* markup = g_markup_printf_escaped("<b>%s</b>", alert->messageText() ? alert->messageText()->UTF8String() : "");
    gtk_label_set_markup(GTK_LABEL(message), markup);
    g_free(markup);
    gtk_label_set_wrap(GTK_LABEL(message), TRUE);
    gtk_label_set_xalign(GTK_LABEL(message), 0);
    gtk_box_append(GTK_BOX(column), message);
    if (alert->informativeText() && alert->informativeText()->length() > 0) {
        GtkWidget* informative = gtk_label_new(alert->informativeText()->UTF8String());
        gtk_label_set_wrap(GTK_LABEL(informative), TRUE);
        gtk_label_set_xalign(GTK_LABEL(informative), 0);
        gtk_box_append(GTK_BOX(column), informative);
    }
    GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_widget_set_halign(buttons, GTK_ALIGN_END);
    for (NSUInteger i = alert->buttonCount(); i-- > 0;) {
        NSString* title = alert->buttonTitleAtIndex(i);
        GtkWidget* button = gtk_button_new_with_label(title ? title->UTF8String() : "");
        gtk_widget_set_size_request(button, 100, 32);
        g_object_set_data(G_OBJECT(button), "pelm-index", GUINT_TO_POINTER(static_cast<guint>(i)));
        g_signal_connect(button, "clicked", G_CALLBACK(ButtonPressed), answer);
        gtk_box_append(GTK_BOX(buttons), button);
        if (i == 0)
            gtk_window_set_default_widget(toplevel, button);
    }
    gtk_box_append(GTK_BOX(column), buttons);
    // Escape presses the button titled "Cancel", as Cocoa gives it that key.
    for (NSUInteger i = 0; i < alert->buttonCount(); ++i)
        if (const NSString* title = alert->buttonTitleAtIndex(i); title && title->utf8() == "Cancel") {
            GtkEventController* keys = gtk_event_controller_key_new();
            g_object_set_data(G_OBJECT(keys), "pelm-index", GUINT_TO_POINTER(static_cast<guint>(i)));
            g_signal_connect(keys, "key-pressed",
                             G_CALLBACK(+[](GtkEventControllerKey* controller, guint key, guint, GdkModifierType, gpointer data) -> gboolean {
                                 if (key != GDK_KEY_Escape)
                                     return FALSE;
                                 auto* answer = static_cast<AlertAnswer*>(data);
                                 const auto index = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(controller), "pelm-index"));
                                 Answer(answer, index);
                                 return TRUE;
                             }),
                             answer);
            gtk_widget_add_controller(dialog, keys);
            break;
        }
    gtk_window_set_child(toplevel, column);
    // Return answers the default button: it has the focus, not the first button of the row.
    if (GtkWidget* chosen = gtk_window_get_default_widget(toplevel))
        gtk_window_set_focus(toplevel, chosen);
    gtk_window_present(toplevel);
    // Without the display the alert is answered as the user's Cancel; its window is left alone.
    questionAsked(answer, [answer, cancel = CancelButton(alert)] {
        if (answer->done)
            return;
        answer->done = true;
        std::function<void(NSUInteger)> answered = std::move(answer->answered);
        answered(cancel);
    });
}

}  // namespace CocoaGtk
