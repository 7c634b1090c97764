// A singleton class declared in a library of its own.
#include "VQUIKit/VQSingleton.h"

class PELM_EXPORT CSecondModuleSingleton : public CVQSingleton {
    NS_DECLARE_CLASS(CSecondModuleSingleton)
};
VQ_IMPLEMENT_SINGLETON_CLASS(CSecondModuleSingleton, CVQSingleton)

extern "C" PELM_EXPORT NSObject* SecondModuleSingletonInstance()
{
    return CVQSingleton::instance<CSecondModuleSingleton>();
}
