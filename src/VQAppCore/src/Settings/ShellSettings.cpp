// The settings store: binding, saving, resetting and the first run.
#include "VQAppCore/ShellSettings.h"

#include <type_traits>

#include "Cocoa/NSUserDefaults.h"
#include "Engine/Batch.h"
#include "PObj/Core.h"
#include "PObj/FileShare.h"
#include "PObj/PortProcess.h"
#include "PObj/Setup.h"
#include "ShellSettingsBindings.h"
#include "WordCustomDictionaryFinder.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

namespace {

// Ties the store's plain members to the settings of the catalogue and moves values between them.
// Load attaches the members, reads what is kept outside the catalogue, binds the import settings
// provider and then handles a first run; Save writes only what differs from the stored value;
// Reset restores defaults by flag. The view objects belong to ObjectsHolder, and the store's raw
// pointers to them are borrowed. The destructor must detach the members before anything else,
// since the settings outlive the store.
constexpr int MaximumRecentFiles = 30;
// Enforced both when a folder is added and again in Save, as the list is a public value that may
// have grown elsewhere.
constexpr int MaximumBatchDialogsMRU = 30;

// Stores the values written meanwhile in one write of the user-defaults file.
class CDeferredDefaultsWrite {
public:
    CDeferredDefaultsWrite() { NSUserDefaults::standardUserDefaults()->beginDeferringWrites(); }
    ~CDeferredDefaultsWrite() { NSUserDefaults::standardUserDefaults()->endDeferringWrites(); }
    // A copy would end, in its own destructor, a deferral it never began.
    CDeferredDefaultsWrite(const CDeferredDefaultsWrite&) = delete;
    CDeferredDefaultsWrite& operator=(const CDeferredDefaultsWrite&) = delete;
};

template <class T>
void copyValue(const T& source, T& target)
{
    target = source;
}
// Chosen over the general overload for arrays, which are copied through CopyTo instead of
// assignment.
template <class T>
void copyValue(const PObj::CArray<T>& source, PObj::CArray<T>& target)
{
    source.CopyTo(target);
}

// Whether the setting holds the member's value already (its write would change nothing).
template <class TSetting, class T>
bool holds(TSetting& setting, const T& value)
{
    // Enum members are compared as int; the discarded branch is not compiled for them.
    if constexpr (std::is_enum_v<T>)
        return setting.Get() == static_cast<int>(value);
    else
        return setting.Get() == value;
}
// Arrays are fetched through an output argument and compared by size, then by position, so the
// same items in another order count as a change.
template <class TSetting, class T>
bool holds(TSetting& setting, const PObj::CArray<T>& value)
{
    PObj::CArray<T> stored;
    setting.Get(stored);
    if (stored.Size() != value.Size())
        return false;
    for (int i = 0; i < value.Size(); i++)
        if (!(stored[i] == value[i]))
            return false;
    return true;
}

// The recent files as one text, to see whether they changed.
PObj::CUnicodeString recentFilesText(const CRecentFileSettings& files)
{
    // The first line is the last-opened mark and each file follows on its own line: two marked
    // files give "1\nA\nB". A new order or a changed mark therefore counts as a change too.
    PObj::CUnicodeString text = files.IsLastOpenedMarked() ? L"1" : L"0";
    for (int i = 0; i < files.GetSize(); i++)
        text += L"\n" + files.Get(i);
    return text;
}

PObj::CUnicodeString activeSourceSection()
{
    // The active source is kept per computer: on a machine named Studio the section is
    // Scanning\Studio. The size passed is the buffer's capacity in characters; if the call fails,
    // the section stays without a name.
    wchar_t name[261] = {};
    DWORD size = 261;
    PObj::CUnicodeString section(L"Scanning\\");
    if (GetComputerNameW(name, &size))
        section += name;
    return section;
}

}  // namespace

CShellSettingsObjectsHolder::CShellSettingsObjectsHolder() {}

// Releases in the exact reverse of the creation order in createObjects, whatever the order in
// which the members are declared.
CShellSettingsObjectsHolder::~CShellSettingsObjectsHolder()
{
    ZoomViewScale.Release();
    OverViewScale.Release();
    ModifyViewSettings.Release();
    ZoomViewSettings.Release();
    OverViewSettings.Release();
    BoxImageViewSettings.Release();
    ImageViewSettings.Release();
    IgnoredWordsStorage.Release();
    EditorViewSettings.Release();
}

// These values are only a defined starting state until Load binds the members. The view objects,
// however, exist as soon as the constructor ends.
CShellSettings::CShellSettings()
    : ShowQuickAccessBar(false), ShowMainBar(false), ShowWarnings(false), LastCustomizeCategory(0),
      LastCustomizeToolbar(0), OpenQuickTaskWindowOnBatchOpen(false), LastOptionsPage(0), ShowAreaProperties(false),
      ShowTextProperties(false), OpenLastBatch(false), RecentFiles(MaximumRecentFiles), ApplyTemplateToSelected(false),
      LastExportDestination(0), AdjustDialogGroup(0), ShowNextPageAfterOperationComplete(false), LastFormatsPage(0),
      SaveMultyPageImage(false), UserSendStatistics(false), ShowNewsAndSocialNetworkLinks(false),
      LastSocialMessageType(0), InsertIntoNewDocument(false), WordPopupFromScaner(false), ExcelPopupFromScaner(false),
      OutlookIntegratinSendMode(false), LastOutlookSendDestination(STD_Clipboard), LastQuickTaskTab(TG_BasicTasks),
      PdfTaskTabMode(Engine::BEF_RTF), EbookTaskTabMode(Engine::BEF_RTF), LoadImageFormat(0),
      SaveImageFormat(Engine::SISF_None), ShowOpenImagePreview(false), SaveToFormat(Engine::BEF_RTF),
      FileExportMode(Engine::FEM_SingleFile), OpenAfterSave(false), KindleExportMode(Engine::FEM_SingleFile),
      ProcessingMode(Engine::OPPM_Recognize), SaveCommand(0), StoredSaveCommand(0), SpellCommentColor(0),
      SpellLetterBoxColor(0), SpellLetterBoxBackgroundColor(0), Unit(MU_Centimeter), StopOnSuspected(false),
      StopOnNonLexical(false), StopOnComposits(false), AddSilently(false), CorrectPunctuators(false),
      IgnoreNumbers(false), SpellerAvoidPixelToPixelPercent(0), SpellerForceScaleToGray(false),
      UseWordCustomDictionary(false), EditorViewSettings(nullptr), IgnoredWordsStorage(nullptr),
      LastRelativeScale(ST_Normal), LastFixedPercent(0), ImageViewSettings(nullptr), BoxImageViewSettings(nullptr),
      OverViewSettings(nullptr), ZoomViewSettings(nullptr), ModifyViewSettings(nullptr), OverViewScale(nullptr),
      ZoomViewScale(nullptr), DocumentSplitterDocumentsPartWidth(0), DocumetnSplitterPagesWidth(0),
      ObjectsHolder(nullptr), CustomDictionaryFinder(nullptr)
{
    createObjects();
}

CShellSettings::~CShellSettings()
{
    // The settings live on after the store: none may keep writing into its members.
    detach();
    if (ObjectsHolder)
        releaseObjects();
    // The provider holds a bare pointer to this store, so it must forget it before the store is
    // gone.
    CShellSettingsProviderOptions::shellSettingsProvider().UnLoad();
}

void CShellSettings::createObjects()
{
    if (ObjectsHolder) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The holder owns each object; the store's pointer of the same name is just a shortcut, valid
    // until releaseObjects.
    ObjectsHolder = new CShellSettingsObjectsHolder();
    CShellSettingsObjectsHolder& h = *ObjectsHolder;
    h.EditorViewSettings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    EditorViewSettings = h.EditorViewSettings.Ptr();
    h.IgnoredWordsStorage = PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage");
    IgnoredWordsStorage = h.IgnoredWordsStorage.Ptr();
    h.ImageViewSettings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    ImageViewSettings = h.ImageViewSettings.Ptr();
    h.BoxImageViewSettings = PObj::CreateObject<IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings");
    BoxImageViewSettings = h.BoxImageViewSettings.Ptr();
    h.OverViewSettings = PObj::CreateObject<IOverViewSettings>(L"PelmUI.OverViewSettings");
    OverViewSettings = h.OverViewSettings.Ptr();
    h.ZoomViewSettings = PObj::CreateObject<IZoomViewSettings>(L"PelmUI.ZoomViewSettings");
    ZoomViewSettings = h.ZoomViewSettings.Ptr();
    h.ModifyViewSettings = PObj::CreateObject<IModifyViewSettings>(L"PelmUI.ModifyViewSettings");
    ModifyViewSettings = h.ModifyViewSettings.Ptr();
    h.OverViewScale = CreateScale(ST_Whole, 0);
    OverViewScale = h.OverViewScale.Ptr();
    h.ZoomViewScale = CreateScale(ST_Width, 0);
    ZoomViewScale = h.ZoomViewScale.Ptr();
}

void CShellSettings::releaseObjects()
{
    if (!ObjectsHolder) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The shortcuts are cleared before the holder goes, so none is left pointing at a released
    // object.
    EditorViewSettings = nullptr;
    IgnoredWordsStorage = nullptr;
    ImageViewSettings = nullptr;
    BoxImageViewSettings = nullptr;
    OverViewSettings = nullptr;
    ZoomViewSettings = nullptr;
    ModifyViewSettings = nullptr;
    OverViewScale = nullptr;
    ZoomViewScale = nullptr;
    delete ObjectsHolder;
    ObjectsHolder = nullptr;
    if (CustomDictionaryFinder) {
        delete CustomDictionaryFinder;
        CustomDictionaryFinder = nullptr;
    }
}

void CShellSettings::load()
{
    ShellSettingsBindings::ForEach(ShellSettingsCatalogue(), *this,
                                   [](auto& setting, auto& member, unsigned) { setting.AttachVar(&member); });
    // Tells detach that there is something to undo; a second detach then does nothing.
    bound = true;
    RecentFiles.Load(BatchMruSection);
    recentFilesOnFile = recentFilesText(RecentFiles);
    // A dictionary cannot be used without a path, whatever the stored flag says.
    if (WordCustomDictionary.IsEmpty())
        UseWordCustomDictionary = false;
}

void CShellSettings::detach()
{
    if (!bound)
        return;
    ShellSettingsBindings::ForEach(ShellSettingsCatalogue(), *this, [](auto& setting, auto& member, unsigned) {
        // The null is given the member's own pointer type, so the call takes the same kind of
        // argument as the one in load.
        setting.AttachVar(static_cast<std::remove_reference_t<decltype(member)>*>(nullptr));
    });
    bound = false;
}

void CShellSettings::Load()
{
    // Settings made or brought up to date while loading reach the file in one write.
    CDeferredDefaultsWrite oneWrite;
    load();
    loadActiveSourceName();
    loadObjects();
    loadSpellingIgnoredWordsStorage();
    // Comes after the members are bound, because the provider's callbacks write ProcessingMode and
    // UserSendStatistics.
    CShellSettingsProviderOptions::shellSettingsProvider().Load(this);
    // Needs InstallGUID, which load has just bound to its setting.
    if (IsFirstRun())
        OnFirstRunReset();
}

void CShellSettings::Save()
{
    saveObjects();
    saveSpellingIgnoredWordsStorage();
    // Trimmed before the pass below, so the stored list is never longer than the limit.
    if (BatchDialogsMRU.Size() > MaximumBatchDialogsMRU)
        BatchDialogsMRU.SetSize(MaximumBatchDialogsMRU);
    CDeferredDefaultsWrite oneWrite;
    ShellSettingsBindings::ForEach(ShellSettingsCatalogue(), *this, [](auto& setting, auto& member, unsigned flags) {
        if ((flags & ShellSettingsBindings::Saved) && !holds(setting, member)) {
            // Setting a value synchronises every setting of its key, the bound member too: write a copy.
            std::remove_reference_t<decltype(member)> value;
            copyValue(member, value);
            setting.Set(value);
        }
    });
    saveActiveSourceName();
    const PObj::CUnicodeString recent = recentFilesText(RecentFiles);
    // Compares with the text taken at load or at the last save, so an unchanged list costs no
    // write.
    if (recent != recentFilesOnFile) {
        RecentFiles.Save(BatchMruSection);
        recentFilesOnFile = recent;
    }
}

// Members without the ResetDefault flag keep their values. The inner block ends the deferral, so
// the settings are written out before the view objects are reset.
void CShellSettings::Reset()
{
    CShellSettingsCatalogue& catalogue = ShellSettingsCatalogue();
    {
        CDeferredDefaultsWrite oneWrite;
        ShellSettingsBindings::ForEach(catalogue, *this, [](auto& setting, auto&, unsigned flags) {
            if (flags & ShellSettingsBindings::ResetDefault)
                setting.SetDefault();
        });
        RecentFiles.Reset();
        // Consent returns to the value recorded at installation, not to the setting's own default.
        catalogue.setupUserSendStatistics.Set(catalogue.setupInstallSendStatistcsLM.Get());
    }
    resetObjects();
    // The reset object states are stored at once, without waiting for a Save.
    saveObjects();
}

void CShellSettings::resetObjects()
{
    if (IgnoredWordsStorage)
        IgnoredWordsStorage->Reset();
    resetSerializibleObjects();
}

void CShellSettings::resetSerializibleObjects()
{
    if (!ObjectsHolder) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    EditorViewSettings->Reset();
    ImageViewSettings->Reset();
    BoxImageViewSettings->Reset();
    OverViewSettings->Reset();
    ZoomViewSettings->Reset();
    ModifyViewSettings->Reset();
    OverViewScale->SetScale(ST_Whole);
    ZoomViewScale->SetScale(ST_Width);
    // This object is not kept by the holder; it is created only to be reset.
    PObj::CreateObject<IScanSupport>(L"Engine.ScanSourcesSupport")->Reset();
}

// True whenever the installed identifier differs from the remembered one, so a new installation
// counts as a first run again. With "A" installed and nothing remembered it is true; after
// SetFirstRun(false) both are "A" and it is false.
bool CShellSettings::IsFirstRun() const
{
    return ShellSettingsCatalogue().setupInstallGUIDLM.Get() != InstallGUID;
}

void CShellSettings::SetFirstRun(bool firstRun)
{
    if (firstRun)
        InstallGUID = PObj::CUnicodeString();
    else
        InstallGUID = ShellSettingsCatalogue().setupInstallGUIDLM.Get();
}

// Clears the remembered paths and restarts the statistics values. It leaves InstallGUID alone, so
// IsFirstRun stays true until SetFirstRun(false) is called.
void CShellSettings::OnFirstRunReset()
{
    SaveImagePath = PObj::CUnicodeString();
    LoadImagePath = PObj::CUnicodeString();
    SaveToPath = PObj::CUnicodeString();
    SaveBlocksPath = PObj::CUnicodeString();
    LoadBlocksPath = PObj::CUnicodeString();
    BatchDialogsMRU.DeleteAll();
    BatchOptionsPath = PObj::CUnicodeString();
    UserSendStatistics = ShellSettingsCatalogue().setupInstallSendStatistcsLM.Get();
    LastSendStatisticsEvent = PObj::CTime::GetCurrentTime();
}

PObj::CRect CShellSettings::GetFrameRect()
{
    // Reads the setting, not the FrameRect member, so a member changed since the last save is not
    // reflected here.
    return ShellSettingsCatalogue().setupFrameRect.Get();
}

// Moves the folder to the front of the caller's list: adding "/a/b/" to ["/c", "/a/b"] gives
// ["/a/b", "/c"]. The root "/" keeps its separator because a text of length one is not shortened.
void CShellSettings::AddToBatchDialogsMRU(const PObj::CUnicodeString& folder, PObj::CArray<PObj::CUnicodeString>& list)
{
    PObj::CUnicodeString normalized = PObj::FileSystem::NormalizePath(folder);
    // A folder is the same folder with or without its closing separator.
    while (normalized.Length() > 1 && normalized[normalized.Length() - 1] == L'/')
        normalized = normalized.Left(normalized.Length() - 1);
    for (int i = 0; i < list.Size(); i++) {
        if (PObj::FileSystem::CmpNames(list[i], normalized) == 0) {
            list.DeleteAt(i, 1);
            // One match is enough, as each call removes the old entry before inserting and so adds
            // no duplicate.
            break;
        }
    }
    list.InsertAt(normalized, 0);
    // Drops the oldest entry: a new folder in a full list of 30 makes 31, and the last one goes.
    if (list.Size() > MaximumBatchDialogsMRU)
        list.SetSize(MaximumBatchDialogsMRU);
}

void CShellSettings::saveActiveSourceName()
{
    if (ActiveSourceName == activeSourceOnFile)
        return;
    PObj::CSetup<PObj::CUnicodeString> setup(activeSourceSection(), L"ActiveSource", PObj::CUnicodeString(),
                                             PObj::ST_User, PObj::SRV_Default);
    setup.Set(ActiveSourceName);
    // Remembered so that the next save writes only if the name has changed again.
    activeSourceOnFile = ActiveSourceName;
}

void CShellSettings::loadActiveSourceName()
{
    PObj::CSetup<PObj::CUnicodeString> setup(activeSourceSection(), L"ActiveSource", PObj::CUnicodeString(),
                                             PObj::ST_User, PObj::SRV_Default);
    ActiveSourceName = setup.Get();
    activeSourceOnFile = ActiveSourceName;
}
