// A message of the view library whose English text is registered with its id, for the units'
// static initialisers.
#pragma once

#include "PObj/Object.h"

namespace PelmUIMessages {

inline PObj::CMessage Registered(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

}  // namespace PelmUIMessages
