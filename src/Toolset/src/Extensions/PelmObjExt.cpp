// Small object extensions.
#include "Toolset/Extensions/PelmObjExt.h"

#include <algorithm>
#include <cstring>

#include "PObj/FileSystem.h"
#include "PObj/IniFile.h"
#include "PObj/MessageBox.h"

namespace {

PObj::CMessage RegisteredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

}  // namespace

const PObj::CMessage MSG_TG_DIAGNOSTIC_TOOLS_MEMORY_LEAK = RegisteredMessage(
    L"MSG_TG_DIAGNOSTIC_TOOLS_MEMORY_LEAK", L"Memory is still held (%0) when the heap %1 is destroyed.");

// --- sort keys ------------------------------------------------------------------------------------

CStringSortKey::CStringSortKey(const wchar_t* text, LCID locale, DWORD flags)
{
    if (!text) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    DWORD mapFlags = flags | LCMAP_SORTKEY;
    int size = LCMapStringW(locale, mapFlags, text, -1, nullptr, 0);
    if (size == 0)
        PObj::GenerateCheckLastError();
    char* buffer = GetBuffer(size);
    if (LCMapStringW(locale, mapFlags, text, -1, reinterpret_cast<wchar_t*>(buffer), size) == 0)
        PObj::GenerateCheckLastError();
    ReleaseBuffer(static_cast<int>(strnlen(buffer, static_cast<size_t>(size))));
}

// --- rectangles ------------------------------------------------------------------------------------

PObj::CRect GetBoundingRect(const PObj::CArray<PObj::CRect>& rects)
{
    PObj::CRect result(0, 0, 0, 0);
    for (int i = 0; i < rects.Size(); i++)
        result.UnionRect(result, rects[i]);
    return result;
}

CSRect GetBoundingRect(const PObj::CArray<CSRect>& rects)
{
    CSRect result;
    bool any = false;
    for (int i = 0; i < rects.Size(); i++) {
        const CSRect& r = rects[i];
        if (r.IsEmpty())
            continue;
        if (!any) {
            result = r;
            any = true;
            continue;
        }
        result.left = std::min(result.left, r.left);
        result.top = std::min(result.top, r.top);
        result.right = std::max(result.right, r.right);
        result.bottom = std::max(result.bottom, r.bottom);
    }
    return result;
}

// --- enumeration names -----------------------------------------------------------------------------

const wchar_t* EnumStr(int value, const PObj::CEnumItem* table)
{
    if (!table) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    for (const PObj::CEnumItem* item = table; item->name; item++)
        if (item->value == value)
            return item->name;
    return nullptr;
}

// --- INI values and the shared files folder ------------------------------------------------------

PObj::CUnicodeString readIniFile(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& section,
                                 const PObj::CUnicodeString& key, const PObj::CUnicodeString& defaultValue)
{
    PObj::CIniFile file(fileName);
    return file.GetString(section, key, defaultValue);
}

namespace {

const wchar_t SharedFilesIni[] = L"SharedFiles.ini";
const wchar_t FoldersSection[] = L"Folders";

PObj::CUnicodeString SharedFilesIniPath()
{
    return PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(), SharedFilesIni);
}

}  // namespace

bool HasSharedFilesFolder(const PObj::CUnicodeString& key)
{
    return !readIniFile(SharedFilesIniPath(), FoldersSection, key, PObj::CUnicodeString()).IsEmpty();
}

PObj::CUnicodeString GetSharedFilesFolder(const PObj::CUnicodeString& key, const PObj::CUnicodeString& defaultValue)
{
    PObj::CIniFile file(SharedFilesIniPath());
    if (!file.HasKey(FoldersSection, key))
        return defaultValue;
    PObj::CUnicodeString folder = file.GetString(FoldersSection, key, PObj::CUnicodeString());
    PObj::CUnicodeString resources = PObj::FileSystem::GetResourcesDir();
    return folder.IsEmpty() ? resources : PObj::FileSystem::MergePath(resources, folder);
}

// --- the heap check --------------------------------------------------------------------------------

void internalHeapDestroyWithCheck(PObj::CHeapManager* heap, bool force)
{
    if (!heap) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    heap->Destroy(false);
    size_t held = heap->GetAllocatedSize();
    bool cancelled = false;
    if (held != 0) {
        PObj::CUnicodeString text;
        {
            PObj::CMemoryManagerSwitcher defaultManager(nullptr);
            PObj::CUnicodeString params[2] = {
                PObj::CUnicodeString::Formatted(L"0x%08X", static_cast<unsigned>(held)),
                PObj::UnicodeFormatAddress(heap)};
            text = MSG_TG_DIAGNOSTIC_TOOLS_MEMORY_LEAK.Format(params, 2);
        }
        cancelled = PObj::MessageBoxW(nullptr, text.Ptr(), L"", PObj::MB_OKCANCEL | PObj::MB_ICONSTOP) == PObj::IDCANCEL;
        if (cancelled)
            PObj::PelmBreakPoint();
    }
    if (force || cancelled)
        heap->Destroy(true);
}
