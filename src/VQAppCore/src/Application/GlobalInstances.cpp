// The global accessors of the application core and the holder of the Cocoa application's
// user-interface controller.
#include "VQAppCore/GlobalInstances.h"

#include "PObj/Base.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellStatistic.h"


namespace {
// Both pointers are borrowed: nothing here deletes the objects.
CPelmApp* application = nullptr;
CMainFrame* mainFrame = nullptr;
}  // namespace

CPelmApp* SetPelmApp(CPelmApp* app)
{
    // A second application is an internal error and does not replace the first. Passing null
    // clears the pointer, after which another may be set.
    if (app && application) {
        POBJ_INTERNAL_ERROR();
        return app;
    }
    application = app;
    return app;
}

CPelmApp* GetPelmApp()
{
    if (!application)
        POBJ_INTERNAL_ERROR();
    return application;
}

bool HasPelmApp()
{
    return application != nullptr;
}

CShellSettings* GetShellSettings()
{
    if (!application) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return application->GetShellSettings();
}

bool HasPacketDoc()
{
    // The three Has functions build on one another and accept a missing application, so they can
    // be asked at any time. The matching getters treat absence as an internal error instead.
    return application && application->HasPacketDoc();
}

CPacketDoc* GetPacketDoc()
{
    if (!HasPacketDoc()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return application->GetPacketDoc();
}

bool HasBatch()
{
    return HasPacketDoc() && application->GetPacketDoc()->HasBatch();
}

IBatch* GetBatch()
{
    if (!HasBatch()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return application->GetPacketDoc()->Batch();
}

void SetMainFrame(CMainFrame* frame)
{
    mainFrame = frame;
}

CMainFrame* GetMainFrame()
{
    return mainFrame;
}

CMainFrame* GetApplicationMainFrame()
{
    return GetMainFrame();
}

CShellStatistic* GetShellStatistic()
{
    // Built at the first call and shared by all callers.
    static CShellStatistic statistic;
    return &statistic;
}


NS_IMPLEMENT_CLASS(IUIController, NSObject)
NS_IMPLEMENT_CLASS(CHeadlessUIController, IUIController)
NS_IMPLEMENT_CLASS(CGlobalInstances, NSObject)

CGlobalInstances* CGlobalInstances::globalInstances()
{
    // Made once, whatever the number of threads asking; it lives for the process.
    static CGlobalInstances* instance = new CGlobalInstances();
    return instance;
}

NSRef<IUIController> CGlobalInstances::uiController() const
{
    std::lock_guard<std::mutex> guard(lock);
    // Until a controller is set, callers receive one shared headless controller, so they need no
    // null check. Its holder is never deleted, which keeps it usable while the process shuts down.
    if (controller)
        return controller;
    static NSRef<IUIController>* headless = new NSRef<IUIController>(NSMake<CHeadlessUIController>());
    return *headless;
}

void CGlobalInstances::setUiController(IUIController* newController)
{
    // The reference is taken before the lock, which leaves just the assignment inside the guarded
    // section.
    NSRef<IUIController> held = NSRef<IUIController>::retain(newController);
    std::lock_guard<std::mutex> guard(lock);
    controller = held;
}
