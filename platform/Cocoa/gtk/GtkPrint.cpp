// Print jobs through GTK's print dialog (GtkPrintOperation): the job's paper, margins and settings
// start the dialog, its pages are drawn on the dialog's cairo context by the operation.
#include "GtkBackend.h"

#include <gtk/gtkunixprint.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Cocoa/NSPrintOperation.h"

namespace CocoaGtk {

namespace {

struct PrintJob {
    NSRef<NSPrintOperation> operation;
    NSDisplayBackend::PrintAnswer answered;
    std::exception_ptr raised;
    bool finished = false;
};

void DrawPage(GtkPrintOperation* print, GtkPrintContext* context, int page, gpointer data)
{
    auto* job = static_cast<PrintJob*>(data);
    if (job->raised)
        return;
    // GTK calls from C: what the drawing raises stops the job and reaches the caller afterwards.
    try {
        job->operation->drawPageThroughCairo(
            gtk_print_context_get_cairo_context(context),
            NSMakeSize(gtk_print_context_get_width(context), gtk_print_context_get_height(context)), page);
    } catch (...) {
        job->raised = std::current_exception();
        gtk_print_operation_cancel(print);
    }
}

void KeepSetting(const char* key, const char* value, gpointer data)
{
    static_cast<std::map<std::string, std::string>*>(data)->emplace(key, value ? value : "");
}

// Answers once, whether GTK reports the end through "done" or through the run's result.
// The run's own error, when it gave one, is the one told.
void Finish(GtkPrintOperation* print, GtkPrintOperationResult result, PrintJob* job, const GError* runError = nullptr)
{
    if (job->finished)
        return;
    job->finished = true;
    Backend::instance()->questionAnswered(job);
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
        GError* error = nullptr;
        if (!runError)
            gtk_print_operation_get_error(print, &error);
        const GError* told = runError ? runError : error;
        fprintf(stderr, "print: %s\n", told ? told->message : "the job failed");
        g_clear_error(&error);
    }
    const bool printed = result == GTK_PRINT_OPERATION_RESULT_APPLY && !job->raised;
    if (printed)
        if (GtkPrintSettings* chosen = gtk_print_operation_get_print_settings(print)) {
            std::map<std::string, std::string> settings;
            gtk_print_settings_foreach(chosen, KeepSetting, &settings);
            job->operation->printInfo()->setPrintSettings(std::move(settings));
        }
    g_signal_handlers_disconnect_by_data(print, job);
    // The operation (and the job it holds) goes once GTK has left its signal.
    g_idle_add_once([](gpointer data) { g_object_unref(data); }, print);
    job->answered(printed, job->raised);
}

void Done(GtkPrintOperation* print, GtkPrintOperationResult result, gpointer data)
{
    Finish(print, result, static_cast<PrintJob*>(data));
}

// The paper of the size in points: the standard paper GTK knows of that size (within a point), a
// custom one otherwise.
GtkPaperSize* PaperOfSize(NSSize size)
{
    GList* known = gtk_paper_size_get_paper_sizes(FALSE);
    GtkPaperSize* found = nullptr;
    for (GList* item = known; item; item = item->next) {
        auto* paper = static_cast<GtkPaperSize*>(item->data);
        if (!found && std::fabs(gtk_paper_size_get_width(paper, GTK_UNIT_POINTS) - size.width) < 1 &&
            std::fabs(gtk_paper_size_get_height(paper, GTK_UNIT_POINTS) - size.height) < 1)
            found = gtk_paper_size_copy(paper);
    }
    g_list_free_full(known, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
    return found ? found : gtk_paper_size_new_custom("custom", "Custom", size.width, size.height, GTK_UNIT_POINTS);
}

// Whether one of the printers GTK lists is the system's default one.
bool HasDefaultPrinter()
{
    bool found = false;
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean {
            if (!gtk_printer_is_default(printer))
                return FALSE;
            *static_cast<bool*>(data) = true;
            return TRUE;
        },
        &found, nullptr, TRUE);
    return found;
}

// A job that names no printer, on a system without a default one, starts on GTK's file printer
// with a PDF named after the job in the user's documents folder, so that Print prints at once.
void StartOnTheFilePrinter(GtkPrintSettings* settings, NSString* jobName)
{
    if (gtk_print_settings_get_printer(settings) || HasDefaultPrinter())
        return;
    // The documents folder the user set up, else the home folder the process has now.
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    const char* home = getenv("HOME");
    if (!documents)
        documents = home && *home ? home : g_get_home_dir();
    std::string name = jobName && jobName->length() > 0 ? jobName->utf8() : std::string("Printed");
    for (char& c : name)
        if (c == '/')
            c = '-';
    gchar* path = g_build_filename(documents, (name + ".pdf").c_str(), nullptr);
    gchar* uri = g_filename_to_uri(path, nullptr, nullptr);
    // The file printer's own name, as GTK's file back end calls it.
    gtk_print_settings_set_printer(settings, g_dgettext("gtk40", "Print to File"));
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    if (uri)
        gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    g_free(path);
}

}  // namespace

void Backend::showPrintDialog(NSPrintOperation* operation, PrintAnswer answered)
{
    NSPrintInfo* info = operation->printInfo();
    GtkPrintOperation* print = gtk_print_operation_new();
    gtk_print_operation_set_n_pages(print, static_cast<int>(operation->pageCount()));
    // Points from the paper's top left: the operation puts its own page space on top.
    gtk_print_operation_set_unit(print, GTK_UNIT_POINTS);
    gtk_print_operation_set_use_full_page(print, TRUE);
    gtk_print_operation_set_allow_async(print, TRUE);
    if (NSString* name = info->jobName(); name && name->length() > 0)
        gtk_print_operation_set_job_name(print, name->UTF8String());

    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* paper = PaperOfSize(info->paperSize());
    gtk_page_setup_set_paper_size(setup, paper);
    gtk_paper_size_free(paper);
    gtk_page_setup_set_left_margin(setup, info->leftMargin(), GTK_UNIT_POINTS);
    gtk_page_setup_set_right_margin(setup, info->rightMargin(), GTK_UNIT_POINTS);
    gtk_page_setup_set_top_margin(setup, info->topMargin(), GTK_UNIT_POINTS);
    gtk_page_setup_set_bottom_margin(setup, info->bottomMargin(), GTK_UNIT_POINTS);
    gtk_print_operation_set_default_page_setup(print, setup);
    g_object_unref(setup);
    GtkPrintSettings* settings = gtk_print_settings_new();
    for (const auto& [key, value] : info->printSettings())
        gtk_print_settings_set(settings, key.c_str(), value.c_str());
    StartOnTheFilePrinter(settings, info->jobName());
    gtk_print_operation_set_print_settings(print, settings);
    g_object_unref(settings);

    auto* job = new PrintJob{NSRef<NSPrintOperation>::retain(operation), std::move(answered), nullptr, false};
    g_object_set_data_full(G_OBJECT(print), "pelm-print-job", job, [](gpointer data) {
        Backend::instance()->questionAnswered(data);
        delete static_cast<PrintJob*>(data);
    });
    g_signal_connect(print, "draw-page", G_CALLBACK(DrawPage), job);
    g_signal_connect(print, "done", G_CALLBACK(Done), job);
    NSWindow* over = NSApp->keyWindow();
    WindowPeer* parent = over ? peerOf(over) : nullptr;
    GError* error = nullptr;
    const GtkPrintOperationResult result = gtk_print_operation_run(
        print, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent ? GTK_WINDOW(parent->toplevel) : nullptr, &error);
    if (result != GTK_PRINT_OPERATION_RESULT_IN_PROGRESS) {
        Finish(print, result, job, error);
    } else if (!job->finished) {
        // Without the display the job ends as the user's Cancel: nothing printed; the dialog and
        // the operation are left alone.
        questionAsked(job, [job] {
            if (job->finished)
                return;
            job->finished = true;
            job->answered(false, job->raised);
        });
    }
    g_clear_error(&error);
}

}  // namespace CocoaGtk
