/*
 * Checks which shared object a request for a CVQSingleton subclass yields, and which requests are
 * refused. The macro builds small class chains whose flags and request order decide the outcome; a
 * table test drives them and compares failure texts, and two further tests cover racing threads
 * and creation by class name or from another module. The registry outlives a single test and
 * nothing here clears it, so a class requested once stays registered for the checks that follow.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "Cocoa/NSKitSupport.h"
#include "VQUIKit/VQSingleton.h"

extern "C" NSObject* SecondModuleSingletonInstance();

namespace {
std::atomic<int> initCount{0};

// The flag is a static function defined anew in the class, hiding the one of its base, so a
// derived class can answer differently from its parent. Since init() calls Base::init() first,
// initCount grows once per macro class in the chain: initialising a CB1 adds 2, for CA1 and CB1.
#define SINGLETON_CLASS(Name, Base, single)                        \
    class Name : public Base {                                     \
        NS_DECLARE_CLASS(Name)                                     \
        static bool singleInstanceForAllChild() { return single; } \
        void init() override                                       \
        {                                                          \
            Base::init();                                          \
            initCount++;                                           \
        }                                                          \
    };
// The digit ties a chain to one row of the case table, so registrations of one row cannot disturb
// another. CB3 and CB4 answer false and stand apart from their bases; CC4 answers true beneath
// CB4, the combination that gets refused.
SINGLETON_CLASS(CA1, CVQSingleton, true)
SINGLETON_CLASS(CB1, CA1, true)
SINGLETON_CLASS(CA2, CVQSingleton, true)
SINGLETON_CLASS(CB2, CA2, true)
SINGLETON_CLASS(CA3, CVQSingleton, true)
SINGLETON_CLASS(CB3, CA3, false)
SINGLETON_CLASS(CA4, CVQSingleton, true)
SINGLETON_CLASS(CB4, CA4, false)
SINGLETON_CLASS(CC4, CB4, true)
SINGLETON_CLASS(CThreaded, CVQSingleton, true)
VQ_IMPLEMENT_SINGLETON_CLASS(CA1, CVQSingleton)
VQ_IMPLEMENT_SINGLETON_CLASS(CB1, CA1)
VQ_IMPLEMENT_SINGLETON_CLASS(CA2, CVQSingleton)
VQ_IMPLEMENT_SINGLETON_CLASS(CB2, CA2)
VQ_IMPLEMENT_SINGLETON_CLASS(CA3, CVQSingleton)
VQ_IMPLEMENT_SINGLETON_CLASS(CB3, CA3)
VQ_IMPLEMENT_SINGLETON_CLASS(CA4, CVQSingleton)
VQ_IMPLEMENT_SINGLETON_CLASS(CB4, CA4)
VQ_IMPLEMENT_SINGLETON_CLASS(CC4, CB4)
VQ_IMPLEMENT_SINGLETON_CLASS(CThreaded, CVQSingleton)

std::string FailureOf(const std::function<void()>& request)
{
    try {
        request();
    } catch (const NSException& e) {
        // A non-fatal check: with another exception name the reason is still returned and
        // compared.
        EXPECT_TRUE(e.name()->isEqualToString(NSInternalInconsistencyException));
        return e.reason()->UTF8String();
    }
    return "";
}
}  // namespace

// Each row asks for shared instances in order; the last request's failure text (empty: none).
TEST(SharedInstance, ChainCases)
{
    struct Case {
        const char* name;
        std::function<void()> before;
        std::function<void()> request;
        const char* failure;
    };
    const Case cases[] = {
        {"the base itself", [] {}, [] { CVQSingleton::instance<CVQSingleton>(); },
         "Deprecated create instance of CVQSingleton class"},
        {"derived first, then base", [] { CVQSingleton::instance<CB1>(); }, [] { CVQSingleton::instance<CA1>(); }, ""},
        {"base first, then derived", [] { CVQSingleton::instance<CA2>(); }, [] { CVQSingleton::instance<CB2>(); },
         "Base class already has been registred (CB2, CA2)"},
        {"derived on its own", [] { CVQSingleton::instance<CB3>(); }, [] { CVQSingleton::instance<CA3>(); }, ""},
        {"child of a class registered alone", [] { CVQSingleton::instance<CB4>(); },
         [] { CVQSingleton::instance<CC4>(); }, "Child without parents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs outside FailureOf, so an exception during preparation fails the test instead of
        // passing for the expected refusal.
        c.before();
        EXPECT_EQ(FailureOf(c.request), c.failure);
    }
    // Filed under the chain: the base's name answers the derived instance...
    EXPECT_EQ(static_cast<CVQSingleton*>(CVQSingleton::instance<CA1>()), CVQSingleton::instance<CB1>());
    EXPECT_EQ(CVQSingleton::registeredInstance("CA1"), CVQSingleton::registeredInstance("CB1"));
    // ...unless the derived class serves itself alone.
    EXPECT_NE(static_cast<CVQSingleton*>(CVQSingleton::instance<CA3>()), CVQSingleton::instance<CB3>());
    // A refused request files nothing.
    EXPECT_EQ(CVQSingleton::registeredInstance("CC4"), nullptr);
    EXPECT_EQ(CVQSingleton::registeredInstance("CB2"), nullptr);
    // The failure keeps where it happened.
    EXPECT_NE(NSAssertionHandler::lastFailure().file.find("VQSingleton"), std::string::npos);
}

TEST(SharedInstance, TwoThreadsGetOneObjectInitialisedOnce)
{
    // CThreaded must not have been requested earlier in the process, or no initialisation would be
    // left to count.
    const int before = initCount.load();
    // The threads write separate slots, read after both joins, so no lock is needed.
    CVQSingleton* seen[2] = {nullptr, nullptr};
    std::thread a([&] { seen[0] = CVQSingleton::instance<CThreaded>(); });
    std::thread b([&] { seen[1] = CVQSingleton::instance<CThreaded>(); });
    a.join();
    b.join();
    EXPECT_EQ(seen[0], seen[1]);
    // CThreaded sits directly on CVQSingleton, so one initialisation adds 1; a second object
    // initialised by the losing thread would make it 2.
    EXPECT_EQ(initCount.load(), before + 1);
    // alloc + init answers the shared object and keeps it initialised.
    NSRef<CThreaded> again = CVQSingleton::alloc<CThreaded>();
    // Runs the counting override again, which is why initCount is compared before this call.
    again->init();
    EXPECT_EQ(again.get(), seen[0]);
    EXPECT_TRUE(again->isInitialized());
}

TEST(SharedInstance, OtherModulesAndMakingByNameShareTheRegistry)
{
    NSObject* fromModule = SecondModuleSingletonInstance();
    ASSERT_NE(fromModule, nullptr);
    EXPECT_EQ(CVQSingleton::registeredInstance("CSecondModuleSingleton"), fromModule);
    const NSClass* cls = NSClassFromName("CSecondModuleSingleton");
    ASSERT_NE(cls, nullptr);
    NSRef<NSObject> made = NSRef<NSObject>::adopt(class_createInstance(cls));
    EXPECT_EQ(made.get(), fromModule);
    // Holds in either order: run alone, this creation comes first and instance() must find its
    // object; after ChainCases, CA3 is already registered and creation must answer that one.
    NSRef<NSObject> ours = NSRef<NSObject>::adopt(class_createInstance(CA3::staticClass()));
    EXPECT_EQ(ours.get(), CVQSingleton::instance<CA3>());
}
