// The internet connection state from the kernel's routing tables.
#include "Wemu/Internet.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr unsigned long RouteUp = 0x0001;      // RTF_UP
constexpr unsigned long RouteReject = 0x0200;  // RTF_REJECT

std::string ReadFile(const char* path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool ParseHex(const std::string& text, unsigned long& value)
{
    if (text.empty() || text.size() > 16)
        return false;
    size_t used = 0;
    try {
        value = std::stoul(text, &used, 16);
    } catch (...) {
        return false;
    }
    return used == text.size();
}

}  // namespace

namespace WEMU {

bool HasIPv4DefaultRoute(const std::string& routeTable)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, after a heading line.
    std::istringstream lines(routeTable);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >> mask))
            continue;
        unsigned long dest = 1, bits = 0, netmask = 1;
        if (ParseHex(destination, dest) && ParseHex(flags, bits) && ParseHex(mask, netmask) && dest == 0 &&
            netmask == 0 && (bits & RouteUp) && !(bits & RouteReject))
            return true;
    }
    return false;
}

bool HasIPv6DefaultRoute(const std::string& routeTable)
{
    // Destination, prefix length, source, source prefix, next hop, metric, references, use, flags,
    // device; no heading.
    std::istringstream lines(routeTable);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use, flags, device;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >> refCount >> use >>
              flags >> device))
            continue;
        unsigned long bits = 0;
        if (destination == std::string(32, '0') && prefix == "00" && ParseHex(flags, bits) && (bits & RouteUp) &&
            !(bits & RouteReject) && device != "lo")
            return true;
    }
    return false;
}

}  // namespace WEMU

BOOL InternetGetConnectedState(DWORD*, DWORD)
{
    return WEMU::HasIPv4DefaultRoute(ReadFile("/proc/net/route")) ||
                   WEMU::HasIPv6DefaultRoute(ReadFile("/proc/net/ipv6_route"))
               ? TRUE
               : FALSE;
}
