// The application as the page views need it, outside a test: its settings in a private folder, the
// main frame, the document with an untitled batch, and the test main window whose view controllers
// take the page views. Used by the frame viewer and the page-switch benchmark.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PageViewsWindow.h"
#include "Wemu/SetupBaseAutoSync.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"

namespace PageViewsTesting {

class CFrameSession {
public:
    CFrameSession()
    {
        char pattern[] = "/tmp/pelm-frames-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
        setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
        setenv("HOME", (folder + "/home").c_str(), 1);
        std::filesystem::create_directories(folder + "/home");
        UserDefaults::Synchronize();
        VQDocumentGlobalSettingsWrapper::ReloadOptions();
        ui = NSMake<CTestUIController>();
        CGlobalInstances::globalInstances()->setUiController(ui.get());
        SetMainFrame(&frame);
        SetPelmApp(&application);
        started = application.InitInstance();
        if (started) {
            document = GetPacketDoc();
            document->CreateUntitledBatch(false);
        }
    }
    ~CFrameSession()
    {
        if (started)
            application.ExitInstance();
        SetPelmApp(nullptr);
        SetMainFrame(nullptr);
        CGlobalInstances::globalInstances()->setUiController(nullptr);
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    CFrameSession(const CFrameSession&) = delete;
    CFrameSession& operator=(const CFrameSession&) = delete;

    bool Started() const { return started; }
    // Blank pages of the size, added to the batch.
    void AddBlankPages(int count, int width, int height)
    {
        EngineTesting::CPageFixture fixture;
        fixture.Width = width;
        fixture.Height = height;
        for (int i = 0; i < count; i++)
            EngineTesting::AddPage(document->Batch(), fixture);
        document->Batch()->GetPages()->Commit();
    }
    IBatchPage* Page(int position) const { return frame.GetBatchView()->GetPageBySortIndex(position); }
    CTestMainWindowController* Main() const { return ui->Main(); }

    std::string folder;
    NSRef<CTestUIController> ui;
    CMainFrame frame;
    CPelmApp application;
    CPacketDoc* document = nullptr;
    bool started = false;
};

}  // namespace PageViewsTesting
