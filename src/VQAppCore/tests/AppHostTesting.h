// The fixture of the application-object tests: a private user folder per test (from the settings
// tests), the process command line of the start, the recording task executor of the document tests,
// a recording main log and the application object itself.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Cocoa/NSAlert.h"
#include "PObj/PortLayer.h"
#include "PacketDocTesting.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/LogInterface.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/TaskAutomation.h"

namespace AppHostTesting {

// Keeps the records of the main log.
class CRecordingMainLog : public DebugTools::ILog {
public:
    void AddRecord(const PObj::CUnicodeString& text) override { Records.push_back(SettingsTesting::Narrow(text)); }
    // The index of the first record that contains the text, or -1.
    int Find(const std::string& text) const
    {
        for (size_t i = 0; i < Records.size(); i++)
            if (Records[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        return -1;
    }
    std::vector<std::string> Records;
};

// The application with its protected steps reachable.
class CTestApp : public CPelmApp {
public:
    using CPelmApp::initEngineMode;
    using CPelmApp::setTmpPath;
    using CPelmApp::startLogs;
};

class CAppHostTest : public SettingsTesting::CSettingsTest {
protected:
    void SetUp() override
    {
        SettingsTesting::CSettingsTest::SetUp();
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        savedCommandLine = GetCommandLineW();
        NSAlertResponder::reset();
        NSAlertResponder::setEchoToStderr(false);
        CPelmDebugSupport::GetInstance().ResetSettings();
        CPelmDebugSupport::GetInstance().StoreSettings();
        SetTAExecutionFactory(&factory);
        mainLog = new CRecordingMainLog();
        previousLog = DebugTools::GetAppDebug()->SetLog(mainLog, PObj::CUnicodeString());
    }
    void TearDown() override
    {
        Stop();
        DebugTools::GetAppDebug()->SetLog(previousLog, PObj::CUnicodeString());
        SetTAExecutionFactory(nullptr);
        CPelmDebugSupport::GetInstance().ResetSettings();
        SetCommandLineW(savedCommandLine.c_str());
        NSAlertResponder::reset();
        SettingsTesting::CSettingsTest::TearDown();
    }

    // Makes the application object for the command line (the program's name first) and registers it.
    CTestApp& Make(const std::wstring& commandLine)
    {
        SetCommandLineW(commandLine.c_str());
        app = std::make_unique<CTestApp>();
        SetPelmApp(app.get());
        return *app;
    }
    // Makes it, starts it and asserts the start succeeded.
    CTestApp& Start(const std::wstring& commandLine)
    {
        Make(commandLine);
        EXPECT_TRUE(app->InitInstance());
        return *app;
    }
    // Deletes the application object (its destructor shuts the core down).
    void Stop()
    {
        if (!app)
            return;
        app.reset();
        SetPelmApp(nullptr);
    }

    // A closed document folder with pages.
    std::string MakeDocumentFolder(const std::string& name, int pages)
    {
        const std::string path = folder + "/" + name;
        PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
        batch->Create(SettingsTesting::Wide(path));
        for (int i = 0; i < pages; i++) {
            EngineTesting::CPageFixture page;
            page.Width = 40;
            page.Height = 40;
            EngineTesting::AddPage(batch.Ptr(), page);
        }
        batch->GetPages()->Commit();
        batch->Close();
        return path;
    }

    PacketDocTesting::CRecordingFactory factory;
    std::unique_ptr<CTestApp> app;
    PObj::CPtr<CRecordingMainLog> mainLog;
    PObj::CPtr<DebugTools::ILog> previousLog;
    std::wstring savedCommandLine;
};

}  // namespace AppHostTesting
