// The exception of a failed COM call: the result code it failed with.
#pragma once

#include "PObj/Guid.h"
#include "PObj/Object.h"

namespace PObj {

class PELM_EXPORT CCOMException : public CException {
public:
    explicit CCOMException(HRESULT code) : code(code) {}
    HRESULT Error() const { return code; }
    CUnicodeString MessageText() const override
    {
        return CUnicodeString::Formatted(L"COM error 0x%08X.", static_cast<unsigned>(code));
    }

private:
    HRESULT code;
};

}  // namespace PObj
