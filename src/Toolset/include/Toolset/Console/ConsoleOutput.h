// Formatted output of the console tools to standard output.
#pragma once

#include "PObj/Strings.h"

namespace Console {

// Formats the text printf-style ("%s" takes a wide string) and writes it to standard output with
// every line feed as carriage return + line feed: to a terminal as it is; to a file that this
// routine begins (empty when first seen) as UTF-16 little-endian after the mark FF FE; to anything
// else (a pipe, a file that already holds data, a device that is no terminal) as 8-bit text in the
// console code page. Safe to call from several threads. A failed write raises the last error.
void SmartPrintf(const wchar_t* format, ...);

}  // namespace Console
