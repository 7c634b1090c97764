// User defaults over the settings store, and the settings bound to them.
//
// Each value is kept in the user store below the section "com.zarvo.Pelmark" as "number:<n>" or
// "string:<text>"; a text without either prefix (edited by hand) counts as a text.
#include "Wemu/SetupBaseAutoSync.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "PObj/Setup.h"

namespace PObj {

// The companion of a setting: its binding to the stored value, with the value last seen.
class CSetupBaseWrapper {
public:
    CSetupBaseWrapper(CSetupBaseAutoSync* owner, const CUnicodeString& name)
        : owner(owner), name(name), kind(UserDefaults::K_None)
    {
    }
    CSetupBaseAutoSync* owner;
    CUnicodeString name;
    // The "syncValue": what the setting last saw of the store.
    UserDefaults::TKind kind;
    CUnicodeString text;
};

}  // namespace PObj

namespace {

const wchar_t* const Domain = L"com.zarvo.Pelmark";
const wchar_t* const NumberPrefix = L"number:";
const wchar_t* const StringPrefix = L"string:";

struct CBindings {
    std::recursive_mutex lock;
    std::vector<PObj::CSetupBaseWrapper*> wrappers;
    uint64_t seenStamp = 0;
};
CBindings& Bindings()
{
    static CBindings* bindings = new CBindings;
    return *bindings;
}

bool StartsWith(const PObj::CUnicodeString& text, const wchar_t* prefix)
{
    int n = static_cast<int>(wcslen(prefix));
    return text.Length() >= n && wcsncmp(text.Ptr(), prefix, static_cast<size_t>(n)) == 0;
}

bool ParseNumber(const PObj::CUnicodeString& text, double& value)
{
    return PObj::Value(text, value) && value == value;
}

// Synchronises every setting of the name whose last seen value differs from the stored one (every
// setting when the name is empty).
int Notify(const PObj::CUnicodeString& name)
{
    CBindings& bindings = Bindings();
    std::lock_guard<std::recursive_mutex> guard(bindings.lock);
    std::vector<PObj::CSetupBaseWrapper*> due;
    for (PObj::CSetupBaseWrapper* wrapper : bindings.wrappers) {
        if (!name.IsEmpty() && wrapper->name != name)
            continue;
        PObj::CUnicodeString text;
        UserDefaults::TKind kind = UserDefaults::Get(wrapper->name, text);
        if (kind == wrapper->kind && text == wrapper->text)
            continue;
        wrapper->kind = kind;
        wrapper->text = text;
        due.push_back(wrapper);
    }
    int count = 0;
    for (PObj::CSetupBaseWrapper* wrapper : due) {
        // A setting destroyed by an earlier owner's synchronisation is gone from the list.
        if (std::find(bindings.wrappers.begin(), bindings.wrappers.end(), wrapper) == bindings.wrappers.end())
            continue;
        wrapper->owner->Synchronize();
        count++;
    }
    return count;
}

// Writes (or with remove, deletes) a value and synchronises its settings; when another process had
// changed the store since it was last looked at, every setting is looked at.
void Store(const PObj::CUnicodeString& name, const PObj::CUnicodeString& text, bool remove = false)
{
    CBindings& bindings = Bindings();
    std::lock_guard<std::recursive_mutex> guard(bindings.lock);
    bool outsideChange = PObj::GetSetupStoreStamp(false) != bindings.seenStamp;
    if (remove)
        PObj::DeleteSetupValue(false, Domain, name);
    else
        PObj::WriteSetupValue(false, Domain, name, text);
    bindings.seenStamp = PObj::GetSetupStoreStamp(false);
    Notify(outsideChange ? PObj::CUnicodeString() : name);
}

}  // namespace

namespace UserDefaults {

TKind Get(const PObj::CUnicodeString& name, PObj::CUnicodeString& text)
{
    PObj::CUnicodeString stored;
    text.Empty();
    if (!PObj::ReadSetupValue(false, Domain, name, stored))
        return K_None;
    double number = 0;
    if (StartsWith(stored, NumberPrefix)) {
        text = stored.Mid(static_cast<int>(wcslen(NumberPrefix)));
        if (ParseNumber(text, number))
            return K_Number;
        return K_String;
    }
    text = StartsWith(stored, StringPrefix) ? stored.Mid(static_cast<int>(wcslen(StringPrefix))) : stored;
    return K_String;
}

void SetNumber(const PObj::CUnicodeString& name, double value)
{
    Store(name, NumberPrefix + PObj::UnicodeStr(value));
}

void SetString(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value)
{
    Store(name, StringPrefix + value);
}

void Remove(const PObj::CUnicodeString& name)
{
    Store(name, PObj::CUnicodeString(), true);
}

int Synchronize()
{
    CBindings& bindings = Bindings();
    std::lock_guard<std::recursive_mutex> guard(bindings.lock);
    uint64_t stamp = PObj::GetSetupStoreStamp(false);
    if (stamp == bindings.seenStamp)
        return 0;
    bindings.seenStamp = stamp;
    return Notify(PObj::CUnicodeString());
}

}  // namespace UserDefaults

namespace PObj {

CSetupBaseAutoSync::CSetupBaseAutoSync(const CUnicodeString& section, const CUnicodeString& valueName)
    : section(section), valueName(valueName), lastError(false), companion(new CSetupBaseWrapper(this, valueName))
{
    CBindings& bindings = Bindings();
    std::lock_guard<std::recursive_mutex> guard(bindings.lock);
    if (bindings.wrappers.empty())
        bindings.seenStamp = GetSetupStoreStamp(false);
    bindings.wrappers.push_back(companion);
}

CSetupBaseAutoSync::~CSetupBaseAutoSync()
{
    CBindings& bindings = Bindings();
    {
        std::lock_guard<std::recursive_mutex> guard(bindings.lock);
        bindings.wrappers.erase(std::remove(bindings.wrappers.begin(), bindings.wrappers.end(), companion),
                                bindings.wrappers.end());
    }
    delete companion;
}

void CSetupBaseAutoSync::initFor(bool number)
{
    CUnicodeString text;
    UserDefaults::TKind kind = UserDefaults::Get(valueName, text);
    double value = 0;
    bool isNumber = kind == UserDefaults::K_Number || (kind == UserDefaults::K_String && ParseNumber(text, value));
    lastError = kind == UserDefaults::K_None || (number ? !isNumber : kind != UserDefaults::K_String);
    companion->kind = kind;
    companion->text = text;
}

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

int CSetupBaseAutoSync::GetInt()
{
    lastError = false;
    CUnicodeString text;
    double value = 0;
    if (UserDefaults::Get(valueName, text) == UserDefaults::K_None || !ParseNumber(text, value) ||
        value < -2147483648.0 || value > 2147483647.0) {
        lastError = true;
        return -1;
    }
    return static_cast<int>(value);
}

bool CSetupBaseAutoSync::GetBool()
{
    lastError = false;
    CUnicodeString text;
    double value = 0;
    if (UserDefaults::Get(valueName, text) == UserDefaults::K_None || !ParseNumber(text, value)) {
        lastError = true;
        return false;
    }
    return value != 0;
}

void CSetupBaseAutoSync::SetInt(int value)
{
    UserDefaults::SetNumber(valueName, value);
}

void CSetupBaseAutoSync::SetBool(bool value)
{
    UserDefaults::SetNumber(valueName, value ? 1 : 0);
}

CUnicodeString CSetupBaseAutoSync::GetString()
{
    lastError = false;
    CUnicodeString text;
    if (UserDefaults::Get(valueName, text) != UserDefaults::K_String) {
        lastError = true;
        return CUnicodeString();
    }
    return text;
}

void CSetupBaseAutoSync::SetString(const CUnicodeString& value)
{
    UserDefaults::SetString(valueName, value);
}

void CSetupBaseAutoSync::SetCallback(const TCallback& function)
{
    callback = function;
    Synchronize();
}

void CSetupBaseAutoSync::Callback()
{
    if (callback)
        callback(valueName);
}

}  // namespace PObj
