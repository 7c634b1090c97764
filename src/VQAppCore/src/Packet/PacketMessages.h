// The document's message ids with their English texts, registered when the core loads (the message
// tables of the interface language override them).
#pragma once

#include "PObj/Object.h"

namespace PacketMessages {

inline PObj::CMessage Message(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

inline PObj::CError Error(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

}  // namespace PacketMessages
