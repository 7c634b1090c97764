// Open and save panels through the desktop's file chooser (GtkFileChooserNative: the portal's
// chooser where one runs, GTK's own dialog otherwise).
#include "GtkBackend.h"

#include "Cocoa/NSSavePanel.h"

namespace CocoaGtk {

namespace {

struct PanelQuestion {
    NSDisplayBackend::FilePanelAnswer answered;
    GtkFileChooserNative* chooser = nullptr;
    NSSavePanel* panel = nullptr;  // not retained: the panel is held by its caller while it asks
};

std::map<NSSavePanel*, PanelQuestion*>& Questions()
{
    static auto* questions = new std::map<NSSavePanel*, PanelQuestion*>;
    return *questions;
}

std::string PathOf(GFile* file)
{
    char* path = file ? g_file_get_path(file) : nullptr;  // null for files that are not local
    std::string text = path ? path : "";
    g_free(path);
    return text;
}

void Responded(GtkNativeDialog* dialog, int response, gpointer data)
{
    auto* question = static_cast<PanelQuestion*>(data);
    std::vector<std::string> paths;
    if (response == GTK_RESPONSE_ACCEPT) {
        GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
        for (guint i = 0, n = g_list_model_get_n_items(files); i < n; ++i) {
            auto* file = static_cast<GFile*>(g_list_model_get_item(files, i));
            if (std::string path = PathOf(file); !path.empty())
                paths.push_back(std::move(path));
            g_object_unref(file);
        }
        g_object_unref(files);
    }
    Questions().erase(question->panel);
    Backend::instance()->questionAnswered(question);
    g_signal_handlers_disconnect_by_data(question->chooser, question);
    NSDisplayBackend::FilePanelAnswer answered = std::move(question->answered);
    g_object_unref(question->chooser);
    delete question;
    const bool chosen = !paths.empty();
    answered(chosen, std::move(paths));
}

// Enter in GTK's own chooser (where no portal runs) opens the row it activates alone, so a
// selection made with Ctrl+A or Shift would be lost: with more than one file chosen, Enter accepts
// the whole selection. Enter typed in the location or search field keeps its meaning.
gboolean EnterPressed(GtkEventControllerKey* keys, guint key, guint, GdkModifierType, gpointer)
{
    if (key != GDK_KEY_Return && key != GDK_KEY_KP_Enter && key != GDK_KEY_ISO_Enter)
        return FALSE;
    GtkWidget* dialog = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(keys));
    if (GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(dialog)); focus && GTK_IS_EDITABLE(focus))
        return FALSE;
    GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
    const guint chosen = g_list_model_get_n_items(files);
    g_object_unref(files);
    if (chosen < 2)
        return FALSE;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    return TRUE;
}

void AcceptSelectionOnEnter()
{
    GListModel* windows = gtk_window_get_toplevels();
    for (guint i = 0, n = g_list_model_get_n_items(windows); i < n; ++i) {
        auto* window = static_cast<GObject*>(g_list_model_get_item(windows, i));
        if (GTK_IS_FILE_CHOOSER_DIALOG(window) && !g_object_get_data(window, "pelm-enter")) {
            GtkEventController* keys = gtk_event_controller_key_new();
            gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
            g_signal_connect(keys, "key-pressed", G_CALLBACK(EnterPressed), nullptr);
            gtk_widget_add_controller(GTK_WIDGET(window), keys);
            g_object_set_data(window, "pelm-enter", GINT_TO_POINTER(1));
        }
        g_object_unref(window);
    }
}

const char* TextOrNull(NSString* text)
{
    return text && text->length() > 0 ? text->UTF8String() : nullptr;
}

}  // namespace

void Backend::showFilePanel(NSSavePanel* panel, NSWindow* window, FilePanelAnswer answered)
{
    auto* open = dynamic_cast<NSOpenPanel*>(panel);
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_SAVE;
    if (open)  // GTK chooses files or folders, not both: files win
        action = open->canChooseDirectories() && !open->canChooseFiles() ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                        : GTK_FILE_CHOOSER_ACTION_OPEN;
    // An application-modal panel stands over the key window.
    NSWindow* over = window ? window : NSApp->keyWindow();
    WindowPeer* parent = over ? peerOf(over) : nullptr;
    const char* title = TextOrNull(panel->title());
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title ? title : (open ? "Open" : "Save"), parent ? GTK_WINDOW(parent->toplevel) : nullptr, action,
        TextOrNull(panel->prompt()), nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
    if (NSURL* folder = panel->directoryURL(); folder && folder->isFileURL())
        if (NSRef<NSString> path = folder->path()) {
            GFile* start = g_file_new_for_path(path->UTF8String());
            gtk_file_chooser_set_current_folder(files, start, nullptr);
            g_object_unref(start);
        }
    if (!open && TextOrNull(panel->nameFieldStringValue()))
        gtk_file_chooser_set_current_name(files, TextOrNull(panel->nameFieldStringValue()));
    if (open)
        gtk_file_chooser_set_select_multiple(files, open->allowsMultipleSelection());
    gtk_file_chooser_set_create_folders(files, panel->canCreateDirectories());
    if (const std::vector<std::string> types = panel->allowedTypes(); !types.empty() && action != GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER) {
        GtkFileFilter* filter = gtk_file_filter_new();
        std::string name;
        for (const std::string& type : types) {
            gtk_file_filter_add_suffix(filter, type.c_str());
            name += (name.empty() ? "*." : ", *.") + type;
        }
        gtk_file_filter_set_name(filter, name.c_str());
        gtk_file_chooser_add_filter(files, filter);
        if (panel->allowsOtherFileTypes()) {
            GtkFileFilter* all = gtk_file_filter_new();
            gtk_file_filter_add_pattern(all, "*");
            gtk_file_filter_set_name(all, "*");
            gtk_file_chooser_add_filter(files, all);
            g_object_unref(all);
        }
        gtk_file_chooser_set_filter(files, filter);
        g_object_unref(filter);
    }
    auto* question = new PanelQuestion{std::move(answered), chooser, panel};
    Questions()[panel] = question;
    g_signal_connect(chooser, "response", G_CALLBACK(Responded), question);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    if (open && open->allowsMultipleSelection())
        AcceptSelectionOnEnter();
    // Without the display the panel is answered as the user's Cancel; its chooser is left alone.
    questionAsked(question, [question] {
        Questions().erase(question->panel);
        NSDisplayBackend::FilePanelAnswer answered = std::move(question->answered);
        delete question;
        answered(false, {});
    });
}

void Backend::cancelFilePanel(NSSavePanel* panel)
{
    auto found = Questions().find(panel);
    if (found == Questions().end())
        return;
    PanelQuestion* question = found->second;
    GtkFileChooserNative* chooser = GTK_FILE_CHOOSER_NATIVE(g_object_ref(question->chooser));
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(chooser));
    // Hiding does not answer: the question ends as the user's Cancel would.
    if (auto again = Questions().find(panel); again != Questions().end() && again->second == question)
        Responded(GTK_NATIVE_DIALOG(chooser), GTK_RESPONSE_CANCEL, question);
    g_object_unref(chooser);
}

}  // namespace CocoaGtk
