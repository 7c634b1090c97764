// The text of the usage statistics: one line of XML built by appending, with a root element
// "statistic", the elements the statistics records open and close, counters, versions, languages
// and a timers element.
#pragma once

#include <cstdint>

#include "PObj/Array.h"
#include "PObj/Strings.h"
#include "PObj/Time.h"

class IBatchRecognitionLanguage;

class CStatisticXMLWriter {
public:
    CStatisticXMLWriter();

    void SetWriteZeroCounters(bool write) { writeZeroCounters = write; }
    // Starts the text afresh with the declaration and opens the root with its namespace.
    void OnStart(const PObj::CUnicodeString& xmlNamespace);
    // Closes the root.
    void OnFinish() { CloseTag(); }
    const PObj::CUnicodeString& GetXML() const { return text; }

    void OpenTag(const PObj::CUnicodeString& name);
    void CloseTag();
    // Appends ready-made XML as it stands.
    void AddInnerXmlText(const PObj::CUnicodeString& xml) { text += xml; }

    // Written when the value is not 0, or when zero counters are written.
    void WriteCounter(const PObj::CUnicodeString& name, int value);
    void WriteBool(const PObj::CUnicodeString& name, bool value) { WriteCounter(name, value ? 1 : 0); }
    // Always written.
    void WriteVersion(const PObj::CUnicodeString& name, int value);
    // A "language" element with the attribute word and (unless count is -1) the count, holding one
    // "name" element for each simple-language name.
    void WriteLanguage(const IBatchRecognitionLanguage* language, int count);
    void WriteLanguage(uint32_t attribute, const PObj::CArray<PObj::CUnicodeString>& names, int count);
    // A "timers" element from the begin time to now, both in GMT.
    void WriteTimers(const PObj::CTime& begin);

    // The general form of opening an element with attributes.
    void openTagInternal(const PObj::CUnicodeString& name, const PObj::CArray<PObj::CUnicodeString>& attributeNames,
                         const PObj::CArray<PObj::CUnicodeString>& attributeValues);
    void openTagInternal(const PObj::CUnicodeString& name, const PObj::CUnicodeString& attributeName,
                         const PObj::CUnicodeString& attributeValue);
    void openTagInternal(const PObj::CUnicodeString& name, const PObj::CUnicodeString& attributeName, int value);
    void writeTag(const PObj::CUnicodeString& element, const PObj::CUnicodeString& attribute,
                  const PObj::CUnicodeString& value);

    // Raises an internal error when a name holds "<", ">", "&", "'" or a backslash.
    static void checkValueValidForXml(const PObj::CUnicodeString& name);
    // The value with "&", "<", ">", "'" and '"' as entities.
    static PObj::CUnicodeString makeValueValidForXml(const PObj::CUnicodeString& value);

private:
    void appendEscaped(const PObj::CUnicodeString& value);

    bool writeZeroCounters;
    PObj::CUnicodeString text;
    PObj::CArray<PObj::CUnicodeString> openTags;
};
