// The settings of every capture device, kept apart by the device's identifier under the user default
// "DeviceOptions", and the defaults the capture library registers when it loads.
#pragma once

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSString.h"
#include "PelmCapture/LocalizedMessages.h"

extern PELMCAPTURE_API NSString* const DeviceOptionsKey;   // "DeviceOptions"
extern PELMCAPTURE_API NSString* const IsDefaultKey;       // "isDefault"
extern PELMCAPTURE_API NSString* const ImportViewZoomKey;  // "ImportViewZoom"
extern PELMCAPTURE_API NSString* const ImportViewModeKey;  // "ImportViewMode"

// The entries of one device. Each entry is observable under its own key on this object. The entries
// are written back when the object goes away.
class PELMCAPTURE_API CDeviceOptions : public NSObject {
    NS_DECLARE_CLASS(CDeviceOptions)

    CDeviceOptions() = default;
    ~CDeviceOptions() override;

    // The identifiers stored under "DeviceOptions"; null when nothing is stored.
    static NSRef<NSArray> allDevices();
    // Removes "DeviceOptions".
    static void removeAllDevices();

    // The default entries of the object's class (none here; subclasses give theirs).
    virtual NSRef<NSDictionary> defaultOptions() const;

    // Takes the device's stored entries; a device without entries (or with a damaged stored entry)
    // gets the defaults. A null identifier is an internal error (a failed parameter check).
    void initWithDeviceID(const NSString* deviceID);
    // Every entry replaced by the defaults at once, then "isDefault" true.
    void resetToDefaults();
    bool isDefault() const { return boolForKey(IsDefaultKey); }
    // Writes this device's entries into "DeviceOptions"; other devices' entries stay as stored.
    void saveToDefaults();

    NSObject* objectForKey(const NSString* key) const;
    int integerForKey(const NSString* key) const;
    float floatForKey(const NSString* key) const;
    bool boolForKey(const NSString* key) const;
    // An equal value changes nothing; otherwise observers of the key hear the change (a null value
    // removes the entry), and the first change of an entry other than "isDefault" (and those the
    // class exempts) makes "isDefault" false.
    void setObject(NSObject* value, const NSString* key);
    void setInteger(NSInteger value, const NSString* key);
    void setFloat(float value, const NSString* key);
    void setBool(bool value, const NSString* key);

    NSString* deviceID() const { return identifier.get(); }
    NSDictionary* options() const { return entries.get(); }
    NSRef<NSString> description() const override;
    // Entries read by key (null when absent), for observers.
    NSRef<NSObject> valueForKey(const NSString* key) const override;

protected:
    // Entries whose change leaves "isDefault" as it is: "isDefault" itself here.
    virtual bool keepsDefaultMark(const NSString* key) const;

private:
    NSRef<NSString> identifier;
    NSRef<NSMutableDictionary> entries;
};

// The defaults the capture library registers.
class PELMCAPTURE_API CPreferences {
public:
    // "ImportViewZoom" 0.5, "ImportViewMode" 1; made once and kept.
    static NSDictionary* defaultValues();
    // Registers them with the user defaults and as the shared controller's initial values (done
    // when the library loads; again after the user defaults were reset).
    static void registerDefaultValues();
};
