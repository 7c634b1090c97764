// Running instances of an application announce themselves to each other through named mutexes
// and counters: how many are open, how many busy, how many visible.
#pragma once

#include "Toolset/Sync/KernelObjects.h"

class CApplicationInstanceData {
public:
    CApplicationInstanceData();
    ~CApplicationInstanceData();
    CApplicationInstanceData(const CApplicationInstanceData&) = delete;
    CApplicationInstanceData& operator=(const CApplicationInstanceData&) = delete;

    // Counts this instance in under the names first part + tag + second part.
    void Open(const PObj::CUnicodeString& firstPart, const PObj::CUnicodeString& secondPart);
    // Nested: the instance counts as busy from the first true to the matching last false.
    void SetBusyEvent(bool busy);
    void SetVisibleEvent(bool visible);
    // Counts this instance out (busy and visible ones too); nothing but the names when never opened.
    void Close();
    bool IsOpen() const { return instanceCounter.IsOpen(); }

    // Messages between instances are not offered on this system: each raises an internal error.
    void StartWaitForMessagesThreads(HWND window, unsigned loudMessage, unsigned silentMessage);
    void StopWaitForMessagesThreads();

private:
    PObj::CUnicodeString name(const wchar_t* tag) const { return firstPart + tag + secondPart; }
    void change(KernelObjects::CSemaphoreCounter& counter, bool increase);

    PObj::CUnicodeString firstPart;
    PObj::CUnicodeString secondPart;
    KernelObjects::CMutex presenceMutex;
    KernelObjects::CMutex localPresenceMutex;
    KernelObjects::CSemaphoreCounter instanceCounter;
    KernelObjects::CSemaphoreCounter localInstanceCounter;
    KernelObjects::CSemaphoreCounter busyCounter;
    int busyNesting;
    KernelObjects::CSemaphoreCounter visibleCounter;
    KernelObjects::CMutex accessMutex;
};

// Reads the counts of the instances of one pair of names from any process.
class CApplicationInstanceDataClient {
public:
    CApplicationInstanceDataClient(const PObj::CUnicodeString& firstPart, const PObj::CUnicodeString& secondPart)
        : firstPart(firstPart), secondPart(secondPart)
    {
    }

    void GetInstancesCount(int& global, int& local);
    void GetInstancesState(int& busy, int& visible);
    bool HasInstances();
    // Not offered on this system: each raises an internal error.
    void SendNeedToCloseLoudMessage();
    void SendNeedToCloseSilentMessage();

private:
    void readPair(const wchar_t* firstTag, KernelObjects::TObjectType firstType, const wchar_t* secondTag,
                  KernelObjects::TObjectType secondType, int& first, int& second);
    int getCounterState(const PObj::CUnicodeString& name, KernelObjects::TObjectType type);

    PObj::CUnicodeString firstPart;
    PObj::CUnicodeString secondPart;
};
