// COM strings of the port layer: length-prefixed wide strings (BSTR), the shared string holder
// _bstr_t and its exception _com_error.
#pragma once

#include "PObj/Guid.h"
#include "PObj/Strings.h"

typedef wchar_t OLECHAR;
typedef OLECHAR* BSTR;

extern "C++" {
// A new string holding a copy of the text; null for a null text or when memory runs out.
POBJ_API BSTR SysAllocString(const OLECHAR* text);
// A new string of length characters, copied from the text when it is not null (else zeros).
POBJ_API BSTR SysAllocStringLen(const OLECHAR* text, unsigned length);
POBJ_API void SysFreeString(BSTR text);
// The length kept before the characters; 0 for null.
POBJ_API unsigned SysStringLen(BSTR text);
}

// The exception a failed COM support call raises (by value).
class POBJ_API _com_error {
public:
    explicit _com_error(HRESULT code) : code(code) {}
    HRESULT Error() const { return code; }

private:
    HRESULT code;
};

// Raises _com_error with the result code.
[[noreturn]] POBJ_API void _com_issue_error(HRESULT code);

// A reference-counted holder of one BSTR; copies share it. A failed allocation raises _com_error
// with E_OUTOFMEMORY.
class POBJ_API _bstr_t {
public:
    _bstr_t() : data(nullptr) {}
    _bstr_t(const wchar_t* text) : data(new Data(text)) {}
    _bstr_t(const _bstr_t& other) : data(other.data)
    {
        if (data)
            data->AddRef();
    }
    ~_bstr_t() { release(); }

    _bstr_t& operator=(const _bstr_t& other)
    {
        if (other.data)
            other.data->AddRef();
        release();
        data = other.data;
        return *this;
    }
    _bstr_t& operator=(const wchar_t* text)
    {
        Data* fresh = new Data(text);
        release();
        data = fresh;
        return *this;
    }

    // The characters; null when the holder has no text.
    const wchar_t* GetText() const { return data ? data->text : nullptr; }
    operator const wchar_t*() const { return GetText(); }
    unsigned length() const { return data ? SysStringLen(data->text) : 0; }
    // The holder's references to its data (0 without data).
    unsigned long RefCount() const { return data ? data->refCount : 0; }

private:
    struct Data {
        explicit Data(const wchar_t* source) : text(SysAllocString(source)), refCount(1)
        {
            if (text == nullptr && source != nullptr)
                _com_issue_error(static_cast<HRESULT>(E_OUTOFMEMORY));
        }
        ~Data() { SysFreeString(text); }
        void AddRef() { refCount++; }
        BSTR text;
        unsigned long refCount;
    };
    void release()
    {
        if (data && --data->refCount == 0)
            delete data;
        data = nullptr;
    }

    Data* data;
};

namespace PObj {

inline CUnicodeString CreateUnicodeString(const _bstr_t& text)
{
    return CUnicodeString(text);
}
inline CString CreateString(const _bstr_t& text, unsigned codePage)
{
    return CUnicodeString(text).CreateString(codePage);
}

}  // namespace PObj
