// The tool-tip control, whose operations this platform does not support.
#include "Wemu/ToolTipCtrl.h"

namespace WEMU {

namespace {

// A tool that is a window of its own is named by its window; the id forms never read the id, so the
// window stands for it.
CToolTipCtrl::TToolId ToolIdOf(CWindow* tool)
{
    return static_cast<CToolTipCtrl::TToolId>(reinterpret_cast<uintptr_t>(tool));
}

}  // namespace

CToolTipCtrl::CToolTipCtrl() = default;

bool CToolTipCtrl::IsToolTipCtrl(HWND)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return false;
}

bool CToolTipCtrl::Create(DWORD, CWindow*)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return false;
}

bool CToolTipCtrl::CreateEx(DWORD, DWORD, CWindow*)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return false;
}

bool CToolTipCtrl::AddTool(CWindow*)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return false;
}

void CToolTipCtrl::UpdateTipText(CWindow*, const PObj::CUnicodeString&)
{
    POBJ_INTERNAL_ERROR();  // not supported
}

void CToolTipCtrl::UpdateTipText(CWindow*, TToolId, const PObj::CUnicodeString&)
{
    POBJ_INTERNAL_ERROR();  // not supported
}

void CToolTipCtrl::UpdateTipText(CWindow* window, CWindow* tool, const PObj::CUnicodeString& text)
{
    if (!tool) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    UpdateTipText(window, ToolIdOf(tool), text);
}

void CToolTipCtrl::SetToolRect(CWindow*, TToolId, const PObj::CRect&)
{
    POBJ_INTERNAL_ERROR();  // not supported
}

void CToolTipCtrl::DelTool(CWindow*, TToolId)
{
    POBJ_INTERNAL_ERROR();  // not supported
}

void CToolTipCtrl::DelTool(CWindow* window, CWindow* tool)
{
    if (!tool) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    DelTool(window, ToolIdOf(tool));
}

bool CToolTipCtrl::HasTool(CWindow*, TToolId)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return false;
}

bool CToolTipCtrl::HasTool(CWindow* window, CWindow* tool)
{
    if (!tool) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return HasTool(window, ToolIdOf(tool));
}

PObj::CUnicodeString CToolTipCtrl::GetText(CWindow*, TToolId)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return PObj::CUnicodeString();
}

PObj::CUnicodeString CToolTipCtrl::GetText(CWindow* window, CWindow* tool)
{
    if (!tool) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return GetText(window, ToolIdOf(tool));
}

CWindow* CToolTipCtrl::GetWindowFromPoint(const PObj::CPoint&)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return nullptr;
}

int64_t CToolTipCtrl::OnAddTool(uint64_t, int64_t)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return 0;
}

int64_t CToolTipCtrl::OnWindowFromPoint(uint64_t, int64_t)
{
    POBJ_INTERNAL_ERROR();  // not supported
    return 0;
}

void CToolTipCtrl::OnEnable(bool)
{
    POBJ_INTERNAL_ERROR();  // not supported
}

}  // namespace WEMU
