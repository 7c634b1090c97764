// Modules loaded on first use: the core knows, per class name, the module file that provides the
// class, and creating an object of such a name loads that module first.
#pragma once

#include <string>
#include <vector>

#include "PObj/Strings.h"

namespace PObj {

// Registers a class name as provided by a module that is loaded when the name is first created. A
// later registration of the same name replaces the module path.
POBJ_API void RegisterDelayLoadedObjectModule(const CUnicodeString& className, const CUnicodeString& modulePath);
// The module registered for a class name; false (the path untouched) when the name is not delay-loaded.
POBJ_API bool GetDelayLoadedObjectModule(const CUnicodeString& className, CUnicodeString& modulePath);
// Every delay-loaded class name, in name order.
POBJ_API std::vector<std::wstring> GetDelayLoadedClassNames();

// Loads a module and keeps it loaded for the life of the process; a module loaded before gives its
// handle again. A module that cannot be loaded raises CFileException with ERROR_MOD_NOT_FOUND, one
// whose start-up refuses to attach is unloaded again and raises CFileException with
// ERROR_DLL_INIT_FAILED, both with the module path.
POBJ_API HMODULE LoadModule(const CUnicodeString& modulePath);

// For the class registry: when the name is delay-loaded, loads its module and answers true; answers
// false for other names. Loading errors pass to the caller.
POBJ_API bool LoadDelayLoadedObjectModule(const CUnicodeString& className);

}  // namespace PObj
