// The process environment and the names of its user and machine.
#pragma once

#include "PObj/Strings.h"

namespace PObj {

// The text with every %name% of a set variable (also one set to the empty value) replaced by its
// value; a reference to a variable that is not set, or with an empty name ("%%"), stays as it
// stands. Scanning goes on behind the closing '%', which never opens a reference of its own, and
// values are not expanded again: "%x%y%" with x unset stays "%x%y%" even when y is set.
POBJ_API CUnicodeString ExpandEnvironmentStringsW(const CUnicodeString& text);

// The login name of the user who runs the process; the user id in decimal when the system knows no
// name for it.
POBJ_API CUnicodeString GetUserNameW();
// The host name of the machine.
POBJ_API CUnicodeString GetComputerNameW();
// Sets the variable of the process; a null value removes it. False (and the last error) for a name
// that is empty or holds '='.
POBJ_API bool SetEnvironmentVariable(const wchar_t* name, const wchar_t* value);
// The value of the variable; the empty text when it is not set.
POBJ_API CUnicodeString GetEnvironmentVariableW(const wchar_t* name);

}  // namespace PObj
