// The workflow action base of the action host: an action module's principal class derives from it.
// The host gives the action its parameters (from the workflow's parameters file), runs it with the
// input files on the calling thread, shows its progress and asks it to stop.
#pragma once

#include <functional>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSView.h"
#include "PObj/Base.h"

#define AUTOMATOR_API PELM_EXPORT

// The one key of an action's error dictionary: the message shown to the user.
extern AUTOMATOR_API const char* const OSAScriptErrorMessage;

class AUTOMATOR_API AMBundleAction : public NSObject {
    NS_DECLARE_CLASS(AMBundleAction)

    AMBundleAction();
    ~AMBundleAction() override;

    // Takes the parameters of the definition's "parameters" dictionary (copied: the action owns
    // its dictionary). False when the action cannot be made.
    virtual bool initWithDefinition(const NSDictionary* definition, bool fromArchive);
    virtual void awakeFromBundle() {}
    virtual void awakeFromNib() {}

    // Runs the action with the input (an array of path strings here) and blocks the calling thread
    // until it ends. The result is the action's output, or null; a failure is reported in
    // *errorInfo as a dictionary holding OSAScriptErrorMessage.
    virtual NSRef<NSObject> runWithInput(NSObject* input, AMBundleAction* fromAction, NSRef<NSDictionary>* errorInfo);
    // Asks a running action to end as soon as it can; may be called from another thread.
    virtual void stop() {}

    // The workflow's parameters of the action: kept when the workflow is saved.
    NSMutableDictionary* parameters() const { return parametersDictionary.get(); }
    void setParameters(NSMutableDictionary* parameters);

    // Progress of the current run, 0 to 1 or a count the action chooses; the host shows it.
    void setProgressValue(double value);
    double progressValue() const { return progress; }
    typedef std::function<void(double)> ProgressObserver;
    void setProgressObserver(ProgressObserver observer) { progressObserver = std::move(observer); }

    // The action's settings view; null until the action has one.
    NSView* view() const { return actionView.get(); }
    void setView(NSView* view) { actionView = NSRef<NSView>::retain(view); }

    // Makes the error dictionary of a message.
    static NSRef<NSDictionary> errorInfoWithMessage(const NSString* message);

private:
    NSRef<NSMutableDictionary> parametersDictionary;
    NSRef<NSView> actionView;
    double progress = 0;
    ProgressObserver progressObserver;
};

// The entry point every action module exports: makes the module's principal action (owned by the
// caller), or null.
extern "C" typedef AMBundleAction* (*AMBundleActionFactory)();
#define AM_BUNDLE_ACTION_FACTORY_NAME "PelmCreateBundleAction"
