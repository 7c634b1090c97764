// Settings bound to the user defaults through their Cocoa companion, and plain access to the values.
#include "Wemu/SetupBaseAutoSync.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <mutex>
#include <vector>

#include "Cocoa/NSException.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/Object.h"

namespace {

// Each setting owns a Cocoa wrapper that caches the value, writes it through to the user defaults
// and binds itself to the same key. A write goes from the setters through setValue to the
// defaults. A change made elsewhere comes back as the key "syncValue", which refreshes the cache
// and calls Synchronize on the setting. The getters read the cache alone and report a missing or
// unfitting value in lastError, so one of the InitFor methods has to load the stored value first.
// The UserDefaults functions work on the store directly, and their Synchronize finds the settings
// through a mutex-guarded list of live ones.
NSRef<NSString> ToNSString(const PObj::CUnicodeString& text)
{
    return NSString::stringWithUnicodeString(text);
}

// The shared controller publishes each default under its "values" object, so a setting named
// "Volume" is bound to "values.Volume".
NSRef<NSString> ValuesKeyPath(const NSString* name)
{
    return NSStr("values.")->stringByAppendingString(name);
}

// A text read as a number: "YES" and "NO" as booleans, any other text by its leading number, kept
// as an integer when it is one (so a text that is no number gives 0). Null for anything else.
NSRef<NSNumber> NumberOfObject(const NSObject* object)
{
    // A null object fails the cast as well, so it ends here like any object that is not text.
    const auto* text = dynamic_cast<const NSString*>(object);
    if (!text)
        return nullptr;
    if (text->isEqualToString(NSStr("YES")))
        return NSNumber::numberWithBool(true);
    if (text->isEqualToString(NSStr("NO")))
        return NSNumber::numberWithBool(false);
    const float value = text->floatValue();
    // The range is tested before the cast because converting a float outside int's range is
    // undefined. The upper bound is exclusive, since 2147483648 is one more than the largest int.
    // "12" passes and becomes the integer 12, while "2.5" differs from its truncated 2 and stays a
    // float.
    if (std::isfinite(value) && value >= -2147483648.0f && value < 2147483648.0f &&
        value == static_cast<float>(static_cast<int>(value)))
        return NSNumber::numberWithInt(static_cast<int>(value));
    return NSNumber::numberWithFloat(value);
}

// The settings alive, in the order they were made.
struct CSettingsList {
    std::mutex mutex;
    std::vector<PObj::CSetupBaseAutoSync*> settings;
};
// The first call builds the list, which C++ guards between threads. The vector has no such
// protection, so callers hold the list's mutex while they touch it.
CSettingsList& Settings()
{
    static CSettingsList* list = new CSettingsList;  // settings may outlive static destruction order
    return *list;
}

}  // namespace

namespace PObj {

// The Cocoa side of a setting: its value as last written or observed, and its binding to the key
// "values.<name>" of the shared user-defaults controller.
class CSetupBaseWrapper : public NSObject {
    NS_DECLARE_CLASS(CSetupBaseWrapper)

    CSetupBaseWrapper() = default;
    // The name is taken once, so the setting's value name must already be initialised when the
    // wrapper is made.
    explicit CSetupBaseWrapper(CSetupBaseAutoSync* setup) : setup(setup), name(ToNSString(setup->GetValueName())) {}
    ~CSetupBaseWrapper() override { unbind(); }

    // The caller receives a counted reference. The setting's constructor detaches it into a raw
    // pointer, and its destructor gives it back.
    static NSRef<CSetupBaseWrapper> setupBaseWrapper(CSetupBaseAutoSync* setup)
    {
        if (!setup) {
            POBJ_INTERNAL_ERROR();
            return nullptr;
        }
        return NSMake<CSetupBaseWrapper>(setup);
    }

    NSString* valueName() const { return name.get(); }
    // The reference is taken under the lock, so the caller's object stays alive even if another
    // thread replaces the value right afterwards.
    NSRef<NSObject> value() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return current;
    }

    // Keeps the value, stores it in the user defaults (null removes the key) and binds.
    void setValue(NSObject* object)
    {
        // The cache is replaced before the defaults are written, so whatever the write sets off
        // already reads the new value.
        replace(object);
        // Without a name there is no key: the value is then kept in memory only, and bind returns
        // early too.
        if (name)
            NSUserDefaults::standardUserDefaults()->setObject(object, name);
        bind();
    }

    // The binding's answer to a change of the stored value: keep it and let the setting read it.
    void setSyncValue(NSObject* object)
    {
        willChangeValueForKey(NSStr("value"));
        {
            std::lock_guard<std::mutex> lock(mutex);
            current = NSRef<NSObject>::retain(object);
        }
        // The lock has been released by now. It is not recursive, and a setting that reads its
        // value here takes it again through value(). The pointer is null once the setting has
        // detached.
        if (CSetupBaseAutoSync* owner = setup)
            owner->Synchronize();
        didChangeValueForKey(NSStr("value"));
    }

    // It can be called at every write, since an existing binding makes it return at once.
    void bind()
    {
        if (binded || !name)
            return;
        NSRef<NSMutableDictionary> options = NSMutableDictionary::dictionary();
        options->setObject(NSNumber::numberWithBool(true), NSContinuouslyUpdatesValueBindingOption);
        try {
            NSObject::bind(NSStr("syncValue"), NSUserDefaultsController::sharedUserDefaultsController(),
                           ValuesKeyPath(name), options);
            // The flag is set only after the call has returned, so an exception leaves it false
            // and the next setValue tries again.
            binded = true;
        } catch (const NSException& e) {
            // Tried again at the next write.
            fprintf(stderr, "Couldnt bind setup value: %s\n", e.description()->UTF8String());
        }
    }

    void unbind()
    {
        if (!binded)
            return;
        // The flag is cleared first, so a nested call during the unbinding finds nothing left to
        // do.
        binded = false;
        NSObject::unbind(NSStr("syncValue"));
    }

    // The setting goes away: nothing reaches it any more.
    void detach()
    {
        // The binding is cut while the setting is still reachable, and only then is the pointer
        // dropped. A wrapper that someone else still holds lives on without a setting.
        unbind();
        setup = nullptr;
    }

    NSRef<NSObject> valueForKey(const NSString* key) const override
    {
        if (key && (key->isEqualToString(NSStr("value")) || key->isEqualToString(NSStr("syncValue"))))
            return value();
        if (key && key->isEqualToString(NSStr("valueName")))
            return name;
        return NSObject::valueForKey(key);
    }
    // The two keys share one value but differ in direction. "syncValue" brings a change in from
    // the defaults and is not written back, while "value" is a write that also stores and binds.
    void setValueForKey(NSObject* object, const NSString* key) override
    {
        if (key && key->isEqualToString(NSStr("syncValue")))
            setSyncValue(object);
        else if (key && key->isEqualToString(NSStr("value")))
            setValue(object);
        else
            NSObject::setValueForKey(object, key);
    }

private:
    // The notifications are sent outside the lock, because an observer may ask for the value at
    // once and would block on the mutex.
    void replace(NSObject* object)
    {
        willChangeValueForKey(NSStr("value"));
        {
            std::lock_guard<std::mutex> lock(mutex);
            current = NSRef<NSObject>::retain(object);
        }
        didChangeValueForKey(NSStr("value"));
    }

    // Guards current alone; the other members are used without it.
    mutable std::mutex mutex;
    NSRef<NSObject> current;
    // Not owned: the setting owns the wrapper, and detach clears this pointer before the setting
    // is gone.
    CSetupBaseAutoSync* setup = nullptr;
    NSRef<NSString> name;
    bool binded = false;
};

NS_IMPLEMENT_CLASS(CSetupBaseWrapper, NSObject)

CSetupBaseAutoSync::CSetupBaseAutoSync(const CUnicodeString& section, const CUnicodeString& valueName)
    : wrapper(nullptr), section(section), valueName(valueName), lastError(false)
{
    // This runs in the body because the wrapper asks for the value name, which the initialiser
    // list has set by then. The setting keeps the one reference that detach hands over.
    wrapper = CSetupBaseWrapper::setupBaseWrapper(this).detach();
    CSettingsList& list = Settings();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.settings.push_back(this);
}

// The setting leaves the list before its wrapper goes, so UserDefaults::Synchronize, which walks
// the list under the same mutex, no longer meets it.
CSetupBaseAutoSync::~CSetupBaseAutoSync()
{
    {
        CSettingsList& list = Settings();
        std::lock_guard<std::mutex> lock(list.mutex);
        list.settings.erase(std::remove(list.settings.begin(), list.settings.end(), this), list.settings.end());
    }
    if (wrapper) {
        wrapper->detach();
        wrapper->release();
    }
}

// Loads the stored value and accepts it only in the expected class. With a number wanted, a stored
// text "5" fails the cast: lastError is set, and the null passed to setValue removes the key. A
// missing key takes the same path. Either way setValue also creates the binding.
void CSetupBaseAutoSync::initFor(bool number)
{
    NSAutoreleasePool pool;
    NSRef<NSObject> stored = NSUserDefaults::standardUserDefaults()->objectForKey(wrapper->valueName());
    const bool fits = number ? dynamic_cast<NSNumber*>(stored.get()) != nullptr
                             : dynamic_cast<NSString*>(stored.get()) != nullptr;
    if (!fits) {
        lastError = true;
        stored.reset();
    }
    wrapper->setValue(stored.get());
}

// Integers, booleans and doubles are all held as NSNumber, so the three numeric forms share one
// check and differ only when read.
void CSetupBaseAutoSync::InitForInt()
{
    initFor(true);
}

void CSetupBaseAutoSync::InitForBool()
{
    initFor(true);
}

void CSetupBaseAutoSync::InitForDouble()
{
    initFor(true);
}

void CSetupBaseAutoSync::InitForString()
{
    initFor(false);
}

namespace {

// The value as a number, or null with the error flag set.
NSRef<NSNumber> NumberOf(const NSRef<NSObject>& value, bool& lastError)
{
    // The flag describes the latest read only, so a good read clears an earlier error.
    lastError = false;
    if (NSRef<NSNumber> number = NSDynamicCast<NSNumber>(value))
        return number;
    NSRef<NSNumber> converted = NumberOfObject(value.get());
    if (!converted)
        lastError = true;
    return converted;
}

}  // namespace

// Returns -1 when there is no number. A stored -1 looks the same, and lastError tells the two
// apart. The text "12.7" is read as a float and gives 12.
int CSetupBaseAutoSync::GetInt()
{
    NSRef<NSNumber> number = NumberOf(wrapper->value(), lastError);
    return number ? number->intValue() : -1;
}

bool CSetupBaseAutoSync::GetBool()
{
    NSRef<NSNumber> number = NumberOf(wrapper->value(), lastError);
    return number && number->boolValue();
}

void CSetupBaseAutoSync::SetInt(const int& value)
{
    wrapper->setValue(NSNumber::numberWithInt(value).get());
}

void CSetupBaseAutoSync::SetBool(const bool& value)
{
    wrapper->setValue(NSNumber::numberWithBool(value).get());
}

// Numbers are not turned into text here: a setting that holds one gives an empty string and sets
// lastError.
CUnicodeString CSetupBaseAutoSync::GetString()
{
    lastError = false;
    if (NSRef<NSString> text = NSDynamicCast<NSString>(wrapper->value()))
        return text->unicodeString();
    lastError = true;
    return CUnicodeString();
}

void CSetupBaseAutoSync::SetString(const CUnicodeString& value)
{
    wrapper->setValue(ToNSString(value).get());
}

void CSetupBaseAutoSync::SetCallback(const TCallback& function)
{
    // The function is stored before synchronizing, so the synchronization already finds the new
    // one.
    callback = function;
    Synchronize();
}

void CSetupBaseAutoSync::Callback()
{
    if (callback)
        callback(valueName);
}

}  // namespace PObj

namespace UserDefaults {

// The text is emptied first, so K_None comes with an empty string and not with what the caller had
// in it.
TKind Get(const PObj::CUnicodeString& name, PObj::CUnicodeString& text)
{
    text.Empty();
    NSRef<NSObject> value = NSUserDefaults::standardUserDefaults()->objectForKey(ToNSString(name));
    if (NSRef<NSNumber> number = NSDynamicCast<NSNumber>(value)) {
        text = number->description()->unicodeString();
        return K_Number;
    }
    if (NSRef<NSString> string = NSDynamicCast<NSString>(value)) {
        text = string->unicodeString();
        return K_String;
    }
    return K_None;
}

void SetNumber(const PObj::CUnicodeString& name, double value)
{
    // Whole values are stored as integers, so 3.0 is kept as 3 and 2.5 as a double. The limit lies
    // below 2 to the power 53, up to which a double holds every whole number exactly. NaN fails
    // the comparison and infinity the limit, so both stay doubles.
    NSRef<NSNumber> number = value == std::floor(value) && std::fabs(value) < 9.0e15
                                 ? NSNumber::numberWithLongLong(static_cast<long long>(value))
                                 : NSNumber::numberWithDouble(value);
    NSUserDefaults::standardUserDefaults()->setObject(number, ToNSString(name));
}

void SetString(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value)
{
    NSUserDefaults::standardUserDefaults()->setObject(ToNSString(value), ToNSString(name));
}

void Remove(const PObj::CUnicodeString& name)
{
    NSUserDefaults::standardUserDefaults()->removeObjectForKey(ToNSString(name));
}

// Takes the known values, resets the standard defaults, reads the values again and announces the
// names that differ. The result counts settings, not names.
int Synchronize()
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    struct CSeen {
        NSRef<NSString> name;
        NSRef<NSObject> value;
    };
    std::vector<CSeen> seen;
    {
        // The lock covers only the snapshot. The notifications below can run code that makes or
        // destroys settings, which needs this mutex.
        CSettingsList& list = Settings();
        std::lock_guard<std::mutex> lock(list.mutex);
        for (PObj::CSetupBaseAutoSync* setting : list.settings) {
            NSRef<NSString> name = ToNSString(setting->GetValueName());
            seen.push_back(CSeen{name, defaults->objectForKey(name)});
        }
    }
    NSUserDefaults::resetStandardUserDefaults();

    // The names whose value changed, in the order of their first setting, with their settings.
    std::vector<NSRef<NSString>> changed;
    int count = 0;
    for (const CSeen& s : seen) {
        NSRef<NSObject> now = defaults->objectForKey(s.name);
        // A key absent both before and after counts as unchanged, and one that has disappeared
        // counts as changed.
        const bool same = now ? now->isEqual(s.value.get()) : !s.value;
        if (same)
            continue;
        // Two settings with one name add 2 here, but the name is listed once and so announced
        // once.
        count++;
        if (std::none_of(changed.begin(), changed.end(),
                         [&](const NSRef<NSString>& n) { return n->isEqualToString(s.name); }))
            changed.push_back(s.name);
    }
    NSUserDefaultsController* controller = NSUserDefaultsController::sharedUserDefaultsController();
    for (const NSRef<NSString>& name : changed) {
        NSRef<NSString> path = ValuesKeyPath(name);
        // Nothing is assigned between the two calls, because the store has changed already. The
        // pair makes observers of the path, the settings' bindings among them, fetch the value
        // again.
        controller->willChangeValueForKey(path);
        controller->didChangeValueForKey(path);
    }
    return count;
}

}  // namespace UserDefaults
