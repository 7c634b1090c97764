// Delay-load profiles: a small archive file beside a module that lists, per module, the class names
// it provides, so that the object library loads a module when one of its classes is first created.
#pragma once

#include "PObj/Array.h"
#include "PObj/Ptr.h"

namespace DelayLoad {

// One module of a profile.
class CModuleInfo : public virtual PObj::IObject {
public:
    enum TFlags {
        MF_Optional = 1,     // classes are registered only when the module file exists
        MF_LoadAtOnce = 2,   // loaded right after the profile is registered
        MF_Ignored = 4,      // the entry is skipped
    };

    CModuleInfo() : Flags(0) {}
    void Serialize(PObj::CArchive& archive) override;

    // As stored, a module file name ending ".dll"; after loading, the platform module file name.
    // Relative to the folder the profile is applied to.
    PObj::CUnicodeString ModuleName;
    int Flags;  // TFlags; other bits are kept as they are
    PObj::CArray<PObj::CUnicodeString> ClassNames;
    PObj::CArray<PObj::CUnicodeString> SecondNames;  // kept with the entry, not used here
};

class CProfile : public virtual PObj::IObject {
public:
    // Holds the mutex that marks profiling of one module as active, waiting as long as another
    // process holds it.
    class CGuard {
    public:
        explicit CGuard(const PObj::CUnicodeString& profileFileName);
        ~CGuard();
        CGuard(const CGuard&) = delete;
        CGuard& operator=(const CGuard&) = delete;

    private:
        HANDLE mutex;  // the named mutex, owned
    };

    CProfile() : ProfileValue(0) {}

    // The module file name with its extension replaced by ".dlp".
    static PObj::CUnicodeString GetModuleProfileFileName(const PObj::CUnicodeString& moduleFileName);
    // The profile name of the module that contains the calling code.
    static PObj::CUnicodeString GetCurrentModuleProfileFileName();

    void Load(const PObj::CUnicodeString& fileName);
    void Save(const PObj::CUnicodeString& fileName) const;
    // Registers the classes of every module entry as delay-loaded from the installation folder joined
    // with the given relative folder, then loads the modules marked for it (all of them with
    // loadAll). Folders and module names must stay inside the installation folder.
    void Apply(bool loadAll, const PObj::CUnicodeString& folder) const;
    // Loads and applies the profile of a module; the profile must lie inside the installation folder.
    static void ApplyModuleProfile(const PObj::CUnicodeString& moduleFileName, bool loadAll);
    static void ApplyCurrentModuleProfile(bool loadAll);

    void Serialize(PObj::CArchive& archive) override;

    int ProfileValue;  // 0 after loading a profile of the first format; not interpreted here
    PObj::CArray<PObj::CPtr<CModuleInfo>> Modules;
};

// The platform module file name of a stored module name ("Folder\Name.dll" -> "libName.so"); a name
// without the ".dll" extension is an internal error.
PObj::CUnicodeString convertModuleName(const PObj::CUnicodeString& storedName);

// The folder modules and profiles are accepted from: the folder of the object library core, with a
// trailing separator.
PObj::CUnicodeString GetInstallationDir();

}  // namespace DelayLoad
