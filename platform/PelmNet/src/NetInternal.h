#pragma once

#include <string>

#include "PObj/Strings.h"

namespace PelmNet {
namespace NetInternal {

// The token a server of this process made; a token from the environment is kept instead.
void SetServerToken(const std::string& token);
std::string GetClientToken();
// Compares in time independent of where the texts differ.
bool TokensEqual(const std::string& a, const std::string& b);
// One line in the process log.
void Log(const PObj::CUnicodeString& text);

}  // namespace NetInternal
}  // namespace PelmNet
