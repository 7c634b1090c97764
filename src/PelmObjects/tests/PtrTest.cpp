// Counted pointers, creation by class name, registrars and the small ownership templates.
#include <gtest/gtest.h>

#include "PObj/Ptr.h"
#include "PObjTesting.h"

namespace {

// Checks counted pointers, the creation of objects by registered class name and the small
// ownership templates. The registrars at namespace scope tie a name to a class, and the tests
// reach those classes through CreateObject with that name. The classes count their live objects in
// globals, which shows whether an object was destroyed or merely let go by one holder. These
// counts, the registrars' instances and the error policy are shared by the tests, so squares and
// shared instances must be gone when a test ends and a changed policy must be restored.
class IShape : public virtual PObj::IObject {
public:
    virtual int Corners() const = 0;
};
// No class here implements this interface, so asking for it is a sure mismatch. Inheriting IObject
// virtually lets a class with several interfaces keep a single reference count.
class IColour : public virtual PObj::IObject {
public:
    virtual int Rgb() const = 0;
};

int liveSquares = 0;
class CSquare : public IShape {
public:
    CSquare() { liveSquares++; }
    ~CSquare() override { liveSquares--; }
    int Corners() const override { return 4; }
};
PObj::CClassRegistrar<CSquare> squareRegistrar(L"PtrTest.Square");

int liveSingletons = 0;
class CSingle : public IShape {
public:
    CSingle() { liveSingletons++; }
    ~CSingle() override { liveSingletons--; }
    int Corners() const override { return 1; }
};
PObj::CSingletonClassRegistrar<CSingle> singleRegistrar(L"PtrTest.Single");

int liveShared = 0;
class CShared : public IShape {
public:
    CShared() { liveShared++; }
    ~CShared() override { liveShared--; }
    int Corners() const override { return 2; }
};
// The name is needed to reach the registrar's nested CInstanceControl from a test.
typedef PObj::CSharedInstanceClassRegistrar<CShared> CSharedRegistrar;
CSharedRegistrar sharedRegistrar(L"PtrTest.Shared");

TEST(CountedPointer, CountsReferencesAndSurvivesSelfAssignment)
{
    {
        PObj::CPtr<IShape> a = new CSquare;
        EXPECT_EQ(1, a->RefCount());
        PObj::CPtr<IShape> b = a;
        EXPECT_EQ(2, a->RefCount());
        // Assigns the object b already holds, this time as a plain pointer: the count must stay at
        // 2.
        b = a.Ptr();
        const PObj::CPtr<IShape>& sameB = b;  // assigned to itself
        b = sameB;
        EXPECT_EQ(2, a->RefCount());
        // Gives up b's reference and sets b to null. The square lives on through a.
        b.Release();
        EXPECT_EQ(nullptr, b.Ptr());
        EXPECT_EQ(1, liveSquares);
    }
    EXPECT_EQ(0, liveSquares);
}

TEST(CountedPointer, DereferencingNullIsAnInternalError)
{
    PObj::CPtr<IShape> empty;
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { (void)empty->Corners(); }));
}

TEST(CreateObject, MakesRegisteredClassesAndKnowsTheirNames)
{
    PObj::CPtr<IShape> shape = PObj::CreateObject<IShape>(L"PtrTest.Square");
    ASSERT_TRUE(shape);
    EXPECT_EQ(4, shape->Corners());
    EXPECT_EQ(PObj::CUnicodeString(L"PtrTest.Square"), PObj::GetObjectClassName(shape));
}

TEST(CreateObject, UnknownNameGivesNullThroughAnInternalError)
{
    // This runs under the policy in force before the switch, and the lookup itself just answers
    // null. The internal error comes from CreateObject.
    EXPECT_EQ(nullptr, PObj::DoCreateObject(L"PtrTest.Nobody").Ptr());
    // Must precede the CreateObject calls, which would otherwise throw instead of returning null.
    PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    PObjTesting::InternalErrorRecorder recorder;
    PObj::CPtr<IShape> none = PObj::CreateObject<IShape>(L"PtrTest.Nobody");
    EXPECT_EQ(nullptr, none.Ptr());
    EXPECT_EQ(1u, recorder.Count());

    // A class that does not implement the interface: null, and the object made is destroyed.
    PObj::CPtr<IColour> wrong = PObj::CreateObject<IColour>(L"PtrTest.Square");
    EXPECT_EQ(nullptr, wrong.Ptr());
    EXPECT_EQ(2u, recorder.Count());
    EXPECT_EQ(0, liveSquares);
    PObj::SetInternalErrorPolicy(previous);
}

TEST(Registrars, SingletonIsOneObjectForTheModulesLife)
{
    IShape* first;
    {
        PObj::CPtr<IShape> a = PObj::CreateObject<IShape>(L"PtrTest.Single");
        PObj::CPtr<IShape> b = PObj::CreateObject<IShape>(L"PtrTest.Single");
        EXPECT_EQ(a.Ptr(), b.Ptr());
        // A plain pointer holds no reference. It can still be compared after the scope because the
        // registrar keeps the singleton alive.
        first = a;
    }
    EXPECT_EQ(1, liveSingletons);
    EXPECT_EQ(first, PObj::CreateObject<IShape>(L"PtrTest.Single").Ptr());
}

TEST(Registrars, SharedInstanceLivesWhileHeldAndIsMadeAgainAfterwards)
{
    {
        PObj::CPtr<IShape> a = PObj::CreateObject<IShape>(L"PtrTest.Shared");
        PObj::CPtr<IShape> b = PObj::CreateObject<IShape>(L"PtrTest.Shared");
        EXPECT_EQ(a.Ptr(), b.Ptr());
        EXPECT_EQ(1, liveShared);
    }
    EXPECT_EQ(0, liveShared);
    // The earlier instance died with its last holder, so this one is new. It goes with c, and the
    // next test starts without one.
    PObj::CPtr<IShape> c = PObj::CreateObject<IShape>(L"PtrTest.Shared");
    EXPECT_EQ(1, liveShared);
}

TEST(Registrars, ADyingSharedInstanceDoesNotForgetItsSuccessor)
{
    // The old instance is still held when a newer one takes its place (as when the old one's count
    // reached zero on another thread while a new one was made).
    PObj::CPtr<IShape> old = PObj::CreateObject<IShape>(L"PtrTest.Shared");
    // Clearing the registrar's pointer does not destroy the old object, which its holder keeps. It
    // only makes the next CreateObject build a second one.
    CSharedRegistrar::CInstanceControl::Instance = nullptr;
    PObj::CPtr<IShape> newer = PObj::CreateObject<IShape>(L"PtrTest.Shared");
    ASSERT_NE(old.Ptr(), newer.Ptr());
    // The old object dies here. Its end may clear the registrar's pointer only if that still
    // points to itself; otherwise the next creation would make a third object.
    old.Release();
    EXPECT_EQ(newer.Ptr(), PObj::CreateObject<IShape>(L"PtrTest.Shared").Ptr());
    EXPECT_EQ(1, liveShared);
}

TEST(Ownership, PtrOwnerDeletesDetachesAndReplaces)
{
    {
        PObjExt::CPtrOwner<CSquare> owner(new CSquare);
        owner = new CSquare;  // the first is deleted
        EXPECT_EQ(1, liveSquares);
        // Detach empties the owner and hands the object over, so the delete below is the test's
        // duty.
        CSquare* kept = owner.Detach();
        EXPECT_EQ(nullptr, static_cast<CSquare*>(owner));
        delete kept;
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { (void)owner->Corners(); }));
        // Left in the owner on purpose of the final count: the owner's destructor has to delete it
        // to bring the squares to zero.
        owner = new CSquare;
    }
    EXPECT_EQ(0, liveSquares);
}

enum class Fruit { apple, pear, plum };
// The order matters: a value without a pair is converted as the first pair says.
const PObjExt::CEnumConversionPair<Fruit, bool> kRound[] = {{Fruit::apple, true}, {Fruit::pear, false}};

TEST(Ownership, EnumConvertorFallsBackToTheFirstPairAfterAnInternalError)
{
    PObjExt::CEnumConvertor<Fruit, bool> convertor(kRound, 2);
    EXPECT_FALSE(convertor.Convert(Fruit::pear));
    EXPECT_EQ(Fruit::apple, convertor.ReverseConvert(true));
    EXPECT_TRUE(convertor.CanConvert(Fruit::apple));
    EXPECT_FALSE(convertor.CanConvert(Fruit::plum));
    PObj::TInternalErrorPolicy previous = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    PObjTesting::InternalErrorRecorder recorder;
    // plum has no pair, so one error is reported and the result is true, the value paired with
    // apple.
    EXPECT_TRUE(convertor.Convert(Fruit::plum));
    EXPECT_EQ(1u, recorder.Count());
    PObj::SetInternalErrorPolicy(previous);
}

}  // namespace
