// File dialog formats and contexts.
#include "Wemu/FileDialog.h"

#include "PObj/Base.h"
#include "PObj/Core.h"

using PObj::CUnicodeString;

namespace WEMU {

// Describes the formats a file dialog offers and answers lookups on them. Extensions come from the
// semicolon-separated filter masks, while matching a file's extension looks at the default
// extensions alone.
CFileDialogFormat::CFileDialogFormat(int id, const CUnicodeString& description, const CUnicodeString& filter,
                                     const CUnicodeString& defaultExtension)
    : id(id), description(description), filter(filter), defaultExtension(defaultExtension)
{
}

void CFileDialogFormat::GetFilterExtensions(PObj::CArray<CUnicodeString>& extensions) const
{
    extensions.DeleteAll();
    int start = 0;
    while (start <= filter.Length()) {
        // For "*.tif;*.tiff", end is 5 and then 12, which adds "tif" and "tiff"; start becomes 13
        // and the loop ends.
        int end = filter.Find(L';', start);
        if (end < 0)
            end = filter.Length();
        CUnicodeString mask = filter.Mid(start, end - start);
        mask.Trim();
        const int point = mask.ReverseFind(L'.');
        // A mask without a dot, or ending in one, adds nothing.
        if (point >= 0 && point + 1 < mask.Length())
            extensions.Add(mask.Mid(point + 1));
        start = end + 1;
    }
}

// Returns the index of the first match, or -1.
int CFileDialogContext::FindFormat(int id) const
{
    for (int i = 0; i < formats.Size(); i++)
        if (formats[i].GetId() == id)
            return i;
    return -1;
}

bool CFileDialogContext::IsFormatExtension(const CUnicodeString& extension) const
{
    if (extension.IsEmpty() || extension[0] != L'.') {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    // Default extensions are compared without the dot and ignoring case: ".TIF" matches "tif".
    const CUnicodeString bare = extension.Mid(1);
    for (int i = 0; i < formats.Size(); i++) {
        const CUnicodeString& own = formats[i].GetDefaultExtension();
        if (!own.IsEmpty() && own.EqualsNoCase(bare.Ptr()))
            return true;
    }
    return false;
}

}  // namespace WEMU
