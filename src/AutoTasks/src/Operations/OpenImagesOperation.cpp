// Opening image files: named files and the supported files of folders, in logical order as soon
// as a folder gave one, added to the batch in one engine call.
#include <algorithm>
#include <chrono>
#include <vector>

#include "../Tools/OperationTools.h"
#include "AutoTasks/OpenImagesOperations.h"
#include "PObj/Object.h"
#include "Toolset/Tools/RangeParser.h"

namespace TA {

namespace {

const char sourcePath[] = "Source/Operations/OpenImagesOperation";

const PObj::CError ERR_TA_PROCESS_OPEN_IMAGES_DIR_EMPTY = OperationTools::RegisteredError(
    L"ERR_TA_PROCESS_OPEN_IMAGES_DIR_EMPTY", L"The folder %0\n does not contain any supported files.");

PObj::CClassRegistrar<COpenImagesOperation> openImagesRegistrar(L"AutoTasks.OpenImagesOperation");

typedef COpenImagesOperationSettings::CFile CFile;
typedef COpenImagesOperationSettings::CFolder CFolder;

// A page set as page numbers from 1: "1-3, 5"; a stored text names no page beyond the bound of
// stored sets, so that a short text can not ask for a huge set.
struct CPagesConverter {
    static PObj::CUnicodeString UnicodeStr(const PObj::CDynamicBitSet<1>& pages)
    {
        return CRangeParser(1).GetString(pages);
    }
    static bool Value(const PObj::CUnicodeString& text, PObj::CDynamicBitSet<1>& pages)
    {
        PObj::CDynamicBitSet<1> read;
        int errorStart = 0, errorEnd = 0;
        if (!CRangeParser(1).Parse(text, read, errorStart, errorEnd, CRangeParser::StoredSetLimit))
            return false;
        pages = read;
        return true;
    }
};

// Reads every child of the name into an entry of its own that starts from the defaults; the
// entries, in document order, replace the list. Writes one child per entry.
template <typename T, typename TExchange>
void exchangeChildren(CXMLDataExchange& ddx, const wchar_t* name, PObj::CArray<T>& list, TExchange exchange)
{
    if (ddx.IsWriting()) {
        for (int i = 0; i < list.Size(); i++) {
            CXMLDataExchange item(ddx.GetChild(name), ddx.GetMode());
            exchange(item, list[i]);
        }
        return;
    }
    PObj::CArray<T> read;
    for (XML::CXmlElement child = ddx.GetNextElement(name); !child.IsNull(); child = ddx.GetNextElement(name)) {
        T entry;
        CXMLDataExchange item(child.GetInterfacePtr(), ddx.GetMode());
        exchange(item, entry);
        read.Add(entry);
        child.DetachFromParent();
    }
    read.MoveTo(list);
}

}  // namespace

const PObj::CEnumItem AddedPageProcessingModeToStringTable[] = {
    {APPM_None, L"None"},
    {APPM_Recognize, L"Recognize"},
    {APPM_Analyse, L"Analyse"},
    {APPM_Preprocess, L"Preprocess"},
    {0, nullptr},
};

bool COpenImagesOperationGetFilesCallback::OnFileFound(const PObj::CUnicodeString& path, bool folderStart, bool)
{
    if (folderStart && folderCallback)
        folderCallback->NotifyProcessingFolder(path);
    if (!processingCallback)
        return true;
    processingCallback->PumpMessages();
    return !processingCallback->IsCancelled();
}

COpenImagesOperationAddImagesCallback::COpenImagesOperationAddImagesCallback(
    IBatchAddImagesCallback* outerCallback, const PObj::CArray<CFile>& entries)
    : outerCallback(outerCallback)
{
    for (int i = 0; i < entries.Size(); i++) {
        paths.Add(entries[i].path);
        if (entries[i].pages.FindFirstElement() != -1)
            filesWithPages.Add(entries[i]);
    }
}

void COpenImagesOperationAddImagesCallback::ReportProcessingProgress(int pageInFile, int pagesInFile, int fileNumber,
                                                                     int fileCount)
{
    if (outerCallback)
        outerCallback->ReportProcessingProgress(pageInFile, pagesInFile, fileNumber, fileCount);
}

void COpenImagesOperationAddImagesCallback::ReportAddImageError(const PObj::CUnicodeString& file,
                                                                const PObj::CUnicodeString& text)
{
    if (outerCallback)
        outerCallback->ReportAddImageError(file, text);
}

bool COpenImagesOperationAddImagesCallback::RequestPasswordCallback(const PObj::CUnicodeString& file,
                                                                    PObj::CUnicodeString& password, bool retry)
{
    return outerCallback ? outerCallback->RequestPasswordCallback(file, password, retry) : false;
}

void COpenImagesOperationAddImagesCallback::GetPagesToOpen(const PObj::CUnicodeString& path, const PObj::CUnicodeString&,
                                                           PObj::CArray<int>& pages)
{
    for (int i = 0; i < filesWithPages.Size(); i++) {
        if (filesWithPages[i].path != path)
            continue;
        pages.DeleteAll();
        const PObj::CDynamicBitSet<1>& chosen = filesWithPages[i].pages;
        for (int page = chosen.FindFirstElement(); page != -1; page = chosen.FindNextElement(page))
            pages.Add(page);
        return;
    }
}

COpenImagesOperationImpl::COpenImagesOperationImpl() : CModalOperationImplBase(L"AutoTasks.OpenImagesOperation") {}

void COpenImagesOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"forceAsPhoto", settings.forceAsPhoto);
    exchangeChildren(ddx, L"folder", settings.folders, [](CXMLDataExchange& item, CFolder& folder) {
        XMLDDX_Attribute(item, L"path", folder.path);
        XMLDDX_Attribute(item, L"processSubfolders", folder.processSubfolders);
    });
    exchangeChildren(ddx, L"file", settings.files, [](CXMLDataExchange& item, CFile& file) {
        XMLDDX_Attribute(item, L"path", file.path);
        XMLDDX_TypeAttribute<PObj::CDynamicBitSet<1>, CPagesConverter>(item, L"pages", file.pages);
    });
    for (int i = 0; i < settings.folders.Size(); i++)
        FileSystemEx::WinSlash2Unix(settings.folders[i].path);
    for (int i = 0; i < settings.files.Size(); i++)
        FileSystemEx::WinSlash2Unix(settings.files[i].path);
}

bool COpenImagesOperationImpl::ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult)
{
    if (!OperationTools::CheckModalStep(step, context, sourcePath, 120))
        return true;
    const auto started = std::chrono::steady_clock::now();
    open(context);
    OperationTools::ReportDebugTimers(context, L"AddImages",
                                      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    processResult = 0;
    return true;
}

void COpenImagesOperationImpl::open(IExecuteContext* context)
{
    PObj::CArray<CFile> entries;
    PObj::CArray<PObj::CUnicodeString> extensions;
    if (settings.folders.Size() > 0) {
        PObj::CPtr<IImage9Support> support = OperationTools::CreateAs<IImage9Support>(L"Engine.Image9Support");
        const int count = support->GetFormatsCount();
        for (int i = 0; i < count; i++) {
            CImageFormatInfo info;
            support->GetFormatInfo(i, info);
            extensions.Add(info.Extensions);
        }
    }
    IProcessingCallback* processingCallback = context->ProcessingCallback();
    for (int i = 0; i < settings.folders.Size(); i++)
        gatherFolder(settings.folders[i], extensions, processingCallback, entries);
    if (settings.folders.Size() == 1 && entries.Size() == 0 &&
        !(processingCallback && processingCallback->IsCancelled()))
        PObj::GenerateCheck(ERR_TA_PROCESS_OPEN_IMAGES_DIR_EMPTY, settings.folders[0].path);
    const int fromFolders = entries.Size();
    for (int i = 0; i < settings.files.Size(); i++) {
        CFile entry(OperationTools::Expand(settings.files[i].path));
        entry.pages = settings.files[i].pages;
        entries.Add(entry);
    }
    if (fromFolders > 0) {
        std::vector<int> order(static_cast<size_t>(entries.Size()));
        for (int i = 0; i < entries.Size(); i++)
            order[static_cast<size_t>(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return FileSystemEx::CmpNamesLogical(&entries[a].path, &entries[b].path) < 0;
        });
        PObj::CArray<CFile> sorted;
        for (int index : order)
            sorted.Add(entries[index]);
        sorted.MoveTo(entries);
    }
    PObj::CPtr<COpenImagesOperationAddImagesCallback> addCallback(
        new COpenImagesOperationAddImagesCallback(context->AddImagesCallback(), entries));
    CBatchPagesArray newPages;
    context->GetBatch()->GetProcessor()->AddImages(addCallback->Paths(), settings.forceAsPhoto, processingCallback,
                                                   addCallback, const_cast<IBatchPage*>(settings.insertBeforePage),
                                                   newPages);
    CBatchPagesArray pages;
    newPages.CopyTo(pages);
    pages.Add(context->GetPages());
    context->SetPages(pages);
}

void COpenImagesOperationImpl::gatherFolder(const CFolder& folder, const PObj::CArray<PObj::CUnicodeString>& extensions,
                                            IProcessingCallback* processingCallback, PObj::CArray<CFile>& entries)
{
    if (folderCallback)
        folderCallback->NotifyStartProcessingFolder();
    const PObj::CUnicodeString path = OperationTools::Expand(folder.path);
    COpenImagesOperationGetFilesCallback callback(folderCallback, processingCallback);
    PObj::CArray<PObj::CUnicodeString> found;
    // A listing stopped early still gives what it found.
    FileSystemEx::GetFilesInDir(path, 100, true, folder.processSubfolders, extensions, found, &callback);
    for (int i = 0; i < found.Size(); i++)
        entries.Add(CFile(found[i]));
    if (folderCallback)
        folderCallback->NotifyEndProcessingFolder();
}

}  // namespace TA
