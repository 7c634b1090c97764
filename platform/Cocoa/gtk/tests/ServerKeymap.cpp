/*
 * Binds key symbols missing from the server's keyboard map to empty keycodes on construction, and
 * empties those keycodes again on destruction. Both ends share one connection, and the list of
 * bound codes links them.
 */
#include "ServerKeymap.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

Display* Server()
{
    static Display* server = XOpenDisplay(nullptr);  // kept for the test program's life
    return server;
}

}  // namespace

ServerKeys::ServerKeys(std::initializer_list<const char*> keySymbolNames)
{
    Display* server = Server();
    if (!server)
        return;
    int first = 0, last = 0;
    XDisplayKeycodes(server, &first, &last);
    int perKey = 0;
    KeySym* map = XGetKeyboardMapping(server, static_cast<KeyCode>(first), last - first + 1, &perKey);
    if (!map)
        return;
    // The map holds perKey entries for each keycode, starting at first: with first 8 and perKey 7,
    // code 10 owns entries 14 to 20.
    auto isFree = [&](int code) {
        for (int i = 0; i < perKey; ++i)
            if (map[(code - first) * perKey + i] != NoSymbol)
                return false;
        return true;
    };
    auto isMapped = [&](KeySym symbol) {
        for (int i = 0; i < (last - first + 1) * perKey; ++i)
            if (map[i] == symbol)
                return true;
        return false;
    };
    int code = last;
    for (const char* name : keySymbolNames) {
        const KeySym symbol = XStringToKeysym(name);
        if (symbol == NoSymbol || isMapped(symbol))
            continue;
        while (code >= first && !isFree(code))
            --code;
        // No empty key is left, so the remaining names stay unbound.
        if (code < first)
            break;
        // Lower and upper case alike on the key, as a layout gives them.
        KeySym lower = symbol, upper = symbol;
        XConvertCase(symbol, &lower, &upper);
        KeySym symbols[2] = {lower, upper};
        XChangeKeyboardMapping(server, code, 2, symbols, 1);
        bound.push_back(code);
        // The fetched map still shows this key as empty, so without the step the next symbol would
        // overwrite it.
        --code;
    }
    XFree(map);
    // Waits until the server has handled the changes, so the keys work once the constructor
    // returns.
    XSync(server, False);
}

ServerKeys::~ServerKeys()
{
    Display* server = Server();
    if (!server || bound.empty())
        return;
    KeySym none[2] = {NoSymbol, NoSymbol};
    for (int code : bound)
        XChangeKeyboardMapping(server, code, 2, none, 1);
    XSync(server, False);
}
