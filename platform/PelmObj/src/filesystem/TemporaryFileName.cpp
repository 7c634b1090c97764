// Temporary files that live as long as their name object.
#include "PObj/TemporaryFileName.h"

#include "PObj/Object.h"
#include "PObj/TempFile.h"

namespace PObj {

CTemporaryFileName::CTemporaryFileName(const CUnicodeString& prefix)
    : name(TempFile::NewInDir(TempFile::GetTemporaryDir(), prefix, CUnicodeString()))
{
}

CTemporaryFileName::CTemporaryFileName(const CUnicodeString& folder, const CUnicodeString& prefix,
                                       const CUnicodeString& extension)
    : name(TempFile::NewInDir(folder, prefix, extension))
{
}

CTemporaryFileName::~CTemporaryFileName()
{
    try {
        Delete();
    } catch (CException* exception) {
        // A file that cannot be removed stays; a destructor raises nothing.
        delete exception;
    }
}

void CTemporaryFileName::Delete()
{
    if (!name.IsEmpty())
        TempFile::Delete(name);
}

}  // namespace PObj
