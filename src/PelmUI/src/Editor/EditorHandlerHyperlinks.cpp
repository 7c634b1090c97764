// The editor view's hyperlink operations over the render system's hyperlink manager.
#include "PelmUI/Editor/EditorHandler.h"
#include "PelmUI/Editor/HyperlinkManager.h"

namespace {

// Passes hyperlink edit, open and remove requests to the render system's hyperlink manager.
// Editing and removing are offered only when there is a render tree, character parameters may
// change and the view is not read-only; both end with a controller update. Opening a link changes
// nothing, so it stays available in a read-only view.
bool readOnly(const IEditorViewStaticConfig* config) { return config != nullptr && config->IsInReadOnlyMode(); }

}  // namespace

void CEditorHandler::EditHyperlink()
{
    renderSystem()->HyperlinkManager()->EditHyperlink(&frame);
    controllerUpdate();
}

bool CEditorHandler::CanEditHyperlink() const
{
    // HasRenderTree comes first because the later calls go through system. A null configuration
    // counts as not read-only.
    return HasRenderTree() && system->CurrentParams()->CanChangeCharParams() && system->HyperlinkManager()->CanEditHyperlink() &&
           !readOnly(staticConfig.Ptr());
}

void CEditorHandler::OpenHyperlink() { renderSystem()->HyperlinkManager()->GoToLink(); }

bool CEditorHandler::CanOpenHyperlink() const { return HasRenderTree() && system->HyperlinkManager()->CanGoToLink(); }

void CEditorHandler::RemoveHyperlink()
{
    renderSystem()->HyperlinkManager()->RemoveHyperlink();
    controllerUpdate();
}

bool CEditorHandler::CanRemoveHyperlink() const
{
    return HasRenderTree() && system->CurrentParams()->CanChangeCharParams() && system->HyperlinkManager()->CanRemoveHyperlink() &&
           !readOnly(staticConfig.Ptr());
}
