// The standard, system and core headers that most sources of the larger libraries include, parsed
// once per library.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PObj/Archive.h"
#include "PObj/Base.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "PObj/PortLayer.h"
