// Wide strings to and from Cocoa strings, file URLs and errors.
#include "Toolset/Cocoa/StringConverters.h"

#include <cstdio>

#include "LangText/LangText.h"

namespace CUnicodeStringConverter {

// The result is not null: a null text and a failed conversion both give an empty string.
NSRef<NSString> initWithCUnicodeString(const PObj::CUnicodeString* text)
{
    if (!text)
        return NSString::string();
    PObj::CString utf8;
    Unicode::Utf16ToUtf8(*text, utf8);
    // Reads a C string, so the text ends at the first embedded NUL.
    NSRef<NSString> string = NSString::stringWithCString(utf8.Ptr(), NSUTF8StringEncoding);
    return string ? string : NSString::string();
}

// The autorelease pool holds the result; a caller that needs it beyond the pool has to retain it.
NSString* stringWithCUnicodeString(const PObj::CUnicodeString* text)
{
    return NSAutorelease(initWithCUnicodeString(text));
}

PObj::CUnicodeString CUnicodeString(const NSString* string)
{
    PObj::CUnicodeString text;
    // Null gives an empty text, which callers such as isoLangToCode rely on.
    if (string)
        Unicode::Utf8ToUtf16(PObj::CString(string->UTF8String()), text);
    return text;
}

NSURL* urlWithCUnicodeString(const PObj::CUnicodeString* path)
{
    NSRef<NSURL> url = NSURL::fileURLWithPath(UniStrToNSString(path ? *path : PObj::CUnicodeString()));
    NSRef<NSError> error;
    // The file has to exist: a URL that cannot be reached gives null, with the reason on stderr. A
    // path for a file yet to be created is therefore refused.
    if (!url || !url->checkResourceIsReachableAndReturnError(&error)) {
        if (error)
            fprintf(stderr, "%s\n", error->description()->UTF8String());
        return nullptr;
    }
    return NSAutorelease(std::move(url));
}

PObj::CUnicodeString CUnicodeString(const NSURL* url)
{
    // Null gives an empty path, as in the string version.
    return url ? CUnicodeString(url->path().get()) : PObj::CUnicodeString();
}

}  // namespace CUnicodeStringConverter

namespace CExceptionErrorConverter {

NSError* errorWithDomain(const NSString* domain, NSInteger code, const PObj::CException* exception)
{
    NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    // Without an exception the error carries only its domain and code, and the dictionary stays
    // empty.
    if (exception) {
        const PObj::CUnicodeString text = exception->MessageText();
        info->setObject(CUnicodeStringConverter::initWithCUnicodeString(&text), NSLocalizedDescriptionKey);
    }
    return NSAutorelease(NSError::errorWithDomain(domain, code, info));
}

}  // namespace CExceptionErrorConverter

NSString* UniStrToNSString(const PObj::CUnicodeString& text)
{
    return CUnicodeStringConverter::stringWithCUnicodeString(&text);
}

NSURL* UniStrToNSURL(const PObj::CUnicodeString& path)
{
    return CUnicodeStringConverter::urlWithCUnicodeString(&path);
}
