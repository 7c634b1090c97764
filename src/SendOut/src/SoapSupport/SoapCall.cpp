#include "SoapSupport/SoapCall.h"

#include <string>
#include <vector>

#include "PObj/CodePages.h"

#include "Toolset/Http/HttpClient.h"

namespace Salesforce {

const PObj::CError ERR_ST_SALESFORCE_UNKNOWN_RESPONCE_TYPE(L"ERR_ST_SALESFORCE_UNKNOWN_RESPONCE_TYPE");

namespace {

const PObj::CError ERR_ST_SOAP_EXCEPTION(L"ERR_ST_SOAP_EXCEPTION");

std::string Utf8(const PObj::CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// The text of well-formed UTF-8 bytes without NUL characters; false for anything else.
bool DecodeUtf8(const std::string& bytes, PObj::CUnicodeString& text)
{
    text = PObj::CUnicodeString();
    if (bytes.empty())
        return true;
    if (bytes.find('\0') != std::string::npos)
        return false;
    const int count = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(PObj::CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), count, nullptr, 0);
    if (length <= 0)
        return false;
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    if (MultiByteToWideChar(PObj::CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), count, wide.data(), length) != length)
        return false;
    text = PObj::CUnicodeString(wide.data(), length);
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
    PObj::CUnicodeString text;
    if (!DecodeUtf8(answer.Body, text))
        CSoapMessage::ThrowSoapException(nullptr, L"The response is not well-formed UTF-8");
    CSoapMessage parsed;
    parsed.Parse(text);
    if (answer.Status == 500 && !parsed.HasFault())
        RaiseCallFailure("the service answered with HTTP status 500");
    response.Parse(text);
}

}  // namespace Salesforce
