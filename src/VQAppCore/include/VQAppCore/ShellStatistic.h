// The usage-statistics collector of the process: the counts of the current run, added at exit to
// the counts of the statistics data file ("datafile.bin" in the application data folder), and the
// statistics XML report of stored plus current counts. The event operations raise the records'
// counters and pass imports, recognitions and exports on to the shared statistics store.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Strings.h"
#include "PObj/Time.h"
#include "VQAppCore/UsageStatistics.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CShellStatistic {
public:
    enum { CurrentVersion = 4 };
    enum TStatisticFileOperation { SFO_Reset = 0, SFO_Save = 1, SFO_Load = 2 };
    // How long a file operation waits for another process that holds the data file.
    enum { DataFileWait = 1000 };

    CShellStatistic();

    // Adds the current counts to the data file.
    void SaveStatistic();
    // The report of stored plus current counts.
    PObj::CUnicodeString GenerateXML(bool writeZeros);
    // Zeroes the counts and starts a new period now.
    void Clean();
    // Clean, then zero the data file.
    void ResetData();

    // --- events ---
    void OnScan(bool native, const IImagePreprocessOptions* options, const CBatchPagesArray& pages);
    void OnImageOpen(const IImagePreprocessOptions* options, const CBatchPagesArray& pages);
    void OnSaveToExport(const CBatchPagesArray& pages, int format, int exportMode);
    void OnMailExport(const CBatchPagesArray& pages, int format);
    void OnWebExport(const CBatchPagesArray& pages, int format);
    void OnSendToExport(const CBatchPagesArray& pages, int destination);
    void OnSendToKindle(const CBatchPagesArray& pages);
    void OnSaveToImage(const CBatchPagesArray& pages, int imageFormat);
    void OnSendToImage(const CBatchPagesArray& pages, int imageFormat);
    void OnRecognition(const IOCROptions* options);
    void OnAddingPagesToBatch(int mode) { recognition.OnAddingPagesToBatch(mode); }
    void OnImageModify(const CBatchPagesArray& pages, int operation) { other.OnImageModify(pages, operation); }
    void OnStartShowMainFrame();

    void OnQTScenario(int scenario) { other.OnQTScenario(scenario); }
    void ReceiveBatchSize(int pages) { other.ReceiveBatchSize(pages); }
    void OnOpenOldBatch() { other.OnOpenOldBatch(); }
    void OnLoadOptionsFromFile() { other.OnLoadOptionsFromFile(); }
    void OnOpenBatchWithLangDB() { other.OnOpenBatchWithLangDB(); }
    void OnStartCommandLineWithOpenImages() { other.OnStartCommandLineWithOpenImages(); }
    void OnStartCommandLineWithScanImages() { other.OnStartCommandLineWithScanImages(); }
    void OnManualSetLangDB() { other.OnManualSetLangDB(); }
    void OnMaxBatchUserEvent(int users) { other.OnMultiOpenPacket(users); }
    void OnCancel() { other.OnCancel(); }
    void OnSplitDocument() { other.OnSplitDocument(); }
    void OnReductionMode() { other.OnReductionMode(); }
    void OnTaskManagerFromQT() { other.OnTaskManagerFromQT(); }
    void OnTaskManagerFromMenu() { other.OnTaskManagerFromMenu(); }
    void OnTaskManagerWithAccelerator() { other.OnTaskManagerWithAccelerator(); }
    void OnImageEditor() { other.OnImageEditor(); }
    void OnVerificationTool() { other.OnVerificationTool(); }
    void OnStyleEditor() { other.OnStyleEditor(); }
    void OnViewDidtionaries() { other.OnViewDidtionaries(); }
    void OnLanguageEditor() { other.OnLanguageEditor(); }
    void OnRenumberToolSelected() { other.OnRenumberToolSelected(); }
    void OnFullColorDocumentProcessed() { other.OnFullColorDocumentProcessed(); }
    void OnBWDocumentProcessed() { other.OnBWDocumentProcessed(); }
    void OnStartVQ() { other.OnStartVQ(); }

    // The export format that a new send-to object ("SendOutClass") assigns to the destination.
    static int FormatFromDestination(int destination);

    // The records, in archive and report order.
    CScanStatistic scan;
    COpenStatistic open;
    CExportStatistic exportStatistic;
    CRecognitionStatistic recognition;
    CRegistryOptionsStatistic registryOptions;
    COtherStatistic other;
    // The zero time: not set.
    PObj::CTime periodStart;

private:
    friend class CStatisticsSender;
    void doFileOperation(TStatisticFileOperation operation);
    void loadAndMergeStatistic(PObj::CFile& file);
    void saveStatistic(PObj::CFile& file);
    void resetStatistic(PObj::CFile& file);
    void serialize(PObj::CArchive& archive);
    void serializeRecords(PObj::CArchive& archive);
    void mergeStatistic(const CShellStatistic& other);
    PObj::CUnicodeString internalGetXML(bool writeZeros);
    void resetRecords();
};

// The collector of the process.
VQAPPCORE_API CShellStatistic* GetShellStatistic();
// The path of the statistics data file.
VQAPPCORE_API PObj::CUnicodeString getStatisticDataFileName();
// Reports the page count of a document to the shared statistics store by bucket (nothing for 0).
VQAPPCORE_API void StatUpdatePacketSize(int pages);
