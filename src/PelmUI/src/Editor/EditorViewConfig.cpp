// The editor's fixed configuration and its zoom steps.
#include "PObj/Base.h"
#include "PelmUI/Editor/EditorViewConfig.h"

// --- static configuration ---------------------------------------------------------------------------

bool CEditorViewStaticConfig::useExportOnCopy = true;

// A scheme sets the same three fields in either case, so nothing from an earlier scheme is left
// behind. Both leave the view editable; they differ in whether the error range is shown and in the
// left indent, 3 for the editor and 2 for the error navigator.
void CEditorViewStaticConfig::ApplyPredefinedScheme(TEditorViewStaticConfigScheme scheme)
{
    switch (scheme) {
    case EVSCS_Editor:
        readOnly = false;
        showErrorRange = false;
        indent = PObj::CSize(3, 0);
        break;
    case EVSCS_ErrorNavigator:
        readOnly = false;
        showErrorRange = true;
        indent = PObj::CSize(2, 0);
        break;
    default:
        POBJ_INTERNAL_ERROR();
    }
}

// Reads the source through its interface, so a configuration of another class can be copied too.
// useExportOnCopy is static and shared by the instances, so it takes no part here.
void CEditorViewStaticConfig::CopyFrom(const IEditorViewStaticConfig* other)
{
    if (other == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    readOnly = other->IsInReadOnlyMode();
    showErrorRange = other->ShowErrorRange();
    indent = other->GetUpLeftIndent();
}

// --- zoom steps --------------------------------------------------------------------------------------

namespace {
constexpr unsigned StandardList = 1;
}  // namespace

CEditorViewScaleExpert::CEditorViewScaleExpert() : steps(PObj::CreateObject<IScaleArray>(L"PulmUI.ScaleArray"))
{
    if (steps == nullptr)
        POBJ_INTERNAL_ERROR();
    // The table is built with the same upper bound that IsNormalScale tests, because zoom() checks
    // each step it takes from the table against that bound.
    steps->DefaultInitialize(MaximumPercent);
}

// Both percent bounds are inclusive. The fitted types carry no percentage to test, so they pass
// here; whether they can be used at the moment is answered by IsRelativeScaleAvailable.
bool CEditorViewScaleExpert::IsNormalScale(const IScale* scale)
{
    if (scale == nullptr)
        return false;
    switch (scale->GetType()) {
    case ST_Normal:
        return scale->GetValue() >= MinimumPercent && scale->GetValue() <= MaximumPercent;
    case ST_Width:
    case ST_Height:
    case ST_Whole:
        return true;
    default:
        // One image pixel per screen pixel means nothing for a page of text.
        return false;
    }
}

void CEditorViewScaleExpert::CheckNormalScale(const IScale* scale)
{
    if (!IsNormalScale(scale))
        POBJ_INTERNAL_ERROR();
}

// Clamps in place, and only a percentage: a fitted scale is left untouched, and a value already
// within the bounds is not written again.
void CEditorViewScaleExpert::StaticNormalizeScale(IScale* scale)
{
    if (scale == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (scale->GetType() != ST_Normal)
        return;
    if (scale->GetValue() < MinimumPercent)
        scale->SetScale(static_cast<int>(MinimumPercent));
    else if (scale->GetValue() > MaximumPercent)
        scale->SetScale(static_cast<int>(MaximumPercent));
}

void CEditorViewScaleExpert::SetEditor(const IEditorView* editor) { view = editor; }

// The other methods reach the view through here, so a forgotten SetEditor is reported at the first
// use.
const IEditorView* CEditorViewScaleExpert::editor() const
{
    if (view == nullptr)
        POBJ_INTERNAL_ERROR();
    return view.Ptr();
}

// The base condition for zooming: the relative scales, the standard list and both CanZoom queries
// build on it.
bool CEditorViewScaleExpert::IsScaleAvailable() const
{
    const IEditorView* e = editor();
    return e->GetSettings()->GetEditorMode() != EVM_Message && !e->IsShowingFullScreenMessage();
}

bool CEditorViewScaleExpert::IsRelativeScaleAvailable() const
{
    return IsScaleAvailable() && editor()->GetSettings()->IsKeepingToPageLayout();
}

void CEditorViewScaleExpert::GetStandardScaleSet(CScaleList& scales) const
{
    editor();
    // Emptied before the availability test, so a caller gets an empty list and not a stale one
    // when zooming is off.
    scales.DeleteAll();
    if (!IsScaleAvailable())
        return;
    // Each value found is the start of the next search, and -1 ends the walk. With steps 50 and
    // 100 the calls start from 0, 50 and 100, and the last one returns -1.
    for (int value = steps->GetNext(StandardList, 0); value != -1; value = steps->GetNext(StandardList, value))
        scales.Add(PelmUI::CreateScale(ST_Normal, value));
    if (IsRelativeScaleAvailable())
        for (TScaleType type : {ST_Width, ST_Height, ST_Whole})
            scales.Add(PelmUI::CreateScale(type));
}

PObj::CPtr<IScale> CEditorViewScaleExpert::zoom(int next)
{
    if (next == -1) {
        // No step further: the current scale again, so that storing it changes nothing.
        PObj::CPtr<IScale> copy = PelmUI::CreateScale(ST_Normal, 0);
        // The 0 given at creation is only a start value; the scale in the settings replaces it
        // here.
        copy->SetScale(editor()->GetSettings()->GetScale().Ptr());
        return copy;
    }
    PObj::CPtr<IScale> scale = PelmUI::CreateScale(ST_Normal, next);
    CheckNormalScale(scale);
    return scale;
}

// Starts from the percentage in effect, not from the stored scale, so stepping also works while
// the page is fitted to the window. The new scale is only returned; applying it is up to the
// caller.
PObj::CPtr<IScale> CEditorViewScaleExpert::ZoomIn(unsigned int lists)
{
    return zoom(steps->GetNext(lists, editor()->GetScalePercentage()));
}

PObj::CPtr<IScale> CEditorViewScaleExpert::ZoomOut(unsigned int lists)
{
    return zoom(steps->GetPrev(lists, editor()->GetScalePercentage()));
}

// Compares with the fixed limit, not with the step lists. ZoomIn can therefore still return the
// current scale when the chosen lists have no further step.
bool CEditorViewScaleExpert::CanZoomIn() const { return IsScaleAvailable() && editor()->GetScalePercentage() < MaximumPercent; }

bool CEditorViewScaleExpert::CanZoomOut() const { return IsScaleAvailable() && editor()->GetScalePercentage() > MinimumPercent; }

namespace {
PObj::CClassRegistrar<CEditorViewStaticConfig> registrarStaticConfig(L"PelmUI.EditorViewStaticConfig");
PObj::CClassRegistrar<CEditorViewScaleExpert> registrarScaleExpert(L"PelmUI.EditorViewScaleExpert");
}  // namespace
