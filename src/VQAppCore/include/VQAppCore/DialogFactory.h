// The dialogs the core asks for by the class name "PelmUI.DialogCreator". Of them this system
// serves the password question, through the user-interface controller.
#pragma once

#include "PObj/Array.h"
#include "PObj/PortLayer.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

// The answer of the password question: 0 a password was given, 1 the file is skipped, 2 cancelled.
class VQAPPCORE_API CPasswordDialogResult {
public:
    // The default is 2, so a result that nobody fills in reads as cancelled rather than as an
    // empty password that was given. A factory must set 0 explicitly to have its password used.
    int status = 2;
    // Has meaning only with status 0. An empty string by itself does not tell a skipped file from
    // a cancelled question, so test the status first.
    PObj::CUnicodeString password;
};

namespace WEMU {
class CWindow;
}
namespace Engine {
// The fixed underlying type makes this a complete type, so the methods below can take it by value
// without the engine's header. The definition must name the same type, int, or the two
// declarations conflict.
enum TBatchExportFormat : int;
// Incomplete here, so it can only be passed by reference or pointer. Code that creates one or
// reads its fields needs the full definition.
struct CExportFormatPictureOptions;
}  // namespace Engine
enum TPictureColourControlType : int;
class IBatchDocumentData;
class IBatchOptions;
class IBatchRecognitionLanguage;
class IDjVuExportOptions;
class IDocumentStylesManagementHelper;
class IEbookExportOptions;
class IEditableDictionary;
class IEditorSatteliteDialogSupport;
class IEditorView;
class IEditorViewSettings;
class IFontStylesEditDialogHolder;
class IGlobalStyleStorage;
class IHTMLExportOptions;
class ILanguageDatabase;
class IPaneDialog;
class IPDFAExportOptions;
class IPDFExportOptions;
class IPPTExportOptions;
class IRTFExportOptions;
class ICSVExportOptions;
class ITextExportOptions;
class IXLExportOptions;
class IXMLExportOptions;

// Told by the symbol dialog which character the user chose, in which font.
class VQAPPCORE_API IInsertSymbolDialogCallback : public virtual PObj::IObject {
public:
    ~IInsertSymbolDialogCallback() override {}
    // The character comes as one wchar_t, which is 32 bits wide on macOS, so a character beyond
    // U+FFFF needs no surrogate pair and no second call.
    virtual void NotifySymbolSelect(wchar_t character, const PObj::CUnicodeString& fontName) = 0;
};

// The dialogs of the core and the engine. The Cocoa application shows every dialog but the password
// question itself: the other requests are internal errors (and, should they return, empty), which is
// what every factory answers unless it says otherwise.
class VQAPPCORE_API IDialogFactory : public virtual PObj::IObject {
public:
    using TLanguages = PObj::CArray<PObj::CPtr<IBatchRecognitionLanguage>>;

    ~IDialogFactory() override {}
    // Not pure, like every request here except the password question, so a factory compiles
    // without overriding it and gets the base answer at run time.
    virtual void ShowDictionaryEditDialog(WEMU::CWindow* parent, const IEditableDictionary* dictionary);
    virtual IFontStylesEditDialogHolder* CreateFontStylesEditDialogHolder(IDocumentStylesManagementHelper* styles,
                                                                          IEditorSatteliteDialogSupport* support);
    // The languages are passed by non-const reference and there is no return value, so the array
    // is the only way for an override to hand back changes.
    virtual void ShowLanguageDBEditor(const ILanguageDatabase* database, TLanguages& languages,
                                      WEMU::CWindow* parent);
    virtual void ShowMultiselectionLanguageDialog(const ILanguageDatabase* database, TLanguages& languages,
                                                  PObj::CArray<PObj::CUnicodeString>& names,
                                                  WEMU::CWindow* parent);
    virtual void ShowLanguageDBViewer(const ILanguageDatabase* database, const PObj::CUnicodeString& name,
                                      WEMU::CWindow* parent);
    virtual void ShowSimpleLanguageDialog(const ILanguageDatabase* database, TLanguages& languages,
                                          WEMU::CWindow* parent, bool flag);
    // The one pure method: a class that leaves it out cannot be instantiated. It takes an HWND
    // where the other dialogs take a WEMU::CWindow, and returns its result by value, so the caller
    // owns its copy of the password.
    virtual CPasswordDialogResult ShowPasswordDialog(HWND owner, const PObj::CUnicodeString& fileName, bool flag) = 0;
    // The base answer for a pane is empty, so callers must check the pointer before using it. This
    // holds for each of the pane getters that follow.
    virtual IPaneDialog* GetRTFOptionsPane(IRTFExportOptions* options);
    virtual IPaneDialog* GetPDFOptionsPane(IPDFExportOptions* options);
    virtual IPaneDialog* GetPDFAOptionsPane(IPDFAExportOptions* options);
    virtual IPaneDialog* GetCSVOptionsPane(ICSVExportOptions* options);
    virtual IPaneDialog* GetHTMLOptionsPane(IHTMLExportOptions* options);
    virtual IPaneDialog* GetXMLOptionsPane(IXMLExportOptions* options);
    virtual IPaneDialog* GetXLOptionsPane(IXLExportOptions* options);
    virtual IPaneDialog* GetTXTOptionsPane(ITextExportOptions* options);
    virtual IPaneDialog* GetPPTOptionsPane(IPPTExportOptions* options);
    virtual IPaneDialog* GetEbookOptionsPane(IEbookExportOptions* options);
    virtual IPaneDialog* GetDjvuOptionsPane(IDjVuExportOptions* options);
    // The result is typed only as the base object, so the compiler cannot check that an override
    // returns the kind of callback its caller expects.
    virtual PObj::IObject* CreateFontSizeComboCallback(IEditorView* view, const IGlobalStyleStorage* styles,
                                                       bool flag);
    virtual PObj::IObject* CreateFontNameComboCallback(IEditorView* view, const IGlobalStyleStorage* styles,
                                                       bool flag);
    virtual PObj::IObject* CreateFontStyleComboCallback(IEditorView* view, const IBatchDocumentData* data,
                                                        bool flag);
    virtual PObj::IObject* CreateEditorComboCallback(IEditorView* view, IEditorViewSettings* settings);
    // The chosen character arrives through the callback's NotifySymbolSelect; the returned pane
    // does not carry it.
    virtual IPaneDialog* ShowSymbolDialog(WEMU::CWindow* parent, const PObj::CUnicodeString& text,
                                          IInsertSymbolDialogCallback* callback);
    // The options are a non-const reference, so an override can edit the caller's object in place.
    // Nothing is returned to tell whether it did.
    virtual void ShowCustomPictureSettingsDialog(WEMU::CWindow* parent, Engine::TBatchExportFormat format,
                                                 Engine::CExportFormatPictureOptions& options,
                                                 TPictureColourControlType colourControl, bool flag);
    virtual void ShowFontMatchingDialog(WEMU::CWindow* parent, IBatchOptions* options);
    virtual void ShowPatternsEditor(WEMU::CWindow* parent, IBatchOptions* options);
};
