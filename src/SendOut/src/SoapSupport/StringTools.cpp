#include "StringTools.h"

#include <cmath>
#include <cwchar>
#include <cwctype>

namespace StringTools {

namespace {

const wchar_t* const identifierLetters = L"1234567890_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
const wchar_t* const ignoredSymbols = L" \r\n\t-";
const wchar_t* const newLineSymbols = L"\r\n";
const int64_t ticksPerSecond = 10000000;
const int64_t ticksPerDay = INT64_C(864000000000);

bool InSet(wchar_t ch, const wchar_t* set)
{
    return ch != 0 && ch <= 0xFFFF && wcschr(set, ch) != nullptr;
}

bool Integer(const PObj::CUnicodeString& text, int& out, int radix = 10)
{
    return !text.IsEmpty() && text.Value(out, radix);
}

bool Unsigned(const PObj::CUnicodeString& text, unsigned& out)
{
    return !text.IsEmpty() && PObj::Value(text, out, 16);
}

}  // namespace

PObj::CUnicodeString NormalizeNameToIdentifier(const PObj::CUnicodeString& text)
{
    PObj::CUnicodeString out;
    for (int i = 0; i < text.Length(); i++) {
        const wchar_t ch = text[i];
        if (InSet(ch, identifierLetters))
            out += PObj::CUnicodeString(&ch, 1);
        else if (!out.IsEmpty() && out.Last() != L'_')
            out += L"_";
    }
    return out;
}

void Split(const PObj::CUnicodeString& text, wchar_t separator, PObj::CArray<PObj::CUnicodeString>& parts)
{
    parts.DeleteAt(0, parts.Size());
    int position = 0;
    while (position < text.Length()) {
        int next = text.Find(separator, position);
        if (next < 0)
            next = text.Length();
        parts.Add(text.Mid(position, next - position));
        position = next + 1;
    }
}

PObj::CUnicodeString Merge(const PObj::CArray<PObj::CUnicodeString>& parts, const PObj::CUnicodeString& separator)
{
    PObj::CUnicodeString out;
    for (int i = 0; i < parts.Size(); i++)
        out += i == 0 ? parts[i] : separator + parts[i];
    return out;
}

PObj::CUnicodeString Merge(const PObj::CArray<PObj::CUnicodeString>& parts, wchar_t separator)
{
    return Merge(parts, PObj::CUnicodeString(&separator, 1));
}

PObj::CUnicodeString InsertDephises(const PObj::CUnicodeString& text, int group, int head)
{
    const int headLength = head < 0 ? -head : head;
    if (group < 1 || text.Length() < headLength) {
        POBJ_INTERNAL_ERROR();
        return text;
    }
    if (text.Length() == headLength)
        return text;
    PObj::CUnicodeString out = text.Left(headLength);
    if (head < 0)
        out += L"-";
    for (int position = headLength; position < text.Length(); position += group) {
        if (position > headLength)
            out += L"-";
        out += text.Mid(position, std::min(group, text.Length() - position));
    }
    return out;
}

PObj::CUnicodeString StringFromGUID(const GUID& guid)
{
    const unsigned short group4 = static_cast<unsigned short>(guid.Data4[0] | (guid.Data4[1] << 8));
    const unsigned short group5 = static_cast<unsigned short>(guid.Data4[2] | (guid.Data4[3] << 8));
    const unsigned group6 = static_cast<unsigned>(guid.Data4[4]) | (static_cast<unsigned>(guid.Data4[5]) << 8) |
                            (static_cast<unsigned>(guid.Data4[6]) << 16) | (static_cast<unsigned>(guid.Data4[7]) << 24);
    return PObj::CUnicodeString::Formatted(L"{%08X-%04X-%04X-%04X-%04X%08X}", guid.Data1, guid.Data2, guid.Data3, group4,
                                           group5, group6);
}

bool GUIDFromString(const PObj::CUnicodeString& text, GUID& guid)
{
    PObj::CUnicodeString trimmed = text;
    trimmed.Trim();
    if (trimmed.Length() < 2 || trimmed[0] != L'{' || trimmed.Last() != L'}')
        return false;
    PObj::CArray<PObj::CUnicodeString> parts;
    Split(trimmed.Mid(1, trimmed.Length() - 2), L'-', parts);
    if (parts.Size() != 5)
        return false;
    const int lengths[] = {8, 4, 4, 4, 12};
    for (int i = 0; i < 5; i++) {
        parts[i].Trim();
        if (parts[i].Length() != lengths[i])
            return false;
    }
    unsigned value = 0;
    if (!Unsigned(parts[0], value))
        return false;
    guid.Data1 = value;
    if (!Unsigned(parts[1], value))
        return false;
    guid.Data2 = static_cast<uint16_t>(value);
    if (!Unsigned(parts[2], value))
        return false;
    guid.Data3 = static_cast<uint16_t>(value);
    if (!Unsigned(parts[3], value))
        return false;
    guid.Data4[0] = static_cast<uint8_t>(value);
    guid.Data4[1] = static_cast<uint8_t>(value >> 8);
    if (!Unsigned(parts[4].Left(4), value))
        return false;
    guid.Data4[2] = static_cast<uint8_t>(value);
    guid.Data4[3] = static_cast<uint8_t>(value >> 8);
    if (!Unsigned(parts[4].Mid(4), value))
        return false;
    for (int i = 0; i < 4; i++)
        guid.Data4[4 + i] = static_cast<uint8_t>(value >> (8 * i));
    return true;
}

PObj::CUnicodeString RemoveSymbols(const PObj::CUnicodeString& text, const wchar_t* symbols)
{
    PObj::CUnicodeString out;
    for (int i = 0; i < text.Length(); i++) {
        const wchar_t ch = text[i];
        if (!InSet(ch, symbols))
            out += PObj::CUnicodeString(&ch, 1);
    }
    return out;
}

PObj::CUnicodeString RemoveIgnoredSymbols(const PObj::CUnicodeString& text)
{
    return RemoveSymbols(text, ignoredSymbols);
}

PObj::CUnicodeString StringFromDate(const PObj::CTime& time, bool yearFirst)
{
    if (time == PObj::CTime::CreateZeroTime())
        return L"0-0-0";
    return time.UnicodeFormat(yearFirst ? L"%Y-%m-%d" : L"%d-%m-%Y");
}

bool DateFromString(const PObj::CUnicodeString& text, PObj::CTime& time, bool yearFirst)
{
    PObj::CArray<PObj::CUnicodeString> parts;
    Split(text, L'-', parts);
    int values[3];
    if (parts.Size() != 3)
        return false;
    for (int i = 0; i < 3; i++) {
        if (!Integer(parts[i], values[i]))
            return false;
    }
    time = yearFirst ? PObj::CTime(values[0], values[1], values[2], 0, 0, 0, 0, 0)
                     : PObj::CTime(values[2], values[1], values[0], 0, 0, 0, 0, 0);
    return true;
}

PObj::CUnicodeString SOAPStringFromDate(const PObj::CTime& time)
{
    SYSTEMTIME fields;
    time.GetAsSystemTimeGmt(fields);
    int64_t fraction = (time - PObj::CTime::CreateZeroTime()).GetSpan() % ticksPerSecond;
    if (fraction < 0)
        fraction += ticksPerSecond;
    if (fraction == 0)
        return PObj::CUnicodeString::Formatted(L"%04i-%02i-%02iT%02i:%02i:%02iZ", fields.wYear, fields.wMonth, fields.wDay,
                                               fields.wHour, fields.wMinute, fields.wSecond);
    int digits = 7;
    while (fraction % 10 == 0) {
        fraction /= 10;
        digits--;
    }
    return PObj::CUnicodeString::Formatted(L"%04i-%02i-%02iT%02i:%02i:%02i.%0*iZ", fields.wYear, fields.wMonth, fields.wDay,
                                           fields.wHour, fields.wMinute, fields.wSecond, digits, static_cast<int>(fraction));
}

bool DateFromSOAPString(const PObj::CUnicodeString& text, PObj::CTime& time)
{
    const int t = text.Find(L'T');
    if (t <= 0)
        return false;
    const PObj::CUnicodeString datePart = text.Left(t);
    const int zone = text.FindOneOf(L"+-Z", t + 1);
    const PObj::CUnicodeString timePart = zone >= 0 ? text.Mid(t + 1, zone - t - 1) : text.Mid(t + 1);

    PObj::CArray<PObj::CUnicodeString> parts;
    Split(datePart, L'-', parts);
    int year = 0, month = 0, day = 0;
    if (parts.Size() != 3 || !Integer(parts[0], year) || !Integer(parts[1], month) || !Integer(parts[2], day))
        return false;
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    Split(timePart, L':', parts);
    int hour = 0, minute = 0;
    double seconds = 0;
    if (parts.Size() != 3 || !Integer(parts[0], hour) || !Integer(parts[1], minute) || parts[2].IsEmpty() ||
        !parts[2].Value(seconds))
        return false;
    if (hour < 0 || hour > 24 || minute < 0 || minute > 59 || !(seconds >= 0 && seconds < 60))
        return false;
    if (hour == 24 && (minute != 0 || seconds != 0))
        return false;
    const double whole = std::floor(seconds);
    const int64_t fraction = std::llround((seconds - whole) * ticksPerSecond);
    int64_t ticks = PObj::CTime::CreateFromTimeGmt(year, month, day, hour == 24 ? 0 : hour, minute,
                                                   static_cast<int>(whole), 0, 0)
                        .GetTime() +
                    fraction + (hour == 24 ? ticksPerDay : 0);
    time = PObj::CTime(ticks);
    if (zone < 0)
        return true;
    if (text[zone] == L'Z') {
        for (int i = zone + 1; i < text.Length(); i++) {
            if (!iswspace(static_cast<wint_t>(text[i])))
                return false;
        }
        return true;
    }
    Split(text.Mid(zone + 1), L':', parts);
    int zoneHours = 0, zoneMinutes = 0;
    if (parts.Size() != 2 || !Integer(parts[0], zoneHours) || !Integer(parts[1], zoneMinutes) || zoneHours < 0 ||
        zoneHours > 23 || zoneMinutes < 0 || zoneMinutes > 59)
        return false;
    const int64_t offset = zoneHours * INT64_C(36000000000) + zoneMinutes * INT64_C(600000000);
    ticks += text[zone] == L'+' ? -offset : offset;
    time = PObj::CTime(ticks);
    return true;
}

void EnlargeNumericalString(PObj::CUnicodeString& text, int width)
{
    if (width < text.Length()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    while (text.Length() < width)
        text.CharIns(L'0', 0);
}

void EnlargeNumericalString(PObj::CString& text, int width)
{
    if (width < text.Length()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::string padded(static_cast<size_t>(width - text.Length()), '0');
    padded.append(text.Ptr(), static_cast<size_t>(text.Length()));
    text = PObj::CString(padded.c_str());
}

bool TimeSpanFromString(PObj::CUnicodeString text, PObj::CTimeSpan& span)
{
    if (text.IsEmpty())
        return false;
    int days = 0;
    const int t = text.Find(L'T');
    if (t >= 0) {
        if (!Integer(text.Left(t), days))
            return false;
        text = text.Mid(t + 1);
    }
    PObj::CArray<PObj::CUnicodeString> parts;
    Split(text, L':', parts);
    int hours = 0, minutes = 0, seconds = 0;
    if (parts.Size() != 3 || !Integer(parts[0], hours) || !Integer(parts[1], minutes) || !Integer(parts[2], seconds))
        return false;
    span = PObj::CTimeSpan(days * ticksPerDay + hours * INT64_C(36000000000) + minutes * INT64_C(600000000) +
                           seconds * ticksPerSecond);
    return true;
}

PObj::CUnicodeString GetPlatformSpecificNewLine()
{
    return newLineSymbols;
}

PObj::CUnicodeString ConvertUtf16ToUnicodeString(const unsigned char* bytes, int count)
{
    PObj::CUnicodeString out;
    wchar_t* buffer = out.GetBuffer(count / 2 + 1);
    for (int k = 0; k < count / 2; k++)
        buffer[k] = static_cast<wchar_t>(bytes[2 * k] + 256 * bytes[2 * k + 1]);
    return PObj::CUnicodeString(buffer, count / 2);
}

bool ConvertUnicodeStringToUtf16(const PObj::CUnicodeString& text, PObj::CArray<uint16_t>& units)
{
    units.SetSize(text.Length());
    for (int k = 0; k < text.Length(); k++)
        units[k] = static_cast<uint16_t>(text[k] & 0xFFFF);
    return true;
}

PObj::CUnicodeString CEscapeSequenceConvertor::ReplaceSpecialSymbols(const PObj::CUnicodeString& text) const
{
    if (text.FindOneOf(symbols) < 0)
        return text;
    PObj::CUnicodeString out;
    int copied = 0;
    for (int i = text.FindOneOf(symbols); i >= 0; i = text.FindOneOf(symbols, i + 1)) {
        out += text.Mid(copied, i - copied);
        out += sequences[wcschr(symbols, text[i]) - symbols];
        copied = i + 1;
    }
    out += text.Mid(copied);
    return out;
}

PObj::CUnicodeString CEscapeSequenceConvertor::RestoreSpecialSymbols(const PObj::CUnicodeString& text) const
{
    PObj::CUnicodeString out;
    GetStringComponent(text, 0, text.Length(), nullptr, out);
    return out;
}

int CEscapeSequenceConvertor::GetStringComponent(const PObj::CUnicodeString& text, int begin, int end,
                                                 const wchar_t* stops, PObj::CUnicodeString& out) const
{
    if (stops && !*stops)
        stops = nullptr;
    out = PObj::CUnicodeString();
    int copied = begin;
    bool replaced = false;
    int i = begin;
    for (; i < end; i++) {
        const wchar_t ch = text[i];
        const bool isStart = InSet(ch, escapeStarts);
        const bool isStop = stops && InSet(ch, stops);
        if (!isStart && !isStop)
            continue;
        bool matched = false;
        for (int s = 0; sequences[s]; s++) {
            const int length = static_cast<int>(wcslen(sequences[s]));
            if (i + length <= end && wcsncmp(text.Ptr() + i, sequences[s], static_cast<size_t>(length)) == 0) {
                out += text.Mid(copied, i - copied);
                out += PObj::CUnicodeString(&symbols[s], 1);
                i += length - 1;
                copied = i + 1;
                matched = replaced = true;
                break;
            }
        }
        if (!matched && isStop)
            break;
    }
    if (!replaced && begin == 0 && i >= text.Length()) {
        out = text;
        return i;
    }
    out += text.Mid(copied, i - copied);
    return i;
}

}  // namespace StringTools
