// The scanning session of a device import. Pages come from scanners and cameras through the
// application, which acquires the files itself and hands them to the document object; the session
// is the engine's scan session over that import: the engine's scan starts and stops it, and the
// document object gives each scanned file to the callback the scan started it with. One session
// exists at a time and is reachable process-wide, so that the document object can find it.
//
// The application's device reaches the core as an ICADeviceWrapper, the main frame's current
// device. The session's scan source answers only the device's name and kind: the device itself is
// driven by the application.
#pragma once

#include "Cocoa/NSObject.h"
#include "Cocoa/NSString.h"
#include "Engine/Batch.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PObj/Geometry.h"
#include "Toolset/Tools/ComGuid.h"
#include "VQAppCore/VQAppCoreBase.h"

class ICDevice;
class IDocumentDelegate;

namespace ScanManager {

enum TColorMode : int {};
enum TBrightnessMode : int {};
enum TPaperSizeType : int {};
enum TRotationAngle : int {};
enum TCompressionType : int {};

// The scan settings, source description and scan callback of a scanner the core drives itself.
class VQAPPCORE_API IScanSettings : public virtual PObj::IObject {};
class VQAPPCORE_API IScanSourceInfo : public virtual PObj::IObject {};
class VQAPPCORE_API IScanCallback : public virtual PObj::IObject {};

// What a scanner can do.
class VQAPPCORE_API ISourceCapabilities : public virtual PObj::IObject {
public:
    virtual void GetResolutions(PObj::CArray<int>& resolutions) const = 0;
    virtual void GetColorModes(PObj::CArray<TColorMode>& modes) const = 0;
    virtual void GetBrightnessModes(PObj::CArray<TBrightnessMode>& modes) const = 0;
    virtual void GetPaperSizeTypes(PObj::CArray<TPaperSizeType>& types) const = 0;
    virtual bool HasAdf() const = 0;
    virtual bool HasFlatbed() const = 0;
    virtual bool HasDuplex() const = 0;
    virtual PObj::CSize GetMaxPaperSize() const = 0;
    virtual bool IsPreviewAllowed() const = 0;
    virtual bool IsRotationSupported() const = 0;
    virtual void GetRotationAngles(PObj::CArray<TRotationAngle>& angles) const = 0;
    virtual bool IsFlipRotationSupported() const = 0;
    // 0 unknown, 1 scanner, 2 camera.
    virtual int GetDeviceType() const = 0;
    virtual bool IsUIOnlySupported() const = 0;
    virtual void GetAvalaibleCompressionsFor(TColorMode mode, PObj::CArray<TCompressionType>& types) const = 0;
    ~ISourceCapabilities() override {}
};

// A scanner.
class VQAPPCORE_API IScanSource : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetName() const = 0;
    virtual int GetApiType() const = 0;
    virtual void Scan(IScanSettings* settings, const PObj::CUnicodeString& folder, IScanCallback* callback, void* window) = 0;
    virtual void ShowNativeScanDialog(const PObj::CUnicodeString& folder, void* window) = 0;
    virtual void CancelScan() = 0;
    virtual void DetachCallback() = 0;
    virtual int GetStatus() const = 0;
    virtual PObj::CPtr<ISourceCapabilities> GetCapabilities() const = 0;
    virtual PObj::CPtr<IScanSourceInfo> GetSourceInfo() const = 0;
    virtual PObj::CPtr<IScanSettings> GetDefaultSettings() const = 0;
    virtual int GetLastError(PObj::CUnicodeString& text) const = 0;
    ~IScanSource() override {}
};

// The capabilities of the application's device: only its kind is known.
class VQAPPCORE_API CICASourceCapabilitiesImpl : public ISourceCapabilities {
public:
    explicit CICASourceCapabilitiesImpl(IDocumentDelegate* delegate) : delegate(delegate) {}
    // Internal errors; the outputs stay as they were, the answers are empty.
    void GetResolutions(PObj::CArray<int>& resolutions) const override;
    void GetColorModes(PObj::CArray<TColorMode>& modes) const override;
    void GetBrightnessModes(PObj::CArray<TBrightnessMode>& modes) const override;
    void GetPaperSizeTypes(PObj::CArray<TPaperSizeType>& types) const override;
    bool HasAdf() const override;
    bool HasFlatbed() const override;
    bool HasDuplex() const override;
    PObj::CSize GetMaxPaperSize() const override;
    bool IsPreviewAllowed() const override;
    bool IsRotationSupported() const override;
    void GetRotationAngles(PObj::CArray<TRotationAngle>& angles) const override;
    bool IsFlipRotationSupported() const override;
    // The main frame's current device: a scanner 1 (2 when its name holds "iPhone"), a camera 2,
    // anything else or none 0.
    int GetDeviceType() const override;
    bool IsUIOnlySupported() const override;
    void GetAvalaibleCompressionsFor(TColorMode mode, PObj::CArray<TCompressionType>& types) const override;

private:
    IDocumentDelegate* delegate;  // kept, not used
};

// The scan source of a device import.
class VQAPPCORE_API ICAScanSourceImpl : public IScanSource {
public:
    // The application's document delegate (not retained).
    explicit ICAScanSourceImpl(IDocumentDelegate* delegate);
    // The current device's "sourceName" when the delegate answers "sourceName" (empty without a
    // device); otherwise "No name device".
    PObj::CUnicodeString GetName() const override;
    // Internal errors; -1, nothing scanned, 0 and the text unchanged, empty pointers.
    int GetApiType() const override;
    void Scan(IScanSettings* settings, const PObj::CUnicodeString& folder, IScanCallback* callback, void* window) override;
    void ShowNativeScanDialog(const PObj::CUnicodeString& folder, void* window) override;
    void CancelScan() override;
    void DetachCallback() override;
    int GetStatus() const override;
    // The same object for the source's whole life.
    PObj::CPtr<ISourceCapabilities> GetCapabilities() const override;
    PObj::CPtr<IScanSourceInfo> GetSourceInfo() const override;
    PObj::CPtr<IScanSettings> GetDefaultSettings() const override;
    int GetLastError(PObj::CUnicodeString& text) const override;

    // The device kind of the capabilities.
    int GetDeviceType() const { return capabilities->GetDeviceType(); }

private:
    IDocumentDelegate* delegate;
    PObj::CPtr<CICASourceCapabilitiesImpl> capabilities;
};

}  // namespace ScanManager

// The application's capture device as the core keeps it (the main frame's current device). Answers
// "device", "sourceName" and "isCamera" by name as well.
class VQAPPCORE_API ICADeviceWrapper : public NSObject {
    NS_DECLARE_CLASS(ICADeviceWrapper)

    ICADeviceWrapper() = default;
    // A new wrapper owned by the caller.
    static NSRef<ICADeviceWrapper> ICADeviceWrapperWithDevice(ICDevice* device);
    void initWithDevice(ICDevice* device) { wrapped = device; }

    // Not retained.
    ICDevice* device() const { return wrapped; }
    // The device's name, or "" when it has none.
    NSRef<NSString> sourceName() const;
    // Whether the device is a camera (type 1).
    bool isCamera() const;

    bool answersSelector(SEL selector) const override;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    ICDevice* wrapped = nullptr;
};

class VQAPPCORE_API CICAScanSession : public IScanSession {
public:
    // The batch is not kept. A second session while one is current is an internal error. The scan
    // source takes the document object's delegate.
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
    // object startScanning and the callback OnScanStart.
    void StartScan(IScanningCallback* callback, PObj::IObject* settings) override;
    // Tells the document object stopScanning and the callback (when set) OnScanComplete; the
    // callback stays set.
    void StopScan(bool cancel) override;
    // The document object's scanning flag.
    bool IsScanning() const override;
    // The session's GUID, "{...}".
    PObj::CUnicodeString GetSessionId() const override;
    const COM::CGuid& GetSessionGuid() const { return sessionId; }

    // The device import without a document object of the application (the core's own runs): Begin
    // sets the scanning flag; Import hands each file to the current session's callback (ignored
    // without a current session or before the scan started) and answers how many were handed on;
    // End clears the flag and, when the current session's scan runs, stops it, so that the scan's
    // pages go on to the scenario. The document object's import goes through the same three.
    static void BeginLongImportOperation();
    static int ImportScanImages(const PObj::CArray<PObj::CUnicodeString>& paths);
    static void EndLongImportOperation();

private:
    PObj::CPtr<IBatch> batch;  // stays empty
    PObj::CPtr<ScanManager::ICAScanSourceImpl> source;
    IScanningCallback* callback = nullptr;
    COM::CGuid sessionId;
};
