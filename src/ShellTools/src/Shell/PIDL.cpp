// Shell item lists and their text form.
#include "ShellTools/PIDL.h"

void CPIDL::AppendItem(const void* data, int size)
{
    if (size < 0 || size > 65533 || (data == nullptr && size > 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int total = size + 2;
    bytes.push_back(static_cast<unsigned char>(total & 0xFF));
    bytes.push_back(static_cast<unsigned char>(total >> 8));
    const unsigned char* p = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

namespace {

// The number of items, or -1 when the bytes are no whole item list.
int CountItems(const std::vector<unsigned char>& list)
{
    size_t at = 0;
    int count = 0;
    while (at < list.size()) {
        if (at + 2 > list.size())
            return -1;
        size_t size = list[at] | (static_cast<size_t>(list[at + 1]) << 8);
        if (size < 2 || at + size > list.size())
            return -1;
        at += size;
        count++;
    }
    return count;
}

}  // namespace

int CPIDL::GetItemCount() const
{
    return CountItems(bytes);
}

bool CPIDL::SetBytes(const std::vector<unsigned char>& list)
{
    if (CountItems(list) < 0)
        return false;
    bytes = list;
    return true;
}

namespace PObj {

CUnicodeString UnicodeStr(const CPIDL& list)
{
    CUnicodeString text;
    for (size_t i = 0; i < list.GetBytes().size(); i++) {
        if (i > 0)
            text += L' ';
        text += UnicodeStr(static_cast<int>(list.GetBytes()[i]));
    }
    return text;
}

bool Value(const CUnicodeString& text, CPIDL& list)
{
    std::vector<unsigned char> bytes;
    int start = 0;
    while (start < text.Length()) {
        int end = text.Find(L' ', start);
        if (end < 0)
            end = text.Length();
        int value = -1;
        if (end == start || !text.Mid(start, end - start).Value(value, 10) || value < 0 || value > 255)
            return false;
        bytes.push_back(static_cast<unsigned char>(value));
        start = end + 1;
        if (end < text.Length() && start == text.Length())
            return false;  // a trailing blank
    }
    return list.SetBytes(bytes);
}

}  // namespace PObj
