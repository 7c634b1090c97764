// Three registered example classes with one value each, of three widths, that an archive stores as
// objects by class name; each verifies its value.
#include "PObj/Archive.h"
#include "PObj/Ptr.h"
#include "PObjSelfCheck/SelfCheckInterfaces.h"
#include "Tests.h"

namespace {

const char* const selfCheckSource = "../SerializableObject";

// An example class: its value starts as Initial and is stored in sizeof(TValue) bytes.
template <typename TValue, TValue Initial>
class CSerializableExample : public IExample {
public:
    void Check() override { SELF_CHECK(value == Initial); }
    ~CSerializableExample() override {}
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsLoading())
            archive.Read(&value, sizeof value);
        else
            archive.Write(&value, sizeof value);
    }
    static PObj::CPtr<PObj::IObject> Create()
    {
        return PObj::CPtr<PObj::IObject>(PObj::CheckCast<PObj::IObject>(new CSerializableExample));
    }

private:
    TValue value = Initial;
};

typedef CSerializableExample<int32_t, 1> CSerializableObject1;
typedef CSerializableExample<int8_t, 2> CSerializableObject2;
typedef CSerializableExample<int16_t, 3> CSerializableObject3;

// The suite's library registers the three names while it loads, beside its module object.
struct CExampleRegistrations {
    CExampleRegistrations()
    {
        PObj::RegisterCreateObjectFunction(&CSerializableObject1::Create, typeid(CSerializableObject1), L"Serializable1");
        PObj::RegisterCreateObjectFunction(&CSerializableObject2::Create, typeid(CSerializableObject2), L"Serializable2");
        PObj::RegisterCreateObjectFunction(&CSerializableObject3::Create, typeid(CSerializableObject3), L"Serializable3");
    }
    ~CExampleRegistrations()
    {
        PObj::UnregisterCreateObjectFunction(typeid(CSerializableObject1));
        PObj::UnregisterCreateObjectFunction(typeid(CSerializableObject2));
        PObj::UnregisterCreateObjectFunction(typeid(CSerializableObject3));
    }
};
CExampleRegistrations exampleRegistrations;

}  // namespace
