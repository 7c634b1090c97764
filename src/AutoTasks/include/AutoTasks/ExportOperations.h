// Operations that write results out of the document: export to a document format, a copy of the
// batch folder, the blocks of one page, and the page images.
//
// Names in "fileName" settings come from scenario files that others send: one that could leave its
// folder (holding "/", "\", a NUL, or being "." or "..") is refused with ERR_TA_UNSAFE_FILE_NAME
// before anything is written. Folder settings may name any folder.
#pragma once

#include "AutoTasks/OperationBridge.h"
#include "AutoTasks/OperationImplBase.h"

namespace TA {

// "singleFile", "filePerPage", "createFileOnBlankPages", "withImageFilesNames".
AUTOTASKS_API extern const PObj::CEnumItem FileExportModeToStringTable[];

// The file mask of a format in the mode "withImageFilesNames" ("*.docx"); empty when it has none.
AUTOTASKS_API PObj::CUnicodeString GetExportFileMask(Engine::TBatchExportFormat format);

struct AUTOTASKS_API CExportOperationSettings {
    Engine::TBatchExportFormat exportFormat = Engine::BEF_DOC;
    Engine::TFileExportMode fileExportMode = Engine::FEM_SingleFile;
    PObj::CUnicodeString filePath;
    PObj::CUnicodeString fileName;
    bool needCreateTimeStampFolder = false;
    bool openAfterExport = false;
    // Not stored; null: the batch's own options.
    PObj::CPtr<IBatchOptions> batchOptions;

    bool operator==(const CExportOperationSettings& other) const;
    bool operator!=(const CExportOperationSettings& other) const { return !(*this == other); }
};

struct CSaveBatchOperationSettings {
    PObj::CUnicodeString batchPath;
    bool isBatchNameIncluded = false;
};

struct CSaveBlocksOperationSettings {
    PObj::CUnicodeString fileName;
};

struct CSaveImagesOperationSettings {
    Engine::TShellImageSaveFormat imageSaveFormat = Engine::SISF_TiffColorLzw;
    Engine::TFileExportMode mode = Engine::FEM_FilePerPage;
    PObj::CUnicodeString filePath;
    PObj::CUnicodeString fileName;
};

// Exports instead of the engine's exporter; the application installs one.
class AUTOTASKS_API IExportToFileCallTranslator : public virtual PObj::IObject {
public:
    virtual uint32_t ExportToFile(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                  const CBatchPagesArray& pages, const PObj::CUnicodeString& target,
                                  IProcessingCallback* callback, IBatchOptions* options) = 0;
    ~IExportToFileCallTranslator() override {}
};

class AUTOTASKS_API IExportOperation : public IOperation {
public:
    virtual CExportOperationSettings& Settings() = 0;
    virtual void SetExternalProcessor(IExportToFileCallTranslator* processor) = 0;
};

class AUTOTASKS_API ISaveBatchOperation : public IOperation {
public:
    virtual CSaveBatchOperationSettings& Settings() = 0;
};

class AUTOTASKS_API ISaveBlocksOperation : public IOperation {
public:
    virtual CSaveBlocksOperationSettings& Settings() = 0;
};

class AUTOTASKS_API ISaveImagesOperation : public IOperation {
public:
    virtual CSaveImagesOperationSettings& Settings() = 0;
};

class AUTOTASKS_API CExportOperationImpl : public CModalOperationImplBase {
public:
    CExportOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
    bool CanBeExecutedSilent() const override { return !settings.openAfterExport; }

    // A new folder "<base name>", "<base name>1", "<base name>2"... in the folder, the base name
    // being "Export results " and the local time ("%x %X") with the characters a file name cannot
    // hold turned into points.
    static PObj::CUnicodeString CreateTimeStampFolder(const PObj::CUnicodeString& folder);

    CExportOperationSettings settings;
    PObj::CPtr<IExportToFileCallTranslator> externalProcessor;

private:
    uint32_t exportPages(IExecuteContext* context);
};

class AUTOTASKS_API CSaveBatchOperationImpl : public CModalOperationImplBase {
public:
    CSaveBatchOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;

    CSaveBatchOperationSettings settings;
};

class AUTOTASKS_API CSaveBlocksOperationImpl : public CModalOperationImplBase {
public:
    CSaveBlocksOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;

    CSaveBlocksOperationSettings settings;
};

class AUTOTASKS_API CSaveImagesOperationImpl : public CModalOperationImplBase {
public:
    CSaveImagesOperationImpl();
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;
    bool ExecuteInternal(int step, IExecuteContext* context, uint32_t& processResult) override;
    // Whether the engine writes the image format.
    bool CanBeExecuted() const override;

    CSaveImagesOperationSettings settings;
};

// "AutoTasks.ExportOperation".
class AUTOTASKS_API CExportOperation : public COperationBridge<IExportOperation> {
public:
    CExportOperation() : impl(new CExportOperationImpl) {}
    CExportOperationSettings& Settings() override { return impl->settings; }
    void SetExternalProcessor(IExportToFileCallTranslator* processor) override { impl->externalProcessor = processor; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CExportOperationImpl> impl;
};

// "AutoTasks.SaveBatchOperation".
class AUTOTASKS_API CSaveBatchOperation : public COperationBridge<ISaveBatchOperation> {
public:
    CSaveBatchOperation() : impl(new CSaveBatchOperationImpl) {}
    CSaveBatchOperationSettings& Settings() override { return impl->settings; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CSaveBatchOperationImpl> impl;
};

// "AutoTasks.SaveBlocksOperation".
class AUTOTASKS_API CSaveBlocksOperation : public COperationBridge<ISaveBlocksOperation> {
public:
    CSaveBlocksOperation() : impl(new CSaveBlocksOperationImpl) {}
    CSaveBlocksOperationSettings& Settings() override { return impl->settings; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CSaveBlocksOperationImpl> impl;
};

// "AutoTasks.SaveImagesOperation".
class AUTOTASKS_API CSaveImagesOperation : public COperationBridge<ISaveImagesOperation> {
public:
    CSaveImagesOperation() : impl(new CSaveImagesOperationImpl) {}
    CSaveImagesOperationSettings& Settings() override { return impl->settings; }
    IOperation* GetImpl() const override { return impl.Ptr(); }

private:
    PObj::CPtr<CSaveImagesOperationImpl> impl;
};

}  // namespace TA
