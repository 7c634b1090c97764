// The open and save dialog helpers.
#include "VQAppCore/DialogHelpers.h"

#include <algorithm>
#include <vector>

#include "Image/ImageLibrary.h"
#include "PObj/Archive.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/MessageBox.h"
#include "PObj/ShellPortCalls.h"
#include "Toolset/Cocoa/StringConverters.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketDocCmdTarget.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/SystemHelpers.h"
#include "../Packet/PacketMessages.h"
#include "VQSharedLib/SharedNames.h"

using PObj::CArray;
using PObj::CUnicodeString;

namespace {

// Supports the open and save dialogs: page counts for files to be opened, format lists, suggested
// names, and checks of the destination. For saving page images, CSaveImageDialog asks the UI
// controller for a location, combines it with the stored image settings and keeps the finished
// path. CSaveDialogHelper fills a dialog context with formats first, then selects one of them, and
// later adapts the file name when the format changes. Its destination check looks for names that
// collide with each other before it looks at what already exists on disk. Problems found by these
// checks are shown to the user in message boxes built from the texts below.
const PObj::CMessage MSG_SH_XPS_DESCRIPTION =
    PacketMessages::Message(L"MSG_SH_XPS_DESCRIPTION", L"XPS Document (*.xps)");
const PObj::CMessage MSG_SH_PPT_DESCRIPTION =
    PacketMessages::Message(L"MSG_SH_PPT_DESCRIPTION", L"Microsoft PowerPoint Presentation (*.ppt)");
const PObj::CMessage MSG_SH_NATIVE_XML_DESCRIPTION =
    PacketMessages::Message(L"MSG_SH_NATIVE_XML_DESCRIPTION", L"XML (*.xml)");
// The %0 in this and the following prompts is the place where substituted() puts the list of
// names.
const PObj::CMessage MSG_SH_DUPLICATES_PROMT = PacketMessages::Message(
    L"MSG_SH_DUPLICATES_PROMT", L"Some source image file names are the same:%0\nExport canceled.");
const PObj::CMessage MSG_SH_OVERWRITE_PROMT =
    PacketMessages::Message(L"MSG_SH_OVERWRITE_PROMT", L"Files and folders with the following names already exist "
                                                       L"and will be overwritten: %0\nClick OK to continue saving.");
const PObj::CMessage MSG_SH_LOCKED_PROMT = PacketMessages::Message(
    L"MSG_SH_LOCKED_PROMT", L"Files with the following names are in use by another application and cannot be "
                            L"accessed: %0\nClose any programs that might be using these files and click OK.");
const PObj::CMessage MSG_SH_CANNOT_SAVE_HERE =
    PacketMessages::Message(L"MSG_SH_CANNOT_SAVE_HERE", L"Cannot save file. Please choose another location.");
const PObj::CMessage MSG_SH_FILENAME_PROHIBITED = PacketMessages::Message(
    L"MSG_SH_FILENAME_PROHIBITED", L"A file name cannot contain any of the following characters : \\ / * ? :  < > |");
const PObj::CMessage MSG_SH_SAVE_IMAGE_CAPTION = PacketMessages::Message(L"MSG_SH_SAVE_IMAGE_CAPTION", L"Save Images As");

// Longer lists are cut to this many names and end in "...", which keeps the message box at a
// readable height.
const int MaxDisplayedNames = 5;

// Description is the name of a message, resolved when the list is filled, not the text shown.
// Filter may hold several masks separated by "; ", while Extension is the single default, written
// without its point.
struct CSaveAsRow {
    Engine::TBatchExportFormat Format;
    const wchar_t* Description;
    const wchar_t* Filter;
    const wchar_t* Extension;
};

// The save-as menu, in its order.
const CSaveAsRow SaveAsRows[] = {
    {Engine::BEF_DOCX, L"MSG_SH_DOCX_DESCRIPTION", L"*.docx", L"docx"},
    {Engine::BEF_DOC, L"MSG_SH_DOC_DESCRIPTION", L"*.doc", L"doc"},
    {Engine::BEF_RTF, L"MSG_SH_RTF_DESCRIPTION", L"*.rtf", L"rtf"},
    {Engine::BEF_ODT, L"MSG_SH_ODT_DESCRIPTION", L"*.odt", L"odt"},
    {Engine::BEF_PDF, L"MSG_SH_PDF_DESCRIPTION", L"*.pdf", L"pdf"},
    {Engine::BEF_PDFA, L"MSG_SH_PDFA_DESCRIPTION", L"*.pdf", L"pdf"},
    {Engine::BEF_HTML, L"MSG_SH_HTML_DESCRIPTION", L"*.htm; *.html", L"htm"},
    {Engine::BEF_TXT, L"MSG_SH_TXT_DESCRIPTION", L"*.txt", L"txt"},
    {Engine::BEF_XLSX, L"MSG_SH_XLSX_DESCRIPTION", L"*.xlsx", L"xlsx"},
    {Engine::BEF_XLS, L"MSG_SH_XLS_DESCRIPTION", L"*.xls", L"xls"},
    {Engine::BEF_PPTX, L"MSG_SH_PPTX_DESCRIPTION", L"*.pptx", L"pptx"},
    {Engine::BEF_CSV, L"MSG_SH_CSV_DESCRIPTION", L"*.csv", L"csv"},
    {Engine::BEF_FB2, L"MSG_SH_FB2_DESCRIPTION", L"*.fb2", L"fb2"},
    {Engine::BEF_EPUB, L"MSG_SH_EPUB_DESCRIPTION", L"*.epub", L"epub"},
    {Engine::BEF_DjVu, L"MSG_SH_DJVU_DESCRIPTION", L"*.djvu", L"djvu"},
    {Engine::BEF_XPS, L"MSG_SH_XPS_DESCRIPTION", L"*.xps", L"xps"},
};

// The extension of the path (without its point), or empty.
CUnicodeString extensionOf(const CUnicodeString& path)
{
    // GetExt returns the extension with its point, which Mid(1) drops. An empty result is returned
    // as it is.
    const CUnicodeString ext = PObj::FileSystem::GetExt(path);
    return ext.IsEmpty() ? ext : ext.Mid(1);
}

// The format's default extension when the name's extension is not one of the format's masks;
// otherwise (and for a format without default extension) empty.
CUnicodeString getCorrectFileExt(const CUnicodeString& fileName, const WEMU::CFileDialogFormat& format)
{
    if (format.GetDefaultExtension().IsEmpty())
        return CUnicodeString();
    const CUnicodeString ext = extensionOf(fileName);
    CArray<CUnicodeString> extensions;
    format.GetFilterExtensions(extensions);
    // The comparison ignores case and accepts each mask of the format. For HTML, with masks *.htm
    // and *.html, "page.HTML" needs no correction, while "page.txt" and a plain "page" both get
    // "htm".
    for (int i = 0; i < extensions.Size(); i++)
        if (!ext.IsEmpty() && ext.EqualsNoCase(extensions[i].Ptr()))
            return CUnicodeString();
    return format.GetDefaultExtension();
}

void showMessage(const CUnicodeString& text, UINT style)
{
    PObj::MessageBoxW(nullptr, text.Ptr(), nullptr, style);
}

CUnicodeString substituted(const PObj::CMessage& message, const CUnicodeString& parameter)
{
    return PObj::SubstParam(message.Text(), &parameter, 1);
}

// Drops the files that can be opened for exclusive writing; shows the rest, if any, and answers
// whether the user pressed OK (true when none is locked).
bool filterLocked(CArray<CUnicodeString>& files)
{
    CArray<CUnicodeString> locked;
    for (int i = 0; i < files.Size(); i++) {
        PObj::CFile file;
        // Opening for writing without sharing is the test for a file in use; the handle is closed
        // again at once. A file that fails to open for some other reason is listed as locked too.
        if (file.Open(files[i], PObj::CFile::modeWrite, PObj::CFile::shareExclusive))
            file.Close();
        else
            locked.Add(files[i]);
    }
    // The caller's array is replaced by the locked files whatever the user answers later, so a
    // caller that still needs the full list must copy it first.
    locked.CopyTo(files);
    if (files.IsEmpty())
        return true;
    const CUnicodeString text = substituted(MSG_SH_LOCKED_PROMT, CSaveDialogHelper::createFilesDisplayMessage(files));
    return PObj::MessageBoxW(nullptr, text.Ptr(), nullptr, PObj::MB_OKCANCEL) == PObj::IDOK;
}

// Creates a new library object on each call, so code that asks several questions should keep the
// pointer, as FillSaveImageFormats does.
PObj::CPtr<IImage9Support> imageSupport()
{
    return PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
}

}  // namespace

// --- saving page images --------------------------------------------------------------------------

CSaveImageDialog::CSaveImageDialog(const CBatchPagesArray& pages, WEMU::CWindow*, Engine::TShellImageSaveFormat)
    : multipage(GetShellSettings()->SaveMultyPageImage)
{
    // The dialog works on its own copy of the page list. The qualifier is needed because the
    // parameter hides the member of the same name.
    pages.CopyTo(this->pages);
    if (pages.IsEmpty())
        POBJ_INTERNAL_ERROR();
}

// Returns false when the user gives no location or the directory can't be prepared. selectedPath
// is set just before success, but the multi-page choice may already have been changed and
// remembered when the directory step fails.
bool CSaveImageDialog::DoModal()
{
    NSRef<NSURL> url = CGlobalInstances::globalInstances()->uiController()->getExportDocumentURLWithExportFormat(
        ExportFormatImage, static_cast<NSUInteger>(pages.Size()), nullptr);
    if (!url)
        return false;
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    // Read after the panel has returned, so that a type chosen while it was open is the one used.
    const int imageType = settings->intValueForKey(ExportImageFormat);
    // For these two types the document settings hold the current choice. For others the value
    // remembered from the last save stays, and IsMultipage decides whether it applies.
    if (imageType == IET_Tiff || imageType == IET_Dcx)
        multipage = settings->isMultyPageImage();
    const bool oneFile = IsMultipage();
    GetShellSettings()->SaveMultyPageImage = oneFile;
    // A multi-page choice left from another image type does not make several pages one file.
    const bool single = pages.Size() == 1 || oneFile;
    // Three pages in a multi-page format go to one file, three pages in a single-page format need
    // one file each, and a lone page is a single file in either case.
    NSRef<NSURL> target = VQSystemHelpers::instance()->prepareDirectory(url, single);
    if (!target)
        return false;
    CUnicodeString path = CUnicodeStringConverter::CUnicodeString(target.get());
    // An extension typed by the user is kept. Otherwise the one for the image type is added:
    // "scan" becomes "scan.tif" if that extension is "tif". When the type has none, the name stays
    // bare and gets no trailing point.
    if (target->pathExtension()->length() == 0) {
        const CUnicodeString ext = GetExtentionForFormat(static_cast<TImageExportType>(imageType));
        if (!ext.IsEmpty())
            path += CUnicodeString(L".") + ext;
    }
    selectedPath = path;
    return true;
}

// Wanting one file is not enough, the format must be able to hold several pages. The stored choice
// is tested first, so the image library is not asked when it is off.
bool CSaveImageDialog::IsMultipage() const
{
    return multipage && imageSupport()->IsMultiPageSaveFormat(GetImageSaveFormat());
}

Engine::TShellImageSaveFormat CSaveImageDialog::GetImageSaveFormat()
{
    return VQDocumentGlobalSettingsWrapper::GetShellImageSaveFormat();
}

// --- page counts for the open panel ------------------------------------------------------------------

int COpenImageDialogHelper::GetImageFilePagesCount(const CUnicodeString& path)
{
    // An empty path, a folder and a file that can't be accessed are answered with -1 before the
    // image services are created.
    if (path.IsEmpty() || PObj::FileSystem::AccessDir(path) || !PObj::FileSystem::AccessFile(path, 4))
        return -1;
    try {
        PObj::CPtr<Image::IImageProcessingServices> services =
            PObj::CreateObject<Image::IImageProcessingServices>(L"Image.ImageServices");
        int pages = 0;
        const int format = services->OpenFile(path, pages);
        // The count from OpenFile is used for format code 3 alone; a file of any other format
        // counts as one page.
        return format == 3 ? pages : 1;
    } catch (PObj::CException* e) {
        // The exception arrives as a pointer and has to be released with Delete. A file that can't
        // be examined is reported as -1, like one that can't be accessed.
        e->Delete();
        return -1;
    }
}

NSInteger VQSystemHelpers::getImageFilePagesCount(const NSString* path)
{
    const int count = COpenImageDialogHelper::GetImageFilePagesCount(path ? path->unicodeString() : CUnicodeString());
    // The -1 of the helper becomes the largest integer here, so callers must not add this result
    // to other counts or loop up to it. A null path ends up here as well, by way of the empty
    // string.
    return count < 0 ? NSIntegerMax : count;
}

// --- the save dialogs' vocabulary ---------------------------------------------------------------------

void CSaveDialogHelper::FillSaveAsFormats(CFormats& formats)
{
    // The list is emptied first, so filling it twice does not double the entries. Unsupported
    // formats are skipped, which means that a position in the list is not a row number of the
    // table; use FindFormat to get from a format to its position.
    formats.DeleteAll();
    for (const CSaveAsRow& row : SaveAsRows) {
        if (!ExportInfo::IsExportFormatSupported(row.Format))
            continue;
        formats.Add(WEMU::CFileDialogFormat(row.Format, PObj::CMessage(row.Description).Text(), row.Filter,
                                            row.Extension));
    }
}

void CSaveDialogHelper::FillSaveImageFormats(CFormats& formats)
{
    formats.DeleteAll();
    PObj::CPtr<IImage9Support> support = imageSupport();
    // Walks the enumeration from its first to its last format, both included, and skips values the
    // image library does not know. The numeric value is kept as the format's identifier for
    // FindFormat.
    for (int f = Engine::SISF_BmpBw; f <= Engine::SISF_Xps; f++) {
        const int index = support->FindSaveFormat(static_cast<Engine::TShellImageSaveFormat>(f));
        if (index < 0)
            continue;
        CImageFormatInfo info;
        support->GetSaveFormatInfo(index, info);
        CUnicodeString filter;
        // Joins the extensions in the same form as the masks of the save-as table: "tif" and
        // "tiff" give "*.tif; *.tiff", and a format named TIFF is then shown as "TIFF (*.tif;
        // *.tiff)".
        for (int i = 0; i < info.Extensions.Size(); i++) {
            if (i > 0)
                filter += L"; ";
            filter += CUnicodeString(L"*.") + info.Extensions[i];
        }
        const CUnicodeString description = info.Name + L" (" + filter + L")";
        formats.Add(WEMU::CFileDialogFormat(f, description, filter, info.DefaultExtension));
    }
}

void CSaveDialogHelper::FillSaveImageContext(Engine::TShellImageSaveFormat format, const CUnicodeString& fileName,
                                             WEMU::CFileDialogContext& context)
{
    // A list the caller has already filled is left alone, so a dialog can offer its own choice of
    // formats.
    if (context.GetFormats().IsEmpty())
        FillSaveImageFormats(context.GetFormats());
    if (context.GetFormats().IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int index = context.FindFormat(format);
    // A format missing from the list falls back to the first entry, because the image library may
    // not support the one asked for.
    context.SetSelectedFormat(index < 0 ? 0 : index);
    context.SetFileName(fileName);
    context.SetInitialFolder(GetShellSettings()->SaveImagePath);
}

void CSaveDialogHelper::FillSaveTextContext(Engine::TBatchExportFormat format, const CUnicodeString& fileName,
                                            WEMU::CFileDialogContext& context)
{
    if (context.GetFormats().IsEmpty())
        FillSaveAsFormats(context.GetFormats());
    if (context.GetFormats().IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int index = context.FindFormat(format);
    // Unlike the image variant there is no fallback to the first entry: the caller must ask for a
    // format that is in the list.
    if (index < 0)
        POBJ_INTERNAL_ERROR();
    context.SetSelectedFormat(index);
    context.SetFileName(fileName);
    context.SetInitialFolder(GetShellSettings()->SaveToPath);
}

// Suggests the image's name when all pages come from image files of the same name, otherwise the
// name of the open batch, and an empty name when there is no batch either. The extension is
// removed, so pages from "/in/letter.tif" give "letter".
CUnicodeString CSaveDialogHelper::CreateInitialFileName(const CBatchPagesArray& pages)
{
    CUnicodeString name;
    bool fromImages = !pages.IsEmpty();
    if (fromImages) {
        const CBatchPageImageSource first = pages[0]->GetImageSource();
        fromImages = first.Kind == 1 && !first.Path.IsEmpty();
        const CUnicodeString firstName = PObj::FileSystem::GetFileName(first.Path);
        // File names are compared without their folders, so "/a/scan.tif" and "/b/scan.tif" count
        // as equal. The loop stops at the first page that differs; a single page needs no
        // comparison.
        for (int i = 1; i < pages.Size() && fromImages; i++) {
            const CBatchPageImageSource source = pages[i]->GetImageSource();
            fromImages = source.Kind == 1 &&
                         PObj::FileSystem::IsEqualName(PObj::FileSystem::GetFileName(source.Path), firstName);
        }
        if (fromImages)
            name = first.Path;
    }
    if (!fromImages && HasBatch())
        name = PObj::FileSystem::CombinePath(CUnicodeString(), GetBatch()->GetPath());
    CUnicodeString result = PObj::FileSystem::GetFileName(name);
    const CUnicodeString ext = PObj::FileSystem::GetExt(result);
    return result.Left(result.Length() - ext.Length());
}

// Adds the default extension after whatever is there and replaces nothing: "notes.txt" saved as
// DOCX becomes "notes.txt.docx", while "notes.docx" stays as it is.
CUnicodeString CSaveDialogHelper::BuildFullFileName(const CUnicodeString& fileName,
                                                    const WEMU::CFileDialogFormat& format)
{
    const CUnicodeString ext = getCorrectFileExt(fileName, format);
    return ext.IsEmpty() ? fileName : fileName + L"." + ext;
}

// Adapts a typed name to a newly selected format. An empty result means that the name needs no
// change, so callers must not put it into the name field.
CUnicodeString CSaveDialogHelper::UpdateFileName(const CUnicodeString& fileName,
                                                 const WEMU::CFileDialogContext& context, int formatIndex)
{
    if (fileName.IsEmpty())
        return CUnicodeString();
    if (formatIndex < 0 || formatIndex >= context.GetFormats().Size()) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    const CUnicodeString newExt = getCorrectFileExt(fileName, context.GetFormats()[formatIndex]);
    if (newExt.IsEmpty())
        return CUnicodeString();
    const CUnicodeString ext = PObj::FileSystem::GetExt(fileName);
    // An ending that belongs to none of the offered formats is taken as part of the name:
    // "plan.v2" becomes "plan.v2.docx".
    if (ext.IsEmpty() || !context.IsFormatExtension(ext))
        return fileName + L"." + newExt;
    // A known extension is exchanged: "notes.txt" becomes "notes.docx". Here ext still includes
    // its point, so Left removes both and the point is written anew.
    return fileName.Left(fileName.Length() - ext.Length()) + L"." + newExt;
}

// Puts one name on each line without a trailing line break. Seven names give five lines and a last
// line "...". An empty list is a caller's error.
CUnicodeString CSaveDialogHelper::createFilesDisplayMessage(const CArray<CUnicodeString>& names)
{
    if (names.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    CUnicodeString text;
    for (int i = 0; i < names.Size() && i < MaxDisplayedNames; i++) {
        if (i > 0)
            text += L"\n";
        text += names[i];
    }
    if (names.Size() > MaxDisplayedNames)
        text += L"\n...";
    return text;
}

// Returns true when nothing stands in the way. Both duplicate names and existing targets give
// false, but message is filled for existing targets alone; duplicates are shown to the user here
// and leave it untouched.
bool CSaveDialogHelper::CheckDstFiles(const CArray<CUnicodeString>& files, const CArray<CUnicodeString>& folders,
                                      CUnicodeString* message)
{
    std::vector<CUnicodeString> names;
    for (int i = 0; i < files.Size(); i++)
        names.push_back(PObj::FileSystem::GetFileName(files[i]));
    // The search below compares neighbours, so equal names have to be brought together first. The
    // folders were cut off before, and two files of the same name in different folders therefore
    // count as duplicates.
    std::sort(names.begin(), names.end(),
              [](const CUnicodeString& a, const CUnicodeString& b) { return a.Compare(b.Ptr()) < 0; });
    CArray<CUnicodeString> duplicates;
    for (size_t i = 1; i < names.size(); i++) {
        if (!PObj::FileSystem::IsEqualName(names[i - 1], names[i]))
            continue;
        // One entry per group of equal names.
        if (duplicates.IsEmpty() || !PObj::FileSystem::IsEqualName(duplicates[duplicates.Size() - 1], names[i]))
            duplicates.Add(names[i]);
    }
    if (!duplicates.IsEmpty()) {
        showMessage(substituted(MSG_SH_DUPLICATES_PROMT, createFilesDisplayMessage(duplicates)), PObj::MB_OK);
        return false;
    }
    CArray<CUnicodeString> existingFiles;
    // A path that turns out to be a folder is not taken as an existing file.
    for (int i = 0; i < files.Size(); i++)
        if (PObj::FileSystem::AccessFile(files[i], 0) && !PObj::FileSystem::AccessDir(files[i]))
            existingFiles.Add(files[i]);
    CArray<CUnicodeString> existing;
    for (int i = 0; i < folders.Size(); i++)
        if (PObj::FileSystem::AccessDir(folders[i]))
            existing.Add(folders[i]);
    if (existingFiles.IsEmpty() && existing.IsEmpty())
        return true;
    // Folders come first in the message and files after them. The files are copied before
    // filterLocked runs, because it reduces existingFiles to the locked ones.
    for (int i = 0; i < existingFiles.Size(); i++)
        existing.Add(existingFiles[i]);
    if (message)
        *message = createFilesDisplayMessage(existing);
    filterLocked(existingFiles);
    return false;
}

bool CSaveDialogHelper::CanSaveToFile(const CUnicodeString& fileName)
{
    // Takes a bare file name, not a path, since both slashes are among the refused characters. An
    // empty name gets the same message.
    if (fileName.IsEmpty() || fileName.FindOneOf(L"\\/*?:<>|\"") >= 0) {
        showMessage(MSG_SH_FILENAME_PROHIBITED.Text(), 48);
        return false;
    }
    return true;
}

bool CSaveDialogHelper::CanSaveToFolder(const CPIDL&)
{
    POBJ_INTERNAL_ERROR();
    return false;
}
