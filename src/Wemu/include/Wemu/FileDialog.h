// The vocabulary of the file dialogs: one format of a dialog's format menu, and the state of a
// dialog (its formats, the selected one, the initial folder and the file name).
#pragma once

#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "Wemu/WemuBase.h"

namespace WEMU {

// One entry of a file dialog's format menu.
class WEMU_API CFileDialogFormat {
public:
    CFileDialogFormat() {}
    CFileDialogFormat(int id, const PObj::CUnicodeString& description, const PObj::CUnicodeString& filter,
                      const PObj::CUnicodeString& defaultExtension);

    // The export format or image save format the entry stands for.
    int GetId() const { return id; }
    // The text of the format menu.
    const PObj::CUnicodeString& GetDescription() const { return description; }
    // The file masks, several joined by "; " ("*.htm; *.html").
    const PObj::CUnicodeString& GetFilter() const { return filter; }
    // The extension given to new names, without its point; may be empty.
    const PObj::CUnicodeString& GetDefaultExtension() const { return defaultExtension; }
    // The extensions of the filter's masks, without their points ("*.htm; *.html" -> "htm", "html");
    // masks without an extension are left out.
    void GetFilterExtensions(PObj::CArray<PObj::CUnicodeString>& extensions) const;

private:
    int id = 0;
    PObj::CUnicodeString description;
    PObj::CUnicodeString filter;
    PObj::CUnicodeString defaultExtension;
};

// The state of a file dialog.
class WEMU_API CFileDialogContext {
public:
    PObj::CArray<CFileDialogFormat>& GetFormats() { return formats; }
    const PObj::CArray<CFileDialogFormat>& GetFormats() const { return formats; }
    // The index of the selected format; -1 when none is.
    int GetSelectedFormat() const { return selectedFormat; }
    void SetSelectedFormat(int index) { selectedFormat = index; }
    // The index of the format with the id, or -1.
    int FindFormat(int id) const;
    const PObj::CUnicodeString& GetInitialFolder() const { return initialFolder; }
    void SetInitialFolder(const PObj::CUnicodeString& folder) { initialFolder = folder; }
    const PObj::CUnicodeString& GetFileName() const { return fileName; }
    void SetFileName(const PObj::CUnicodeString& name) { fileName = name; }
    // Whether the extension, given with its leading point (".pdf"), is the default extension of a
    // format of the list, ignoring case. An extension without the point is an internal error (false).
    bool IsFormatExtension(const PObj::CUnicodeString& extension) const;

private:
    PObj::CArray<CFileDialogFormat> formats;
    int selectedFormat = -1;
    PObj::CUnicodeString initialFolder;
    PObj::CUnicodeString fileName;
};

}  // namespace WEMU
