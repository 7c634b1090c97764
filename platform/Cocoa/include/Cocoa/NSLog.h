// The system log (NSLog). Each line goes to the system's log (syslog, under the program's name)
// and, while echoing is on, to standard error as "<date> <time> <program>[<pid>:<tid>] <text>".
// Echoing is off unless a program turns it on: a program's standard error is its user's.
#pragma once

#include <functional>
#include <string>

#include "Cocoa/CocoaBase.h"

COCOA_API void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whether lines are also written to standard error.
COCOA_API void NSLogSetEcho(bool toStandardError);
COCOA_API bool NSLogEchoes();

// A hook that sees every line's text (tests); an empty function removes it.
COCOA_API void NSLogSetHook(std::function<void(const std::string&)> hook);
