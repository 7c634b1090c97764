// Keys of the X server's keyboard map for characters the layout lacks (kept apart: Xlib's macros
// stay out of the tests' sources).
#pragma once

#include <initializer_list>
#include <vector>

// While it lives, each named key symbol ("udiaeresis", "ssharp") has a key of its own in the
// server's map, so xdotool types it with that key instead of binding a scratch key for each stroke
// and taking it back at once, before a busy program may have read the stroke's key symbol.
class ServerKeys {
public:
    explicit ServerKeys(std::initializer_list<const char*> keySymbolNames);
    ~ServerKeys();
    ServerKeys(const ServerKeys&) = delete;
    ServerKeys& operator=(const ServerKeys&) = delete;

private:
    std::vector<int> bound;  // the keys given symbols, emptied again at the end
};
