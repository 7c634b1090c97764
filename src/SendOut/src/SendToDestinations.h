// The destination objects: mail, clipboard and the desktop applications. Each lives for one call,
// holds one reference on the exporter and a copy of the page list.
#pragma once

#include <vector>

#include "SendOut/SendOut.h"

namespace SendTo {

class PELM_EXPORT CSendToDestination {
public:
    // A null exporter or pages that are not all recognised are internal errors.
    CSendToDestination(IBatchExporter* exporter, const CBatchPagesArray& pages);
    virtual ~CSendToDestination();
    CSendToDestination(const CSendToDestination&) = delete;
    CSendToDestination& operator=(const CSendToDestination&) = delete;

protected:
    void checkExporterAndPages() const;
    // Exports into the target; a completed export must have left a regular file there.
    uint32_t exportTo(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const PObj::CUnicodeString& target,
                      IProcessingCallback* callback, const IBatchOptions* options, bool oneFile);
    // The options of the first page's batch, copied into a new options object.
    PObj::CPtr<IBatchOptions> copyOptions() const;

    PObj::CPtr<IBatchExporter> exporter;
    CBatchPagesArray pages;
};

// Mail: one file copied, several packed into one archive, in the private mail folder, handed to the
// desktop's mail program with "xdg-email --attach".
class PELM_EXPORT CSendToMail : public CSendToDestination {
public:
    CSendToMail(IBatchExporter* exporter, const CBatchPagesArray& pages);
    static void Initialize();
    static void Deintialize();
    static bool CanSend();
    uint32_t ExportAndSend(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const PObj::CUnicodeString& name,
                           IProcessingCallback* callback, HWND window, const PObj::CUnicodeString& recipients, bool showForm);
    static uint32_t Send(const PObj::CArray<PObj::CUnicodeString>& files, HWND window,
                         const PObj::CUnicodeString& recipients, bool showForm);
    static PObj::CUnicodeString getExtensionByExportFormat(int format);
    static PObj::CUnicodeString GetStartingApplicationMessage();
    // The mail folder: "com.zarvo.Pelmark.mail" in the process's private temporary folder.
    static PObj::CUnicodeString MailFolder();

private:
    static uint32_t doSend(const PObj::CArray<PObj::CUnicodeString>& files);
};

// The clipboard: text, RTF and spreadsheet exports placed on the clipboard together.
class PELM_EXPORT CSendToClipboard : public CSendToDestination {
public:
    enum : unsigned { CF_Text = 1, CF_Rtf = 2, CF_Excel = 4 };
    CSendToClipboard(IBatchExporter* exporter, const CBatchPagesArray& pages, unsigned formats);
    uint32_t ExportAndSend(IProcessingCallback* callback);
    int calcFormatsCount() const;
    static PObj::CUnicodeString GetStartingApplicationMessage();

private:
    struct CClipboardData {
        unsigned format;
        std::vector<unsigned char> bytes;
    };
    uint32_t exportToClipboard(unsigned format, int index, int share, std::vector<CClipboardData>& items,
                               class CExportForClipboardCallback* relay, const IBatchOptions* options);
    void handOver(const std::vector<CClipboardData>& items) const;
    unsigned formats;
};

// Relays the progress of one export into its share of the whole run.
class PELM_EXPORT CExportForClipboardCallback : public IProcessingCallback {
public:
    explicit CExportForClipboardCallback(IProcessingCallback* caller) : caller(caller) {}
    void SetPersentageRange(int low, int high);
    void PumpMessages() override;
    bool IsCancelled() override;
    void ReportPercentage(int percent) override;
    void NotifyProcessingMessage(const PObj::CUnicodeString& text, Engine::TWarningSeverity severity) override;
    void NotifyProcessingStart() override;
    void NotifyProcessingEnd() override;

private:
    IProcessingCallback* caller;
    int low = -1;
    int high = -1;
};

// The desktop applications, codes 1 to 9.
class PELM_EXPORT CSendToApplication : public CSendToDestination {
public:
    CSendToApplication(int destination, IBatchExporter* exporter, const CBatchPagesArray& pages);
    static bool IsDestinationAvailable(int destination);
    static int GetApplicationVersion(int destination);
    static Engine::TBatchExportFormat GetExportFormat(int destination);
    static PObj::CUnicodeString GetExtension(int destination);
    uint32_t ExportAndSend(IProcessingCallback* callback);
    static bool Send(int destination, const PObj::CUnicodeString& file);
    static PObj::CUnicodeString GetStartingApplicationMessage(int destination);

    static int GetWordVersion();
    static int GetExcelVersion();
    static int GetPowerPointVersion();
    static int GetOpenOfficeVersion();
    static int GetWordPerfectVersion();
    static int GetWordProVersion();

private:
    int destination;
};

}  // namespace SendTo
