/*
 * Fetches the X server's current cursor over a connection opened on the first call, and copies its
 * size, hot spot and pixels into the caller's struct, which stays untouched on failure.
 */
#include "ServerCursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

bool ReadServerCursor(ServerCursor* cursor)
{
    static Display* server = XOpenDisplay(nullptr);  // kept for the test program's life
    int event = 0, error = 0;
    if (!server || !XFixesQueryExtension(server, &event, &error))
        return false;
    XFixesCursorImage* image = XFixesGetCursorImage(server);
    if (!image)
        return false;
    cursor->width = image->width;
    cursor->height = image->height;
    cursor->xhot = image->xhot;
    cursor->yhot = image->yhot;
    cursor->pixels.assign(static_cast<size_t>(image->width) * image->height, 0);
    // XFixes delivers each pixel in an unsigned long, so a block copy would misplace them where
    // that is 64 bits.
    for (size_t i = 0; i < cursor->pixels.size(); ++i)
        cursor->pixels[i] = static_cast<uint32_t>(image->pixels[i]);
    XFree(image);
    return true;
}
