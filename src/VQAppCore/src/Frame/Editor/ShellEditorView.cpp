/*
 * Owns the text editor and its helpers and decides what it shows for a page. Create builds the
 * editor, attaches the command target and subscribes to notifications; Delete undoes this and is
 * required before another Create. For a recognized page, the save format and export options pick a
 * row of a format table, and its mode, flags and border go into the shared view settings.
 * Otherwise, or when the format fails, a message takes the page's place. Two scope objects keep
 * such a change together: one groups the setting changes, the other converts the scale between
 * fixed and relative when the layout changes kind.
 */
#include "VQAppCore/ShellEditorView.h"
#include <string>

#include "Cocoa/NSObject.h"
#include "Engine/Batch.h"
#include "Engine/Languages.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "PObj/MemoryTools.h"
#include "PObj/Object.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/RedactionSynchronizer.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/SpellSettings.h"
#include "VQAppCore/TAExecutor.h"
#include "VQAppCore/ViewObjects.h"
#include "Wemu/Gdi.h"

namespace {

// Registration has to come first, because the message is created from the id alone.
PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CMessage MSG_SH_NOT_RECOGNIZED = registeredMessage(L"MSG_SH_NOT_RECOGNIZED", L"This page has not been read yet.");
const PObj::CMessage MSG_SH_PAGE_IN_PROCESS = registeredMessage(L"MSG_SH_PAGE_IN_PROCESS", L"This page is being read.");
const PObj::CMessage MSG_SH_NOT_SYNTHESIZED =
    registeredMessage(L"MSG_SH_NOT_SYNTHESIZED", L"The document structure of this page has not been found yet.");

// None of the table rows below contains this bit or KeepPictures, so the export options alone
// decide both.
constexpr uint32_t HideRunningTitles = 0x80;
constexpr uint32_t KeepPictures = 0x10;
constexpr int WindowColorIndex = 5;

INotifySource<IEditorViewNotification>* notificationsOf(IEditorView* editor)
{
    return PObj::CheckCast<INotifySource<IEditorViewNotification>>(editor);
}

// One row of the format table: the editor mode, the flags of the format and the page border.
struct CPageFormat {
    TEditorViewMode mode;
    uint32_t flags;
    bool border;
};

// The rows with a border are also the ones whose flags meet 0x1001 (0xF67 has 0x1, 0x176E has
// 0x1000), the test by which the scale corrector recognizes a page layout. A new row should keep
// the two in step.
constexpr CPageFormat Formatted{static_cast<TEditorViewMode>(1), 0x832C, false};
constexpr CPageFormat Plain{static_cast<TEditorViewMode>(2), 0x4108, false};
constexpr CPageFormat ExactCopy{static_cast<TEditorViewMode>(2), 0xF67, true};
constexpr CPageFormat EditableCopy{static_cast<TEditorViewMode>(1), 0x176E, true};
constexpr CPageFormat Spreadsheet{static_cast<TEditorViewMode>(1), 0x822C, false};
constexpr CPageFormat PlainData{static_cast<TEditorViewMode>(2), 0x4008, false};
constexpr CPageFormat FormattedText{static_cast<TEditorViewMode>(2), 0x64008, false};

// The row of the format and page mode; an export format or page mode outside the table is an
// internal error.
CPageFormat pageFormatOf(Engine::TBatchExportFormat format, Engine::TExportPageMode mode)
{
    // The same mode number can mean different rows: the exact copy is mode 2 for DOCX but 4 for
    // HTML. Spreadsheets, PDF and CSV are among the formats that ignore the mode.
    switch (static_cast<int>(format)) {
    case 0: case 1: case 3: case 21:  // RTF, DOC, DOCX, ODT
        switch (mode) {
        case 0: return Formatted;
        case 1: return Plain;
        case 2: return ExactCopy;
        case 3: return EditableCopy;
        default: break;
        }
        break;
    case 14:  // HTML
        switch (mode) {
        case 0: return Formatted;
        case 1: return Plain;
        case 4: return ExactCopy;
        default: break;
        }
        break;
    case 8:  // TXT
        if (mode == 0)
            return FormattedText;
        if (mode == 1)
            return PlainData;
        break;
    case 22: case 23:  // FB2, EPUB
        if (mode == 0)
            return Formatted;
        if (mode == 1)
            return Plain;
        break;
    case 4: case 5:  // XLS, XLSX
        return Spreadsheet;
    case 6: case 20: case 17: case 24: case 25:  // PDF, PDF/A, PPTX, DjVu, XPS
        return ExactCopy;
    case 11: case 18:  // CSV, XML
        return PlainData;
    default:
        break;
    }
    POBJ_INTERNAL_ERROR();
    return Formatted;
}

}  // namespace

// --- scope objects ----------------------------------------------------------------------------------

CEditorViewSettingsChangeGroup::CEditorViewSettingsChangeGroup(IEditorViewSettings* settings) : settings(settings)
{
    if (!settings)
        POBJ_INTERNAL_ERROR();
    settings->BeginGroupSettingsChanging();
}

CEditorViewSettingsChangeGroup::~CEditorViewSettingsChangeGroup()
{
    // An exception must not leave a destructor, so a listener's failure is traced and dropped
    // here. Callers that need to see it call End() themselves.
    try {
        End();
    } catch (PObj::CException* e) {
        PObj::Trace((L"Editor settings listener failed: " + std::wstring(e->MessageText().Ptr()) + L"\n").c_str());
        e->Delete();
    }
}

void CEditorViewSettingsChangeGroup::End()
{
    if (!settings)
        return;
    PObj::CPtr<IEditorViewSettings> ending = settings;
    // The member is emptied before the group is ended, so if a listener throws, the destructor
    // does not end the same group again. The local pointer holds the settings for the call.
    settings.Release();
    ending->EndGroupSettingsChanging();
}

CEditorViewSettingsScaleCorrector::CEditorViewSettingsScaleCorrector(const IEditorView* editor, IEditorViewSettings* settings)
    : settings(settings)
{
    // The percentage comes from the editor and the scale from the settings, so the two must belong
    // together.
    if (!settings || !editor || editor->GetSettings() != settings)
        POBJ_INTERNAL_ERROR();
    // Read before the caller changes the format, while the editor still shows the old layout.
    percentage = editor->GetScalePercentage();
    PObj::CPtr<IScale> scale = settings->GetScale();
    // Type 0 is a fixed percentage; other types are relative, and the last one is kept in the
    // shell settings for the way back.
    wasRelative = scale && scale->GetType() != 0;
    if (wasRelative)
        GetShellSettings()->LastRelativeScale = scale->GetType();
}

// Setting a scale may throw, and the destructor lets that through to the caller.
CEditorViewSettingsScaleCorrector::~CEditorViewSettingsScaleCorrector() noexcept(false)
{
    // While an exception is unwinding the stack, a second one from here would terminate the
    // program, so the correction is skipped.
    if (std::uncaught_exceptions() > 0)
        return;
    CShellSettings* shell = GetShellSettings();
    // The flags are read after the caller's changes, whereas wasRelative describes the state
    // before them; comparing the two shows which way the layout went.
    const bool pageLayout = (settings->GetFlags() & 0x1001) != 0;
    if (!pageLayout && wasRelative) {
        // A relative scale that showed 83% becomes a fixed 83, normalized by the expert; an
        // unknown percentage (-1) becomes 100.
        const int percent = percentage == -1 ? 100 : percentage;
        shell->LastFixedPercent = percent;
        PObj::CPtr<IScale> fixed = CreateScale(static_cast<TScaleType>(0), percent);
        PObj::CreateObject<IEditorViewScaleExpert>(L"PelmUI.EditorViewScaleExpert")->NormalizeScale(fixed.Ptr());
        settings->SetScale(fixed.Ptr());
    } else if (pageLayout && !wasRelative) {
        // Without a page the editor knows no percentage (-1): the fixed scale it would show is the
        // one the settings hold, which is the one kept above unless the user zoomed meanwhile.
        int shown = percentage;
        if (shown == -1)
            if (PObj::CPtr<IScale> scale = settings->GetScale(); scale && scale->GetType() == 0)
                shown = scale->GetValue();
        const TScaleType type = shell->LastRelativeScale;
        // If 83 was kept and 83 is still shown, the relative scale returns. If the user has zoomed
        // to 100 since then, the fixed scale stays.
        if (type != 0 && shell->LastFixedPercent == shown)
            settings->SetScale(CreateScale(type, 0).Ptr());
    }
}

// --- the host -----------------------------------------------------------------------------------------

CShellEditorView::CShellEditorView() = default;

CShellEditorView::~CShellEditorView()
{
    // The owner deletes the editor first; one left behind is reported and deleted here.
    if (!editor)
        return;
    PObj::Trace(L"The text editor's host destroyed with its editor\n");
    try {
        Delete();
    } catch (PObj::CException* e) {
        e->Delete();
    }
}

void CShellEditorView::Create(WEMU::CWindow* parent)
{
    if (!parent || editor)
        POBJ_INTERNAL_ERROR();
    // Made before the command target is attached, so a failure here leaves nothing to undo.
    PObj::CPtr<IEditorView> made = PObj::CreateObject<IEditorView>(L"PelmUI.SpellerEditor");
    // The editor is given the command target as it is created, so the target has to be attached by
    // then.
    commandTarget.Create(this);
    try {
        PObj::CPtr<IEditorViewStaticConfig> config =
            PObj::CreateObject<IEditorViewStaticConfig>(L"PelmUI.EditorViewStaticConfig");
        config->ApplyPredefinedScheme(EVSCS_Editor);
        spellSettings = new CSpellSettingsImpl(false);
        IBatch* batch = GetBatch();
        CShellSettings* shell = GetShellSettings();
        made->Create(&commandTarget, parent, 0x56000000, 0, nullptr, shell->EditorViewSettings, config.Ptr(),
                     batch->GetOptions()->GetLanguageDatabase(), spellSettings.Ptr(), shell->IgnoredWordsStorage,
                     batch->GetDocumentData());
    } catch (...) {
        // Undoes the attachment and drops the spelling settings, so that a later Create does not
        // meet a target that is still attached.
        commandTarget.Delete();
        spellSettings.Release();
        throw;
    }
    // Stored after its creation has succeeded, so a non-null editor is one that Delete can take
    // down.
    editor = made;
    notificationsOf(editor.Ptr())->Advise(this, 0);
    scaleExpert = PObj::CreateObject<IEditorViewScaleExpert>(L"PelmUI.EditorViewScaleExpert");
    scaleExpert->SetEditor(editor.Ptr());
}

void CShellEditorView::Delete()
{
    // Skipped if Create failed before the expert was made. The expert lets go of the editor before
    // the editor is deleted.
    if (scaleExpert) {
        scaleExpert->SetEditor(nullptr);
        scaleExpert.Release();
    }
    if (commandTarget.IsAttached())
        commandTarget.Delete();
    if (!editor)
        POBJ_INTERNAL_ERROR();
    notificationsOf(editor.Ptr())->Unadvise(this);
    editor->Delete();
    editor.Release();
    // Released last, because the editor was created with these settings and may use them until it
    // is deleted.
    spellSettings.Release();
}

WEMU::CFrameWindow* CShellEditorView::GetEditorWindow()
{
    return editor ? editor->GetWindow() : nullptr;
}

IEditorViewScaleExpert* CShellEditorView::GetEditorScaleExpert() const
{
    if (!scaleExpert)
        POBJ_INTERNAL_ERROR();
    return scaleExpert.Ptr();
}

IEditorViewSettings* CShellEditorView::GetEditorSettings()
{
    return GetShellSettings()->EditorViewSettings;
}

void CShellEditorView::setMessageMode(IEditorViewSettings* settings, const PObj::CUnicodeString& text)
{
    // The text is set before the mode, so switching to the message mode does not bring up an older
    // message.
    settings->SetEditorMessage(text);
    settings->SetEditorMode(static_cast<TEditorViewMode>(0));
}

void CShellEditorView::UpdateRecognizeMode(const IBatchPage* page)
{
    // The editor lays its page out again; engine notifications reach here outside the run loop.
    NSAutoreleasePool pool;
    IEditorViewSettings* settings = GetEditorSettings();
    if (!page) {
        setMessageMode(settings, MSG_SH_NOT_RECOGNIZED.Text());
    } else if (page->IsPageRecognized()) {
        const Engine::TBatchExportFormat format = ExportInfo::GetFormat(GetShellSettings()->SaveCommand);
        setEditorPageFormat(format, page->GetBatch()->GetOptions()->ExportOptions(), editor.Ptr(), settings);
    } else {
        IBatchProcessor* processor = page->GetBatch()->GetProcessor();
        // The order matters: a page being processed says so whatever else is true of it, then
        // comes a page read but without its structure, and the rest count as not read.
        if (CBatchProcessLock::IsInProcess() || (processor && processor->IsPageInProcess(page)))
            setMessageMode(settings, MSG_SH_PAGE_IN_PROCESS.Text());
        else if (page->IsRecognized() && !page->IsDocumentStructureFound())
            setMessageMode(settings, MSG_SH_NOT_SYNTHESIZED.Text());
        else
            setMessageMode(settings, MSG_SH_NOT_RECOGNIZED.Text());
    }
    // Reached from each branch, after the editor mode has been settled.
    CRedactionSynchronizer::ResetRedactionIfDisabled();
}

void CShellEditorView::SetEditorSettingsForRecognizedPage(const IEditorView* editor, IEditorViewSettings* settings)
{
    IBatch* batch = GetBatch();
    setEditorPageFormat(ExportInfo::GetFormat(GetShellSettings()->SaveCommand), batch->GetOptions()->ExportOptions(),
                        editor, settings);
}

void CShellEditorView::setEditorPageFormat(Engine::TBatchExportFormat format, const IExportOptions* options,
                                           const IEditorView* editor, IEditorViewSettings* settings)
{
    try {
        setFormat(format, options, editor, settings);
    } catch (PObj::CException* e) {
        // A format that cannot be shown: its reason takes the page's place.
        const PObj::CUnicodeString text = e->MessageText();
        // The text was copied first, as the exception object is gone after this call.
        e->Delete();
        setMessageMode(settings, text);
    }
}

void CShellEditorView::setFormat(Engine::TBatchExportFormat format, const IExportOptions* options,
                                 const IEditorView* editor, IEditorViewSettings* settings)
{
    const Engine::TExportPageMode mode = ExportInfo::GetCurrentExportPageMode(format, options);
    PObj::CArray<Engine::TExportPageMode> modes;
    ExportInfo::GetExportPageModes(format, modes);
    // The current mode must be one the format offers; with an empty list, each mode is an internal
    // error.
    bool listed = false;
    for (int i = 0; i < modes.Size(); i++)
        listed = listed || modes[i] == mode;
    if (!listed)
        POBJ_INTERNAL_ERROR();
    uint32_t flags = 0;
    // Running titles are hidden when the format has no such option as well as when the option is
    // off; pictures below need both the option and its value to be on.
    if (!ExportInfo::IsKeepRunningTitlesOption(format, options) || !ExportInfo::GetKeepRunningTitles(format, options))
        flags |= HideRunningTitles;
    if (ExportInfo::IsKeepPicturesOption(format) && ExportInfo::GetKeepPictures(format, options))
        flags |= KeepPictures;
    ApplyPageFormat(format, mode, flags, editor, settings);
}

void CShellEditorView::ApplyPageFormat(Engine::TBatchExportFormat format, Engine::TExportPageMode mode,
                                       uint32_t baseFlags, const IEditorView* editor, IEditorViewSettings* settings)
{
    // The group is opened before the corrector and closed after it, so mode, flags, border and
    // scale change as one.
    CEditorViewSettingsChangeGroup group(settings);
    {
        // The inner block ends the corrector while the group is still open; its destructor then
        // sees the new flags and may set a new scale.
        CEditorViewSettingsScaleCorrector corrector(editor, settings);
        settings->SetBackgroundColor(GetSysColor(WindowColorIndex));
        const CPageFormat row = pageFormatOf(format, mode);
        settings->SetEditorMode(row.mode);
        // For RTF in mode 0 with titles hidden and pictures kept, the base flags 0x90 join 0x832C
        // to give 0x83BC.
        settings->ApplyFlags(baseFlags | row.flags);
        settings->SetHasPageBorder(row.border);
    }
    // Ended explicitly so that a listener's exception reaches the caller, where
    // setEditorPageFormat shows its text, instead of being dropped in the destructor.
    group.End();
}
