// The watcher of a document-folder copy.
#include "VQAppCore/FileOperationsCallback.h"

#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PObj/PortFileFind.h"
#include "PObj/PortLayer.h"
#include "PObj/TempFile.h"

CFileOperationsCallback::CFileOperationsCallback(ISimpleProgressDialog* dialog, const PObj::CUnicodeString& sourceRoot) :
    sourceRoot(sourceRoot), dialog(dialog), filesCount(0), copiedCount(0)
{
    if (!dialog)
        POBJ_INTERNAL_ERROR();
}

bool CFileOperationsCallback::GetFilesCount()
{
    if (PObj::FileSystem::IsVirtualObject(sourceRoot))
        POBJ_INTERNAL_ERROR();
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(PObj::FileSystem::Merge(sourceRoot, L"*.*").Ptr(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        if (error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND) {
            filesCount = 0;
            return true;
        }
        PObj::ThrowFileException(static_cast<int>(error), sourceRoot);
    }
    int count = 0;
    for (;;) {
        PObj::CUnicodeString name(data.cFileName);
        if (name != L"." && name != L"..") {
            count++;
            if (count % 10 == 0 && !dialog->ProcessMessages()) {
                FindClose(find);
                return false;
            }
        }
        if (!FindNextFileW(find, &data)) {
            DWORD error = GetLastError();
            if (error != ERROR_SUCCESS && error != ERROR_NO_MORE_FILES && error != ERROR_FILE_NOT_FOUND) {
                FindClose(find);
                PObj::ThrowFileException(static_cast<int>(error), sourceRoot);
            }
            break;
        }
    }
    if (!FindClose(find))
        PObj::ThrowFileException(static_cast<int>(GetLastError()), sourceRoot);
    filesCount = count;
    return true;
}

bool CFileOperationsCallback::progress(const PObj::CUnicodeString& sourcePath)
{
    if (!dialog->ProcessMessages())
        return false;
    if (filesCount != 0) {
        PObj::CUnicodeString parent = PObj::FileSystem::CombinePath(sourcePath, L"..");
        if (parent == PObj::FileSystem::CombinePath(PObj::CUnicodeString(), sourceRoot)) {
            copiedCount++;
            dialog->SetPercentage(copiedCount * 100 / filesCount);
        }
    }
    return true;
}

void CFileOperationsCallback::makeWritable(const PObj::CUnicodeString& path)
{
    DWORD attributes = GetFileAttributesW(path.Ptr());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path.Ptr(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
}

bool CFileOperationsCallback::OnFileCopied(const PObj::CUnicodeString& sourcePath, const PObj::CUnicodeString& targetPath)
{
    if (!progress(sourcePath))
        return false;
    makeWritable(targetPath);
    return true;
}

bool CFileOperationsCallback::OnFolderCopied(const PObj::CUnicodeString& sourceFolder,
                                             const PObj::CUnicodeString& targetFolder)
{
    if (!progress(sourceFolder))
        return false;
    makeWritable(targetFolder);
    return true;
}

bool CFileOperationsCallback::IsDirAccepted(const PObj::CUnicodeString& /*folder*/) const
{
    if (!dialog->ProcessMessages())
        PObj::ThrowUserException();
    return true;
}
