// The view scales of the view library.
#include "PObj/Core.h"
#include "PObj/Ptr.h"
#include "PelmUI/ViewSettings.h"

PObj::CPtr<IScale> CreateScale(TScaleType type, int value)
{
    PObj::CPtr<IScale> scale = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    // Without the view library there is no scale to give.
    if (scale == nullptr)
        POBJ_INTERNAL_ERROR();
    if (type != 0)
        scale->SetScale(type);
    else
        scale->SetFixedScale(value);
    return scale;
}
