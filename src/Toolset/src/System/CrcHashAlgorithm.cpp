// Table-driven CRC of any width up to 32 bits.
#include "PObj/CriticalSection.h"
#include "Toolset/System/HashAlgorithms.h"

namespace {

// Computes a CRC one byte at a time with a 256-entry division table. A parameter block gives the
// width, polynomial, bit orders and table, and the constructor fills the table if that has not
// been done yet. Reset turns the initial value into the layout of the running register,
// ProcessData advances the register, and GetResult undoes the layout without changing it, so
// hashing can go on after a result is read.
typedef CCrcHashAlgorithmParams P;

// Mirrors all 32 bits, so 1 becomes 0x80000000 and a second call restores the value.
uint32_t Reverse(uint32_t value)
{
    uint32_t out = 0;
    for (int i = 0; i < 32; i++, value >>= 1)
        out = (out << 1) | (value & 1);
    return out;
}

// The shift that left-aligns a value of the width in 32 bits.
int AlignShift(int width)
{
    // The double modulo keeps the shift within 0 to 31, where shifting a 32-bit value is defined:
    // width 16 gives 16, and widths 32 and 0 both give 0.
    return ((32 - width) % 32 + 32) % 32;
}

// The table is delivered complete and flagged as initialized, so the constructor skips both the
// lock and the filling for this block.
constexpr CCrcHashAlgorithmParams MakeZlibCrc32Params()
{
    CCrcHashAlgorithmParams params{32, 0x04C11DB7u, 0xFFFFFFFFu, 0xFFFFFFFFu, P::BO_LsbFirst, P::BO_LsbFirst,
                                   true, {}};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t value = i;
        // The constant is the bit-reversed Polynome. For entry 128, seven shifts bring the value
        // to 1, and the eighth drops that bit and leaves 0xEDB88320.
        for (int bit = 0; bit < 8; bit++)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        params.DivisionTable[i] = value;
    }
    return params;
}

// Guards the first filling of a shared parameter block's table.
PObj::CCriticalSection tableSection;

}  // namespace

CCrcHashAlgorithmParams ZlibCrc32Params = MakeZlibCrc32Params();

void CCrcHashAlgorithmParams::InitializeDivisionTable()
{
    int shift = AlignShift(Width);
    if (DataBitOrder == BO_MsbFirst) {
        // Left-aligning lets bit 31 be the one tested for every width. For width 16 and 0x1021,
        // poly is 0x10210000, and that is also entry 1.
        uint32_t poly = Polynome << shift;
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t value = i << 24;
            for (int bit = 0; bit < 8; bit++)
                value = (value & 0x80000000u) ? (value << 1) ^ poly : value << 1;
            DivisionTable[i] = value;
        }
    } else if (DataBitOrder == BO_LsbFirst) {
        // Aligning before reversing puts the mirrored polynomial in the low bits: 0x1021 at width
        // 16 becomes 0x8408.
        uint32_t poly = Reverse(Polynome << shift);
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t value = i;
            for (int bit = 0; bit < 8; bit++)
                value = (value & 1) ? (value >> 1) ^ poly : value >> 1;
            DivisionTable[i] = value;
        }
    } else {
        POBJ_INTERNAL_ERROR();
        return;
    }
    DivisionTableInitialized = true;
}

// Writes the block as C++ source for a constant. A filled table is included, so a block built from
// that text need not compute it again.
PObj::CUnicodeString CCrcHashAlgorithmParams::Dump() const
{
    auto order = [](TBitOrder value) { return value == BO_LsbFirst ? L"BO_LsbFirst" : L"BO_MsbFirst"; };
    PObj::CUnicodeString text(L"static const CCrcHashAlgorithmParams CrcHashAlgorithmParams = {\r\n");
    text += PObj::CUnicodeString::Formatted(L"\t/* Width */ %d,\r\n", Width);
    text += PObj::CUnicodeString::Formatted(L"\t/* Polynome */ 0x%08X,\r\n", Polynome);
    text += PObj::CUnicodeString::Formatted(L"\t/* InitialValue */ 0x%08X,\r\n", InitialValue);
    text += PObj::CUnicodeString::Formatted(L"\t/* FinalXorMask */ 0x%08X,\r\n", FinalXorMask);
    text += PObj::CUnicodeString::Formatted(L"\t/* DataBitOrder */ CCrcHashAlgorithmParams::%s,\r\n",
                                            order(DataBitOrder));
    text += PObj::CUnicodeString::Formatted(L"\t/* ResultBitOrder */ CCrcHashAlgorithmParams::%s,\r\n",
                                            order(ResultBitOrder));
    text += PObj::CUnicodeString::Formatted(L"\t/* DivisionTableInitialized */ %s",
                                            DivisionTableInitialized ? L"true" : L"false");
    if (DivisionTableInitialized) {
        text += L",\r\n\t/* DivisionTable */ {";
        for (int i = 0; i < 256; i++) {
            // Separators go before the entries, four to a line, so no comma follows the last one.
            if (i % 4 == 0)
                text += i == 0 ? L"\r\n\t\t" : L",\r\n\t\t";
            else
                text += L", ";
            text += PObj::CUnicodeString::Formatted(L"0x%08X", DivisionTable[i]);
        }
        text += L"\r\n\t}";
    }
    text += L"\r\n};\r\n";
    return text;
}

CCrcHashAlgorithm::CCrcHashAlgorithm(CCrcHashAlgorithmParams& params) : params(params), reg(0)
{
    if (!params.DivisionTableInitialized) {
        PObj::CCriticalSectionLock lock(tableSection);
        // Checked again under the lock, because another thread may have filled the table while
        // this one waited.
        if (!params.DivisionTableInitialized)
            params.InitializeDivisionTable();
    }
    Reset();
}

// InitialValue is given in the result's bit order. At width 16 with both orders BO_MsbFirst,
// 0xFFFF becomes 0xFFFF0000; with BO_LsbFirst data it is then reversed to 0x0000FFFF.
void CCrcHashAlgorithm::Reset()
{
    reg = params.InitialValue;
    if (params.ResultBitOrder == P::BO_MsbFirst)
        reg <<= AlignShift(params.Width);
    if (params.ResultBitOrder != params.DataBitOrder)
        reg = Reverse(reg);
}

void CCrcHashAlgorithm::ProcessData(const void* data, int count)
{
    if (!checkData(data, count))
        return;
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    // The register sits in the top bits here and in the low bits for BO_LsbFirst, so the byte
    // leaving it is at the matching end and narrow widths need no code of their own.
    if (params.DataBitOrder == P::BO_MsbFirst) {
        for (int i = 0; i < count; i++)
            reg = (reg << 8) ^ params.DivisionTable[(bytes[i] ^ (reg >> 24)) & 0xFF];
    } else if (params.DataBitOrder == P::BO_LsbFirst) {
        for (int i = 0; i < count; i++)
            reg = (reg >> 8) ^ params.DivisionTable[(reg & 0xFF) ^ bytes[i]];
    } else {
        POBJ_INTERNAL_ERROR();
    }
}

uint32_t CCrcHashAlgorithm::GetResult() const
{
    uint32_t value = reg;
    // The steps of Reset are undone in the opposite order, and the final mask applies to the
    // right-aligned value.
    if (params.ResultBitOrder != params.DataBitOrder)
        value = Reverse(value);
    if (params.ResultBitOrder == P::BO_MsbFirst)
        value >>= AlignShift(params.Width);
    return value ^ params.FinalXorMask;
}

void CCrcHashAlgorithm::GetResult(PObj::CArray<unsigned char>& result) const
{
    result.DeleteAll();
    if (params.Width <= 0)
        return;
    // Partial bytes are rounded up, so 12 bits take 2 bytes.
    int bytes = params.Width >= 32 ? 4 : (params.Width + 7) / 8;
    uint32_t value = GetResult();
    if (params.ResultBitOrder == P::BO_MsbFirst) {
        // The value is left-aligned again so that its first bits open the first byte: the 12-bit
        // value 0xABC gives AB C0, while BO_LsbFirst gives BC 0A.
        value <<= AlignShift(params.Width);
        for (int i = 0; i < bytes; i++)
            result.Add(static_cast<unsigned char>(value >> (24 - 8 * i)));
    } else if (params.ResultBitOrder == P::BO_LsbFirst) {
        for (int i = 0; i < bytes; i++)
            result.Add(static_cast<unsigned char>(value >> (8 * i)));
    } else {
        POBJ_INTERNAL_ERROR();
    }
}
