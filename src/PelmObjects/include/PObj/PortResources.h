// Win32-named resource calls of the port layer, and the core's search for the module that holds
// a resource.
//
// A Linux module has no resource section: a module hands the data it embeds to the port layer
// (PortLayer::AddResourceW, usually from a static initialiser), and the resource calls find it
// there by module, type and name. Types and names are texts, or numbers below 65536 passed as
// pointer values (as MAKEINTRESOURCE does); texts compare without regard to letter case.
#pragma once

#include "PObj/Core.h"

typedef void* HRSRC;
typedef void* HGLOBAL;

enum : DWORD {
    ERROR_RESOURCE_DATA_NOT_FOUND = 1812,
    ERROR_RESOURCE_TYPE_NOT_FOUND = 1813,
    ERROR_RESOURCE_NAME_NOT_FOUND = 1814,
};

extern "C++" {
// The resource of a module (null: the main program); null with 1813 or 1814 when it is missing.
POBJ_API HRSRC FindResourceW(HMODULE module, const wchar_t* name, const wchar_t* type);
POBJ_API DWORD SizeofResource(HMODULE module, HRSRC resource);
POBJ_API HGLOBAL WinLoadResourceW(HMODULE module, HRSRC resource);
// The data of a loaded resource; it stays valid while the module's resources are registered.
POBJ_API void* LockResource(HGLOBAL loaded);
POBJ_API BOOL FreeResource(HGLOBAL loaded);
}

namespace PortLayer {
// Registers a copy of the data as the resource of that type and name of the module; a later call
// for the same resource replaces it.
POBJ_API void AddResourceW(HMODULE module, const wchar_t* type, const wchar_t* name, const void* data, DWORD size);
// Forgets every resource of the module.
POBJ_API void DeleteResources(HMODULE module);
}  // namespace PortLayer

namespace PObj {
// The first module, in the order their resources were registered, that holds the resource; null
// with the last error 1814 when none does.
POBJ_API HMODULE FindResourceW(const wchar_t* name, const wchar_t* type);

namespace FileSystem {
// The path of a loaded module (null: the main program); empty, with the last error set, for a
// handle the loader does not know.
POBJ_API CUnicodeString GetModuleFileNameW(HMODULE module);
}  // namespace FileSystem
}  // namespace PObj
