// A test-only program at the other end of the editor's drags: a window titled TITLE with a
// GtkTextView holding TEXT, all of it selected. Its text is written to OUTFILE at the start and after
// every change. Usage: EditorDragPeer TITLE OUTFILE TEXT
#include <gtk/gtk.h>

#include <cstdio>

namespace {

void WriteText(GtkTextBuffer* buffer, gpointer file)
{
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    if (FILE* out = std::fopen(static_cast<const char*>(file), "wb")) {
        std::fputs(text, out);
        std::fclose(out);
    }
    g_free(text);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: EditorDragPeer TITLE OUTFILE TEXT\n", stderr);
        return 2;
    }
    gtk_init();
    GtkWidget* window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window), argv[1]);
    gtk_window_set_default_size(GTK_WINDOW(window), 400, 200);
    GtkWidget* view = gtk_text_view_new();
    gtk_window_set_child(GTK_WINDOW(window), view);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    gtk_text_buffer_set_text(buffer, argv[3], -1);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gtk_text_buffer_select_range(buffer, &start, &end);
    g_signal_connect(buffer, "changed", G_CALLBACK(WriteText), argv[2]);
    WriteText(buffer, argv[2]);
    gtk_window_present(GTK_WINDOW(window));
    while (g_list_model_get_n_items(gtk_window_get_toplevels()) > 0)
        g_main_context_iteration(nullptr, TRUE);
    return 0;
}
