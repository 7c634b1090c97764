// The enumerations of the application shell's settings whose values are stored as numbers.
#pragma once

#include <cstdint>

#include "PelmUI/Scale.h"  // TScaleType, the relative scales of a view
#include "SendOut/SendToDestination.h"
#include "VQAppCore/VQAppCoreBase.h"

// The quick-task tab groups.
enum TTaskGroup : int {
    TG_NotDefine = -1,
    TG_BasicTasks = 0,
    TG_PdfTasks = 1,
    TG_WordTasks = 2,
    TG_OtherTasks = 3,
    TG_OpenOfficeTasks = 4,
    TG_Ebook = 5,
    TG_AutomationTasks = 6,
};

enum TMeasureUnit : int {
    MU_Centimeter = 0,
    MU_Inch = 1,
};

// Send-to destinations: those of the send-to library.

// The index of an export target of the export commands.
typedef int32_t TExportTargetIndex;
