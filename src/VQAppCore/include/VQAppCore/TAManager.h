// The named scenarios of the application: the user's own (kept in the named-scenario file) and the
// six built-in ones, each with a unique display name, flags, an icon number and an identifier that
// stays valid while the manager lives.
#pragma once

#include <vector>

#include "PObj/PointerArray.h"
#include "PObj/Strings.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/VQAppCoreBase.h"

class CTAManager;

// The identifier of a named scenario; -1 (empty) when default-constructed.
template <typename TOwner, typename TValue>
class CIDBase {
public:
    CIDBase() {}
    explicit CIDBase(TValue value) : value(value) {}
    CIDBase Next() const { return CIDBase(value + 1); }
    bool IsEmpty() const { return value == TValue(-1); }
    TValue Value() const { return value; }
    bool operator==(const CIDBase& other) const { return value == other.value; }
    bool operator!=(const CIDBase& other) const { return value != other.value; }
    bool operator<(const CIDBase& other) const { return value < other.value; }

private:
    TValue value = TValue(-1);
};

typedef CIDBase<CTAManager, int> CTAScenarioID;

class VQAPPCORE_API CTAManager {
public:
    enum TFlags : unsigned { F_BuiltIn = 0x1, F_CannotExecute = 0x2 };

    // One named scenario.
    class VQAPPCORE_API CTAScenarioHolder {
    public:
        explicit CTAScenarioHolder(const CTAScenarioID& id) : id(id) {}
        CTAScenarioHolder(const CTAScenarioHolder& other);
        CTAScenarioHolder& operator=(const CTAScenarioHolder&) = delete;

        CTAScenario scenario;
        PObj::CUnicodeString name;
        unsigned flags = 0;
        int iconId = -1;
        CTAScenarioID id;
    };

    // Drives the binary search by identifier.
    class CTAScenarioHolderComparator {
    public:
        static bool IsEqual(const CTAScenarioID& id, const CTAScenarioHolder* holder) { return id == holder->id; }
        static bool Predicate(const CTAScenarioID& id, const CTAScenarioHolder* holder) { return id < holder->id; }
    };

    CTAManager() {}
    CTAManager(const CTAManager&) = delete;
    CTAManager& operator=(const CTAManager&) = delete;

    int Count() const { return holders.Size(); }
    int GetCount() const { return Count(); }
    // A bad index is an internal error.
    CTAScenarioID GetID(int index) const;
    // -1 when absent.
    int GetIndex(const CTAScenarioID& id) const;
    bool Has(const CTAScenarioID& id) const { return GetIndex(id) != -1; }
    const CTAScenarioHolder& Get(int index) const;
    const CTAScenarioHolder& Get(const CTAScenarioID& id) const { return Get(GetIndex(id)); }
    PObj::CUnicodeString GetName(int index) const;
    // Exact, case-sensitive comparison.
    bool HasName(const PObj::CUnicodeString& name) const;
    bool HasType(int index, unsigned bits) const;
    bool CanBeExecute(int index) const { return !HasType(index, F_CannotExecute); }
    int GetIconID(const CTAScenarioID& id) const;
    // The name itself when free, else the first free "name (1)", "name (2)", ...
    PObj::CUnicodeString CreateUniqueName(const PObj::CUnicodeString& name) const;

    // Deletes every scenario; identifiers start again from 1.
    void Clean();
    // Appends a copy of the scenario under a unique form of the name (an empty name is an internal
    // error); flag 2 is set when the scenario cannot be executed.
    CTAScenarioID Add(const PObj::CUnicodeString& name, const CTAScenario& scenario);
    // The same, with further flags set.
    CTAScenarioID Add(const PObj::CUnicodeString& name, const CTAScenario& scenario, unsigned flags);
    // Built-in scenarios and bad indexes are internal errors.
    void Delete(int index);
    void Modify(int index, const CTAScenario& scenario);
    void Rename(int index, const PObj::CUnicodeString& name);

    // Every operation can be executed (true for an empty scenario).
    static bool canBeExecute(const CTAScenario& scenario);
    // Deletes every export operation whose settings equal those of an earlier export operation.
    static void filterSameExportOperations(CTAScenario& scenario);
    // The six built-in scenarios, into an empty manager.
    void createPredefined();

    // The named-scenario file: UTF-16 little-endian text after FF FE, root "root" with
    // "namedScenarios"/"namedScenario". A file of the older binary form (first byte 0 or 1) is an
    // internal error; a file that is not well-formed XML raises the XML layer's error. Either way
    // nothing is imported and the file is left as it is. Writing goes to a new file beside the
    // target that then replaces it.
    void LoadUserScenarios(const PObj::CUnicodeString& path);
    // Writes the scenarios without the built-in flag. After a failed load of that same file nothing
    // is written while the file is there, so that the user's file is not replaced by what could not
    // be read.
    void SaveUserScenarios(const PObj::CUnicodeString& path) const;
    void ImportScenarios(const PObj::CUnicodeString& path, std::vector<CTAScenarioID>& ids);
    void ExportScenarios(const PObj::CUnicodeString& path, const std::vector<CTAScenarioID>& ids) const;
    // Whether the last load of the file failed (and saving over it is refused).
    bool IsLoadFailed(const PObj::CUnicodeString& path) const { return !failedLoadPath.IsEmpty() && path == failedLoadPath; }

private:
    CTAScenarioHolder& holder(int index);
    CTAScenarioHolder* append(CTAScenarioHolder* holder, const PObj::CUnicodeString& name);

    PObj::CPointerArray<CTAScenarioHolder> holders;
    CTAScenarioID lastId = CTAScenarioID(0);
    PObj::CUnicodeString failedLoadPath;
};
