// Percent-encoding, query parameters and the standard links to the maker's web services.
#include "Toolset/Web/InternetLinkTools.h"

#include "PObj/LanguageIds.h"
#include "PObj/Messages.h"
#include "PObj/PortSystem.h"
#include "PObj/Setup.h"
#include "Toolset/Locale/LocaleInfoExt.h"

namespace InternetLinkTools {

namespace {

bool IsKeptCharacter(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'.';
}

PObj::CUnicodeString TrimAmpersands(const PObj::CUnicodeString& text, bool leading, bool trailing)
{
    int start = 0;
    int end = text.Length();
    while (leading && start < end && text[start] == L'&')
        start++;
    while (trailing && end > start && text[end - 1] == L'&')
        end--;
    return text.Mid(start, end - start);
}

// The hosts of the services, settings below "WebLinks" of the user's section.
struct ServiceHosts {
    PObj::CSetup<PObj::CUnicodeString> general{L"WebLinks", L"LinkServiceUrl", L"https://go.zarvo.com/link"};
    PObj::CSetup<PObj::CUnicodeString> production{L"WebLinks", L"ServiceHost", L"https://services.zarvo.com"};
    PObj::CSetup<PObj::CUnicodeString> test{L"WebLinks", L"TestServiceHost", L"https://services-test.zarvo.com"};
};

const ServiceHosts& Hosts()
{
    static const ServiceHosts* hosts = new ServiceHosts;  // kept for the whole module
    return *hosts;
}

}  // namespace

PObj::CUnicodeString EncodeString(const PObj::CUnicodeString& text)
{
    PObj::CUnicodeString result;
    int start = 0;
    for (int i = 0; i <= text.Length(); i++) {
        if (i < text.Length() && !IsKeptCharacter(text[i]))
            continue;
        // Characters start..i-1 need encoding; a surrogate pair stays together in one run.
        if (i > start) {
            PObj::CString bytes = PObj::WideToUtf8(text.Ptr() + start, i - start);
            for (int b = 0; b < bytes.Length(); b++)
                result += PObj::CUnicodeString::Formatted(L"%c%02X", L'%', static_cast<unsigned char>(bytes[b]));
        }
        if (i < text.Length())
            result += text[i];
        start = i + 1;
    }
    return result;
}

PObj::CUnicodeString CreateParam(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value)
{
    return name + L"=" + value;
}

PObj::CUnicodeString MergeParams(const PObj::CUnicodeString& first, const PObj::CUnicodeString& second)
{
    const PObj::CUnicodeString head = TrimAmpersands(first, false, true);
    const PObj::CUnicodeString tail = TrimAmpersands(second, true, false);
    if (!head.IsEmpty() && !tail.IsEmpty())
        return head + L"&" + tail;
    return head + tail;
}

PObj::CUnicodeString MergeParams(const PObj::CUnicodeString& first, const PObj::CUnicodeString& name,
                                 const PObj::CUnicodeString& value)
{
    return MergeParams(first, CreateParam(name, value));
}

PObj::CUnicodeString AddParam(const PObj::CUnicodeString& url, const PObj::CUnicodeString& params)
{
    if (url.IsEmpty())
        return params;
    if (params.IsEmpty())
        return url;
    if (url.Find(L"?") < 0)
        return url + L"?" + TrimAmpersands(params, true, false);
    if (url.Last() == L'?')
        return url + TrimAmpersands(params, true, false);
    return MergeParams(url, params);
}

PObj::CUnicodeString AddParam(const PObj::CUnicodeString& url, const PObj::CUnicodeString& name,
                              const PObj::CUnicodeString& value)
{
    return AddParam(url, CreateParam(name, value));
}

PObj::CUnicodeString ReplaceURL(const PObj::CUnicodeString& oldUrl, const PObj::CUnicodeString& newUrl)
{
    const int question = oldUrl.Find(L"?");
    if (question < 0)
        return newUrl;
    return AddParam(newUrl, oldUrl.Mid(question + 1));
}

PObj::CUnicodeString getProductVersion()
{
    static const PObj::CUnicodeString* version = new PObj::CUnicodeString(L"12.0.100.501");
    return *version;
}

PObj::CUnicodeString getInterfaceLanguageLCID()
{
    const uint16_t languageId = PObj::GetSystemLanguageIdFromInterfaceCode(PObj::GetCurrentLanguageCode());
    return PObj::CUnicodeString::Formatted(L"%u", static_cast<unsigned>(languageId));
}

PObj::CUnicodeString getHostUrl(int server, bool test)
{
    switch (server) {
    case ZS_General:
    case ZS_GeneralLink:
        return Hosts().general.Get();
    case ZS_Banner:
        return (test ? Hosts().test : Hosts().production).Get() + L"/vq9";
    case ZS_Statistics:
        return (test ? Hosts().test : Hosts().production).Get() + L"/vq10statistics";
    default:
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
}

PObj::CUnicodeString GetStandartZarvoUrl(int server, const PObj::CUnicodeString& target,
                                         const PObj::CUnicodeString& product, bool test)
{
    if (product.IsEmpty())
        POBJ_INTERNAL_ERROR();
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    PObj::CUnicodeString params;
    params = MergeParams(params, L"Product", EncodeString(product));
    params = MergeParams(params, L"Version", EncodeString(getProductVersion()));
    params = MergeParams(params, L"Language", EncodeString(getInterfaceLanguageLCID()));
    params = MergeParams(params, L"Region", EncodeString(LocaleInfoExt::GetRegion()));
    params = MergeParams(params, L"Platform", EncodeString(LocaleInfoExt::GetPlatform()));
    params = MergeParams(params, L"nCPU",
                         EncodeString(PObj::CUnicodeString::Formatted(L"%u", system.dwNumberOfProcessors)));
    if (!target.IsEmpty())
        params = MergeParams(params, L"Target", EncodeString(target));
    return AddParam(getHostUrl(server, test), params);
}

}  // namespace InternetLinkTools
