// The version texts and the offer of this edition.
#include <gtest/gtest.h>

#include "VQAppCore/ProgramVersion.h"

namespace ProgramVersionTests {

TEST(ProgramVersionTest, FixedAnswers)
{
    EXPECT_STREQ(L"12.00", ProgramVersion::VersionNumberString().Ptr());
    EXPECT_STREQ(L"12.0.100.501", ProgramVersion::FullVersionNumberString().Ptr());
    EXPECT_EQ(ProgramVersion::VersionNumberString(), ProgramVersion::VersionNumberString());
    PObj::CUnicodeString full = ProgramVersion::FullVersionNumberString();
    PObj::CUnicodeString major = ProgramVersion::VersionNumberString();
    EXPECT_EQ(major.Left(major.Find(L'.')), full.Left(full.Find(L'.')));
    EXPECT_FALSE(ProgramVersion::IsDropwatchAvailable());
    EXPECT_FALSE(ProgramVersion::IsCompanionAvailable());
    for (int command : {0, 40561, -1, 57600})
        EXPECT_FALSE(ProgramVersion::IsCommandProhibited(command)) << command;
    const PObj::CBitSet<26>& formats = ProgramVersion::GetSupportedExportFormats();
    for (int format = 0; format < 26; format++)
        EXPECT_TRUE(formats.Has(format)) << format;
    EXPECT_EQ(0, formats.FindFirstElement());
    EXPECT_EQ(&formats, &ProgramVersion::GetSupportedExportFormats());
}

}  // namespace ProgramVersionTests
