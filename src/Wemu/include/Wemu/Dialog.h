// The layer's dialog base: what a dialog of the suite overrides. The base's own handlers do
// nothing.
#pragma once

#include "Wemu/WemuBase.h"

class CDialog {
public:
    CDialog() = default;
    virtual ~CDialog() = default;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // The dialog's window exists; answers whether the focus is left to the layer.
    virtual bool OnInitDialog(HWND) { return true; }
    // Moves values between the controls and the members; the argument is the exchange's context.
    virtual void DoDataExchange(void*) {}
    virtual void DoUpdateUI() {}
    virtual void OnOK() {}
};
