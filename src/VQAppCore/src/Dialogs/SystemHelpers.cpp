// The system helpers of the export commands and the open panel.
#include "VQAppCore/SystemHelpers.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "Cocoa/NSAlert.h"
#include "PObj/Base.h"
#include "VQAppCore/DialogHelpers.h"

namespace {

void showError(const std::string& path, const std::error_code& error)
{
    const std::string text = path + ": " + error.message();
    NSRef<NSString> message = NSString::stringWithUTF8String(text.c_str());
    NSRef<NSAlert> alert = NSAlert::alertWithMessageText(message.get(), nullptr, nullptr, nullptr, nullptr);
    alert->runModal();
}

}  // namespace

NSRef<NSURL> VQSystemHelpers::prepareDirectory(const NSURL* url, bool isSinglePage)
{
    if (!url) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    const std::string path = url->path()->UTF8String();
    const std::filesystem::path target(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(target, error);
    if (std::filesystem::exists(status)) {
        // remove_all removes a link itself and never descends through links.
        if (std::filesystem::is_directory(status))
            std::filesystem::remove_all(target, error);
        else
            std::filesystem::remove(target, error);
        if (error) {
            showError(path, error);
            return nullptr;
        }
    }
    if (isSinglePage)
        return NSRef<NSURL>::retain(const_cast<NSURL*>(url));
    if (!std::filesystem::create_directory(target, error) || error) {
        showError(path, error ? error : std::make_error_code(std::errc::file_exists));
        return nullptr;
    }
    NSRef<NSURL> folder = NSURL::fileURLWithPath(url->path().get(), true);
    return folder->URLByAppendingPathComponent(url->lastPathComponent().get());
}

int VQSystemHelpers::getImageFilePagesCount(const NSString* path)
{
    return COpenImageDialogHelper::GetImageFilePagesCount(path ? path->unicodeString() : PObj::CUnicodeString());
}
