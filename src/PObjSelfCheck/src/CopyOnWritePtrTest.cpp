// The copy-on-write pointer over objects counted with interlocked and with plain operations.
#include "PObj/Ptr.h"
#include "Tests.h"

namespace {

// Checks that a copy-on-write pointer shares its object between copies until one of them is
// written through. The same test runs over both object base classes, and it depends on const
// access: reading through a const pointer must not copy the object.
const char* const selfCheckSource = "../CopyOnWritePtrTest";

class CClass : public PObj::IObject {
public:
    int value = 0;
};

class CFastClass : public PObj::CFastObject {
public:
    int value = 0;
};

template <typename T>
void doTestCopyOnWritePtr()
{
    PObj::CCopyOnWritePtr<T> p = new T;
    SELF_CHECK(static_cast<const T*>(p)->RefCount() == 1);
    const T* before = p;
    // p is the sole owner, so the write happens in place and the address stays the same.
    p->value = -1;
    SELF_CHECK(static_cast<const T*>(p) == before);
    for (int i = 0; i < 10; i++) {
        PObj::CCopyOnWritePtr<T> q = p;
        SELF_CHECK(static_cast<const T*>(q) == static_cast<const T*>(p));
        // The object is shared with p here, so this write gives q its own copy and p keeps -1.
        q->value = i;
        SELF_CHECK(static_cast<const T*>(q) != static_cast<const T*>(p));
        // The const reference selects the reading operator.
        const PObj::CCopyOnWritePtr<T>& reading = p;
        SELF_CHECK(reading->value == -1);
        const PObj::CCopyOnWritePtr<T>& readingQ = q;
        SELF_CHECK(readingQ->value == i);
        SELF_CHECK(readingQ->RefCount() == 1);
        SELF_CHECK(reading->RefCount() == 1);
    }
}

}  // namespace

PObj::CCopyOnWritePtr<CClass> SomeCCopyOnWritePtr;
PObj::CCopyOnWritePtr<CFastClass> MoreCCopyOnWritePtr;
PObj::CPtr<CClass> SomeCPtrGlobalInstance;
PObj::CPtr<CFastClass> MoreCPtrGlobalInstance;

void testCopyOnWritePtr()
{
    SetProgressText(L"Testing CopyOnWritePtr");
    doTestCopyOnWritePtr<CClass>();
    doTestCopyOnWritePtr<CFastClass>();
}
