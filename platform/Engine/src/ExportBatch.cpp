// The batch's exporter. Every file of a call is first written to a temporary sibling; only when
// all of them are written are they renamed into place, and a failure removes whatever this call
// made, so a failed export leaves no half-written file and never answers 0.
#include "ExportBatch.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "ExportModel.h"
#include "ExportOffice.h"
#include "ExportPaged.h"
#include "ExportPipeline.h"
#include "ImageSaving.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"

namespace EngineImpl {

namespace {

PObj::CError RegisteredError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

const PObj::CError ERR_EN_EXPORT_FAILED =
    RegisteredError(L"ERR_EN_EXPORT_FAILED", L"The pages could not be saved to %0: %1");

std::wstring WideOf(const PObj::CUnicodeString& text)
{
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

PObj::CUnicodeString StringOf(const std::wstring& text)
{
    return PObj::CUnicodeString(text.c_str(), static_cast<int>(text.size()));
}

// --- names ------------------------------------------------------------------------------------

// A target path taken apart: its folder (with the separator, or empty), the name without its
// extension and the extension with its dot (or empty).
struct CTargetParts {
    std::wstring Folder, Stem, Extension;
};

CTargetParts SplitTarget(const PObj::CUnicodeString& target)
{
    CTargetParts parts;
    parts.Folder = WideOf(PObj::FileSystem::GetPath(target));
    std::wstring name = WideOf(PObj::FileSystem::GetNameExt(target));
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) {
        parts.Extension = name.substr(dot);
        name.erase(dot);
    }
    parts.Stem = name;
    return parts;
}

// The base name of a source image: its last path component (either separator) without its
// extension, control characters dropped. Nothing of its folders ever reaches a path; an empty
// name, "." and ".." give the empty text.
std::wstring SafeBaseName(const PObj::CUnicodeString& source)
{
    std::wstring path = WideOf(source);
    const size_t slash = path.find_last_of(L"/\\");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.erase(dot);
    std::wstring clean;
    for (wchar_t c : name)
        if (static_cast<unsigned>(c) >= 0x20 && c != 0x7F)
            clean += c;
    if (clean == L"." || clean == L"..")
        clean.clear();
    return clean;
}

std::wstring Numbered(int number)
{
    wchar_t text[16];
    swprintf(text, 16, L"%03d", number);
    return text;
}

// The names of one call: a name already given gets "_2", "_3"... before its extension.
class CNames {
public:
    PObj::CUnicodeString Make(const std::wstring& folder, const std::wstring& stem, const std::wstring& extension)
    {
        std::wstring name = stem + extension;
        for (int n = 2; used.count(folder + name); n++)
            name = stem + L"_" + std::to_wstring(n) + extension;
        used.insert(folder + name);
        return StringOf(folder + name);
    }

private:
    std::set<std::wstring> used;
};

// --- files of one call ------------------------------------------------------------------------

}  // namespace

// What killed exports and saves of other processes left in the path's folder goes: see
// PObj::FileSystem::RemoveLeftTemporaries.
void RemoveLeftTemporaries(const PObj::CUnicodeString& path)
{
    PObj::FileSystem::RemoveLeftTemporaries(PObj::FileSystem::GetPath(path));
}

namespace {

class CFilesOfCall {
public:
    // Only lists the paths when it does not write.
    explicit CFilesOfCall(bool write) : write(write) {}
    ~CFilesOfCall()
    {
        if (!committed)
            Discard();
    }
    CFilesOfCall(const CFilesOfCall&) = delete;
    CFilesOfCall& operator=(const CFilesOfCall&) = delete;

    bool Writes() const { return write; }
    const std::vector<PObj::CUnicodeString>& Paths() const { return paths; }

    // Writes the bytes to a temporary sibling of the path.
    void Add(const PObj::CUnicodeString& path, const CBytes& bytes)
    {
        PObj::CUnicodeString temporary = Reserve(path);
        if (!write)
            return;
        PObj::CFile file(temporary, PObj::CFile::modeWrite | PObj::CFile::modeCreate);
        try {
            if (!bytes.empty())
                file.Write(bytes.data(), static_cast<int>(bytes.size()));
            file.Flush();
            file.Close();
        } catch (PObj::CException*) {
            file.Abort();
            throw;
        }
    }
    // The temporary sibling of the path for the caller to write; empty when nothing is written.
    PObj::CUnicodeString Reserve(const PObj::CUnicodeString& path)
    {
        paths.push_back(path);
        if (!write)
            return PObj::CUnicodeString();
        makeFolderOf(path);
        RemoveLeftTemporaries(path);
        PObj::CUnicodeString temporary =
            path + PObj::CUnicodeString::Formatted(L".part-%d-%d", static_cast<int>(getpid()), ++counter);
        temporaries.push_back(temporary);
        return temporary;
    }
    // Renames every temporary file into place; a failure removes this call's files and raises the
    // file exception.
    void Commit()
    {
        if (!write) {
            committed = true;
            return;
        }
        for (size_t i = 0; i < temporaries.size(); i++) {
            if (!::MoveFileExW(temporaries[i].Ptr(), paths[i].Ptr(), MOVEFILE_REPLACE_EXISTING)) {
                const int code = static_cast<int>(GetLastError());
                Discard();
                PObj::ThrowFileException(code, paths[i]);
            }
            renamed = i + 1;
        }
        committed = true;
    }
    // Removes the temporary files, the files already renamed into place and the folders made.
    void Discard()
    {
        if (!write)
            return;
        for (size_t i = 0; i < temporaries.size(); i++)
            std::remove(Utf8(i < renamed ? paths[i] : temporaries[i]).c_str());
        for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
            ::rmdir(Utf8(*folder).c_str());
        temporaries.clear();
        folders.clear();
        renamed = 0;
        committed = true;
    }

private:
    // A missing folder of the file (the pictures' folder beside a page file) is made; only that
    // one: a target whose own folder is missing fails, and a failed export leaves nothing made.
    void makeFolderOf(const PObj::CUnicodeString& path)
    {
        std::wstring folder = WideOf(PObj::FileSystem::GetPath(path));
        while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\'))
            folder.pop_back();
        if (folder.empty() || PObj::FileSystem::AccessDir(StringOf(folder)))
            return;
        std::wstring parent = WideOf(PObj::FileSystem::GetPath(StringOf(folder)));
        while (parent.size() > 1 && (parent.back() == L'/' || parent.back() == L'\\'))
            parent.pop_back();
        if (!parent.empty() && !PObj::FileSystem::AccessDir(StringOf(parent)))
            PObj::ThrowFileException(ERROR_PATH_NOT_FOUND, StringOf(folder));
        PObj::FileSystem::MakeDir(StringOf(folder), 0777);
        folders.push_back(StringOf(folder));
    }

    bool write;
    bool committed = false;
    std::vector<PObj::CUnicodeString> paths, temporaries, folders;
    size_t renamed = 0;
    int counter = 0;
};

// --- the exporter -----------------------------------------------------------------------------

// A file of a call and the pages it holds.
struct CPlannedFile {
    PObj::CUnicodeString Path;
    std::vector<IBatchPage*> Pages;
};

const wchar_t* DefaultExtension(Engine::TBatchExportFormat format)
{
    switch (format) {
    case Engine::BEF_RTF:
        return L".rtf";
    case Engine::BEF_TXT:
        return L".txt";
    case Engine::BEF_CSV:
        return L".csv";
    case Engine::BEF_PDF:
    case Engine::BEF_PDFA:
        return L".pdf";
    case Engine::BEF_DjVu:
        return L".djvu";
    case Engine::BEF_HTML:
        return L".htm";
    default:
        return Exporting::IsOfficeFormat(format) ? Exporting::OfficeExtension(format) : L".htm";
    }
}

// Formats other than these raise the internal error until their writers come (README.md).
void CheckDocumentFormat(Engine::TBatchExportFormat format, Engine::TFileExportMode mode)
{
    if (format != Engine::BEF_RTF && format != Engine::BEF_TXT && format != Engine::BEF_CSV &&
        format != Engine::BEF_HTML && !Exporting::IsOfficeFormat(format) && !Exporting::IsPagedFormat(format))
        POBJ_INTERNAL_ERROR();
    if (mode < Engine::FEM_SingleFile || mode > Engine::FEM_WithImageFilesNames)
        POBJ_INTERNAL_ERROR();
}

void CheckImageFormat(Engine::TShellImageSaveFormat format, int mode)
{
    PObj::CPtr<IImage9Support> support = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
    if (format < Engine::SISF_None || format > Engine::SISF_Xps || support->FindSaveFormat(format) == -1 ||
        (!IsWrittenSaveFormat(format) && !Exporting::IsPagedSaveFormat(format)))
        POBJ_INTERNAL_ERROR();
    if (mode != 0 && mode != 1)
        POBJ_INTERNAL_ERROR();
}

// The pages to write: every page given that is not deleted, in the order given.
std::vector<IBatchPage*> LivePages(const CBatchPagesArray& pages)
{
    std::vector<IBatchPage*> live;
    for (int i = 0; i < pages.Size(); i++) {
        if (!pages[i]) {
            POBJ_INTERNAL_ERROR();
            continue;
        }
        if (!pages[i]->IsDeleted())
            live.push_back(pages[i].Ptr());
    }
    return live;
}

// Locks the page for the life of the object.
class CReadLock {
public:
    CReadLock(IBatch* batch, IBatchPage* page) : pages(batch->GetPages()), page(page) { pages->LockPage(page); }
    ~CReadLock()
    {
        try {
            pages->UnlockPage(page);
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    CReadLock(const CReadLock&) = delete;
    CReadLock& operator=(const CReadLock&) = delete;

private:
    IBatchPages* pages;
    IBatchPage* page;
};

// Start, percentages and end of a synchronous call; the call is cancelled between pages.
class CProgress {
public:
    CProgress(IProcessingCallback* callback, size_t total) : callback(callback), total(total)
    {
        if (callback)
            callback->NotifyProcessingStart();
    }
    ~CProgress()
    {
        if (callback)
            callback->NotifyProcessingEnd();
    }
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;
    // False when the user cancelled.
    bool Next()
    {
        if (!callback)
            return true;
        callback->PumpMessages();
        if (callback->IsCancelled())
            return false;
        callback->ReportPercentage(total ? static_cast<int>(done * 100 / total) : 0);
        done++;
        return true;
    }
    void Error(const PObj::CUnicodeString& text)
    {
        if (callback)
            callback->NotifyProcessingMessage(text, Engine::WS_Error);
    }

private:
    IProcessingCallback* callback;
    size_t total, done = 0;
};

class CBatchExporter : public IBatchExporter {
public:
    explicit CBatchExporter(IBatch* batch) : batch(batch) {}

    uint32_t Export(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const CBatchPagesArray& pages,
                    const PObj::CUnicodeString& target, IProcessingCallback* callback,
                    const IBatchOptions* options) override
    {
        CheckDocumentFormat(format, mode);
        last = CLastExport();
        const std::vector<IBatchPage*> live = LivePages(pages);
        if (live.empty())
            return Engine::PPR_NothingToDo;
        CFilesOfCall files(true);
        const uint32_t result = run(target, callback, live.size(), files, [&](CProgress& progress) {
            return exportDocuments(format, mode, live, target, options ? options : batch->GetOptions(), progress,
                                   files);
        });
        if (result != 0)
            return result;
        markExported(live);
        last.Valid = true;
        last.Format = format;
        last.Mode = mode;
        last.Pages = live;
        last.Target = target;
        last.Files = files.Paths();
        return 0;
    }

    // The files the export of the same arguments writes: those of the last export when it had
    // them (its options may have been given for that call only), else what the batch's options give.
    void GetExportedFiles(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const CBatchPagesArray& pages,
                          const PObj::CUnicodeString& target, PObj::CArray<PObj::CUnicodeString>& files,
                          PObj::CArray<PObj::CUnicodeString>& second) override
    {
        CheckDocumentFormat(format, mode);
        files.DeleteAll();
        second.DeleteAll();
        const std::vector<IBatchPage*> live = LivePages(pages);
        if (last.Valid && last.Format == format && last.Mode == mode && last.Pages == live && last.Target == target) {
            FillArray(files, last.Files);
            return;
        }
        if (live.empty())
            return;
        CFilesOfCall listed(false);
        CProgress progress(nullptr, 0);
        exportDocuments(format, mode, live, target, batch->GetOptions(), progress, listed);
        FillArray(files, listed.Paths());
    }

    uint32_t SaveImages(Engine::TShellImageSaveFormat format, const CBatchPagesArray& pages,
                        const PObj::CUnicodeString& target, int mode, IProcessingCallback* callback) override
    {
        CheckImageFormat(format, mode);
        const std::vector<IBatchPage*> live = LivePages(pages);
        if (live.empty())
            return Engine::PPR_NothingToDo;
        CFilesOfCall files(true);
        return run(target, callback, live.size(), files,
                   [&](CProgress& progress) { return saveImages(format, live, target, mode, progress, files); });
    }

    void GetImageFiles(Engine::TShellImageSaveFormat format, const CBatchPagesArray& pages,
                       const PObj::CUnicodeString& target, int mode, PObj::CArray<PObj::CUnicodeString>& paths) override
    {
        CheckImageFormat(format, mode);
        paths.DeleteAll();
        std::vector<PObj::CUnicodeString> listed;
        for (const CPlannedFile& file : planImages(format, LivePages(pages), target, mode))
            listed.push_back(file.Path);
        FillArray(paths, listed);
    }

private:
    struct CLastExport {
        bool Valid = false;
        Engine::TBatchExportFormat Format = Engine::BEF_RTF;
        Engine::TFileExportMode Mode = Engine::FEM_SingleFile;
        std::vector<IBatchPage*> Pages;
        PObj::CUnicodeString Target;
        std::vector<PObj::CUnicodeString> Files;
    };

    // Runs the writing and puts the files in place. A cancelled call answers 1|2, a failed one 2
    // with an error message; both leave no file of theirs. Internal errors pass on.
    template <typename F>
    uint32_t run(const PObj::CUnicodeString& target, IProcessingCallback* callback, size_t total, CFilesOfCall& files,
                 F&& write)
    {
        CProgress progress(callback, total);
        try {
            if (!write(progress)) {
                files.Discard();
                return Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed;
            }
            files.Commit();
        } catch (PObj::CInternalError*) {
            files.Discard();
            throw;
        } catch (PObj::CException* e) {
            files.Discard();
            const PObj::CUnicodeString params[2] = {target, e->MessageText()};
            e->Delete();
            progress.Error(ERR_EN_EXPORT_FAILED.Format(params, 2));
            return Engine::PPR_NotAllPagesProcessed;
        }
        return 0;
    }

    std::vector<CPlannedFile> planDocuments(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                            const std::vector<IBatchPage*>& live, const PObj::CUnicodeString& target)
    {
        std::vector<CPlannedFile> planned;
        CNames names;
        const CTargetParts parts = SplitTarget(target);
        switch (mode) {
        case Engine::FEM_SingleFile:
            planned.push_back(CPlannedFile{target, live});
            break;
        case Engine::FEM_FilePerPage:
            for (IBatchPage* page : live)
                planned.push_back(CPlannedFile{
                    names.Make(parts.Folder, parts.Stem + L"_" + Numbered(page->GetNumber()), parts.Extension), {page}});
            break;
        case Engine::FEM_CreateFileOnBlankPages: {
            // A blank page ends its file.
            std::vector<IBatchPage*> group;
            for (size_t i = 0; i < live.size(); i++) {
                group.push_back(live[i]);
                if (live[i]->IsBlank() || i + 1 == live.size()) {
                    const int number = static_cast<int>(planned.size()) + 1;
                    planned.push_back(
                        CPlannedFile{names.Make(parts.Folder, parts.Stem + L"_" + Numbered(number), parts.Extension), group});
                    group.clear();
                }
            }
            break;
        }
        case Engine::FEM_WithImageFilesNames: {
            // The mask's extension, or the format's when the mask has none.
            std::wstring extension = parts.Extension;
            if (extension.size() < 2 || extension.find(L'*') != std::wstring::npos ||
                extension.find(L'?') != std::wstring::npos)
                extension = DefaultExtension(format);
            for (IBatchPage* page : live) {
                const CBatchPageImageSource source = page->GetImageSource();
                std::wstring stem = source.Path.IsEmpty() ? std::wstring() : SafeBaseName(source.Path);
                if (stem.empty())
                    stem = L"page_" + Numbered(page->GetNumber());
                planned.push_back(CPlannedFile{names.Make(parts.Folder, stem, extension), {page}});
            }
            break;
        }
        }
        return planned;
    }

    // Reads and writes the files; false when the user cancelled.
    bool exportDocuments(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                         const std::vector<IBatchPage*>& live, const PObj::CUnicodeString& target,
                         const IBatchOptions* options, CProgress& progress, CFilesOfCall& files)
    {
        if (Exporting::IsPagedFormat(format))
            return exportPaged(format, mode, live, target, options, progress, files);
        IExportOptions* exportOptions = options->ExportOptions();
        bool pictures = false;
        if (format == Engine::BEF_RTF)
            pictures = exportOptions->RTFExportOptions()->HasAttribute(0x100000);
        else if (format == Engine::BEF_HTML)
            pictures = exportOptions->HTMLExportOptions()->HasAttribute(0x80);
        else if (Exporting::IsOfficeFormat(format))
            pictures = Exporting::OfficeKeepsPictures(format, exportOptions);
        const bool cover = Exporting::OfficeNeedsCover(format, exportOptions);
        for (const CPlannedFile& file : planDocuments(format, mode, live, target)) {
            std::vector<Exporting::CExportPage> read;
            read.reserve(file.Pages.size());
            CBytes coverImage;
            for (IBatchPage* page : file.Pages) {
                if (!progress.Next())
                    return false;
                CReadLock lock(batch, page);
                read.push_back(Exporting::ReadPage(page, pictures, Exporting::PictureResolution(format, exportOptions)));
                if (cover && files.Writes() && page == file.Pages.front())
                    coverImage = Exporting::PageImagePng(page);
            }
            std::vector<const Exporting::CExportPage*> views;
            for (const Exporting::CExportPage& page : read)
                views.push_back(&page);
            switch (format) {
            case Engine::BEF_TXT:
                files.Add(file.Path, Exporting::WriteText(views, exportOptions->TextExportOptions()));
                break;
            case Engine::BEF_CSV:
                files.Add(file.Path, Exporting::WriteCsv(views, exportOptions->CSVExportOptions()));
                break;
            case Engine::BEF_RTF:
                files.Add(file.Path, Exporting::WriteRtf(views, exportOptions->RTFExportOptions()));
                break;
            case Engine::BEF_DOC:
            case Engine::BEF_DOCX:
            case Engine::BEF_XLS:
            case Engine::BEF_XLSX:
            case Engine::BEF_PPTX:
            case Engine::BEF_ODT:
            case Engine::BEF_FB2:
            case Engine::BEF_EPUB:
                files.Add(file.Path, Exporting::WriteOffice(format, views, options, coverImage));
                break;
            default: {
                std::vector<Exporting::COutputFile> made;
                const std::vector<std::string> languages = Exporting::MetaOf(options).Languages;
                Exporting::WriteHtml(views, exportOptions->HTMLExportOptions(), options->DocumentInfo(), file.Path, made,
                                     languages.empty() ? std::string() : languages.front());
                for (const Exporting::COutputFile& output : made)
                    files.Add(output.Path, output.Bytes);
                break;
            }
            }
        }
        return true;
    }

    // PDF, PDF/A and DjVu: each page is read and handed to the writer at once, so that one page
    // image is held at a time. Listing only names the files.
    bool exportPaged(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                     const std::vector<IBatchPage*>& live, const PObj::CUnicodeString& target,
                     const IBatchOptions* options, CProgress& progress, CFilesOfCall& files)
    {
        for (const CPlannedFile& file : planDocuments(format, mode, live, target)) {
            if (!files.Writes()) {
                files.Reserve(file.Path);
                continue;
            }
            std::unique_ptr<Exporting::CPagedWriter> writer = Exporting::NewPagedWriter(format, options, batch);
            for (IBatchPage* page : file.Pages)
                if (!OwnContentFileOf(page).IsEmpty()) {
                    writer->ExpectOwnContent();
                    break;
                }
            writer->Start(files.Reserve(file.Path));
            if (!writePaged(*writer, file.Pages, progress))
                return false;
            writer->Finish();
        }
        return true;
    }

    // The pages are read here in turn; their pixels are decoded and prepared a few pages ahead on
    // the export's threads, and the writer adds them here in page order.
    bool writePaged(Exporting::CPagedWriter& writer, const std::vector<IBatchPage*>& pages, CProgress& progress)
    {
        const bool pictures = writer.NeedsPictures(), image = writer.NeedsImage();
        auto read = [&](size_t index) {
            IBatchPage* page = pages[index];
            Exporting::CPageInput input;
            CReadLock lock(batch, page);
            input.Page = Exporting::ReadPageWithoutPixels(page, pictures);
            const bool cut = std::any_of(input.Page.Blocks.begin(), input.Page.Blocks.end(),
                                         [](const Exporting::CExportBlock& block) {
                                             return block.Kind == Exporting::CExportBlock::K_Picture;
                                         });
            if (image || cut) {
                // Pixels still to decode are decoded by whoever prepares the page.
                PObj::CPtr<const Image::IImage> shown = page->GetImage()->GetImage();
                const auto* own = dynamic_cast<const CPixImage*>(shown.Ptr());
                if (own && own->Deferred())
                    input.Deferred = own->Deferred();
                else
                    input.Pixels = PixelsOf(shown.Ptr());
            }
            return input;
        };
        return Exporting::FeedPagedWriter(writer, pages.size(), read, [&] { return progress.Next(); },
                                          Exporting::PagedExportWorkers());
    }

    // One file for all pages in a multi-page format under mode 0, the target for one page under
    // mode 0; otherwise one file per page, "<name>_<page number>.<extension>".
    std::vector<CPlannedFile> planImages(Engine::TShellImageSaveFormat format, const std::vector<IBatchPage*>& live,
                                         const PObj::CUnicodeString& target, int mode)
    {
        std::vector<CPlannedFile> planned;
        if (live.empty())
            return planned;
        PObj::CPtr<IImage9Support> support = PObj::CreateObject<IImage9Support>(L"Engine.Image9Support");
        if (mode == 0 && (support->IsMultiPageSaveFormat(format) || live.size() == 1)) {
            planned.push_back(CPlannedFile{target, live});
            return planned;
        }
        CNames names;
        const CTargetParts parts = SplitTarget(target);
        for (IBatchPage* page : live)
            planned.push_back(CPlannedFile{
                names.Make(parts.Folder, parts.Stem + L"_" + Numbered(page->GetNumber()), parts.Extension), {page}});
        return planned;
    }

    bool saveImages(Engine::TShellImageSaveFormat format, const std::vector<IBatchPage*>& live,
                    const PObj::CUnicodeString& target, int mode, CProgress& progress, CFilesOfCall& files)
    {
        if (Exporting::IsPagedSaveFormat(format)) {
            for (const CPlannedFile& file : planImages(format, live, target, mode)) {
                std::unique_ptr<Exporting::CPagedWriter> writer = Exporting::NewPagedImageWriter(format, batch);
                writer->Start(files.Reserve(file.Path));
                if (!writePaged(*writer, file.Pages, progress))
                    return false;
                writer->Finish();
            }
            return true;
        }
        for (const CPlannedFile& file : planImages(format, live, target, mode)) {
            const bool multiPage = file.Pages.size() > 1;
            const PObj::CUnicodeString temporary = multiPage ? files.Reserve(file.Path) : PObj::CUnicodeString();
            for (size_t i = 0; i < file.Pages.size(); i++) {
                if (!progress.Next())
                    return false;
                CPixelsPtr pixels;
                {
                    CReadLock lock(batch, file.Pages[i]);
                    pixels = PixelsOf(file.Pages[i]->GetImage()->GetImage().Ptr());
                }
                if (!multiPage)
                    files.Add(file.Path, EncodeSaveFormat(*pixels, format));
                else if (!AppendTiffPage(temporary, *pixels, format, i == 0))
                    PObj::ThrowFileException(29, file.Path);  // ERROR_WRITE_FAULT
            }
        }
        return true;
    }

    // The exported event on every page written, and the collection's sinks told.
    void markExported(const std::vector<IBatchPage*>& live)
    {
        PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
        const int64_t now = static_cast<int64_t>(std::time(nullptr));
        CBatchPagesArray changed;
        for (IBatchPage* page : live) {
            auto* editor = dynamic_cast<IBatchPageEditor*>(page);
            if (!editor)
                continue;
            editor->SetEvent(IBatchPageEditor::E_Exported, session->GetUserName(), session->GetApplicationName(),
                             L"Export", now);
            changed.Add(PObj::CPtr<IBatchPage>(page));
        }
        auto* source = dynamic_cast<CNotifySourceImpl<IBatchPagesNotification>*>(batch->GetPages());
        if (source && changed.Size())
            source->ForEachSink([&](IBatchPagesNotification* sink) { sink->NotifyBatchPagesChanged(changed); });
    }

    IBatch* batch;
    CLastExport last;
};

}  // namespace

PObj::CPtr<IBatchExporter> NewBatchExporter(IBatch* batch)
{
    return PObj::CPtr<IBatchExporter>(new CBatchExporter(batch));
}

}  // namespace EngineImpl
