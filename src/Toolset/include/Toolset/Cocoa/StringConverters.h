// Conversions between the object library's wide strings and Cocoa strings, file URLs and errors.
// Each namespace stands for a category of the Cocoa class. Raw pointer results are autoreleased: they
// live until the current autorelease pool drains.
#pragma once

#include "Cocoa/NSError.h"
#include "Cocoa/NSURL.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

// NSString (CUnicodeStringConverter) and NSURL (CUnicodeStringConverter).
namespace CUnicodeStringConverter {

// An autoreleased string of the text (UTF-16 code units kept as they are, surrogate pairs included).
NSString* stringWithCUnicodeString(const PObj::CUnicodeString* text);
// A new string of the text, owned by the caller.
NSRef<NSString> initWithCUnicodeString(const PObj::CUnicodeString* text);
// The string's text as a wide string; empty for null.
PObj::CUnicodeString CUnicodeString(const NSString* string);

// An autoreleased file URL of the path, or null (after logging why) when nothing is there.
NSURL* urlWithCUnicodeString(const PObj::CUnicodeString* path);
// The URL's path as a wide string; empty for null.
PObj::CUnicodeString CUnicodeString(const NSURL* url);

}  // namespace CUnicodeStringConverter

// NSError (CExceptionErrorConverter).
namespace CExceptionErrorConverter {
// An autoreleased error of the domain and code whose localized description is the exception's text.
NSError* errorWithDomain(const NSString* domain, NSInteger code, const PObj::CException* exception);
}  // namespace CExceptionErrorConverter

NSString* UniStrToNSString(const PObj::CUnicodeString& text);
NSURL* UniStrToNSURL(const PObj::CUnicodeString& path);
