// Helpers between the application core and the file dialogs: where to save page images, how many
// pages an image file has, and the save dialogs' vocabulary (format lists, the initial file name,
// extension rules and the checks of destination files).
#pragma once

#include "Engine/Batch.h"
#include "Engine/EngineTypes.h"
#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"
#include "Wemu/FileDialog.h"

class CPIDL;
namespace WEMU {
class CWindow;
}  // namespace WEMU

// Asks the user interface where to save page images and whether they go into one multi-page file.
class VQAPPCORE_API CSaveImageDialog {
public:
    // An empty page list is an internal error. The parent and the format are not kept.
    CSaveImageDialog(const CBatchPagesArray& pages, WEMU::CWindow* parent, Engine::TShellImageSaveFormat format);
    // True when the user chose a target.
    bool DoModal();
    const PObj::CUnicodeString& GetSelectedFileFullPath() const { return selectedPath; }
    // The multi-page choice, when the image save format can hold several pages.
    bool IsMultipage() const;
    // The image save format of the document settings.
    static Engine::TShellImageSaveFormat GetImageSaveFormat();

private:
    CBatchPagesArray pages;
    PObj::CUnicodeString selectedPath;
    bool multipage = false;
};

class VQAPPCORE_API COpenImageDialogHelper {
public:
    // The pages of the image file; -1 for a folder, a file that cannot be read or is no image.
    static int GetImageFilePagesCount(const PObj::CUnicodeString& path);
};

class VQAPPCORE_API CSaveDialogHelper {
public:
    typedef PObj::CArray<WEMU::CFileDialogFormat> CFormats;

    // The export formats for saving as, in the menu's order (formats not offered are left out).
    static void FillSaveAsFormats(CFormats& formats);
    // The image save formats the engine writes.
    static void FillSaveImageFormats(CFormats& formats);
    static void FillSaveImageContext(Engine::TShellImageSaveFormat format, const PObj::CUnicodeString& fileName,
                                     WEMU::CFileDialogContext& context);
    static void FillSaveTextContext(Engine::TBatchExportFormat format, const PObj::CUnicodeString& fileName,
                                    WEMU::CFileDialogContext& context);
    // The suggested name (without folder and extension) of a save of the pages.
    static PObj::CUnicodeString CreateInitialFileName(const CBatchPagesArray& pages);
    // The name with the format's default extension added unless its extension is one of the format's.
    static PObj::CUnicodeString BuildFullFileName(const PObj::CUnicodeString& fileName,
                                                  const WEMU::CFileDialogFormat& format);
    // The name adapted to the format at the index of the context's list; empty when it needs no change.
    static PObj::CUnicodeString UpdateFileName(const PObj::CUnicodeString& fileName,
                                               const WEMU::CFileDialogContext& context, int formatIndex);
    // True when the targets may be written without asking: no two files of one name, nothing there
    // yet. Duplicates are shown (false); existing targets give false with their list in the message
    // text, after the locked files among them were shown.
    static bool CheckDstFiles(const PObj::CArray<PObj::CUnicodeString>& files,
                              const PObj::CArray<PObj::CUnicodeString>& folders,
                              PObj::CUnicodeString* message = nullptr);
    // False, after a message, when the name has characters a file name cannot have.
    static bool CanSaveToFile(const PObj::CUnicodeString& fileName);
    // Folder identifiers have no counterpart here: an internal error, false.
    static bool CanSaveToFolder(const CPIDL& folder);
    // At most five names, one per line, and a line "..." when more follow.
    static PObj::CUnicodeString createFilesDisplayMessage(const PObj::CArray<PObj::CUnicodeString>& names);
};
