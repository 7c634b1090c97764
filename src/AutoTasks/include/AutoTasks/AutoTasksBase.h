// Export marker of the task automation library.
#pragma once

#include "PObj/Base.h"

#define AUTOTASKS_API PELM_EXPORT
