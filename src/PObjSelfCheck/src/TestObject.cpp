// The module object "TestDllObject", the module's initialisation and the block kept for the life of
// the module.
#include "PObj/Archive.h"
#include "PObj/ModuleStartup.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"
#include "Tests.h"

void TestAll(bool flag);

namespace {

class CTestObjectImpl : public ITestObject {
public:
    CTestObjectImpl() : creationTick(GetTickCount()) {}
    void DoTest() override { TestAll(false); }
    ~CTestObjectImpl() override {}
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsLoading())
            archive.Read(&creationTick, 4);
        else
            archive.Write(&creationTick, 4);
    }
    static PObj::CPtr<PObj::IObject> Create() { return PObj::CPtr<PObj::IObject>(new CTestObjectImpl); }

private:
    uint32_t creationTick;
};

// A block allocated while the module starts and freed when it ends; nothing uses it.
struct CLeak {
    CLeak() : block(new char[100]) {}
    ~CLeak()
    {
        if (block != nullptr)
            delete[] block;
    }
    char* block;
};
CLeak leak;

}  // namespace

void InitializeModule()
{
    PObj::RegisterCreateObjectFunction(&CTestObjectImpl::Create, typeid(CTestObjectImpl), L"TestDllObject");
}

void DeinitializeModule() {}
