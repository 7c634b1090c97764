// String functions of the SOAP support: identifiers, splitting and joining, hyphen groups, GUID
// and date texts, the SOAP (XML Schema) date-time form, time spans, UTF-16, and the table-driven
// escaping of the XML model.
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/Guid.h"
#include "PObj/Strings.h"
#include "PObj/Time.h"

namespace StringTools {

PELM_EXPORT PObj::CUnicodeString NormalizeNameToIdentifier(const PObj::CUnicodeString& text);
PELM_EXPORT void Split(const PObj::CUnicodeString& text, wchar_t separator, PObj::CArray<PObj::CUnicodeString>& parts);
PELM_EXPORT PObj::CUnicodeString Merge(const PObj::CArray<PObj::CUnicodeString>& parts, wchar_t separator);
PELM_EXPORT PObj::CUnicodeString Merge(const PObj::CArray<PObj::CUnicodeString>& parts, const PObj::CUnicodeString& separator);
PELM_EXPORT PObj::CUnicodeString InsertDephises(const PObj::CUnicodeString& text, int group, int head);
PELM_EXPORT PObj::CUnicodeString StringFromGUID(const GUID& guid);
PELM_EXPORT bool GUIDFromString(const PObj::CUnicodeString& text, GUID& guid);
PELM_EXPORT PObj::CUnicodeString RemoveSymbols(const PObj::CUnicodeString& text, const wchar_t* symbols);
PELM_EXPORT PObj::CUnicodeString RemoveIgnoredSymbols(const PObj::CUnicodeString& text);
PELM_EXPORT PObj::CUnicodeString StringFromDate(const PObj::CTime& time, bool yearFirst);
PELM_EXPORT bool DateFromString(const PObj::CUnicodeString& text, PObj::CTime& time, bool yearFirst);
PELM_EXPORT PObj::CUnicodeString SOAPStringFromDate(const PObj::CTime& time);
PELM_EXPORT bool DateFromSOAPString(const PObj::CUnicodeString& text, PObj::CTime& time);
PELM_EXPORT void EnlargeNumericalString(PObj::CUnicodeString& text, int width);
PELM_EXPORT void EnlargeNumericalString(PObj::CString& text, int width);
PELM_EXPORT bool TimeSpanFromString(PObj::CUnicodeString text, PObj::CTimeSpan& span);
PELM_EXPORT PObj::CUnicodeString GetPlatformSpecificNewLine();
PELM_EXPORT PObj::CUnicodeString ConvertUtf16ToUnicodeString(const unsigned char* bytes, int count);
PELM_EXPORT bool ConvertUnicodeStringToUtf16(const PObj::CUnicodeString& text, PObj::CArray<uint16_t>& units);

// Escape sequences that start with one of the escape-start characters and stand for one special
// symbol each (the i-th sequence for the i-th symbol).
class PELM_EXPORT CEscapeSequenceConvertor {
public:
    CEscapeSequenceConvertor(const wchar_t* escapeStarts, const wchar_t* const* sequences, const wchar_t* symbols)
        : escapeStarts(escapeStarts), sequences(sequences), symbols(symbols)
    {
    }
    PObj::CUnicodeString ReplaceSpecialSymbols(const PObj::CUnicodeString& text) const;
    PObj::CUnicodeString RestoreSpecialSymbols(const PObj::CUnicodeString& text) const;
    // Unescapes from begin up to end or the first stop character that begins no sequence; answers
    // where the scan stopped.
    int GetStringComponent(const PObj::CUnicodeString& text, int begin, int end, const wchar_t* stops,
                           PObj::CUnicodeString& out) const;

private:
    const wchar_t* escapeStarts;
    const wchar_t* const* sequences;
    const wchar_t* symbols;
};

}  // namespace StringTools
