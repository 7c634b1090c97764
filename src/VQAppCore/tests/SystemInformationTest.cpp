// System information of the system helpers and the documents-processing mode.
#include <gtest/gtest.h>

#include "VQAppCore/SystemHelpers.h"

namespace {

TEST(SystemInformationTest, ReleasesFrom107On)
{
    struct Case {
        int major, minor;
        bool later;
    };
    // The minor number counts only under major 10: 10.6 fails and 10.7 passes, 11.0 passes
    // although its minor is 0, and 9.9 fails although its minor is above 7.
    for (const Case& c : {Case{10, 6, false}, Case{10, 7, true}, Case{10, 8, true}, Case{11, 0, true}, Case{9, 9, false},
                          Case{6, 1, false}})
        EXPECT_EQ(c.later, VQSystemHelpers::isVersion107OrLater({c.major, c.minor, 0})) << c.major << "." << c.minor;
    const VQSystemHelpers::CVersion version = VQSystemHelpers::systemVersion();
    EXPECT_GT(version.major, 0);
    // The text must carry all three parts, a zero patch included, so it is rebuilt here from the
    // numbers.
    EXPECT_EQ(std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch),
              VQSystemHelpers::instance()->osVersion()->utf8());
    EXPECT_GE(VQSystemHelpers::instance()->cpuCoreCount(), 1u);
    EXPECT_TRUE(VQSystemHelpers::instance()->cpuType());
}

class CAgreeing : public CVQDocumentsProcessingDelegate {
public:
    bool answersShouldActivate() const override { return true; }
    bool shouldActivateDocumentsProcessing() override { return agree; }
    void didActivateDocumentsProcessing() override { told++; }
    bool agree = false;
    int told = 0;
};

TEST(SystemInformationTest, DocumentsProcessingNeedsADelegateThatAgrees)
{
    CVQDocumentsProcessing& processing = CVQDocumentsProcessing::instance();
    EXPECT_FALSE(processing.canProcess());
    CAgreeing delegate;
    processing.setDelegate(&delegate);
    EXPECT_FALSE(processing.canProcess());
    delegate.agree = true;
    EXPECT_TRUE(processing.canProcess());
    // The second successful call must not tell the delegate again, so told stays at 1.
    EXPECT_TRUE(processing.canProcess());
    EXPECT_EQ(1, delegate.told);
    // The instance is shared and the delegate is a local, so the pointer is cleared before the
    // delegate goes out of scope, and the active state is put back for later tests.
    processing.setDelegate(nullptr);
    processing.setIsActive(false);
}

}  // namespace
