// System facts, processor features, floating-point modes, versions and primes. Nothing here depends
// on the exact processor: features are checked for consistency, not for particular values.
#include "Toolset/System/SystemInfo.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <cmath>
#include <unistd.h>

#include "../Text/TextTesting.h"
#include "PObjTesting.h"

using PObjTesting::RaisesInternalError;
using TextTesting::W;

namespace {

TEST(SystemFacts, PagesProcessorsAndArchitectures)
{
    // The page size follows the running system, while the allocation granularity is fixed at
    // 65536, the unit Windows uses.
    EXPECT_EQ(sysconf(_SC_PAGESIZE), SystemInfo::GetPageSize());
    EXPECT_EQ(65536, SystemInfo::GetAllocationGranularity());
    EXPECT_GE(SystemInfo::GetNumberOfProcessors(), 1);

    PObj::CArray<uint16_t> supported;
    // A leftover entry, to show that the call replaces the content of the array: the native
    // architecture has to come first, not 77.
    supported.Add(77);
    SystemInfo::GetSupportedProcessorArchitectures(supported);
    ASSERT_GE(supported.Size(), 1);
    EXPECT_EQ(SystemInfo::GetNativeProcessorArchitecture(), supported[0]);
    if (supported[0] == PROCESSOR_ARCHITECTURE_AMD64) {
        ASSERT_EQ(2, supported.Size());
        EXPECT_EQ(PROCESSOR_ARCHITECTURE_INTEL, supported[1]);
    }
    // The program need not be built for the native architecture, only for one the system supports,
    // such as a 32-bit program on a 64-bit system.
    bool running = false;
    for (int i = 0; i < supported.Size(); i++)
        running = running || supported[i] == SystemInfo::GetProcessorArchitecture();
    EXPECT_TRUE(running);

    // The native information comes from the system module's own function.
    HMODULE system = GetModuleHandleW(L"kernel32.dll");
    ASSERT_NE(nullptr, system);
    // The looked-up address must be the very function this program links to.
    EXPECT_EQ(reinterpret_cast<FARPROC>(&GetNativeSystemInfo), GetProcAddress(system, "GetNativeSystemInfo"));
}

TEST(SystemFacts, ArchitectureNames)
{
    EXPECT_EQ(W(MSG_TG_SYSTEM_INFO_PROCESSOR_ARCHITECTURE_AMD64.Text()),
              W(SystemInfo::GetProcessorArchitectureName(9)));
    // These four numbers have names; 1 has none and raises an internal error instead of answering
    // an empty text.
    for (uint16_t known : {0, 5, 6, 9})
        EXPECT_FALSE(SystemInfo::GetProcessorArchitectureName(known).IsEmpty());
    EXPECT_TRUE(RaisesInternalError([] { SystemInfo::GetProcessorArchitectureName(1); }));
}

TEST(SystemFacts, CpuTimesAndProductInformation)
{
    DWORD before = SystemInfo::GetThreadTickCount(GetCurrentThread());
    // Being volatile, the variable forces the loop to run, so the thread really uses processor
    // time.
    volatile double sink = 0;
    for (int i = 0; i < 2000000; i++)
        sink = sink + std::sqrt(static_cast<double>(i));
    // Equality is allowed, as the loop may take less than the counter can resolve.
    EXPECT_GE(SystemInfo::GetThreadTickCount(GetCurrentThread()), before);
    EXPECT_GE(SystemInfo::GetProcessTickCount(GetCurrentProcess()),
              SystemInfo::GetThreadTickCount(GetCurrentThread()));
    // A bad handle is reported as a system error, not as an internal error like a wrong argument
    // elsewhere in these tests.
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([] { SystemInfo::GetThreadTickCount(nullptr); }));
    EXPECT_EQ(1000, SystemInfo::CalibrateTimeStampCounter(12345));

    // Every module carries the version record of the build.
    EXPECT_EQ(PObj::CVersion(12, 0, 100, 501), SystemInfo::GetCurrentProductVersion());
    EXPECT_EQ(L"Pelmark", W(SystemInfo::GetCurrentProductName()));
    // Asking for the private build description raises an internal error here instead of giving an
    // empty text.
    EXPECT_TRUE(RaisesInternalError([] { SystemInfo::GetPrivateBuildDescription(); }));
    EXPECT_EQ(3u, SystemInfo::GetWheelScrollLines());
}

TEST(ProcessorState, FeaturesAreConsistent)
{
    unsigned features = ProcessorFeatures::GetFeatures();
    // Repeated calls must agree with each other and with determineFeatures called directly.
    EXPECT_EQ(features, ProcessorFeatures::GetFeatures());
    EXPECT_EQ(features, ProcessorFeatures::determineFeatures());
    // Flags may only use the five lowest bits, 1 to 16, so a stray higher bit shows up here.
    EXPECT_EQ(0u, features & ~31u);
#if defined(__x86_64__)
    // Every x86-64 processor has MMX, SSE and SSE2.
    EXPECT_EQ(7u, features & 7u);
#endif
    // Processors with SSSE3 also have SSE3, so the first without the second would mean that a
    // wrong bit was read.
    if (features & ProcessorFeatures::PF_SSSE3) {
        EXPECT_TRUE(features & ProcessorFeatures::PF_SSE3);
    }
}

#if defined(__x86_64__) || defined(__i386__)
TEST(ProcessorState, FloatingPointModes)
{
    // Nothing has been saved yet: a new snapshot already holds the default modes, in which all
    // exceptions are masked.
    Fpu::CModeSnapshot fresh;
    EXPECT_EQ(0x1F80u, fresh.GetSseControl());
    EXPECT_EQ(0x037F, fresh.GetX87Control());

    Fpu::ResetMode();
    Fpu::CModeSnapshot reset;
    reset.Save();
    EXPECT_EQ(0x037F, reset.GetX87Control());
    EXPECT_EQ(0x1F80u, reset.GetSseControl());

    Fpu::UnmaskExceptions();
    Fpu::CModeSnapshot unmasked;
    unmasked.Save();
    // From 0x037F to 0x0372 the mask bits 0, 2 and 3 are cleared: invalid operation, division by
    // zero and overflow now trap. Denormal operands, underflow and lost precision stay masked.
    EXPECT_EQ(0x0372, unmasked.GetX87Control());
    // The SSE register keeps the same masks seven bits higher: 0x0D becomes 0x680, which leaves
    // 0x1900 of 0x1F80.
    EXPECT_EQ(0x1F80u & 0xFFFFF97Fu, unmasked.GetSseControl());

    // Reset masks everything again: dividing by zero gives infinity instead of a trap.
    Fpu::ResetMode();
    // Volatile keeps the compiler from working out the division beforehand, so it runs under the
    // mode just set.
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));

    // A snapshot restores what it saved, without the exception flags.
    feraiseexcept(FE_DIVBYZERO);
    Fpu::CModeSnapshot withFlag;
    withFlag.Save();
    // The low six bits of the SSE register are the exception flags. Save leaves them out, so that
    // a later Restore does not bring back an old one.
    EXPECT_EQ(0u, withFlag.GetSseControl() & 0x3Fu);
    unmasked.Restore();
    Fpu::CModeSnapshot again;
    again.Save();
    EXPECT_EQ(unmasked.GetX87Control(), again.GetX87Control());
    EXPECT_EQ(unmasked.GetSseControl(), again.GetSseControl());
    // The mode belongs to the thread and outlives the test. Without this the tests that follow
    // would run with trapping exceptions.
    Fpu::ResetMode();
}
#endif

TEST(Versions, TextForms)
{
    // A valid text has exactly four numeric parts, none empty, each at most 65535, the largest
    // 16-bit value.
    struct Case {
        const wchar_t* text;
        bool valid;
    } cases[] = {
        {L"12.0.1.5", true}, {L"0.0.0.0", true}, {L"65535.1.2.3", true},
        {L"12.0.1", false},  {L"12.0.1.x", false}, {L"1.2.3.4.5", false}, {L"1..3.4", false},
        {L"1.2.3.", false},  {L"65536.0.0.0", false}, {L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << wcslen(c.text));
        // Starts from a value no row contains, so that a refused text can be seen to leave the
        // version as it was.
        PObj::CVersion version(9, 9, 9, 9);
        EXPECT_EQ(c.valid, PObj::Value(PObj::CUnicodeString(c.text), version));
        if (c.valid)
            EXPECT_EQ(std::wstring(c.text), W(PObj::UnicodeStr(version)));
        else
            EXPECT_EQ(PObj::CVersion(9, 9, 9, 9), version);
    }
    // A version made without parts has no text form, and asking for one is an internal error.
    EXPECT_TRUE(RaisesInternalError([] { PObj::UnicodeStr(PObj::CVersion()); }));
}

TEST(Primes, TableAndSearch)
{
    int count = 0;
    const uint32_t* primes = PrimesServices::GetPrimes(count);
    ASSERT_EQ(359, count);
    EXPECT_EQ(2u, primes[0]);
    EXPECT_EQ(2109155771u, primes[count - 1]);
    for (int i = 1; i < count; i++) {
        // Kept in 64 bits because previous * 105 no longer fits 32 bits once the prime passes
        // about 40.9 million.
        uint64_t previous = primes[i - 1];
        // Each entry lies at least five percent above the one before it. For small primes the
        // division rounds that growth away, 2 * 105 / 100 being 2, so previous + 1 keeps the order
        // strict.
        ASSERT_GE(primes[i], std::max(previous + 1, previous * 105 / 100));
    }
    // A number that is itself a prime answers itself, up to the last entry of the table; one more
    // than that entry has no answer and raises an internal error.
    struct Case {
        uint32_t n;
        uint32_t prime;
    } cases[] = {{0, 2}, {1, 2}, {2, 2}, {4, 5}, {100, 101}, {2109155771u, 2109155771u}};
    for (const Case& c : cases)
        EXPECT_EQ(c.prime, PrimesServices::FindGreaterOrEqualPrime(c.n));
    EXPECT_TRUE(RaisesInternalError([] { PrimesServices::FindGreaterOrEqualPrime(2109155772u); }));
}

}  // namespace

namespace GuiFontTesting {

TEST(SystemInfo, GetGUILogFontLeavesTheRecordAsTheCallerFilledIt)
{
    alignas(8) unsigned char record[128];
    // Fills the record with a pattern, so that a byte the call set to another value would be
    // noticed.
    memset(record, 0x5A, sizeof record);
    SystemInfo::GetGUILogFont(reinterpret_cast<LOGFONTW*>(record));
    for (unsigned char byte : record)
        EXPECT_EQ(0x5A, byte);
}

}  // namespace GuiFontTesting
