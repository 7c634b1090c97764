// Parameter conversion by a rule tree in XML.

#include "Toolset/Params/ParamsConvertor.h"

#include "PObj/Array.h"
#include "Toolset/FileSystem/FileNamePattern.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Xml/XmlTools.h"

using PObj::CUnicodeString;

namespace {

// Broken rule files raise internal errors naming this unit and the line of the rule checked.
const char* const SourcePath = "Src/ParamsConvertor";
const int LineParamWithoutName = 56;
const int LineParamWithoutValue = 57;
const int LineConditionModeNoBoolean = 125;
const int LineUnknownConditionChild = 152;
const int LineMatchWithoutName = 172;
const int LineInWithoutName = 217;

void Error(int line)
{
    PObj::GenerateInternalError(0, SourcePath, line, 0);
}

// The escape character of parameter values: "~" and four hexadecimal digits stand for a character.
const wchar_t EscapeCharacter = L'~';

// Whether the value passes the mask; an empty mask asks for an empty value.
bool MatchesMask(const CUnicodeString& value, const CUnicodeString& mask)
{
    if (mask.IsEmpty())
        return value.IsEmpty();
    return FileNamePattern::CPattern(mask).Match(value);
}

}  // namespace

bool CParamsConvertor::Build(DOMElement* root, const CConversionParams& input)
{
    params.DeleteAll();
    input.CopyTo(params);

    if (!check_Match(root) || !check_Conditions(root))
        return false;
    parse_Params(root);
    if (!parse_Cases(root))
        return false;
    return !check_Break(root);
}

bool CParamsConvertor::check_Match(DOMElement* element) const
{
    const XML::CXmlElement rule(element);
    const XML::CXmlAttribute name = rule.GetAttribute(L"name");
    const XML::CXmlAttribute match = rule.GetAttribute(L"match");
    const XML::CXmlAttribute notMatch = rule.GetAttribute(L"notmatch");
    if (name.IsNull()) {
        if (!match.IsNull() || !notMatch.IsNull())
            Error(LineMatchWithoutName);
        return true;
    }

    CUnicodeString value;
    if (!params.Lookup(name.GetText(), value))
        return false;
    if (!match.IsNull() && !MatchesMask(value, match.GetText()))
        return false;
    if (!notMatch.IsNull()) {
        const CUnicodeString mask = notMatch.GetText();
        // An empty mask here asks for a value that is not empty.
        if (mask.IsEmpty() ? value.IsEmpty() : FileNamePattern::CPattern(mask).Match(value))
            return false;
    }
    return true;
}

bool CParamsConvertor::check_Conditions(DOMElement* element) const
{
    PObj::CArray<XML::CXmlElement> conditions;
    XML::CXmlElement(element).GetChildrenByName(L"condition", conditions);
    for (int i = 0; i < conditions.Size(); i++)
        if (!check_Condition(conditions[i].GetInterfacePtr()))
            return false;
    return true;
}

bool CParamsConvertor::check_Condition(DOMElement* element) const
{
    const XML::CXmlElement condition(element);
    bool orMode = false;
    const XML::CXmlAttribute mode = condition.GetAttribute(L"or");
    if (!mode.IsNull() && !mode.GetText().Value(orMode)) {
        Error(LineConditionModeNoBoolean);
        orMode = false;
    }

    PObj::CArray<XML::CXmlElement> children;
    condition.GetAllChildren(children);
    for (int i = 0; i < children.Size(); i++) {
        const bool holds = check_selectConditionType(children[i].GetInterfacePtr());
        if (holds == orMode)
            return orMode;
    }
    return !orMode;
}

bool CParamsConvertor::check_selectConditionType(DOMElement* element) const
{
    const CUnicodeString name = XML::CXmlElement(element).GetName();
    if (name == L"match")
        return check_Match(element);
    if (name == L"condition")
        return check_Condition(element);
    if (name == L"not")
        return check_Not(element);
    if (name == L"in")
        return check_In(element);
    Error(LineUnknownConditionChild);
    return false;
}

bool CParamsConvertor::check_Not(DOMElement* element) const
{
    return !check_Condition(element);
}

bool CParamsConvertor::check_In(DOMElement* element) const
{
    const XML::CXmlElement list(element);
    const XML::CXmlAttribute name = list.GetAttribute(L"name");
    if (name.IsNull()) {
        Error(LineInWithoutName);
        return false;
    }
    CUnicodeString value;
    if (!params.Lookup(name.GetText(), value))
        return false;

    const CUnicodeString text = list.GetText(L"\n");
    for (int start = 0; start <= text.Length();) {
        int end = text.Find(L'\n', start);
        if (end < 0)
            end = text.Length();
        CUnicodeString item = text.Mid(start, end - start);
        item.Trim();
        if (!item.IsEmpty() && value.EqualsNoCase(item))
            return true;
        start = end + 1;
    }
    return false;
}

bool CParamsConvertor::check_Break(DOMElement* element) const
{
    PObj::CArray<XML::CXmlElement> breaks;
    XML::CXmlElement(element).GetChildrenByName(L"break", breaks);
    return breaks.Size() > 0;
}

void CParamsConvertor::parse_Params(DOMElement* element)
{
    PObj::CArray<XML::CXmlElement> children;
    XML::CXmlElement(element).GetChildrenByName(L"param", children);
    for (int i = 0; i < children.Size(); i++)
        parse_Param(children[i].GetInterfacePtr());
}

void CParamsConvertor::parse_Param(DOMElement* element)
{
    const XML::CXmlElement param(element);
    const XML::CXmlAttribute name = param.GetAttribute(L"name");
    if (name.IsNull()) {
        Error(LineParamWithoutName);
        return;
    }
    const XML::CXmlAttribute valueAttribute = param.GetAttribute(L"value");
    if (valueAttribute.IsNull()) {
        Error(LineParamWithoutValue);
        return;
    }

    CUnicodeString value = valueAttribute.GetText();
    for (int pos = params.GetFirstPosition(); pos != -1; pos = params.GetNextPosition(pos)) {
        const CUnicodeString reference = CUnicodeString::Formatted(L"%%%s%%", params.GetKey(pos).Ptr());
        value.Replace(reference, params.GetValue(pos));
    }
    params.Set(name.GetText(), SharedToolset::UncoverSpecialCharacters(value, EscapeCharacter));
}

bool CParamsConvertor::parse_Cases(DOMElement* element)
{
    PObj::CArray<XML::CXmlElement> cases;
    XML::CXmlElement(element).GetChildrenByName(L"case", cases);
    for (int i = 0; i < cases.Size(); i++)
        if (!parse_Case(cases[i].GetInterfacePtr()))
            return false;
    return true;
}

bool CParamsConvertor::parse_Case(DOMElement* element)
{
    if (!check_Match(element) || !check_Conditions(element))
        return true;
    parse_Params(element);
    if (!parse_Cases(element))
        return false;
    return !check_Break(element);
}
