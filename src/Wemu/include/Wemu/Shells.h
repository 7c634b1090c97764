// MFC-shaped classes that the application core and the views derive from or hold, with no behaviour
// of their own on this platform.
#pragma once

#include "PObj/Array.h"
#include "Wemu/WemuBase.h"

// The base of command targets.
class WEMU_API CCmdTarget {
public:
    CCmdTarget();
    virtual ~CCmdTarget();
};

// The base of dialogs; its window always counts as shown.
class WEMU_API CDialog {
public:
    CDialog();
    virtual ~CDialog();
    bool IsWindow() const { return true; }
};

// A colour description; every instance is empty and the factories do not read their arguments.
class WEMU_API CShellColor {
public:
    enum TColorType { CT_Color, CT_SysColor };

    CShellColor();
    // Nothing is copied.
    CShellColor(const CShellColor&);
    CShellColor& operator=(const CShellColor&) { return *this; }
    ~CShellColor();

    static CShellColor CreateColor(uint32_t color);
    static CShellColor CreateColorMix(uint32_t color1, uint32_t color2, uint8_t ratio);
    static CShellColor CreateSysColor(int index);
    static CShellColor CreateSysColorMix(int index1, int index2, uint8_t ratio);

    const PObj::CArray<uint32_t>& Colors() const { return colors; }
    const PObj::CArray<TColorType>& Types() const { return types; }

private:
    PObj::CArray<uint32_t> colors;
    PObj::CArray<TColorType> types;
};
