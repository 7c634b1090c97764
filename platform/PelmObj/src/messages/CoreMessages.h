// What the message system asks of the core's own message table (src/errors/Errors.cpp).
#pragma once

#include <map>
#include <string>

namespace PObj {

// Every id the core holds an English text for (with the text), and every id that was asked for and
// had no text anywhere (with an empty text).
void CollectCoreMessageIds(std::map<std::wstring, std::wstring>& ids);

}  // namespace PObj
