// Base64 text over any 64-character alphabet, with or without padding.
#pragma once

#include "PObj/Archive.h"

namespace PObjExt {

class CBase64Coder {
public:
    // The MIME alphabet; its padding character is '='.
    static const PObj::CString mimeBase64Alphabet;

    // The alphabet must hold 64 distinct characters; padding 0 means none and must not be one of
    // them (internal errors otherwise).
    CBase64Coder(const PObj::CString& alphabet, char padding);

    // The text of the whole file, read from its current position (its start).
    PObj::CString Encode(PObj::CBaseFile& file) const;
    // Writes the bytes of the text to the file. False for a text whose length cannot be Base64 (and
    // for a broken final padding, after the earlier groups were written); a character outside the
    // alphabet raises the user exception.
    bool Decode(const PObj::CString& text, PObj::CBaseFile& file) const;
    bool IsEncodedString(const PObj::CString& text) const;

private:
    unsigned char decoded(char c) const;
    bool hasBadLength(int length) const;

    PObj::CString alphabet;
    char padding;
    unsigned char table[256];
};

// The MIME Base64 text of the bytes, on one line; empty for empty input.
PObj::CString EncodeStringAsBase64(const PObj::CString& bytes);
// The bytes of the MIME Base64 text, up to the first zero byte; empty for empty or bad-length text.
PObj::CString DecodeStringAsBase64(const PObj::CString& text);
bool IsCorrectBase64EncodedString(const PObj::CString& text);

}  // namespace PObjExt
