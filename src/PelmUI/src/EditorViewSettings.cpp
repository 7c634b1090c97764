// The text editor's view settings: the setters announce changes to the sinks, change groups gather
// them into one announcement, and the archive reads every older version of the record.
#include "PelmUI/EditorViewSettings.h"
#include "PelmUI/Editor/EditorViewConfig.h"

#include "PObj/Archive.h"
#include "PObj/Base.h"
#include "PelmUI/Editor/EditorView.h"
#include "Wemu/Gdi.h"

namespace {

// The version given to the archive for new records. A new field needs a higher number here and its
// own version test in serializeRecord, besides its place in Reset and Set.
constexpr int currentVersion = 19;
// Each setter compares first, stores the value and then reports through settingsChanged or
// modeChanged. Outside a group these call the sinks at once; inside one they only leave a mark,
// and the outermost EndGroupSettingsChanging sends a single announcement. Loading works on the
// fields directly, in a separate object without sinks, and brings the result in through Set.
class CEditorViewSettingsImpl : public IEditorViewSettings,
                                public CNotifySourceImpl<INotifySource<IEditorViewSettingsNotification>> {
public:
    // The scale has to exist before Reset, because SetScale compares with it and copies into it.
    CEditorViewSettingsImpl() : scale(PelmUI::CreateScale(ST_Whole)) { Reset(); }
    ~CEditorViewSettingsImpl() override
    {
        // A group still open here is a fault in the caller. The exception is caught and turned
        // into a warning, since one leaving a destructor would end the program.
        if (groupDepth != 0) {
            try {
                POBJ_INTERNAL_ERROR();
            } catch (PObj::CException* e) {
                PObj::Warning(e);
                e->Delete();
            }
        }
    }
    CEditorViewSettingsImpl(const CEditorViewSettingsImpl&) = delete;
    CEditorViewSettingsImpl& operator=(const CEditorViewSettingsImpl&) = delete;

    // Groups nest. Only the outermost one clears the marks and remembers the flags; an inner group
    // that did so would lose changes already gathered.
    void BeginGroupSettingsChanging() override
    {
        if (groupDepth < 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (++groupDepth == 1) {
            settingsChangePending = false;
            modeChangePending = false;
            groupStartFlags = flags;
        }
    }
    // Needs a matching Begin. Inner groups only lower the depth. At the outermost end a mode
    // change takes precedence and is the only thing announced, even if other settings changed too;
    // a group without changes announces nothing.
    void EndGroupSettingsChanging() override
    {
        if (groupDepth <= 0) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (--groupDepth != 0)
            return;
        if (modeChangePending) {
            // The marks are cleared and the depth is back at 0 before the sinks are called, so a
            // sink may change settings or open a group of its own.
            modeChangePending = false;
            settingsChangePending = false;
            ForEachSink([](IEditorViewSettingsNotification* sink) { sink->NotifyEditorViewModeChanged(); });
        } else if (settingsChangePending) {
            settingsChangePending = false;
            // Compares the flags at both ends of the group: 6 at the start and 3 at the end give
            // 5. A flag switched and switched back is not in the result, and 0 is sent when only
            // other settings changed.
            const uint32_t changed = groupStartFlags ^ flags;
            ForEachSink([changed](IEditorViewSettingsNotification* sink) {
                sink->NotifyEditorViewSettingsChanged(changed);
            });
        }
    }

    TEditorViewMode GetEditorMode() const override { return mode; }
    // In a group, changing the mode and changing it back still counts as a mode change, because
    // only a mark is kept and not the starting mode.
    void SetEditorMode(TEditorViewMode value) override
    {
        if (mode == value)
            return;
        mode = value;
        modeChanged();
    }
    void SetEditorMessage(const PObj::CUnicodeString& message) override { setValue(editorMessage, message); }
    PObj::CUnicodeString GetEditorMessage() const override { return editorMessage; }

    uint32_t GetFlags() const override { return flags; }
    // Replaces the whole flag word; SetFlags and ClearFlags come through here as well. The sinks
    // are told which bits differ.
    void ApplyFlags(uint32_t value) override
    {
        if (flags == value)
            return;
        const uint32_t changed = flags ^ value;
        flags = value;
        settingsChanged(changed);
    }
    // With flags 5 and mask 3, setting gives 7 and clearing gives 4; bits outside the mask stay.
    void SetFlags(uint32_t mask, bool set) override { ApplyFlags(set ? flags | mask : flags & ~mask); }
    void ClearFlags(uint32_t mask) override { ApplyFlags(flags & ~mask); }

    int32_t GetDefaultTextFontSize() const override { return fontSize; }
    void SetDefaultTextFontSize(int32_t size) override { setValue(fontSize, size); }
    PObj::CUnicodeString GetDefaultTextFontName() const override { return fontName; }
    TFontFamily GetDefaultTextFontFamily() const override { return fontFamily; }
    // Name and family change together, so sinks get one announcement and never see a new name with
    // the old family.
    void SetDefaultTextFontNameAndFamily(const PObj::CUnicodeString& name, TFontFamily family) override
    {
        if (fontName == name && fontFamily == family)
            return;
        fontName = name;
        fontFamily = family;
        settingsChanged(0);
    }

    bool IsShowSpecials() const override { return showSpecials; }
    void SetShowSpecials(bool show) override { setValue(showSpecials, show); }
    bool IsShowUncertainSymbols() const override { return showUncertainSymbols; }
    void SetShowUncertainSymbols(bool show) override { setValue(showUncertainSymbols, show); }
    uint32_t GetUncertainColor() const override { return uncertainColor; }
    void SetUncertainColor(uint32_t color) override { setValue(uncertainColor, color); }
    uint32_t GetSearchedColorText() const override { return searchedColor; }
    void SetSearchedColorText(uint32_t color) override { setValue(searchedColor, color); }
    uint32_t GetErrorColor() const override { return errorColor; }
    void SetErrorColor(uint32_t color) override { setValue(errorColor, color); }
    bool IsShowCheckSpelling() const override { return showCheckSpelling; }
    void SetShowCheckSpelling(bool show) override { setValue(showCheckSpelling, show); }
    uint32_t GetBackgroundColor() const override { return backgroundColor; }
    void SetBackgroundColor(uint32_t color) override { setValue(backgroundColor, color); }

    // Hands out the settings' own scale, not a copy. Change it through SetScale, which checks the
    // value and tells the sinks.
    PObj::CPtr<IScale> GetScale() const override { return scale; }
    // The value is copied into the object held here, so the caller's scale can change later
    // without effect. It goes through CheckNormalScale before anything is stored.
    void SetScale(const IScale* other) override
    {
        if (other == nullptr) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (scale->IsEqual(other))
            return;
        CEditorViewScaleExpert::CheckNormalScale(other);
        scale->SetScale(other);
        settingsChanged(0);
    }

    bool HighlightHyperlinks() const override { return highlightHyperlinks; }
    void SetHighlightHyperlinks(bool highlight) override { setValue(highlightHyperlinks, highlight); }
    uint32_t GetHighlightHyperlinkColor() const override { return hyperlinkColor; }
    void SetHighlightHyperlinkColor(uint32_t color) override { setValue(hyperlinkColor, color); }

    bool HasPageBorder() const override { return pageBorder; }
    void SetHasPageBorder(bool border) override { setValue(pageBorder, border); }
    PObj::CSize GetWindowBorderSize() const override { return windowBorderSize; }
    void SetWindowBorderSize(const PObj::CSize& size) override { setSize(windowBorderSize, size); }
    PObj::CSize GetWindowTextIndent() const override { return windowTextIndent; }
    void SetWindowTextIndent(const PObj::CSize& indent) override { setSize(windowTextIndent, indent); }

    // The four colours are compared and stored as one setting, so a change of several of them is
    // announced once.
    void SetFrameColors(int32_t c1, int32_t c2, int32_t c3, int32_t c4) override
    {
        if (frameColors[0] == c1 && frameColors[1] == c2 && frameColors[2] == c3 && frameColors[3] == c4)
            return;
        frameColors[0] = c1;
        frameColors[1] = c2;
        frameColors[2] = c3;
        frameColors[3] = c4;
        settingsChanged(0);
    }
    void GetFrameColors(int32_t& c1, int32_t& c2, int32_t& c3, int32_t& c4) const override
    {
        c1 = frameColors[0];
        c2 = frameColors[1];
        c3 = frameColors[2];
        c4 = frameColors[3];
    }
    void SetTextBlockColor(uint32_t color) override { setValue(textBlockColor, color); }
    uint32_t GetTextBlockColor() const override { return textBlockColor; }
    void SetPictureBlockColor(uint32_t color) override { setValue(pictureBlockColor, color); }
    uint32_t GetPictureBlockColor() const override { return pictureBlockColor; }
    void GetHiddenItemDrawColors(uint32_t& color, uint8_t& frameWeight, uint8_t& fillWeight) const override
    {
        color = hiddenItemColor;
        frameWeight = hiddenItemWeights[0];
        fillWeight = hiddenItemWeights[1];
    }
    // Colour and both weights form one setting with one announcement, like the frame colours.
    void SetHiddenItemDrawColors(uint32_t color, uint8_t frameWeight, uint8_t fillWeight) override
    {
        if (hiddenItemColor == color && hiddenItemWeights[0] == frameWeight && hiddenItemWeights[1] == fillWeight)
            return;
        hiddenItemColor = color;
        hiddenItemWeights[0] = frameWeight;
        hiddenItemWeights[1] = fillWeight;
        settingsChanged(0);
    }

    bool IsInInsertMode() const override { return insertMode; }
    // The mode can only be flipped, not set, so Reset and Set must look at the current state
    // first. Each call is a change and is reported.
    void ReverseInsertMode() override
    {
        insertMode = !insertMode;
        settingsChanged(0);
    }
    void GetParagraphStyleHighlightColors(uint32_t& first, uint32_t& second) const override
    {
        first = paragraphStyleColors[0];
        second = paragraphStyleColors[1];
    }
    void SetParagraphStyleHighlightColors(uint32_t first, uint32_t second) override
    {
        if (paragraphStyleColors[0] == first && paragraphStyleColors[1] == second)
            return;
        paragraphStyleColors[0] = first;
        paragraphStyleColors[1] = second;
        settingsChanged(0);
    }
    bool IsInRedactionMode() const override { return redactionMode; }
    void ReverseRedactionMode() override
    {
        redactionMode = !redactionMode;
        settingsChanged(0);
    }
    void SetRedactionModeColor(uint32_t color) override { setValue(redactionColor, color); }
    uint32_t GetRedactionModeColor() const override { return redactionColor; }

    // Goes through the setters inside a group, so sinks hear of it once, and not at all if every
    // value was already the default. A field added to the class needs its default here; loading
    // relies on that for records that lack the field.
    void Reset() override
    {
        CGroup group(this);
        ApplyFlags(EVF_Default);
        SetEditorMode(EVM_ExactPage);
        SetEditorMessage(PObj::CUnicodeString());
        SetDefaultTextFontSize(12);
        SetDefaultTextFontNameAndFamily(L"Courier New", FF_Modern);
        SetShowSpecials(false);
        SetShowUncertainSymbols(true);
        SetUncertainColor(0xFFFF80);
        SetSearchedColorText(0xFF8000);
        SetErrorColor(0x8080FF);
        SetShowCheckSpelling(true);
        // The system colour is read at the moment of the reset, so the default depends on the
        // system's settings at that time.
        SetBackgroundColor(GetSysColor(5));
        SetScale(PelmUI::CreateScale(ST_Whole));
        SetHighlightHyperlinks(true);
        SetHighlightHyperlinkColor(GetSysColor(26));
        SetHasPageBorder(true);
        SetWindowBorderSize(PObj::CSize(5, 5));
        SetWindowTextIndent(PObj::CSize(5, 5));
        SetFrameColors(15, 18, 16, 21);
        SetPictureBlockColor(0x0000FF);
        SetTextBlockColor(0x008000);
        SetHiddenItemDrawColors(0xC8C8C8, 40, 40);
        // Flipped only when off; an unconditional call would turn the mode off in settings that
        // already have it on.
        if (!IsInInsertMode())
            ReverseInsertMode();
        SetParagraphStyleHighlightColors(0, 0);
        if (IsInRedactionMode())
            ReverseRedactionMode();
        SetRedactionModeColor(0);
    }

    // Uses only the interface's getters, so the source may be any implementation. The group turns
    // all the differences into one announcement, and a source with equal values causes none. A new
    // setting has to be added here too, or loading loses it, since Serialize ends with this copy.
    void Set(const IEditorViewSettings* other) override
    {
        if (other == nullptr) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CGroup group(this);
        ApplyFlags(other->GetFlags());
        SetEditorMode(other->GetEditorMode());
        SetEditorMessage(other->GetEditorMessage());
        SetDefaultTextFontSize(other->GetDefaultTextFontSize());
        SetDefaultTextFontNameAndFamily(other->GetDefaultTextFontName(), other->GetDefaultTextFontFamily());
        SetShowSpecials(other->IsShowSpecials());
        SetShowUncertainSymbols(other->IsShowUncertainSymbols());
        SetUncertainColor(other->GetUncertainColor());
        SetSearchedColorText(other->GetSearchedColorText());
        SetErrorColor(other->GetErrorColor());
        SetShowCheckSpelling(other->IsShowCheckSpelling());
        SetBackgroundColor(other->GetBackgroundColor());
        SetScale(other->GetScale());
        SetHighlightHyperlinks(other->HighlightHyperlinks());
        SetHighlightHyperlinkColor(other->GetHighlightHyperlinkColor());
        SetHasPageBorder(other->HasPageBorder());
        SetWindowBorderSize(other->GetWindowBorderSize());
        SetWindowTextIndent(other->GetWindowTextIndent());
        int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        other->GetFrameColors(c1, c2, c3, c4);
        SetFrameColors(c1, c2, c3, c4);
        SetPictureBlockColor(other->GetPictureBlockColor());
        SetTextBlockColor(other->GetTextBlockColor());
        uint32_t hiddenColor = 0;
        uint8_t frameWeight = 0, fillWeight = 0;
        other->GetHiddenItemDrawColors(hiddenColor, frameWeight, fillWeight);
        SetHiddenItemDrawColors(hiddenColor, frameWeight, fillWeight);
        if (IsInInsertMode() != other->IsInInsertMode())
            ReverseInsertMode();
        uint32_t first = 0, second = 0;
        other->GetParagraphStyleHighlightColors(first, second);
        SetParagraphStyleHighlightColors(first, second);
        if (IsInRedactionMode() != other->IsInRedactionMode())
            ReverseRedactionMode();
        SetRedactionModeColor(other->GetRedactionModeColor());
    }

    // A record is read whole into a fresh object and copied from there, so that a damaged record
    // leaves these settings as they were.
    void Serialize(PObj::CArchive& archive) override
    {
        // Storing changes nothing, so it can work on this object directly.
        if (archive.IsStoring()) {
            serializeRecord(archive);
            return;
        }
        // The fresh object has no sinks, so the steps of loading stay silent. If reading throws,
        // Set is not reached; otherwise it makes the one announcement to the sinks of this object.
        PObj::CPtr<CEditorViewSettingsImpl> loaded(new CEditorViewSettingsImpl);
        loaded->serializeRecord(archive);
        Set(loaded);
    }

private:
    // One routine for both directions: the order of the calls is the record's format, so fields
    // must not be moved. Storing is expected to run with the current version, and the branches for
    // old records treat it as a fault. Fields are written without the setters, so nothing is
    // announced for them.
    void serializeRecord(PObj::CArchive& archive)
    {
        const bool loading = archive.IsLoading();
        // A newer record is refused before anything changes.
        const int version = archive.SerializeVersion(currentVersion);
        // Supplies the values an older record does not contain: one of version 3 has no flags and
        // keeps EVF_Default.
        if (loading)
            Reset();
        // Old records hold a value here that is no longer used. It must still be read, or all
        // later fields would be taken from the wrong place.
        if (version < 5 && loading)
            archive.ReadSmallValue();
        archive.Serialize(showSpecials);
        archive.Serialize(showUncertainSymbols);
        // Read into the existing scale object. What it may hold is tested in two steps: its type
        // right below, its range in applyScaleRules.
        scale->Serialize(archive);
        // The editor shows percentages and the three fitting types only.
        if (loading && (scale->GetType() < ST_Normal || scale->GetType() > ST_Whole))
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
        // Another dropped value, read only to keep the position in the archive.
        if (version < 5 && loading) {
            int32_t legacy = 0;
            archive >> legacy;
        }
        archive.Serialize(uncertainColor);
        archive.Serialize(searchedColor);
        archive.Serialize(errorColor);
        if (version >= 1) {
            archive.Serialize(highlightHyperlinks);
            archive.Serialize(hyperlinkColor);
            archive.Serialize(fontSize);
        }
        // This one exists only in versions 2 to 4; a record of version 0, 1 or 5 does not have it.
        if (version >= 2 && version < 5 && loading) {
            bool legacy = false;
            archive >> legacy;
        }
        if (version >= 3) {
            archive.Serialize(pageBorder);
            serializeSize(archive, windowBorderSize);
            serializeSize(archive, windowTextIndent);
        }
        if (version >= 4)
            archive.Serialize(showCheckSpelling);
        if (version >= 5) {
            archive.Serialize(flags);
            archive.Serialize(backgroundColor);
        }
        if (version >= 6) {
            archive.Serialize(fontName);
            // serializeSmallValue returns the value it was given when storing, so the assignment
            // changes something only on loading.
            fontFamily = static_cast<TFontFamily>(serializeSmallValue(archive, fontFamily));
        }
        if (version >= 7)
            for (int32_t& color : frameColors)
                color = serializeSmallValue(archive, color);
        if (version >= 8) {
            // The number is tested before the cast, so a damaged record cannot leave a mode
            // outside the enumeration.
            const int stored = serializeSmallValue(archive, mode);
            if (stored < EVM_Message || stored > EVM_ExactPage)
                PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
            mode = static_cast<TEditorViewMode>(stored);
        }
        if (version >= 9) {
            archive.Serialize(textBlockColor);
            archive.Serialize(pictureBlockColor);
            archive.Serialize(hiddenItemColor);
            archive.Serialize(hiddenItemWeights[0]);
            archive.Serialize(hiddenItemWeights[1]);
        }
        // Comes after the flags and the mode have been read, because the rules ask whether the
        // view keeps to the page layout. It reads nothing from the archive itself.
        applyScaleRules(archive, version, loading);
        if (version >= 13)
            archive.Serialize(insertMode);
        if (version >= 15) {
            archive.Serialize(paragraphStyleColors[0]);
            // A text the record once carried: always written empty, dropped on reading.
            PObj::CUnicodeString unused;
            archive.Serialize(unused);
        }
        if (version >= 16) {
            archive.Serialize(redactionMode);
            archive.Serialize(redactionColor);
        }
        // The message arrived with version 17. Older records get an empty one, and storing without
        // it is a fault.
        if (version >= 17)
            archive.Serialize(editorMessage);
        else if (loading)
            editorMessage.Empty();
        else
            POBJ_INTERNAL_ERROR();
        // The stored value is overruled for these versions: a version 12 record with highlighting
        // off loads with it on, while one of version 7 keeps its own value.
        if (version >= 8 && version < 18)
            highlightHyperlinks = true;
        // The second colour came four versions after the first, so it stands at the end of the
        // record and not beside it. Versions 15 to 18 keep the 0 from Reset.
        if (version >= 19)
            archive.Serialize(paragraphStyleColors[1]);
    }

    // Opens a change group for its lifetime.
    class CGroup {
    public:
        // Begin and End stay paired even when a setter throws, so the depth returns to its former
        // value and the changes made so far are still announced.
        explicit CGroup(CEditorViewSettingsImpl* owner) : settings(owner) { settings->BeginGroupSettingsChanging(); }
        ~CGroup() { settings->EndGroupSettingsChanging(); }
        // A copy would end the group a second time.
        CGroup(const CGroup&) = delete;
        CGroup& operator=(const CGroup&) = delete;

    private:
        // Not owned: the settings must outlive the group.
        CEditorViewSettingsImpl* settings;
    };

    // The common path of the settings held in one field. An equal value returns early, so sinks
    // are not bothered and no mark is left in the group. The value is stored before the
    // announcement, so a sink that asks for it gets the new one.
    template <typename T>
    void setValue(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        settingsChanged(0);
    }
    // The same steps as setValue, with the two sides compared one by one.
    void setSize(PObj::CSize& field, const PObj::CSize& value)
    {
        if (field.cx == value.cx && field.cy == value.cy)
            return;
        field = value;
        settingsChanged(0);
    }
    // The argument holds the flag bits that changed, or 0 for any other setting. Inside a group it
    // is ignored, because the end of the group works out the bits from the flags saved at its
    // start.
    void settingsChanged(uint32_t changedFlags)
    {
        if (groupDepth > 0) {
            settingsChangePending = true;
            return;
        }
        ForEachSink([changedFlags](IEditorViewSettingsNotification* sink) {
            sink->NotifyEditorViewSettingsChanged(changedFlags);
        });
    }
    // The counterpart for the mode: immediate outside a group, a mark inside one.
    void modeChanged()
    {
        if (groupDepth > 0) {
            modeChangePending = true;
            return;
        }
        ForEachSink([](IEditorViewSettingsNotification* sink) { sink->NotifyEditorViewModeChanged(); });
    }

    // Returns the value that holds after the call, the one read or the one written, so a caller
    // can assign it back in both directions.
    static int serializeSmallValue(PObj::CArchive& archive, int value)
    {
        if (archive.IsLoading())
            return archive.ReadSmallValue();
        archive.WriteSmallValue(value);
        return value;
    }
    static void serializeSize(PObj::CArchive& archive, PObj::CSize& size)
    {
        // A reference to the base structure, not a copy, so what is read lands in the caller's
        // size.
        tagSIZE& plain = size;
        archive.Serialize(plain);
    }

    // The scale rules of the record's versions.
    void applyScaleRules(PObj::CArchive& archive, int version, bool loading)
    {
        // Old scales are repaired, newer ones refused. In a view without page layout, a version 10
        // record has a fitting scale turned into a percentage, while version 11 is refused for it.
        // A percentage outside the range is still corrected in version 11 and refused from version
        // 12 on.
        if (version < 11) {
            if (!loading) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            // Before version 11 the scale could be a fitting type in the flowing-text view.
            if (!IsKeepingToPageLayout()) {
                // Sets the scale anew from its number alone, dropping the fitting type. That
                // number may lie outside the editor's range, hence the normalizing that follows.
                scale->SetScale(scale->GetValue());
                CEditorViewScaleExpert::StaticNormalizeScale(scale);
            }
        } else if (!IsKeepingToPageLayout() && scale->GetType() != ST_Normal) {
            // A fitting scale needs the page layout: refused in a record, a fault when storing.
            if (loading)
                PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (version < 12) {
            if (!loading) {
                POBJ_INTERNAL_ERROR();
                return;
            }
            // Older records may hold a percentage of 0 (or one outside the editor's range).
            CEditorViewScaleExpert::StaticNormalizeScale(scale);
        } else if (!loading) {
            // When storing, the scale is checked too, so that a record is not written which
            // loading would then refuse.
            CEditorViewScaleExpert::CheckNormalScale(scale);
        } else if (!CEditorViewScaleExpert::IsNormalScale(scale)) {
            // The settings could never have held it.
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
        }
    }

    // The starting values below only give the setters something defined to compare with; the
    // constructor's Reset puts in the real defaults, such as 12 for a font size of 0.
    uint32_t flags = 0;
    TEditorViewMode mode = EVM_Message;
    int32_t fontSize = 0;
    PObj::CUnicodeString fontName;
    TFontFamily fontFamily = FF_Roman;
    bool showSpecials = false;
    bool showUncertainSymbols = false;
    uint32_t uncertainColor = 0;
    uint32_t searchedColor = 0;
    uint32_t errorColor = 0;
    bool showCheckSpelling = false;
    uint32_t backgroundColor = 0;
    // Created by the constructor and never replaced, only given new values. The other methods use
    // it without a null test.
    PObj::CPtr<IScale> scale;
    bool highlightHyperlinks = false;
    uint32_t hyperlinkColor = 0;
    bool pageBorder = false;
    PObj::CSize windowBorderSize;
    PObj::CSize windowTextIndent;
    int32_t frameColors[4] = {0, 0, 0, 0};
    uint32_t textBlockColor = 0;
    uint32_t pictureBlockColor = 0;
    uint32_t hiddenItemColor = 0;
    // The frame weight comes first, then the fill weight; the record stores them in the same
    // order.
    uint8_t hiddenItemWeights[2] = {0, 0};
    bool insertMode = false;
    // The two are stored apart in the record, the first since version 15 and the second since
    // version 19.
    uint32_t paragraphStyleColors[2] = {0, 0};
    bool redactionMode = false;
    uint32_t redactionColor = 0;
    PObj::CUnicodeString editorMessage;

    // Change groups (not archived, not copied).
    int32_t groupDepth = 0;
    // Has a meaning only while a group is open, and is cleared when the outermost one begins.
    bool settingsChangePending = false;
    // The flags as they were when the outermost group began; its end compares them with the
    // current ones.
    uint32_t groupStartFlags = 0;
    // Outranks settingsChangePending: if both are set, only the mode change is announced.
    bool modeChangePending = false;
};

// Registers the class under this name. The class itself is hidden in the unnamed namespace, so
// other code creates it by the name, which therefore has to stay the same.
PObj::CClassRegistrar<CEditorViewSettingsImpl> registrarEditorViewSettings(L"PelmUI.EditorViewSettings");

}  // namespace
