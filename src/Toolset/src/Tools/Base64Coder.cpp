#include "Toolset/Tools/Base64Coder.h"

#include "PObj/MemoryFile.h"

namespace PObjExt {

const PObj::CString CBase64Coder::mimeBase64Alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");

namespace {
const char mimePadding = '=';
}

CBase64Coder::CBase64Coder(const PObj::CString& alphabet, char padding) : alphabet(alphabet), padding(padding)
{
    memset(table, 255, sizeof(table));
    if (alphabet.Length() != 64) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    for (int i = 0; i < 64; i++) {
        unsigned char c = static_cast<unsigned char>(alphabet[i]);
        if (table[c] != 255)
            POBJ_INTERNAL_ERROR();
        table[c] = static_cast<unsigned char>(i);
    }
    if (padding != 0 && table[static_cast<unsigned char>(padding)] != 255)
        POBJ_INTERNAL_ERROR();
}

unsigned char CBase64Coder::decoded(char c) const
{
    unsigned char value = table[static_cast<unsigned char>(c)];
    if (value == 255)
        PObj::ThrowUserException();
    return value;
}

bool CBase64Coder::hasBadLength(int length) const
{
    return length % 4 != 0 && (padding != 0 || length % 4 == 1);
}

PObj::CString CBase64Coder::Encode(PObj::CBaseFile& file) const
{
    int64_t length = file.GetLength();
    if (length < 0 || length > INT_MAX) {
        POBJ_INTERNAL_ERROR();
        return PObj::CString();
    }
    int size = static_cast<int>(length);
    PObj::CString result;
    char* out = result.GetBuffer(static_cast<int>((static_cast<int64_t>(size) + 2) / 3 * 4));
    int at = 0;
    unsigned char group[3];
    int left = size;
    for (; left >= 3; left -= 3) {
        if (file.Read(group, 3) != 3) {
            POBJ_INTERNAL_ERROR();
            break;
        }
        uint32_t v = (uint32_t(group[0]) << 16) | (uint32_t(group[1]) << 8) | group[2];
        out[at++] = alphabet[static_cast<int>(v >> 18)];
        out[at++] = alphabet[static_cast<int>((v >> 12) & 63)];
        out[at++] = alphabet[static_cast<int>((v >> 6) & 63)];
        out[at++] = alphabet[static_cast<int>(v & 63)];
    }
    if (left == 1 || left == 2) {
        group[1] = group[2] = 0;
        if (file.Read(group, left) != left) {
            POBJ_INTERNAL_ERROR();
        } else {
            uint32_t v = (uint32_t(group[0]) << 16) | (uint32_t(group[1]) << 8);
            out[at++] = alphabet[static_cast<int>(v >> 18)];
            out[at++] = alphabet[static_cast<int>((v >> 12) & 63)];
            if (left == 2)
                out[at++] = alphabet[static_cast<int>((v >> 6) & 63)];
            if (padding != 0) {
                if (left == 1)
                    out[at++] = padding;
                out[at++] = padding;
            }
        }
    }
    result.ReleaseBuffer(at);
    return result;
}

bool CBase64Coder::Decode(const PObj::CString& text, PObj::CBaseFile& file) const
{
    int n = text.Length();
    if (hasBadLength(n))
        return false;
    if (n == 0)
        return true;
    // Whole groups before the final one (which starts at n - 4 or later).
    int last = (n - 1) / 4 * 4;
    unsigned char bytes[3];
    for (int i = 0; i < last; i += 4) {
        uint32_t v = (uint32_t(decoded(text[i])) << 18) | (uint32_t(decoded(text[i + 1])) << 12) |
                     (uint32_t(decoded(text[i + 2])) << 6) | decoded(text[i + 3]);
        bytes[0] = static_cast<unsigned char>(v >> 16);
        bytes[1] = static_cast<unsigned char>(v >> 8);
        bytes[2] = static_cast<unsigned char>(v);
        file.Write(bytes, 3);
    }
    int rest = n - last;  // 2 to 4 characters
    uint32_t v = (uint32_t(decoded(text[last])) << 18) | (uint32_t(decoded(text[last + 1])) << 12);
    int count = 1;
    bool third = rest >= 3;
    bool fourth = rest >= 4;
    if (padding != 0 && third && text[last + 2] == padding) {
        if (!fourth || text[last + 3] != padding)
            return false;
    } else {
        if (third) {
            v |= uint32_t(decoded(text[last + 2])) << 6;
            count = 2;
        }
        if (fourth && (padding == 0 || text[last + 3] != padding)) {
            v |= decoded(text[last + 3]);
            count = 3;
        }
    }
    bytes[0] = static_cast<unsigned char>(v >> 16);
    bytes[1] = static_cast<unsigned char>(v >> 8);
    bytes[2] = static_cast<unsigned char>(v);
    file.Write(bytes, count);
    return true;
}

bool CBase64Coder::IsEncodedString(const PObj::CString& text) const
{
    int n = text.Length();
    if (n == 0)
        return true;
    if (hasBadLength(n))
        return false;
    int end = n;
    if (padding != 0 && text[end - 1] == padding) {
        end--;
        if (end > 0 && text[end - 1] == padding)
            end--;
    }
    for (int i = 0; i < end; i++)
        if (table[static_cast<unsigned char>(text[i])] == 255)
            return false;
    return true;
}

PObj::CString EncodeStringAsBase64(const PObj::CString& bytes)
{
    PObj::CMemoryFile file;
    file.Write(bytes.Ptr(), bytes.Length());
    file.Seek(0, PObj::CBaseFile::begin);
    return CBase64Coder(CBase64Coder::mimeBase64Alphabet, mimePadding).Encode(file);
}

PObj::CString DecodeStringAsBase64(const PObj::CString& text)
{
    PObj::CMemoryFile file(1024);
    // A text of a length that Base64 never has is bad input, not a broken program: it decodes to
    // nothing.
    if (!CBase64Coder(CBase64Coder::mimeBase64Alphabet, mimePadding).Decode(text, file))
        return PObj::CString();
    const char zero = 0;
    file.Write(&zero, 1);
    return PObj::CString(reinterpret_cast<const char*>(file.GetBuffer()));
}

bool IsCorrectBase64EncodedString(const PObj::CString& text)
{
    return CBase64Coder(CBase64Coder::mimeBase64Alphabet, mimePadding).IsEncodedString(text);
}

}  // namespace PObjExt
