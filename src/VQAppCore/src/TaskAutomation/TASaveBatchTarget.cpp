// Where a saved copy of the document folder goes.
#include <string>

#include "PObj/Base.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PObj/TempFile.h"
#include "PObj/Time.h"
#include "VQAppCore/TASaveOperations.h"

namespace {

PObj::CUnicodeString withoutTrailingSeparators(const PObj::CUnicodeString& path)
{
    std::wstring text(path.Ptr(), static_cast<size_t>(path.Length()));
    while (text.size() > 1 && (text.back() == L'/' || text.back() == L'\\'))
        text.pop_back();
    return PObj::CUnicodeString(text.c_str());
}

}  // namespace

void CheckSaveFolderExistOrCreate(const PObj::CUnicodeString& folder)
{
    const PObj::CUnicodeString path = withoutTrailingSeparators(folder);
    if (path.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (PObj::FileSystem::AccessDir(path))
        return;
    const PObj::CUnicodeString parent = withoutTrailingSeparators(PObj::FileSystem::GetPath(path));
    if (!parent.IsEmpty() && parent != path)
        CheckSaveFolderExistOrCreate(parent);
    PObj::FileSystem::MakeDir(path);
}

PObj::CUnicodeString PrepareSaveBatchTarget(const TA::CSaveBatchOperationSettings& settings,
                                            const PObj::CUnicodeString& batchName)
{
    const PObj::CUnicodeString batchPath = withoutTrailingSeparators(settings.batchPath);
    PObj::CUnicodeString target;
    if (settings.isBatchNameIncluded) {
        const PObj::CUnicodeString last = PObj::FileSystem::GetNameExt(batchPath);
        if (batchPath.IsEmpty() || last.IsEmpty()) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        const PObj::CUnicodeString name =
            last + PObj::CTime::GetCurrentTime().UnicodeFormat(L" %d.%m.%Y %H-%M-%S");
        const PObj::CUnicodeString parent = withoutTrailingSeparators(PObj::FileSystem::GetPath(batchPath));
        if (!parent.IsEmpty())
            CheckSaveFolderExistOrCreate(parent);
        target = parent.IsEmpty() ? name : PObj::FileSystem::Merge(parent, name);
    } else {
        CheckSaveFolderExistOrCreate(batchPath);
        target = PObj::FileSystem::Merge(batchPath, batchName);
    }
    if (PObj::FileSystem::AccessDir(target)) {
        const PObj::CUnicodeString last = PObj::FileSystem::GetNameExt(target);
        const PObj::CUnicodeString parent = withoutTrailingSeparators(PObj::FileSystem::GetPath(target));
        const PObj::CUnicodeString folder = PObj::TempFile::NewDirInDir(parent, L"batch");
        target = PObj::FileSystem::Merge(folder, last);
    }
    return target;
}
