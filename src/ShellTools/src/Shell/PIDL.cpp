// Shell item identifier lists and their text form.
#include "ShellTools/PIDL.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "PObj/ShellPortCalls.h"

class CPIDL::CBody {
public:
    // Takes a list of size bytes (its closing 0 included), allocated with CoTaskMemAlloc.
    CBody(uint8_t* list, int size) : list(list), size(size), refCount(1) {}
    ~CBody() { CoTaskMemFree(list); }
    CBody(const CBody&) = delete;
    CBody& operator=(const CBody&) = delete;

    static CBody* Make(const uint8_t* bytes, int size)
    {
        uint8_t* list = static_cast<uint8_t*>(CoTaskMemAlloc(static_cast<size_t>(size)));
        if (list == nullptr)
            PObj::ThrowMemoryException();
        if (size > 0)
            std::memcpy(list, bytes, static_cast<size_t>(size));
        return new CBody(list, size);
    }
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    uint8_t* list;
    int size;

private:
    std::atomic<int32_t> refCount;
};

namespace {

// The module's empty body, made on first use and released when the module goes.
struct CEmptyHolder {
    CPIDL::CBody* body;
    CEmptyHolder()
    {
        static const uint8_t terminator[2] = {0, 0};
        body = CPIDL::CBody::Make(terminator, 2);
    }
    ~CEmptyHolder() { body->Release(); }
};

CPIDL::CBody* emptyBody()
{
    static CEmptyHolder holder;
    return holder.body;
}

int itemSize(const uint8_t* at)
{
    return at[0] | (at[1] << 8);
}

}  // namespace

CPIDL::CPIDL() : body(emptyBody())
{
    body->AddRef();
}

CPIDL::CPIDL(const CPIDL& other) : body(other.body)
{
    body->AddRef();
}

CPIDL& CPIDL::operator=(const CPIDL& other)
{
    other.body->AddRef();
    body->Release();
    body = other.body;
    return *this;
}

CPIDL::~CPIDL()
{
    body->Release();
}

CPIDL CPIDL::GetEmpty()
{
    CBody* empty = emptyBody();
    empty->AddRef();
    return CPIDL(empty);
}

void CPIDL::MakeEmpty()
{
    CBody* empty = emptyBody();
    if (body == empty)
        return;
    empty->AddRef();
    body->Release();
    body = empty;
}

void CPIDL::AppendItem(const void* data, int size)
{
    if (size < 0 || size > 65533 || (data == nullptr && size > 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int oldItems = body->size - 2;
    std::vector<uint8_t> bytes(body->list, body->list + oldItems);
    int total = size + 2;
    bytes.push_back(static_cast<uint8_t>(total & 0xFF));
    bytes.push_back(static_cast<uint8_t>(total >> 8));
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
    bytes.push_back(0);
    bytes.push_back(0);
    CBody* grown = CBody::Make(bytes.data(), static_cast<int>(bytes.size()));
    body->Release();
    body = grown;
}

int CPIDL::GetItemCount() const
{
    int count = 0;
    for (const uint8_t* at = body->list; itemSize(at) != 0; at += itemSize(at))
        count++;
    return count;
}

int CPIDL::GetListSize() const
{
    return body->size;
}

CPIDL::operator const _ITEMIDLIST*() const
{
    return reinterpret_cast<const _ITEMIDLIST*>(body->list);
}

bool CPIDL::operator==(const CPIDL& other) const
{
    return body == other.body ||
           (body->size == other.body->size && std::memcmp(body->list, other.body->list, body->size) == 0);
}

namespace PObj {

CUnicodeString UnicodeStr(const CPIDL& list)
{
    CUnicodeString text;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(static_cast<const _ITEMIDLIST*>(list));
    bool first = true;
    for (; itemSize(at) != 0; at += itemSize(at)) {
        if (!first)
            text += L' ';
        first = false;
        int cb = itemSize(at);
        text += UnicodeStr(cb);
        // An item without data adds no blank of its own, so that the text reads back.
        for (int i = 2; i < cb; i++) {
            text += L' ';
            text += UnicodeStr(static_cast<int>(at[i]));
        }
    }
    return text;
}

namespace {

// Reads one decimal number from position on (blanks before it skipped); false when none is left
// or it is not a number within the limit.
bool readNumber(const CUnicodeString& text, int& position, int limit, int& out)
{
    while (position < text.Length() && text[position] == L' ')
        position++;
    int end = text.Find(L' ', position);
    if (end < 0)
        end = text.Length();
    if (end == position)
        return false;
    for (int i = position; i < end; i++)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    int value = 0;
    if (end - position > 6 || !text.Mid(position, end - position).Value(value, 10) || value > limit)
        return false;
    out = value;
    position = end;
    return true;
}

bool onlyBlanksFrom(const CUnicodeString& text, int position)
{
    for (; position < text.Length(); position++)
        if (text[position] != L' ')
            return false;
    return true;
}

}  // namespace

bool Value(const CUnicodeString& text, CPIDL& list)
{
    std::vector<uint8_t> bytes;
    int position = 0;
    // Trailing blanks are accepted: older versions wrote one after an item without data.
    while (!onlyBlanksFrom(text, position)) {
        int cb = 0;
        if (!readNumber(text, position, 65535, cb) || cb < 2)
            return false;
        bytes.push_back(static_cast<uint8_t>(cb & 0xFF));
        bytes.push_back(static_cast<uint8_t>(cb >> 8));
        for (int i = 2; i < cb; i++) {
            int value = 0;
            if (!readNumber(text, position, 255, value))
                return false;
            bytes.push_back(static_cast<uint8_t>(value));
        }
    }
    if (bytes.empty()) {
        list.MakeEmpty();
        return true;
    }
    CPIDL result;
    for (size_t at = 0; at < bytes.size();) {
        int cb = bytes[at] | (bytes[at + 1] << 8);
        result.AppendItem(bytes.data() + at + 2, cb - 2);
        at += static_cast<size_t>(cb);
    }
    list = result;
    return true;
}

}  // namespace PObj
