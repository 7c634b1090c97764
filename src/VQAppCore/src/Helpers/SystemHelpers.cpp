// Preparing export targets.
#include "VQAppCore/SystemHelpers.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Cocoa/NSAlert.h"
#include "Cocoa/NSString.h"
#include "PObj/Object.h"

namespace {

// Clears the way for an export to a URL and shows file system failures in a critical alert.
// prepareDirectory returns the place to write to, or null when the export cannot go ahead.
void showError(const std::string& text, const std::error_code& error)
{
    NSRef<NSAlert> alert = NSRef<NSAlert>::adopt(new NSAlert);
    alert->setMessageText(NSStr(text).get());
    alert->setInformativeText(NSStr(error.message()).get());
    alert->setAlertStyle(NSCriticalAlertStyle);
    alert->runModal();
}

}  // namespace

VQSystemHelpers* VQSystemHelpers::instance()
{
    static VQSystemHelpers helpers;
    return &helpers;
}

NSRef<NSURL> VQSystemHelpers::prepareDirectory(const NSURL* url, bool isSinglePage)
{
    if (url == nullptr) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const std::filesystem::path path(url->path()->utf8());
    std::error_code error;
    // The status is that of a link itself, not of its target, so a link to a folder does not count
    // as a directory here.
    const std::filesystem::file_type type = std::filesystem::symlink_status(path, error).type();
    // One file takes the place of a file (or link) there when the export renames its finished
    // file into place: until then the old one stays, and stays when the export fails.
    if (isSinglePage && !error && type != std::filesystem::file_type::directory)
        return NSRef<NSURL>::retain(const_cast<NSURL*>(url));
    // For a single page just a directory gets this far; for several pages whatever stands at the
    // path is removed.
    if (type != std::filesystem::file_type::not_found && !error) {
        std::filesystem::remove_all(path, error);
        if (error) {
            showError("The item \"" + path.string() + "\" could not be removed.", error);
            return nullptr;
        }
    }
    if (isSinglePage)
        return NSRef<NSURL>::retain(const_cast<NSURL*>(url));
    // create_directory returns false without an error when the folder already exists, so that case
    // is given an error code to show.
    if (!std::filesystem::create_directory(path, error) || error) {
        if (!error)
            error = std::make_error_code(std::errc::file_exists);
        showError("The folder \"" + path.string() + "\" could not be created.", error);
        return nullptr;
    }
    // The result lies inside the new folder under the same name: /out/Book gives /out/Book/Book.
    return url->URLByAppendingPathComponent(url->lastPathComponent().get());
}
