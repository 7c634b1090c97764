// The watcher of a document-folder copy: counts the entries directly inside the source folder,
// advances the progress dialog as each of them is copied, lets the user cancel through the dialog,
// and makes every copied file and folder writable.
#pragma once

#include "PObj/FileShare.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Cocoa/UICallback.h"
#include "Toolset/FileSystem/FileSystemEx.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CFileOperationsCallback : public FileSystemEx::ICopyTreeExCallback,
                                              public PObj::FileSystem::IGetFilesInDirExCallback {
public:
    CFileOperationsCallback(ISimpleProgressDialog* dialog, const PObj::CUnicodeString& sourceRoot);

    // Counts the entries directly inside the source folder; false when the user cancelled meanwhile.
    bool GetFilesCount();
    int FilesCount() const { return filesCount; }

    bool OnFileCopied(const PObj::CUnicodeString& sourcePath, const PObj::CUnicodeString& targetPath) override;
    bool OnFolderCopied(const PObj::CUnicodeString& sourceFolder, const PObj::CUnicodeString& targetFolder) override;
    // Raises the user exception when the user cancelled.
    bool IsDirAccepted(const PObj::CUnicodeString& folder) const override;

private:
    bool progress(const PObj::CUnicodeString& sourcePath);
    static void makeWritable(const PObj::CUnicodeString& path);

    PObj::CUnicodeString sourceRoot;
    PObj::CPtr<ISimpleProgressDialog> dialog;
    int filesCount;
    int copiedCount;
};
