// The message system: message resource libraries of the interface language, the interface
// language itself and the port layer's string registration that the libraries fill at load.
//
// A message resource library is a shared library per component and interface language, named
// "lib" + component prefix + language number (or + "Res" for the language-neutral one). It exports
// GetResourceID, NumberOfMessages, GetMessageName and GetMessageSystemVersion and, when it loads,
// hands its texts to PortLayer::AddStringA under the ids GetResourceID gives for their names.
#pragma once

#include "PObj/Core.h"
#include "PObj/Object.h"

namespace PObj {

// The version every message resource library answers from GetMessageSystemVersion.
constexpr int MessageSystemVersion = 200;
// The id of the first message of a library; the others follow in the order of their names.
constexpr uint32_t FirstMessageId = 0x1000;

// Exports of a message resource library (C linkage).
typedef uint32_t (*TGetResourceID)(const wchar_t* name);
typedef int (*TNumberOfMessages)();
typedef const wchar_t* (*TGetMessageName)(int index);
typedef int (*TGetMessageSystemVersion)();

// --- the interface language -------------------------------------------------------------------
// Interface languages are numbered as the message resource libraries are: 0 English, 1 Russian,
// 2 German, 3 French, 4 Ukrainian, ... The languages offered follow the message resource libraries
// present: English and every n for which a registered prefix's folder holds "lib" + prefix + n +
// ".so", in ascending order; while no registered prefix has such a library, the suite's 25
// languages.
POBJ_API int GetCurrentLanguageCode();
// Sets the process's interface language; false, and nothing changes, for a language not offered.
POBJ_API bool SetCurrentLanguageCode(int code);
// The calling thread's language: its own when it set one, else the process's.
POBJ_API int GetCurrentThreadLanguageCode();
// Gives the calling thread a language of its own; -1 makes it follow the process's again. False,
// and nothing changes, for a language not offered.
POBJ_API bool SetCurrentThreadLanguageCode(int code);
// The position of the language in the table of interface languages, or -1.
POBJ_API int FindLanguageIndex(int code);
// Whether the language is offered.
POBJ_API bool IsLanguageSupported(int code);
// Whether texts of the language can be shown: it is offered and has a system language.
POBJ_API bool CanDisplayLanguage(int code);
// The number of interface languages offered, and the number of the one at a position of the table
// (position 0 is English); a position outside the table is an internal error and gives -1.
POBJ_API int NumberOfLanguages();
POBJ_API int GetLanguageCode(int index);

// --- where the texts come from ----------------------------------------------------------------
// Makes the libraries of a component findable: for interface language n, the file
// folder + "lib" + prefix + n + ".so", loaded when a text is first asked for in that language.
// A prefix registered twice for the same folder counts once.
POBJ_API void AddResourcePrefix(const CUnicodeString& folder, const CUnicodeString& prefix);
// Forgets a prefix in every folder and unloads its libraries; nothing for a prefix not registered.
POBJ_API void RemoveResourcePrefix(const CUnicodeString& prefix);
// Loads one message resource library by path (the language-neutral ones); its texts serve every
// interface language. False when it cannot be loaded or is no message library of this version.
POBJ_API bool AddResourceModule(const CUnicodeString& path);

// How many languages keep their component libraries loaded; when a text is asked for in one more,
// the libraries of the language used longest ago are unloaded. 0 (the start) keeps every language.
POBJ_API int GetMaxLanguagesCacheSize();
POBJ_API void SetMaxLanguagesCacheSize(int size);

// The text of a message id in the calling thread's language, or in a given one: first the
// component libraries of the language (in the order the prefixes were registered), then the added
// resource modules, then the English libraries. False when none of them has the id.
POBJ_API bool FindResourceMessageText(const CUnicodeString& id, CUnicodeString* text);
POBJ_API bool FindResourceMessageText(const CUnicodeString& id, int language, CUnicodeString* text);
// A message's text in a language (CMessage::Text is this in the thread's language): the libraries,
// then the English text the core registered, else the id.
POBJ_API CUnicodeString GetMessageText(const CMessage& message, int language);

// Lists of the messages known to the process (the ids of the loaded message libraries of the
// thread's language and of English, of the resource modules, the core's own and those asked for),
// written as a message table (UTF-8, 'ID "text"' lines sorted by id). SaveAllMessages lists each with
// its text in the thread's language; SaveUndefinedMessages those that no library of that language
// nor a resource module has, with their English text where there is one. A file that cannot be
// written raises the file exception.
POBJ_API void SaveAllMessages(const CUnicodeString& path);
POBJ_API void SaveUndefinedMessages(const CUnicodeString& path);

}  // namespace PObj

namespace PortLayer {
// The port layer's module table, with the path in UTF-8; also forgets the strings registered for
// an earlier module under the same handle.
POBJ_API void AddModuleA(HMODULE module, const char* path, bool failed);
// Registers the UTF-8 text of a string id of a module (a later call for the id replaces it).
POBJ_API void AddStringA(HMODULE module, DWORD id, const char* text);
// The text registered for the id of a module; false when the module is not (or no longer) in the
// module table or has no such string.
POBJ_API bool FindStringW(HMODULE module, DWORD id, PObj::CUnicodeString* text);
}  // namespace PortLayer
