// The pasteboard types and the MIME types they travel as on the desktop's clipboard.
#pragma once

#include <cstddef>
#include <string>

namespace CocoaGtk {

struct ClipboardTypeName {
    const char* pasteboard;
    const char* mime;
};
inline constexpr ClipboardTypeName ClipboardTypes[] = {
    {"public.utf8-plain-text", "text/plain;charset=utf-8"},
    {"public.rtf", "text/rtf"},
    {"public.png", "image/png"},
    {"public.tiff", "image/tiff"},
};

// The MIME type of a pasteboard type: a listed one's, a type that is itself a MIME type ("type/sub")
// as it is; null for any other.
inline const char* MimeTypeOfPasteboardType(const std::string& type)
{
    for (const ClipboardTypeName& name : ClipboardTypes)
        if (type == name.pasteboard)
            return name.mime;
    const size_t slash = type.find('/');
    return slash != std::string::npos && slash > 0 && slash + 1 < type.size() ? type.c_str() : nullptr;
}

// Nothing larger is taken from another program: a picture of 2^26 pixels of 4 bytes (as images
// refuse larger ones), with room for its file's headers.
inline constexpr std::size_t MostClipboardBytes = (std::size_t(1) << 26) * 4 + (1 << 20);

}  // namespace CocoaGtk
