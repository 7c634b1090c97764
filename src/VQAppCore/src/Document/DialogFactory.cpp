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

// The Cocoa application shows these dialogs itself; the core never asks for them.
template <class T>
T notServed()
{
    POBJ_INTERNAL_ERROR();
    return T();
}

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

// --- the dialogs the Cocoa application shows itself ---

void IDialogFactory::ShowDictionaryEditDialog(WEMU::CWindow*, const IEditableDictionary*) { notServed<void>(); }
IFontStylesEditDialogHolder* IDialogFactory::CreateFontStylesEditDialogHolder(IDocumentStylesManagementHelper*,
                                                              IEditorSatteliteDialogSupport*)
{
    return notServed<IFontStylesEditDialogHolder*>();
}
void IDialogFactory::ShowLanguageDBEditor(const ILanguageDatabase*, TLanguages&, WEMU::CWindow*) { notServed<void>(); }
void IDialogFactory::ShowMultiselectionLanguageDialog(const ILanguageDatabase*, TLanguages&, PObj::CArray<PObj::CUnicodeString>&,
                                      WEMU::CWindow*)
{
    notServed<void>();
}
void IDialogFactory::ShowLanguageDBViewer(const ILanguageDatabase*, const PObj::CUnicodeString&, WEMU::CWindow*)
{
    notServed<void>();
}
void IDialogFactory::ShowSimpleLanguageDialog(const ILanguageDatabase*, TLanguages&, WEMU::CWindow*, bool)
{
    notServed<void>();
}
IPaneDialog* IDialogFactory::GetRTFOptionsPane(IRTFExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetPDFOptionsPane(IPDFExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetPDFAOptionsPane(IPDFAExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetCSVOptionsPane(ICSVExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetHTMLOptionsPane(IHTMLExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetXMLOptionsPane(IXMLExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetXLOptionsPane(IXLExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetTXTOptionsPane(ITextExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetPPTOptionsPane(IPPTExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetEbookOptionsPane(IEbookExportOptions*) { return notServed<IPaneDialog*>(); }
IPaneDialog* IDialogFactory::GetDjvuOptionsPane(IDjVuExportOptions*) { return notServed<IPaneDialog*>(); }
PObj::IObject* IDialogFactory::CreateFontSizeComboCallback(IEditorView*, const IGlobalStyleStorage*, bool)
{
    return notServed<PObj::IObject*>();
}
PObj::IObject* IDialogFactory::CreateFontNameComboCallback(IEditorView*, const IGlobalStyleStorage*, bool)
{
    return notServed<PObj::IObject*>();
}
PObj::IObject* IDialogFactory::CreateFontStyleComboCallback(IEditorView*, const IBatchDocumentData*, bool)
{
    return notServed<PObj::IObject*>();
}
PObj::IObject* IDialogFactory::CreateEditorComboCallback(IEditorView*, IEditorViewSettings*)
{
    return notServed<PObj::IObject*>();
}
IPaneDialog* IDialogFactory::ShowSymbolDialog(WEMU::CWindow*, const PObj::CUnicodeString&, IInsertSymbolDialogCallback*)
{
    return notServed<IPaneDialog*>();
}
void IDialogFactory::ShowCustomPictureSettingsDialog(WEMU::CWindow*, Engine::TBatchExportFormat,
                                     Engine::CExportFormatPictureOptions&, TPictureColourControlType,
                                     bool)
{
    notServed<void>();
}
void IDialogFactory::ShowFontMatchingDialog(WEMU::CWindow*, IBatchOptions*) { notServed<void>(); }
void IDialogFactory::ShowPatternsEditor(WEMU::CWindow*, IBatchOptions*) { notServed<void>(); }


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
