// The scoped value guard: a new value for the span of a scope, the former one back at its end.
#include "PObj/Object.h"
#include "Tests.h"

using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../LockTest";

struct CStackLockTest {
    CStackLockTest(int number, const CUnicodeString& text) : number(number), text(text) {}
    int number;
    CUnicodeString text;
};

bool holds(const CStackLockTest& value, int number, const wchar_t* text)
{
    return value.number == number && value.text == CUnicodeString(text);
}

}  // namespace

void testLock()
{
    SetProgressText(L"Testing lock classes...");
    const wchar_t* const longText = L"The mother was washing a frame";
    CStackLockTest a(-100, L"Abc");
    CStackLockTest b(97, L"XYZ");
    {
        PObj::CStackLock<CStackLockTest> g1(a, b);
        SELF_CHECK(holds(a, 97, L"XYZ"));
        {
            CStackLockTest c(555, longText);
            PObj::CStackLock<CStackLockTest> g2(b, c);
            SELF_CHECK(holds(a, 97, L"XYZ"));
            SELF_CHECK(holds(b, 555, longText));
            PObj::CStackLock<CStackLockTest> g3(a, c);
            SELF_CHECK(holds(a, 555, longText));
        }
        SELF_CHECK(holds(a, 97, L"XYZ"));
    }
    SELF_CHECK(holds(a, -100, L"Abc"));
}
