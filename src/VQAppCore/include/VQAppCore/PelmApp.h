// The application object of the application core. So far it carries its settings and statistics
// duties: it makes, loads and corrects the settings store, makes the statistics sender and lets it
// try to send, and saves both at exit.
#pragma once

#include "VQAppCore/VQAppCoreBase.h"

class CShellSettings;
class CStatisticsSender;
class CPacketDoc;

class VQAPPCORE_API CPelmApp {
public:
    explicit CPelmApp(int unused = 0);
    // Runs ExitInstance.
    virtual ~CPelmApp();
    CPelmApp(const CPelmApp&) = delete;
    CPelmApp& operator=(const CPelmApp&) = delete;

    // Makes the settings store, loads it and corrects its folders (an internal error when a store
    // exists already); then makes the statistics sender and lets it try sending; last, the document.
    virtual bool InitInstance();
    // Closes and deletes the document, releases the statistics sender, saves the statistics, saves
    // and deletes the settings store.
    virtual int ExitInstance();
    // Once the application is ready: the first-run work, then the end of the first run and a save.
    void OnPelmReady();

    bool HasPacketDoc() const { return document != nullptr; }
    // The document; an internal error when there is none.
    CPacketDoc* GetPacketDoc() const;
    bool HasShellSettings() const { return settings != nullptr; }
    // The settings store; an internal error when there is none.
    CShellSettings* GetShellSettings() const;

    // Whether the application runs without user interface.
    bool WithoutUI() const { return withoutUI; }
    void SetWithoutUI(bool value) { withoutUI = value; }
    // Whether the process was started to execute a test ("/Test" on the command line).
    bool IsTestMode() const;

protected:
    void initPelmInstance();
    // The statistics duties, kept with the statistics sender: make the sender and try sending;
    // release it (its destructor waits for a request in flight); save and clean the collector.
    void createStatisticsSender();
    void releaseStatisticsSender();
    void saveStatistics();
    void createPacketDoc();
    void releasePacketDoc();

private:
    CPacketDoc* document = nullptr;
    CShellSettings* settings = nullptr;
    CStatisticsSender* statisticsSender = nullptr;
    bool withoutUI = false;
    bool exited = false;
};
