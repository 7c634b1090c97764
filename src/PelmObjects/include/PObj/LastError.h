// The exception that carries a port-layer error code as it is.
#pragma once

#include "PObj/Object.h"

namespace PObj {

class POBJ_API CLastErrorException : public CException {
public:
    explicit CLastErrorException(DWORD code) : code(code) {}
    ~CLastErrorException() override;
    // ERR_SYSTEM with the code.
    CUnicodeString MessageText() const override;
    DWORD GetErrorCode() const { return code; }

private:
    DWORD code;
};

// Raises the exception with the code; never returns.
[[noreturn]] POBJ_API void ThrowLastErrorException(DWORD code);

}  // namespace PObj
