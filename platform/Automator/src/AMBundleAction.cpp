/*
 * Default behaviour for actions: parameters sit in a dictionary the constructor creates and the
 * code here never leaves null, a run hands its input back, and progress goes to one optional
 * observer.
 */
#include "Automator/AMBundleAction.h"

const char* const OSAScriptErrorMessage = "OSAScriptErrorMessage";

NS_IMPLEMENT_CLASS(AMBundleAction, NSObject)

AMBundleAction::AMBundleAction() : parametersDictionary(NSMutableDictionary::dictionary()) {}

AMBundleAction::~AMBundleAction() = default;

bool AMBundleAction::initWithDefinition(const NSDictionary* definition, bool)
{
    parametersDictionary = NSMutableDictionary::dictionary();
    if (!definition)
        return true;
    // A missing entry, or one that is not a dictionary, leaves the parameters empty and still
    // counts as success.
    if (const auto* given = dynamic_cast<const NSDictionary*>(definition->objectForKey(NSStr("parameters").get())))
        parametersDictionary->addEntriesFromDictionary(given);
    return true;
}

NSRef<NSObject> AMBundleAction::runWithInput(NSObject* input, AMBundleAction*, NSRef<NSDictionary>*)
{
    return NSRef<NSObject>::retain(input);
}

void AMBundleAction::setParameters(NSMutableDictionary* parameters)
{
    // Shares the caller's dictionary instead of copying its entries, so later changes show on both
    // sides.
    parametersDictionary = parameters ? NSRef<NSMutableDictionary>::retain(parameters) : NSMutableDictionary::dictionary();
}

void AMBundleAction::setProgressValue(double value)
{
    progress = value;
    // Called synchronously on the reporting thread, after the value is stored.
    if (progressObserver)
        progressObserver(value);
}

NSRef<NSDictionary> AMBundleAction::errorInfoWithMessage(const NSString* message)
{
    auto info = NSMutableDictionary::dictionary();
    info->setObject(message ? const_cast<NSString*>(message) : NSString::string().get(), NSStr(OSAScriptErrorMessage).get());
    return info;
}
