// The view scales of the view library.
#include "PObj/Ptr.h"
#include "VQAppCore/ViewObjects.h"

PObj::CPtr<IScale> CreateScale(TScaleType type, int value)
{
    return PelmUI::CreateScale(type, value);
}
