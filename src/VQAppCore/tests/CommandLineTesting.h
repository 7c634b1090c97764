// Command lines as the tests build them.
#pragma once

#include <string>

#include "PObj/Strings.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Tools/ShiftCoder.h"

namespace CommandLineTesting {

// The "out" value as a caller hands it over: coded for this computer, then its special characters
// covered, the surrogate codes among them (they cannot pass a UTF-8 command line).
inline std::string EncodeOutValue(const std::string& name)
{
    PObj::CUnicodeString coded = CShiftCoder::Encode(PObj::CUnicodeString(name.c_str(), PObj::CP_UTF8));
    std::wstring specials;
    for (wchar_t ch = 0xD800; ch <= 0xDFFF; ch++)
        specials += ch;
    specials += L"\xFFFE\xFFFF";
    PObj::CUnicodeString covered = SharedToolset::CoverSpecialCharacters(coded, specials.c_str(), L'%');
    return PObj::WideToUtf8(covered.Ptr(), covered.Length()).Ptr();
}

}  // namespace CommandLineTesting
