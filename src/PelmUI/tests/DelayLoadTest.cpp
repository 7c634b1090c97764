// A program that does not link the view library creates its objects by their registered names.
#include <gtest/gtest.h>

#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/ClassNames.h"
#include "PelmUI/Scale.h"
#include "Toolset/Diagnostics/AtExit.h"

namespace {

TEST(PelmUIDelayLoadTest, NamesLoadTheLibraryOnFirstCreation)
{
    // The process's at-exit list, as a program has it: the request sender's executor leaves its
    // server to it.
    static DebugTools::CAtExitRegistrator atExit;
    EXPECT_FALSE(PObj::IsClassRegistered(L"PulmUI.Scale"));
    PelmUI::RegisterPelmUIClasses();
    PObj::CPtr<IScale> scale = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    ASSERT_TRUE(scale);
    EXPECT_TRUE(scale->SetScale(PObj::CUnicodeString(L" 150%")));
    EXPECT_EQ(L"150%", PObjTesting::W(scale->GetScaleString()));
    for (const wchar_t* name : PelmUI::ClassNames)
        EXPECT_TRUE(PObj::DoCreateObject(name)) << PObjTesting::W(name);
    IAtExit::OnExit();
}

}  // namespace
