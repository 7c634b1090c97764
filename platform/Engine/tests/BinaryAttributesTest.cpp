// The engine's attribute sets: the word, its change operation and the inline helpers.
#include <gtest/gtest.h>

#include <cstdint>

#include "Engine/BinaryAttributes.h"
#include "PObj/Ptr.h"

namespace {

// The plainest attribute set: a word changed as the interface says.
class CWord : public IBinaryAttributes {
public:
    explicit CWord(uint32_t initial) : word(initial) {}
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override { word = (word & ~clear) | set; }

private:
    uint32_t word;
};

TEST(BinaryAttributes, HelpersWorkThroughTheWordAndItsChange)
{
    const struct {
        uint32_t initial;
        uint32_t bits;
        bool on;
        uint32_t after;
    } cases[] = {
        {0, 0x4, true, 0x4},
        {0x5, 0x4, false, 0x1},
        {0x5, 0x6, true, 0x7},
        {0xFFFFFFFF, 0x80000001, false, 0x7FFFFFFE},
        {0x3, 0, true, 0x3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.initial);
        PObj::CPtr<IBinaryAttributes> set(new CWord(c.initial));
        EXPECT_EQ(c.initial, set->GetAllAttributes());
        set->SetAttribute(c.bits, c.on);
        EXPECT_EQ(c.after, set->GetAllAttributes());
    }
    CWord set(0x6);
    EXPECT_TRUE(set.HasAttribute(0x6));
    EXPECT_FALSE(set.HasAttribute(0x7));  // every bit of the mask
    EXPECT_TRUE(set.HasAnyAttribute(0x5));
    EXPECT_FALSE(set.HasAnyAttribute(0x9));
    EXPECT_TRUE(set.HasAttribute(0));
    set.ChangeAttributes(0x2, 0x10);  // clear, then set
    EXPECT_EQ(0x14u, set.GetAllAttributes());
}

}  // namespace
