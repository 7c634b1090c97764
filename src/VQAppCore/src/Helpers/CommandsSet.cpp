// Command sets with their default in a resource and their user version in the settings.
#include "VQAppCore/CommandsSet.h"

#include "PObj/Object.h"
#include "PObj/Setup.h"
#include "PObj/SyncSetup.h"
#include "PObj/TextForms.h"
#include "Toolset/Tools/ResourcesTools.h"

using PObj::CUnicodeString;

namespace {

// Keeps an ordered list of command numbers that starts from a resource and can be replaced by a
// user version from the settings. The constructors taking an id or a name end in Reset, which
// parses the resource. Load swaps in the stored list, and Save compares against the stored or
// default list before it writes. The id or name given at construction serves both sources, through
// resource() and key().
const wchar_t* const commandsResourceType = reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(0x102));

bool sameCommands(const CCommandsSet::TCommands& a, const CCommandsSet::TCommands& b)
{
    if (a.Size() != b.Size())
        return false;
    for (int i = 0; i < a.Size(); i++)
        if (a[i] != b[i])
            return false;
    return true;
}

}  // namespace

CCommandsSet::CCommandsSet(unsigned resourceId) : id(resourceId)
{
    Reset();
}

CCommandsSet::CCommandsSet(const wchar_t* name) : resourceName(name != nullptr ? name : L"")
{
    Reset();
}

CCommandsSet::CCommandsSet(const CCommandsSet& other)
    : id(other.id), resourceName(other.resourceName), title(other.title)
{
    for (int i = 0; i < other.commands.Size(); i++)
        commands.Add(other.commands[i]);
}

bool CCommandsSet::IsResourceID(const wchar_t* name) const
{
    return !resourceName.IsEmpty() && name != nullptr && resourceName == CUnicodeString(name);
}

const wchar_t* CCommandsSet::resource() const
{
    return resourceName.IsEmpty() ? reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(id)) : resourceName.Ptr();
}

CUnicodeString CCommandsSet::key() const
{
    return resourceName.IsEmpty() ? PObj::UnicodeStr(id) : resourceName;
}

void CCommandsSet::Reset()
{
    commands.DeleteAll();
    if (resourceName.IsEmpty() && id == 0)
        return;
    DWORD size = 0;
    const void* data = ResourcesTools::WinLoadResourceW(resource(), commandsResourceType, size);
    if (data == nullptr || size == 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const unsigned char* cursor = static_cast<const unsigned char*>(data);
    int remaining = static_cast<int>(size);
    ResourcesTools::CStoredResourceID titleId(cursor, remaining);
    title = titleId.GetStringFromResource();
    if (remaining % 2 != 0)
        POBJ_INTERNAL_ERROR();
    // Commands are 16-bit numbers with the low byte first: bytes 34 12 (hex) give 0x1234. A single
    // byte left at the end is not read.
    for (; remaining >= 2; remaining -= 2, cursor += 2)
        commands.Add(static_cast<unsigned>(cursor[0] | (cursor[1] << 8)));
}

bool CCommandsSet::Load(const CUnicodeString& section)
{
    // Read through the same synchronised store that Save writes.
    PObj::CSyncSetupArray<TCommands> stored(section, key(), PObj::ST_User, static_cast<PObj::TSetupRegistryView>(0));
    TCommands values;
    stored.Get(values);
    // The first stored value is a marker that Save writes as 0. Stored 0, 5, 7 loads as 5, 7, and
    // a lone 0 is a valid empty list; without the marker the current commands stay untouched.
    if (values.Size() == 0 || values[0] != 0)
        return false;
    commands.DeleteAll();
    for (int i = 1; i < values.Size(); i++)
        commands.Add(values[i]);
    return true;
}

bool CCommandsSet::Save(const CUnicodeString& section) const
{
    PObj::CSyncSetupArray<TCommands> stored(section, key(), PObj::ST_User, static_cast<PObj::TSetupRegistryView>(0));
    CCommandsSet copy(*this);
    // Set when something is stored but does not load. The failed Load leaves copy equal to this
    // set, so the comparison alone would find nothing to write.
    bool force = false;
    if (stored.GetString().IsEmpty())
        copy.Reset();
    else
        force = !copy.Load(section);
    if (!force && sameCommands(commands, copy.commands))
        return false;
    TCommands values;
    values.Add(0);
    for (int i = 0; i < commands.Size(); i++)
        values.Add(commands[i]);
    stored.Set(values);
    return true;
}
