// The document command target: turns the user's document commands (from the Cocoa menus, the
// scripting wrappers and the image editor delegates) into calls on the document, and answers the
// enabled and checked state of those commands. Main thread only.
#pragma once

#include "Engine/Batch.h"
#include "Engine/EngineTypes.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

class CPacketDoc;
class CPacketWrapper;

extern VQAPPCORE_API const PObj::CError ERR_SH_NO_BATCH_OPENED;
extern VQAPPCORE_API const PObj::CError ERR_SH_NO_PAGES_SELECTED;
extern VQAPPCORE_API const PObj::CError ERR_SH_SELECT_ONE_PAGE;
extern VQAPPCORE_API const PObj::CError ERR_SH_NO_READ_PAGES_SELECTED;

// The state of a command that an update handler fills; the caller makes it and reads it back.
class VQAPPCORE_API CCmdUI {
public:
    void Enable(bool on = true) { enabled = on; }
    void SetCheck(bool on) { check = on; }
    bool enabled = false;
    bool check = false;
    // The command id of the item (0 when the caller gave none).
    unsigned GetId() const { return id; }
    unsigned id = 0;
};

// The kinds of page sets of the page list's selection.
enum TPageSetKind : int {
    PSK_None = 0,
    PSK_CurrentPage = 1,
    PSK_OnePage = 2,
    PSK_Other = 3,
    PSK_AllOdd = 4,
    PSK_AllEven = 5,
    PSK_All = 6,
};

// The image types of saved page images, with the extensions their files get.
enum TImageExportType : int {
    IET_Bmp = 0,
    IET_Dcx = 1,
    IET_Jpeg = 2,
    IET_Pcx = 3,
    IET_Png = 4,
    IET_Tiff = 5,
    IET_Pdf = 6,
    IET_Jpeg2 = 7,
    IET_Gif = 8,
    IET_Djvu = 9,
    IET_Jbig = 10,
    IET_Xps = 11,
};

// The extension (without its point) of files of the export format; format 2 and values above 25
// are an internal error and give an empty text.
VQAPPCORE_API PObj::CUnicodeString GetExtentionForFormat(Engine::TBatchExportFormat format);
// The extension of files of the image type; other values give an empty text.
VQAPPCORE_API PObj::CUnicodeString GetExtentionForFormat(TImageExportType type);

// Replaces the document's report-show flags while it lives.
class VQAPPCORE_API CPacketReportShowFlagsLock {
public:
    CPacketReportShowFlagsLock(CPacketDoc* document, uint32_t flags);
    ~CPacketReportShowFlagsLock();
    CPacketReportShowFlagsLock(const CPacketReportShowFlagsLock&) = delete;
    CPacketReportShowFlagsLock& operator=(const CPacketReportShowFlagsLock&) = delete;

private:
    CPacketDoc* document;
    uint32_t previous;
};

// The document commands. Update handlers (OnUpdate...) fill the command state.
class VQAPPCORE_API IPacketDocCmdTarget {
public:
    virtual void OnOptions() = 0;
    virtual void OnExportOptions() = 0;
    virtual void OnLanguageEditor() = 0;
    virtual void OnPatternsEditor() = 0;
    virtual void OnViewDictionaries() = 0;

    virtual void OnBatchNew() = 0;
    virtual void OnBatchOpen() = 0;
    virtual void OnBatchClose(bool notInteractive) = 0;
    virtual void OnBatchDelete() = 0;
    virtual bool OnBatchSaveAs() = 0;

    virtual void OnScanImage() = 0;
    virtual void OnSwitchExportRunningTitles() = 0;
    virtual void OnSwitchExportPictures() = 0;
    virtual void OnUpdateSwitchExportRunningTitles(CCmdUI* ui) = 0;
    virtual void OnUpdateSwitchExportPictures(CCmdUI* ui) = 0;
    virtual void OnOperationChanged(unsigned operation) = 0;

    virtual void OnUpdateHasBatch(CCmdUI* ui) = 0;
    virtual void OnUpdateAllways(CCmdUI* ui) = 0;
    virtual void OnUpdateBatchDelete(CCmdUI* ui) = 0;
    virtual void OnPrintText() = 0;
    virtual void OnUpdatePrintText(CCmdUI* ui) = 0;

    virtual void OnOpenPage() = 0;
    virtual void OnClosePage() = 0;
    virtual void OnPageNumber() = 0;
    virtual void OnDeletePage() = 0;
    virtual void OnRenumber() = 0;
    virtual void OnUpdateRenumber(CCmdUI* ui) = 0;
    virtual void OnUpdateOpenPage(CCmdUI* ui) = 0;
    virtual void OnUpdateHasOpenPage(CCmdUI* ui) = 0;
    virtual void OnUpdateHasPages(CCmdUI* ui) = 0;
    virtual void OnUpdateHasSelection(CCmdUI* ui) = 0;

    virtual void OnPrevPage() = 0;
    virtual void OnNextPage() = 0;
    virtual void OnUpdatePrevPage(CCmdUI* ui) = 0;
    virtual void OnUpdateNextPage(CCmdUI* ui) = 0;

    virtual void OnProperties() = 0;
    virtual void OnUpdateProperties(CCmdUI* ui) = 0;
    virtual void OnPageProperties() = 0;
    virtual void OnAreaProperties() = 0;
    virtual void OnTextProperties() = 0;
    virtual void OnUpdatePageProperties(CCmdUI* ui) = 0;
    virtual void OnUpdateAreaProperties(CCmdUI* ui) = 0;
    virtual void OnUpdateTextProperties(CCmdUI* ui) = 0;

    virtual void OnFind() = 0;
    virtual void OnReplace() = 0;
    virtual void OnFindNext() = 0;
    virtual void OnFindPrev() = 0;
    virtual void OnUpdateFind(CCmdUI* ui) = 0;
    virtual void OnProofing() = 0;
    virtual void OnNextError() = 0;
    virtual void OnPrevError() = 0;
    virtual void OnUpdateProofing(CCmdUI* ui) = 0;
    virtual void OnUpdateNextError(CCmdUI* ui) = 0;
    virtual void OnUpdatePrevError(CCmdUI* ui) = 0;

    virtual void OnRedactionMode() = 0;
    virtual void OnUpdateRedactionMode(CCmdUI* ui) = 0;
    virtual void OnPaste() = 0;
    virtual void OnUpdatePaste(CCmdUI* ui) = 0;

    virtual void OnUndo() = 0;
    virtual void OnRedo() = 0;
    virtual void OnUndoAll() = 0;
    virtual void OnRedoAll() = 0;
    virtual void OnUpdateUndo(CCmdUI* ui) = 0;
    virtual void OnUpdateRedo(CCmdUI* ui) = 0;

    virtual void OnAnalyzeActive() = 0;
    virtual void OnAnalyzeAll() = 0;
    virtual void OnReadActive() = 0;
    virtual void OnReadAll() = 0;
    virtual void OnBlocksSave(const wchar_t* path) = 0;
    virtual void OnBlocksLoad(const wchar_t* path) = 0;
    virtual void OnDeleteText() = 0;
    virtual void OnDeleteLayout() = 0;
    virtual void OnUpdateBlocksSave(CCmdUI* ui) = 0;
    virtual void OnUpdateBlocksLoad(CCmdUI* ui) = 0;
    virtual void OnUpdateHasSelectionText(CCmdUI* ui) = 0;
    virtual void OnUpdateHasSelectionLayout(CCmdUI* ui) = 0;

    virtual void OnSaveToWeb() = 0;
    virtual void OnSaveWizard() = 0;
    virtual void OnSaveAsCommand() = 0;
    virtual void OnMailPages() = 0;
    virtual void OnMailSelectedPages() = 0;
    virtual void OnSaveImage() = 0;
    virtual void OnUpdateSaveImage(CCmdUI* ui) = 0;
    virtual void OnMailImage() = 0;
    virtual void OnUpdateSaveToWeb(CCmdUI* ui) = 0;
    virtual void OnSaveSelectedImage() = 0;
    virtual void OnMailSelectedImage() = 0;
    virtual void OnSendTo(int command) = 0;
    virtual void OnSendToSelected(int command) = 0;
    virtual void OnSaveAs() = 0;
    virtual void OnSaveAsSelected() = 0;
    virtual void OnEMail(int command) = 0;
    virtual void OnEMailSelected(int command) = 0;
    virtual void OnSendToKindle() = 0;
    virtual void OnSendToKindleSelected() = 0;

    virtual void OnProcessImage(int command) = 0;
    virtual void OnProcessImage(bool reduceNoise, bool removeBlur, bool straightenLines) = 0;
    virtual void OnProcessCurrentPageImage(int command) = 0;
    virtual void OnCorrectImageResolution() = 0;
    virtual void OnSplitDocument(int command) = 0;
    virtual void OnUpdateSplitDocument(CCmdUI* ui) = 0;
    virtual void OnEditFontStyles() = 0;
    virtual void OnUpdateEditFontStyles(CCmdUI* ui) = 0;
    virtual void OnReadAndSaveLater() = 0;
    virtual const CBatchPagesArray& GetProcessingPages() const = 0;

protected:
    ~IPacketDocCmdTarget() = default;
};

// The commands whose work the Cocoa side does itself on this platform (option dialogs, find and
// replace, proofing, printing, properties panes, redaction, paste, scanning, the save wizard) raise
// the internal error when they reach the core; their update handlers leave the state untouched.
class VQAPPCORE_API CPacketDocCmdTarget final : public IPacketDocCmdTarget {
public:
    // Checks the stored export commands and format against the formats offered (see the source).
    explicit CPacketDocCmdTarget(CPacketDoc* document);
    ~CPacketDocCmdTarget() = default;
    CPacketDocCmdTarget(const CPacketDocCmdTarget&) = delete;
    CPacketDocCmdTarget& operator=(const CPacketDocCmdTarget&) = delete;

    // The image operation of an image command; another command is an internal error (-1).
    static int GetImageOperation(int command);
    // The document the commands work on.
    CPacketDoc* GetDocument() const { return document; }

    void OnOptions() override;
    void OnExportOptions() override;
    void OnLanguageEditor() override;
    void OnPatternsEditor() override;
    void OnViewDictionaries() override;

    void OnBatchNew() override;
    void OnBatchOpen() override;
    void OnBatchClose(bool notInteractive) override;
    void OnBatchDelete() override;
    bool OnBatchSaveAs() override;

    void OnScanImage() override;
    void OnSwitchExportRunningTitles() override;
    void OnSwitchExportPictures() override;
    void OnUpdateSwitchExportRunningTitles(CCmdUI*) override {}
    void OnUpdateSwitchExportPictures(CCmdUI*) override {}
    void OnOperationChanged(unsigned operation) override;

    void OnUpdateHasBatch(CCmdUI* ui) override;
    void OnUpdateAllways(CCmdUI* ui) override;
    void OnUpdateBatchDelete(CCmdUI* ui) override;
    void OnPrintText() override;
    void OnUpdatePrintText(CCmdUI* ui) override;

    void OnOpenPage() override;
    void OnClosePage() override;
    void OnPageNumber() override;
    void OnDeletePage() override;
    void OnRenumber() override;
    void OnUpdateRenumber(CCmdUI*) override {}
    void OnUpdateOpenPage(CCmdUI* ui) override;
    void OnUpdateHasOpenPage(CCmdUI* ui) override;
    void OnUpdateHasPages(CCmdUI* ui) override;
    void OnUpdateHasSelection(CCmdUI* ui) override;

    void OnPrevPage() override;
    void OnNextPage() override;
    void OnUpdatePrevPage(CCmdUI* ui) override;
    void OnUpdateNextPage(CCmdUI* ui) override;

    void OnProperties() override;
    void OnUpdateProperties(CCmdUI* ui) override;
    void OnPageProperties() override;
    void OnAreaProperties() override;
    void OnTextProperties() override;
    void OnUpdatePageProperties(CCmdUI* ui) override;
    void OnUpdateAreaProperties(CCmdUI*) override {}
    void OnUpdateTextProperties(CCmdUI*) override {}

    void OnFind() override;
    void OnReplace() override;
    void OnFindNext() override;
    void OnFindPrev() override;
    void OnUpdateFind(CCmdUI*) override {}
    void OnProofing() override;
    void OnNextError() override;
    void OnPrevError() override;
    void OnUpdateProofing(CCmdUI*) override {}
    void OnUpdateNextError(CCmdUI* ui) override;
    void OnUpdatePrevError(CCmdUI* ui) override;

    void OnRedactionMode() override;
    void OnUpdateRedactionMode(CCmdUI*) override {}
    void OnPaste() override;
    void OnUpdatePaste(CCmdUI*) override {}

    void OnUndo() override;
    void OnRedo() override;
    void OnUndoAll() override;
    void OnRedoAll() override;
    void OnUpdateUndo(CCmdUI* ui) override;
    void OnUpdateRedo(CCmdUI* ui) override;

    void OnAnalyzeActive() override;
    void OnAnalyzeAll() override;
    void OnReadActive() override;
    void OnReadAll() override;
    void OnBlocksSave(const wchar_t* path) override;
    void OnBlocksLoad(const wchar_t* path) override;
    void OnDeleteText() override;
    void OnDeleteLayout() override;
    void OnUpdateBlocksSave(CCmdUI* ui) override;
    void OnUpdateBlocksLoad(CCmdUI* ui) override;
    void OnUpdateHasSelectionText(CCmdUI*) override {}
    void OnUpdateHasSelectionLayout(CCmdUI* ui) override;

    // Export, send and mail commands (PacketDocCmdTargetExport.cpp).
    void OnSaveToWeb() override;
    void OnSaveWizard() override;
    void OnSaveAsCommand() override;
    void OnMailPages() override;
    void OnMailSelectedPages() override;
    void OnSaveImage() override;
    void OnUpdateSaveImage(CCmdUI* ui) override;
    void OnMailImage() override;
    void OnUpdateSaveToWeb(CCmdUI*) override {}
    void OnSaveSelectedImage() override;
    void OnMailSelectedImage() override;
    void OnSendTo(int command) override;
    void OnSendToSelected(int command) override;
    void OnSaveAs() override;
    void OnSaveAsSelected() override;
    void OnEMail(int command) override;
    void OnEMailSelected(int command) override;
    void OnSendToKindle() override;
    void OnSendToKindleSelected() override;

    void OnProcessImage(int command) override;
    void OnProcessImage(bool reduceNoise, bool removeBlur, bool straightenLines) override;
    void OnProcessCurrentPageImage(int command) override;
    void OnCorrectImageResolution() override;
    void OnSplitDocument(int command) override;
    void OnUpdateSplitDocument(CCmdUI*) override {}
    void OnEditFontStyles() override;
    void OnUpdateEditFontStyles(CCmdUI* ui) override;
    void OnReadAndSaveLater() override;
    const CBatchPagesArray& GetProcessingPages() const override { return processingPages; }

    void OnPrintImage();

    // Shared by the export commands; public for their tests.
    // Splits off the pages that are not recognised, asks to recognise them (Read or Cancel) and
    // keeps the recognised ones; false when the user cancelled or the recognition did not succeed.
    // Raises ERR_SH_NO_READ_PAGES_SELECTED when nothing but blank pages is left.
    bool checkRecognizePagesBeforeExport(CBatchPagesArray& pages);
    void callSaveAsDialog(Engine::TBatchExportFormat format, CBatchPagesArray& pages);
    void callMailDialog(Engine::TBatchExportFormat format, CBatchPagesArray& pages);
    void callSaveImagesDialog(CBatchPagesArray& pages);
    void callMailImagesDialog(CBatchPagesArray& pages);

private:
    int getOnSelectedCommandPagesSet(CBatchPagesArray& pages, bool allowEmpty) const;
    int getAllBatchCommandPagesSet(CBatchPagesArray& pages) const;
    bool imageEditorShown() const;
    void processImage(const CBatchPagesArray& pages, int command);
    void saveAs(bool selected);
    void sendTo(int command, bool selected);
    void eMail(int command, bool selected, bool pdfA);
    void sendToKindle(bool selected);
    void saveImages(bool selected);
    void mailImages(bool selected);

    CPacketDoc* document;
    CBatchPagesArray processingPages;
};

// The command target of the main document, registered by the main frame that owns it (null while
// none is).
VQAPPCORE_API IPacketDocCmdTarget* GetPacketCmdTarget();
VQAPPCORE_API void SetPacketCmdTarget(IPacketDocCmdTarget* target);
