// Small object extensions: sort keys, bounding rectangles, enumeration names, INI values, the shared
// files folder and the heap check.
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/EnumNames.h"
#include "PObj/Geometry.h"
#include "PObj/HeapManager.h"
#include "PObj/PortLocale.h"
#include "PObj/Strings.h"

// The locale's sort key of a text: its bytes up to the terminating zero. Keys compare as bytes.
class CStringSortKey : public PObj::CString {
public:
    // A null text is an internal error.
    CStringSortKey(const wchar_t* text, LCID locale = LOCALE_USER_DEFAULT, DWORD flags = 0);
};

// A rectangle of 16-bit coordinates; empty unless left < right and top < bottom.
struct CSRect {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    CSRect() {}
    CSRect(int16_t left, int16_t top, int16_t right, int16_t bottom) : left(left), top(top), right(right), bottom(bottom) {}
    bool IsEmpty() const { return !(left < right && top < bottom); }
    bool operator==(const CSRect& other) const
    {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

// The union of the rectangles (PObj::CRect::UnionRect from (0, 0, 0, 0)).
PObj::CRect GetBoundingRect(const PObj::CArray<PObj::CRect>& rects);
// The smallest rectangle holding every non-empty one; (0, 0, 0, 0) when there is none.
CSRect GetBoundingRect(const PObj::CArray<CSRect>& rects);

// The name of the first row with the value; null when no row has it.
const wchar_t* EnumStr(int value, const PObj::CEnumItem* table);

// The value of the key in the section of the INI file, or the default.
PObj::CUnicodeString readIniFile(const PObj::CUnicodeString& fileName, const PObj::CUnicodeString& section,
                                 const PObj::CUnicodeString& key, const PObj::CUnicodeString& defaultValue);
// Whether "SharedFiles.ini" of the resources folder names a folder for the key (section "Folders").
bool HasSharedFilesFolder(const PObj::CUnicodeString& key);
// That folder, relative to the resources folder unless absolute; the resources folder itself for an
// empty value; the default when the key is absent.
PObj::CUnicodeString GetSharedFilesFolder(const PObj::CUnicodeString& key, const PObj::CUnicodeString& defaultValue);

// Destroys the heap; memory it still holds is reported in a message box (OK and Cancel; Cancel
// breaks into the debugger) and then released, as it is when force is asked.
void internalHeapDestroyWithCheck(PObj::CHeapManager* heap, bool force);

extern const PObj::CMessage MSG_TG_DIAGNOSTIC_TOOLS_MEMORY_LEAK;
