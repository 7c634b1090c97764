// The options copy of the settings store, the editor font correction and the system languages.
#include "VQAppCore/UserShellSettings.h"

#include "LangText/LangText.h"
#include "PObj/LanguageIds.h"
#include "PObj/Messages.h"
#include "ShellTools/TextSupport.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellSettingsCatalogue.h"
#include "Wemu/Window.h"

// Gives the options a working copy of the settings store that can be edited, reset or dropped
// without touching the store until CopyTo is called. Plain values are copied member by member, and
// the six view objects are deep-copied into objects that the copy owns through its holder. The
// same value copy serves the store and another working copy as source, which is why it is a
// template. A new option has to be added here, in Reset and in CopyTo, or it is lost on one of
// these ways. Two free functions set the editor's default font and collect the system languages.
template <class T>
void CUserShellSettings::copyValues(const T& s)
{
    ShowWarnings = s.ShowWarnings;
    OpenLastBatch = s.OpenLastBatch;
    UserSendStatistics = s.UserSendStatistics;
    UnicodeFont = s.UnicodeFont;
    ProcessingMode = s.ProcessingMode;
    LastFormatsPage = s.LastFormatsPage;
    LastOptionsPage = s.LastOptionsPage;
    s.UseNativeInterfaceScannerNames.CopyTo(UseNativeInterfaceScannerNames);
    ActiveSourceName = s.ActiveSourceName;
    SpellCommentColor = s.SpellCommentColor;
    SpellLetterBoxColor = s.SpellLetterBoxColor;
    SpellLetterBoxBackgroundColor = s.SpellLetterBoxBackgroundColor;
    StopOnSuspected = s.StopOnSuspected;
    StopOnNonLexical = s.StopOnNonLexical;
    StopOnComposits = s.StopOnComposits;
    AddSilently = s.AddSilently;
    CorrectPunctuators = s.CorrectPunctuators;
    IgnoreNumbers = s.IgnoreNumbers;
    UseWordCustomDictionary = s.UseWordCustomDictionary;
    WordCustomDictionary = s.WordCustomDictionary;
    InsertIntoNewDocument = s.InsertIntoNewDocument;
    WordPopupFromScaner = s.WordPopupFromScaner;
    ExcelPopupFromScaner = s.ExcelPopupFromScaner;
    OutlookIntegratinSendMode = s.OutlookIntegratinSendMode;
    LastOutlookSendDestination = s.LastOutlookSendDestination;
    ShowNewsAndSocialNetworkLinks = s.ShowNewsAndSocialNetworkLinks;
}

// Makes new view objects and points the plain interface members at them. The holder owns the
// objects through smart pointers, and the members are just shortcuts into it. Replacing the holder
// releases its references to the former objects, so pointers taken from this copy earlier must not
// be used after a Reset.
void CUserShellSettings::createObjects()
{
    ObjectsHolder = std::make_unique<CShellSettingsObjectsHolder>();
    CShellSettingsObjectsHolder& h = *ObjectsHolder;
    h.ImageViewSettings = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    h.EditorViewSettings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    h.BoxImageViewSettings = PObj::CreateObject<IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings");
    h.OverViewSettings = PObj::CreateObject<IOverViewSettings>(L"PelmUI.OverViewSettings");
    h.ZoomViewSettings = PObj::CreateObject<IZoomViewSettings>(L"PelmUI.ZoomViewSettings");
    h.ModifyViewSettings = PObj::CreateObject<IModifyViewSettings>(L"PelmUI.ModifyViewSettings");
    ImageViewSettings = h.ImageViewSettings.Ptr();
    EditorViewSettings = h.EditorViewSettings.Ptr();
    BoxImageViewSettings = h.BoxImageViewSettings.Ptr();
    OverViewSettings = h.OverViewSettings.Ptr();
    ZoomViewSettings = h.ZoomViewSettings.Ptr();
    ModifyViewSettings = h.ModifyViewSettings.Ptr();
}

// Takes a snapshot of the store. The objects have to be created before CopyObject, which fills an
// existing target and does not make one.
CUserShellSettings::CUserShellSettings()
{
    const CShellSettings& store = *GetShellSettings();
    copyValues(store);
    createObjects();
    PObj::CopyObject(store.ImageViewSettings, ImageViewSettings);
    PObj::CopyObject(store.EditorViewSettings, EditorViewSettings);
    PObj::CopyObject(store.BoxImageViewSettings, BoxImageViewSettings);
    PObj::CopyObject(store.OverViewSettings, OverViewSettings);
    PObj::CopyObject(store.ZoomViewSettings, ZoomViewSettings);
    PObj::CopyObject(store.ModifyViewSettings, ModifyViewSettings);
}

// Needs its own objects, because copying the interface pointers would make two copies share, and
// edit, the same view settings.
CUserShellSettings::CUserShellSettings(const CUserShellSettings& other)
{
    copyValues(other);
    createObjects();
    PObj::CopyObject(other.ImageViewSettings, ImageViewSettings);
    PObj::CopyObject(other.EditorViewSettings, EditorViewSettings);
    PObj::CopyObject(other.BoxImageViewSettings, BoxImageViewSettings);
    PObj::CopyObject(other.OverViewSettings, OverViewSettings);
    PObj::CopyObject(other.ZoomViewSettings, ZoomViewSettings);
    PObj::CopyObject(other.ModifyViewSettings, ModifyViewSettings);
}

// Fills the objects this copy already has instead of making new ones, so pointers to them stay
// valid across an assignment.
CUserShellSettings& CUserShellSettings::operator=(const CUserShellSettings& other)
{
    if (this == &other)
        return *this;
    copyValues(other);
    PObj::CopyObject(other.ImageViewSettings, ImageViewSettings);
    PObj::CopyObject(other.EditorViewSettings, EditorViewSettings);
    PObj::CopyObject(other.BoxImageViewSettings, BoxImageViewSettings);
    PObj::CopyObject(other.OverViewSettings, OverViewSettings);
    PObj::CopyObject(other.ZoomViewSettings, ZoomViewSettings);
    PObj::CopyObject(other.ModifyViewSettings, ModifyViewSettings);
    return *this;
}

// Defined in this source, where the holder's type is complete, as deleting it through unique_ptr
// requires.
CUserShellSettings::~CUserShellSettings() {}

// Sets the working copy to defaults without touching the store; CopyTo is needed to make them take
// effect there.
void CUserShellSettings::Reset()
{
    CShellSettingsCatalogue& c = ShellSettingsCatalogue();
    ShowWarnings = c.setupShowWarnings.GetDefault();
    OpenLastBatch = c.setupOpenLastBatch.GetDefault();
    UserSendStatistics = c.setupUserSendStatistics.GetDefault();
    UnicodeFont = c.setupUnicodeFont.GetDefault();
    // The catalogue keeps this default in another type than the option, hence the cast here and
    // for the send destination.
    ProcessingMode = static_cast<Engine::TOpenedPageProcessMode>(c.setupProcessingMode.GetDefault());
    LastFormatsPage = c.setupLastFormatsPage.GetDefault();
    LastOptionsPage = c.setupLastOptionsPage.GetDefault();
    SpellCommentColor = c.setupSpellCommentColor.GetDefault();
    SpellLetterBoxColor = c.setupSpellLetterBoxColor.GetDefault();
    SpellLetterBoxBackgroundColor = c.setupSpellLetterBoxBackgroundColor.GetDefault();
    StopOnSuspected = c.setupStopOnSuspected.GetDefault();
    StopOnNonLexical = c.setupStopOnNonLexical.GetDefault();
    StopOnComposits = c.setupStopOnComposits.GetDefault();
    AddSilently = c.setupAddSilently.GetDefault();
    CorrectPunctuators = c.setupCorrectPunctuators.GetDefault();
    IgnoreNumbers = c.setupIgnoreNumbers.GetDefault();
    InsertIntoNewDocument = c.setupInsertIntoNewDocument.GetDefault();
    WordPopupFromScaner = c.setupWordPopupFromScaner.GetDefault();
    ExcelPopupFromScaner = c.setupExcelPopupFromScaner.GetDefault();
    OutlookIntegratinSendMode = c.setupOutlookIntegratinSendMode.GetDefault();
    LastOutlookSendDestination = static_cast<TSendToDestination>(c.setupLastOutlookSendDestination.GetDefault());
    ShowNewsAndSocialNetworkLinks = c.setupShowNewsAndSocialNetworkLinks.GetDefault();
    // These four have no default taken from the catalogue here: the scanner names and the two
    // strings become empty, and the custom dictionary is switched off.
    UseNativeInterfaceScannerNames.DeleteAll();
    ActiveSourceName = PObj::CUnicodeString();
    WordCustomDictionary = PObj::CUnicodeString();
    UseWordCustomDictionary = false;
    // View settings are reset by replacing the objects with new ones, which start with their own
    // defaults.
    createObjects();
    // Has to follow createObjects, since it changes the new editor object: its default font is
    // brought in line with the UnicodeFont default set above.
    correctUnicodeFontName(c.setupUnicodeFont.GetDefault(), EditorViewSettings);
}

// Writes the working copy back into the store. The store's view objects stay the same ones and
// just receive new contents, so those who hold pointers to them see the change.
void CUserShellSettings::CopyTo(CShellSettings* s) const
{
    s->ShowWarnings = ShowWarnings;
    s->OpenLastBatch = OpenLastBatch;
    s->UserSendStatistics = UserSendStatistics;
    s->UnicodeFont = UnicodeFont;
    s->ProcessingMode = ProcessingMode;
    s->LastFormatsPage = LastFormatsPage;
    s->LastOptionsPage = LastOptionsPage;
    UseNativeInterfaceScannerNames.CopyTo(s->UseNativeInterfaceScannerNames);
    s->ActiveSourceName = ActiveSourceName;
    s->SpellCommentColor = SpellCommentColor;
    s->SpellLetterBoxColor = SpellLetterBoxColor;
    s->SpellLetterBoxBackgroundColor = SpellLetterBoxBackgroundColor;
    s->StopOnSuspected = StopOnSuspected;
    s->StopOnNonLexical = StopOnNonLexical;
    s->StopOnComposits = StopOnComposits;
    s->AddSilently = AddSilently;
    s->CorrectPunctuators = CorrectPunctuators;
    s->IgnoreNumbers = IgnoreNumbers;
    s->UseWordCustomDictionary = UseWordCustomDictionary;
    s->WordCustomDictionary = WordCustomDictionary;
    s->InsertIntoNewDocument = InsertIntoNewDocument;
    s->WordPopupFromScaner = WordPopupFromScaner;
    s->ExcelPopupFromScaner = ExcelPopupFromScaner;
    s->OutlookIntegratinSendMode = OutlookIntegratinSendMode;
    s->LastOutlookSendDestination = LastOutlookSendDestination;
    s->ShowNewsAndSocialNetworkLinks = ShowNewsAndSocialNetworkLinks;
    PObj::CopyObject(ImageViewSettings, s->ImageViewSettings);
    PObj::CopyObject(ZoomViewSettings, s->ZoomViewSettings);
    PObj::CopyObject(OverViewSettings, s->OverViewSettings);
    PObj::CopyObject(ModifyViewSettings, s->ModifyViewSettings);
    PObj::CopyObject(BoxImageViewSettings, s->BoxImageViewSettings);
    // The editor settings are not copied as a whole. Just the colors and display switches listed
    // here are taken over, and others, such as the default text font, keep the value they have in
    // the store.
    IEditorViewSettings* target = s->EditorViewSettings;
    target->SetUncertainColor(EditorViewSettings->GetUncertainColor());
    target->SetErrorColor(EditorViewSettings->GetErrorColor());
    target->SetPictureBlockColor(EditorViewSettings->GetPictureBlockColor());
    target->SetTextBlockColor(EditorViewSettings->GetTextBlockColor());
    target->SetShowSpecials(EditorViewSettings->IsShowSpecials());
    target->SetShowUncertainSymbols(EditorViewSettings->IsShowUncertainSymbols());
    target->SetShowCheckSpelling(EditorViewSettings->IsShowCheckSpelling());
}

// Sets the editor's default font by name, together with the family that belongs to it. An equal
// name returns early, which saves creating a device context.
void correctUnicodeFontName(const PObj::CUnicodeString& fontName, IEditorViewSettings* settings)
{
    if (settings->GetDefaultTextFontName() == fontName)
        return;
    // A window context without a window stands for the screen; the family lookup needs its handle
    // to examine the font.
    WEMU::CWindowDC screen(nullptr, WEMU::WindowContextClient);
    settings->SetDefaultTextFontNameAndFamily(
        fontName, static_cast<TFontFamily>(TextSupport::GetDraftFontFamily(screen.Handle(), fontName)));
}

// Appends up to three languages in order of preference: that of the interface, the user's default
// and the system's default. Entries already in the array stay and count as present.
void getSystemLanguageIDs(PObj::CArray<uint16_t>& ids)
{
    const uint16_t candidates[] = {PObj::GetSystemLanguageIdFromInterfaceCode(PObj::GetCurrentLanguageCode()),
                                   Languages::GetUserDefaultLanguage(), Languages::GetSystemDefaultLanguage()};
    for (uint16_t id : candidates) {
        bool present = false;
        for (int i = 0; i < ids.Size(); i++)
            present = present || ids[i] == id;
        // Zero means that no language was found. For example, candidates 1033, 0 and 1033 add just
        // one entry to an empty array.
        if (id != 0 && !present)
            ids.Add(id);
    }
}
