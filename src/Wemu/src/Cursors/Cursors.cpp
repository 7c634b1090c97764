// Cursors from the bundle's "cursors" folder, icons from its "icons" folder, and the mouse position.
#include "Wemu/Cursors.h"

#include <cmath>
#include <mutex>
#include <string>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSEvent.h"
#include "Cocoa/NSNumber.h"
#include "CoreGraphics/CGColor.h"
#include "CoreGraphics/CGContextState.h"
#include "NSCursorWrapper.h"
#include "PObj/PortResources.h"
#include "TiffReader.h"
#include "Cocoa/NSImage.h"
#include "../Common/CastObjCType.h"

// Hands out cursors as HCURSOR handles that are really NSCursorWrapper objects, and icons as
// NSBITMAP objects built from TIFF pictures. A cursor request splits by its argument: a small
// number leads to one of two wrappers shared by the whole process, a name leads to a file whose
// bytes become a new wrapper. A named cursor comes with one reference that its holder must give
// back, while the shared ones pass through destruction untouched. CCursor and CIcon each own at
// most one handle through the attach, detach and destroy steps, and their destructors destroy what
// is still held.
NS_IMPLEMENT_CLASS(NSCursorWrapper, NSObject)

namespace {

// The description of the named cursors, "cursors/Cursors.plist" of the main bundle's resources,
// read once per resources folder (null when the folder has none).
NSRef<NSDictionary> CursorDescriptions(const NSString* resources)
{
    // The mutex guards both statics below, which must change together. The dictionary reference
    // sits on the heap and is never deleted, so it stays usable while other statics are being
    // destroyed at exit.
    static std::mutex mutex;
    static std::string readFrom;
    static NSRef<NSDictionary>* descriptions = new NSRef<NSDictionary>;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string folder = resources ? resources->utf8() : std::string();
    // Only the last folder is remembered: a first call with a real folder differs from the empty
    // readFrom and reads the file, a second call with the same folder does not. The second
    // condition serves an empty folder name, which equals the initial readFrom and would otherwise
    // never be read. A real folder without the file is remembered as null and not tried again.
    if (folder != readFrom || (readFrom.empty() && !*descriptions)) {
        readFrom = folder;
        *descriptions = NSDictionary::dictionaryWithContentsOfFile(NSStr(folder + "/cursors/Cursors.plist"));
    }
    return *descriptions;
}

bool IsResourceId(const wchar_t* nameOrId)
{
    // Values up to 65279 are ids carried in the pointer itself and must not be dereferenced. Null
    // therefore counts as id 0.
    return reinterpret_cast<uintptr_t>(nameOrId) < 0xFF00;
}

// The cursor file of a name: its own file, else the one its description names with the description's
// hot spot. Null after an internal error when neither exists.
NSRef<NSURL> CursorFile(NSBundle* bundle, const NSString* name, float& x, float& y)
{
    // A bundle without a resource path gives null with no internal error, unlike the other
    // failures here.
    NSRef<NSString> resources = bundle->resourcePath();
    if (!resources)
        return nullptr;
    const std::string folder = resources->utf8() + "/cursors/";
    // Names are plain file names inside the folder.
    const std::string plain = name->utf8();
    if (plain.find('/') != std::string::npos || plain == "." || plain == "..") {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    // The name is used as it stands, so it must carry its own extension; the file named by a
    // description below gets ".pdf" added.
    NSRef<NSURL> own = NSURL::fileURLWithPath(NSStr(folder + plain));
    if (own && own->checkResourceIsReachableAndReturnError(nullptr)) {
        // A file found directly has no description consulted, so its hot spot is the origin.
        x = y = 0;
        return own;
    }
    NSRef<NSDictionary> descriptions = CursorDescriptions(resources);
    NSDictionary* entry = descriptions ? dynamic_cast<NSDictionary*>(descriptions->objectForKey(name)) : nullptr;
    if (!entry) {
        POBJ_INTERNAL_ERROR();  // no such cursor
        return nullptr;
    }
    auto* file = dynamic_cast<NSString*>(entry->objectForKey(NSStr("Name")));
    auto* hotX = dynamic_cast<NSNumber*>(entry->objectForKey(NSStr("HotPointX")));
    auto* hotY = dynamic_cast<NSNumber*>(entry->objectForKey(NSStr("HotPointY")));
    const std::string fileName = file ? file->utf8() : std::string();
    // A description whose Name is "Grab" leads to "cursors/Grab.pdf". An absent or empty name, or
    // one with a slash, gives null and ends in the error below.
    NSRef<NSURL> described = fileName.empty() || fileName.find('/') != std::string::npos
                                 ? nullptr
                                 : NSURL::fileURLWithPath(NSStr(folder + fileName + ".pdf"));
    if (!described || !described->checkResourceIsReachableAndReturnError(nullptr)) {
        POBJ_INTERNAL_ERROR();  // the description names a file that is not there
        return nullptr;
    }
    // Each coordinate falls back to 0 on its own, so a description may give just one of them.
    x = hotX ? hotX->floatValue() : 0;
    y = hotY ? hotY->floatValue() : 0;
    return described;
}

NSCursorWrapper* CheckedWrapper(HCURSOR cursor)
{
    return WemuInternal::CastObjCType<NSCursorWrapper>(reinterpret_cast<NSObject*>(cursor));
}

// The picture of a TIFF file as an image of Core Graphics; null when it cannot be read.
CGImageRef CreateImageOfTiff(const std::string& path)
{
    WemuInternal::CTiffPicture picture;
    if (!WemuInternal::ReadTiff(path, picture))
        return nullptr;
    NSBitmapPixels pixels;
    pixels.width = picture.width;
    pixels.height = picture.height;
    pixels.rgba = std::move(picture.rgba);
    // The caller owns the image and must release it, as CIcon::LoadIcon does.
    return NSCreateCGImageWithPixels(pixels);
}

}  // namespace

// The module is ignored. Each call with a name reads the file again and makes a separate wrapper,
// to be given back through DestroyCursor or ReleaseCocoaCursor.
HCURSOR LoadCursorW(HMODULE, const wchar_t* nameOrId)
{
    if (IsResourceId(nameOrId))
        return LoadStandardCursor(static_cast<unsigned>(reinterpret_cast<uintptr_t>(nameOrId)));
    NSAutoreleasePool pool;
    NSRef<NSString> name = NSString::stringWithUnicodeString(PObj::CUnicodeString(nameOrId));
    if (name->length() == 0) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    float x = 0, y = 0;
    NSRef<NSURL> file = CursorFile(NSBundle::mainBundle(), name, x, y);
    if (!file)
        return nullptr;
    NSCursorWrapper* wrapper = CreateCocoaCursor(file, x, y);
    if (!wrapper) {
        POBJ_INTERNAL_ERROR();  // the file could not be read
        return nullptr;
    }
    // The wrapper is autoreleased into this function's pool, which drains on return. Without this
    // reference the caller would get a handle to a destroyed object.
    wrapper->retain();  // for the caller
    return wrapper;
}

namespace {

// The standard cursors are shared, as the system's are: one wrapper each for the process, which
// no caller destroys.
NSCursorWrapper* SharedCursor(unsigned id)
{
    // Both wrappers are made on the first call, whichever id is asked for, and these references
    // keep them alive.
    static const NSRef<NSCursorWrapper> hand = NSMake<NSCursorWrapper>(NSCursor::pointingHandCursor(), NSStr("pointingHandCursor"));
    static const NSRef<NSCursorWrapper> arrow = NSMake<NSCursorWrapper>(NSCursor::arrowCursor(), NSStr("arrowCursor"));
    // Every id other than the hand gives the arrow, so LoadStandardCursor turns unknown ids away
    // before calling.
    return id == IDC_HAND ? hand.get() : arrow.get();
}

bool IsSharedCursor(HCURSOR cursor)
{
    // Compares identity, not looks: a cursor loaded from a file is never shared, even if it shows
    // the same arrow.
    return cursor && (cursor == SharedCursor(IDC_HAND) || cursor == SharedCursor(IDC_ARROW));
}

}  // namespace

HCURSOR LoadStandardCursor(unsigned id)
{
    if (id != IDC_HAND && id != IDC_ARROW) {
        POBJ_INTERNAL_ERROR();  // only the arrow and the hand exist
        return nullptr;
    }
    return SharedCursor(id);
}

// The result is autoreleased: a caller that keeps it must retain it before the current pool
// drains. Null means there was no URL or the file did not open.
NSCursorWrapper* CreateCocoaCursor(const NSURL* url, float x, float y)
{
    if (!url)
        return nullptr;
    NSRef<NSString> path = url->path();
    FILE* file = fopen(path->UTF8String(), "rb");
    if (!file)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n;
    // Collects the file in pieces: 10000 bytes arrive as 4096, 4096 and 1808, and the next read of
    // 0 ends the loop.
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(file);
    NSRef<NSData> image = NSMake<NSData>(std::move(bytes));
    NSRef<NSCursor> cursor = NSMake<NSCursor>(image.get(), NSMakePoint(x, y));
    return NSAutorelease(NSMake<NSCursorWrapper>(cursor.get(), url->lastPathComponent().get()));
}

HCURSOR SetCursor(HCURSOR cursor)
{
    if (NSCursorWrapper* wrapper = CheckedWrapper(cursor)) {
        if (wrapper->cursor())
            wrapper->cursor()->set();
    }
    // Answers the cursor passed in, not the one shown before, so the result cannot be used to
    // restore the earlier cursor.
    return cursor;
}

bool DestroyCursor(HCURSOR cursor)
{
    // Must come before the release: SharedCursor's statics hold the reference that would be
    // dropped, and later calls would hand out a dead wrapper.
    if (IsSharedCursor(cursor))
        return true;
    if (NSCursorWrapper* wrapper = CheckedWrapper(cursor))
        wrapper->release();
    return true;
}

void ReleaseCocoaCursor(HCURSOR cursor)
{
    if (IsSharedCursor(cursor))
        return;
    if (NSCursorWrapper* wrapper = CheckedWrapper(cursor))
        wrapper->release();
}

void HideCocoaCursor()
{
    NSCursor::hide();
}

void ShowCocoaCursor()
{
    NSCursor::unhide();
}

bool GetCursorPos(tagPOINT* point)
{
    if (!point)
        return false;
    // The y coordinate is passed on unflipped, growing upwards from the bottom of the main screen,
    // which is what CWindow::ScreenToClient takes.
    const NSPoint location = NSEvent::mouseLocation();
    // Truncation goes towards zero: 10.9 becomes 10, and -3.5 on a screen left of the main one
    // becomes -3, not -4.
    point->x = static_cast<LONG>(std::trunc(location.x));
    point->y = static_cast<LONG>(std::trunc(location.y));
    return true;
}

PObj::CPoint GetCursorPos()
{
    PObj::CPoint point;
    GetCursorPos(&point);
    return point;
}

bool SetCursorPos(int, int)
{
    return true;
}

namespace WEMU {

// --- CCursor -------------------------------------------------------------------------------------

CCursor::CCursor(HCURSOR cursor) : handle(nullptr)
{
    // Attach treats null as an error, so an empty CCursor has to skip it.
    if (cursor)
        Attach(cursor);
}

CCursor::~CCursor()
{
    if (handle)
        Destroy();
}

HCURSOR CCursor::Attach(HCURSOR cursor)
{
    // One cursor at a time: a held one must be detached or destroyed first. No reference is added
    // here, so the object takes over the caller's.
    if (handle || !cursor)
        POBJ_INTERNAL_ERROR();
    handle = cursor;
    return handle;
}

HCURSOR CCursor::Detach()
{
    // The duty to destroy the cursor passes to the caller, and the destructor then finds nothing
    // to do.
    HCURSOR detached = handle;
    handle = nullptr;
    return detached;
}

void CCursor::Destroy()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    // Detach empties the handle before the cursor is destroyed, so the destructor cannot destroy
    // it a second time.
    if (!::DestroyCursor(Detach()))
        PObj::DebugTrace(L"WEMU warning: Failed to destroy cursor. Possible GDI leak!\n");
}

HCURSOR CCursor::LoadCursorW(const wchar_t* name)
{
    if (handle || !name)
        POBJ_INTERNAL_ERROR();
    // The module found here serves as proof that the resource exists; the global LoadCursorW does
    // not use it to find the file.
    HMODULE module = PObj::FindResourceW(name, L"CURSOR");
    if (!module)
        POBJ_INTERNAL_ERROR();  // no cursor resource of that name
    handle = ::LoadCursorW(module, name);
    if (!handle)
        POBJ_INTERNAL_ERROR_CODE(GetLastError());
    return handle;
}

HCURSOR CCursor::LoadStandardCursor(const wchar_t* nameOrId)
{
    // The result is not stored in this object. An id gives a shared cursor, but a name gives a
    // reference the caller has to give back.
    return ::LoadCursorW(nullptr, nameOrId);
}

// --- CIcon ---------------------------------------------------------------------------------------

CIcon::CIcon(NSBITMAP* icon) : handle(nullptr)
{
    if (icon)
        Attach(icon);
}

CIcon::~CIcon()
{
    if (handle)
        Destroy();
}

NSBITMAP* CIcon::Attach(NSBITMAP* icon)
{
    // The same rule as for cursors: the object must be empty, and it takes over the icon it is
    // given.
    if (handle || !icon)
        POBJ_INTERNAL_ERROR();
    handle = icon;
    return handle;
}

NSBITMAP* CIcon::Detach()
{
    NSBITMAP* detached = handle;
    handle = nullptr;
    return detached;
}

void CIcon::Destroy()
{
    if (!handle)
        POBJ_INTERNAL_ERROR();
    if (!DeleteObject(Detach()))
        PObj::DebugTrace(L"WEMU warning: Failed to destroy icon. GDI leak!\n");
}

void CIcon::LoadIcon(const wchar_t* name, bool)
{
    NSBundle* bundle = NSBundle::mainBundle();
    if (!bundle) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    NSAutoreleasePool pool;
    // An id becomes its decimal text: 128 looks for "128.tif" in the icons folder, just as the
    // name "128" would.
    const PObj::CUnicodeString text = IsResourceId(name)
                                          ? PObj::CUnicodeString::Formatted(L"%d", static_cast<int>(reinterpret_cast<uintptr_t>(name)))
                                          : PObj::CUnicodeString(name);
    NSRef<NSURL> url = bundle->URLForResource(NSString::stringWithUnicodeString(text), NSStr("tif"), NSStr("icons"));
    if (!url) {
        POBJ_INTERNAL_ERROR();  // no such icon
        return;
    }
    CGImageRef image = CreateImageOfTiff(url->path()->utf8());
    if (!image) {
        POBJ_INTERNAL_ERROR();  // not a TIFF picture this layer reads
        return;
    }
    // The handle is set only once the picture has been read, so a failed load leaves it as it was.
    handle = new NSBITMAP(image);
    CGImageRelease(image);
}

void CIcon::LoadIcon(const wchar_t*, int, int, TLoadIconMode)
{
    POBJ_INTERNAL_ERROR();  // no loading mode is supported
    if (handle)
        POBJ_INTERNAL_ERROR();
}

void CIcon::LoadTrayIcon(const wchar_t* nameOrId, int cx, int cy)
{
    // Leads to the overload that only raises internal errors, so no tray icon is loaded.
    LoadIcon(nameOrId, cx, cy, LIM_Default);
}

void CIcon::LoadSmallIcon(const wchar_t*, TLoadIconMode)
{
    POBJ_INTERNAL_ERROR();
}

NSBITMAP* CIcon::LoadStandardIcon(const wchar_t*, int, int)
{
    POBJ_INTERNAL_ERROR();
    return nullptr;
}

PObj::CSize CIcon::GetIconSize(NSBITMAP* icon)
{
    if (!icon || !icon->Ptr()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CSize(0, 0);
    }
    // The size is in pixels of the picture, not in points of the screen.
    return PObj::CSize(static_cast<int>(CGImageGetWidth(icon->Ptr())), static_cast<int>(CGImageGetHeight(icon->Ptr())));
}

unsigned getLoadImageFlags(CIcon::TLoadIconMode)
{
    POBJ_INTERNAL_ERROR();
    return 0;
}

}  // namespace WEMU
