// The process tools: the user and machine names and the process environment.
#include "PObj/Environment.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../ProcessToolsTest";

}  // namespace

void testProcessTools()
{
    SetProgressText(L"Testing process tools...");
    SELF_CHECK(!PObj::GetUserNameW().IsEmpty());
    SELF_CHECK(!PObj::GetComputerNameW().IsEmpty());

    SELF_CHECK(PObj::SetEnvironmentVariable(L"PObjTestEnvVar", L"TestValue"));
    SELF_CHECK(PObj::GetEnvironmentVariableW(L"PObjTestEnvVar") == CUnicodeString(L"TestValue"));
    SELF_CHECK(PObj::SetEnvironmentVariable(L"PObjTestEnvVar", nullptr));
    SELF_CHECK(PObj::GetEnvironmentVariableW(L"PObjTestEnvVar").IsEmpty());

    // The literal parts remain whether or not the variables are set.
    SELF_CHECK(!PObj::ExpandEnvironmentStringsW(CUnicodeString(L"%TMP%NonExistingRootFolder\\%%USERPROFILE%\\")).IsEmpty());
}
