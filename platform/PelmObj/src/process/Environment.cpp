// Expanding environment references.
#include "PObj/Environment.h"

#include <cstdlib>

namespace PObj {

CUnicodeString ExpandEnvironmentStringsW(const CUnicodeString& text)
{
    CUnicodeString result;
    int position = 0;
    while (position < text.Length()) {
        const int open = text.Find(L'%', position);
        const int close = open < 0 ? -1 : text.Find(L'%', open + 1);
        if (close < 0) {
            result += text.Mid(position);
            break;
        }
        result += text.Mid(position, open - position);
        const CUnicodeString name = text.Mid(open + 1, close - open - 1);
        const char* value = nullptr;
        if (!name.IsEmpty()) {
            const CString narrow = WideToUtf8(name.Ptr(), name.Length());
            value = getenv(narrow.Ptr());
        }
        if (value) {
            result += Utf8ToWide(value, static_cast<int>(strlen(value)));
            position = close + 1;
        } else {
            // The closing mark may open the next name.
            result += text.Mid(open, close - open);
            position = close;
        }
    }
    return result;
}

}  // namespace PObj
