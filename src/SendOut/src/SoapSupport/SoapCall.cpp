#include "SoapSupport/SoapCall.h"

#include <string>

#include "Toolset/Http/HttpClient.h"

namespace Salesforce {

namespace {

const PObj::CError ERR_ST_SOAP_EXCEPTION(L"ERR_ST_SOAP_EXCEPTION");

std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF)
// without NUL characters.
bool IsWellFormedUtf8(const std::string& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    for (size_t i = 0; i < n;) {
        const unsigned c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80) {
            i++;
            continue;
        }
        int more = 0;
        unsigned value = 0, minimum = 0;
        if ((c & 0xE0) == 0xC0) {
            more = 1, value = c & 0x1F, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, value = c & 0x0F, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, value = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        for (int k = 1; k <= more; k++) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (p[i + k] & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

[[noreturn]] void RaiseCallFailure(const std::string& reason)
{
    PObj::GenerateCheck(ERR_ST_SOAP_EXCEPTION, PObj::CUnicodeString(reason.c_str()), PObj::CUnicodeString(),
                        PObj::CUnicodeString());
}

}  // namespace

void ExecuteSoapCall(const PObj::CUnicodeString& endpoint, const CSoapMessage& request, CSoapMessage& response,
                     const PObj::CArray<PObj::CUnicodeString>& headerLines, HWND)
{
    SharedToolset::CHttpRequest post;
    post.Url = Utf8(endpoint);
    for (int i = 0; i < headerLines.Size(); i++)
        post.Headers.push_back(Utf8(headerLines[i]));
    // The body goes at once, without waiting for a "100 Continue".
    post.Headers.push_back("Expect:");
    const PObj::CString body = request.ToStringUTF8();
    post.Body.assign(body.Ptr(), static_cast<size_t>(body.Length()));
    SharedToolset::CHttpResponse answer;
    std::string reason;
    if (!SharedToolset::HttpPost(post, answer, reason))
        RaiseCallFailure(reason);
    if (answer.Status != 200 && answer.Status != 500)
        RaiseCallFailure("the service answered with HTTP status " + std::to_string(answer.Status));
    if (!IsWellFormedUtf8(answer.Body))
        CSoapMessage::ThrowSoapException(nullptr, L"The response is not well-formed UTF-8");
    const PObj::CUnicodeString text = PObj::Utf8ToWide(answer.Body.data(), static_cast<int>(answer.Body.size()));
    CSoapMessage parsed;
    parsed.Parse(text);
    if (answer.Status == 500 && !parsed.HasFault())
        RaiseCallFailure("the service answered with HTTP status 500");
    response.Parse(text);
}

}  // namespace Salesforce
