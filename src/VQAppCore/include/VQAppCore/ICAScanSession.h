// The scanning session of a device import. Pages come from scanners and cameras through the
// application, which acquires the files itself and hands them to the document object; the session
// is the engine's scan session over that import: the engine's scan starts and stops it, and the
// document object gives each scanned file to the callback the scan started it with. One session
// exists at a time and is reachable process-wide, so that the document object can find it.
//
// The document object's part (its scanning flag and the hand-over of scanned files) is kept here
// as static entries: BeginLongImportOperation, ImportScanImages, EndLongImportOperation.
#pragma once

#include "Engine/Batch.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Tools/ComGuid.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace ScanManager {

// The scan source of a device import: only the device's name is served; everything that would
// drive a device itself is an internal error.
class VQAPPCORE_API ICAScanSourceImpl : public virtual PObj::IObject {
public:
    ICAScanSourceImpl() {}
    // "No name device": the application offers no device name to the core.
    PObj::CUnicodeString GetName() const;
    // Internal errors; -1.
    int GetApiType() const;
    int GetStatus() const;
    // Internal errors; nothing is scanned.
    void Scan();
    void ShowNativeScanDialog();
    void CancelScan();
    void DetachCallback();
    // 0: no current device is known to the core.
    int GetDeviceType() const;
};

}  // namespace ScanManager

class VQAPPCORE_API CICAScanSession : public IScanSession {
public:
    // The batch is not kept. A second session while one is current is an internal error.
    explicit CICAScanSession(IBatch* batch);
    ~CICAScanSession() override;
    CICAScanSession(const CICAScanSession&) = delete;
    CICAScanSession& operator=(const CICAScanSession&) = delete;

    // The current session or null.
    static CICAScanSession* GetCurrentICAScanSession();
    // The callback StartScan stored, or null.
    IScanningCallback* GetScanningCallBack() const { return callback; }
    ScanManager::ICAScanSourceImpl* GetScanSourceObject() const { return source.Ptr(); }

    // The source's name.
    PObj::CUnicodeString GetScanSource() const override;
    // Null: no scan settings are kept.
    PObj::CPtr<PObj::IObject> GetScanSettings() const override;
    // Not supported: an internal error, nothing changes.
    void SetScanSettings(PObj::IObject* settings) override;
    // A session started already is an internal error; stores the callback, tells the document
    // object that the scan started and the callback OnScanStart.
    void StartScan(IScanningCallback* callback, PObj::IObject* settings) override;
    // Tells the document object that the scan stopped and the callback (when set) OnScanComplete;
    // the callback stays set.
    void StopScan(bool cancel) override;
    // The document object's scanning flag.
    bool IsScanning() const override;
    // The session's GUID, "{...}".
    PObj::CUnicodeString GetSessionId() const override;
    const COM::CGuid& GetSessionGuid() const { return sessionId; }

    // The document object's entries of a device import. Begin sets its scanning flag; Import hands
    // each file to the current session's callback (ignored without a current session or before the
    // scan started) and answers how many were handed on; End clears the flag and, when the current
    // session's scan runs, stops it, so that the scan's pages go on to the scenario.
    static void BeginLongImportOperation();
    static int ImportScanImages(const PObj::CArray<PObj::CUnicodeString>& paths);
    static void EndLongImportOperation();

private:
    PObj::CPtr<IBatch> batch;  // stays empty
    PObj::CPtr<ScanManager::ICAScanSourceImpl> source;
    IScanningCallback* callback = nullptr;
    COM::CGuid sessionId;
};
