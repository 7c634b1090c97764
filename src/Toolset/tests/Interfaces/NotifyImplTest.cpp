// The generic notification source: order by priority, changes of the sink list during a loop,
// nested and destroying calls, misuse.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/Interfaces/NotifyImpl.h"

namespace {

// Drives CGenericNotifySourceImpl with four recording sinks that append "name:event" to one shared
// log, and compares that log after each step. A test advises sinks with priorities, sends a
// before, after or delete notification, and takes the log, which also empties it for the next
// step. Callbacks stored in the sinks let a test change the sink list, nest a notification or
// release the source while a loop is still running. Where a loop is disturbed, the trace on stderr
// is captured as well.
typedef std::vector<std::string> Log;

class CSink : public IGenericNotifySink {
public:
    CSink(const char* name, Log& log) : name(name), log(log) {}
    void NotifyBeforeChange(PObj::IObject* source) override { note("before", source, onBefore); }
    void NotifyAfterChange(PObj::IObject* source) override { note("after", source, onAfter); }
    void NotifyDelete(PObj::IObject* source) override { note("delete", source, onDelete); }

    std::function<void()> onBefore, onAfter, onDelete;
    PObj::IObject* lastSource = nullptr;

private:
    // The entry is written before the action runs, so whatever a nested call logs comes after the
    // sink that caused it, and a sink whose action throws still leaves its entry.
    void note(const char* what, PObj::IObject* source, const std::function<void()>& action)
    {
        log.push_back(name + ":" + what);
        lastSource = source;
        if (action)
            action();
    }
    std::string name;
    Log& log;
};

class NotifySource : public ::testing::Test {
protected:
    NotifySource() : source(new CGenericNotifySourceImpl), a("a", log), b("b", log), c("c", log), d("d", log) {}
    // Unadvises everything still advised so that the source never points at a dead sink.
    ~NotifySource() override
    {
        // A test may have released the source already. Unadvising a sink that is not advised does
        // nothing, so all four can be passed without tracking which ones were used.
        if (source)
            for (CSink* sink : {&a, &b, &c, &d})
                source->GenericUnadvise(sink);
    }
    Log Take()
    {
        Log taken;
        taken.swap(log);
        return taken;
    }

    // Declared before the sinks because they keep a reference to it.
    Log log;
    // Members are destroyed in reverse order, so the sinks are gone before this pointer lets go of
    // the source. The source's destructor still calls NotifyDelete on advised sinks, which is why
    // the fixture's destructor has to empty the list first.
    PObj::CPtr<CGenericNotifySourceImpl> source;
    CSink a, b, c, d;
};

TEST_F(NotifySource, SinksAreToldInDescendingPriorityEqualOnesInAdvisingOrder)
{
    source->GenericAdvise(&a, 5);
    source->GenericAdvise(&b, 1);
    source->GenericAdvise(&c, 5);
    source->GenericAdvise(&d, 3);
    source->SendGenericBeforeChangeNotify();
    source->SendGenericAfterChangeNotify();
    // Priorities are a 5, b 1, c 5, d 3: a and c share the top place in advising order, then d,
    // then b.
    EXPECT_EQ((Log{"a:before", "c:before", "d:before", "b:before", "a:after", "c:after", "d:after", "b:after"}),
              Take());
    EXPECT_EQ(static_cast<PObj::IObject*>(source.Ptr()), a.lastSource);

    source->GenericUnadvise(&c);
    source->GenericUnadvise(&c);  // not advised any more: nothing happens
    source->SendGenericAfterChangeNotify();
    EXPECT_EQ((Log{"a:after", "d:after", "b:after"}), Take());
}

TEST_F(NotifySource, UnadvisingDuringALoopSkipsNoOtherSink)
{
    source->GenericAdvise(&a, 3);
    source->GenericAdvise(&b, 2);
    source->GenericAdvise(&c, 1);
    // When b leaves, c moves into its place; a loop that simply stepped to the next position would
    // miss c.
    b.onAfter = [&] { source->GenericUnadvise(&b); };
    source->SendGenericAfterChangeNotify();
    EXPECT_EQ((Log{"a:after", "b:after", "c:after"}), Take());

    // A sink removing one that was notified before it.
    c.onAfter = [&] { source->GenericUnadvise(&a); };
    source->GenericAdvise(&d, 0);
    // The list is now a 3, c 1, d 0. Removing a moves c and d up by one, and still c must not be
    // told twice nor d be skipped.
    source->SendGenericAfterChangeNotify();
    EXPECT_EQ((Log{"a:after", "c:after", "d:after"}), Take());
}

TEST_F(NotifySource, ASinkAdvisedDuringALoopIsToldInItOnlyWhenItFollowsTheCurrentSink)
{
    source->GenericAdvise(&a, 5);
    source->GenericAdvise(&b, 3);
    b.onBefore = [&] {
        source->GenericAdvise(&c, 1);   // behind b: told in this loop
        source->GenericAdvise(&d, 9);   // before a: first told in the next loop
        // The second loop calls b again, and advising c and d once more would be an internal
        // error.
        b.onBefore = nullptr;
    };
    source->SendGenericBeforeChangeNotify();
    EXPECT_EQ((Log{"a:before", "b:before", "c:before"}), Take());
    source->SendGenericBeforeChangeNotify();
    EXPECT_EQ((Log{"d:before", "a:before", "b:before", "c:before"}), Take());
}

TEST_F(NotifySource, ANestedChangeNotificationIsTracedAndTellsNobody)
{
    source->GenericAdvise(&a, 1);
    source->GenericAdvise(&b, 0);
    a.onBefore = [&] { source->SendGenericBeforeChangeNotify(); };
    // This sends a before notification from inside an after loop, so the two trace lines show that
    // either kind of loop blocks a nested one.
    a.onAfter = [&] { source->SendGenericBeforeChangeNotify(); };
    ::testing::internal::CaptureStderr();
    source->SendGenericBeforeChangeNotify();
    source->SendGenericAfterChangeNotify();
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ((Log{"a:before", "b:before", "a:after", "b:after"}), Take());
    EXPECT_EQ("CGenericNotifySourceImpl: Ingoring nested SendGenericBeforeChangeNotify()\n"
              "CGenericNotifySourceImpl: Ingoring nested SendGenericBeforeChangeNotify()\n",
              trace);
}

TEST_F(NotifySource, ADeleteNotificationInsideAChangeLoopEndsTheLoop)
{
    source->GenericAdvise(&a, 2);
    source->GenericAdvise(&b, 1);
    source->GenericAdvise(&c, 0);
    // b is second of three, so c has not been told of the change yet. It gets the delete
    // notification like the others, but its "before" never follows.
    b.onBefore = [&] { source->SendGenericDeleteNotify(); };
    ::testing::internal::CaptureStderr();
    source->SendGenericBeforeChangeNotify();
    std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ((Log{"a:before", "b:before", "a:delete", "b:delete", "c:delete"}), Take());
    EXPECT_EQ("CGenericNotifySourceImpl: Object is destroyed inside notification loop\n", trace);

    // The destructor does not send it again.
    source.Release();
    EXPECT_TRUE(Take().empty());
}

TEST_F(NotifySource, ASourceDestroyedByASinkDuringALoopTellsEverySinkOnceAndStops)
{
    source->GenericAdvise(&a, 2);
    source->GenericAdvise(&b, 1);
    source->GenericAdvise(&c, 0);
    // The call below goes through a plain pointer, so onlyReference is the one CPtr keeping the
    // object alive. The callback of b then destroys the object while its own method is still
    // running.
    CGenericNotifySourceImpl* raw = source;
    PObj::CPtr<CGenericNotifySourceImpl> onlyReference = source;
    source.Release();
    b.onAfter = [&] { onlyReference.Release(); };
    ::testing::internal::CaptureStderr();
    raw->SendGenericAfterChangeNotify();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ((Log{"a:after", "b:after", "a:delete", "b:delete", "c:delete"}), Take());
}

TEST_F(NotifySource, TheDestructorToldEachSinkAndAnExceptionOfASinkPassesOn)
{
    source->GenericAdvise(&a, 1);
    source->GenericAdvise(&b, 0);
    // The error leaves the loop at a, before b is told. That accounts for the first of the two
    // "a:after" entries below.
    a.onAfter = [] { PObj::GenerateCheck(PObj::ERR_SYSTEM, L"42"); };
    EXPECT_EQ(L"ERR_SYSTEM", PObjTesting::CheckErrorOf([&] { source->SendGenericAfterChangeNotify(); }));
    a.onAfter = nullptr;
    source->SendGenericAfterChangeNotify();  // the loop is usable again
    EXPECT_EQ((Log{"a:after", "a:after", "b:after"}), Take());

    source.Release();
    EXPECT_EQ((Log{"a:delete", "b:delete"}), Take());
}

TEST_F(NotifySource, MisuseIsAnInternalError)
{
    source->GenericAdvise(&a, 1);
    // The refused second advise must not change the list, neither by adding an entry nor by
    // dropping the first one.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { source->GenericAdvise(&a, 7); }));
    source->SendGenericAfterChangeNotify();
    EXPECT_EQ((Log{"a:after"}), Take());  // still advised once

    // A delete notification is final: afterwards another one, a new advise and a change
    // notification each raise an internal error and reach no sink.
    source->SendGenericDeleteNotify();
    EXPECT_EQ((Log{"a:delete"}), Take());
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { source->SendGenericDeleteNotify(); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { source->GenericAdvise(&b, 0); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { source->SendGenericBeforeChangeNotify(); }));
    EXPECT_TRUE(Take().empty());
}

}  // namespace
