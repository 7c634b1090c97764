// What every send-to destination shares: the work folder and its file names, the recognised-pages
// test, the registry-style application lookups, the desktop's default applications and the
// module's messages.
#pragma once

#include <string>

#include "Engine/Batch.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

namespace SendOutMessages {
extern const PObj::CError ERR_ST_SEND_TARGET_NOT_AVAILABLE;
extern const PObj::CError ERR_ST_SENDING_TO_ACROBAT;
extern const PObj::CError ERR_ST_SENDING_TO_BROWSER;
extern const PObj::CError ERR_ST_EXECUTE_OPEN_OFFICE;
// The text of a message id of this library.
PELM_EXPORT PObj::CUnicodeString Text(const wchar_t* id);
}  // namespace SendOutMessages

namespace SendTo {

PELM_EXPORT void SetSendToWorkFolder(const PObj::CUnicodeString& folder);
PELM_EXPORT PObj::CUnicodeString GetSendToWorkFolder();
// A new file of the work folder ending in the extension (with its point). The name is reserved:
// the file is made, empty, so that no other process can take the name.
PELM_EXPORT PObj::CUnicodeString NewFileInSendToWorkFolder(const PObj::CUnicodeString& extension);
// The path for the name in the work folder: the name reduced to one plain file-name component,
// without the extension when it already ends in it. An existing regular file of the user under
// that name is removed; anything else there (a folder, a link, a file that stays) numbers the name
// (Report0.pdf, Report1.pdf, ...).
PELM_EXPORT PObj::CUnicodeString NewFileInSendToWorkFolder(const PObj::CUnicodeString& name, const PObj::CUnicodeString& extension);

// Every page has its recognised and its document-structure event; a null page is an internal error.
PELM_EXPORT bool IsAllPagesRecognized(const CBatchPagesArray& pages);

// Registry-style lookups of an application class name in the settings store.
PELM_EXPORT PObj::CUnicodeString GetApplicationVersion(const PObj::CUnicodeString& className);
PELM_EXPORT int GetApplicationVersionNumber(const PObj::CUnicodeString& className);
PELM_EXPORT PObj::CUnicodeString GetApplicationPath(const PObj::CUnicodeString& className);
// A string value of the settings store (type: PObj::TSetupType); empty when absent.
PELM_EXPORT PObj::CUnicodeString ReadSetting(const PObj::CUnicodeString& key, const PObj::CUnicodeString& value, int type);
PELM_EXPORT bool FileExists(const PObj::CUnicodeString& path);

// Opens the file through the shell call of the Windows API layer; true when it was started.
PELM_EXPORT bool ExecuteApplication(HWND window, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                        const wchar_t* directory, int show);
// Whether the desktop names a default application for files with the extension (".pdf").
PELM_EXPORT bool HasDesktopApplicationFor(const PObj::CUnicodeString& extension);
// Opens an existing regular file with the desktop's default application for its type; true when
// that application was started.
PELM_EXPORT bool OpenWithDesktopApplication(const PObj::CUnicodeString& file);

PELM_EXPORT std::string Utf8(const PObj::CUnicodeString& text);
PELM_EXPORT PObj::CUnicodeString FromUtf8(const std::string& text);

}  // namespace SendTo
