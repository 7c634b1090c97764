// What the HTTP support's sources share: the error of a failed transfer and the address as the
// HTTP client takes it.
#pragma once

#include <string>

#include "PObj/Object.h"
#include "PObj/Strings.h"

namespace HttpSupport {

// "The HTTP request failed: %0", with the client's one-line reason.
extern const PObj::CError ERR_PU_HTTP_REQUEST_FAILED;

inline std::string Utf8(const PObj::CUnicodeString& text)
{
    const PObj::CString bytes = text.CreateString(PObj::CP_UTF8);
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

}  // namespace HttpSupport
