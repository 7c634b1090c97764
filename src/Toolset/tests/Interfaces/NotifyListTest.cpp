// Notification lists and sources: order by priority, misuse, and the walk while sinks come and go.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PObjTesting.h"
#include "Toolset/Interfaces/NotifyImpl.h"

namespace {

// Checks the order and return values of CNotifyList, and the walk that a source built on
// CNotifySourceImpl makes over its sinks with ForEachSink. Each sink appends its one-letter name
// to a shared string when called, so the order of a walk reads as a word such as "CABD". A sink's
// action can advise, unadvise, send again or release the source in the middle of a walk. Internal
// errors are recorded and execution goes on, so a test can continue after misuse and count them.
class IListTestSink {
public:
    virtual void Changed(int value) = 0;

protected:
    // Protected and not virtual, so a sink cannot be deleted through this interface.
    ~IListTestSink() {}
};

class CListTestSink : public IListTestSink {
public:
    CListTestSink(const char* name, std::string& log) : name(name), log(log) {}
    void Changed(int value) override
    {
        // The name is logged before the action runs, so the letters of a nested walk follow the
        // sink that started it.
        log += name;
        if (action)
            action();
    }
    std::function<void()> action;

private:
    std::string name;
    std::string& log;
};

class CListTestSource : public CNotifySourceImpl<INotifySource<IListTestSink>> {
public:
    void Send() { ForEachSink([](IListTestSink* sink) { sink->Changed(1); }); }
};

// Internal errors are recorded and return.
class NotifyList : public ::testing::Test {
public:
    NotifyList()
        : previous(PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn)), source(new CListTestSource),
          a("A", log), b("B", log), c("C", log), d("D", log), e("E", log)
    {
    }
    ~NotifyList() override { PObj::SetInternalErrorPolicy(previous); }
    std::string Take()
    {
        std::string taken;
        taken.swap(log);
        return taken;
    }

    // Initialised first, so the new policy is in force while the other members are built. It keeps
    // the old policy for the destructor to put back.
    PObj::TInternalErrorPolicy previous;
    PObjTesting::InternalErrorRecorder errors;
    std::string log;
    PObj::CPtr<CListTestSource> source;
    CListTestSink a, b, c, d, e;
};

TEST_F(NotifyList, OrderByPriorityAndMisuse)
{
    CNotifyList<IListTestSink> list;
    // Add returns the index the sink ends up at: c with 1000 goes to 0 and pushes a and b to 1 and
    // 2, so d, equal to them, lands at 3.
    EXPECT_EQ(0, list.Add(&a, 0));
    EXPECT_EQ(1, list.Add(&b, 0));
    EXPECT_EQ(0, list.Add(&c, 1000));
    EXPECT_EQ(3, list.Add(&d, 0));
    EXPECT_EQ(4, list.Add(&e, -5));  // a negative priority goes last
    std::string order;
    for (int i = 0; i < list.Size(); i++)
        order += list[i] == &a ? "A" : list[i] == &b ? "B" : list[i] == &c ? "C" : list[i] == &d ? "D" : "E";
    EXPECT_EQ("CABDE", order);
    EXPECT_TRUE(list.Has(&d));
    EXPECT_EQ(3, list.find(&d));

    // A second advise is the internal error and keeps one entry.
    EXPECT_EQ(1, list.Add(&a, 2000));
    ASSERT_EQ(1u, errors.Count());
    // Path and line show which check was reported, not merely that there was one.
    EXPECT_EQ("Interfaces/Implementations/inc/NotifyImpl", errors.Entries()[0].sourcePath);
    EXPECT_EQ(62, errors.Entries()[0].line);
    EXPECT_EQ(5, list.Size());
    EXPECT_EQ(1, list.find(&a));

    // Removing an absent sink changes nothing.
    EXPECT_EQ(3, list.Remove(&d));
    EXPECT_EQ(-1, list.Remove(&d));
    EXPECT_EQ(4, list.Size());
    EXPECT_FALSE(list.Has(&d));
    EXPECT_EQ(1u, errors.Count());
}

TEST_F(NotifyList, SourceNotifiesInListOrderAndDropsSinksSilently)
{
    source->Send();
    EXPECT_EQ("", Take());  // nobody advised
    INotifySource<IListTestSink>* asInterface = PObj::CheckCast<INotifySource<IListTestSink>>(source.Ptr());
    asInterface->Advise(&a, 0);
    asInterface->Advise(&b, 0);
    asInterface->Advise(&c, 1000);
    asInterface->Advise(&d, 0);
    source->Send();
    EXPECT_EQ("CABD", Take());
    // A null sink is refused with one recorded error, and the count of 1 below must not grow when
    // the source goes.
    asInterface->Advise(nullptr, 0);
    EXPECT_EQ(1u, errors.Count());
    source.Release();  // sinks still advised: nothing is raised
    EXPECT_EQ(1u, errors.Count());
}

// Each sink advised when the walk starts is notified at most once, a sink removed before its turn
// is not notified, and nobody is skipped because another sink left.
TEST_F(NotifyList, WalkWhileSinksComeAndGo)
{
    // One row of the table: arrange sets the actions after a, b, c and d have been advised with
    // priority 0, and told is the expected log of a single Send.
    struct Case {
        const char* what;
        std::function<void(NotifyList&)> arrange;
        const char* told;
    };
    const Case cases[] = {
        {"a sink unadvises itself",
         [](NotifyList& t) { t.b.action = [&t] { t.source->Unadvise(&t.b); }; }, "ABCD"},
        {"a sink unadvises the one before it",
         [](NotifyList& t) { t.c.action = [&t] { t.source->Unadvise(&t.a); }; }, "ABCD"},
        {"a sink unadvises the one after it",
         [](NotifyList& t) { t.a.action = [&t] { t.source->Unadvise(&t.b); }; }, "ACD"},
        {"a sink unadvises itself and the next",
         [](NotifyList& t) {
             // c is removed before its turn, so the walk goes from b straight to d.
             t.b.action = [&t] {
                 t.source->Unadvise(&t.b);
                 t.source->Unadvise(&t.c);
             };
         },
         "ABD"},
        {"a higher priority sink is advised during the walk",
         [](NotifyList& t) { t.b.action = [&t] { t.source->Advise(&t.e, 1000); }; }, "ABCD"},
        {"a sink re-advises itself in front",
         [](NotifyList& t) {
             // b returns at a place the walk has already passed, so it is not told a second time.
             t.b.action = [&t] {
                 t.source->Unadvise(&t.b);
                 t.source->Advise(&t.b, 1000);
             };
         },
         "ABCD"},
        {"a lower priority sink advised during the walk is told in it",
         [](NotifyList& t) { t.a.action = [&t] { t.source->Advise(&t.e, -1); }; }, "ABCDE"},
        {"a nested walk",
         [](NotifyList& t) {
             // The outer walk tells A and B, the nested one tells B, C and D because A has left,
             // and the outer one then goes on with C and D: AB, BCD, CD.
             t.b.action = [&t] {
                 t.b.action = nullptr;
                 t.source->Unadvise(&t.a);
                 t.source->Send();
             };
         },
         "ABBCDCD"},
    };
    for (const Case& entry : cases) {
        // A fresh source for each row drops the sinks and priorities left by the row before.
        source = new CListTestSource;
        // Actions live in the sinks, not in the source, so those of the last row would otherwise
        // run again here.
        for (CListTestSink* sink : {&a, &b, &c, &d, &e})
            sink->action = nullptr;
        source->Advise(&a, 0);
        source->Advise(&b, 0);
        source->Advise(&c, 0);
        source->Advise(&d, 0);
        entry.arrange(*this);
        source->Send();
        EXPECT_EQ(entry.told, Take()) << entry.what;
    }
    EXPECT_EQ(0u, errors.Count());
}

TEST_F(NotifyList, ASinkThatDestroysTheSourceEndsTheWalk)
{
    source->Advise(&a, 0);
    source->Advise(&b, 0);
    source->Advise(&c, 0);
    // The member is null once b has released it, so the call needs its own pointer. After that
    // release the walk must end without touching the list, hence no C.
    CListTestSource* raw = source.Ptr();
    b.action = [this] { source.Release(); };
    raw->Send();
    EXPECT_EQ("AB", Take());
}

}  // namespace
