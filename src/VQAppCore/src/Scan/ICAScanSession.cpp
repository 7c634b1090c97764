// The scanning session of a device import and its scan source.
#include "VQAppCore/ICAScanSession.h"

#include "PObj/Object.h"

namespace {

// Main thread only, as the document object that owns these.
CICAScanSession* currentSession = nullptr;
bool documentScanning = false;

}  // namespace

namespace ScanManager {

PObj::CUnicodeString ICAScanSourceImpl::GetName() const
{
    return L"No name device";
}

int ICAScanSourceImpl::GetApiType() const
{
    POBJ_INTERNAL_ERROR();
    return -1;
}

int ICAScanSourceImpl::GetStatus() const
{
    POBJ_INTERNAL_ERROR();
    return -1;
}

void ICAScanSourceImpl::Scan()
{
    POBJ_INTERNAL_ERROR();
}

void ICAScanSourceImpl::ShowNativeScanDialog()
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

int ICAScanSourceImpl::GetDeviceType() const
{
    return 0;
}

}  // namespace ScanManager

CICAScanSession::CICAScanSession(IBatch*) : sessionId(COM::CGuid::CreateNewUniqueGuid())
{
    if (currentSession != nullptr)
        POBJ_INTERNAL_ERROR();
    currentSession = this;
    source = new ScanManager::ICAScanSourceImpl;
}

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
    callback = given;
    documentScanning = true;
    if (callback != nullptr)
        callback->OnScanStart();
}

void CICAScanSession::StopScan(bool)
{
    documentScanning = false;
    if (callback != nullptr)
        callback->OnScanComplete();
}

bool CICAScanSession::IsScanning() const
{
    return documentScanning;
}

PObj::CUnicodeString CICAScanSession::GetSessionId() const
{
    return sessionId.ToString();
}

void CICAScanSession::BeginLongImportOperation()
{
    documentScanning = true;
}

int CICAScanSession::ImportScanImages(const PObj::CArray<PObj::CUnicodeString>& paths)
{
    // Files arrive only while the document imports from a device and the session's scan runs.
    if (!documentScanning || currentSession == nullptr || currentSession->callback == nullptr)
        return 0;
    // The session may end while a file is added: hold the callback of the scan.
    PObj::CPtr<IScanningCallback> callback(currentSession->callback);
    for (int i = 0; i < paths.Size(); i++)
        callback->OnImageScanned(paths[i]);
    return paths.Size();
}

void CICAScanSession::EndLongImportOperation()
{
    const bool wasScanning = documentScanning;
    documentScanning = false;
    if (wasScanning && currentSession != nullptr && currentSession->callback != nullptr)
        currentSession->StopScan(false);
}
