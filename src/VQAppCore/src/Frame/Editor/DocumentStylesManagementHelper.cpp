// The document styles management helper of the font-styles dialog.
#include "VQAppCore/DocumentStylesManagementHelper.h"

#include "Engine/Text.h"
#include "PObj/Base.h"
#include "PelmUI/Editor/EditorView.h"
#include "PelmUI/EditorViewSettings.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/TAExecutor.h"

namespace {

// The text is registered before the message object is built from the same id, and both happen in
// the initializer, so the constant has its text as soon as it exists.
const PObj::CMessage MSG_SH_REPLACING_TEXT_STYLES_STATUS = [] {
    PObj::RegisterMessageText(L"MSG_SH_REPLACING_TEXT_STYLES_STATUS", L"Replacing text styles...");
    return PObj::CMessage(L"MSG_SH_REPLACING_TEXT_STYLES_STATUS");
}();

// The highlight colours of a paragraph style (0x00BBGGRR): light and darker green.
constexpr uint32_t StyleHighlightLight = 0x80FF80;
// Red and blue are equal in both values (0x80 and 0x80, 0x4A and 0x4A), so swapping the byte order
// would not change either colour.
constexpr uint32_t StyleHighlightDark = 0x4A8D4A;

// Having no open batch is an internal error here, so callers use the result without a null check.
IBatch* openBatch()
{
    if (!HasBatch())
        POBJ_INTERNAL_ERROR();
    return GetPacketDoc()->Batch();
}

// Called before anything is modified: one check is made against the given batch, the other against
// the process lock.
void checkNoProcess(IBatch* batch)
{
    CPacketDoc::CheckParallelProcess(batch);
    CBatchProcessLock::CheckInProcess();
}

// Null stands for a missing main frame as well as for a frame that gives no editor view.
IEditorView* editor()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetEditorView() : nullptr;
}

// The navigator over the document's pages; no module of the system registers one.
PObj::CPtr<PObj::IObject> createNavigator()
{
    PObj::CPtr<PObj::IObject> navigator = PObj::DoCreateObject(L"PelmUI.StylesNavigator");
    if (!navigator)
        POBJ_INTERNAL_ERROR();
    return navigator;
}

}  // namespace

IBatchDocumentData* CDocumentStylesManagementHelper::BatchDocumentData()
{
    return openBatch()->GetDocumentData();
}

void CDocumentStylesManagementHelper::RemoveAllStyles()
{
    IBatch* batch = openBatch();
    checkNoProcess(batch);
    // The page is closed after the process checks and before the styles go, so the processor does
    // not remove styles under a page that is still open.
    GetPacketDoc()->CloseCurrentPage();
    batch->GetProcessor()->RemoveAllTextStyles();
}

void CDocumentStylesManagementHelper::ReplaceStyles(const PObj::CMap<PObj::CUnicodeString, PObj::CUnicodeString>& styles)
{
    IBatch* batch = openBatch();
    checkNoProcess(batch);
    CBatchPagesArray pages;
    GetPacketDoc()->GetAllPages(pages);
    // The process object lives to the end of the function and so spans the replacement itself; its
    // size is the number of pages, not of styles.
    CSimpleBatchProcess process(MSG_SH_REPLACING_TEXT_STYLES_STATUS.Text(), pages.Size());
    PObj::CArray<PObj::CUnicodeString> oldIds, newIds;
    // A negative position ends the walk. Each pass adds one entry to both arrays, so oldIds[i] is
    // replaced by newIds[i]; an empty map yields two empty arrays.
    for (int pos = styles.GetFirstPosition(); pos >= 0; pos = styles.GetNextPosition(pos)) {
        oldIds.Add(styles.GetKey(pos));
        newIds.Add(styles.GetValue(pos));
    }
    batch->GetProcessor()->ReplaceTextStyles(oldIds, newIds);
}

void CDocumentStylesManagementHelper::HighlightParagraphStyle(const PObj::CUnicodeString& style)
{
    // The colours go into the shared settings before the editor is looked up, so they are set even
    // if there is no view to highlight in.
    GetShellSettings()->EditorViewSettings->SetParagraphStyleHighlightColors(StyleHighlightLight, StyleHighlightDark);
    IEditorView* view = editor();
    if (!view)
        return;
    if (!style.IsEmpty() && style == GetParagraphStyleIdInEditor())
        createNavigator();
    view->SetStyleHighlightParams(style, CEditorPosition(), CEditorPosition());
}

PObj::CUnicodeString CDocumentStylesManagementHelper::GetParagraphStyleIdInEditor() const
{
    // Called for its check alone: without a batch this is an internal error, even when there is no
    // editor to ask.
    openBatch();
    IEditorView* view = editor();
    IEditorViewCurrentParams* params = view ? view->GetCurrentParams() : nullptr;
    if (!params || (params->GetCharParamsMask() & 0x10000) == 0 || !params->CharParams())
        return PObj::CUnicodeString();
    // Characters carry the id of a font style; its paragraph style is the one that holds it.
    const int id = params->CharParams()->GetStyleId();
    const IGlobalStyleStorage* storage = openBatch()->GetDocumentData()->GetGlobalStyleStorage();
    // An id of 0 stops the loop before the first style, and a missing storage does the same. The
    // first paragraph style that holds the font style wins; if none does, the result is empty.
    for (int i = 0; id != 0 && storage && i < storage->GetStylesCount(); i++) {
        const IParagraphStyle* style = storage->GetStyle(i);
        for (int k = 0; k < style->GetFontStylesCount(); k++)
            if (style->GetFontStyle(k)->GetId() == id)
                return style->GetId();
    }
    return PObj::CUnicodeString();
}

bool CDocumentStylesManagementHelper::MoveToTheNextStyleEntry(const PObj::CUnicodeString&)
{
    createNavigator();
    return false;
}

bool CDocumentStylesManagementHelper::MoveToThePrevStyleEntry(const PObj::CUnicodeString&)
{
    createNavigator();
    return false;
}
