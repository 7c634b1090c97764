// The recently opened document folders, newest first, with a mark whether the newest one is the
// document that was open last. Kept in a settings section as "Path0".."Path<maximum-1>" and
// "LastUsed".
#pragma once

#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CRecentFileSettings {
public:
    explicit CRecentFileSettings(int maximum);

    void Load(const PObj::CUnicodeString& section);
    void Save(const PObj::CUnicodeString& section) const;

    void Add(const PObj::CUnicodeString& path);
    void Remove(const PObj::CUnicodeString& path);
    void ResetLastOpened() { lastOpened = false; }
    void Reset();

    PObj::CUnicodeString GetLastOpened() const;
    PObj::CUnicodeString Get(int index) const;
    // The entry shortened for display to about maximumLength characters, "\...\" in place of
    // the middle folders.
    PObj::CUnicodeString GetDisplayName(int index, int maximumLength) const;
    int GetSize() const { return entries.Size(); }
    bool IsLastOpenedMarked() const { return lastOpened; }

private:
    int maximum;
    PObj::CArray<PObj::CUnicodeString> entries;
    bool lastOpened;
};
