// The parameter store of a workflow action: the action's parameters dictionary with a chain of
// fallbacks (defaults, then the application's preferences, then the store's own properties) and
// change notifications for observers and bound controls of any key.
#pragma once

#include "ActionKit/ActionKit.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"

// Supplies the dictionary the store works on: the export action.
class ACTIONKIT_API AVQActionBlockParametersDelegate {
public:
    virtual ~AVQActionBlockParametersDelegate() = default;
    virtual NSMutableDictionary* parameters() const = 0;
};

class ACTIONKIT_API VQLanguagesSettings {
public:
    virtual ~VQLanguagesSettings() = default;
    virtual NSRef<NSString> recognitionLanguges() const = 0;
    virtual void setRecognitionLanguges(const NSString* languages) = 0;
};

class ACTIONKIT_API AVQActionBlockParameters : public NSObject, public VQLanguagesSettings {
    NS_DECLARE_CLASS(AVQActionBlockParameters)

    AVQActionBlockParameters() = default;
    explicit AVQActionBlockParameters(AVQActionBlockParametersDelegate* delegate) : delegate(delegate) {}
    static NSRef<AVQActionBlockParameters> initWithParametersDelegate(AVQActionBlockParametersDelegate* delegate);

    // The defaults shared by every store of the process; built once, never changed.
    static const NSDictionary* defaults();

    // The fallback chain; a value found past the dictionary becomes the action's own.
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    // Nothing without a delegate; otherwise announced to observers. Null removes the key.
    void setValueForKey(NSObject* value, const NSString* key) override;
    bool hasValueForKey(const NSString* key) const;
    void removeValueWithKey(const NSString* key);
    void removeValueWithKeys(const NSArray* keys);
    void addEntriesFromDictionary(const NSDictionary* entries);
    // The keys the action has stored (never the defaults it has not read).
    NSRef<NSArray> allKeys() const;
    // Re-announces every stored key, so that bound controls read their values again.
    void updateAllParameters();
    NSRef<NSString> description() const override;

    // Convenience readers over valueForKey.
    NSRef<NSObject> value(const char* key) const { return valueForKey(NSStr(key).get()); }
    bool boolValue(const char* key) const;
    long long integerValue(const char* key) const;
    NSRef<NSString> stringValue(const char* key) const;
    void setValue(NSObject* value, const char* key) { setValueForKey(value, NSStr(key).get()); }

    NSRef<NSString> recognitionLanguges() const override { return languages; }
    void setRecognitionLanguges(const NSString* value) override;
    AVQActionBlockParametersDelegate* parametersDelegate() const { return delegate; }
    void setParametersDelegate(AVQActionBlockParametersDelegate* value) { delegate = value; }

private:
    NSMutableDictionary* dictionary() const { return delegate ? delegate->parameters() : nullptr; }
    AVQActionBlockParametersDelegate* delegate = nullptr;  // not retained: the action clears it when it ends
    NSRef<NSString> languages;
};
