#include <dlfcn.h>
#include <filesystem>

#include "ActionKit/AVQAeteResourceController.h"
#include "ActionKit/ActionKit.h"
#include "Cocoa/NSBundle.h"

#define ACTIONKIT_TEXT(name) NSString* name = nullptr;
#define FRAMEWORK_TEXTS(X)                    \
    X(MSG_IMAGE_LOW_QUALITY)                  \
    X(MSG_IMAGE_BALANCED_QUALITY)             \
    X(MSG_IMAGE_HIGH_QUALITY)                 \
    X(MSG_KEEP_PICTURES)                      \
    X(MSG_USING_MRC)                          \
    X(MSG_LEAVE_EMPTY_TO_KEEP_ORIGINAL_NAME) \
    X(MSG_ERROR_WHILE_PROCESS_FILES)
#define APPLICATION_TEXTS(X)                  \
    X(MSG_EXPORT_SINGLE_FILE)                 \
    X(MSG_EXPORT_SEPARATE_FILE)               \
    X(MSG_EXPORT_NAME_AFTER_SOURCE)           \
    X(MSG_EXPORT_NEW_FILE_AT_BLANK_PAGE)      \
    X(MSG_EXPORT_PDF_TEXT_AND_PICTURES)       \
    X(MSG_EXPORT_PDF_TEXT_OVER_IMAGE)         \
    X(MSG_EXPORT_PDF_TEXT_UNDER_IMAGE)        \
    X(MSG_EXPORT_PDF_IMAGE_ONLY)              \
    X(MSG_EXPORT_DOCX_EXACT_COPY)             \
    X(MSG_EXPORT_DOCX_EDITABLE_COPY)          \
    X(MSG_EXPORT_DOCX_FORMATTED_TEXT)         \
    X(MSG_EXPORT_DOCX_PLAIN_TEXT)             \
    X(MSG_EXPORT_EBOOK_AUTHOR_PLACEHOLDER)    \
    X(MSG_EXPORT_EBOOK_FORMATTED_TEXT)        \
    X(MSG_EXPORT_EBOOK_PLAIN_TEXT)            \
    X(MSG_EXPORT_IMAGE_FULL_COLOR)            \
    X(MSG_EXPORT_IMAGE_GRAYSCALE)             \
    X(MSG_EXPORT_IMAGE_BLACK_AND_WHITE)       \
    X(MSG_EXPORT_HTML_TABLE_CONTENT_AUTO)     \
    X(MSG_EXPORT_HTML_TABLE_CONTENT_LEVEL_1)  \
    X(MSG_EXPORT_HTML_TABLE_CONTENT_LEVEL_2)  \
    X(MSG_EXPORT_HTML_FLEXIBLE_LAYOUT)

extern "C" {
FRAMEWORK_TEXTS(ACTIONKIT_TEXT)
APPLICATION_TEXTS(ACTIONKIT_TEXT)
}

namespace {

struct Text {
    const char* key;
    NSString** constant;
};
#define ACTIONKIT_ENTRY(name) {#name, &name},
const Text frameworkTexts[] = {FRAMEWORK_TEXTS(ACTIONKIT_ENTRY)};
const Text applicationTexts[] = {APPLICATION_TEXTS(ACTIONKIT_ENTRY)};

void Fill(NSBundle* bundle, const Text* texts, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        NSRef<NSString> value = bundle ? bundle->localizedStringForKey(NSStr(texts[i].key).get(), NSString::string().get(), nullptr)
                                       : NSString::string();
        NSString* previous = *texts[i].constant;
        *texts[i].constant = value.detach();
        if (previous)
            previous->release();
    }
}

// The framework's bundle: "ActionKit.framework" beside the library.
NSBundle* FrameworkBundle()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&FrameworkBundle), &info) == 0 || !info.dli_fname)
        return nullptr;
    const std::string folder = std::filesystem::path(info.dli_fname).parent_path().string() + "/ActionKit.framework";
    return NSBundle::bundleWithPath(NSStr(folder).get());
}

}  // namespace

void AVQLocalizableStrings::initialize()
{
    initStringsWithBindle(FrameworkBundle());
}

void AVQLocalizableStrings::initStringsWithBindle(NSBundle* bundle)
{
    Fill(bundle, frameworkTexts, std::size(frameworkTexts));
}

void AVQExternLocalizableStrings::initialize()
{
    const std::string& path = AVQAeteResourceController::instance()->pelmarkApplicationPath();
    initStringsWithBindle(path.empty() ? nullptr : NSBundle::bundleWithPath(NSStr(path).get()));
}

void AVQExternLocalizableStrings::initStringsWithBindle(NSBundle* bundle)
{
    Fill(bundle, applicationTexts, std::size(applicationTexts));
    // The paper size texts come from the shared library, once.
    VQSharedLibLocalizedStrings::load();
}
