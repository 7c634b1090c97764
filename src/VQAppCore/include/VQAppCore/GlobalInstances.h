// The global accessors of the application core (one application object, main frame, document and
// statistics collector per process) and CGlobalInstances, through which the core reaches the Cocoa
// application's user-interface controller.
#pragma once

#include <mutex>

#include "VQAppCore/UIController.h"
#include "VQAppCore/VQAppCoreBase.h"

class CPelmApp;
class CPacketDoc;
class CMainFrame;
class CShellSettings;
class CShellStatistic;
class IBatch;
class VQDocument;

// Stores the application object; an internal error when one is set already. SetPelmApp(nullptr)
// forgets it (the owner does so when it deletes the object).
VQAPPCORE_API CPelmApp* SetPelmApp(CPelmApp* application);
// The application object; an internal error when none is set.
VQAPPCORE_API CPelmApp* GetPelmApp();
// Whether an application object is set (no error when none is).
VQAPPCORE_API bool HasPelmApp();
// The application object's settings store; an internal error without application or store.
VQAPPCORE_API CShellSettings* GetShellSettings();
VQAPPCORE_API bool HasPacketDoc();
// The document; an internal error unless HasPacketDoc.
VQAPPCORE_API CPacketDoc* GetPacketDoc();
VQAPPCORE_API bool HasBatch();
// The document's batch; an internal error unless HasBatch.
VQAPPCORE_API IBatch* GetBatch();
VQAPPCORE_API void SetMainFrame(CMainFrame* frame);
// The main frame, null before it is created.
VQAPPCORE_API CMainFrame* GetMainFrame();
VQAPPCORE_API CMainFrame* GetApplicationMainFrame();
// The single usage-statistics collector of the process, built on the first call.
VQAPPCORE_API CShellStatistic* GetShellStatistic();
// The Cocoa document object of the main frame's page list (VQDocument.h), or null.
VQAPPCORE_API VQDocument* GetDocumentDelegate();

class VQAPPCORE_API CGlobalInstances : public NSObject {
    NS_DECLARE_CLASS(CGlobalInstances)

    // The shared instance, made once even when several threads ask at the same time.
    static CGlobalInstances* globalInstances();

    // The stored controller; while none is stored, a headless one that answers like a user who
    // cancels.
    NSRef<IUIController> uiController() const;
    void setUiController(IUIController* controller);

private:
    mutable std::mutex lock;
    NSRef<IUIController> controller;
};
