// Version numbers as text.
#include "Toolset/System/SystemInfo.h"

namespace PObj {

// Turns versions into four dotted decimal numbers and back; both directions insist on a valid
// version, and a failed parse leaves the caller's version unchanged.
CUnicodeString UnicodeStr(const CVersion& version)
{
    if (!version.IsValid()) {
        POBJ_INTERNAL_ERROR();
        return CUnicodeString();
    }
    return CUnicodeString::Formatted(L"%d.%d.%d.%d", version.Major, version.Minor, version.Build, version.Revision);
}

bool Value(const CUnicodeString& text, CVersion& version)
{
    int parts[4];
    int start = 0;
    for (int i = 0; i < 4; i++) {
        int dot = text.Find(L'.', start);
        // The first three parts must be followed by a dot and the fourth must not, so 1.2.3 and
        // 1.2.3.4.5 are both refused.
        if ((i < 3) != (dot >= 0))
            return false;
        int end = dot >= 0 ? dot : text.Length();
        // An empty part, as in 1..3.4, is refused before conversion.
        if (end == start || !text.Mid(start, end - start).Value(parts[i], 10))
            return false;
        start = end + 1;
    }
    CVersion parsed(parts[0], parts[1], parts[2], parts[3]);
    if (!parsed.IsValid())
        return false;
    version = parsed;
    return true;
}

}  // namespace PObj
