// The X server's current cursor, read back through XFixes (kept apart: Xlib's macros stay out of
// the tests' sources).
#pragma once

#include <cstdint>
#include <vector>

struct ServerCursor {
    int width = 0, height = 0;
    int xhot = 0, yhot = 0;
    std::vector<uint32_t> pixels;  // ARGB, row after row from the top
};

// False when the display named by DISPLAY cannot be opened or has no XFixes.
bool ReadServerCursor(ServerCursor* cursor);
