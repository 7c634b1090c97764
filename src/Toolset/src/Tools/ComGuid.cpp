#include "Toolset/Tools/ComGuid.h"

namespace COM {

CGuid CGuid::CreateNewUniqueGuid()
{
    CGuid guid;
    HRESULT result = CoCreateGuid(&guid);
    if (result < 0)
        PObj::GenerateCheckHRESULT(result);
    return guid;
}

}  // namespace COM
