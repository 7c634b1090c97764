// A uniquely named scratch folder that is deleted with everything in it when the object ends.
#pragma once

#include "PObj/Strings.h"

class CTempFolder {
public:
    // Creates a folder named by a new random GUID ("{...}", followed by 1, 2, ... when that name
    // is taken) inside the parent folder, private to the user (mode 0700). The creation fails,
    // raising the file exception, rather than reuse anything that exists under the name.
    explicit CTempFolder(const PObj::CUnicodeString& parentFolder);
    // Deletes the folder tree; symbolic links inside are removed, never followed. Never raises: a
    // folder that cannot be deleted stays behind.
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const PObj::CUnicodeString& GetName() const { return name; }

private:
    PObj::CUnicodeString name;
};
