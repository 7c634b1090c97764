// Self-tests of the HTTP support: each fetches one page and compares the HTTP status it answers.
// The address is the test element's "url" attribute, or the test's own default.
#include <string>

#include "HttpSupport.h"
#include "PObj/Core.h"
#include "PObj/TextForms.h"
#include "Toolset/Http/HttpClient.h"
#include "Toolset/Reports/TestExecutor.h"
#include "Toolset/Xml/XmlTools.h"

namespace {

constexpr const wchar_t* ExistingPageAddress = L"https://www.example.com/";
// A page that the same server does not have.
constexpr const wchar_t* MissingPageAddress = L"https://www.example.com/zarvo-no-such-page";

// Fetches the address and answers the HTTP status; the status is recorded in a "request" element
// under the test's element. A transfer that fails raises its error.
int getPageTest(XERCES_CPP_NAMESPACE::DOMElement* node, const wchar_t* defaultAddress)
{
    XML::CXmlElement test(node);
    PObj::CUnicodeString address = defaultAddress;
    if (node != nullptr) {
        const XML::CXmlAttribute given = test.GetAttribute(L"url");
        if (!given.IsNull() && !given.GetText().IsEmpty())
            address = given.GetText();
    }
    SharedToolset::CHttpRequest request;
    request.Url = HttpSupport::Utf8(address);
    request.ConnectSeconds = 10;
    request.TotalSeconds = 60;
    SharedToolset::CHttpResponse response;
    std::string reason;
    if (!SharedToolset::HttpGet(request, response, reason))
        PObj::GenerateCheck(HttpSupport::ERR_PU_HTTP_REQUEST_FAILED, PObj::CUnicodeString(reason.c_str()));
    if (node != nullptr) {
        XML::CXmlElement record = test.AppendChild(L"request");
        record.SetAttribute(L"status", PObj::UnicodeStr(static_cast<int>(response.Status)));
    }
    return static_cast<int>(response.Status);
}

void getExistPageTest(XERCES_CPP_NAMESPACE::DOMElement* node)
{
    if (getPageTest(node, ExistingPageAddress) != 200)
        POBJ_INTERNAL_ERROR();
}

void getNotExistPageTest(XERCES_CPP_NAMESPACE::DOMElement* node)
{
    if (getPageTest(node, MissingPageAddress) != 404)
        POBJ_INTERNAL_ERROR();
}

// A unit test made of one test function.
template <void (*TestFunction)(XERCES_CPP_NAMESPACE::DOMElement*)>
class CSimpleTestImpl : public IUnitTest {
public:
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, TMode) override {}
    void Run(IUnitTestCallback*, XERCES_CPP_NAMESPACE::DOMElement* node) override { TestFunction(node); }
};

PObj::CClassRegistrar<CSimpleTestImpl<getExistPageTest>> registrarExistPageTest(L"PelmUI.WinInet.GetExistPageTest");
PObj::CClassRegistrar<CSimpleTestImpl<getNotExistPageTest>> registrarNotExistPageTest(L"PelmUI.WinInet.GetNotExistPageTest");

}  // namespace
