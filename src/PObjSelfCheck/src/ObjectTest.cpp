// The object model: creation by class name, the registry's queries, copying and comparing through
// the archived form, duplication, the counted pointer, checked casts, delayed loading of a module
// and the registrars that share one instance.
#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/DelayLoad.h"
#include "PObj/FileSystem.h"
#include "PObj/PortLayer.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"
#include "Tests.h"

using PObj::CPtr;
using PObj::CUnicodeString;

namespace {

const char* const selfCheckSource = "../ObjectTest";

class CBaseForCast {
public:
    virtual ~CBaseForCast() {}
    virtual int Method() const { return 0; }
};

class CDerivedForCast : public CBaseForCast {
public:
    int Method() const override { return 1; }
};

class CDuplicatedClass : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsLoading()) {
            archive.Read(&number, 4);
            archive.Read(&letter, 1);
        } else {
            archive.Write(&number, 4);
            archive.Write(&letter, 1);
        }
    }
    int32_t number = 0;
    char letter = 0;
};

class CDuplicatedClass2 : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsLoading())
            archive.Read(&number, 2);
        else
            archive.Write(&number, 2);
    }
    int16_t number = 0;
};

class IRegistrarTestObject : public virtual PObj::IObject {
public:
    virtual void Test() = 0;
    ~IRegistrarTestObject() override {}
};

class CRegistrarTestObject : public IRegistrarTestObject {
public:
    void Test() override {}
    void Serialize(PObj::CArchive&) override {}
};

const PObj::CMessage ERR_BADCAST(L"ERR_BADCAST");
CPtr<CDuplicatedClass> CPtrOfCDuplicatedClassGlobalInstance;

typedef PObj::CSingletonClassRegistrar<CRegistrarTestObject> CSingletonRegistrar;
typedef PObj::CSharedInstanceClassRegistrar<CRegistrarTestObject> CSharedRegistrar;

const wchar_t* const registrarClassName = L"TestRegistrarObject";

// Removes a registration on every way out of its scope.
class CRegistration {
public:
    CRegistration(PObj::TCreateObjectFunction create, const std::type_info& type) : type(type)
    {
        PObj::RegisterCreateObjectFunction(create, type, CUnicodeString(registrarClassName));
    }
    ~CRegistration() { PObj::UnregisterCreateObjectFunction(type); }

private:
    const std::type_info& type;
};

const PObj::IObject* objectPart(const PObj::IObject* object)
{
    return object;
}

}  // namespace

void testSharedInstanceRegistrar()
{
    CRegistration registration(&CSharedRegistrar::createObject, typeid(CSharedRegistrar::CInstanceControl));
    CPtr<IRegistrarTestObject> p = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    p->Test();
    CPtr<IRegistrarTestObject> q = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    q->Test();
    SELF_CHECK(p.Ptr() == q.Ptr());
    p = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    q = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    SELF_CHECK(p.Ptr() == q.Ptr());
    q.Release();
    p.Release();
}

void testSingletonRegistrar()
{
    CRegistration registration(&CSingletonRegistrar::createObject, typeid(CRegistrarTestObject));
    CPtr<IRegistrarTestObject> p = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    p->Test();
    CPtr<IRegistrarTestObject> q = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    q->Test();
    SELF_CHECK(p.Ptr() == q.Ptr());
    const void* noted = objectPart(p.Ptr());
    p.Release();
    q.Release();
    CPtr<IRegistrarTestObject> r = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    SELF_CHECK(objectPart(r.Ptr()) == noted);
    CSingletonRegistrar::theObject.Release();
    SELF_CHECK(r.Ptr() != nullptr);
    CPtr<IRegistrarTestObject> s = PObj::CreateObject<IRegistrarTestObject>(registrarClassName);
    SELF_CHECK(s.Ptr() != nullptr);
    SELF_CHECK(s.Ptr() != r.Ptr());
    s.Release();
    r.Release();
}

void testRegisteredClassEnumeration()
{
    std::vector<CUnicodeString> names;
    PObj::GetRegisteredClassesNames(names);
    SELF_CHECK(!names.empty());
    for (const CUnicodeString& name : names) {
        if (PObj::GetRegisteredCreateFunction(name) != nullptr)
            continue;
        CPtr<PObj::IObject> object = PObj::DoCreateObject(name);
        SELF_CHECK(PObj::GetRegisteredCreateFunction(name) != nullptr);
        object.Release();
    }
}

void testObject(signed char flag)
{
    (void)flag;
    SetProgressText(L"Testing objects...");
    CUnicodeString probePath = PObj::FileSystem::Merge(PObj::FileSystem::GetResourcesDir(),
                                                       PortLayer::BuildModuleName(L"DelayLoadProbe"));
    PObj::RegisterDelayLoadedObjectModule(L"DelayLoadedObject", probePath);
    SELF_CHECK(PObj::IsRegisteredClassName(L"DelayLoadedObject"));
    SELF_CHECK(PObj::FileSystem::CmpNames(PObj::GetRegisteredClassDelayLoadedModule(L"DelayLoadedObject"),
                                          probePath) == 0);

    CPtr<ITestObject> testObject = PObj::CreateObject<ITestObject>(L"TestDllObject");
    SELF_CHECK(testObject.Ptr() != nullptr);
    ITestObject& created = *testObject.Ptr();
    SELF_CHECK(PObj::HasRegisteredClassName(typeid(created)));
    SELF_CHECK(!PObj::HasRegisteredClassName(typeid(CDuplicatedClass)));
    SetProgressText(L"\tDoTest from PelmObjTest shared library is disabled");

    {
        CPtr<IExeObject> exeObject = PObj::CreateObject<IExeObject>(L"TestExeObject");
        SELF_CHECK(exeObject.Ptr() != nullptr);
        SELF_CHECK(exeObject->GetValue() == SelfCheckExeObjectValue);
    }

    CPtr<CDuplicatedClass> a = new CDuplicatedClass;
    CPtr<CDuplicatedClass> b = new CDuplicatedClass;
    CPtr<CDuplicatedClass2> d = new CDuplicatedClass2;
    b->number = 1;
    a->number = 1;
    b->letter = 'c';
    a->letter = 'c';
    d->number = 5;
    SELF_CHECK(PObj::IsEqualBySerialization(a.Ptr(), b.Ptr()));
    SELF_CHECK(!PObj::IsEqualBySerialization(d.Ptr(), a.Ptr()));
    a->number = 2;
    a->letter = 'a';
    SELF_CHECK(!PObj::IsEqualBySerialization(a.Ptr(), b.Ptr()));
    PObj::CopyObject(a.Ptr(), b.Ptr());
    SELF_CHECK(b->number == 2);
    SELF_CHECK(b->letter == 'a');

    CPtr<ITestObject> first = PObj::DuplicateObject<ITestObject>(testObject.Ptr());
    CPtr<ITestObject> second = PObj::DuplicateObject<ITestObject>(testObject.Ptr());
    SELF_CHECK(PObj::IsObjectOfClass(first.Ptr(), L"TestDllObject"));
    SELF_CHECK(!PObj::IsObjectOfClass(first.Ptr(), L"TestExeObject"));
    SELF_CHECK(PObj::IsEqualBySerialization(testObject.Ptr(), first.Ptr()));
    SELF_CHECK(PObj::IsEqualBySerialization(second.Ptr(), first.Ptr()));

    {
        CPtr<const PObj::IObject> constant = static_cast<const PObj::IObject*>(d.Ptr());
        SELF_CHECK(PObj::CheckCast<const CDuplicatedClass2>(constant) == d.Ptr());
        SELF_CHECK(PObj::CheckCast<const CDuplicatedClass2>(constant.Ptr(), ERR_BADCAST) == d.Ptr());
        CPtr<const CDuplicatedClass2> reading = PObj::CheckCast<const CDuplicatedClass2>(constant);
        SELF_CHECK(reading->number == 5);
    }

    CPtr<CDuplicatedClass2> e = new CDuplicatedClass2;
    e->number = 2;
    PObj::CopyObject(d.Ptr(), e.Ptr());
    SELF_CHECK(e->number == 5);

    {
        CPtr<ITestObject> third = PObj::DuplicateObject<ITestObject>(first.Ptr());
        SELF_CHECK(static_cast<const PObj::IObject*>(third.Ptr())->RefCount() == 1);
        ITestObject* detached = third.Detach();
        SELF_CHECK(third.Ptr() == nullptr);
        SELF_CHECK(detached != nullptr);
        if (detached != nullptr) {
            SELF_CHECK(static_cast<const PObj::IObject*>(detached)->RefCount() == 0);
            delete detached;
        }
    }

    {
        PObj::CArray<CPtr<ITestObject>> array;
        array.Add(first);
        array.Add(second);
        array.DeleteAt(0, array.Size());
    }

    {
        CBaseForCast* base = new CDerivedForCast;
        CDerivedForCast* derived = PObj::CheckCast<CDerivedForCast>(base);
        SELF_CHECK(derived != nullptr && derived->Method() == 1);
        derived = PObj::CheckCast<CDerivedForCast>(base, ERR_BADCAST);
        SELF_CHECK(derived != nullptr && derived->Method() == 1);
        delete base;
    }

    CPtr<IDelayLoadedObject> probe = PObj::CreateObject<IDelayLoadedObject>(L"DelayLoadedObject");
    SELF_CHECK(PObj::FileSystem::CmpNames(PObj::GetRegisteredClassDelayLoadedModule(L"DelayLoadedObject"),
                                          probePath) == 0);
    probe->Check();

    testSharedInstanceRegistrar();
    testSingletonRegistrar();
    testRegisteredClassEnumeration();
}
