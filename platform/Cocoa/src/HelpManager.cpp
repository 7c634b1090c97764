// Help books: finding the page of an anchor and opening it in the desktop's browser.
#include "Cocoa/NSHelpManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSWorkspace.h"

// Maps a book and an optional anchor to a page in the main bundle's Help folder and opens it
// through the workspace. Both names are checked before any path is built from them. Without an
// anchor the book's index page is taken, otherwise the HTML pages are searched as plain text.
// Nothing is cached, so each lookup reads the disk again.
NS_IMPLEMENT_CLASS(NSHelpManager, NSObject)

namespace {

// A name that cannot leave the book's folder or change what the URL says.
bool IsPlainName(const std::string& name)
{
    // Dots are allowed further on, so "." and ".." have to be refused here.
    if (name.empty() || name[0] == '.')
        return false;
    // The character is taken as unsigned and matched against ASCII ranges, so the result does not
    // depend on the locale and the bytes of non-ASCII letters are refused.
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    });
}

bool Holds(const std::filesystem::path& page, const std::string& text)
{
    // A page that cannot be opened reads as empty and so does not match.
    std::ifstream in(page, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return content.find(text) != std::string::npos;
}

}  // namespace

NSHelpManager* NSHelpManager::sharedHelpManager()
{
    static NSHelpManager* manager = new NSHelpManager;  // lives as long as the process
    return manager;
}

NSRef<NSURL> NSHelpManager::URLForAnchor(const NSString* anchor, const NSString* book) const
{
    const std::string bookName = book ? book->utf8() : std::string();
    const std::string anchorName = anchor ? anchor->utf8() : std::string();
    // The book is required, but an empty or null anchor is valid and asks for the index page.
    if (!IsPlainName(bookName) || (!anchorName.empty() && !IsPlainName(anchorName)))
        return nullptr;
    const std::filesystem::path folder = std::filesystem::path(NSBundle::mainBundle()->resourcePath()->utf8()) / "Help" / bookName;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error))
        return nullptr;
    std::filesystem::path found;
    if (anchorName.empty()) {
        found = folder / "index.html";
        if (!std::filesystem::is_regular_file(found, error))
            return nullptr;
    } else {
        // The pages in the order of their names, so that an anchor two pages carry opens one page.
        std::vector<std::filesystem::path> pages;
        // Only the book's own folder is searched, not the folders below it.
        for (const auto& entry : std::filesystem::directory_iterator(folder, error))
            if (entry.path().extension() == ".html" && entry.is_regular_file(error))
                pages.push_back(entry.path());
        std::sort(pages.begin(), pages.end());
        // The closing quote belongs to the mark, so that "intro" does not match id="intro2".
        // Attributes in single quotes are not found.
        const std::string marks[] = {"id=\"" + anchorName + "\"", "name=\"" + anchorName + "\""};
        for (const auto& page : pages)
            if (Holds(page, marks[0]) || Holds(page, marks[1])) {
                found = page;
                break;
            }
        if (found.empty())
            return nullptr;
    }
    NSRef<NSURL> page = NSURL::fileURLWithPath(NSStr(found.string()));
    if (!page || anchorName.empty())
        return page;
    // The anchor holds only letters, digits, "_", "-" and ".", so it needs no escaping in the
    // fragment.
    return NSURL::URLWithString(NSStr(page->absoluteString()->utf8() + "#" + anchorName));
}

bool NSHelpManager::openHelpAnchor(const NSString* anchor, const NSString* book)
{
    NSRef<NSURL> url = URLForAnchor(anchor, book);
    // An unknown page is logged and answered with false, and the workspace is not called.
    if (!url) {
        NSLog("No help page for the anchor \"%s\" in the book \"%s\"", anchor ? anchor->UTF8String() : "",
              book ? book->UTF8String() : "");
        return false;
    }
    return NSWorkspace::sharedWorkspace()->openURL(url);
}
