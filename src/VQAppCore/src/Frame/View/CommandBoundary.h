// Commands reached by id run at a boundary: an error of a command is logged and the next event is
// served; an update that fails leaves its item disabled. Each run answers whether the id was one of
// the target's commands.
#pragma once

#include <string>

#include "PObj/MemoryTools.h"
#include "PObj/Object.h"
#include "VQAppCore/PacketDocCmdTarget.h"

namespace CommandBoundary {

inline void LogCommandError(PObj::CException* e)
{
    PObj::Trace((L"Command failed: " + std::wstring(e->MessageText().Ptr()) + L"\n").c_str());
    e->Delete();
}

template <typename F>
bool Command(F&& run)
{
    try {
        return run();
    } catch (PObj::CException* e) {
        LogCommandError(e);
        return true;
    }
}

template <typename F>
bool Update(CCmdUI* ui, F&& run)
{
    try {
        return run();
    } catch (PObj::CException* e) {
        ui->Enable(false);
        LogCommandError(e);
        return true;
    }
}

}  // namespace CommandBoundary
