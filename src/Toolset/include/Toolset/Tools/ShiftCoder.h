// Turns a text into another of the same length, bound to the computer's name, and back.
#pragma once

#include "PObj/Strings.h"

class CShiftCoder {
public:
    // Every character code c becomes (c + k) mod 65536, where k is the shift of this computer;
    // a result of 0 is written as k instead, so the coded text holds no zero.
    static PObj::CUnicodeString Encode(const PObj::CUnicodeString& text);
    // The text back, as coded on a computer of the same name; true when the out text has the coded
    // text's length (always).
    static bool Decode(const PObj::CUnicodeString& coded, PObj::CUnicodeString& text);

    // The same with the shift of another computer name; a shift outside 1 .. 65535 is an internal
    // error.
    static PObj::CUnicodeString Encode(const PObj::CUnicodeString& text, int shift);
    static bool Decode(const PObj::CUnicodeString& coded, PObj::CUnicodeString& text, int shift);
    // The shift of a computer name, in 1 .. 65535: the name's string hash modulo 65536, 1 for 0.
    static int GetShift(const PObj::CUnicodeString& computerName);
    // The shift of this computer.
    static int GetShift();
};
