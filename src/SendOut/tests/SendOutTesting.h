// The send-to library's tests: a private desktop (XDG folders with MIME associations that name a
// recording program, a dummy display for xdg-open) made before anything asks the desktop, and an
// exporter that records what it is asked.
#pragma once

#include <string>
#include <vector>

#include "Engine/Batch.h"
#include "PObj/Object.h"

namespace SendOutTesting {

// The folder of the private desktop; "full" names handlers for mail, PDF, DOCX and ODT, "empty"
// (SENDOUT_DESKTOP=empty) names none.
const std::string& Root();
bool EmptyDesktop();
// What the recording program was started with, one argument a line, each start headed by "--".
std::vector<std::string> Recorded();
void ClearRecorded();
// Waits until the recording program has been started n times (it runs detached).
std::vector<std::string> WaitForRecorded(size_t lines, int seconds = 10);
// A fresh empty folder under the root.
std::string NewFolder(const std::string& name);
std::vector<std::string> FilesIn(const std::string& folder);

// Forwards to a real exporter; records each export's format and can answer a result instead.
class CRecordingExporter : public IBatchExporter {
public:
    explicit CRecordingExporter(IBatchExporter* real) : real(real) {}
    uint32_t Export(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const CBatchPagesArray& pages,
                    const PObj::CUnicodeString& target, IProcessingCallback* callback,
                    const IBatchOptions* options) override;
    void GetExportedFiles(Engine::TBatchExportFormat format, Engine::TFileExportMode mode, const CBatchPagesArray& pages,
                          const PObj::CUnicodeString& target, PObj::CArray<PObj::CUnicodeString>& files,
                          PObj::CArray<PObj::CUnicodeString>& second) override;
    uint32_t SaveImages(Engine::TShellImageSaveFormat, const CBatchPagesArray&, const PObj::CUnicodeString&, int,
                        IProcessingCallback*) override
    {
        return 1;
    }
    void GetImageFiles(Engine::TShellImageSaveFormat, const CBatchPagesArray&, const PObj::CUnicodeString&, int,
                       PObj::CArray<PObj::CUnicodeString>&) override
    {
    }

    std::vector<int> formats;
    std::vector<std::string> targets;
    int failFormat = -1;
    uint32_t failResult = 1;

private:
    PObj::CPtr<IBatchExporter> real;
};

}  // namespace SendOutTesting
