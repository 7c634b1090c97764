// The property update guard and the free-space check.
#include "Wemu/FreeSpace.h"

#include <sys/statvfs.h>

#include "Cocoa/NSURL.h"

// Brackets a property change with Cocoa's will/did-change notifications for the guard's lifetime,
// and separately tests whether a volume has more than a given number of megabytes free.
CUpdateProperty::CUpdateProperty(NSObject* object, NSString* key) : key(key), object(object)
{
    if (object)
        object->willChangeValueForKey(key);
}

CUpdateProperty::~CUpdateProperty()
{
    if (object)
        object->didChangeValueForKey(key);
}

namespace WEMU {

bool HasMoreFreeMegabytes(uint64_t freeBytes, int megabytes)
{
    // Part megabytes are dropped and equality fails: 104857600 bytes give 100, not more than 100.
    return (freeBytes >> 20) > static_cast<uint64_t>(static_cast<int64_t>(megabytes));
}

}  // namespace WEMU

bool CheckFreeSpace(const NSURL* url, int megabytes)
{
    // Stays zero for a null URL or failed query, so the answer is then false.
    uint64_t freeBytes = 0;
    if (url) {
        NSRef<NSString> path = url->path();
        struct statvfs volume {};
        if (path && statvfs(path->UTF8String(), &volume) == 0)
            freeBytes = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
    }
    return WEMU::HasMoreFreeMegabytes(freeBytes, megabytes);
}
