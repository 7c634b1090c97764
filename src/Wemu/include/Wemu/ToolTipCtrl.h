// The MFC-shaped tool-tip control. The layer keeps its interface so that code holding one links and
// runs, but supports none of its operations: every member but the constructor raises an internal
// error and answers false, 0, null or the empty text. The views show their tool tips themselves.
#pragma once

#include "PObj/Array.h"
#include "PObj/Geometry.h"
#include "PObj/Strings.h"
#include "Wemu/WemuBase.h"

namespace WEMU {

class CWindow;

class WEMU_API CToolTipCtrl {
public:
    typedef uint64_t TToolId;

    CToolTipCtrl();

    static bool IsToolTipCtrl(HWND window);
    bool Create(DWORD style, CWindow* parent);
    bool CreateEx(DWORD style, DWORD extendedStyle, CWindow* parent);
    bool AddTool(CWindow* window);
    void UpdateTipText(CWindow* window, const PObj::CUnicodeString& text);
    void UpdateTipText(CWindow* window, TToolId id, const PObj::CUnicodeString& text);
    void UpdateTipText(CWindow* window, CWindow* tool, const PObj::CUnicodeString& text);
    void SetToolRect(CWindow* window, TToolId id, const PObj::CRect& rect);
    void DelTool(CWindow* window, TToolId id);
    void DelTool(CWindow* window, CWindow* tool);
    bool HasTool(CWindow* window, TToolId id);
    bool HasTool(CWindow* window, CWindow* tool);
    PObj::CUnicodeString GetText(CWindow* window, TToolId id);
    PObj::CUnicodeString GetText(CWindow* window, CWindow* tool);
    CWindow* GetWindowFromPoint(const PObj::CPoint& point);
    int64_t OnAddTool(uint64_t wParam, int64_t lParam);
    int64_t OnWindowFromPoint(uint64_t wParam, int64_t lParam);
    void OnEnable(bool enable);

private:
    PObj::CArray<PObj::CUnicodeString> texts;
};

}  // namespace WEMU
