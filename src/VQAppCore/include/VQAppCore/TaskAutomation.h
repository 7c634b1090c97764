// The application's task automation as the document sees it: scenarios holding operations with
// their settings records, the custom parameters of a run and the batch callbacks. The executor, its
// execution context, the batch-process lock and the processing display are in TAExecutor.h and
// BatchProcessUI.h (included at the end).
#pragma once

#include <vector>

#include "Engine/Batch.h"
#include "PObj/DynamicBitSet.h"
#include "PObj/Geometry.h"
#include "PObj/PointerArray.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace TA {
class IOperation;
}
class CTAExecuteContext;
class CTABatchCallbacksState;

// "Cannot start the operation. Please wait until the previous operation is over."
extern VQAPPCORE_API const PObj::CError ERR_SH_BATCH_ALREADY_IN_PROCESS;

// The application operation types.
enum TTAOperationType : int {
    TAOT_ScanImages = 0,
    TAOT_UseBatch = 1,
    TAOT_OpenImages = 2,
    TAOT_LoadBlocks = 3,
    TAOT_Layout = 4,
    TAOT_Recognize = 5,
    TAOT_Spelling = 6,
    TAOT_Export = 7,
    TAOT_SendTo = 8,
    TAOT_MailDocument = 9,
    TAOT_SaveImages = 10,
    TAOT_MailImages = 11,
    TAOT_SaveBatch = 12,
    TAOT_CorrectResolution = 13,
    TAOT_ProcessImages = 14,
    TAOT_SetBatchOptions = 15,
    TAOT_CropPage = 16,
    TAOT_CorrectPerspective = 17,
    TAOT_DeleteText = 18,
    TAOT_DeleteLayout = 19,
    TAOT_Custom = 20,
    TAOT_SaveBlocks = 21,
    TAOT_SplitPage = 22,
    TAOT_CorrectBrightnessContrast = 23,
    TAOT_AdjustLevels = 24,
};

// The progress modes of a run: 0 document page actions, 1 adding and scanning images, 2 the
// scripting command that processes files.
enum TTAProgressMode : int { TAPM_PageActions = 0, TAPM_AddImages = 1, TAPM_ProcessFiles = 2 };

// Settings records; each field bears the name it is stored under, with its default.
typedef PObj::CDynamicBitSet<1> CTAPageSet;

class VQAPPCORE_API CTAOpenImagesSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    // One file to open; an empty page set opens every page.
    class CFile {
    public:
        CFile() {}
        explicit CFile(const PObj::CUnicodeString& name) : fileName(name) {}
        PObj::CUnicodeString fileName;
        CTAPageSet pages;
    };
    TMode mode = M_ShowDialog;
    bool waitOperationEnd = true;
    bool checkResult = false;
    std::vector<CFile> files;
    bool forceAsPhoto = false;
};

class VQAPPCORE_API CTAScanImagesSettings {
public:
    bool waitOperationEnd = true;
    bool checkResult = false;
    PObj::CUnicodeString scannerName;
    bool useNativeInterface = false;
    Engine::TAddedPageProcessingMode pageProcessingMode = Engine::APPM_None;
};

class VQAPPCORE_API CTALayoutSettings {
public:
    enum TMode : int { M_BlockFileDialog = 0, M_BlockFile = 1, M_Analyze = 2, M_None = 3 };
    TMode mode = M_Analyze;
    PObj::CUnicodeString blockFileName;
    bool correctResults = false;
    bool inParallel = true;
};

class VQAPPCORE_API CTARecognizeSettings {
public:
    bool askUserToRereadPages = false;
    bool inParallel = true;
    uint32_t mode = 0;
    bool checkResult = false;
};

class VQAPPCORE_API CTAProcessImagesSettings {
public:
    Engine::TImageOperation imageOperation = static_cast<Engine::TImageOperation>(0);
    bool runInParallel = true;
};

// File export modes: 0 "singleFile", 1 "filePerPage", 2 "createFileOnBlankPages",
// 3 "withImageFilesNames".
class VQAPPCORE_API CTAExportSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    TMode mode = M_ShowDialog;
    int optionsMode = 0;
    int exportFormat = 0;
    int fileExportMode = 0;
    PObj::CUnicodeString filePath;
    PObj::CUnicodeString fileName;
    bool needCreateTimeStampFolder = false;
    bool openAfterExport = false;
};

class VQAPPCORE_API CTASendToSettings {
public:
    int mode = 0;
    int optionsMode = 0;
    int sendToDestination = 0;
    bool sendToKindle = false;
    bool sendToAcrobatAsPDFA = false;
};

class VQAPPCORE_API CTAMailDocumentSettings {
public:
    int optionMode = 0;
    int exportFormat = 0;
    int fileExportMode = 0;
    PObj::CUnicodeString nameTemplate;
    PObj::CUnicodeString toList;
    bool ShowForm = true;
    bool needSendStatistic = true;
    bool isKindle = false;
};

class VQAPPCORE_API CTAMailImagesSettings {
public:
    int imageFormat = 0;
    bool multipageFile = false;
    PObj::CUnicodeString imageName;
    PObj::CUnicodeString toList;
    bool showForm = true;
};

class VQAPPCORE_API CTASaveImagesSettings {
public:
    int mode = 0;
    int imageSaveFormat = 0;
    // 0 "singleFile" (one multi-page file), 1 "filePerPage".
    int fileExportMode = 0;
    PObj::CUnicodeString filePath;
    PObj::CUnicodeString fileName;
};

class VQAPPCORE_API CTACorrectResolutionSettings {
public:
    int resolution = 0;
    bool runInParallel = true;
};

class VQAPPCORE_API CTACropPageSettings {
public:
    PObj::CRect cropRect;
};

class VQAPPCORE_API CTACorrectPerspectiveSettings {
public:
    PObj::CPoint topLeft, topRight, bottomRight, bottomLeft;
    bool runInParallel = true;
};

class VQAPPCORE_API CTASplitPageSettings {
public:
    std::vector<PObj::CRect> splitRects;
    bool autoDetectSplitRects = false;
    bool runInParallel = true;
};

class VQAPPCORE_API CTACorrectBrightnessContrastSettings {
public:
    int brightness = 0;
    int contrast = 0;
    bool runInParallel = true;
};

class VQAPPCORE_API CTAAdjustLevelsSettings {
public:
    int inputBlackPoint = 0;
    int inputWhitePoint = 255;
    double mediumPoint = 1.0;
    int outputBlackPoint = 0;
    int outputWhitePoint = 255;
    bool runInParallel = true;
};

class VQAPPCORE_API CTASaveBlocksSettings {
public:
    PObj::CUnicodeString fileName;
};

class VQAPPCORE_API CTAUseBatchSettings {
public:
    enum TMode : int { M_UseCurrent = 0, M_UseExisting = 1, M_ShowDialog = 2, M_LoadOptions = 3, M_CloseCurrent = 4 };
    TMode mode = M_UseCurrent;
    int optionsMode = 0;
    PObj::CUnicodeString batchOrOptionsPath;
    // The options the new document takes with options mode 1 ("loadOptions"); null: none given.
    PObj::CPtr<IBatchOptions> batchOptions;
};

// An operation that has no settings of its own.
class VQAPPCORE_API CTANoSettings {};

// The root of the application operations: the type, and the step protocol the executor drives.
// Execute(step, context) answers true when the operation has finished; false with the
// asynchronous step complete makes the executor call the next step at once; false with it
// incomplete makes the executor poll UpdateAsyncStep every 500 ms until it completes.
class VQAPPCORE_API CTAOperation {
public:
    explicit CTAOperation(TTAOperationType type) : type(type) {}
    virtual ~CTAOperation() {}
    TTAOperationType GetType() const { return type; }
    virtual CTAOperation* Clone() const = 0;

    virtual bool CanBeExecute() const { return true; }
    virtual bool Execute(int step, CTAExecuteContext* context) = 0;
    virtual bool IsInExecute() const = 0;
    virtual bool IsAsyncStepCompleted() const { return true; }
    virtual void UpdateAsyncStep() {}
    virtual bool IsPageLockedForProcessing(const IBatchPage* page) const = 0;
    virtual void GetProcessingPages(CBatchPagesArray& pages) const = 0;
    // Called when the run is broken off (by the user: true); an internal error while in Execute.
    virtual void BreakProcessing(CTAExecuteContext* context, bool byUser);
    virtual PObj::CUnicodeString GetAction() const = 0;
    virtual PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const = 0;
    virtual void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* uiSettings,
                                      IXMLDDXObject::TMode mode) = 0;

private:
    TTAOperationType type;
};

// An operation of one type with its settings record. Until an operation of the type is built,
// running it is an internal error.
template <TTAOperationType Type, typename Settings>
class CTASettingsOperation : public CTAOperation {
public:
    typedef Settings TSettings;
    CTASettingsOperation() : CTAOperation(Type) {}
    const Settings& GetSettings() const { return settings; }
    void SetSettings(const Settings& value) { settings = value; }
    CTAOperation* Clone() const override { return new CTASettingsOperation(*this); }

    bool Execute(int, CTAExecuteContext*) override
    {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    bool IsInExecute() const override { return false; }
    bool IsPageLockedForProcessing(const IBatchPage*) const override { return false; }
    void GetProcessingPages(CBatchPagesArray&) const override {}
    PObj::CUnicodeString GetAction() const override { return PObj::CUnicodeString(); }
    PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState&) const override
    {
        return PObj::CUnicodeString();
    }
    void DoDataExchangeWithTa(TA::IOperation*, XERCES_CPP_NAMESPACE::DOMElement*, IXMLDDXObject::TMode) override
    {
        POBJ_INTERNAL_ERROR();
    }

private:
    Settings settings;
};

typedef CTASettingsOperation<TAOT_ScanImages, CTAScanImagesSettings> CTAScanImages;
typedef CTASettingsOperation<TAOT_UseBatch, CTAUseBatchSettings> CTAUseBatch;
typedef CTASettingsOperation<TAOT_OpenImages, CTAOpenImagesSettings> CTAOpenImages;
// Types 3 and 4 both make a layout operation, which is of type 4.
typedef CTASettingsOperation<TAOT_Layout, CTALayoutSettings> CTALayout;
typedef CTASettingsOperation<TAOT_Recognize, CTARecognizeSettings> CTARecognize;
typedef CTASettingsOperation<TAOT_Spelling, CTANoSettings> CTASpelling;
typedef CTASettingsOperation<TAOT_Export, CTAExportSettings> CTAExport;
typedef CTASettingsOperation<TAOT_SendTo, CTASendToSettings> CTASendTo;
typedef CTASettingsOperation<TAOT_MailDocument, CTAMailDocumentSettings> CTAMailDocument;
typedef CTASettingsOperation<TAOT_SaveImages, CTASaveImagesSettings> CTASaveImages;
typedef CTASettingsOperation<TAOT_MailImages, CTAMailImagesSettings> CTAMailImages;
typedef CTASettingsOperation<TAOT_SaveBatch, CTANoSettings> CTASaveBatch;
typedef CTASettingsOperation<TAOT_CorrectResolution, CTACorrectResolutionSettings> CTACorrectResolution;
typedef CTASettingsOperation<TAOT_ProcessImages, CTAProcessImagesSettings> CTAProcessImages;
typedef CTASettingsOperation<TAOT_SetBatchOptions, CTANoSettings> CTASetBatchOptions;
typedef CTASettingsOperation<TAOT_CropPage, CTACropPageSettings> CTACropPage;
typedef CTASettingsOperation<TAOT_CorrectPerspective, CTACorrectPerspectiveSettings> CTACorrectPerspective;
typedef CTASettingsOperation<TAOT_DeleteText, CTANoSettings> CTADeleteText;
typedef CTASettingsOperation<TAOT_DeleteLayout, CTANoSettings> CTADeleteLayout;
typedef CTASettingsOperation<TAOT_SaveBlocks, CTASaveBlocksSettings> CTASaveBlocks;
typedef CTASettingsOperation<TAOT_SplitPage, CTASplitPageSettings> CTASplitPage;
typedef CTASettingsOperation<TAOT_CorrectBrightnessContrast, CTACorrectBrightnessContrastSettings>
    CTACorrectBrightnessContrast;
typedef CTASettingsOperation<TAOT_AdjustLevels, CTAAdjustLevelsSettings> CTAAdjustLevels;

// Makes the operation of a type: a new object owned by the caller. Type 20 and types outside 0 to
// 24 are an internal error.
VQAPPCORE_API CTAOperation* CreateTAOperationByType(TTAOperationType type);

// An ordered list of operations, owned; index 0 runs first.
class VQAPPCORE_API CTAScenario : public IXMLDDXObject {
public:
    CTAScenario() {}
    virtual ~CTAScenario() { DeleteAll(); }
    CTAScenario(const CTAScenario&) = delete;
    CTAScenario& operator=(const CTAScenario&) = delete;

    int Size() const { return operations.Size(); }
    // An index outside the list is an internal error.
    CTAOperation* Operation(int index) const;
    // The operation added last; null when none was added since the last DeleteAll.
    CTAOperation* LastOperation() const { return last; }
    // Appends, taking ownership.
    void Add(CTAOperation* operation);
    // Inserts before the index (0 to the count), taking ownership.
    void InsertAt(CTAOperation* operation, int index);
    // Removes the operation and gives it to the caller.
    CTAOperation* DetachAt(int index);
    void DeleteAt(int index);
    void DeleteAll();
    // Makes the operation of the type and appends it (position -1) or inserts it before the
    // position; a position outside -1 and 0 to the count is an internal error.
    CTAOperation* AddByType(TTAOperationType type, int position);
    // The index of the first (last) operation of the type; -1 when none.
    int FindFirstByType(TTAOperationType type) const;
    int FindLastByType(TTAOperationType type) const;
    int GetCount() const { return Size(); }
    CTAOperation* GetOperation(int index) const { return Operation(index); }
    // Replaces the target's operations by copies of the source's.
    static void CopyScenario(const CTAScenario& source, CTAScenario& target);
    // The scenario's XML form, through the library scenario and the operations' settings exchange.
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override;

private:
    PObj::CPointerArray<CTAOperation> operations;
    CTAOperation* last = nullptr;
};

// The custom parameters of a run: the page new pages are inserted before, and the warning types
// of the pages.
class VQAPPCORE_API CTAExceuteCustomParams {
public:
    PObj::CPtr<IBatchPage> InsertionPage;
    std::vector<Engine::TBatchPageWarningType> WarningTypes;
};

// The batch callbacks of a process: the interfaces handed to the engine, over the process's
// display. Reference counted; the execution context and simple batch processes hold them.
class VQAPPCORE_API CTABatchCallbacks : public IProcessingCallback,
                                        public IPagesProcessingCallback,
                                        public IBatchAddImagesCallback,
                                        public IScanningCallback {
public:
    ~CTABatchCallbacks() override {}
    IProcessingCallback* ProcessingCallback() { return this; }
    IPagesProcessingCallback* PagesProcessingCallback() { return this; }
    IBatchAddImagesCallback* AddImagesCallback() { return this; }
    IScanningCallback* ScanningCallback() { return this; }
    // The operation the engine now works for (its texts and display rules).
    virtual void SetCurrentOperation(CTAOperation* operation) = 0;
    virtual void UpdateProcessDialog() = 0;
};

#include "VQAppCore/TAExecutor.h"
