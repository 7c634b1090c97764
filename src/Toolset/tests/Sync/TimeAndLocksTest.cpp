// Time values and critical sections.
#include <gtest/gtest.h>

#include <thread>

#include "PObj/CriticalSection.h"
#include "PObj/Time.h"

namespace {

TEST(TimeSpan, PartsAddUpAndDaysTruncateTowardZero)
{
    // A span counts units of 100 nanoseconds, so a day is 86400 * 10000000 = 864000000000, and a
    // second, a millisecond and a microsecond together are 10000000 + 10000 + 10 = 10010010. Minus
    // one and a half days must answer -1 whole day, where rounding down would give -2.
    struct Case {
        int days, hours, minutes, seconds, milliseconds, microseconds;
        int64_t span;
        int64_t wholeDays;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, INT64_C(864000000000), 1},
        {0, 23, 59, 59, 999, 999, INT64_C(863999999990), 0},
        {0, 0, 0, 1, 1, 1, INT64_C(10010010), 0},
        {-1, -12, 0, 0, 0, 0, -INT64_C(1296000000000), -1},  // -1.5 days
        {30000, 0, 0, 0, 0, 0, INT64_C(25920000000000000), 30000},  // beyond 32 bits in every part
    };
    for (const Case& c : cases) {
        PObj::CTimeSpan span(c.days, c.hours, c.minutes, c.seconds, c.milliseconds, c.microseconds);
        EXPECT_EQ(c.span, span.GetSpan()) << c.days << " " << c.hours;
        EXPECT_EQ(c.wholeDays, span.GetDays()) << c.days << " " << c.hours;
    }
    EXPECT_TRUE(PObj::CTimeSpan(2) > PObj::CTimeSpan(1));
    EXPECT_FALSE(PObj::CTimeSpan(1) > PObj::CTimeSpan(1));
}

TEST(Time, ComparesSubtractsAndTakesTheEarlier)
{
    PObj::CTime zero;
    PObj::CTime early(100);
    PObj::CTime late(250);
    EXPECT_EQ(0, zero.GetTime());
    EXPECT_TRUE(early < late);
    EXPECT_FALSE(late < early);
    EXPECT_TRUE(early != late);
    EXPECT_TRUE(early == PObj::CTime(100));
    EXPECT_EQ(150, (late - early).GetSpan());
    // Spans are signed: subtracting the later time gives a negative span and does not wrap around.
    EXPECT_EQ(-150, (early - late).GetSpan());
    EXPECT_EQ(early, PObj::min(early, late));
    EXPECT_EQ(early, PObj::min(late, early));
    // FILETIME holds the low half first, so the initialiser reads in the reverse order of the
    // joined 64-bit value.
    FILETIME fileTime{0x89ABCDEFu, 0x01234567u};
    EXPECT_EQ(INT64_C(0x0123456789ABCDEF), PObj::CTime::CreateFromFileTimeGmt(fileTime).GetTime());
}

// Whether another thread can take and give back the section now.
bool IsFreeForOthers(PObj::CCriticalSection& section)
{
    // The cast holds only while the class is nothing but the raw section; the static_assert in the
    // test below guards its size.
    CRITICAL_SECTION* raw = reinterpret_cast<CRITICAL_SECTION*>(&section);
    bool free = false;
    // The attempt needs a thread of its own: the owner may enter a section again, so trying from
    // the calling thread would succeed even while it is locked.
    std::thread other([&] {
        free = TryEnterCriticalSection(raw) != FALSE;
        if (free)
            LeaveCriticalSection(raw);
    });
    // After the join the result can be read without further synchronisation.
    other.join();
    return free;
}

TEST(CriticalSectionLock, LocksOnlyWhenAskedAndUnlocksOnce)
{
    static_assert(sizeof(PObj::CCriticalSection) == sizeof(CRITICAL_SECTION), "the section is the port layer's");
    PObj::CCriticalSection section;
    {
        PObj::CCriticalSectionLock lock(section, false);
        EXPECT_FALSE(lock.IsLocked());
        EXPECT_TRUE(IsFreeForOthers(section));
    }
    EXPECT_TRUE(IsFreeForOthers(section));
    {
        PObj::CCriticalSectionLock lock(section);
        EXPECT_TRUE(lock.IsLocked());
        EXPECT_FALSE(IsFreeForOthers(section));
        // If this took a second level, the single Unlock that follows would leave the section held
        // and the next check would fail.
        lock.Lock();  // already locked: no second level
        lock.Unlock();
        EXPECT_TRUE(IsFreeForOthers(section));
        lock.Unlock();  // not locked: nothing happens
        EXPECT_TRUE(IsFreeForOthers(section));
        // Left locked on purpose, so that the check after the block shows the destructor releasing
        // it.
        lock.Lock();
    }
    EXPECT_TRUE(IsFreeForOthers(section));
    // The section itself is recursive for its owner.
    section.Lock();
    // Two Lock calls need two Unlock calls: after the first one the section is still closed to
    // other threads.
    section.Lock();
    section.Unlock();
    EXPECT_FALSE(IsFreeForOthers(section));
    section.Unlock();
    EXPECT_TRUE(IsFreeForOthers(section));
}

}  // namespace
