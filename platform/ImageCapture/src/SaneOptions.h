// Reading and setting a SANE device's options by name, with values kept inside their constraints.
#pragma once

#include <sane/sane.h>

#include <string>
#include <vector>

namespace ImageCaptureImpl {

// The option's index, or -1 when the device has no active option of that name.
int FindOption(SANE_Handle handle, const char* name);
// The strings of a string-list option (empty for others).
std::vector<std::string> OptionStrings(SANE_Handle handle, int option);
// The range of a number option in its own unit (fixed values as doubles); false without a range.
bool OptionRange(SANE_Handle handle, int option, double& min, double& max);
// The values of a word-list option.
std::vector<double> OptionWords(SANE_Handle handle, int option);
// The value of a one-word option as a double (fixed values converted); false when unreadable.
bool GetNumber(SANE_Handle handle, int option, double& value);
// Sets a one-word option: the value is clamped to the range, or the nearest listed word is taken.
bool SetNumber(SANE_Handle handle, const char* name, double value);
// Sets a string option to one of its listed strings.
bool SetString(SANE_Handle handle, const char* name, const std::string& value);
// Sets an option from text by its type ("yes"/"true"/"1" for booleans, numbers, strings as they are).
bool SetFromText(SANE_Handle handle, const char* name, const std::string& value);

}  // namespace ImageCaptureImpl
