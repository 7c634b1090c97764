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

// Drawn grey and centred over a block or a table that was not read.
inline const PObj::CMessage& BlockNotRecognized()
{
    static const PObj::CMessage message = Registered(L"MSG_PU_BLOCK_NOT_RECOGNIZED", L"Area not recognized");
    return message;
}

}  // namespace PelmUIMessages
