// The scanning session of a device import, its scan source and the device wrapper.
#include "VQAppCore/ICAScanSession.h"

#include "Cocoa/NSNumber.h"
#include "ImageCapture/ICScannerDevice.h"
#include "PObj/Object.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/VQDocument.h"

namespace {

// Main thread only, as the document object.
CICAScanSession* currentSession = nullptr;
// The scanning flag while the application has no document object.
bool scanningWithoutDocument = false;

// A document object's own flag wins over the static one. The methods below that start or end
// scanning therefore write both, because whether a document exists decides which of the two is
// read here.
bool isDocumentScanning()
{
    if (VQDocument* document = GetVQDocument())
        return document->isScanning();
    return scanningWithoutDocument;
}

// The application's device, when the main frame keeps one.
ICDevice* currentCaptureDevice()
{
    CMainFrame* frame = GetMainFrame();
    // The cast gives null for a missing device and for a current device of any other class, so
    // both count as having no capture device.
    ICADeviceWrapper* wrapper = frame ? dynamic_cast<ICADeviceWrapper*>(frame->CurrentDevice()) : nullptr;
    return wrapper ? wrapper->device() : nullptr;
}

}  // namespace

// --- the device wrapper ---

NS_IMPLEMENT_CLASS(ICADeviceWrapper, NSObject)

NSRef<ICADeviceWrapper> ICADeviceWrapper::ICADeviceWrapperWithDevice(ICDevice* device)
{
    NSRef<ICADeviceWrapper> wrapper = NSMake<ICADeviceWrapper>();
    wrapper->initWithDevice(device);
    return wrapper;
}

NSRef<NSString> ICADeviceWrapper::sourceName() const
{
    // An empty string stands in for a missing device or name. Callers such as GetName call
    // straight through the result without a null test.
    return wrapped && wrapped->name() ? NSString::stringWithString(wrapped->name()) : NSString::string();
}

bool ICADeviceWrapper::isCamera() const
{
    return wrapped && wrapped->type() == ICDeviceTypeCamera;
}

bool ICADeviceWrapper::answersSelector(SEL selector) const
{
    // These are the selectors that answerSelector handles itself. A name added to one of the two
    // methods must be added to the other, or the wrapper denies a selector it answers, or claims
    // one it passes on to NSObject.
    for (SEL known : {"device", "sourceName", "isCamera"})
        if (sel_isEqual(selector, known))
            return true;
    return NSObject::answersSelector(selector);
}

NSRef<NSObject> ICADeviceWrapper::answerSelector(SEL selector, NSObject* argument)
{
    if (sel_isEqual(selector, "device"))
        return NSRef<NSObject>::retain(wrapped);
    if (sel_isEqual(selector, "sourceName"))
        return sourceName();
    if (sel_isEqual(selector, "isCamera"))
        return NSNumber::numberWithBool(isCamera());
    return NSObject::answerSelector(selector, argument);
}

// --- the scan source and its capabilities ---

namespace ScanManager {

// These queries report an internal error and leave the caller's array untouched. Only
// GetDeviceType gives a real answer in this class.
void CICASourceCapabilitiesImpl::GetResolutions(PObj::CArray<int>&) const { POBJ_INTERNAL_ERROR(); }
void CICASourceCapabilitiesImpl::GetColorModes(PObj::CArray<TColorMode>&) const { POBJ_INTERNAL_ERROR(); }
void CICASourceCapabilitiesImpl::GetBrightnessModes(PObj::CArray<TBrightnessMode>&) const { POBJ_INTERNAL_ERROR(); }
void CICASourceCapabilitiesImpl::GetPaperSizeTypes(PObj::CArray<TPaperSizeType>&) const { POBJ_INTERNAL_ERROR(); }
void CICASourceCapabilitiesImpl::GetRotationAngles(PObj::CArray<TRotationAngle>&) const { POBJ_INTERNAL_ERROR(); }
void CICASourceCapabilitiesImpl::GetAvalaibleCompressionsFor(TColorMode, PObj::CArray<TCompressionType>&) const
{
    POBJ_INTERNAL_ERROR();
}

#define ICA_UNSUPPORTED_FLAG(Name)                          \
    bool CICASourceCapabilitiesImpl::Name() const            \
    {                                                        \
        POBJ_INTERNAL_ERROR();                               \
        return false;                                        \
    }
ICA_UNSUPPORTED_FLAG(HasAdf)
ICA_UNSUPPORTED_FLAG(HasFlatbed)
ICA_UNSUPPORTED_FLAG(HasDuplex)
ICA_UNSUPPORTED_FLAG(IsPreviewAllowed)
ICA_UNSUPPORTED_FLAG(IsRotationSupported)
ICA_UNSUPPORTED_FLAG(IsFlipRotationSupported)
ICA_UNSUPPORTED_FLAG(IsUIOnlySupported)
#undef ICA_UNSUPPORTED_FLAG

PObj::CSize CICASourceCapabilitiesImpl::GetMaxPaperSize() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CSize(0, 0);
}

// Returns 1 for a scanner, 2 for a camera and 0 for no device or another class. The device comes
// from the main frame at each call, so the answer follows the current device. A scanner named
// "Office iPhone" gives 2, one named "Flatbed" gives 1, and so does a scanner without a name.
int CICASourceCapabilitiesImpl::GetDeviceType() const
{
    ICDevice* device = currentCaptureDevice();
    if (dynamic_cast<ICScannerDevice*>(device)) {
        // A phone that offers itself as a scanner counts as a camera.
        const NSString* name = device->name();
        return name && name->rangeOfString(NSStr("iPhone")).location != NSNotFound ? 2 : 1;
    }
    if (dynamic_cast<ICCameraDevice*>(device))
        return 2;
    return 0;
}

// In both initialisers the name means the parameter, which hides the member, so the capabilities
// get the right delegate whatever order the members are declared in.
ICAScanSourceImpl::ICAScanSourceImpl(IDocumentDelegate* delegate)
    : delegate(delegate), capabilities(new CICASourceCapabilitiesImpl(delegate))
{
}

// The delegate is only asked whether it knows the selector; the name itself comes from the wrapper
// the main frame holds. No delegate, or one without the selector, gives the fixed text, while a
// willing delegate without a current wrapper gives an empty string.
PObj::CUnicodeString ICAScanSourceImpl::GetName() const
{
    if (!delegate || !delegate->respondsToSelector("sourceName"))
        return L"No name device";
    CMainFrame* frame = GetMainFrame();
    ICADeviceWrapper* wrapper = frame ? dynamic_cast<ICADeviceWrapper*>(frame->CurrentDevice()) : nullptr;
    return wrapper ? wrapper->sourceName()->unicodeString() : PObj::CUnicodeString();
}

int ICAScanSourceImpl::GetApiType() const
{
    POBJ_INTERNAL_ERROR();
    return -1;
}

// The source does not run scans itself, so its scan operations end in an internal error. Images
// from a device go to the engine through CICAScanSession::ImportScanImages instead.
void ICAScanSourceImpl::Scan(IScanSettings*, const PObj::CUnicodeString&, IScanCallback*, void*)
{
    POBJ_INTERNAL_ERROR();
}

void ICAScanSourceImpl::ShowNativeScanDialog(const PObj::CUnicodeString&, void*)
{
    POBJ_INTERNAL_ERROR();
}

void ICAScanSourceImpl::CancelScan()
{
    POBJ_INTERNAL_ERROR();
}

void ICAScanSourceImpl::DetachCallback()
{
    POBJ_INTERNAL_ERROR();
}

int ICAScanSourceImpl::GetStatus() const
{
    POBJ_INTERNAL_ERROR();
    return -1;
}

// Callers share the one capabilities object made in the constructor.
PObj::CPtr<ISourceCapabilities> ICAScanSourceImpl::GetCapabilities() const
{
    return PObj::CPtr<ISourceCapabilities>(capabilities.Ptr());
}

PObj::CPtr<IScanSourceInfo> ICAScanSourceImpl::GetSourceInfo() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CPtr<IScanSourceInfo>();
}

PObj::CPtr<IScanSettings> ICAScanSourceImpl::GetDefaultSettings() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CPtr<IScanSettings>();
}

int ICAScanSourceImpl::GetLastError(PObj::CUnicodeString&) const
{
    POBJ_INTERNAL_ERROR();
    return 0;
}

}  // namespace ScanManager

// --- the session ---

CICAScanSession::CICAScanSession(IBatch*) : sessionId(COM::CGuid::CreateNewUniqueGuid())
{
    // One session may be registered at a time, because the static import methods reach the session
    // through this single pointer. The earlier session has to be destroyed before another is made.
    if (currentSession != nullptr)
        POBJ_INTERNAL_ERROR();
    currentSession = this;
    VQDocument* document = GetVQDocument();
    // The delegate is read once, here. A session made while there is no document gets a source
    // without a delegate, and GetScanSource then answers "No name device".
    source = new ScanManager::ICAScanSourceImpl(document ? document->delegate() : nullptr);
}

// The comparison keeps a session that is not the registered one from clearing another session's
// registration.
CICAScanSession::~CICAScanSession()
{
    if (currentSession == this)
        currentSession = nullptr;
}

CICAScanSession* CICAScanSession::GetCurrentICAScanSession()
{
    return currentSession;
}

PObj::CUnicodeString CICAScanSession::GetScanSource() const
{
    return source->GetName();
}

PObj::CPtr<PObj::IObject> CICAScanSession::GetScanSettings() const
{
    return PObj::CPtr<PObj::IObject>();
}

void CICAScanSession::SetScanSettings(PObj::IObject*)
{
    POBJ_INTERNAL_ERROR();
}

void CICAScanSession::StartScan(IScanningCallback* given, PObj::IObject*)
{
    if (callback != nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The callback and the flag are in place before the document starts, because ImportScanImages
    // turns files away while either is missing.
    callback = given;
    scanningWithoutDocument = true;
    if (VQDocument* document = GetVQDocument())
        document->startScanning();
    // The callback given may be null; the scan then starts without being announced.
    if (callback != nullptr)
        callback->OnScanStart();
}

void CICAScanSession::StopScan(bool)
{
    // The flags go down before the callback hears of the end, so without a document a callback
    // that asks IsScanning from OnScanComplete already gets false.
    scanningWithoutDocument = false;
    if (VQDocument* document = GetVQDocument())
        document->stopScanning();
    if (callback != nullptr)
        callback->OnScanComplete();
}

// This is the state of the application, not of this one session: BeginLongImportOperation raises
// it too, without any StartScan.
bool CICAScanSession::IsScanning() const
{
    return isDocumentScanning();
}

PObj::CUnicodeString CICAScanSession::GetSessionId() const
{
    return sessionId.ToString();
}

// Raises the scanning state without telling a callback. Files are still turned away until a
// session has received its callback through StartScan.
void CICAScanSession::BeginLongImportOperation()
{
    scanningWithoutDocument = true;
    if (VQDocument* document = GetVQDocument())
        document->setIsScanning(true);
}

// Returns how many paths were handed over, whatever the callback makes of them. Three paths give
// three OnImageScanned calls in array order and the result 3. The result 0 means either an empty
// array or a refused import.
int CICAScanSession::ImportScanImages(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    // Files arrive only while the document imports from a device and the session's scan runs.
    if (!isDocumentScanning() || currentSession == nullptr || currentSession->callback == nullptr)
        return 0;
    // The session may end while a file is added: hold the callback of the scan.
    PObj::CPtr<IScanningCallback> callback(currentSession->callback);
    for (int i = 0; i < paths.Size(); i++)
        callback->OnImageScanned(paths[i]);
    return paths.Size();
}

void CICAScanSession::EndLongImportOperation()
{
    // Read before the flags are lowered. Read afterwards it would be false, and the running scan
    // would not be told to stop.
    const bool wasScanning = isDocumentScanning();
    scanningWithoutDocument = false;
    if (VQDocument* document = GetVQDocument())
        document->setIsScanning(false);
    // The engine's scan ends when its session stops: the end of the import stops it.
    if (wasScanning && currentSession != nullptr && currentSession->callback != nullptr)
        currentSession->StopScan(false);
}
