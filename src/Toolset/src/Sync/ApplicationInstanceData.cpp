// Instance counts of an application shared through named mutexes and counters.
#include "Toolset/Sync/ApplicationInstanceData.h"

#include "PObj/Object.h"

using KernelObjects::CMutex;
using KernelObjects::CMutexSwitcher;
using KernelObjects::CSemaphoreCounter;
using KernelObjects::OT_Global;
using KernelObjects::OT_Local;
using KernelObjects::TObjectType;

CApplicationInstanceData::CApplicationInstanceData()
    : presenceMutex(OT_Global), localPresenceMutex(OT_Local), instanceCounter(OT_Global),
      localInstanceCounter(OT_Local), busyCounter(OT_Local), busyNesting(0), visibleCounter(OT_Local),
      accessMutex(OT_Global)
{
}

CApplicationInstanceData::~CApplicationInstanceData()
{
    try {
        Close();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CApplicationInstanceData::change(CSemaphoreCounter& counter, bool increase)
{
    CMutexSwitcher lock(accessMutex);
    if (increase)
        counter.Increase();
    else
        counter.Decrease();
}

void CApplicationInstanceData::Open(const PObj::CUnicodeString& first, const PObj::CUnicodeString& second)
{
    firstPart = first;
    secondPart = second;
    presenceMutex.Open(name(L"G-"));
    localPresenceMutex.Open(name(L"L-"));
    instanceCounter.Create(name(L"GC-"));
    localInstanceCounter.Create(name(L"LC-"));
    accessMutex.Open(name(L"A-"));
    change(instanceCounter, true);
    change(localInstanceCounter, true);
}

void CApplicationInstanceData::SetBusyEvent(bool busy)
{
    if (busyNesting < 0 || (busyNesting > 0) != busyCounter.IsOpen() || !instanceCounter.IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (busy && busyNesting == 0) {
        busyCounter.Create(name(L"BC-"));
        change(busyCounter, true);
        busyNesting = 1;
    } else if (busy) {
        busyNesting++;
    } else if (busyNesting == 1) {
        change(busyCounter, false);
        busyCounter.Close();
        busyNesting = 0;
    } else {
        if (busyNesting == 0) {
            POBJ_INTERNAL_ERROR();  // not busy: nothing to end
            return;
        }
        busyNesting--;
    }
    if ((busyNesting > 0) != busyCounter.IsOpen())
        POBJ_INTERNAL_ERROR();
}

void CApplicationInstanceData::SetVisibleEvent(bool visible)
{
    if (!instanceCounter.IsOpen()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (visible && !visibleCounter.IsOpen()) {
        visibleCounter.Create(name(L"VC-"));
        change(visibleCounter, true);
    } else if (!visible && visibleCounter.IsOpen()) {
        change(visibleCounter, false);
        visibleCounter.Close();
    }
}

void CApplicationInstanceData::Close()
{
    if (busyCounter.IsOpen()) {
        busyNesting = 1;
        SetBusyEvent(false);
    }
    if (visibleCounter.IsOpen())
        SetVisibleEvent(false);
    if (busyCounter.IsOpen() || visibleCounter.IsOpen())
        POBJ_INTERNAL_ERROR();
    if (instanceCounter.IsOpen()) {
        change(localInstanceCounter, false);
        change(instanceCounter, false);
    }
    localInstanceCounter.Close();
    instanceCounter.Close();
    accessMutex.Close();
    localPresenceMutex.Close();
    presenceMutex.Close();
    firstPart.Empty();
    secondPart.Empty();
}

void CApplicationInstanceData::StartWaitForMessagesThreads(HWND, unsigned, unsigned)
{
    POBJ_INTERNAL_ERROR();
}

void CApplicationInstanceData::StopWaitForMessagesThreads()
{
    POBJ_INTERNAL_ERROR();
}

// --- CApplicationInstanceDataClient ---------------------------------------------------------------

int CApplicationInstanceDataClient::getCounterState(const PObj::CUnicodeString& name, TObjectType type)
{
    CSemaphoreCounter counter(type);
    counter.Create(name);
    int count = counter.GetCount();
    counter.Close();
    return count;
}

void CApplicationInstanceDataClient::readPair(const wchar_t* firstTag, TObjectType firstType,
                                              const wchar_t* secondTag, TObjectType secondType, int& first,
                                              int& second)
{
    CMutex accessMutex(OT_Global);
    accessMutex.Open(firstPart + L"A-" + secondPart);
    CMutexSwitcher lock(accessMutex);
    first = getCounterState(firstPart + firstTag + secondPart, firstType);
    second = getCounterState(firstPart + secondTag + secondPart, secondType);
}

void CApplicationInstanceDataClient::GetInstancesCount(int& global, int& local)
{
    readPair(L"GC-", OT_Global, L"LC-", OT_Local, global, local);
}

void CApplicationInstanceDataClient::GetInstancesState(int& busy, int& visible)
{
    readPair(L"BC-", OT_Local, L"VC-", OT_Local, busy, visible);
}

bool CApplicationInstanceDataClient::HasInstances()
{
    int global = 0;
    int local = 0;
    GetInstancesCount(global, local);
    return global > 0;
}

void CApplicationInstanceDataClient::SendNeedToCloseLoudMessage()
{
    POBJ_INTERNAL_ERROR();
}

void CApplicationInstanceDataClient::SendNeedToCloseSilentMessage()
{
    POBJ_INTERNAL_ERROR();
}
