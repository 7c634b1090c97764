// The settings an export script command works with: its own arguments over the user's document
// settings. Enumerated arguments arrive as enumerator codes and are answered as the settings'
// internal values; what the command writes stays with the command, so a script's arguments never
// change the user's settings.
#pragma once

#include "Cocoa/NSDictionary.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQDocumentSettings;

class VQAPPCORE_API VQScriptCommandArgumentController : public NSObject {
    NS_DECLARE_CLASS(VQScriptCommandArgumentController)

    VQScriptCommandArgumentController() = default;
    void initWithScriptArgument(NSDictionary* arguments, VQDocumentSettings* settings);

    // The command's writes, else its arguments (decoded by the key's table unless the
    // transformations are switched off), else the settings, else the object's own keys (an
    // unknown key raises).
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    // Kept among the modifications only (null removes the key from them).
    void setValueForKey(NSObject* value, const NSString* key) override;
    bool hasValueForKey(const NSString* key) const;
    // Every key of the settings with the value answered for it; the PDF passwords are left out.
    NSRef<NSDictionary> allOptions() const;

    NSDictionary* scriptArguments() const { return arguments.get(); }
    VQDocumentSettings* globalArguments() const { return settings; }
    NSMutableDictionary* modifications() const { return written.get(); }
    NSDictionary* transformations() const { return tables.get(); }
    void setTransformations(NSDictionary* value) { tables = NSRef<NSDictionary>::retain(value); }
    bool deprecatedTransformations() const { return takeAsReceived; }
    void setDeprecatedTransformations(bool value) { takeAsReceived = value; }

private:
    NSRef<NSDictionary> arguments;
    VQDocumentSettings* settings = nullptr;
    NSRef<NSMutableDictionary> written;
    NSRef<NSDictionary> tables;
    bool takeAsReceived = false;
};
