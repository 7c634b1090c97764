// Object base, errors, flags, integer rounding, scope guards and the internal-error policy.
#include <gtest/gtest.h>

#include "PObj/Core.h"
#include "PObj/Object.h"
#include "PObjTesting.h"

namespace {

// Exercises the counted object base, the integer and flag helpers, the scope guards and the ways a
// failed check or an internal error is reported. Two small probe classes write a destruction or a
// shown message to where the test can read it. Errors are thrown as pointers, and whoever catches
// one calls Delete on it. The error policy, the static-part state and the current message handler
// reach beyond a single call, so a test that changes one puts it back.
class CCounted : public PObj::IObject {
public:
    explicit CCounted(int* destroyed) : destroyed(destroyed) {}
    ~CCounted() override { ++*destroyed; }

private:
    // Points to the test's counter, which must outlive the object because the destructor writes to
    // it.
    int* destroyed;
};

TEST(ObjectBase, ReleaseDestroysAtZeroOnly)
{
    int destroyed = 0;
    CCounted* object = new CCounted(&destroyed);
    // A new object starts at zero references, not one, so each release below pairs with an addRef.
    EXPECT_EQ(0, object->RefCount());
    object->addRef();
    object->addRef();
    object->release();
    EXPECT_EQ(0, destroyed);
    object->release();
    EXPECT_EQ(1, destroyed);
}

TEST(Integers, RoundingAndCeiling)
{
    struct {
        int a, b, round, ceil;
    } cases[] = {
        {5, 2, 3, 3}, {-5, 2, -3, -2}, {4, 3, 1, 2}, {5, 3, 2, 2}, {0, 7, 0, 0}, {4, 2, 2, 2}, {-4, 3, -1, -1},
    };
    for (const auto& c : cases) {
        // Round takes halves away from zero: 5/2 gives 3 and -5/2 gives -3. Ceil goes towards plus
        // infinity, so -5/2, which is -2.5, gives -2.
        EXPECT_EQ(c.round, PObj::Round(c.a, c.b)) << c.a << "/" << c.b;
        EXPECT_EQ(c.ceil, PObj::Ceil(c.a, c.b)) << c.a << "/" << c.b;
    }
    EXPECT_EQ(8, PObj::CeilTo(5, 4));
    EXPECT_EQ(3, PObj::max(3, -1));
    EXPECT_EQ(-1, PObj::min(3, -1));
}

TEST(Flags, Tests)
{
    // An empty mask counts as having all its flags, yet HasFlag answers false for it.
    EXPECT_TRUE(PObj::HasAllFlags(0x5, 0));
    EXPECT_FALSE(PObj::HasFlag(0x5, 0));
    EXPECT_TRUE(PObj::HasAnyFlag(0x5, 0x6));
    EXPECT_FALSE(PObj::HasAllFlags(0x5, 0x6));
    uint32_t flags = 0xF0;
    PObj::SetFlags(flags, 0x0F, true);
    EXPECT_EQ(0xFFu, flags);
    PObj::SetFlag(flags, 0x30, false);
    EXPECT_EQ(0xCFu, flags);
    // The first mask names the group and the second its new content: in 0xCF the low four bits are
    // replaced by 5, and the rest stays, giving 0xC5.
    PObj::SetFlagsGroup(flags, 0x0F, 0x05);
    EXPECT_EQ(0xC5u, flags);
    PObj::ClearFlags(flags, 0xC0);
    EXPECT_EQ(0x05u, flags);
}

TEST(ScopeGuards, BoolLockEndsFalseAndStackLocksNest)
{
    // Starts as true to show that the bool guard does not restore the old value but leaves false
    // behind. The stack guard below does restore what it found.
    bool busy = true;
    { PObj::CBoolLock lock(busy); }
    EXPECT_FALSE(busy);

    int level = 1;
    {
        PObj::CStackLock<int> outer(level, 2);
        {
            PObj::CStackLock<int> inner(level, 3);
            EXPECT_EQ(3, level);
        }
        EXPECT_EQ(2, level);
    }
    EXPECT_EQ(1, level);
}

TEST(Errors, CheckCarriesTheMessageAndItsParameters)
{
    std::wstring param;
    EXPECT_EQ(L"ERR_BAD_ARCHIVE",
              PObjTesting::CheckErrorOf([] { PObj::check(false, PObj::ERR_BAD_ARCHIVE, L"data.bin"); }, &param));
    EXPECT_EQ(L"data.bin", param);
    EXPECT_EQ(L"", PObjTesting::CheckErrorOf([] { PObj::check(true, PObj::ERR_BAD_ARCHIVE); }));
    try {
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE_VERSION, L"settings");
    } catch (PObj::CCheckException* e) {
        EXPECT_EQ(PObj::CUnicodeString(L"Invalid version of settings."), e->MessageText());
        e->Delete();
    }
}

TEST(Errors, MessageParametersAreSubstitutedByNumber)
{
    PObj::CUnicodeString params[] = {L"zero", L"one"};
    struct {
        const wchar_t* pattern;
        const wchar_t* expected;
    } cases[] = {
        {L"%1 before %0", L"one before zero"},
        {L"%0%0", L"zerozero"},
        {L"missing %5.", L"missing ."},
        {L"100%% sure", L"100% sure"},
        {L"%", L"%"},
    };
    // Two parameters are passed, so %5 has no match and vanishes, while %% gives one percent sign
    // and a lone % at the end stays.
    for (const auto& c : cases)
        EXPECT_EQ(PObj::CUnicodeString(c.expected), PObj::SubstParam(c.pattern, params, 2)) << c.pattern;
}

TEST(InternalErrors, CarrySourceAndLineAndReachTheObserver)
{
    PObjTesting::InternalErrorRecorder recorder;
    int line = 0;
    try {
        // The raising macro must stay on the line directly below this one, or the recorded number
        // no longer matches.
        line = __LINE__ + 1;
        POBJ_INTERNAL_ERROR();
        FAIL() << "no exception";
    } catch (PObj::CInternalError* e) {
        EXPECT_EQ(line, e->Line());
        EXPECT_NE(nullptr, strstr(e->SourcePath(), "ObjectTest.cpp"));
        e->Delete();
    }
    ASSERT_EQ(1u, recorder.Count());
    EXPECT_TRUE(recorder.RaisedIn("ObjectTest.cpp"));
    EXPECT_EQ(line, recorder.Entries()[0].line);
    EXPECT_FALSE(recorder.Entries()[0].insideStaticPart);
}

TEST(InternalErrors, ReportAndReturnPolicyAndStaticPartRecordInsteadOfThrowing)
{
    PObjTesting::InternalErrorRecorder recorder;
    // Under this policy the macro returns to its caller, but the recorder still hears of the
    // error.
    PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    EXPECT_NO_THROW(POBJ_INTERNAL_ERROR());
    PObj::SetInternalErrorPolicy(previous);

    ASSERT_FALSE(PObj::HasStaticPartError());
    // The previous policy is back, so it is the static part alone that keeps this error from being
    // thrown.
    PObj::BeginStaticPart();
    EXPECT_NO_THROW(POBJ_INTERNAL_ERROR());
    PObj::EndStaticPart();
    EXPECT_TRUE(PObj::HasStaticPartError());
    // The flag outlasts EndStaticPart and has to be cleared, since this test itself starts by
    // asserting that it is not set.
    PObj::ClearStaticPartError();
    EXPECT_EQ(2u, recorder.Count());
    EXPECT_TRUE(recorder.Entries()[1].insideStaticPart);
}

class CRecordingHandler : public PObj::CMessageHandler {
public:
    // Keeps the text and not the pointer, because the exception is a local of the test's inner
    // scope.
    void ShowWarning(PObj::CException* e) override { shown = e->MessageText(); }
    PObj::CUnicodeString shown;
};

TEST(Warning, GoesToTheCurrentMessageHandler)
{
    CRecordingHandler handler;
    {
        PObj::CMessageHandlerSwitcher switcher(&handler);
        EXPECT_TRUE(switcher.IsActive());
        PObj::CFileException e(PObj::CFileException::endOfFile, L"/tmp/x.bin");
        PObj::Warning(&e);
    }
    EXPECT_EQ(PObj::CUnicodeString(L"/tmp/x.bin: Unexpected end of file."), handler.shown);
}

}  // namespace
