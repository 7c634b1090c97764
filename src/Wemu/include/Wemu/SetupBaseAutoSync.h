// Settings kept in the application's user defaults that follow every change of the stored value.
//
// A setting keeps its value in the standard user defaults (NSUserDefaults, persisted under
// $XDG_CONFIG_HOME/Pelmark/) under its value name, and binds a Cocoa companion to "values.<name>"
// of the shared user-defaults controller: a write by this setting, by another setting or control
// bound to the same key, or by anyone else in the process reaches the setting at once, on the
// writing thread, and the setting's Synchronize runs. Numbers (int, bool, double) are kept as
// numbers, texts as strings. Writes of other processes reach the setting at the next pass of the
// main run loop (the user defaults watch their file), or at UserDefaults::Synchronize.
#pragma once

#include <functional>

#include "PObj/Strings.h"
#include "Wemu/WemuBase.h"

namespace PObj {

class CSetupBaseWrapper;

class WEMU_API CSetupBaseAutoSync {
public:
    typedef std::function<void(const CUnicodeString& valueName)> TCallback;

    // Makes the Cocoa companion; it is bound at the first write of the value (InitFor...).
    CSetupBaseAutoSync(const CUnicodeString& section, const CUnicodeString& valueName);
    virtual CUnicodeString GetDefaultString() const = 0;
    // Reads the stored value again (the derived setting's own work).
    virtual void Synchronize() = 0;
    // Unbinds the companion: no later change reaches this setting.
    virtual ~CSetupBaseAutoSync();
    CSetupBaseAutoSync(const CSetupBaseAutoSync&) = delete;
    CSetupBaseAutoSync& operator=(const CSetupBaseAutoSync&) = delete;

    // The section is kept for the callers; the user defaults know the value name alone.
    const CUnicodeString& GetSection() const { return section; }
    const CUnicodeString& GetValueName() const { return valueName; }

    // Takes the stored value when it is of the kind (a number, or a text), else removes it and sets
    // the error flag; then binds the setting to the key.
    void InitForInt();
    void InitForBool();
    void InitForDouble();
    void InitForString();

    // The value as a number: a stored number, or a text read as one ("YES" 1, "NO" 0, "2.5" 2 as
    // int); -1 (false) and the error flag when there is no value.
    int GetInt();
    bool GetBool();
    void SetInt(const int& value);
    void SetBool(const bool& value);
    // The stored text; empty and the error flag when the value is not a text.
    CUnicodeString GetString();
    void SetString(const CUnicodeString& value);
    // The error flag of the last read.
    bool CheckLastError() const { return lastError; }

    // Stores the function called with the value name after each synchronisation, then synchronises.
    void SetCallback(const TCallback& function);
    void Callback();

private:
    friend class CSetupBaseWrapper;
    void initFor(bool number);

    CSetupBaseWrapper* wrapper;
    CUnicodeString section;
    CUnicodeString valueName;
    bool lastError;
    TCallback callback;
};

}  // namespace PObj

// Plain access to the values of the user defaults, for code that has no setting object. Each write
// reaches the settings bound to the name at once.
namespace UserDefaults {

// The stored value of a name: none, a number or a text (a number comes as its decimal text).
enum TKind { K_None, K_Number, K_String };
WEMU_API TKind Get(const PObj::CUnicodeString& name, PObj::CUnicodeString& text);
// Integral values are kept as integers, others as doubles.
WEMU_API void SetNumber(const PObj::CUnicodeString& name, double value);
WEMU_API void SetString(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value);
WEMU_API void Remove(const PObj::CUnicodeString& name);
// Reads the stored file again, for the changes other processes made, and synchronises the settings
// whose value changed (in the order they were made); answers how many were synchronised.
WEMU_API int Synchronize();

}  // namespace UserDefaults
