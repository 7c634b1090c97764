// Announcing a change of an observable property around a block of code, and the free-space check
// made before the application writes pages.
#pragma once

#include <cstdint>

#include "Wemu/WemuBase.h"

class NSObject;
class NSString;
class NSURL;

// Sends willChangeValueForKey on construction and didChangeValueForKey on destruction, so that
// observers and bindings of the key see one change when the block ends. Neither the object nor the
// key is retained: the caller keeps both alive for the guard's lifetime.
class WEMU_API CUpdateProperty {
public:
    CUpdateProperty(NSObject* object, NSString* key);
    ~CUpdateProperty();
    CUpdateProperty(const CUpdateProperty&) = delete;
    CUpdateProperty& operator=(const CUpdateProperty&) = delete;

private:
    NSString* key;
    NSObject* object;
};

// Whether the volume holding the URL's path has strictly more free megabytes (available to the
// user, statvfs) than asked, compared unsigned, so that a negative request answers false. A volume
// that cannot be examined has no free space.
WEMU_API bool CheckFreeSpace(const NSURL* url, int megabytes);

namespace WEMU {
// The comparison of CheckFreeSpace: the free bytes in whole megabytes, strictly above the request
// taken unsigned.
WEMU_API bool HasMoreFreeMegabytes(uint64_t freeBytes, int megabytes);
}  // namespace WEMU
