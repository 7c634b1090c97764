// The codes of the generated language and paper-size enumerators.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PObj/Object.h"
#include "PObjTesting.h"
#include "VQAppCore/ScriptingEnumerationCodes.h"

namespace {
// The codes are held by key, so the order in which they were returned is lost; the logged lines
// keep their order.
struct Assigned {
    std::map<std::string, std::string> codes;
    std::vector<std::string> logged;
};

// The callback writes into the result while the codes are being made, so the log is complete once
// the call returns.
Assigned Assign(const std::vector<std::string>& keys)
{
    Assigned result;
    for (const auto& [key, code] :
         ScriptingLanguageEnumeratorCodes(keys, [&](const std::string& line) { result.logged.push_back(line); }))
        result.codes[key] = code;
    return result;
}
}  // namespace

TEST(ScriptingEnumerationCodes, LanguagesSharingThreeLettersTakeDigitsInSortedOrder)
{
    // "Germany" comes first in the input but gets Ger2, since 'N' sorts before 'y' and
    // "GermanNewSpelling" goes ahead of it. "English+German" gets no code at all, while a trailing
    // plus, as in "Math++" and "Digits+", does not exclude a key.
    const Assigned assigned = Assign({"Germany", "German", "GermanNewSpelling", "English", "English+German", "Math++", "Digits+"});
    const std::map<std::string, std::string> expected = {
        {"Digits+", "Dig0"}, {"English", "Eng0"}, {"German", "Ger0"}, {"GermanNewSpelling", "Ger1"}, {"Germany", "Ger2"},
        {"Math++", "Mat0"},
    };
    EXPECT_EQ(assigned.codes, expected);
    EXPECT_TRUE(assigned.logged.empty());
}

TEST(ScriptingEnumerationCodes, ASpentPrefixOrAShortKeyTakesAnotherUnusedCodeAndIsLogged)
{
    std::vector<std::string> keys;
    for (int i = 0; i < 11; ++i)
        keys.push_back("Chinese" + std::string(1, char('A' + i)));
    keys.push_back("Ja");
    keys.push_back("X");
    const Assigned assigned = Assign(keys);
    // Equal sizes show that no key was dropped, which the lookups by at() rely on.
    ASSERT_EQ(assigned.codes.size(), keys.size());
    EXPECT_EQ(assigned.codes.at("ChineseA"), "Chi0");
    EXPECT_EQ(assigned.codes.at("ChineseI"), "Chi8");
    EXPECT_EQ(assigned.codes.at("ChineseJ"), "Chi9");
    EXPECT_EQ(assigned.codes.at("ChineseK"), "Ch00");
    EXPECT_EQ(assigned.codes.at("Ja"), "Ja00");
    EXPECT_EQ(assigned.codes.at("X"), "X000");
    std::set<std::string> distinct;
    for (const auto& [key, code] : assigned.codes) {
        EXPECT_EQ(code.size(), 4u) << key;
        distinct.insert(code);
    }
    EXPECT_EQ(distinct.size(), keys.size());
    // The four are ChineseJ, ChineseK, "Ja" and "X".
    ASSERT_EQ(assigned.logged.size(), 4u);
    EXPECT_NE(assigned.logged[0].find("ChineseJ"), std::string::npos);
    EXPECT_NE(assigned.logged[0].find("\"Chi9\""), std::string::npos);
}

// The number is padded with spaces, not zeros, to keep the code at four characters. 999 is the
// last that fits; 1000 would need a fifth and has to raise an internal error.
TEST(ScriptingEnumerationCodes, PaperSizesAreNumberedInThreePlaces)
{
    EXPECT_EQ(ScriptingPaperSizeEnumeratorCode(0), "f  0");
    EXPECT_EQ(ScriptingPaperSizeEnumeratorCode(12), "f 12");
    EXPECT_EQ(ScriptingPaperSizeEnumeratorCode(999), "f999");
    PObjTesting::InternalErrorRecorder recorder;
    EXPECT_INTERNAL_ERROR(ScriptingPaperSizeEnumeratorCode(1000));
}
