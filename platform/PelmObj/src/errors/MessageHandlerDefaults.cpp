// The default answers of message boxes.
#include "PObj/Object.h"

namespace PObj {

namespace {

enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7, IDTRYAGAIN = 10, IDCONTINUE = 11 };

struct ButtonSet {
    int count;
    int buttons[3];
};

// The buttons of the button sets MB_OK to MB_CANCELTRYCONTINUE, in their order on the box.
const ButtonSet buttonSets[] = {
    {1, {IDOK}},
    {2, {IDOK, IDCANCEL}},
    {3, {IDABORT, IDRETRY, IDIGNORE}},
    {3, {IDYES, IDNO, IDCANCEL}},
    {2, {IDYES, IDNO}},
    {2, {IDRETRY, IDCANCEL}},
    {3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},
};

}  // namespace

int CMessageHandler::GetDefaultReturnValue(UINT style)
{
    const UINT set = style & 0x0F;
    if (set >= sizeof buttonSets / sizeof buttonSets[0])
        return IDOK;
    const ButtonSet& buttons = buttonSets[set];
    const int defaultButton = static_cast<int>((style >> 8) & 0x0F);
    return buttons.buttons[defaultButton < buttons.count ? defaultButton : 0];
}

}  // namespace PObj
