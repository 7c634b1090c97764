// The object library: basic types, strings, objects, counted pointers, archives, allocators.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Base.h"
#include "PObj/Core.h"
#include "PObj/Geometry.h"
#include "PObj/MemoryManagers.h"
#include "PObj/Object.h"
#include "PObj/PortLayer.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
