// Keeps the block views' active tool in step with the text editor's redaction mode: while the editor
// redacts, the block views show the redaction tool; when redaction ends, the tool that was active
// before comes back. It owns the one synchronisation object that the page views share.
#pragma once

#include "PObj/Ptr.h"
#include "PelmUI/BoxImageView.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API CRedactionSynchronizer : public IBoxImageViewSyncNotify {
public:
    // The block views' redaction tool.
    enum { RedactionTool = 22 };

    // Makes the synchronisation object ("PelmUI::IBoxImageViewSync"); a second live synchroniser is
    // an internal error.
    CRedactionSynchronizer();
    virtual ~CRedactionSynchronizer();
    CRedactionSynchronizer(const CRedactionSynchronizer&) = delete;
    CRedactionSynchronizer& operator=(const CRedactionSynchronizer&) = delete;

    IBoxImageViewSync* GetLayoutSync() const { return layoutSync.Ptr(); }

    void NotifyBlockActivityChanged(const IBlock*) override {}
    // While the editor redacts, another tool than the redaction tool is an internal error.
    void NotifyActiveToolChanged() override;

    // The live synchroniser, or null.
    static CRedactionSynchronizer* Current();
    // The editor settings' redaction mode; false without settings.
    static bool IsInEditorRedactionMode();
    // Whether the main frame hosts a text editor.
    static bool IsEditorRedactionModeEnabled();
    static void ResetRedactionIfDisabled();
    // Entering redaction remembers the block views' tool and selects the redaction tool; leaving it
    // gives the remembered tool back (or cancels the overview's operation when that tool is not
    // offered there).
    static void ReverseEditorRedactionMode();
    // The tool given back when redaction ends; 0 when none is remembered.
    static TBoxEditorToolId RememberedTool();

private:
    PObj::CPtr<IBoxImageViewSync> layoutSync;
};
