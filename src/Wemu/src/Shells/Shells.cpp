// Command targets, dialogs and colour descriptions without behaviour.
#include "Wemu/Shells.h"

// Constructors and destructors that do nothing of their own, and colour factories that ignore
// their arguments: each returns a default CShellColor, so single, mixed and system colours all
// come out alike.
CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

CDialog::CDialog() = default;
CDialog::~CDialog() = default;

CShellColor::CShellColor() = default;
CShellColor::CShellColor(const CShellColor&) {}
CShellColor::~CShellColor() = default;

CShellColor CShellColor::CreateColor(uint32_t)
{
    return CShellColor();
}

CShellColor CShellColor::CreateColorMix(uint32_t, uint32_t, uint8_t)
{
    return CShellColor();
}

CShellColor CShellColor::CreateSysColor(int)
{
    return CShellColor();
}

CShellColor CShellColor::CreateSysColorMix(int, int, uint8_t)
{
    return CShellColor();
}
