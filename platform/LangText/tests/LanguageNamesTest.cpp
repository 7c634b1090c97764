// Language identifiers: primary languages, lookup by name, the list and the English names.
#include <gtest/gtest.h>

#include "LangText/LangText.h"

namespace LanguageNamesTests {

// Runs each name through GetId and feeds the expected identifier to the other lookups, so known
// and unknown names are checked by the same loop. It then checks the full list of identifiers.
TEST(LanguageNamesTest, IdentifiersNamesAndPrimaryLanguages)
{
    struct Case {
        const char* name;
        uint16_t id;
        const wchar_t* display;
        uint16_t primary;
    } cases[] = {
        {"English", 0x0409, L"English", 0x09},
        {"english", 0x0409, L"English", 0x09},
        {"PortugueseBrazilian", 0x0416, L"Portuguese Brazilian", 0x16},
        {"Portuguese Standard", 0x0816, L"Portuguese Standard", 0x16},
        {"User", 0x0400, L"User", 0x00},
        {"Abkhaz", 0x0600, L"Abkhaz", 0x200},
        {"Klingon", 0, L"", 0},
        {"", 0, L"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, Languages::GetId(c.name)) << c.name;
        EXPECT_STREQ(c.display, Languages::GetDisplayName(c.id).Ptr()) << c.name;
        EXPECT_EQ(c.id != 0, Languages::IsValidId(c.id)) << c.name;
        EXPECT_EQ(c.primary, Languages::GetPrimaryLanguage(c.id)) << c.name;
    }
    EXPECT_EQ(0, Languages::GetId(nullptr));

    PObj::CArray<uint16_t> ids;
    // A leftover that GetValidIds must clear. The order check alone would miss it, as 7 is below
    // 0x0400, but 7 has no display name and would fail the last loop.
    ids.Add(7);
    Languages::GetValidIds(ids);
    ASSERT_GT(ids.Size(), 150);
    // Strictly ascending means sorted and without duplicates, as the binary search by identifier
    // needs.
    for (int i = 1; i < ids.Size(); i++)
        EXPECT_LT(ids[i - 1], ids[i]);
    for (int i = 0; i < ids.Size(); i++)
        EXPECT_FALSE(Languages::GetDisplayName(ids[i]).IsEmpty()) << ids[i];
}

}  // namespace LanguageNamesTests
