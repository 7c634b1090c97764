// Settings kept in the user defaults that follow changes of the stored value.
//
// The user defaults are the application's values stored under a name, each a number or a text, in
// the user's settings store (the domain "com.zarvo.Pelmark"). Every setting is bound to the stored
// value of its name: when the value changes, through any setting or UserDefaults call of this
// process (at once) or in another process (at the next UserDefaults::Synchronize), the setting's
// Synchronize runs. Settings and user defaults belong to the main thread.
#pragma once

#include <functional>

#include "PObj/Strings.h"
#include "Wemu/WemuBase.h"

namespace PObj {

class CSetupBaseWrapper;

class WEMU_API CSetupBaseAutoSync {
public:
    typedef std::function<void(const CUnicodeString& valueName)> TCallback;

    CSetupBaseAutoSync(const CUnicodeString& section, const CUnicodeString& valueName);
    virtual CUnicodeString GetDefaultString() const = 0;
    // Reads the stored value again (the derived setting's own work).
    virtual void Synchronize() = 0;
    virtual ~CSetupBaseAutoSync();
    CSetupBaseAutoSync(const CSetupBaseAutoSync&) = delete;
    CSetupBaseAutoSync& operator=(const CSetupBaseAutoSync&) = delete;

    const CUnicodeString& GetSection() const { return section; }
    const CUnicodeString& GetValueName() const { return valueName; }

    // Read the stored value; a missing value, or one of the wrong kind, sets the error flag.
    void InitForInt();
    void InitForBool();
    void InitForDouble();
    void InitForString();

    // The stored number as int (-1 and the error flag when there is none or it is no number).
    int GetInt();
    // The stored number as bool (false and the error flag when there is none or it is no number).
    bool GetBool();
    void SetInt(int value);
    void SetBool(bool value);
    // The stored text (empty and the error flag when the stored value is not a text).
    CUnicodeString GetString();
    void SetString(const CUnicodeString& value);
    // The error flag of the last read.
    bool CheckLastError() const { return lastError; }

    // Stores the function called with the value name after each synchronisation, then synchronises.
    void SetCallback(const TCallback& function);
    void Callback();

private:
    void initFor(bool number);

    CUnicodeString section;
    CUnicodeString valueName;
    TCallback callback;
    bool lastError;
    CSetupBaseWrapper* companion;
};

}  // namespace PObj

namespace UserDefaults {

// The stored value of a name: none, a number or a text.
enum TKind { K_None, K_Number, K_String };
WEMU_API TKind Get(const PObj::CUnicodeString& name, PObj::CUnicodeString& text);
WEMU_API void SetNumber(const PObj::CUnicodeString& name, double value);
WEMU_API void SetString(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value);
WEMU_API void Remove(const PObj::CUnicodeString& name);
// Looks for changes another process made to the store and synchronises the settings whose value
// changed; answers how many were synchronised.
WEMU_API int Synchronize();

}  // namespace UserDefaults
