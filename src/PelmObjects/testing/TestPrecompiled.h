// The headers that nearly every test program includes, parsed once for all of them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PObj/Array.h"
#include "PObj/Core.h"
#include "PObj/Object.h"
#include "PObjTesting.h"
