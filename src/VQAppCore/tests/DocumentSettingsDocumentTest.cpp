// Where the document settings are kept while a document is open, and the read-back of a document's
// options into them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "Engine/Options.h"
#include "PacketDocTesting.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"

namespace {

// The value of the key in the settings stored under the user defaults' "packetOptions", or -1.
int StoredInUserDefaults(const char* key)
{
    // Reads the stored dictionary itself, so a test sees what was written and not what the
    // settings object holds in memory.
    NSRef<NSDictionary> stored =
        NSUserDefaults::standardUserDefaults()->dictionaryForKey(NSString::stringWithUTF8String("packetOptions").get());
    if (!stored)
        return -1;
    // The -1 also covers a missing key and a value that is not a number. The tests here store 0 to
    // 3 under the keys they look up, so -1 cannot pass for a stored value.
    NSRef<NSNumber> number =
        NSDynamicCast<NSNumber>(NSRef<NSObject>::retain(stored->objectForKey(NSString::stringWithUTF8String(key).get())));
    return number ? number->intValue() : -1;
}

// The value of the key in the "packetOptions.plist" of the folder, or -1.
int StoredInFolder(const std::string& folder, const char* key)
{
    NSRef<NSDictionary> stored = NSDynamicCast<NSDictionary>(
        NSPropertyListReadFile(NSString::stringWithUTF8String((folder + "/packetOptions.plist").c_str()).get()));
    if (!stored)
        return -1;
    NSRef<NSNumber> number =
        NSDynamicCast<NSNumber>(NSRef<NSObject>::retain(stored->objectForKey(NSString::stringWithUTF8String(key).get())));
    return number ? number->intValue() : -1;
}

// The tests work on one shared settings object, and where a write lands depends on the document
// open at that moment. A value meant for the user defaults must be set before a named document is
// opened.
class DocumentSettingsDocument : public PacketDocTesting::CPacketDocTest {
protected:
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    void SetNumber(const wchar_t* key, int value) { settings->setValueForKey(NSNumber::numberWithInt(value).get(), key); }
    std::string BatchFolder() const { return SettingsTesting::Narrow(document->GetBatchPath()); }
};

TEST_F(DocumentSettingsDocument, WritesGoWhereTheDocumentKeepsItsSettings)
{
    enum TDocument { None, Untitled, UntitledNotGlobal, Named };
    struct Case {
        TDocument kind;
        bool toUserDefaults;
    } cases[] = {{None, true}, {Untitled, true}, {UntitledNotGlobal, false}, {Named, false}};
    // The rounds write 3, 0, 1 and 2, so a value left by an earlier round cannot be taken for the
    // current one. At the end the named document holds 2, and the user defaults keep the 0 of the
    // untitled round.
    int value = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.kind == Untitled || c.kind == UntitledNotGlobal)
            document->CreateUntitledBatch(false);
        if (c.kind == Named) {
            ASSERT_TRUE(document->OpenBatch(SettingsTesting::Wide(MakeDocumentFolder("named", 1))));
        }
        // The call returns the former state, which is put back right after the write. While the
        // sync is stopped, an untitled document's write goes to its own folder instead of the user
        // defaults.
        const bool previous = VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(c.kind == UntitledNotGlobal);
        SetNumber(L"exportPdfExportMode", ++value % 4);
        VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(previous);
        // Comparing two truth values checks both directions: the new value must be in the expected
        // store and absent from the other.
        EXPECT_EQ(c.toUserDefaults, StoredInUserDefaults("exportPdfExportMode") == value % 4);
        if (c.kind != None) {
            EXPECT_EQ(!c.toUserDefaults, StoredInFolder(BatchFolder(), "exportPdfExportMode") == value % 4);
        }
        if (document->HasBatch()) {
            ASSERT_TRUE(document->CloseBatch(false));
        }
    }
    // A named document opened again reads its own settings; the application without it, the user's.
    ASSERT_TRUE(document->OpenBatch(SettingsTesting::Wide(Path("named"))));
    EXPECT_EQ(value % 4, settings->intValueForKey(L"exportPdfExportMode"));
    ASSERT_TRUE(document->CloseBatch(false));
    EXPECT_EQ(StoredInUserDefaults("exportPdfExportMode"), settings->intValueForKey(L"exportPdfExportMode"));
}

TEST_F(DocumentSettingsDocument, TheDocumentsOptionsReadBackIntoItsOwnSettings)
{
    ExportInfo::Initialize();
    // No document is open yet, so these two writes go to the user defaults, where the layout must
    // still be 1 at the end.
    SetNumber(L"exportFormat", 40619);  // DOCX
    SetNumber(L"exportDocXLayout", 1);
    document->CreateUntitledBatch(false);
    IRTFExportOptions* rtf = document->Batch()->GetOptions()->ExportOptions()->RTFExportOptions();
    rtf->SetPageFormat(Engine::RPF_Plain);
    rtf->ChangeAttributes(0xFFFFFFFF, 0x2);
    // With the sync running, the values read back for this untitled document would go to the user
    // defaults and replace the layout 1 there.
    const bool previous = VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(true);
    VQDocumentGlobalSettingsWrapper::ReloadOptionsFromPacketBatch();
    VQDocumentGlobalSettingsWrapper::StopSyncToGlobal(previous);
    EXPECT_EQ(3, settings->intValueForKey(L"exportDocXLayout"));
    EXPECT_TRUE(settings->boolValueForKey(L"exportDocXKeepPageBreaks"));
    EXPECT_FALSE(settings->boolValueForKey(L"exportDocXKeepPictures"));
    EXPECT_EQ(3, StoredInFolder(BatchFolder(), "exportDocXLayout"));
    EXPECT_EQ(1, StoredInUserDefaults("exportDocXLayout"));
    // Nothing is read back while a quick task runs.
    rtf->SetPageFormat(Engine::RPF_Exact);
    // The exact page format set above must not reach the settings, so the layout stays 3. The flag
    // lives in the shared settings object and is cleared again for whatever runs next.
    settings->setQtRunning(true);
    VQDocumentGlobalSettingsWrapper::ReloadOptionsFromPacketBatch();
    settings->setQtRunning(false);
    EXPECT_EQ(3, settings->intValueForKey(L"exportDocXLayout"));
}

}  // namespace

namespace {

TEST_F(DocumentSettingsDocument, ADamagedSettingsFileIsKeptAsideBeforeAWriteReplacesIt)
{
    const std::string named = MakeDocumentFolder("damaged", 1);
    SettingsTesting::WriteFile(named + "/packetOptions.plist", "<plist><dict><key>exportPdfExportMode");
    // Set before the document opens, so it lands in the user defaults; reading 1 after the opening
    // then shows where the value came from.
    SetNumber(L"exportPdfExportMode", 1);
    ASSERT_TRUE(document->OpenBatch(SettingsTesting::Wide(named)));
    // The user's settings are read in its place.
    EXPECT_EQ(1, settings->intValueForKey(L"exportPdfExportMode"));
    SetNumber(L"exportPdfExportMode", 3);
    EXPECT_EQ("<plist><dict><key>exportPdfExportMode", SettingsTesting::ReadFile(named + "/packetOptions.plist.bak"));
    EXPECT_EQ(3, StoredInFolder(named, "exportPdfExportMode"));
    EXPECT_EQ(1, StoredInUserDefaults("exportPdfExportMode"));
    ASSERT_TRUE(document->CloseBatch(false));
}

TEST_F(DocumentSettingsDocument, AFailedWriteKeepsTheSettingsAndTheNextWriteTriesAgain)
{
    const std::string named = MakeDocumentFolder("blocked", 1);
    ASSERT_TRUE(document->OpenBatch(SettingsTesting::Wide(named)));
    SetNumber(L"exportPdfExportMode", 1);
    ASSERT_EQ(1, StoredInFolder(named, "exportPdfExportMode"));
    // Then a folder in the file's place: no write can replace it.
    std::filesystem::remove(named + "/packetOptions.plist");
    // The inner folder keeps the directory from being empty, since a plain remove could delete an
    // empty one.
    std::filesystem::create_directories(named + "/packetOptions.plist/inside");
    SetNumber(L"exportPdfExportMode", 3);
    EXPECT_EQ(3, settings->intValueForKey(L"exportPdfExportMode"));
    EXPECT_TRUE(std::filesystem::is_directory(named + "/packetOptions.plist"));
    std::filesystem::remove_all(named + "/packetOptions.plist");
    // Writing another key brings the earlier 3 to disk as well: the file receives the settings
    // held in memory, not just the changed key.
    SetNumber(L"exportPdfImageQuality", 2);
    EXPECT_EQ(3, StoredInFolder(named, "exportPdfExportMode"));
    EXPECT_EQ(2, StoredInFolder(named, "exportPdfImageQuality"));
    ASSERT_TRUE(document->CloseBatch(false));
}

}  // namespace

namespace {

TEST_F(DocumentSettingsDocument, ANamedDocumentsOwnSettingsReachItsExportOptions)
{
    const std::string named = MakeDocumentFolder("named", 1);
    NSRef<NSMutableDictionary> own = NSMutableDictionary::dictionary();
    own->setObject(NSString::stringWithUTF8String("{8.27, 11.69}").get(), NSString::stringWithUTF8String("exportDocXPaperSize").get());
    own->setObject(NSString::stringWithUTF8String("exportWideMargins").get(),
                   NSString::stringWithUTF8String("exportDocXPaperMargins").get());
    ASSERT_TRUE(NSPropertyListWriteFile(own.get(), NSString::stringWithUTF8String((named + "/packetOptions.plist").c_str()).get(), 0600));
    // The user's own settings differ.
    settings->setValueForKey(NSString::stringWithUTF8String("{8.5, 11}").get(), L"exportDocXPaperSize");
    // The opening has to follow the write above. With the named document already open, that write
    // would go to the document's own file and replace the size under test.
    ASSERT_TRUE(document->OpenBatch(SettingsTesting::Wide(named)));
    VQDocumentGlobalSettingsWrapper::SetExportOptionsToEngineForCurrentMode(Engine::BEF_DOCX);
    IRTFExportOptions* rtf = document->Batch()->GetOptions()->ExportOptions()->RTFExportOptions();
    // Sizes are in twips, 1440 to the inch, with the fraction cut off: 8.27 * 1440 = 11908.8 gives
    // 11908, and 11.69 * 1440 = 16833.6 gives 16833. The user's 8.5 by 11 would give 12240 by
    // 15840.
    EXPECT_EQ(11908, rtf->GetPaperSize().cx);
    EXPECT_EQ(16833, rtf->GetPaperSize().cy);
    EXPECT_EQ(2880, rtf->GetMargins().left);
    EXPECT_EQ(1440, rtf->GetMargins().top);
    ASSERT_TRUE(document->CloseBatch(false));
}

}  // namespace
