// The page overview of the main frame as the processing sees it: the view library's interface.
#pragma once

#include "PelmUI/OverViewInterfaces.h"
