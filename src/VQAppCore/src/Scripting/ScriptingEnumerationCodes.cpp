/*
 * Assigns the four-character codes that scripting uses for recognition languages and paper sizes.
 * Languages are sorted and take a code from their first three characters and a digit, with a
 * fallback when that fails; a set of taken codes keeps them distinct. Paper sizes get a code from
 * their index alone.
 */
#include "VQAppCore/ScriptingEnumerationCodes.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "PObj/Base.h"

namespace {
// Drops combined keys: "eng+rus" goes, while "eng", "eng+" and "eng++x" stay.
bool KeepsLanguage(const std::string& key)
{
    const size_t plus = key.find('+');
    return plus == std::string::npos || plus + 1 == key.size() || key[plus + 1] == '+';
}

bool IsCodeCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Another code for a key whose own prefix is spent or too short: its first letters and digits
// (at most three) and then digits, else "l" and three digits.
std::string FallbackCode(const std::string& key, const std::set<std::string>& taken)
{
    std::string letters;
    for (char c : key)
        if (IsCodeCharacter(c) && letters.size() < 3)
            letters += c;
    // Starts with the longest prefix: with "eng0" to "eng8" taken, "eng" gets "eng9", and the
    // short key "en" gets "en00".
    for (size_t length = letters.size(); length > 0; --length) {
        const std::string prefix = letters.substr(0, length);
        const int digits = int(4 - length);
        int limit = 1;
        for (int i = 0; i < digits; ++i)
            limit *= 10;
        for (int n = 0; n < limit; ++n) {
            char number[8];
            std::snprintf(number, sizeof number, "%0*d", digits, n);
            const std::string code = prefix + number;
            if (!taken.count(code))
                return code;
        }
    }
    for (int n = 0; n < 1000; ++n) {
        char code[8];
        std::snprintf(code, sizeof code, "l%03d", n);
        if (!taken.count(code))
            return code;
    }
    POBJ_INTERNAL_ERROR();
    return {};
}
}  // namespace

std::vector<std::pair<std::string, std::string>> ScriptingLanguageEnumeratorCodes(std::vector<std::string> languageKeys,
                                                                                  const std::function<void(const std::string&)>& log)
{
    // Earlier keys take the lower digits, so sorting makes the codes independent of the order in
    // which the caller lists the languages.
    std::sort(languageKeys.begin(), languageKeys.end());
    std::vector<std::pair<std::string, std::string>> codes;
    std::set<std::string> taken;
    for (const std::string& key : languageKeys) {
        if (!KeepsLanguage(key))
            continue;
        std::string code;
        if (key.size() >= 3)
            for (char digit = '0'; digit <= '8' && code.empty(); ++digit)
                if (!taken.count(key.substr(0, 3) + digit))
                    code = key.substr(0, 3) + digit;
        if (code.empty() || code.size() != 4) {
            code = FallbackCode(key, taken);
            if (log)
                log("Scripting: the language " + key + " takes the enumerator code \"" + code + "\"");
        }
        taken.insert(code);
        codes.emplace_back(key, code);
    }
    return codes;
}

std::string ScriptingPaperSizeEnumeratorCode(size_t index)
{
    // The index is padded with spaces to three places: 7 gives "f  7" and 42 gives "f 42". From
    // 1000 on the code would be longer than four characters.
    if (index >= 1000)
        POBJ_INTERNAL_ERROR();
    char code[8];
    std::snprintf(code, sizeof code, "f%3zu", index);
    return code;
}
