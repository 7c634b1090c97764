// The delegate the host gives the core's document object: the process report it hears goes to the
// terminal's progress line, and the warnings and errors of the message pane to its lines.
#pragma once

#include <set>
#include <string>

#include "DeviceAcquisition.h"
#include "TerminalUIController.h"
#include "VQAppCore/VQDocument.h"

namespace PelmarkHost {

class CTerminalDocumentDelegate : public IDocumentDelegate {
    NS_DECLARE_CLASS(CTerminalDocumentDelegate)

    CTerminalDocumentDelegate() = default;
    explicit CTerminalDocumentDelegate(CTerminalUIController* terminal);

    // Becomes the delegate of the main frame's document object when that is another one than
    // before (a new batch brings a new object), taking up a report already running; then prints
    // the messages of the pane not printed yet. The host calls it on every pass of its loop.
    void attachAndPoll();

    // The acquisition of a "-scan" run (not owned): the document's import from the device starts it.
    void setAcquisition(CDeviceAcquisition* value) { acquisition = value; }

    // The messages of the process report are taken; the modal ones are not.
    bool answersSelector(SEL selector) const override;

    void documentDidStartOperationWithTitleStatusText(VQDocument*, const NSString* title,
                                                      const NSString* statusText) override;
    void documentDidFinishOperationWithError(VQDocument*, NSObject*) override;
    void documentDidChangeOperationProgress(VQDocument*, double progress) override;
    void documentDidChangeOperationTitle(VQDocument*, const NSString* title) override;
    void documentDidChangeOperationStatusText(VQDocument*, const NSString* statusText) override;
    void documentOperationDidBecomeIndeterminate(VQDocument*) override;
    void documentWillStartImportOperationFromDevice(VQDocument* document, ICDevice* device) override;

private:
    void printNewMessages(VQDocument* document);

    CTerminalUIController* terminal = nullptr;
    VQDocument* attached = nullptr;
    CDeviceAcquisition* acquisition = nullptr;
    std::set<std::string> printed;
};

}  // namespace PelmarkHost
