// File name masks: parsing into groups of tokens and matching names against them.
#include "Toolset/FileSystem/FileNamePattern.h"

#include <cwchar>

#include "PObj/Core.h"

namespace FileNamePattern {

void CGroup::AddToken(const CToken& token)
{
    CToken lowered = token;
    lowered.Literal.MakeLower();
    MinLength += lowered.Questions + lowered.Literal.Length();
    Tokens.Add(lowered);
}

CPattern::CPattern(const PObj::CUnicodeString& mask)
{
    parsePattern(modifyMaskIfNeeded(mask));
}

PObj::CUnicodeString CPattern::modifyMaskIfNeeded(const PObj::CUnicodeString& mask)
{
    if (mask.IsEmpty())
        return PObj::CUnicodeString(L"*");
    const PObj::CUnicodeString namePart = PObj::FileSystem::GetFileName(mask);
    if (namePart.FindOneOf(L"*?") >= 0)
        return mask;
    // A plain name matches every name that contains it.
    PObj::CUnicodeString result = L"*" + mask;
    if (result.Find(L'.') >= 0)
        result.CharIns(L'*', namePart.Length() + 1);
    else
        result += L'*';
    return result;
}

void CPattern::parsePattern(const PObj::CUnicodeString& mask)
{
    Groups.DeleteAll();
    CGroup group;
    CToken token;
    bool haveGroup = false;
    for (int i = 0; i < mask.Length(); i++) {
        const wchar_t ch = mask[i];
        if (ch == L'?') {
            if (!token.Literal.IsEmpty()) {
                group.AddToken(token);
                token = CToken();
            }
            token.Questions++;
        } else if (ch == L'*') {
            // Several stars in a row act as one; "?" before a star carries into the next group.
            if (!haveGroup || !group.Tokens.IsEmpty() || !token.Literal.IsEmpty()) {
                group.AddToken(token);
                Groups.Add(group);
                haveGroup = true;
                group = CGroup();
                token = CToken();
            }
        } else {
            token.Literal += ch;
        }
    }
    group.AddToken(token);
    Groups.Add(group);
}

bool CPattern::matchTokensAt(const CGroup& group, int firstToken, const PObj::CUnicodeString& name, int& position)
{
    int at = position;
    for (int i = firstToken; i < group.Tokens.Size(); i++) {
        const CToken& token = group.Tokens[i];
        at += token.Questions;
        const int length = token.Literal.Length();
        if (at + length > name.Length())
            return false;
        if (wcsncmp(name.Ptr() + at, token.Literal.Ptr(), static_cast<size_t>(length)) != 0)
            return false;
        at += length;
    }
    position = at;
    return true;
}

bool CPattern::locateGroup(const CGroup& group, const PObj::CUnicodeString& name, int from, int& start, int& end)
{
    if (name.Length() - from < group.MinLength)
        return false;
    const CToken& first = group.Tokens[0];
    if (first.Literal.IsEmpty()) {
        // Only "?" wildcards (a group ending the mask, such as "*??"): they need that many
        // characters and the rest of the name is free.
        start = from;
        end = name.Length();
        return true;
    }
    for (int search = from + first.Questions; search <= name.Length();) {
        const int hit = name.Find(first.Literal.Ptr(), search);
        if (hit < 0)
            return false;
        int position = hit + first.Literal.Length();
        if (matchTokensAt(group, 1, name, position)) {
            start = hit - first.Questions;
            end = position;
            return true;
        }
        search = hit + 1;
    }
    return false;
}

bool CPattern::Match(const PObj::CUnicodeString& nameIn) const
{
    if (Groups.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    PObj::CUnicodeString name = nameIn;
    name.MakeLower();
    if (name.Length() < Groups[0].MinLength)
        return false;
    int position = 0;
    if (!matchTokensAt(Groups[0], 0, name, position))
        return false;
    if (Groups.Size() == 1)
        return position == name.Length();

    int start = 0;
    int end = 0;
    for (int i = 1; i < Groups.Size(); i++) {
        if (!locateGroup(Groups[i], name, position, start, end))
            return false;
        position = end;
    }
    // The last group must end the name: try its later places.
    const CGroup& last = Groups.Last();
    while (position < name.Length()) {
        if (!locateGroup(last, name, start + 1, start, end))
            return false;
        position = end;
    }
    return position == name.Length();
}

}  // namespace FileNamePattern
