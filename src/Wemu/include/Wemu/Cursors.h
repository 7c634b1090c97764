// Cursors and icons of the Windows API layer over NSCursor and the bundle's resources.
//
// A cursor handle is an NSCursorWrapper: an NSCursor and the name it was made from; whoever loads
// one owns one reference to it. Named cursors are PDF files in the folder "cursors" of the main
// bundle's resources, either under their own name (hot spot at 0, 0) or described in
// "cursors/Cursors.plist" (keys "Name", "HotPointX", "HotPointY"). Of the Windows standard cursors
// only the arrow (IDC_ARROW) exists. Icons are TIFF files in the folder "icons", held as image
// handles (NSBITMAP).
#pragma once

#include "PObj/Geometry.h"
#include "Wemu/Gdi.h"

class NSCursorWrapper;
class NSURL;
typedef NSCursorWrapper* HCURSOR;

// A resource id passed where a name is expected (below 0xFF00).
inline const wchar_t* MAKEINTRESOURCEW(unsigned id)
{
    return reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(id));
}
constexpr unsigned IDC_ARROW = 32512;
constexpr unsigned IDC_HAND = 32649;

extern "C++" {
// A cursor by Windows id (below 0xFF00) or by name; the module is not read. Null after an internal
// error when there is no such cursor.
WEMU_API HCURSOR LoadCursorW(HMODULE module, const wchar_t* nameOrId);
// The arrow for IDC_ARROW, the pointing hand for IDC_HAND; any other id is an internal error and
// answers null.
WEMU_API HCURSOR LoadStandardCursor(unsigned id);
// A new autoreleased wrapper of a cursor made of the image file with the hot spot, named after the
// file; null when the file cannot be read.
WEMU_API NSCursorWrapper* CreateCocoaCursor(const NSURL* url, float x, float y);
// Makes the handle's cursor current and answers the handle; null changes nothing.
WEMU_API HCURSOR SetCursor(HCURSOR cursor);
// Releases the caller's reference; TRUE.
WEMU_API bool DestroyCursor(HCURSOR cursor);
WEMU_API void ReleaseCocoaCursor(HCURSOR cursor);
WEMU_API void HideCocoaCursor();
WEMU_API void ShowCocoaCursor();
// The mouse in screen coordinates (origin at the bottom left of the main screen, y up), each
// coordinate truncated toward zero; TRUE.
WEMU_API bool GetCursorPos(tagPOINT* point);
WEMU_API PObj::CPoint GetCursorPos();
// Does nothing; TRUE.
WEMU_API bool SetCursorPos(int x, int y);
}

namespace WEMU {

class WEMU_API CCursor {
public:
    explicit CCursor(HCURSOR cursor = nullptr);
    ~CCursor();
    CCursor(const CCursor&) = delete;
    CCursor& operator=(const CCursor&) = delete;

    HCURSOR Handle() const { return handle; }
    // Holding a handle already, or none given, is an internal error.
    HCURSOR Attach(HCURSOR cursor);
    HCURSOR Detach();
    void Destroy();
    // The cursor of a "CURSOR" resource of that name (registered with the port layer), loaded by
    // name from the bundle.
    HCURSOR LoadCursorW(const wchar_t* name);
    HCURSOR LoadCursorW(uint32_t id) { return LoadCursorW(MAKEINTRESOURCEW(id)); }
    // Owned by the caller.
    static HCURSOR LoadStandardCursor(const wchar_t* nameOrId);
    static HCURSOR LoadOEMCursor(uint32_t id) { return LoadStandardCursor(MAKEINTRESOURCEW(id)); }

private:
    HCURSOR handle;
};

class WEMU_API CIcon {
public:
    // No loading mode is supported on this platform.
    enum TLoadIconMode { LIM_Default = 0, LIM_Shared = 1 };

    explicit CIcon(NSBITMAP* icon = nullptr);
    ~CIcon();
    CIcon(const CIcon&) = delete;
    CIcon& operator=(const CIcon&) = delete;

    NSBITMAP* Handle() const { return handle; }
    NSBITMAP* Attach(NSBITMAP* icon);
    NSBITMAP* Detach();
    void Destroy();
    // The TIFF "icons/<name>.tif" of the main bundle; the flag is not read. An icon held before is
    // replaced, not freed.
    void LoadIcon(const wchar_t* name, bool shared = false);
    void LoadIcon(uint32_t id, bool shared = false) { LoadIcon(MAKEINTRESOURCEW(id), shared); }
    // Not supported: internal errors, nothing loaded.
    void LoadIcon(const wchar_t* nameOrId, int cx, int cy, TLoadIconMode mode);
    void LoadTrayIcon(const wchar_t* nameOrId, int cx, int cy);
    void LoadSmallIcon(const wchar_t* nameOrId, TLoadIconMode mode);
    static NSBITMAP* LoadStandardIcon(const wchar_t* name, int cx, int cy);
    static NSBITMAP* LoadOEMIcon(uint32_t id, int cx, int cy) { return LoadStandardIcon(MAKEINTRESOURCEW(id), cx, cy); }
    // The image's size; a null handle is an internal error.
    static PObj::CSize GetIconSize(NSBITMAP* icon);

private:
    NSBITMAP* handle;
};

// Not supported: internal error, 0.
WEMU_API unsigned getLoadImageFlags(CIcon::TLoadIconMode mode);

}  // namespace WEMU
