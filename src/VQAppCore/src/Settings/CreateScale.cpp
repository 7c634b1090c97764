// The view scales of the view library.
#include "PObj/Ptr.h"
#include "PelmUI/ViewSettings.h"

PObj::CPtr<IScale> CreateScale(TScaleType type, int value)
{
    PObj::CPtr<IScale> scale = PObj::CreateObject<IScale>(L"PulmUI.Scale");
    if (type != 0)
        scale->SetScale(type);
    else
        scale->SetFixedScale(value);
    return scale;
}
