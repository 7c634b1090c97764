// Operations that bring pages into the batch: opening image files (named files and the supported
// files of folders) and scanning through a scan session of the application.
#pragma once

#include "AutoTasks/OperationBridge.h"
#include "AutoTasks/OperationImplBase.h"
#include "PObj/Array.h"
#include "PObj/DynamicBitSet.h"
#include "Toolset/FileSystem/FileSystemEx.h"

namespace TA {

struct AUTOTASKS_API COpenImagesOperationSettings {
    struct CFolder {
        CFolder() {}
        explicit CFolder(const PObj::CUnicodeString& path) : path(path) {}
        PObj::CUnicodeString path;
        bool processSubfolders = false;
    };
    struct CFile {
        CFile() {}
        explicit CFile(const PObj::CUnicodeString& path) : path(path) {}
        PObj::CUnicodeString path;
        // Bit n: the page numbered n + 1 of a multi-page file; empty: no choice of pages.
        PObj::CDynamicBitSet<1> pages;
    };

    COpenImagesOperationSettings() {}
    COpenImagesOperationSettings(const COpenImagesOperationSettings& other) { *this = other; }
    COpenImagesOperationSettings& operator=(const COpenImagesOperationSettings& other)
    {
        other.folders.CopyTo(folders);
        other.files.CopyTo(files);
        forceAsPhoto = other.forceAsPhoto;
        insertBeforePage = other.insertBeforePage;
        return *this;
    }

    PObj::CArray<CFolder> folders;
    PObj::CArray<CFile> files;
    bool forceAsPhoto = false;
    // Not counted, not stored: the page the new pages go in front of; null for the end.
    const IBatchPage* insertBeforePage = nullptr;
};

// What the page processing of a scan does with each scanned page.
enum TAddedPageProcessingMode : int {
    APPM_None = 0,
    APPM_Preprocess = 1,
    APPM_Analyse = 2,
    APPM_Recognize = 3,
};
// Held in the order None, Recognize, Analyse, Preprocess.
AUTOTASKS_API extern const PObj::CEnumItem AddedPageProcessingModeToStringTable[];

struct CScanImagesOperationSettings {
    // Stored only: the source is the scan session's.
    PObj::CUnicodeString scannerName;
    bool useNativeInterface = true;
    TAddedPageProcessingMode pageProcessingMode = APPM_None;
    const IBatchPage* insertBeforePage = nullptr;
};

// Told of the folders an open searches.
class AUTOTASKS_API IOpenImagesOperationFolderCallback {
public:
    virtual void NotifyStartProcessingFolder() = 0;
    virtual void NotifyProcessingFolder(const PObj::CUnicodeString& path) = 0;
    virtual void NotifyEndProcessingFolder() = 0;

protected:
    ~IOpenImagesOperationFolderCallback() = default;
};

class AUTOTASKS_API IOpenImagesOperation : public IOperation {
public:
    virtual void SetCallback(IOpenImagesOperationFolderCallback* callback) = 0;
    virtual COpenImagesOperationSettings& Settings() = 0;
};

class AUTOTASKS_API IScanImagesOperation : public IOperation {
public:
    virtual CScanImagesOperationSettings& Settings() = 0;
    virtual void SetParentWindow(HWND window) = 0;
    virtual void SetScanSession(IScanSession* session) = 0;
    // The next Update replaces the page processing by one for the current mode.
    virtual void RebuildAfterScanOperation() = 0;
};

// Serves one folder listing: reports folders and lets the processing callback pump and cancel.
class AUTOTASKS_API COpenImagesOperationGetFilesCallback : public FileSystemEx::IGetFilesInDirCallback {
public:
    COpenImagesOperationGetFilesCallback(IOpenImagesOperationFolderCallback* folderCallback,
                                         IProcessingCallback* processingCallback)
        : folderCallback(folderCallback), processingCallback(processingCallback)
    {
    }
    bool OnFileFound(const PObj::CUnicodeString& path, bool folderStart, bool fileTaken) override;

private:
    IOpenImagesOperationFolderCallback* folderCallback;
    IProcessingCallback* processingCallback;
};

// The add-images callback of one engine call: forwards to the context's callback and hands the
// engine the page choice of each file that has one.
class AUTOTASKS_API COpenImagesOperationAddImagesCallback : public IBatchAddImagesCallback {
public:
    COpenImagesOperationAddImagesCallback(IBatchAddImagesCallback* outerCallback,
                                          const PObj::CArray<COpenImagesOperationSettings::CFile>& entries);
    void ReportProcessingProgress(int pageInFile, int pagesInFile, int fileNumber, int fileCount) override;
    void ReportAddImageError(const PObj::CUnicodeString& file, const PObj::CUnicodeString& text) override;
    bool RequestPasswordCallback(const PObj::CUnicodeString& file, PObj::CUnicodeString& password, bool retry) override;
    void GetPagesToOpen(const PObj::CUnicodeString& path, const PObj::CUnicodeString& password,
                        PObj::CArray<int>& pages) override;

    const PObj::CArray<PObj::CUnicodeString>& Paths() const { return paths; }

private:
    IBatchAddImagesCallback* outerCallback;
    PObj::CArray<PObj::CUnicodeString> paths;
    PObj::CArray<COpenImagesOperationSettings::CFile> filesWithPages;
};

class AUTOTASKS_API COpenImagesOperationImpl : public CModalOperationImplBase {
public:
    COpenImagesOperationImpl();
    ~COpenImagesOperationImpl() override {}
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;

    COpenImagesOperationSettings settings;
    IOpenImagesOperationFolderCallback* folderCallback = nullptr;

private:
    void open(IExecuteContext* context);
    void gatherFolder(const COpenImagesOperationSettings::CFolder& folder,
                      const PObj::CArray<PObj::CUnicodeString>& extensions, IProcessingCallback* processingCallback,
                      PObj::CArray<COpenImagesOperationSettings::CFile>& entries);
};

class AUTOTASKS_API CScanImagesOperationImpl : public COperationImplBase {
public:
    CScanImagesOperationImpl();
    ~CScanImagesOperationImpl() override;
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool IsRunning() const override;
    void Update() override;
    bool IsPageLockedForProcessing(const IBatchPage* page) const override;
    void GetProcessingPages(CBatchPagesArray& pages) override;
    void Stop() override;
    bool CanBeExecuted() const override { return true; }
    bool CanBeExecutedSilent() const override { return false; }
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
    void CleanInternal() override;

    CScanImagesOperationSettings settings;
    HWND parentWindow = nullptr;
    PObj::CPtr<IScanSession> scanSession;
    bool rebuildRequested = false;

private:
    void buildProcessingOperation();
    void collectProcessedPages();

    PObj::CPtr<IExecuteContext> context;
    PObj::CPtr<IBatchScan> scanProcess;
    CBatchPagesArray scannedPages;
    PObj::CPtr<IBatchOperation> processingOperation;
};

// "AutoTasks.OpenImagesOperation".
class AUTOTASKS_API COpenImagesOperation : public COperationBridge<IOpenImagesOperation> {
public:
    COpenImagesOperation() : impl(new COpenImagesOperationImpl) {}
    void SetCallback(IOpenImagesOperationFolderCallback* callback) override { impl->folderCallback = callback; }
    COpenImagesOperationSettings& Settings() override { return impl->settings; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<COpenImagesOperationImpl> impl;
};

// "AutoTasks.ScanImagesOperation".
class AUTOTASKS_API CScanImagesOperation : public COperationBridge<IScanImagesOperation> {
public:
    CScanImagesOperation() : impl(new CScanImagesOperationImpl) {}
    CScanImagesOperationSettings& Settings() override { return impl->settings; }
    void SetParentWindow(HWND window) override { impl->parentWindow = window; }
    void SetScanSession(IScanSession* session) override { impl->scanSession = session; }
    void RebuildAfterScanOperation() override { impl->rebuildRequested = true; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CScanImagesOperationImpl> impl;
};

}  // namespace TA
