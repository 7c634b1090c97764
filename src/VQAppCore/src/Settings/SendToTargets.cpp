// The send-to destinations of the export targets.
#include "PObj/Base.h"
#include "VQAppCore/ImportSettings.h"

namespace {
// Maps an export target's index to its send-to destination by a linear search through a small
// table.
struct CSendToTarget {
    TExportTargetIndex index;
    TSendToDestination destination;
};
const CSendToTarget sendToTargets[] = {
    {2, STD_Clipboard},   {3, STD_MSWord},     {4, STD_MSExcel},    {5, STD_WordPerfect}, {6, STD_WordPro},
    {7, STD_ProMT},       {8, STD_OpenOffice}, {9, STD_WebBrowser}, {10, STD_PowerPoint}, {12, STD_Acrobat},
};
}  // namespace

TSendToDestination GetSendToTarget(TExportTargetIndex index)
{
    for (const CSendToTarget& target : sendToTargets)
        if (target.index == index)
            return target.destination;
    // An index without a row, such as 0, raises an internal error and then yields -1, which
    // callers must not use as a destination.
    POBJ_INTERNAL_ERROR();
    return static_cast<TSendToDestination>(-1);
}

bool IsSendToTargetAvailable(TExportTargetIndex index)
{
    return index != 0 && index != 1;
}
