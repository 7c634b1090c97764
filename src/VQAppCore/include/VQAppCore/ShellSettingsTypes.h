// The enumerations of the application shell's settings whose values are stored as numbers.
#pragma once

#include <cstdint>

#include "PelmUI/Scale.h"  // TScaleType, the relative scales of a view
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

// Send-to destinations.
enum TSendToDestination : int {
    STD_Clipboard = 0,
    STD_MSWord = 1,
    STD_MSExcel = 2,
    STD_PowerPoint = 3,
    STD_Acrobat = 4,
    STD_WebBrowser = 5,
    STD_OpenOffice = 6,
    STD_WordPerfect = 7,
    STD_WordPro = 8,
    STD_ProMT = 9,
};

// The index of an export target of the export commands.
typedef int32_t TExportTargetIndex;
