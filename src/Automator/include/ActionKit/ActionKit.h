// The workflow export actions' framework: the keys of an action's parameters and the texts of the
// settings block.
#pragma once

#include "Cocoa/NSString.h"
#include "PObj/Base.h"

#define ACTIONKIT_API PELM_EXPORT

// Keys of an action's parameters (each equal to its own name).
extern ACTIONKIT_API const char* const AVQKeyViewMode;
extern ACTIONKIT_API const char* const AVQKeySavePath;
extern ACTIONKIT_API const char* const AVQKeySaveFileName;
extern ACTIONKIT_API const char* const AVQReplaceExistingFile;
extern ACTIONKIT_API const char* const AVQMergeFiles;
extern ACTIONKIT_API const char* const AVQBlockIsCreated;

// The interface texts: empty until the first action is made; the framework's own table fills the
// first group, the driven application's table the second.
extern "C" {
ACTIONKIT_API extern NSString* MSG_IMAGE_LOW_QUALITY;
ACTIONKIT_API extern NSString* MSG_IMAGE_BALANCED_QUALITY;
ACTIONKIT_API extern NSString* MSG_IMAGE_HIGH_QUALITY;
ACTIONKIT_API extern NSString* MSG_KEEP_PICTURES;
ACTIONKIT_API extern NSString* MSG_USING_MRC;
ACTIONKIT_API extern NSString* MSG_LEAVE_EMPTY_TO_KEEP_ORIGINAL_NAME;
ACTIONKIT_API extern NSString* MSG_ERROR_WHILE_PROCESS_FILES;

ACTIONKIT_API extern NSString* MSG_EXPORT_SINGLE_FILE;
ACTIONKIT_API extern NSString* MSG_EXPORT_SEPARATE_FILE;
ACTIONKIT_API extern NSString* MSG_EXPORT_NAME_AFTER_SOURCE;
ACTIONKIT_API extern NSString* MSG_EXPORT_NEW_FILE_AT_BLANK_PAGE;
ACTIONKIT_API extern NSString* MSG_EXPORT_PDF_TEXT_AND_PICTURES;
ACTIONKIT_API extern NSString* MSG_EXPORT_PDF_TEXT_OVER_IMAGE;
ACTIONKIT_API extern NSString* MSG_EXPORT_PDF_TEXT_UNDER_IMAGE;
ACTIONKIT_API extern NSString* MSG_EXPORT_PDF_IMAGE_ONLY;
ACTIONKIT_API extern NSString* MSG_EXPORT_DOCX_EXACT_COPY;
ACTIONKIT_API extern NSString* MSG_EXPORT_DOCX_EDITABLE_COPY;
ACTIONKIT_API extern NSString* MSG_EXPORT_DOCX_FORMATTED_TEXT;
ACTIONKIT_API extern NSString* MSG_EXPORT_DOCX_PLAIN_TEXT;
ACTIONKIT_API extern NSString* MSG_EXPORT_EBOOK_AUTHOR_PLACEHOLDER;
ACTIONKIT_API extern NSString* MSG_EXPORT_EBOOK_FORMATTED_TEXT;
ACTIONKIT_API extern NSString* MSG_EXPORT_EBOOK_PLAIN_TEXT;
ACTIONKIT_API extern NSString* MSG_EXPORT_IMAGE_FULL_COLOR;
ACTIONKIT_API extern NSString* MSG_EXPORT_IMAGE_GRAYSCALE;
ACTIONKIT_API extern NSString* MSG_EXPORT_IMAGE_BLACK_AND_WHITE;
ACTIONKIT_API extern NSString* MSG_EXPORT_HTML_TABLE_CONTENT_AUTO;
ACTIONKIT_API extern NSString* MSG_EXPORT_HTML_TABLE_CONTENT_LEVEL_1;
ACTIONKIT_API extern NSString* MSG_EXPORT_HTML_TABLE_CONTENT_LEVEL_2;
ACTIONKIT_API extern NSString* MSG_EXPORT_HTML_FLEXIBLE_LAYOUT;
}
// The paper size texts (MSG_EXPORT_PAPER_SIZE_AUTO, MSG_EXPORT_PAPER_SIZE_CUSTOM) are the shared
// library's: one text for both, which the application's texts do not replace.
#include "VQSharedLib/InterfaceStrings.h"

class NSBundle;

// Loads the framework's texts from its own string table.
struct ACTIONKIT_API AVQLocalizableStrings {
    static void initialize();
    static void initStringsWithBindle(NSBundle* bundle);
};

// Loads the texts of the driven application's string table (empty without an application).
struct ACTIONKIT_API AVQExternLocalizableStrings {
    static void initialize();
    static void initStringsWithBindle(NSBundle* bundle);
};

// A wide constant of the shared library as a string.
ACTIONKIT_API NSRef<NSString> AVQString(const wchar_t* text);
