// An ordered list of command identifiers (0 marks a separator) whose default comes from a resource
// of type 0x102 (a stored resource identifier giving the title, then 16-bit command identifiers) and
// whose user version is kept in the settings store as 0 followed by the commands.
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CCommandsSet {
public:
    enum : unsigned { ID_SEPARATOR = 0 };
    typedef PObj::CArray<unsigned> TCommands;

    explicit CCommandsSet(unsigned resourceId);
    explicit CCommandsSet(const wchar_t* resourceName);
    CCommandsSet(const CCommandsSet& other);
    CCommandsSet& operator=(const CCommandsSet&) = delete;

    // The commands and the title from the default resource.
    void Reset();
    // Replaces the commands by the stored ones; false (commands unchanged) when nothing valid is stored.
    bool Load(const PObj::CUnicodeString& section);
    // Stores the commands when they differ from the stored (or, with nothing stored, the default)
    // ones; true when written.
    bool Save(const PObj::CUnicodeString& section) const;
    bool IsResourceID(unsigned resourceId) const { return resourceName.IsEmpty() && id == resourceId; }
    bool IsResourceID(const wchar_t* name) const;

    const TCommands& GetCommands() const { return commands; }
    TCommands& GetCommands() { return commands; }
    const PObj::CUnicodeString& GetTitle() const { return title; }

private:
    // The settings key: the resource name, or the identifier in decimal.
    PObj::CUnicodeString key() const;
    const wchar_t* resource() const;

    TCommands commands;
    unsigned id = 0;
    PObj::CUnicodeString resourceName;
    PObj::CUnicodeString title;
};
