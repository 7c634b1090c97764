// The dialogs the core asks for by the class name "PelmUI.DialogCreator".
#pragma once

#include "PObj/PortLayer.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// The answer of the password question: 0 a password was given, 1 the file is skipped, 2 cancelled.
class VQAPPCORE_API CPasswordDialogResult {
public:
    int status = 2;
    PObj::CUnicodeString password;
};

class VQAPPCORE_API IDialogFactory : public virtual PObj::IObject {
public:
    ~IDialogFactory() override {}
    virtual CPasswordDialogResult ShowPasswordDialog(HWND owner, const PObj::CUnicodeString& fileName, bool flag) = 0;
};
