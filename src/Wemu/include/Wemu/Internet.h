// Whether the internet can be reached now: the machine has a default route that is up.
#pragma once

#include <string>

#include "Wemu/WemuBase.h"

extern "C" {
// Asks afresh at each call, from the kernel's routing tables (/proc/net/route, /proc/net/ipv6_route):
// TRUE when a default route is up. The flags are not written and the reserved value is not read.
WEMU_API BOOL InternetGetConnectedState(DWORD* flags, DWORD reserved);
}

namespace WEMU {
// Whether the text of /proc/net/route has a default route (destination and mask 0) that is up.
WEMU_API bool HasIPv4DefaultRoute(const std::string& routeTable);
// Whether the text of /proc/net/ipv6_route has a default route (::/0) that is up and not a reject
// route (the kernel keeps an unreachable one on the loopback device).
WEMU_API bool HasIPv6DefaultRoute(const std::string& routeTable);
}  // namespace WEMU
