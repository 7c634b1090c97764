// The application object: its settings and statistics duties.
#include "VQAppCore/PelmApp.h"

#include "PObj/Base.h"
#include "PObj/CommandLine.h"
#include "PObj/PortLayer.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"

CPelmApp::CPelmApp(int) {}

CPelmApp::~CPelmApp()
{
    ExitInstance();
}

bool CPelmApp::InitInstance()
{
    initPelmInstance();
    createStatisticsSender();
    createPacketDoc();
    return true;
}

void CPelmApp::createPacketDoc()
{
    if (document) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    document = new CPacketDoc();
}

void CPelmApp::releasePacketDoc()
{
    if (!document)
        return;
    // A document still open is closed without questions (an untitled one is discarded).
    try {
        if (document->HasBatch())
            document->CloseBatch(false);
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
    delete document;
    document = nullptr;
}

void CPelmApp::initPelmInstance()
{
    DebugTools::GetLog() << L"initPelmInstance...\r\n";
    if (settings) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    settings = new CShellSettings();
    settings->Load();
    settings->DoCorrectLocalData();
    DebugTools::GetLog() << L"...initPelmInstance complete\r\n";
}

void CPelmApp::OnPelmReady()
{
    CShellSettings* store = GetShellSettings();
    if (store->IsFirstRun()) {
        DebugTools::GetLog() << L">> OnFirstRun...\r\n";
        store->DoCorrectLocalData();
        store->TryLoadCustomDic();
    }
    store->SetFirstRun(false);
    store->Save();
}

int CPelmApp::ExitInstance()
{
    if (exited)
        return 0;
    exited = true;
    DebugTools::GetLog() << L">> CPelmApp::ExitInstance...\r\n";
    releasePacketDoc();
    releaseStatisticsSender();
    saveStatistics();
    if (settings) {
        DebugTools::GetLog() << L"Save settings\r\n";
        settings->Save();
        delete settings;
        settings = nullptr;
    }
    return 0;
}

CPacketDoc* CPelmApp::GetPacketDoc() const
{
    if (!document)
        POBJ_INTERNAL_ERROR();
    return document;
}

CShellSettings* CPelmApp::GetShellSettings() const
{
    if (!settings)
        POBJ_INTERNAL_ERROR();
    return settings;
}

bool CPelmApp::IsTestMode() const
{
    PObj::CCommandLine line;
    line.Parse(GetCommandLineW());
    return line.HasKey(L"Test");
}

// The statistics sender's unit gives the statistics duties; a core built without it makes no
// sender and keeps no statistics.
__attribute__((weak)) void CPelmApp::createStatisticsSender() {}
__attribute__((weak)) void CPelmApp::releaseStatisticsSender() {}
__attribute__((weak)) void CPelmApp::saveStatistics() {}
