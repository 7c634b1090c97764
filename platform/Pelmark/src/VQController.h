// The entry point of the application into the core: VQController brings the core up and shuts it
// down. Start and stop live here alone, so that the document wrappers can take the class over
// whole; the host only calls start, isRunning and stopPelmark.
#pragma once

#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSXMLDocument.h"
#include "PObj/Strings.h"
#include "VQAppCore/SystemHelpers.h"
#include "VQAppCore/UIController.h"

class CPelmApp;

class VQController : public NSObject {
    NS_DECLARE_CLASS(VQController)

    VQController();
    ~VQController() override;

    // Starts the core with the UI controller and the command line (the program first). False when
    // the user default "stopAfterStart" is set, and when the application object did not start
    // (InitInstance answered false: then the core is stopped again and nothing else is started).
    // Errors the core raises leave as exceptions.
    bool start(IUIController* uiController, const std::vector<PObj::CUnicodeString>& commandLine, bool withoutUI,
               NSError** error);
    bool isRunning() const { return application != nullptr; }
    bool isReady() const { return ready && !blockedFlag; }
    bool blocked() const { return blockedFlag; }
    void setBlocked(bool value) { blockedFlag = value; }
    // Whether InitInstance answered true at the last start.
    bool didInitInstance() const { return initInstanceAnswer; }
    // Closes the open document, stores the debug options and deletes the application object.
    void stopPelmark();

    // The resource folder the core loads its libraries from: the bundle's resources plus
    // "Frameworks" when that folder exists, else the program's folder, where the libraries lie.
    static PObj::CUnicodeString FrameworksFolder();

    // The application ends once the job of its command line is done (a processing or self-test
    // run): when the start has carried the job out already, the background is not warmed up.
    void setEndsWithItsJob(bool value) { endsWithItsJob = value; }

private:
    void warmUpBackground();

    CPelmApp* application = nullptr;
    bool endsWithItsJob = false;
    bool ready = false;
    bool blockedFlag = false;
    bool initInstanceAnswer = false;
};

// The name of the distributed notification posted when the core is ready is the shared library's
// ReInitApplicationParameter.
#include "VQSharedLib/SharedNames.h"
