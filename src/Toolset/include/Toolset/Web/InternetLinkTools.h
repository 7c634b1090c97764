// Web links: percent-encoding, query parameters, the standard links to the maker's web services,
// and opening a link in the user's browser.
#pragma once

#include "PObj/Strings.h"

namespace InternetLinkTools {

// The service a standard link goes to.
enum TZarvoServer {
    ZS_General = 0,
    ZS_GeneralLink = 1,
    ZS_Banner = 2,
    ZS_Statistics = 3,
};

// Keeps '0'-'9', 'A'-'Z', 'a'-'z' and '.'; every other character becomes its UTF-8 bytes, each as
// '%' and two upper-case hexadecimal digits.
PObj::CUnicodeString EncodeString(const PObj::CUnicodeString& text);
// name + "=" + value, nothing encoded.
PObj::CUnicodeString CreateParam(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value);
// The two parameter lists joined by exactly one '&' (none when one of them is empty).
PObj::CUnicodeString MergeParams(const PObj::CUnicodeString& first, const PObj::CUnicodeString& second);
PObj::CUnicodeString MergeParams(const PObj::CUnicodeString& first, const PObj::CUnicodeString& name,
                                 const PObj::CUnicodeString& value);
// The URL with the parameters added to its query.
PObj::CUnicodeString AddParam(const PObj::CUnicodeString& url, const PObj::CUnicodeString& params);
PObj::CUnicodeString AddParam(const PObj::CUnicodeString& url, const PObj::CUnicodeString& name,
                              const PObj::CUnicodeString& value);
// The new URL with the query of the old one added.
PObj::CUnicodeString ReplaceURL(const PObj::CUnicodeString& oldUrl, const PObj::CUnicodeString& newUrl);

// "12.0.100.501".
PObj::CUnicodeString getProductVersion();
// The decimal system language identifier of the current interface language.
PObj::CUnicodeString getInterfaceLanguageLCID();
// The address of a service: the general link service has one address; the banner and statistics
// services a production and a test address (their hosts are settings, their paths fixed). A server
// above ZS_Statistics is an internal error and gives an empty text.
PObj::CUnicodeString getHostUrl(int server, bool test);
// The standard link to a service: the parameters Product, Version, Language, Region, Platform, nCPU
// and, when a target is given, Target, each value encoded.
PObj::CUnicodeString GetStandartZarvoUrl(int server, const PObj::CUnicodeString& target,
                                         const PObj::CUnicodeString& product, bool test);

// An http or https link with something after the scheme (any case).
bool IsWebLink(const PObj::CUnicodeString& url);
// Opens an http or https link in the user's browser through the shell layer (the module links the
// Windows API layer). Another link raises a check error with ERROR_INVALID_PARAMETER; a failure to
// open raises the memory exception (error 8) or a check error with the system error code.
void OpenBrowser(const PObj::CUnicodeString& url);

}  // namespace InternetLinkTools
