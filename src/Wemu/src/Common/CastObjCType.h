// The class-checked cast of a Cocoa object used by the layer's Win32 calls: the Cocoa layer's.
#pragma once

#include "Cocoa/CastObjCType.h"

namespace WemuInternal {

using ::CastObjCType;

}  // namespace WemuInternal
