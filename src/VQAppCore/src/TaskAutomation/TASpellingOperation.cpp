// The spelling operation, its dialog manager, the speller's callback and page iterator.
#include "VQAppCore/TASpellingOperation.h"

#include "../Packet/PacketMessages.h"
#include "PObj/Base.h"
#include "ShellTools/ShellBatchTools.h"
#include "TAOperationRun.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/TAOperation.h"

namespace TAConversionTables {
// These strings are the stored form of the mode: DoDataExchangeWithTa writes M_Manual as "manual"
// and reads it back through the same table. Changing a string would keep stored scenarios from
// matching. The entry with the null name closes the table, so new modes go above it.
const PObj::CEnumItem TASpellingSettingsModeTable[] = {
    {CTASpellingSettings::M_ShowSpeller, L"showSpeller"},
    {CTASpellingSettings::M_Manual, L"manual"},
    {0, nullptr},
};
}  // namespace TAConversionTables

namespace {

const PObj::CMessage MSG_SH_TA_SPELLING_CAPTION =
    PacketMessages::Message(L"MSG_SH_TA_SPELLING_CAPTION", L"Check spelling...");

const CTAOperationRegistrar<CTASpelling> spellingRegistrar(TAOT_Spelling);

// Reaches the document's iterators for starting and ending the proofing. A document must be
// present; Delete checks that first, because it can also run after the document has gone.
CBatchTextIterators* textIterators()
{
    CBatchTextIterators* iterators = GetPacketDoc()->GetTextIterators();
    if (!iterators)
        POBJ_INTERNAL_ERROR();
    return iterators;
}

}  // namespace

// --- the speller's callback ---------------------------------------------------------------------------

CTASpellingDialogCallback::CTASpellingDialogCallback() : inner(new CTextIteratorCallbackImpl()) {}

void CTASpellingDialogCallback::SelectFragment(IBatchPage* page, const CEditorPosition& start,
                                               const CEditorPosition& end)
{
    inner->SelectFragment(page, start, end);
}

bool CTASpellingDialogCallback::GetSelectedFragment(CEditorPosition& start, CEditorPosition& end)
{
    return inner->GetSelectedFragment(start, end);
}

void CTASpellingDialogCallback::ProcessMessages()
{
    inner->ProcessMessages();
}

void CTASpellingDialogCallback::ShowSpellOptionsDialog(WEMU::CWindow* parent)
{
    inner->ShowSpellOptionsDialog(parent);
}

void CTASpellingDialogCallback::CreateSelectionUndoEvent()
{
    inner->CreateSelectionUndoEvent();
}

void CTASpellingDialogCallback::RecheckSpelling()
{
    inner->RecheckSpelling();
}

void CTASpellingDialogCallback::NotifyComplete()
{
    // Raised before the inner call, so the mark stays even if that call throws. IsSpellerShown
    // relies on it, and through it IsAsyncStepCompleted learns that the wait is over.
    closed = true;
    inner->NotifyComplete();
}

void CTASpellingDialogCallback::VerifyPage(IBatchPage* page)
{
    inner->VerifyPage(page);
}

void CTASpellingDialogCallback::SetZoomProofRect(const PObj::CRect& rect)
{
    inner->SetZoomProofRect(rect);
}

// --- the page iterator --------------------------------------------------------------------------------

CTASpellingPageIterator::CTASpellingPageIterator(const CBatchPagesArray& given)
{
    // The iterator works on its own copy, since the page getters filter the array in place and
    // must not shrink the caller's.
    given.CopyTo(pages);
}

// Compares object identity, not page numbers. A page that was filtered out, or a null pointer,
// gives -1, which the callers treat as a lost position.
int CTASpellingPageIterator::indexOf(const IBatchPage* page)
{
    for (int i = 0; i < pages.Size(); i++)
        if (pages[i].Ptr() == page)
            return i;
    return -1;
}

IBatchPage* CTASpellingPageIterator::GetFirstPage()
{
    // Filtered on each request rather than once in the constructor, because pages may be deleted
    // while the speller is open.
    ShellBatchTools::FilterNotDeletedPages(pages);
    return pages.Size() > 0 ? pages[0].Ptr() : nullptr;
}

IBatchPage* CTASpellingPageIterator::GetLastPage()
{
    ShellBatchTools::FilterNotDeletedPages(pages);
    return pages.Size() > 0 ? pages[pages.Size() - 1].Ptr() : nullptr;
}

// With pages A, B, C the page after B is C and after C comes null, which ends the walk. If the
// given page is no longer in the list, the walk starts again at the first page.
IBatchPage* CTASpellingPageIterator::GetNextPage(IBatchPage* page)
{
    ShellBatchTools::FilterNotDeletedPages(pages);
    const int index = indexOf(page);
    if (index < 0)
        return GetFirstPage();
    return index + 1 < pages.Size() ? pages[index + 1].Ptr() : nullptr;
}

// Mirror of GetNextPage: null before the first page, and a page that is not in the list leads to
// the last one.
IBatchPage* CTASpellingPageIterator::GetPrevPage(IBatchPage* page)
{
    ShellBatchTools::FilterNotDeletedPages(pages);
    const int index = indexOf(page);
    if (index < 0)
        return GetLastPage();
    return index > 0 ? pages[index - 1].Ptr() : nullptr;
}

IBatchPage* CTASpellingPageIterator::GetCurrentPage()
{
    ShellBatchTools::FilterNotDeletedPages(pages);
    IBatchPage* current = GetPacketDoc()->GetCurrentPage();
    // The document's current page may lie outside the pages this operation was given; then the
    // answer is null.
    return indexOf(current) >= 0 ? current : nullptr;
}

// --- the dialog manager -------------------------------------------------------------------------------

CTASpellingDialogManager::~CTASpellingDialogManager()
{
    if (!IsCreated())
        return;
    // A destructor must not let an exception out, or the program terminates. PObj exceptions are
    // thrown as pointers, so the handler that keeps one also has to free it.
    try {
        Delete();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CTASpellingDialogManager::Create(const CBatchPagesArray& pages)
{
    callback = new CTASpellingDialogCallback();
    iterator = new CTASpellingPageIterator(pages);
    // Both objects are passed as raw pointers while the members hold the references. The members
    // are set first, so if this call throws, IsCreated answers true and the destructor still ends
    // the proofing.
    textIterators()->BeginTAProofing(iterator.Ptr(), callback.Ptr());
}

void CTASpellingDialogManager::Delete()
{
    // The references go whatever ending the proofing raises.
    PObj::CPtr<CTASpellingDialogCallback> keptCallback = callback;
    // The local references keep both objects alive until EndProofing has returned, although the
    // members are emptied before it.
    PObj::CPtr<CTASpellingPageIterator> keptIterator = iterator;
    callback.Release();
    iterator.Release();
    // Without a document there are no iterators to notify, and dropping the references is all that
    // is left to do.
    if (HasPacketDoc())
        textIterators()->EndProofing();
}

bool CTASpellingDialogManager::IsCreated() const
{
    // The two references are set and cleared together. The comparison is true when exactly one of
    // them is null, which breaks that rule.
    if (!callback != !iterator)
        POBJ_INTERNAL_ERROR();
    return iterator != nullptr;
}

// May be asked only after Create; IsAsyncStepCompleted therefore tests IsCreated first.
bool CTASpellingDialogManager::IsSpellerShown() const
{
    if (!IsCreated())
        POBJ_INTERNAL_ERROR();
    return !callback->WasSpellerClosed();
}

// --- the operation --------------------------------------------------------------------------------------

CTASpelling::CTASpelling() : CTAOperation(TAOT_Spelling) {}

CTASpelling::~CTASpelling()
{
    delete helper;
}

// Empties the member before deleting, so no code run by the deletion finds a dangling pointer in
// it. Calling this with no helper is harmless, as deleting null does nothing.
void CTASpelling::releaseHelper()
{
    CTAOperationCallbackHelper* held = helper;
    helper = nullptr;
    delete held;
}

// Runs in two steps with a wait between them. Step 0 opens the window or the speller and returns
// false, IsAsyncStepCompleted then tells when the user is done, and step 1 closes things and
// returns true.
bool CTASpelling::Execute(int step, CTAExecuteContext* context)
{
    PObj::CBoolLock executing(inExecute);
    switch (step) {
    case 0:
        if (dialog.IsCreated() || window.IsCreated()) {
            POBJ_INTERNAL_ERROR();
            return true;
        }
        TAOperationRun::HideDisplayForInteraction(context->GetUI());
        // The helper has to outlive this call: it stays through the wait until step 1 or
        // BreakProcessing releases it.
        helper = new CTAOperationCallbackHelper(context);
        // Step 1 chooses by the same setting, so the mode must not change between the two steps.
        if (settings.mode == CTASpellingSettings::M_Manual)
            window.Create(context->GetPages());
        else
            dialog.Create(context->GetPages());
        return false;
    case 1:
        if (settings.mode == CTASpellingSettings::M_Manual) {
            // Asked before Delete, while the window can still tell how it was closed.
            if (window.WasClosedByCancel())
                context->GetUI()->SetCancelled(1);
            window.Delete();
        } else {
            dialog.Delete();
        }
        releaseHelper();
        return true;
    default:
        // Released before the error is reported, since the report may leave the function by an
        // exception.
        releaseHelper();
        POBJ_INTERNAL_ERROR();
        return true;
    }
}

// Also true when nothing was created. In manual mode, a window that is created and shown gives
// false; once it is no longer shown, the answer turns to true.
bool CTASpelling::IsAsyncStepCompleted() const
{
    if (settings.mode == CTASpellingSettings::M_Manual)
        return !(window.IsCreated() && window.IsWindowShown());
    return !(dialog.IsCreated() && dialog.IsSpellerShown());
}

void CTASpelling::GetProcessingPages(CBatchPagesArray&) const
{
    POBJ_INTERNAL_ERROR();
}

void CTASpelling::BreakProcessing(CTAExecuteContext*, bool)
{
    // The speller needs the check, because Delete on a manager that was not created would still
    // call EndProofing on the document. Both interfaces are closed whatever the mode is.
    if (dialog.IsCreated())
        dialog.Delete();
    window.Delete();
    releaseHelper();
}

PObj::CUnicodeString CTASpelling::GetAction() const
{
    return MSG_SH_TA_SPELLING_CAPTION.Text();
}

PObj::CUnicodeString CTASpelling::GetProcessComments(const CTABatchCallbacksState&) const
{
    return PObj::CUnicodeString();
}

void CTASpelling::DoDataExchangeWithTa(TA::IOperation*, XERCES_CPP_NAMESPACE::DOMElement* element,
                                       IXMLDDXObject::TMode mode)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CXMLDataExchange ddx(element, mode);
    // The settings live in a child node of the given element. A missing child is an error in both
    // directions, so the node has to exist before writing too.
    XERCES_CPP_NAMESPACE::DOMElement* child = ddx.GetChild(GetUiSettingsNodeName());
    if (!child) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CXMLDataExchange childDdx(child, mode);
    XMLDDX_Attribute(childDdx, L"mode", settings.mode, TAConversionTables::TASpellingSettingsModeTable);
}

// Copies the settings only. The new operation starts without window, speller or helper, even if
// this one is running, and belongs to the caller.
CTAOperation* CTASpelling::Clone() const
{
    CTASpelling* copy = new CTASpelling();
    copy->SetSettings(settings);
    return copy;
}
