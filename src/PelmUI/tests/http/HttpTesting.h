// The HTTP support's tests: a private environment for the background executor (folders, a free
// server port), worker processes seen from the test, and helpers for bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "PObj/Array.h"
#include "PObj/Strings.h"

namespace HttpTesting {

void SetBytes(PObj::CArray<unsigned char>& bytes, const std::string& text);
std::string Text(const PObj::CArray<unsigned char>& bytes);
std::string Narrow(const PObj::CUnicodeString& text);
// The worker processes (PelmExec) this test process started that are still alive.
std::vector<int> LiveWorkers();
// Runs the main run loop in slices until the condition holds or the time is up.
bool RunUntil(const std::function<bool()>& condition, int milliseconds = 20000);

}  // namespace HttpTesting
