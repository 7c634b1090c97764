// The recent documents list.
#include "VQAppCore/RecentFileSettings.h"

#include "PObj/Core.h"
#include "PObj/FileShare.h"
#include "PObj/Object.h"
#include "PObj/Setup.h"

namespace {

// Keeps the recently opened paths, newest first, and stores them in the user's settings under
// numbered keys such as Path0 and Path1. A separate flag records whether the front entry counts as
// the last opened document. Load replaces the list in memory, and changes made by Add, Remove and
// Reset reach the settings only through Save.
PObj::CUnicodeString pathKey(int index)
{
    PObj::CUnicodeString number = PObj::UnicodeStr(index);
    return PObj::SubstParam(L"Path%0", &number, 1);
}

}  // namespace

CRecentFileSettings::CRecentFileSettings(int maximum) : maximum(maximum), lastOpened(false) {}

void CRecentFileSettings::Load(const PObj::CUnicodeString& section)
{
    entries.DeleteAll();
    for (int i = 0; i < maximum; i++) {
        PObj::CSetup<PObj::CUnicodeString> key(section, pathKey(i), PObj::CUnicodeString(), PObj::ST_User);
        PObj::CUnicodeString value = key.Get();
        // Empty slots are skipped, which closes gaps: values in Path0 and Path2 alone become
        // entries 0 and 1.
        if (!value.IsEmpty())
            entries.Add(value);
    }
    PObj::CSetup<bool> last(section, L"LastUsed", false, PObj::ST_User);
    lastOpened = last.Get();
}

void CRecentFileSettings::Save(const PObj::CUnicodeString& section) const
{
    // Add trims before it inserts, so the list can hold one entry more than maximum; that one is
    // not stored.
    int n = entries.Size() < maximum ? entries.Size() : maximum;
    for (int i = 0; i < maximum; i++) {
        PObj::CSetup<PObj::CUnicodeString> key(section, pathKey(i), PObj::CUnicodeString(), PObj::ST_User);
        if (i < n)
            key.Set(entries[i]);
        else
            key.SetDefault();
    }
    PObj::CSetup<bool> last(section, L"LastUsed", false, PObj::ST_User);
    last.Set(lastOpened);
}

void CRecentFileSettings::Add(const PObj::CUnicodeString& path)
{
    if (path.IsEmpty())
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString normalized = PObj::FileSystem::NormalizePath(path);
    for (int i = 0; i < entries.Size(); i++) {
        // An entry already listed is taken out first, so opening it again moves it to the front.
        if (PObj::FileSystem::CmpNames(entries[i], normalized) == 0) {
            entries.DeleteAt(i, 1);
            break;
        }
    }
    if (entries.Size() > maximum)
        entries.SetSize(maximum);
    entries.InsertAt(normalized, 0);
    lastOpened = true;
}

void CRecentFileSettings::Remove(const PObj::CUnicodeString& path)
{
    for (int i = 0; i < entries.Size(); i++) {
        // The path is compared as given, without the normalising done in Add.
        if (PObj::FileSystem::CmpNames(entries[i], path) == 0) {
            entries.DeleteAt(i, 1);
            if (i == 0)
                lastOpened = false;
            return;
        }
    }
}

void CRecentFileSettings::Reset()
{
    entries.DeleteAll();
    lastOpened = false;
}

PObj::CUnicodeString CRecentFileSettings::GetLastOpened() const
{
    if (lastOpened && entries.Size() > 0)
        return entries[0];
    return PObj::CUnicodeString();
}

// The index must lie within the list; unlike GetLastOpened, there is no empty result for a bad
// one.
PObj::CUnicodeString CRecentFileSettings::Get(int index) const
{
    if (index < 0 || index >= entries.Size())
        POBJ_INTERNAL_ERROR();
    return entries[index];
}

PObj::CUnicodeString CRecentFileSettings::GetDisplayName(int index, int maximumLength) const
{
    if (index < 0 || index >= entries.Size())
        POBJ_INTERNAL_ERROR();
    const PObj::CUnicodeString& s = entries[index];
    const int length = s.Length();
    if (length <= maximumLength || s.Find(L'\\') < 0)
        return s;
    const int last = s.ReverseFind(L'\\');
    // If the file name alone fills the limit it is returned whole, even when longer than
    // maximumLength.
    if (length - last - 1 >= maximumLength)
        return s.Mid(last + 1);
    const int first = s.Find(L'\\', 3);
    if (first < 0)
        return s;
    const int fillerLength = 5;
    int cut = last;
    for (;;) {
        int prev = -1;
        for (int i = cut - 1; i >= 0; i--)
            if (s[i] == L'\\') {
                prev = i;
                break;
            }
        // Adds folders from the right while the result stays below the limit.
        // C:\Docs\Projects\Work\a.txt has 27 characters; with a limit of 24, Work gives 27 - 16 +
        // 7 + 5 = 23 and is kept, Projects gives 32 and ends the loop: C:\Docs\...\Work\a.txt.
        if (length - prev + first + fillerLength >= maximumLength)
            break;
        cut = prev;
    }
    return s.Left(first) + L"\\...\\" + s.Mid(cut + 1);
}
