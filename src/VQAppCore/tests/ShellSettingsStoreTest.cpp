// The settings store: binding, saving, the first run, the settings file and the ignored words,
// across processes.
#include <chrono>
#include <cstring>
#include <new>
#include <memory>
#include <thread>

#include "Engine/Batch.h"
#include "Engine/Session.h"
#include "EngineTesting.h"
#include "PObj/Archive.h"
#include "SettingsTesting.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/LogInterface.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"
#include "VQAppCore/ViewObjects.h"


namespace {

using SettingsTesting::Narrow;
using SettingsTesting::ReadFile;
using SettingsTesting::WriteFile;

// The main log of the process for the scope, keeping its records.
class CStoreRecordingLog : public DebugTools::ILog {
public:
    // Records are joined with nothing between them, so a test can search the whole log as one
    // string.
    void AddRecord(const PObj::CUnicodeString& text) override { records += Narrow(text); }
    std::string records;
};
class CScopedMainLog {
public:
    // The static initializer runs once per process, and creates a registrator only when no
    // application-debug object exists yet. The registrator is never deleted, so later scopes find
    // the same object and merely change its log.
    CScopedMainLog() : log(new CStoreRecordingLog)
    {
        // One application-debug object for the test program: every module keeps the first it finds.
        static DebugTools::CApplicationDebugRegistrator* registrator =
            DebugTools::GetAppDebug() ? nullptr
                                      : new DebugTools::CApplicationDebugRegistrator(
                                            new DebugTools::CApplicationDebugImpl(L"/tmp", DebugTools::MDT_MiniDump));
        (void)registrator;
        // Comes after the registrator, since before it there may be no application-debug object to
        // take the log.
        DebugTools::GetAppDebug()->SetLog(log, L"");
    }
    // Takes the log out before the member pointer releases it, so that later records do not go to
    // a log whose scope has ended.
    ~CScopedMainLog() { DebugTools::GetAppDebug()->SetLog(nullptr, L""); }
    // The reference points into the log object, so it must not be kept beyond this scope object.
    const std::string& Text() const { return log->records; }

private:
    PObj::CPtr<CStoreRecordingLog> log;
};

// Writes a settings file of a version as the store's objects would, with their test values.
struct CFileLayout {
    // Decides which parts are written: up to 3 an extra scale, up to 4 the old document view
    // record, from 1 on the scan support.
    int version;
    int oldRecordVersion;  // of the old document view record (versions 0 to 4)
    int itemVersion;       // of the items of its list
    // May be negative: -1 is written as the count, and the loop then writes no items, which gives
    // a damaged list.
    int items;
};

void writeSmall(PObj::CArchive& archive, int value)
{
    archive.WriteSmallValue(value);
}

// Gives the view objects of the store (or of a settings file) the values of the tests.
void setObjectValues(IImageViewSettings* image, IBoxImageViewSettings* box, IOverViewSettings* over,
                     IZoomViewSettings* zoom, IModifyViewSettings* modify)
{
    // The five objects get different values, 11 to 15, so that a value read into the wrong object
    // shows up.
    image->SetBitmapBorderSize(PObj::CSize(11, 11));
    box->SetPresentationBoxWidth(12);
    over->SetZoomRectColor(13);
    zoom->SetLetterBoxColor(14);
    modify->SetCropBlockColor(15);
}

// Builds the bytes of a settings file without CShellSettings, by serializing the objects one after
// another. That makes the result an independent yardstick for what the store writes, and lets
// tests produce older versions. The scratch file is overwritten on each call.
std::string settingsFileBytes(const CFileLayout& layout, const std::string& scratchPath)
{
    using namespace SettingsTesting;
    PObj::CPtr<IEditorViewSettings> editor = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    // Differs from the default font, "Courier New", so a test can tell a font that was read from
    // one that was reset.
    editor->SetDefaultTextFontNameAndFamily(L"Fixture Font", FF_Modern);
    PObj::CPtr<IImageViewSettings> image = PObj::CreateObject<IImageViewSettings>(L"PelmUI.ImageViewSettings");
    PObj::CPtr<IBoxImageViewSettings> box = PObj::CreateObject<IBoxImageViewSettings>(L"PelmUI.BoxImageViewSettings");
    PObj::CPtr<IOverViewSettings> over = PObj::CreateObject<IOverViewSettings>(L"PelmUI.OverViewSettings");
    PObj::CPtr<IZoomViewSettings> zoom = PObj::CreateObject<IZoomViewSettings>(L"PelmUI.ZoomViewSettings");
    PObj::CPtr<IModifyViewSettings> modify = PObj::CreateObject<IModifyViewSettings>(L"PelmUI.ModifyViewSettings");
    setObjectValues(image, box, over, zoom, modify);
    PObj::CPtr<IScale> overScale = CreateScale(ST_Normal, 150);
    PObj::CPtr<IScale> zoomScale = CreateScale(ST_Height, 0);
    {
        // The inner block ends the life of archive and file before the scratch file is read back
        // below.
        PObj::CFile file(Wide(scratchPath), PObj::CFile::modeCreate | PObj::CFile::modeWrite);
        PObj::CArchive archive(&file, PObj::CArchive::store);
        writeSmall(archive, layout.version);
        // The order of these calls is the file format. Nothing written here marks where one object
        // ends and the next begins, so a swapped pair would shift all that follows.
        editor->Serialize(archive);
        image->Serialize(archive);
        box->Serialize(archive);
        over->Serialize(archive);
        zoom->Serialize(archive);
        modify->Serialize(archive);
        overScale->Serialize(archive);
        zoomScale->Serialize(archive);
        // Old files hold a third scale. Its value 999 appears nowhere else, so a reader that took
        // it for one of the two live scales would fail the check for 150.
        if (layout.version <= 3)
            CreateScale(ST_Normal, 999)->Serialize(archive);
        if (layout.version <= 4) {
            const int v = layout.oldRecordVersion;
            writeSmall(archive, v);
            // Record version 3 has two small values here, versions 0 to 2 have one, and version 4
            // has none.
            if (v == 3) {
                writeSmall(archive, 1);
                writeSmall(archive, 2);
            } else if (v < 3) {
                writeSmall(archive, 1);
            }
            // The types matter as much as the values: each operand is written by its C++ type, so
            // a bool changed to an int would alter the layout.
            archive << true << 77;
            for (int i = 0; i < 6; i++)
                archive << false;
            writeSmall(archive, 3);
            if (v == 0)
                writeSmall(archive, 4);
            // The list has a version of its own, independent of the record's. Item version 1
            // writes both optional values below, version 2 only the second, version 3 neither.
            writeSmall(archive, layout.itemVersion);
            // Written as a plain int and not as a small value, which lets a test store a negative
            // count.
            archive << layout.items;
            for (int i = 0; i < layout.items; i++) {
                writeSmall(archive, 5);
                if (layout.itemVersion <= 1)
                    writeSmall(archive, 6);
                archive << 88;
                if (layout.itemVersion <= 2)
                    writeSmall(archive, 7);
                archive << true << false;
                writeSmall(archive, 8);
            }
            if (v >= 2)
                archive << true;
        }
        if (layout.version >= 1)
            PObj::CreateObject<IScanSupport>(L"Engine.ScanSourcesSupport")->Serialize(archive);
        // The archive is closed while its file is still open, and only then the file.
        archive.Close();
        file.Close();
    }
    return ReadFile(scratchPath);
}

class ShellSettingsStoreTest : public SettingsTesting::CSettingsTest {
protected:
    std::string SettingsFile() { return ConfigFolder() + "ShellSettings.set"; }
};

// Loads from empty user defaults with no settings file. Plain values must equal the catalogue's
// defaults, except where the load derives them from others.
TEST_F(ShellSettingsStoreTest, NothingStoredGivesTheDefaultsAndNoFirstRun)
{
    CShellSettings settings;
    settings.Load();
    EXPECT_FALSE(settings.IsFirstRun());
    EXPECT_EQ(settings.SaveCommand, 40561);
    // The catalogue's default is "None", so this value shows that Load works the mode out anew
    // instead of keeping the stored one.
    EXPECT_EQ(settings.ProcessingMode, Engine::OPPM_Recognize);  // the import switches are on by default
    EXPECT_EQ(settings.LastRelativeScale, ST_Whole);
    // Blue is the third byte: R=0, G=0, B=128 gives 0x800000.
    EXPECT_EQ(settings.SpellCommentColor, 0x800000);
    EXPECT_FALSE(settings.UserSendStatistics);
    EXPECT_TRUE(settings.InstallGUID.IsEmpty());
    EXPECT_EQ(Narrow(CShellSettings::GetSettingsFileName()), SettingsFile());
}

// The settings and the ignored words are written for the user alone (0600), as their folder is.
TEST_F(ShellSettingsStoreTest, TheFilesAreTheUsersAlone)
{
    CShellSettings settings;
    settings.Load();
    // One word is added so that the storage has something to write when Save creates its file.
    settings.IgnoredWordsStorage->AddWord(L"private", L"English");
    settings.Save();
    for (const std::string& path : {SettingsFile(), Narrow(CShellSettings::GetIgnoredWordsStorageFileName())}) {
        struct stat info;
        // An ASSERT, because after a failed stat the structure is not filled and its mode means
        // nothing.
        ASSERT_EQ(0, ::stat(path.c_str(), &info)) << path;
        // The mask leaves the nine permission bits and drops the file type that st_mode also
        // carries.
        EXPECT_EQ(0600u, info.st_mode & 0777u) << path;
    }
}

TEST_F(ShellSettingsStoreTest, AChildSavesAndTheParentLoads)
{
    Child({"settings-save"});
    // Brings the child's plain values into this process. It must come before Load, which would
    // otherwise read the older ones.
    ASSERT_EQ(UserDefaults::Synchronize() >= 0, true);
    CShellSettings settings;
    settings.Load();
    EXPECT_EQ(Narrow(settings.SaveToPath), "/child/documents");
    EXPECT_FALSE(settings.ShowMainBar);
    EXPECT_EQ(settings.LastRelativeScale, ST_Height);
    EXPECT_TRUE(settings.PageSplitterRatio == PObj::rational(2, 3));
    ASSERT_EQ(settings.BatchDialogsMRU.Size(), 1);
    EXPECT_EQ(Narrow(settings.BatchDialogsMRU[0]), "/child/batch");
    // The objects come from "ShellSettings.set".
    EXPECT_EQ(Narrow(settings.EditorViewSettings->GetDefaultTextFontName()), "Child Font");
    EXPECT_TRUE(settings.ImageViewSettings->IsDraftMode());
    EXPECT_EQ(settings.OverViewScale->GetValue(), 250);
    EXPECT_EQ(settings.ZoomViewScale->GetType(), ST_Width);
    // Processing mode was rewritten by the import settings of the load (reading is on).
    EXPECT_EQ(settings.ProcessingMode, Engine::OPPM_Recognize);
}

// First compares what Save writes with independently built bytes, then reads files of versions 0
// to 5. The objects must hold the same test values whichever version they came from.
TEST_F(ShellSettingsStoreTest, TheSettingsFileIsWrittenAsVersionFiveAndReadFromEveryVersion)
{
    {
        CShellSettings settings;
        settings.Load();
        settings.EditorViewSettings->SetDefaultTextFontNameAndFamily(L"Fixture Font", FF_Modern);
        setObjectValues(settings.ImageViewSettings, settings.BoxImageViewSettings, settings.OverViewSettings,
                        settings.ZoomViewSettings, settings.ModifyViewSettings);
        // The same two scales as in settingsFileBytes, 150 percent and fit to height. They have to
        // stay equal there and here for the byte comparison.
        settings.OverViewScale->SetScale(150);
        settings.ZoomViewScale->SetScale(ST_Height);
        settings.Save();
    }
    // Version 5 has neither the extra scale nor the old record, so the three zeros after it are
    // not used.
    const std::string golden = settingsFileBytes({5, 0, 0, 0}, folder + "/golden.set");
    EXPECT_EQ(ReadFile(SettingsFile()), golden);

    // Together the rows cover record versions 0 to 4, item versions 1 to 3 and lists of 0 to 3
    // items. The row {4, 3, 2, 3} pairs a version 4 file with a version 3 record, since the two
    // need not match.
    const CFileLayout layouts[] = {
        {0, 0, 1, 2}, {1, 1, 2, 1}, {2, 2, 3, 0}, {3, 3, 1, 1}, {4, 4, 3, 2}, {4, 3, 2, 3}, {5, 0, 0, 0},
    };
    for (const CFileLayout& layout : layouts) {
        WriteFile(SettingsFile(), settingsFileBytes(layout, folder + "/fixture.set"));
        CScopedMainLog log;
        CShellSettings settings;
        // Called directly, so only the settings file is read and the plain values in the user
        // defaults play no part.
        settings.loadObjects();
        // loadObjects does not pass a failure on to its caller; it logs it and resets the objects.
        // The log is therefore where a failed read shows first.
        EXPECT_EQ(log.Text().find("An exception"), std::string::npos) << layout.version << ": " << log.Text();
        EXPECT_EQ(Narrow(settings.EditorViewSettings->GetDefaultTextFontName()), "Fixture Font") << layout.version;
        EXPECT_EQ(settings.ImageViewSettings->GetBitmapBorderSize(), PObj::CSize(11, 11)) << layout.version;
        EXPECT_EQ(settings.ModifyViewSettings->GetCropBlockColor(), 15u) << layout.version;
        EXPECT_EQ(settings.OverViewScale->GetValue(), 150) << layout.version;  // the old scale is dropped
        EXPECT_EQ(settings.ZoomViewScale->GetType(), ST_Height) << layout.version;
    }
}

// The editor's settings as the store writes them: one record of version 19 right after the file's
// version.
std::string editorRecordBytes(IEditorViewSettings* editor, const std::string& scratchPath)
{
    {
        PObj::CFile file(SettingsTesting::Wide(scratchPath), PObj::CFile::modeCreate | PObj::CFile::modeWrite);
        PObj::CArchive archive(&file, PObj::CArchive::store);
        editor->Serialize(archive);
        archive.Close();
        file.Close();
    }
    return ReadFile(scratchPath);
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The unsigned type is needed: as a signed char a byte such as 0xFF would be negative, and the
    // shift would give an index outside the digits.
    for (unsigned char c : bytes) {
        // The high half comes first, so the byte 0x67 becomes "67".
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Changes a few editor settings, saves, and loads them into a second store. The result is checked
// through the getters, against a fresh object given the same changes, and against literal bytes.
TEST_F(ShellSettingsStoreTest, ChangedEditorSettingsReachTheNextRunAsTheirVersionNineteenRecord)
{
    {
        CShellSettings settings;
        settings.Load();
        // Points to the object held by the store, so it is used only while that store is in scope.
        IEditorViewSettings* editor = settings.EditorViewSettings;
        editor->SetScale(CreateScale(ST_Normal, 150));
        editor->ApplyFlags(0xF67);
        editor->SetRedactionModeColor(0x123456);
        editor->SetEditorMessage(L"No text on this page");
        settings.Save();
    }
    CShellSettings second;
    second.Load();
    IEditorViewSettings* read = second.EditorViewSettings;
    EXPECT_EQ(read->GetScale()->GetType(), ST_Normal);
    EXPECT_EQ(read->GetScale()->GetValue(), 150);
    EXPECT_EQ(read->GetFlags(), 0xF67u);
    EXPECT_EQ(read->GetRedactionModeColor(), 0x123456u);
    EXPECT_EQ(Narrow(read->GetEditorMessage()), "No text on this page");
    // Every other setting kept its default.
    PObj::CPtr<IEditorViewSettings> expected = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    expected->SetScale(CreateScale(ST_Normal, 150));
    expected->ApplyFlags(0xF67);
    expected->SetRedactionModeColor(0x123456);
    expected->SetEditorMessage(L"No text on this page");
    // Comparing whole records covers settings without a getter check above: a default that was
    // altered on the way would change some byte.
    const std::string record = editorRecordBytes(read, folder + "/editor.rec");
    EXPECT_EQ(record, editorRecordBytes(expected, folder + "/expected.rec"));
    // The record inside the file, byte for byte.
    const std::string golden = std::string("13")  // version 19
                               + "0001"                                   // show specials, uncertain symbols
                               + "000096000000"                           // scale record: version 0, percent, 150
                               + "80FFFF00" + "0080FF00" + "FF808000"     // uncertain, searched, error colours
                               + "01" + "0066CC00" + "0C000000"           // hyperlinks highlighted, their colour, 12 pt
                               + "01" + "0500000005000000" + "0500000005000000"  // page border, border size, text indent
                               + "01" + "670F0000" + "FFFFFF00"           // spelling, flags 0xF67, background
                               + "0B" + "43006F007500720069006500720020004E0065007700" + "02"  // "Courier New", family 2
                               + "0F121015" + "02"                        // frame colours, exact page
                               + "00800000" + "FF000000" + "C8C8C800" + "2828"  // text, picture, hidden colours and weights
                               + "01" + "00000000" + "00"                 // insert mode, first style colour, empty text
                               + "00" + "56341200"                        // redaction mode off, its colour
                               + "14" + "4E006F002000740065007800740020006F006E002000740068006900730020007000610067006500"
                                      // "No text on this page"
                               + "00000000";                              // second style colour
    EXPECT_EQ(hex(record), golden);
    // Skips the single byte of the file version; the editor's record comes directly after it.
    EXPECT_EQ(hex(ReadFile(SettingsFile()).substr(1, record.size())), golden);
}

// Feeds loadObjects a file that is absent or unreadable in different ways. Each time it must log
// the failure with the file name and leave the view objects and scales at their defaults.
TEST_F(ShellSettingsStoreTest, ABrokenSettingsFileIsLoggedAndTheObjectsAreReset)
{
    // An intact version 5 file, from which the truncated case and the newer version are cut.
    const std::string whole = settingsFileBytes({5, 0, 0, 0}, folder + "/whole.set");
    std::filesystem::create_directories(ConfigFolder());
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"missing", ""},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"newer version", std::string("\x06") + whole.substr(1)},
        {"negative count of the old list", settingsFileBytes({4, 4, 3, -1}, folder + "/old.set")},
    };
    for (auto& c : cases) {
        // An empty string here stands for no file at all, not for a file of zero length.
        if (c.bytes.empty())
            std::filesystem::remove(SettingsFile());
        else
            WriteFile(SettingsFile(), c.bytes);
        CScopedMainLog log;
        CShellSettings settings;
        // Draft mode and the scale are moved off their defaults first, so the checks below prove a
        // reset and not just untouched objects.
        settings.ImageViewSettings->SetDraftMode(true);
        settings.OverViewScale->SetScale(300);
        settings.loadObjects();
        const std::string expected = "An exception thrown while loading shell settings from file. All stored in file "
                                     "shell settings are set to default\r\n\tMethod: CShellSettings::loadObjects\r\n"
                                     "\tException message: ";
        // Only the beginning is compared, because the exception's own message follows and differs
        // from case to case. A shorter log simply compares unequal, as substr from 0 does not
        // throw.
        EXPECT_EQ(log.Text().substr(0, expected.size()), expected) << c.name;
        EXPECT_NE(log.Text().find("\r\n\tOpening file name: " + SettingsFile() + "\r\n"), std::string::npos) << c.name;
        EXPECT_FALSE(settings.ImageViewSettings->IsDraftMode()) << c.name;
        EXPECT_EQ(settings.OverViewScale->GetType(), ST_Whole) << c.name;
        EXPECT_EQ(settings.ZoomViewScale->GetType(), ST_Width) << c.name;
        EXPECT_EQ(Narrow(settings.EditorViewSettings->GetDefaultTextFontName()), "Courier New") << c.name;
    }
}

// Save must not overwrite words that another process stored after this one loaded. It merges the
// file's words with the live ones, and a word found in both is kept once.
TEST_F(ShellSettingsStoreTest, IgnoredWordsOfAnotherRunAreMergedBeforeTheLiveOnes)
{
    Child({"settings-words", "English", "fileword"});
    CShellSettings settings;
    settings.Load();
    // Empties what Load brought in, so that "otherrun" and the order of words found later can only
    // come from the merge during Save.
    settings.IgnoredWordsStorage->Reset();  // the live storage of this run
    settings.IgnoredWordsStorage->AddWord(L"fileword", L"English");
    settings.IgnoredWordsStorage->AddWord(L"secondword", L"English");
    settings.IgnoredWordsStorage->AddWord(L"Wort", L"German");
    // Runs between Load and Save on purpose: the live storage has never seen this word.
    Child({"settings-words", "English", "otherrun"});
    settings.Save();
    // The file's words first, in their order, then the live ones the file lacked.
    PObj::CPtr<ISpellingIgnoredWordsStorage> fromFile =
        PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage");
    // Reads the file into a separate storage, so the check sees what was written and not the live
    // object.
    CShellSettings::loadIgnoredWordsStorage(fromFile);
    PObj::CPtr<ISpellingIgnoredWordsStorage> expected =
        PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage");
    for (const wchar_t* word : {L"fileword", L"otherrun", L"secondword"})
        expected->AddWord(word, L"English");
    expected->AddWord(L"Wort", L"German");
    // The objects are compared by their serialized form, so the order of the words counts and not
    // just their presence.
    EXPECT_TRUE(PObj::IsEqualBySerialization(fromFile.Ptr(), expected.Ptr()));
    EXPECT_TRUE(fromFile->HasWord(L"otherrun", L"English"));
    // A word belongs to its language: the German word must not be found under English.
    EXPECT_FALSE(fromFile->HasWord(L"Wort", L"English"));
}

// A child keeps the settings file occupied while this process loads it. The load has to wait and
// then succeed, and tell the user through the session's callback that it is loading.
TEST_F(ShellSettingsStoreTest, WhileAChildHoldsTheFileTheSessionShowsTheLoadingMessage)
{
    {
        CShellSettings settings;
        // Creates the settings file first, so that there is something for the child to hold and
        // for loadObjects to read.
        settings.Save();
    }
    // The plain pointer is kept to read the recorder's log later; the smart pointer on the next
    // line holds the object.
    EngineTesting::CUICallbackRecorder* recorder = new EngineTesting::CUICallbackRecorder;
    PObj::CPtr<IUICallback> callback(recorder);
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    // The session's earlier callback is remembered and put back below, so that later messages do
    // not reach this test's recorder.
    PObj::CPtr<IUICallback> previous(session->GetUICallback());
    session->SetUICallback(callback.Ptr());
    // popen is used because the child has to run at the same time as the load below.
    FILE* child = popen(ChildCommand({"settings-hold", "800"}).c_str(), "r");
    ASSERT_NE(child, nullptr);
    char line[16] = {};
    // Blocks until the child reports that it holds the file. Without this handshake the load could
    // finish before the file was taken.
    ASSERT_NE(fgets(line, sizeof line, child), nullptr);
    ASSERT_EQ(std::string(line), "held\n");
    CScopedMainLog log;
    const auto start = std::chrono::steady_clock::now();
    CShellSettings settings;
    settings.loadObjects();
    // Taken before pclose, which waits for the child to end and would add that time to the
    // measurement.
    const auto waited = std::chrono::steady_clock::now() - start;
    pclose(child);
    session->SetUICallback(previous.Ptr());
    // The bound is well below the 800 given to the child, leaving room for delays between its
    // report and the start of the clock.
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(log.Text().find("An exception"), std::string::npos) << log.Text();
    ASSERT_GE(recorder->log.size(), 2u);
    // rfind with position 0 can match only at the very start, so this tests for the prefix
    // "begin".
    EXPECT_EQ(recorder->log.front().rfind("begin", 0), 0u) << recorder->log.front();
    EXPECT_NE(recorder->log.front().find("Loading shell settings..."), std::string::npos) << recorder->log.front();
    EXPECT_EQ(recorder->log.back(), "end");
}

// Follows the installation marker through load, save and a new value. With one stored value behind
// both markers, the member agrees with it after Load and no first run is reported.
TEST_F(ShellSettingsStoreTest, TheFirstRunFollowsTheInstallationMarker)
{
    ShellSettingsCatalogue().setupInstallGUIDLM.Set(L"{install-1}");
    CShellSettings settings;
    settings.Load();
    settings.SaveToPath = L"/kept";
    // Both markers name one stored value: after the load the member follows it.
    EXPECT_FALSE(settings.IsFirstRun());
    EXPECT_EQ(Narrow(settings.SaveToPath), "/kept");
    // The state can be forced both ways by hand, whatever the markers say.
    settings.SetFirstRun(true);
    EXPECT_TRUE(settings.IsFirstRun());
    settings.SetFirstRun(false);
    EXPECT_FALSE(settings.IsFirstRun());
    settings.Save();
    // Switching the first-run state on and off and then saving must leave the installation marker
    // as it was.
    EXPECT_EQ(Narrow(ShellSettingsCatalogue().setupInstallGUIDLM.Get()), "{install-1}");
    // A new installation marker written by the installer reaches the member at once.
    ShellSettingsCatalogue().setupInstallGUIDLM.Set(L"{install-2}");
    EXPECT_EQ(Narrow(settings.InstallGUID), "{install-2}");
    EXPECT_FALSE(settings.IsFirstRun());
}

// While a store lives, the catalogue writes into its members. Its destructor must break these
// links, or a later change of a setting would write into freed memory.
TEST_F(ShellSettingsStoreTest, TheStoreDetachesItsMembersWhenItGoes)
{
    // The store lives in memory the test owns: after it is gone, no setting may write there.
    alignas(CShellSettings) static unsigned char memory[sizeof(CShellSettings)];
    CShellSettings* settings = new (memory) CShellSettings;
    settings->Load();
    // The destructor is called by hand and there is no delete, because the memory was not
    // allocated by new.
    settings->~CShellSettings();
    // Filled only after the destructor has run, so a byte that differs later was written by a
    // setting still attached.
    memset(memory, 0x5A, sizeof memory);
    CShellSettingsCatalogue& c = ShellSettingsCatalogue();
    // Goes through settings of different kinds: a bool, an int, an enum, a string and a list.
    c.setupShowMainBar.Set(false);
    c.setupLastFormatsPage.Set(12);
    c.setupProcessingMode.Set(1);
    c.setupSaveToPath.Set(L"/after/the/store");
    c.setupBatchDialogsMRU.SetDefault();
    // These two values are changed by key in the user defaults, without going through a catalogue
    // setting.
    UserDefaults::SetNumber(L"PreferencesParticipateCustomerExperienceImprovementProgram", 1);
    UserDefaults::SetNumber(L"ImportReadImportedPages", 0);
    // Stops at the first changed byte, where an EXPECT could print one failure for each byte of
    // the object.
    for (unsigned char byte : memory)
        ASSERT_EQ(byte, 0x5A);
    // The catalogue must go on working by itself after the store has gone.
    EXPECT_EQ(Narrow(c.setupSaveToPath.Get()), "/after/the/store");
}

TEST_F(ShellSettingsStoreTest, BatchFoldersListKeepsThirtyNewestFirst)
{
    CShellSettings settings;
    settings.Load();
    // Add appends to the array without a limit, so the list grows to 45 and has to be cut by Save.
    for (int i = 0; i < 45; i++)
        settings.BatchDialogsMRU.Add(PObj::CUnicodeString::Formatted(L"/docs/%d", i));
    settings.Save();
    // Save shortens the member itself as well as the stored list. The first 30 entries stay,
    // "/docs/0" to "/docs/29".
    EXPECT_EQ(settings.BatchDialogsMRU.Size(), 30);
    PObj::CArray<PObj::CUnicodeString> stored;
    ShellSettingsCatalogue().setupBatchDialogsMRU.Get(stored);
    EXPECT_EQ(stored.Size(), 30);
    // The path is reduced to "/docs/7", which is already in the list, so it moves to the front
    // instead of being added. Entries 0 to 6 shift down by one, which puts "/docs/6" at index 7,
    // while "/docs/8" keeps index 8.
    CShellSettings::AddToBatchDialogsMRU(L"/docs/./7/", stored);
    EXPECT_EQ(stored.Size(), 30);
    EXPECT_EQ(Narrow(stored[0]), "/docs/7");
    EXPECT_EQ(Narrow(stored[7]), "/docs/6");
    EXPECT_EQ(Narrow(stored[8]), "/docs/8");
    // A new path in a full list pushes out the last one: "/docs/29" is dropped and "/docs/28"
    // moves from index 28 to 29.
    CShellSettings::AddToBatchDialogsMRU(L"/docs/new", stored);
    EXPECT_EQ(stored.Size(), 30);
    EXPECT_EQ(Narrow(stored[0]), "/docs/new");
    EXPECT_EQ(Narrow(stored[29]), "/docs/28");
    EXPECT_EQ(Narrow(stored[1]), "/docs/7");
}

TEST_F(ShellSettingsStoreTest, AnEmptyCustomDictionaryTurnsItsUseOffAndTheFinderFillsIt)
{
    // Stores a contradictory pair, use switched on with no dictionary named, for Load to resolve.
    ShellSettingsCatalogue().setupUseWordCustomDictionary.Set(true);
    ShellSettingsCatalogue().setupWordCustomDictionary.Set(PObj::CUnicodeString());
    CShellSettings settings;
    settings.Load();
    EXPECT_FALSE(settings.UseWordCustomDictionary);
    settings.Save();
    // The correction made by Load is also written back by Save, so the stored switch is off as
    // well.
    EXPECT_FALSE(ShellSettingsCatalogue().setupUseWordCustomDictionary.Get());
    // No module offers the finder: no search.
    settings.TryLoadCustomDic();
    EXPECT_TRUE(settings.WordCustomDictionary.IsEmpty());
}

}  // namespace
