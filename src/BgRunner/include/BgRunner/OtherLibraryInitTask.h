// The task that prepares a worker for the tasks of another module: delay-load profiles,
// libraries, message resources and prefixes, the application's language and an optional further
// task.
#pragma once

#include "BgRunner/GenericTask.h"
#include "PObj/Array.h"
#include "PObj/DynamicBitSet.h"
#include "Toolset/Objects/BufferedObject.h"

// Gathers in the application what a worker needs before it can run another module's tasks, and
// carries it there as an ordinary background task. The setters fill the lists, Serialize moves
// them into the worker's copy, and Execute works from that copy. The setters therefore have to run
// before the task is serialised; a later change stays in the application.
inline constexpr const wchar_t* OtherLibraryInitTaskClassName = L"BgRun.OtherLibraryInitTask";

class PELM_EXPORT IOtherLibraryInitTask : public IGenericTask {
public:
    virtual void SetDelayLoadProfile(const PObj::CUnicodeString& profilePath, const PObj::CUnicodeString& folder,
                                     bool loadAtOnce) = 0;
    virtual void SetLibraryPath(const PObj::CUnicodeString& path) = 0;
    virtual void SetSharedLibraryResourcePath(const PObj::CUnicodeString& path) = 0;
    virtual void SetLibraryResources(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& prefix) = 0;
    virtual void SetInitTask(const IGenericTask* task) = 0;
};

namespace BE {

// ".../Name.dll" (any case) becomes ".../libName.so", in place; the same string is returned.
PELM_EXPORT PObj::CUnicodeString& fixWinLibPath(PObj::CUnicodeString& path);

class PELM_EXPORT COtherLibraryInitTask : public IOtherLibraryInitTask {
public:
    COtherLibraryInitTask();
    // Has to carry every field: one left out would keep its constructed value in the worker, where
    // Execute runs.
    void Serialize(PObj::CArchive& archive) override;

    TGenericTaskState GetState() const override { return state; }
    void Execute(PObj::IObject* context, IGenericTaskCallback* callback) override;
    void RemoveTemporaryData() override {}

    void SetDelayLoadProfile(const PObj::CUnicodeString& profilePath, const PObj::CUnicodeString& folder,
                             bool loadAtOnce) override;
    void SetLibraryPath(const PObj::CUnicodeString& path) override;
    void SetSharedLibraryResourcePath(const PObj::CUnicodeString& path) override;
    void SetLibraryResources(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& prefix) override;
    void SetInitTask(const IGenericTask* task) override;

    const PObj::CArray<PObj::CUnicodeString>& GetLibraryPaths() const { return libraryPaths; }
    int GetLanguageCode() const { return languageCode; }
    bool IsLoadedAtOnce(int profile) const;

private:
    TGenericTaskState state;
    // This array and the next two describe one profile per index, so they must grow together;
    // otherwise one profile would get another's folder or load-at-once flag.
    PObj::CArray<PObj::CUnicodeString> profilePaths;
    PObj::CArray<PObj::CUnicodeString> profileFolders;
    PObj::CArray<bool> loadAtOnceFlags;
    PObj::CArray<PObj::CUnicodeString> libraryPaths;
    PObj::CArray<PObj::CUnicodeString> sharedLibraryResourcePaths;
    // Matched by index with resourcePrefixes: a folder and its prefix arrive in one
    // SetLibraryResources call.
    PObj::CArray<PObj::CUnicodeString> resourceFolders;
    PObj::CArray<PObj::CUnicodeString> resourcePrefixes;
    int languageCode;
    // Kept in buffered form, the form in which tasks travel, so a task of another registered class
    // can ride inside this one.
    PObj::CPtr<CBufferedObject> furtherTask;
};

}  // namespace BE
