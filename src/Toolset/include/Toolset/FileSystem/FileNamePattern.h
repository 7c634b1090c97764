// File name masks with the wildcards "*" and "?", matched without regard to case.
#pragma once

#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace FileNamePattern {

// A number of "?" wildcards followed by a literal text (kept in lower case); either part may be empty.
class CToken {
public:
    int Questions = 0;
    PObj::CUnicodeString Literal;
};

}  // namespace FileNamePattern

template <>
struct PObj::CArrayRelocation<FileNamePattern::CToken> {
    static constexpr ::PObj::TArrayRelocation Kind = ::PObj::AR_Bitwise;
};

namespace FileNamePattern {

// The tokens between two "*" and the least number of characters they take.
class CGroup {
public:
    CGroup() = default;
    CGroup(const CGroup& other) { *this = other; }
    CGroup& operator=(const CGroup& other)
    {
        if (this != &other) {
            other.Tokens.CopyTo(Tokens);
            MinLength = other.MinLength;
        }
        return *this;
    }

    // Lowers the literal's case and adds the token's length to the minimum length.
    void AddToken(const CToken& token);

    PObj::CArray<CToken> Tokens;
    int MinLength = 0;
};

// The groups of one mask in order: the part before the first "*", the parts between stars, the part
// after the last "*".
//
// A mask whose name part has no wildcard matches every name that contains it ("abc" acts as
// "*abc*"); the empty mask matches every name. "?" after "*" means "at least that many more
// characters": "a*??" matches names of "a" and two or more further characters.
class CPattern {
public:
    explicit CPattern(const PObj::CUnicodeString& mask);
    CPattern(const CPattern& other) { *this = other; }
    CPattern& operator=(const CPattern& other)
    {
        if (this != &other)
            other.Groups.CopyTo(Groups);
        return *this;
    }

    // Whether the whole name matches.
    bool Match(const PObj::CUnicodeString& name) const;

    const PObj::CArray<CGroup>& GetGroups() const { return Groups; }

private:
    static PObj::CUnicodeString modifyMaskIfNeeded(const PObj::CUnicodeString& mask);
    void parsePattern(const PObj::CUnicodeString& mask);
    // Whether the group's tokens follow each other from the position; moves the position behind them.
    static bool matchTokensAt(const CGroup& group, int firstToken, const PObj::CUnicodeString& name, int& position);
    // Finds the first place at or after 'from' where the group matches; its start and end.
    static bool locateGroup(const CGroup& group, const PObj::CUnicodeString& name, int from, int& start, int& end);

    PObj::CArray<CGroup> Groups;
};

}  // namespace FileNamePattern
