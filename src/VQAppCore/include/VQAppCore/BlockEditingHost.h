// What the Cocoa block editor's delegates reach of the application: the overview's block view, the
// highlighted page object, the blocks editor view controller of the main window and the document's
// processing report. The main frame and the document install the one host of the process; until
// they do (and in tests) another object may stand in.
#pragma once

#include "VQAppCore/VQAppCoreBase.h"

class NSObject;
class IBoxImageView;
class ILanguageDatabase;
class CBlockDelegateWrapper;

class VQAPPCORE_API IBlockEditingHost {
public:
    // The block view of the overview pane; null while the page views are closed.
    virtual IBoxImageView* OverBoxImageView() const = 0;
    // The highlighted page object of the document, which keeps the "selectedBlock"; null when none.
    virtual NSObject* HighlightedPage() const = 0;
    // The bridge of the document's selected block; null when none.
    virtual CBlockDelegateWrapper* ActiveBlocksController() const = 0;
    // The blocks editor view controller of the main window; null without a user interface.
    virtual NSObject* BlocksEditorViewController() const = 0;
    // The Cocoa delegate object that the overview's block editor reads its tool from; null when none.
    virtual NSObject* OverviewBlockEditorDelegate() const = 0;
    // The language database of the document's batch options; null when none.
    virtual const ILanguageDatabase* LanguageDatabase() const = 0;
    // The document keeps its processing report open while the flag is set.
    virtual void SetFixReportDialog(bool fix) = 0;
    virtual void EndProcessReport() = 0;
    // The analysis commands of the overview's command target.
    virtual void AnalyzeBlock() = 0;
    virtual void AnalyzeTable() = 0;

protected:
    ~IBlockEditingHost() {}
};

// The host of the process, or null. Setting another replaces it; the host is not owned.
VQAPPCORE_API IBlockEditingHost* GetBlockEditingHost();
VQAPPCORE_API void SetBlockEditingHost(IBlockEditingHost* host);
