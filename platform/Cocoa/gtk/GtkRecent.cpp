// The application's recent documents in the desktop's list of recently used files
// ($XDG_DATA_HOME/recently-used.xbel, through GtkRecentManager).
#include "GtkBackend.h"

#include <algorithm>

namespace CocoaGtk {

namespace {

// The name the desktop's list knows the program by.
const char* ApplicationName()
{
    const char* name = g_get_application_name();
    return name ? name : g_get_prgname();
}

}  // namespace

void Backend::noteRecentDocument(const std::string& path, const std::string& mimeType)
{
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (!uri) {
        g_error_free(error);
        return;
    }
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    GtkRecentData data = {};
    data.mime_type = const_cast<char*>(mimeType.empty() ? "application/octet-stream" : mimeType.c_str());
    data.app_name = const_cast<char*>(ApplicationName());
    std::string command = std::string(g_get_prgname() ? g_get_prgname() : "Pelmark") + " %u";
    data.app_exec = command.data();
    gtk_recent_manager_add_full(manager, uri, &data);
    g_free(uri);
    // The list is written on a timer of GTK's: the "changed" signal writes it now, so that a
    // program ending soon after leaves the entry behind.
    g_signal_emit_by_name(manager, "changed");
}

std::vector<std::string> Backend::recentDocuments()
{
    GtkRecentManager* manager = gtk_recent_manager_get_default();
    GList* items = gtk_recent_manager_get_items(manager);
    std::vector<std::pair<gint64, std::string>> found;
    const char* application = ApplicationName();
    for (GList* item = items; item; item = item->next) {
        auto* info = static_cast<GtkRecentInfo*>(item->data);
        if (application && gtk_recent_info_has_application(info, application) && gtk_recent_info_is_local(info)) {
            gchar* path = g_filename_from_uri(gtk_recent_info_get_uri(info), nullptr, nullptr);
            if (path) {
                GDateTime* modified = gtk_recent_info_get_modified(info);
                found.emplace_back(modified ? g_date_time_to_unix(modified) : 0, path);
                g_free(path);
            }
        }
        gtk_recent_info_unref(info);
    }
    g_list_free(items);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& entry : found)
        paths.push_back(std::move(entry.second));
    return paths;
}

}  // namespace CocoaGtk
