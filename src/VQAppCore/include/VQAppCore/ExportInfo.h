// The export command table: which user command exports in which engine format for which export
// operation (save as, save, e-mail, send to an application, send to Kindle), and the per-format
// rules of the export options (page modes, keep-pictures and running-titles switches). The tables
// are built by Initialize and only read afterwards; main thread only.
#pragma once

#include "Engine/EngineTypes.h"
#include "PObj/Array.h"
#include "PObj/BitSet.h"
#include "PObj/Strings.h"
#include "VQAppCore/ShellSettingsTypes.h"
#include "VQAppCore/VQAppCoreBase.h"

class IExportOptions;

namespace ExportInfo {

// Export operation ids.
enum TExportOperation : int {
    EO_SendToWholeDocument = 40170,
    EO_SendToSelectedPages = 40171,
    EO_SaveAs = 40880,
    EO_Save = 40884,
    EO_Mail = 40885,
    EO_SendToKindle = 40219,
};

struct VQAPPCORE_API CExportItem {
    int Command = 0;
    PObj::CUnicodeString Text;
    Engine::TBatchExportFormat Format = Engine::BEF_RTF;
};

typedef PObj::CBitSet<26> CExportFormatsSet;

VQAPPCORE_API void Initialize();

VQAPPCORE_API bool IsExportCommand(int command);
VQAPPCORE_API bool IsValidUiExportCommand(int command);
// The first command exporting in the format (operations in their fixed visiting order).
VQAPPCORE_API int GetCommand(Engine::TBatchExportFormat format);
VQAPPCORE_API Engine::TBatchExportFormat GetFormat(int command);
VQAPPCORE_API int GetOperation(int command);
VQAPPCORE_API int GetBestCommand(int operation, Engine::TBatchExportFormat format);
VQAPPCORE_API void GetAllOperations(PObj::CArray<int>& operations);
// Appends the operation's rows; a command with two formats appears once, with its first format.
VQAPPCORE_API void GetCommandsInfo(int operation, PObj::CArray<CExportItem>& items);

VQAPPCORE_API void SetExportFormatOptions(Engine::TBatchExportFormat format, Engine::TExportPageMode mode,
                                          IExportOptions* options);
VQAPPCORE_API void GetExportPageModes(Engine::TBatchExportFormat format, PObj::CArray<Engine::TExportPageMode>& modes);
VQAPPCORE_API const CExportFormatsSet& GetPageModeExportFormats(Engine::TExportPageMode mode);
VQAPPCORE_API Engine::TExportPageMode GetCurrentExportPageMode(Engine::TBatchExportFormat format,
                                                               const IExportOptions* options);

VQAPPCORE_API bool IsKeepPicturesOption(Engine::TBatchExportFormat format);
VQAPPCORE_API bool IsKeepPicturesFrozen(Engine::TBatchExportFormat format, const IExportOptions* options);
VQAPPCORE_API bool GetKeepPictures(Engine::TBatchExportFormat format, const IExportOptions* options);
VQAPPCORE_API void SetKeepPictures(Engine::TBatchExportFormat format, IExportOptions* options, bool keep);
VQAPPCORE_API bool IsKeepRunningTitlesOption(Engine::TBatchExportFormat format, const IExportOptions* options);
VQAPPCORE_API bool GetKeepRunningTitles(Engine::TBatchExportFormat format, const IExportOptions* options);
VQAPPCORE_API void SetKeepRunningTitles(Engine::TBatchExportFormat format, IExportOptions* options, bool keep);

VQAPPCORE_API bool IsSendDestination(int command);
VQAPPCORE_API TSendToDestination GetSendDestination(int command);
VQAPPCORE_API int GetSendDestinationCommand(TSendToDestination destination);
VQAPPCORE_API Engine::TBatchExportFormat GetExportFormat(TSendToDestination destination);

VQAPPCORE_API bool IsExportFormatSupported(Engine::TBatchExportFormat format);
VQAPPCORE_API int GetFormatsPage(Engine::TBatchExportFormat format);

}  // namespace ExportInfo
