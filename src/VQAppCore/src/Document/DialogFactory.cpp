// The dialog factory of the Cocoa side ("PelmUI.DialogCreator"): the password question of a
// protected file, asked through the user-interface controller.
#include "Cocoa/NSAlert.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "PObj/Base.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/UIController.h"
#include "VQAppCore/VQDocument.h"

namespace {

class CDialogFactoryImpl : public IDialogFactory {
public:
    CPasswordDialogResult ShowPasswordDialog(HWND, const PObj::CUnicodeString& fileName, bool) override
    {
        NSRef<NSString> name = NSString::stringWithUnicodeString(fileName);
        NSRef<NSURL> url = NSURL::URLWithString(name.get());
        CPasswordDialogResult result;
        NSRef<NSString> password;
        const NSInteger answer =
            CGlobalInstances::globalInstances()->uiController()->getPdfPasswordToString(url.get(), &password);
        switch (answer) {
        case 0:
            result.status = 0;
            result.password = password ? password->unicodeString() : PObj::CUnicodeString();
            break;
        case 1: result.status = 2; break;
        case 2: result.status = 1; break;
        default: break;
        }
        return result;
    }
};

PObj::CClassRegistrar<CDialogFactoryImpl> dialogCreatorRegistrar(L"PelmUI.DialogCreator");

}  // namespace

NSInteger IUIController::getPdfPasswordToString(const NSURL* url, NSRef<NSString>* password)
{
    if (password)
        *password = nullptr;
    NSRef<NSAlert> alert = NSMake<NSAlert>();
    alert->setMessageText(NSString::stringWithUTF8String("The file is protected by a password.").get());
    alert->setInformativeText(url ? url->absoluteString() : nullptr);
    alert->addButtonWithTitle(NSString::stringWithUTF8String("Skip").get());
    alert->addButtonWithTitle(NSString::stringWithUTF8String("Cancel").get());
    return alert->runModal() == NSAlertSecondButtonReturn ? 1 : 2;
}
