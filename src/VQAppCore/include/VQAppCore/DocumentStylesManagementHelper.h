// The service of the text editor's font-styles dialog: replacing and removing the document's text
// styles through the engine, finding where a paragraph style is used and highlighting it in the
// editor, and the style of the text at the editor's caret.
#pragma once

#include "Engine/Batch.h"
#include "PObj/Map.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class IBatchDocumentData;

class VQAPPCORE_API IDocumentStylesManagementHelper : public virtual PObj::IObject {
public:
    virtual IBatchDocumentData* BatchDocumentData() = 0;
    virtual void RemoveAllStyles() = 0;
    virtual void ReplaceStyles(const PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString>& styles) = 0;
    virtual void HighlightParagraphStyle(const PObj::CUnicodeString& style) = 0;
    virtual PObj::CUnicodeString GetParagraphStyleIdInEditor() const = 0;
    virtual bool MoveToTheNextStyleEntry(const PObj::CUnicodeString& style) = 0;
    virtual bool MoveToThePrevStyleEntry(const PObj::CUnicodeString& style) = 0;
    ~IDocumentStylesManagementHelper() override {}
};

class VQAPPCORE_API CDocumentStylesManagementHelper : public IDocumentStylesManagementHelper {
public:
    // The open batch's document data; an internal error without a batch.
    IBatchDocumentData* BatchDocumentData() override;
    // Closes the current page and removes every text style of the document; refused (the document's
    // check errors) while a process runs.
    void RemoveAllStyles() override;
    // Replaces each style id of the map by its value on all pages, as a document process.
    void ReplaceStyles(const PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString>& styles) override;
    // Sets the editor's highlight colours and highlights the style's entries in the editor.
    void HighlightParagraphStyle(const PObj::CUnicodeString& style) override;
    // The paragraph style of the editor's text at the caret; empty without one.
    PObj::CUnicodeString GetParagraphStyleIdInEditor() const override;
    // The styles navigator ("PelmUI.StylesNavigator") is provided by no module: internal errors.
    bool MoveToTheNextStyleEntry(const PObj::CUnicodeString& style) override;
    bool MoveToThePrevStyleEntry(const PObj::CUnicodeString& style) override;
};
