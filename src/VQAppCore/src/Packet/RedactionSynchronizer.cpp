// The redaction synchroniser of the page views.
#include "VQAppCore/RedactionSynchronizer.h"

#include "PObj/Base.h"
#include "PelmUI/EditorViewSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"

namespace {

// Keeps the active tool of the block views in step with the editor's redaction mode. One
// synchroniser exists at a time and registers itself here, which lets the static methods reach its
// layout sync. The tool in use before redaction is remembered outside the object and put back when
// the mode ends.
CRedactionSynchronizer* current = nullptr;
// Holds the replaced tool only while redaction lasts; it goes back to 0 afterwards.
TBoxEditorToolId rememberedTool = 0;

INotifySource<IBoxImageViewSyncNotify>* syncSource(IBoxImageViewSync* sync)
{
    return PObj::CheckCast<INotifySource<IBoxImageViewSyncNotify>>(sync);
}

}  // namespace

CRedactionSynchronizer::CRedactionSynchronizer()
{
    layoutSync = PObj::CreateObject<IBoxImageViewSync>(L"PelmUI::IBoxImageViewSync");
    if (current)
        POBJ_INTERNAL_ERROR();
    current = this;
    syncSource(layoutSync.Ptr())->Advise(this, 0);
}

CRedactionSynchronizer::~CRedactionSynchronizer()
{
    // Unregistered before Unadvise, so static calls made from there on find no synchroniser.
    if (current == this)
        current = nullptr;
    syncSource(layoutSync.Ptr())->Unadvise(this);
}

CRedactionSynchronizer* CRedactionSynchronizer::Current()
{
    return current;
}

void CRedactionSynchronizer::NotifyActiveToolChanged()
{
    // While the mode is on, no tool but RedactionTool may become active.
    if (IsInEditorRedactionMode() && layoutSync->GetActiveTool() != RedactionTool)
        POBJ_INTERNAL_ERROR();
}

bool CRedactionSynchronizer::IsInEditorRedactionMode()
{
    if (!HasPelmApp() || !GetPelmApp()->HasShellSettings())
        return false;
    const IEditorViewSettings* settings = GetShellSettings()->EditorViewSettings;
    return settings && settings->IsInRedactionMode();
}

bool CRedactionSynchronizer::IsEditorRedactionModeEnabled()
{
    CMainFrame* frame = GetMainFrame();
    return frame && frame->GetShellEditorView() != nullptr;
}

void CRedactionSynchronizer::ResetRedactionIfDisabled()
{
    if (!IsEditorRedactionModeEnabled() && IsInEditorRedactionMode())
        ReverseEditorRedactionMode();
}

TBoxEditorToolId CRedactionSynchronizer::RememberedTool()
{
    return rememberedTool;
}

// Follows the mode setting, which it reads but does not change. With tool 7 active and the mode
// on, 7 is remembered and RedactionTool set; with the mode off, 7 returns.
void CRedactionSynchronizer::ReverseEditorRedactionMode()
{
    if (!current)
        return;
    IBoxImageViewSync* sync = current->layoutSync.Ptr();
    if (IsInEditorRedactionMode()) {
        rememberedTool = sync->GetActiveTool();
        sync->SetActiveTool(RedactionTool);
        return;
    }
    // Another tool is already active, so it stays and only the memory is cleared.
    if (sync->GetActiveTool() != RedactionTool) {
        rememberedTool = 0;
        return;
    }
    CMainFrame* frame = GetMainFrame();
    IBoxImageView* over = frame ? frame->GetOverBoxImageView() : nullptr;
    // A tool the overview does not currently allow is not forced on it; the running operation is
    // cancelled instead.
    if (over && !over->IsToolEnable(rememberedTool))
        over->CancelOperation();
    else
        sync->SetActiveTool(rememberedTool);
    rememberedTool = 0;
}
