// Byte-order reversal of a wide string.
#include "PObj/StringLists.h"
#include "Tests.h"

namespace {
// Checks that reversing the byte order twice gives the same string back, so the reversal undoes
// itself.
const char* const selfCheckSource = "../ByteOrderTest";
}

void testByteOrder()
{
    SetProgressText(L"Testing byte order...");
    PObj::CUnicodeString s(L"This is a test Unicode string");
    SELF_CHECK(PObj::ReverseByteOrder(PObj::ReverseByteOrder(s)) == s);
}
