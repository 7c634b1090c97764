// The editor view settings: defaults, announcements of the setters and change groups, and the archive
// of every record version.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObjTesting.h"
#include "PelmUI/ClassNames.h"
#include "PelmUI/EditorViewSettings.h"
#include "PelmUITesting.h"
#include "Wemu/Gdi.h"

namespace {

using PelmUITesting::AppendU32;
using PelmUITesting::Bytes;

// The program uses the library through its interfaces only, so the library is loaded by name.
PObj::CPtr<IEditorViewSettings> newSettings()
{
    // A static local is initialised once, so the classes are registered on the first call in the
    // process, whichever test makes it. The lambda returns true only to give the variable a value.
    static const bool registered = [] {
        PelmUI::RegisterPelmUIClasses();
        return true;
    }();
    EXPECT_TRUE(registered);
    return PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
}

// Records the announcements: "flags:<hex>" or "mode".
class CRecordingSink : public IEditorViewSettingsNotification {
public:
    // The settings must offer the notification source interface, which the cast checks. Only a
    // bare pointer is kept, so the settings have to outlive the sink: declare the sink after them.
    explicit CRecordingSink(IEditorViewSettings* settings)
        : source(PObj::CheckCast<INotifySource<IEditorViewSettingsNotification>>(settings))
    {
        source->Advise(this, 0);
    }
    ~CRecordingSink() { source->Unadvise(this); }
    // A copy would never be advised, yet its destructor would call Unadvise, so copying is ruled
    // out.
    CRecordingSink(const CRecordingSink&) = delete;
    CRecordingSink& operator=(const CRecordingSink&) = delete;

    void NotifyEditorViewSettingsChanged(uint32_t changedFlags) override
    {
        char text[32];
        // Upper-case hexadecimal without a prefix: bits 0x10 and 0x8 together give "flags:18".
        // "flags:0" means that something other than the flags changed.
        snprintf(text, sizeof(text), "flags:%X", changedFlags);
        Calls.push_back(text);
    }
    void NotifyEditorViewModeChanged() override { Calls.push_back("mode"); }

    std::vector<std::string> Calls;

private:
    INotifySource<IEditorViewSettingsNotification>* source;
};

// The values of one record, written in the stream order of its version.
struct CRecord {
    // The initial values are those of a new settings object in the current version. A test changes
    // a few fields and takes the bytes.
    int version = 19;
    bool showSpecials = false;
    bool showUncertain = true;
    int scaleType = ST_Whole;
    int scaleValue = 0;
    uint32_t uncertain = 0xFFFF80, searched = 0xFF8000, error = 0x8080FF;
    bool highlight = true;
    // Taken from the system, as the expected defaults are, so the comparison does not depend on
    // the colours of the machine.
    uint32_t hyperlinkColor = GetSysColor(26);
    int fontSize = 12;
    bool pageBorder = true;
    int border[2] = {5, 5};
    int indent[2] = {5, 5};
    bool checkSpelling = true;
    uint32_t flags = 0xF77;
    uint32_t background = GetSysColor(5);
    std::wstring fontName = L"Courier New";
    int family = 2;
    int frame[4] = {15, 18, 16, 21};
    int mode = 2;
    uint32_t textBlock = 0x008000, pictureBlock = 0x0000FF, hidden = 0xC8C8C8;
    uint8_t weights[2] = {40, 40};
    bool insert = true;
    uint32_t style1 = 0;
    bool redaction = false;
    uint32_t redactionColor = 0;
    std::wstring message;
    uint32_t style2 = 0;

    // Builds the record by hand, so the archive is checked against a layout written down
    // separately. The version comes first, and each later group is written only from the version
    // that brought it in. Fields set for a version that lacks them are silently left out.
    Bytes bytes() const
    {
        Bytes b;
        // Writes one byte, the low eight bits. Numbers stored in four bytes go through u32
        // instead.
        auto small = [&](int v) { b.push_back(static_cast<unsigned char>(v)); };
        auto flag = [&](bool v) { b.push_back(v ? 1 : 0); };
        auto u32 = [&](uint32_t v) { AppendU32(b, v); };
        auto text = [&](const std::wstring& s) { b = concatText(b, s); };
        small(version);
        if (version < 5)
            small(3);  // legacy
        flag(showSpecials);
        flag(showUncertain);
        // With the version and the two flags before it and the scale type after it, this byte
        // completes the first five bytes of a current record. The damaged record "cut in the
        // scale" ends there, before the scale's value.
        small(0);
        small(scaleType);
        u32(static_cast<uint32_t>(scaleValue));
        if (version < 5)
            u32(77);  // legacy
        u32(uncertain);
        u32(searched);
        u32(error);
        if (version >= 1) {
            flag(highlight);
            u32(hyperlinkColor);
            u32(static_cast<uint32_t>(fontSize));
        }
        // This flag exists only in versions 2 to 4, so both limits are needed; from version 5 the
        // reader must not expect it.
        if (version >= 2 && version < 5)
            flag(true);  // legacy
        if (version >= 3) {
            flag(pageBorder);
            for (int v : border)
                u32(static_cast<uint32_t>(v));
            for (int v : indent)
                u32(static_cast<uint32_t>(v));
        }
        if (version >= 4)
            flag(checkSpelling);
        if (version >= 5) {
            u32(flags);
            u32(background);
        }
        if (version >= 6) {
            text(fontName);
            small(family);
        }
        if (version >= 7)
            for (int v : frame)
                small(v);
        if (version >= 8)
            small(mode);
        if (version >= 9) {
            u32(textBlock);
            u32(pictureBlock);
            u32(hidden);
            b.push_back(weights[0]);
            b.push_back(weights[1]);
        }
        if (version >= 13)
            flag(insert);
        // The first style colour arrived in version 15 and the second only in version 19, so the
        // pair is split: the second one closes the record.
        if (version >= 15) {
            u32(style1);
            text(L"");
        }
        if (version >= 16) {
            flag(redaction);
            u32(redactionColor);
        }
        if (version >= 17)
            text(message);
        if (version >= 19)
            u32(style2);
        return b;
    }

    // A string as the archive writes it: taken from the archive itself.
    static Bytes concatText(Bytes b, const std::wstring& s)
    {
        // The text goes through a real archive, so this code need not know how strings are
        // encoded. These records therefore check where a string stands, not its encoding.
        PObjTesting::CArchiveFolder folder;
        Bytes t = folder.Store([&](PObj::CArchive& archive) { archive << PObj::CUnicodeString(s.c_str()); });
        b.insert(b.end(), t.begin(), t.end());
        return b;
    }
};

TEST(EditorViewSettingsTest, ANewObjectHoldsTheDefaults)
{
    PObj::CPtr<IEditorViewSettings> s = newSettings();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetFlags(), 0xF77u);
    EXPECT_TRUE(s->IsKeepingToPageLayout());
    EXPECT_EQ(s->GetEditorMode(), EVM_ExactPage);
    EXPECT_EQ(PObjTesting::W(s->GetDefaultTextFontName()), L"Courier New");
    EXPECT_EQ(s->GetDefaultTextFontSize(), 12);
    EXPECT_EQ(s->GetDefaultTextFontFamily(), FF_Modern);
    EXPECT_TRUE(s->IsInInsertMode());
    EXPECT_FALSE(s->IsInRedactionMode());
    EXPECT_EQ(s->GetScale()->GetType(), ST_Whole);
    EXPECT_EQ(s->GetBackgroundColor(), GetSysColor(5));
    EXPECT_EQ(s->GetHighlightHyperlinkColor(), GetSysColor(26));
    // The variables start at 0, so the values 15, 18, 16 and 21 can only come from the call.
    int32_t c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    s->GetFrameColors(c1, c2, c3, c4);
    EXPECT_EQ((std::vector<int>{c1, c2, c3, c4}), (std::vector<int>{15, 18, 16, 21}));
    uint32_t hidden = 0;
    uint8_t w1 = 0, w2 = 0;
    s->GetHiddenItemDrawColors(hidden, w1, w2);
    EXPECT_EQ(hidden, 0xC8C8C8u);
    EXPECT_EQ(w1, 40);
    EXPECT_EQ(w2, 40);
    EXPECT_EQ(s->GetWindowBorderSize(), PObj::CSize(5, 5));
    EXPECT_TRUE(s->GetEditorMessage().IsEmpty());

    // Reset brings back every default with one announcement.
    s->ClearFlags(0x1);
    s->SetEditorMode(EVM_Message);
    s->SetErrorColor(1);
    s->ReverseRedactionMode();
    // The sink is attached after the settings have been moved off their defaults, so it records
    // what Reset does and nothing before.
    CRecordingSink sink(s);
    s->Reset();
    // Flags, mode, a colour and the redaction mode all go back, yet only the mode is announced,
    // because a mode change stands for the whole group.
    EXPECT_EQ(sink.Calls, std::vector<std::string>{"mode"});
    PObj::CPtr<IEditorViewSettings> fresh = newSettings();
    // Comparing the stored forms covers every archived setting, including those with no getter
    // check here.
    EXPECT_TRUE(PObj::IsEqualBySerialization(s, fresh));
    EXPECT_FALSE(s->IsInRedactionMode());
}

TEST(EditorViewSettingsTest, SettersAnnounceOnlyChanges)
{
    PObj::CPtr<IScale> percent = PelmUI::CreateScale(ST_Normal, 150);
    // An empty list means that the setter must stay silent because the value is already there. For
    // flags the announcement holds only the bits that differ: ApplyFlags takes 0xF77 to 0xF6F,
    // where 0x10 goes and 0x8 comes, hence 18. ClearFlags(0x1001) reports 1, since 0x1000 was not
    // set. Changes outside the flags give "flags:0", and a mode change gives "mode".
    struct Case {
        const char* name;
        std::function<void(IEditorViewSettings*)> change;
        std::vector<std::string> calls;
    } cases[] = {
        {"same colour", [](IEditorViewSettings* s) { s->SetErrorColor(0x8080FF); }, {}},
        {"other colour", [](IEditorViewSettings* s) { s->SetErrorColor(0x123456); }, {"flags:0"}},
        {"clear 0x10", [](IEditorViewSettings* s) { s->SetFlags(0x10, false); }, {"flags:10"}},
        {"set present bits", [](IEditorViewSettings* s) { s->SetFlags(0x11, true); }, {}},
        {"apply flags", [](IEditorViewSettings* s) { s->ApplyFlags(0xF67 | 0x8); }, {"flags:18"}},
        {"clear flags", [](IEditorViewSettings* s) { s->ClearFlags(0x1001); }, {"flags:1"}},
        {"mode", [](IEditorViewSettings* s) { s->SetEditorMode(EVM_Message); }, {"mode"}},
        {"same mode", [](IEditorViewSettings* s) { s->SetEditorMode(EVM_ExactPage); }, {}},
        {"same font", [](IEditorViewSettings* s) { s->SetDefaultTextFontNameAndFamily(L"Courier New", FF_Modern); }, {}},
        {"family only", [](IEditorViewSettings* s) { s->SetDefaultTextFontNameAndFamily(L"Courier New", FF_Roman); },
         {"flags:0"}},
        {"same size", [](IEditorViewSettings* s) { s->SetWindowBorderSize(PObj::CSize(5, 5)); }, {}},
        {"size height", [](IEditorViewSettings* s) { s->SetWindowTextIndent(PObj::CSize(5, 6)); }, {"flags:0"}},
        {"same frame", [](IEditorViewSettings* s) { s->SetFrameColors(15, 18, 16, 21); }, {}},
        {"last frame", [](IEditorViewSettings* s) { s->SetFrameColors(15, 18, 16, 22); }, {"flags:0"}},
        {"same hidden", [](IEditorViewSettings* s) { s->SetHiddenItemDrawColors(0xC8C8C8, 40, 40); }, {}},
        {"hidden weight", [](IEditorViewSettings* s) { s->SetHiddenItemDrawColors(0xC8C8C8, 40, 41); }, {"flags:0"}},
        {"same style", [](IEditorViewSettings* s) { s->SetParagraphStyleHighlightColors(0, 0); }, {}},
        {"second style", [](IEditorViewSettings* s) { s->SetParagraphStyleHighlightColors(0, 1); }, {"flags:0"}},
        {"same message", [](IEditorViewSettings* s) { s->SetEditorMessage(L""); }, {}},
        {"message", [](IEditorViewSettings* s) { s->SetEditorMessage(L"No page"); }, {"flags:0"}},
        {"insert mode", [](IEditorViewSettings* s) { s->ReverseInsertMode(); }, {"flags:0"}},
        {"redaction mode", [](IEditorViewSettings* s) { s->ReverseRedactionMode(); }, {"flags:0"}},
        {"equal scale", [](IEditorViewSettings* s) { s->SetScale(PelmUI::CreateScale(ST_Whole)); }, {}},
        {"percent scale", [&](IEditorViewSettings* s) { s->SetScale(percent); }, {"flags:0"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a new object, so no change carries over to the next. The sink
        // comes second and is thus destroyed first, while the settings still exist.
        PObj::CPtr<IEditorViewSettings> s = newSettings();
        CRecordingSink sink(s);
        c.change(s);
        EXPECT_EQ(sink.Calls, c.calls) << c.name;
    }
}

TEST(EditorViewSettingsTest, TheSettingsKeepACopyOfTheScaleInTheEditorsRange)
{
    PObj::CPtr<IEditorViewSettings> s = newSettings();
    PObj::CPtr<IScale> given = PelmUI::CreateScale(ST_Normal, 800);
    s->SetScale(given);
    // Changes the caller's scale after it was handed over. The settings must still say 800, which
    // holds only if they keep a copy.
    given->SetScale(300);
    EXPECT_EQ(s->GetScale()->GetValue(), 800);
    EXPECT_NE(s->GetScale().Ptr(), given.Ptr());
    // 4 and 801 lie just outside the accepted range of 5 to 800. A refused value must change
    // nothing and announce nothing, hence the new sink on each turn.
    for (int outside : {4, 801, 0}) {
        CRecordingSink sink(s);
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { s->SetScale(PelmUI::CreateScale(ST_Normal, outside)); }))
            << outside;
        EXPECT_EQ(s->GetScale()->GetValue(), 800) << outside;
        EXPECT_TRUE(sink.Calls.empty()) << outside;
    }
    // The lower limit itself is accepted, as 800 was above.
    s->SetScale(PelmUI::CreateScale(ST_Normal, 5));
    EXPECT_EQ(s->GetScale()->GetValue(), 5);
    // One image pixel per screen pixel is no scale for a page of text: the editor could not show it.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { s->SetScale(PelmUI::CreateScale(ST_PixelToPixel)); }));
    EXPECT_EQ(s->GetScale()->GetType(), ST_Normal);
    // A fitting type is accepted here because the settings still keep to the page layout by
    // default.
    s->SetScale(PelmUI::CreateScale(ST_Height));
    EXPECT_EQ(s->GetScale()->GetType(), ST_Height);
}

TEST(EditorViewSettingsTest, AGroupAnnouncesOnceWhenTheOutermostCloses)
{
    PObj::CPtr<IEditorViewSettings> s = newSettings();
    CRecordingSink sink(s);
    s->BeginGroupSettingsChanging();
    // Takes 0x10 out of 0xF77, the only flag that will differ when the group ends.
    s->ApplyFlags(0xF67);
    s->BeginGroupSettingsChanging();
    s->SetUncertainColor(1);
    s->SetFlags(0x8, true);
    s->SetFlags(0x8, false);  // back again: the flags compare with the group's start
    // Closes only the inner group. The outer one is still open, so nothing may be announced yet.
    s->EndGroupSettingsChanging();
    EXPECT_TRUE(sink.Calls.empty());
    s->EndGroupSettingsChanging();
    // The colour changed too, but it adds no bit, so one call covers both changes.
    EXPECT_EQ(sink.Calls, std::vector<std::string>{"flags:10"});

    // A mode change swallows the rest of its group.
    sink.Calls.clear();
    s->BeginGroupSettingsChanging();
    // Puts 0x10 back, which alone would give "flags:10". The mode change on the next line replaces
    // that announcement.
    s->ApplyFlags(0xF77);
    s->SetEditorMode(EVM_PageStructure);
    s->SetSearchedColorText(2);
    s->EndGroupSettingsChanging();
    EXPECT_EQ(sink.Calls, std::vector<std::string>{"mode"});

    // Nothing changed: nothing announced.
    sink.Calls.clear();
    s->BeginGroupSettingsChanging();
    // The colour is already 2 from the previous group, so this group ends without any difference.
    s->SetSearchedColorText(2);
    s->EndGroupSettingsChanging();
    EXPECT_TRUE(sink.Calls.empty());
    // Begin and End must be paired: an End with no open group is an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { s->EndGroupSettingsChanging(); }));

    // Set copies every setting as one group.
    PObj::CPtr<IEditorViewSettings> other = newSettings();
    // Four settings differ from the defaults, but just one of them is a flag, so the copy
    // announces 0x10 alone, once.
    other->SetFlags(0x10, false);
    other->SetErrorColor(3);
    other->ReverseInsertMode();
    other->SetScale(PelmUI::CreateScale(ST_Normal, 120));
    PObj::CPtr<IEditorViewSettings> copy = newSettings();
    CRecordingSink copySink(copy);
    copy->Set(other);
    EXPECT_EQ(copySink.Calls, std::vector<std::string>{"flags:10"});
    // The announcement names only the flag; this comparison shows that the colour, the insert mode
    // and the scale were copied as well.
    EXPECT_TRUE(PObj::IsEqualBySerialization(copy, other));
    EXPECT_FALSE(copy->IsInInsertMode());
}

// Collects the warnings shown.
class CWarningCounter : public PObj::CMessageHandler {
public:
    void ShowWarning(PObj::CException*) override { Count++; }
    int Count = 0;
};

TEST(EditorViewSettingsTest, DestroyingWithAnOpenGroupWarns)
{
    CWarningCounter counter;
    // Routes warnings to the counter for the rest of the test. The counter is declared first so
    // that it outlives the switcher.
    PObj::CMessageHandlerSwitcher switcher(&counter);
    {
        PObj::CPtr<IEditorViewSettings> s = newSettings();
        // The group is left open on purpose: the closing brace releases the only reference, and
        // the destructor has to warn.
        s->BeginGroupSettingsChanging();
    }
    EXPECT_EQ(counter.Count, 1);
    // The temporary is created and destroyed at once with no group open, so the count must not
    // move.
    newSettings();
    EXPECT_EQ(counter.Count, 1);
}

TEST(EditorViewSettingsTest, TheArchiveIsVersionNineteenAndReadsBackEqual)
{
    PObj::CPtr<IEditorViewSettings> s = newSettings();
    CRecord defaults;
    // Comparing all bytes pins the version number, the order and width of the fields and each
    // default at once. Any change to the stored layout fails here and needs a new version in
    // CRecord.
    EXPECT_EQ(PelmUITesting::StoreObject(s), defaults.bytes());

    // Bit 0x80 is not in the default 0xF77. The calls below likewise move many settings off their
    // defaults, so a field that is not stored or not loaded can show.
    s->SetFlags(0x80, true);
    s->SetEditorMode(EVM_PageStructure);
    s->SetEditorMessage(L"Wait");
    s->SetDefaultTextFontNameAndFamily(L"Arial", FF_Roman);
    s->SetScale(PelmUI::CreateScale(ST_Normal, 250));
    s->SetHighlightHyperlinks(false);
    s->SetWindowTextIndent(PObj::CSize(3, 4));
    s->SetFrameColors(1, 2, 3, 300);
    s->SetHiddenItemDrawColors(7, 8, 9);
    s->ReverseInsertMode();
    s->SetParagraphStyleHighlightColors(10, 11);
    s->ReverseRedactionMode();
    s->SetRedactionModeColor(12);
    const Bytes stored = PelmUITesting::StoreObject(s);
    PObj::CPtr<IEditorViewSettings> loaded = newSettings();
    PelmUITesting::LoadObject(loaded, stored);
    // Storing the loaded object again must give the same bytes, which finds a field that was read
    // into the wrong place or skipped. The getters below then check some values directly.
    EXPECT_EQ(PelmUITesting::StoreObject(loaded), stored);
    EXPECT_EQ(PObjTesting::W(loaded->GetEditorMessage()), L"Wait");
    EXPECT_FALSE(loaded->HighlightHyperlinks());
    uint32_t first = 0, second = 0;
    loaded->GetParagraphStyleHighlightColors(first, second);
    // The second style colour is the last field of the record, so a correct value also shows that
    // everything before it was read with the right length.
    EXPECT_EQ(second, 11u);
    EXPECT_EQ(loaded->GetScale()->GetValue(), 250);

    // A newer record is refused and the values stay.
    Bytes newer = stored;
    // Byte 0 holds the version; 20 is one above the version written today.
    newer[0] = 20;
    PObj::CPtr<IEditorViewSettings> kept = newSettings();
    // A value that is not the default, so that both a partial load and a reset to the defaults
    // would be noticed.
    kept->SetErrorColor(0x42);
    EXPECT_EQ(PelmUITesting::LoadError(kept, newer), L"ERR_BAD_ARCHIVE_VERSION");
    EXPECT_EQ(kept->GetErrorColor(), 0x42u);
}

TEST(EditorViewSettingsTest, OlderRecordsKeepTheDefaultsOfMissingFields)
{
    CRecord v4;
    // The last version that still has the legacy fields 3, 77 and true. They must be read past
    // without shifting the fields after them. Flags, font, frame and all later fields are not in
    // the bytes at all.
    v4.version = 4;
    v4.showSpecials = true;
    v4.scaleType = ST_Whole;
    v4.scaleValue = 0;
    v4.error = 0x010203;
    v4.highlight = false;
    v4.fontSize = 9;
    v4.indent[1] = 8;
    v4.checkSpelling = false;
    PObj::CPtr<IEditorViewSettings> s = newSettings();
    // The message and the cleared flags must not survive the load: a field missing from the record
    // takes its default, not the value the object had before.
    s->SetEditorMessage(L"Old");
    s->ClearFlags(0xFFF);
    PelmUITesting::LoadObject(s, v4.bytes());
    // The flags were 0 just before the load, so 0xF77 comes from the defaults.
    EXPECT_EQ(s->GetFlags(), 0xF77u);
    EXPECT_EQ(s->GetBackgroundColor(), GetSysColor(5));
    EXPECT_EQ(PObjTesting::W(s->GetDefaultTextFontName()), L"Courier New");
    EXPECT_TRUE(s->IsShowSpecials());
    EXPECT_EQ(s->GetErrorColor(), 0x010203u);
    EXPECT_EQ(s->GetDefaultTextFontSize(), 9);
    EXPECT_EQ(s->GetWindowTextIndent(), PObj::CSize(5, 8));
    EXPECT_FALSE(s->IsShowCheckSpelling());
    EXPECT_FALSE(s->HighlightHyperlinks());
    EXPECT_TRUE(s->GetEditorMessage().IsEmpty());
    // Keeping to the page layout leaves the scale as stored.
    EXPECT_EQ(s->GetScale()->GetType(), ST_Whole);

    struct Case {
        int version;
        uint32_t flags;
        // The stored flag and the expected one differ only in the version 10 rows, where a stored
        // false is read as true. Versions 7 and 18 lie outside that span and keep false.
        bool storedHighlight;
        bool highlight;
        TScaleType type;
        // In the first row, ST_Whole with value 0 and no flags turns into a percentage. Since 0 is
        // below the range, it is raised to 5.
        int value;
    } cases[] = {
        {10, 0x0, false, true, ST_Normal, 5},      // a fitting type becomes a percentage, clamped
        {10, 0xF77, false, true, ST_Whole, 0},     // layout kept: the scale stays
        {7, 0xF77, false, false, ST_Whole, 0},     // before version 8 the hyperlink flag is read as is
        {18, 0xF77, false, false, ST_Whole, 0},    // from version 18 likewise
        {16, 0xF77, true, true, ST_Whole, 0},
    };
    for (const Case& c : cases) {
        CRecord r;
        r.version = c.version;
        r.flags = c.flags;
        r.highlight = c.storedHighlight;
        r.scaleType = ST_Whole;
        r.scaleValue = 0;
        // The text is written only from version 17, so of these cases only version 18 can load it.
        // The others must end with an empty message, and "Before" must be gone as well.
        r.message = L"Lost";
        PObj::CPtr<IEditorViewSettings> loaded = newSettings();
        loaded->SetEditorMessage(L"Before");
        PelmUITesting::LoadObject(loaded, r.bytes());
        EXPECT_EQ(loaded->HighlightHyperlinks(), c.highlight) << c.version;
        EXPECT_EQ(loaded->GetScale()->GetType(), c.type) << c.version;
        EXPECT_EQ(loaded->GetScale()->GetValue(), c.value) << c.version;
        EXPECT_EQ(loaded->GetFlags(), c.flags) << c.version;
        if (c.version < 17)
            EXPECT_TRUE(loaded->GetEditorMessage().IsEmpty()) << c.version;
        else
            EXPECT_EQ(PObjTesting::W(loaded->GetEditorMessage()), L"Lost") << c.version;
    }

    // From version 11 a flowing-text view must have a percent scale.
    CRecord fitting;
    // Version 10 with the same flags and scale was converted above; one version later the same
    // combination is refused.
    fitting.version = 11;
    fitting.flags = 0;
    PObj::CPtr<IEditorViewSettings> refused = newSettings();
    EXPECT_EQ(PelmUITesting::LoadError(refused, fitting.bytes()), L"ERR_BAD_ARCHIVE");
}

// What loading raised: the check error's id, "end of file" when the data ended early, "" when nothing.
std::wstring damageOf(IEditorViewSettings* settings, const Bytes& bytes)
{
    // A failed check comes back from LoadError as its id, but data that ends early arrives as a
    // file exception, which is caught here and turned into text so that one table can hold both.
    try {
        return PelmUITesting::LoadError(settings, bytes);
    } catch (PObj::CFileException* e) {
        // The type is read before Delete, because the exception is thrown by pointer and is gone
        // after that call.
        const bool end = e->ErrorType() == PObj::CFileException::endOfFile;
        e->Delete();
        return end ? L"end of file" : L"file error";
    }
}

TEST(EditorViewSettingsTest, ADamagedRecordIsRefusedAndTheSettingsStayAsTheyWere)
{
    const Bytes whole = CRecord().bytes();
    // Each bad record is a valid current one with only the named fields changed, so a refusal can
    // be traced to that change.
    auto record = [](auto change) {
        CRecord r;
        change(r);
        return r.bytes();
    };
    // Some cases cut the bytes, others hold one value out of range. Modes run from 0 to 2, so 3 is
    // the first bad one; 801 and 0 lie outside the percentages 5 to 800. The cut in the last
    // colour drops one of its four bytes, so every field before it has already been read when the
    // load fails.
    struct Case {
        const char* name;
        Bytes bytes;
        const wchar_t* error;
    } cases[] = {
        {"cut in the scale", Bytes(whole.begin(), whole.begin() + 5), L"end of file"},
        {"cut before the message", Bytes(whole.begin(), whole.end() - 8), L"end of file"},
        {"cut in the last colour", Bytes(whole.begin(), whole.end() - 1), L"end of file"},
        {"newer version", record([](CRecord& r) { r.version = 20; }), L"ERR_BAD_ARCHIVE_VERSION"},
        {"editor mode 3", record([](CRecord& r) { r.mode = 3; }), L"ERR_BAD_ARCHIVE"},
        {"editor mode 200", record([](CRecord& r) { r.mode = 200; }), L"ERR_BAD_ARCHIVE"},
        {"pixel scale", record([](CRecord& r) { r.scaleType = ST_PixelToPixel; }), L"ERR_BAD_ARCHIVE"},
        {"unknown scale type", record([](CRecord& r) { r.scaleType = 9; }), L"ERR_BAD_ARCHIVE"},
        {"fit without page layout", record([](CRecord& r) { r.flags = 0xF66; }), L"ERR_BAD_ARCHIVE"},
        {"fit without page layout, version 11", record([](CRecord& r) { r.flags = 0; r.version = 11; }), L"ERR_BAD_ARCHIVE"},
        {"percentage above 800", record([](CRecord& r) { r.scaleType = ST_Normal; r.scaleValue = 801; }), L"ERR_BAD_ARCHIVE"},
        {"percentage 0", record([](CRecord& r) { r.scaleType = ST_Normal; r.scaleValue = 0; }), L"ERR_BAD_ARCHIVE"},
    };
    for (const Case& c : cases) {
        PObj::CPtr<IEditorViewSettings> s = newSettings();
        // None of these values is a default, so the comparison below notices both a load that
        // applied fields as it went and one that fell back to the defaults.
        s->SetErrorColor(0x42);
        s->SetEditorMessage(L"Kept");
        s->SetEditorMode(EVM_PageStructure);
        s->SetScale(PelmUI::CreateScale(ST_Normal, 150));
        const Bytes before = PelmUITesting::StoreObject(s);
        // Attached after the preparation, so an empty list means that the refused load itself said
        // nothing.
        CRecordingSink sink(s);
        EXPECT_EQ(damageOf(s, c.bytes), c.error) << c.name;
        EXPECT_EQ(PelmUITesting::StoreObject(s), before) << c.name;
        EXPECT_TRUE(sink.Calls.empty()) << c.name;
    }

    // A record read whole replaces the settings in one announcement; older records clamp their
    // percentages into the editor's range.
    PObj::CPtr<IEditorViewSettings> s = newSettings();
    CRecordingSink sink(s);
    // The percentage 1000 is above the limit, but in version 11 it is lowered to 800, whereas the
    // current version refuses 801. The flags stay at 0xF77.
    PelmUITesting::LoadObject(s, record([](CRecord& r) {
        r.version = 11;
        r.scaleType = ST_Normal;
        r.scaleValue = 1000;
        r.mode = 1;
        r.error = 7;
    }));
    // The mode changes from the default to 1, so "mode" stands for the colour and the scale as
    // well.
    EXPECT_EQ(sink.Calls, std::vector<std::string>{"mode"});
    EXPECT_EQ(s->GetEditorMode(), EVM_PageStructure);
    EXPECT_EQ(s->GetErrorColor(), 7u);
    EXPECT_EQ(s->GetScale()->GetValue(), 800);
}

}  // namespace
