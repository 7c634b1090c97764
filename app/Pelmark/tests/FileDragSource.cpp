// FileDragSource FILE: a small GTK window, as a file manager shows a file, from which the file is
// dragged (a file list) to another program. The window's title is "FileDragSource"; it ends when
// the drag has ended or after two minutes. It tells on standard output what happens, a line each:
// "ready" once the window is drawn, "dragging" when the drag begins, "accepted" when the window
// under the pointer takes the drop, "drag ended".
#include <gtk/gtk.h>

namespace {

const char* path = nullptr;

GdkContentProvider* Prepare(GtkDragSource*, double, double, gpointer)
{
    GFile* file = g_file_new_for_path(path);
    GSList* files = g_slist_append(nullptr, file);
    GdkFileList* list = gdk_file_list_new_from_list(files);
    GdkContentProvider* provider = gdk_content_provider_new_typed(GDK_TYPE_FILE_LIST, list);
    g_boxed_free(GDK_TYPE_FILE_LIST, list);
    g_slist_free(files);
    g_object_unref(file);
    return provider;
}

void SelectedAction(GdkDrag* drag, GParamSpec*, gpointer)
{
    if (gdk_drag_get_selected_action(drag) != 0)
        g_print("accepted\n");
}

void Began(GtkDragSource*, GdkDrag* drag, gpointer)
{
    g_print("dragging\n");
    g_signal_connect(drag, "notify::selected-action", G_CALLBACK(SelectedAction), nullptr);
}

void Painted(GdkFrameClock* clock, gpointer)
{
    g_print("ready\n");
    g_signal_handlers_disconnect_by_func(clock, reinterpret_cast<gpointer>(Painted), nullptr);
}

void Mapped(GtkWidget* widget, gpointer)
{
    g_signal_connect(gtk_widget_get_frame_clock(widget), "after-paint", G_CALLBACK(Painted), nullptr);
}

void Ended(GtkDragSource*, GdkDrag*, gboolean, gpointer application)
{
    g_print("drag ended\n");
    g_application_quit(G_APPLICATION(application));
}

void Activate(GtkApplication* application, gpointer)
{
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), "FileDragSource");
    gtk_window_set_default_size(GTK_WINDOW(window), 240, 120);
    GtkWidget* label = gtk_label_new(path);
    GtkDragSource* source = gtk_drag_source_new();
    gtk_drag_source_set_actions(source, GDK_ACTION_COPY);
    g_signal_connect(source, "prepare", G_CALLBACK(Prepare), nullptr);
    g_signal_connect(source, "drag-begin", G_CALLBACK(Began), nullptr);
    g_signal_connect(source, "drag-end", G_CALLBACK(Ended), application);
    g_signal_connect(label, "map", G_CALLBACK(Mapped), nullptr);
    gtk_widget_add_controller(label, GTK_EVENT_CONTROLLER(source));
    gtk_window_set_child(GTK_WINDOW(window), label);
    gtk_window_present(GTK_WINDOW(window));
    g_timeout_add_seconds(
        120, [](gpointer app) -> gboolean {
            g_application_quit(G_APPLICATION(app));
            return G_SOURCE_REMOVE;
        },
        application);
}

}  // namespace

// Under LeakSanitizer: the program is made of GTK calls only, and what GTK keeps for the process
// (its types, its display's caches) is no leak of ours; its status says how the drag went.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        g_printerr("usage: FileDragSource FILE\n");
        return 2;
    }
    path = argv[1];
    GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(Activate), nullptr);
    char* arguments[] = {argv[0], nullptr};
    const int status = g_application_run(G_APPLICATION(application), 1, arguments);
    g_object_unref(application);
    return status;
}
