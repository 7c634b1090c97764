// Character sets: the table of character names, and the letters, punctuation and digits of each
// language taken from ICU's locale data.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unicode/uchar.h>
#include <unicode/ulocdata.h>
#include <unicode/unum.h>
#include <unicode/unumsys.h>
#include <unicode/uset.h>

#include "LangText/LangText.h"
#include "LangTextInternal.h"
#include "PObj/PagedBitSet.h"

namespace Unicode {

namespace {

// One row of the name table. The name is compared whole and with its case, and every character of
// the second string joins the set, so a row can stand for a group. Both pointers refer to string
// literals, so rows own nothing.
struct CCharacterName {
    const wchar_t* name;
    const wchar_t* characters;
};

// Names of characters that are not written as themselves. Single characters are not listed: a
// one-character name stands for that character.
const CCharacterName characterNames[] = {
    {L"SPACE", L"\u0020\u00A0\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u202F\u205F\u3000"},
    {L"NewLine", L"\u2028\u000A"},
    {L"CARRY", L"\u00AC"},
    {L"UNKNOWN", L"\uFFFD"},
    {L"?1", L"\u00BF"},
    {L"!1", L"\u00A1"},
    {L"'1", L"\u2018"},
    {L"'2", L"\u2019"},
    {L"\"1", L"\u201C\u201D\u201E"},
    {L"<<", L"\u00AB"},
    {L">>", L"\u00BB"},
    {L"TM", L"\u2122"},
    {L"(R)", L"\u00AE"},
    {L"(c)", L"\u00A9"},
    {L"--", L"\u2013"},
    {L"--1", L"\u2014"},
    {L"bl", L"{"},
    {L"br", L"}"},
    {L"pm", L"\u00B1"},
    {L"blt", L"\u2022"},
    {L"dg", L"\u00B0"},
    {L"Pnd", L"\u00A3"},
    {L"Yen", L"\u00A5"},
    {L"Euro", L"\u20AC"},
    {L"Sheqel", L"\u20AA"},
    {L"f1", L"\u0192"},
    {L"ar_-", L"\u060D"},
    {L"ar_.", L"\u06D4"},
    {L"ar_,", L"\u060C"},
    {L"ar_?", L"\u061F"},
    {L"ar_!", L"\u061E"},
    {L"ar_emph", L"\u066D"},
    {L"ar_etern", L"\uFD3E\uFD3F"},
};

// Tries the table first, then the "0x" form, then the single character, and stops at the first
// form that fits. A name that fits none leaves the set as it was, and the caller is not told.
void addName(const std::wstring& name, PObj::CUnicodeSet& set)
{
    for (const CCharacterName& entry : characterNames)
        if (name == entry.name) {
            set |= entry.characters;
            return;
        }
    // At least one digit must follow the prefix: a bare "0x" fails this test, is too long for the
    // single-character case and adds nothing.
    if (name.size() > 2 && name[0] == L'0' && (name[1] == L'x' || name[1] == L'X')) {
        unsigned long value = 0;
        for (size_t i = 2; i < name.size(); i++) {
            const wchar_t c = name[i];
            const int digit = c >= L'0' && c <= L'9' ? c - L'0'
                              : c >= L'a' && c <= L'f' ? c - L'a' + 10
                              : c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                       : -1;
            // Testing the value before it grows keeps it from overflowing, however long the name:
            // at most 0xFFFF enters the multiplication, so at most 0xFFFFF comes out. One bad
            // digit drops the whole name.
            if (digit < 0 || value > 0xFFFF)
                return;
            value = value * 16 + static_cast<unsigned long>(digit);
        }
        // The loop checks only the value before each digit, so the last result needs its own
        // check: "0x10000" leaves the loop as 0x10000 and is dropped here, while "0x20AC" is set.
        if (value <= 0xFFFF)
            set.Set(static_cast<int>(value));
        return;
    }
    if (name.size() == 1)
        set |= name.c_str();
}

}  // namespace

// Splits at the space character only; a tab would become part of a name. A null list gives an
// empty set.
PObj::CUnicodeSet CreateSetFromNames(const wchar_t* names)
{
    PObj::CUnicodeSet set;
    if (names == nullptr)
        return set;
    std::wstring name;
    for (const wchar_t* p = names;; p++) {
        // The terminator closes a name just as a blank does, otherwise the last name would be
        // lost. In "TM  0x41" the first blank adds TM, the second finds an empty name and the
        // terminator adds U+0041.
        if (*p == L' ' || *p == 0) {
            if (!name.empty())
                addName(name, set);
            name.clear();
            if (*p == 0)
                break;
        } else {
            name += *p;
        }
    }
    return set;
}

}  // namespace Unicode

namespace Languages {

namespace {

// The values index the sets array of CLanguageSets, so SK_Count must stay last to give its size.
enum TSetKind {
    SK_Alphabet,
    SK_Prefixes,
    SK_Suffixes,
    SK_InterwordPunctuators,
    SK_IgnorableSymbols,
    SK_Digits,
    SK_NumberPrefixes,
    SK_NumberSuffixes,
    SK_NumberSeparators,
    SK_Count
};

// All sets of one identifier, filled together by buildSets and only read once languageSet has
// stored them.
struct CLanguageSets {
    PObj::CUnicodeSet sets[SK_Count];
};

// The characters of an ICU set that lie in the basic plane.
void addUSet(const USet* source, PObj::CUnicodeSet& set)
{
    const int32_t ranges = uset_getItemCount(source);
    for (int32_t i = 0; i < ranges; i++) {
        UChar32 first = 0, last = 0;
        UErrorCode status = U_ZERO_ERROR;
        if (uset_getItem(source, i, &first, &last, nullptr, 0, &status) != 0 || U_FAILURE(status))
            continue;  // a string item
        if (first > 0xFFFF)
            continue;
        // A range that crosses the end of the plane is cut, not dropped.
        if (last > 0xFFFF)
            last = 0xFFFF;
        // The second argument is a count and the range includes its last character, hence the one
        // added: "a" to "z" gives 0x7A - 0x61 + 1 = 26.
        set.Set(static_cast<int>(first), static_cast<int>(last - first + 1));
    }
}

// The characters of a UTF-16 text of ICU (surrogate pairs are left out).
void addUChars(const UChar* text, int32_t length, PObj::CUnicodeSet& set)
{
    for (int32_t i = 0; i < length; i++)
        if (!U16_IS_SURROGATE(text[i]))
            set.Set(static_cast<int>(text[i]));
}

// The punctuation of the set in the categories of the mask; with `terminal`, also the marks that
// end a sentence or clause.
void addCategories(const USet* punctuation, uint32_t mask, bool terminal, PObj::CUnicodeSet& set)
{
    const int32_t ranges = uset_getItemCount(punctuation);
    for (int32_t i = 0; i < ranges; i++) {
        UChar32 first = 0, last = 0;
        UErrorCode status = U_ZERO_ERROR;
        if (uset_getItem(punctuation, i, &first, &last, nullptr, 0, &status) != 0 || U_FAILURE(status))
            continue;
        // Each character is tested by itself because one range can mix categories: "(" and ")" are
        // neighbours, yet one opens and the other closes. The terminal test does not depend on the
        // mask, which lets in marks such as "!" that belong to no bracket or quote category.
        for (UChar32 c = first; c <= last && c <= 0xFFFF; c++)
            if ((U_MASK(u_charType(c)) & mask) != 0 || (terminal && u_hasBinaryProperty(c, UCHAR_TERMINAL_PUNCTUATION)))
                set.Set(static_cast<int>(c));
    }
}

// Adds to the sets without clearing them, and leaves them alone when no format opens for the
// locale. The three set parameters share a type, so the compiler will not notice swapped
// arguments.
void numberSymbols(const std::string& locale, PObj::CUnicodeSet& separators, PObj::CUnicodeSet& suffixes,
                   PObj::CUnicodeSet& prefixes)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat* format = unum_open(UNUM_DECIMAL, nullptr, 0, locale.c_str(), nullptr, &status);
    if (U_FAILURE(status) || format == nullptr)
        return;
    UChar buffer[16];
    struct {
        UNumberFormatSymbol symbol;
        PObj::CUnicodeSet* set;
    } const symbols[] = {{UNUM_DECIMAL_SEPARATOR_SYMBOL, &separators},
                         {UNUM_GROUPING_SEPARATOR_SYMBOL, &separators},
                         {UNUM_PERCENT_SYMBOL, &suffixes},
                         {UNUM_PERMILL_SYMBOL, &suffixes},
                         {UNUM_CURRENCY_SYMBOL, &prefixes}};
    for (const auto& entry : symbols) {
        // ICU calls do nothing when handed a failed status, so without this reset one failing
        // symbol would suppress the ones after it.
        status = U_ZERO_ERROR;
        const int32_t length = unum_getSymbol(format, entry.symbol, buffer, 16, &status);
        // A symbol too long for the buffer counts as a failure and is skipped. One of exactly 16
        // units gives only a warning for the missing terminator, which is harmless because the
        // length is used.
        if (U_SUCCESS(status))
            addUChars(buffer, length < 16 ? length : 16, *entry.set);
    }
    unum_close(format);
}

void numberingDigits(const std::string& locale, PObj::CUnicodeSet& digits)
{
    // The default system of a locale may be the Latin digits although the language has its own, so
    // the native system is asked for too. Where both are the same, the second pass changes
    // nothing.
    for (const std::string& name : {locale, locale + "@numbers=native"}) {
        UErrorCode status = U_ZERO_ERROR;
        UNumberingSystem* system = unumsys_open(name.c_str(), &status);
        if (U_FAILURE(status) || system == nullptr)
            continue;
        // An algorithmic system describes itself by the name of its rules instead of its digits,
        // and the letters of that name must not enter the set.
        if (!unumsys_isAlgorithmic(system)) {
            UChar buffer[32];
            status = U_ZERO_ERROR;
            const int32_t length = unumsys_getDescription(system, buffer, 32, &status);
            if (U_SUCCESS(status))
                addUChars(buffer, length < 32 ? length : 32, digits);
        }
        unumsys_close(system);
    }
}

// Starts from the common characters and adds what ICU supplies. Each source may fail without
// stopping the others, so the result is never null; the alphabet alone has no common part and can
// stay empty.
std::unique_ptr<CLanguageSets> buildSets(uint16_t id)
{
    auto result = std::make_unique<CLanguageSets>();
    PObj::CUnicodeSet* sets = result->sets;
    // What every language has.
    sets[SK_Prefixes] |= L"\"'";
    sets[SK_Suffixes] |= L"\"'.,;:!?";
    sets[SK_InterwordPunctuators] |= L"-/";
    sets[SK_IgnorableSymbols] |= L"\u00AD\u034F\u200C\u200D\u2060\uFEFF";
    sets[SK_Digits] |= L"0123456789";
    sets[SK_NumberPrefixes] |= L"+-\u00B1$\u20AC\u00A3\u00A5";
    sets[SK_NumberSuffixes] |= L"%\u2030\u00B0";
    sets[SK_NumberSeparators] |= L".,";

    const std::string locale = LocaleOf(id);
    if (locale.empty())
        return result;
    UErrorCode status = U_ZERO_ERROR;
    ULocaleData* data = ulocdata_open(locale.c_str(), &status);
    if (U_SUCCESS(status) && data != nullptr) {
        status = U_ZERO_ERROR;
        // Exemplar sets list small letters, and the case mappings bring in the capitals. With a
        // null set passed in, ICU creates a new one that must be closed here.
        USet* letters = ulocdata_getExemplarSet(data, nullptr, USET_ADD_CASE_MAPPINGS, ULOCDATA_ES_STANDARD, &status);
        if (U_SUCCESS(status) && letters != nullptr) {
            addUSet(letters, sets[SK_Alphabet]);
            uset_close(letters);
        }
        status = U_ZERO_ERROR;
        USet* punctuation = ulocdata_getExemplarSet(data, nullptr, 0, ULOCDATA_ES_PUNCTUATION, &status);
        if (U_SUCCESS(status) && punctuation != nullptr) {
            // Opening brackets and initial quotes go before a word; closing brackets, final quotes
            // and terminal marks go after it; dashes join words.
            addCategories(punctuation, U_GC_PS_MASK | U_GC_PI_MASK, false, sets[SK_Prefixes]);
            addCategories(punctuation, U_GC_PE_MASK | U_GC_PF_MASK, true, sets[SK_Suffixes]);
            addCategories(punctuation, U_GC_PD_MASK, false, sets[SK_InterwordPunctuators]);
            uset_close(punctuation);
        }
        ulocdata_close(data);
    }
    // Must come before the spaces are taken out below: a locale that groups digits with U+202F
    // puts it among the separators here.
    numberSymbols(locale, sets[SK_NumberSeparators], sets[SK_NumberSuffixes], sets[SK_NumberPrefixes]);
    numberingDigits(locale, sets[SK_Digits]);
    // Spaces a locale writes between digit groups are not characters of a number's spelling.
    sets[SK_NumberSeparators] -= Unicode::CreateSetFromNames(L"SPACE");
    return result;
}

// The lock is held while building, so an identifier is built once and other callers wait, even for
// another identifier. The reference stays valid after the lock is released because entries are
// never erased or replaced.
const PObj::CUnicodeSet& languageSet(uint16_t id, TSetKind kind)
{
    static std::mutex mutex;
    static std::map<uint16_t, std::unique_ptr<CLanguageSets>> built;
    std::lock_guard<std::mutex> lock(mutex);
    // A new entry starts as a null pointer, which marks it as not built. Should buildSets throw,
    // it stays null and the next call tries again.
    std::unique_ptr<CLanguageSets>& sets = built[id];
    if (!sets)
        sets = buildSets(id);
    return sets->sets[kind];
}

}  // namespace

// The first call to any of these accessors builds all kinds for the identifier; later calls,
// whatever the kind, only look them up.
const PObj::CUnicodeSet& GetAlphabet(uint16_t id) { return languageSet(id, SK_Alphabet); }
const PObj::CUnicodeSet& GetPrefixes(uint16_t id) { return languageSet(id, SK_Prefixes); }
const PObj::CUnicodeSet& GetSuffixes(uint16_t id) { return languageSet(id, SK_Suffixes); }
const PObj::CUnicodeSet& GetInterwordPunctuators(uint16_t id) { return languageSet(id, SK_InterwordPunctuators); }
const PObj::CUnicodeSet& GetIgnorableSymbols(uint16_t id) { return languageSet(id, SK_IgnorableSymbols); }
const PObj::CUnicodeSet& GetDigits(uint16_t id) { return languageSet(id, SK_Digits); }
const PObj::CUnicodeSet& GetNumberPrefixes(uint16_t id) { return languageSet(id, SK_NumberPrefixes); }
const PObj::CUnicodeSet& GetNumberSuffixes(uint16_t id) { return languageSet(id, SK_NumberSuffixes); }
const PObj::CUnicodeSet& GetNumberSeparators(uint16_t id) { return languageSet(id, SK_NumberSeparators); }

}  // namespace Languages
