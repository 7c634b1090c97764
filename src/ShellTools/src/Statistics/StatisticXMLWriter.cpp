// The statistics XML writer.
#include "ShellTools/StatisticXMLWriter.h"

#include "Engine/Languages.h"
#include "PObj/TextForms.h"

namespace {

const wchar_t* const refusedInNames = L"<>&'\\";
const wchar_t* const timeFormat = L"%d.%m.%Y %H:%M:%S";

}  // namespace

CStatisticXMLWriter::CStatisticXMLWriter() : writeZeroCounters(false) {}

void CStatisticXMLWriter::checkValueValidForXml(const PObj::CUnicodeString& name)
{
    if (name.FindOneOf(refusedInNames) >= 0)
        POBJ_INTERNAL_ERROR();
}

PObj::CUnicodeString CStatisticXMLWriter::makeValueValidForXml(const PObj::CUnicodeString& value)
{
    PObj::CUnicodeString result;
    for (int i = 0; i < value.Length(); i++) {
        switch (value[i]) {
        case L'&': result += L"&amp;"; break;
        case L'<': result += L"&lt;"; break;
        case L'>': result += L"&gt;"; break;
        case L'\'': result += L"&apos;"; break;
        case L'"': result += L"&quot;"; break;
        default: result += value[i];
        }
    }
    return result;
}

void CStatisticXMLWriter::appendEscaped(const PObj::CUnicodeString& value)
{
    if (value.FindOneOf(L"&<>'\"") < 0)
        text += value;
    else
        text += makeValueValidForXml(value);
}

void CStatisticXMLWriter::OnStart(const PObj::CUnicodeString& xmlNamespace)
{
    text = L"<?xml version=\"1.0\" ?>";
    openTagInternal(L"statistic", L"xmlns", xmlNamespace);
}

void CStatisticXMLWriter::OpenTag(const PObj::CUnicodeString& name)
{
    checkValueValidForXml(name);
    text += L"<";
    text += name;
    text += L">";
    openTags.Add(name);
}

void CStatisticXMLWriter::openTagInternal(const PObj::CUnicodeString& name,
                                          const PObj::CArray<PObj::CUnicodeString>& attributeNames,
                                          const PObj::CArray<PObj::CUnicodeString>& attributeValues)
{
    checkValueValidForXml(name);
    if (attributeNames.Size() != attributeValues.Size())
        POBJ_INTERNAL_ERROR();
    for (int i = 0; i < attributeNames.Size(); i++)
        checkValueValidForXml(attributeNames[i]);
    text += L"<";
    text += name;
    for (int i = 0; i < attributeNames.Size(); i++) {
        text += L" ";
        text += attributeNames[i];
        text += L"=\"";
        appendEscaped(attributeValues[i]);
        text += L"\"";
    }
    text += L">";
    openTags.Add(name);
}

void CStatisticXMLWriter::openTagInternal(const PObj::CUnicodeString& name, const PObj::CUnicodeString& attributeName,
                                          const PObj::CUnicodeString& attributeValue)
{
    PObj::CArray<PObj::CUnicodeString> names;
    PObj::CArray<PObj::CUnicodeString> values;
    names.Add(attributeName);
    values.Add(attributeValue);
    openTagInternal(name, names, values);
}

void CStatisticXMLWriter::openTagInternal(const PObj::CUnicodeString& name, const PObj::CUnicodeString& attributeName,
                                          int value)
{
    openTagInternal(name, attributeName, PObj::UnicodeStr(value));
}

void CStatisticXMLWriter::CloseTag()
{
    if (openTags.Size() == 0)
        POBJ_INTERNAL_ERROR();
    text += L"</";
    text += openTags.Last();
    text += L">";
    openTags.DeleteAt(openTags.Size() - 1, 1);
}

void CStatisticXMLWriter::WriteCounter(const PObj::CUnicodeString& name, int value)
{
    if (value == 0 && !writeZeroCounters)
        return;
    text += L"<counter name=\"";
    appendEscaped(name);
    text += L"\" value=\"";
    text += PObj::UnicodeStr(value);
    text += L"\" />";
}

void CStatisticXMLWriter::WriteVersion(const PObj::CUnicodeString& name, int value)
{
    text += L"<version name=\"";
    appendEscaped(name);
    text += L"\" value=\"";
    text += PObj::UnicodeStr(value);
    text += L"\" />";
}

void CStatisticXMLWriter::WriteLanguage(const IBatchRecognitionLanguage* language, int count)
{
    PObj::CArray<PObj::CUnicodeString> names;
    language->GetNames(names);
    WriteLanguage(language->GetAttribute(), names, count);
}

void CStatisticXMLWriter::WriteLanguage(uint32_t attribute, const PObj::CArray<PObj::CUnicodeString>& names, int count)
{
    PObj::CArray<PObj::CUnicodeString> attributeNames;
    PObj::CArray<PObj::CUnicodeString> attributeValues;
    attributeNames.Add(PObj::CUnicodeString(L"attribute"));
    attributeValues.Add(PObj::UnicodeStr(static_cast<unsigned>(attribute)));
    if (count != -1) {
        attributeNames.Add(PObj::CUnicodeString(L"count"));
        attributeValues.Add(PObj::UnicodeStr(count));
    }
    openTagInternal(L"language", attributeNames, attributeValues);
    for (int i = 0; i < names.Size(); i++) {
        text += L"<name value=\"";
        appendEscaped(names[i]);
        text += L"\" />";
    }
    CloseTag();
}

void CStatisticXMLWriter::WriteTimers(const PObj::CTime& begin)
{
    PObj::CArray<PObj::CUnicodeString> names;
    PObj::CArray<PObj::CUnicodeString> values;
    names.Add(PObj::CUnicodeString(L"begin"));
    values.Add(begin.UnicodeFormatGmt(timeFormat));
    names.Add(PObj::CUnicodeString(L"end"));
    values.Add(PObj::CTime::GetCurrentTime().UnicodeFormatGmt(timeFormat));
    openTagInternal(L"timers", names, values);
    CloseTag();
}

void CStatisticXMLWriter::writeTag(const PObj::CUnicodeString& element, const PObj::CUnicodeString& attribute,
                                   const PObj::CUnicodeString& value)
{
    text += L"<";
    appendEscaped(element);
    text += L" ";
    appendEscaped(attribute);
    text += L"=\"";
    appendEscaped(value);
    text += L"\" />";
}
