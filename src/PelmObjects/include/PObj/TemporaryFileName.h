// A temporary file that lives as long as the object: made (empty, private to the user) by the
// constructor, removed by the destructor or by Delete.
#pragma once

#include "PObj/Strings.h"

namespace PObj {

class CTemporaryFileName {
public:
    // In the process's temporary folder, named by the prefix and a unique part.
    POBJ_API explicit CTemporaryFileName(const CUnicodeString& prefix);
    // In the folder; the extension (without its point) ends the name when it is not empty. A folder
    // that does not exist or cannot take the file is a check error.
    POBJ_API CTemporaryFileName(const CUnicodeString& folder, const CUnicodeString& prefix,
                                const CUnicodeString& extension = CUnicodeString());
    POBJ_API ~CTemporaryFileName();
    CTemporaryFileName(const CTemporaryFileName&) = delete;
    CTemporaryFileName& operator=(const CTemporaryFileName&) = delete;

    // The full path of the file.
    const CUnicodeString& Name() const { return name; }
    // Removes the file now; the name stays. A file already gone is no error.
    POBJ_API void Delete();

private:
    CUnicodeString name;
};

}  // namespace PObj
