// The application's task automation as the document sees it: scenarios holding operations with
// their settings records, the custom parameters of a run and the operations. The executor, its
// execution context, the batch-process lock and the processing display are in TAExecutor.h and
// BatchProcessUI.h (included at the end).
#pragma once

#include <functional>

#include <vector>

#include "AutoTasks/LayoutOperations.h"
#include "AutoTasks/Operation.h"
#include "Engine/Batch.h"
#include "Engine/Options.h"
#include "PObj/DynamicBitSet.h"
#include "PObj/Geometry.h"
#include "PObj/PointerArray.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/VQAppCoreBase.h"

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
    // One folder whose image files are opened.
    class CFolder {
    public:
        CFolder() {}
        explicit CFolder(const PObj::CUnicodeString& folder) : path(folder) {}
        PObj::CUnicodeString path;
        bool processSubfolders = false;
    };
    TMode mode = M_ShowDialog;
    bool waitOperationEnd = true;
    bool checkResult = false;
    std::vector<CFile> files;
    bool forceAsPhoto = false;
    std::vector<CFolder> folders;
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
    // The bytes of the block file as last read.
    TA::CLoadBlocksOperationSettings loadBlocks;

    // Reads the whole file into the load-blocks record and takes its name; the file exception of a
    // missing or unreadable file passes on.
    void LoadBlockFile(const PObj::CUnicodeString& fileName);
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
    // The export options start as new engine export options with the default picture options for
    // PDF and PDF/A. A copy holds a duplicate of the options; an assignment copies their content
    // into the target's own options object. Equality leaves the options out.
    CTAExportSettings();
    CTAExportSettings(const CTAExportSettings& other);
    CTAExportSettings& operator=(const CTAExportSettings& other);
    bool operator==(const CTAExportSettings& other) const;
    bool operator!=(const CTAExportSettings& other) const { return !(*this == other); }
    TMode mode = M_ShowDialog;
    int optionsMode = 0;
    int exportFormat = 0;
    int fileExportMode = 0;
    PObj::CUnicodeString filePath;
    PObj::CUnicodeString fileName;
    bool needCreateTimeStampFolder = false;
    bool openAfterExport = false;
    // The options exported with in options mode 1 ("loadOptions").
    PObj::CPtr<IExportOptions> exportOptions;
};

// The send-to settings; the destination is a TSendToDestination (1 Word by default). The export
// options start as new engine export options with the default picture options for PDF and PDF/A; a
// copy holds a duplicate of them, an assignment copies their content into the target's own object.
class VQAPPCORE_API CTASendToSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    CTASendToSettings();
    CTASendToSettings(const CTASendToSettings& other);
    CTASendToSettings& operator=(const CTASendToSettings& other);
    int mode = M_ShowDialog;
    // 0 "useCurrentOptions", 1 "loadOptions" (send with exportOptions).
    int optionsMode = 0;
    int sendToDestination = 1;
    bool sendToKindle = false;
    bool sendToAcrobatAsPDFA = false;
    PObj::CPtr<IExportOptions> exportOptions;
};

// The mail-document settings; the export options behave as those of the send-to settings.
class VQAPPCORE_API CTAMailDocumentSettings {
public:
    CTAMailDocumentSettings();
    CTAMailDocumentSettings(const CTAMailDocumentSettings& other);
    CTAMailDocumentSettings& operator=(const CTAMailDocumentSettings& other);
    // 0 "useCurrentOptions", 1 "loadOptions" (stored as "optionMode").
    int optionMode = 0;
    int exportFormat = 1;  // msword
    int fileExportMode = 0;
    PObj::CUnicodeString nameTemplate;
    PObj::CUnicodeString toList;
    bool ShowForm = true;
    bool needSendStatistic = true;
    bool isKindle = false;
    PObj::CPtr<IExportOptions> exportOptions;
};

class VQAPPCORE_API CTAMailImagesSettings {
public:
    int imageFormat = 32;  // tiffColorLZW
    bool multipageFile = false;
    PObj::CUnicodeString imageName;
    PObj::CUnicodeString toList;
    bool showForm = true;
};

class VQAPPCORE_API CTASaveImagesSettings {
public:
    enum TMode : int { M_ShowDialog = 0, M_Execute = 1 };
    int mode = M_ShowDialog;
    int imageSaveFormat = 32;  // tiffColorLZW
    // 0 "singleFile" (one multi-page file), 1 "filePerPage".
    int fileExportMode = 1;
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
    // The options start as those of new default document options. A copy holds a duplicate of
    // the options; an assignment copies their content into the target's own options object.
    CTAUseBatchSettings();
    CTAUseBatchSettings(const CTAUseBatchSettings& other);
    CTAUseBatchSettings& operator=(const CTAUseBatchSettings& other);

    TMode mode = M_LoadOptions;
    int optionsMode = 0;
    // The options the document takes with options mode 1 ("loadOptions").
    PObj::CPtr<IBatchOptions> batchOptions;
    // Offer the opened document for checking (modes 1 and 2).
    bool checkAfterExecute = false;
    // The document folder to open (mode 1).
    PObj::CUnicodeString batchOrOptionsPath;
};

// An operation that has no settings of its own.
class VQAPPCORE_API CTANoSettings {};

class CTAExecuteContext;
class CTABatchCallbacks;
class CTABatchCallbacksState;

// The root of the application operations. The executor drives an operation in numbered steps:
// Execute answers true when the operation has finished; false with IsAsyncStepCompleted true asks
// for the next step at once, false with it false for the next step once the interaction it opened
// is over (the executor polls UpdateAsyncStep meanwhile). An operation does its work through the
// task-automation library's operation of its kind, which it creates for each run.
class VQAPPCORE_API CTAOperation {
public:
    explicit CTAOperation(TTAOperationType type) : type(type) {}
    virtual ~CTAOperation() {}
    TTAOperationType GetType() const { return type; }

    virtual bool CanBeExecute() const { return true; }
    virtual bool Execute(int step, CTAExecuteContext* context) = 0;
    // True exactly while Execute runs.
    virtual bool IsInExecute() const = 0;
    virtual bool IsAsyncStepCompleted() const { return true; }
    virtual void UpdateAsyncStep() {}
    // An operation whose asynchronous step can tell when UpdateAsyncStep has something to do keeps
    // the wake-up (called on any thread; an empty one stops them) and answers true: its executor
    // then notices the step's end when it comes rather than at its next poll.
    virtual bool SetAsyncWakeUp(std::function<void()> wakeUp)
    {
        (void)wakeUp;
        return false;
    }
    virtual bool IsPageLockedForProcessing(const IBatchPage* page) const = 0;
    virtual void GetProcessingPages(CBatchPagesArray& pages) const = 0;
    // The run is broken off (by the user when the flag is set); an internal error inside Execute.
    virtual void BreakProcessing(CTAExecuteContext* context, bool byUser);
    // The caption of the operation's progress.
    virtual PObj::CUnicodeString GetAction() const = 0;
    // The comment line below the caption.
    virtual PObj::CUnicodeString GetProcessComments(const CTABatchCallbacksState& state) const = 0;
    // Storing (modeWrite): copies the settings into the library operation and writes the
    // application's own settings under the element; loading (modeRead): the reverse.
    virtual void DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                      IXMLDDXObject::TMode mode) = 0;
    // A new operation of the same type with the same settings.
    virtual CTAOperation* Clone() const = 0;

private:
    TTAOperationType type;
};

// An operation of one type with its settings record that has no work of its own yet: running it or
// binding it to a library operation is an internal error.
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
    void GetProcessingPages(CBatchPagesArray&) const override { POBJ_INTERNAL_ERROR(); }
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

#include "VQAppCore/TAExecutor.h"

// The operations of their own headers.
#include "VQAppCore/TAImageOperations.h"
#include "VQAppCore/TASpellingOperation.h"
#include "VQAppCore/TARecognitionOperations.h"
#include "VQAppCore/TABatchCallbacks.h"
#include "VQAppCore/TAOpenOperations.h"
#include "VQAppCore/TAScanOperation.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TASaveOperations.h"
#include "VQAppCore/TASendToOperation.h"
#include "VQAppCore/TAMailOperations.h"
