// The settings files of the store: "ShellSettings.set" (the view objects, the two scales and the
// scan-sources settings) and "IgnoredWords.set" (the spelling ignored words), both archives in the
// application's settings folder, opened through the busy-file access so that another process
// holding one is waited for.
#include <functional>

#include <sys/stat.h>

#include "Engine/Batch.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/Archive.h"
#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

namespace {

// Loads and saves the two settings archives of CShellSettings and reports failures to the log
// instead of to the caller. Each load or save goes through accessFile, which waits for a busy
// file, opens an archive on it and hands that archive to a lambda. The view objects are first
// turned into a byte record in memory, and that record is compared with the one kept from the last
// load or save, so an unchanged store causes no write. The ignored words are instead read again,
// merged and compared before a save. The serialize functions define the file layout, so the order
// of their calls must stay as it is.
PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

// These constants are built during static initialization, which also registers their texts, so
// both are in place before an accessFile call made at run time shows one of them.
const PObj::CMessage MSG_SH_LOADING_SETTINGS_FILE =
    registeredMessage(L"MSG_SH_LOADING_SETTINGS_FILE", L"Loading shell settings...");
const PObj::CMessage MSG_SH_SAVING_SETTINGS_FILE =
    registeredMessage(L"MSG_SH_SAVING_SETTINGS_FILE", L"Saving shell settings...");
const PObj::CMessage MSG_SH_LOADING_SPELLING_IGNORED_WORDS_FILE =
    registeredMessage(L"MSG_SH_LOADING_SPELLING_IGNORED_WORDS_FILE", L"Loading the ignored words list...");
const PObj::CMessage MSG_SH_SAVING_SPELLING_IGNORED_WORDS_FILE =
    registeredMessage(L"MSG_SH_SAVING_SPELLING_IGNORED_WORDS_FILE", L"Saving the ignored words list...");

constexpr int SettingsFileWait = 20000;
constexpr int IgnoredWordsFileWait = 10000;
// The version written to new files. Raising it needs a matching branch in serializeObjects,
// because older files are still read by their own number.
constexpr int SettingsFileVersion = 5;

void logLine(const PObj::CUnicodeString& text)
{
    DebugTools::GetLog() << text << L"\r\n";
}

// Opens the file through the busy-file access with the message shown meanwhile, puts an archive on
// it and runs the record; the archive and the file are closed in that order.
void accessFile(const PObj::CUnicodeString& path, bool storing, const PObj::CMessage& message, int wait,
                const std::function<void(PObj::CArchive&)>& record)
{
    // Declared outside the inner block because the busy-file access holds its address and must be
    // gone before it is destroyed.
    CShellSharedFileCallback callback(message, 0);
    PObj::CFile file;
    {
        File::CBusyFileAccess access(wait, &callback);
        if (storing) {
            // A writer shuts out other users of the file, while a reader below shuts out writers
            // alone, so several processes can load at the same time.
            access.Open(file, path, PObj::CFile::modeCreate | PObj::CFile::modeWrite, PObj::CFile::shareExclusive);
            // The user's settings are the user's alone, as their folder is.
            const PObj::CString bytes = PObj::WideToUtf8(path.Ptr(), path.Length());
            ::chmod(bytes.Ptr(), 0600);
        } else
            access.Open(file, path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite);
    }
    // The waiting is over once the file is open, so the access object has already ended here. An
    // exception from the record passes through to the caller, and the callers in this code catch
    // it and log it.
    PObj::CArchive archive(&file, storing ? PObj::CArchive::store : PObj::CArchive::load, 4096);
    record(archive);
    // The archive buffers its data, so it has to pass the rest on while the file is still open.
    archive.Close();
    file.Close();
}

// Reads one small value and drops it; this keeps the archive position right for what follows in an
// old record.
void smallValue(PObj::CArchive& archive)
{
    archive.ReadSmallValue();
}

// Reads a value of the given type and drops it. It works for loading alone, as it extracts from
// the archive whatever its direction.
template <class T>
void scratch(PObj::CArchive& archive)
{
    T value{};
    archive >> value;
}

}  // namespace

// Walks over one record without keeping its values: loading discards what it reads and storing
// writes zeros and false in the same layout. The layout shrinks with the version: version 1 has a
// small value before and after the number, version 2 has just the one after it, and version 3 has
// neither. The leading enumeration, the two flags and the closing small value are there in each of
// these versions.
void CSkipClass::Serialize(PObj::CArchive& archive, int version)
{
    if (version == 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    int enumeration = archive.IsLoading() ? archive.ReadSmallValue() : 0;
    if (!archive.IsLoading())
        archive.WriteSmallValue(enumeration);
    auto small = [&archive] {
        if (archive.IsLoading())
            archive.ReadSmallValue();
        else
            archive.WriteSmallValue(0);
    };
    if (version <= 1)
        small();
    int number = 0;
    archive.Serialize(number);
    if (version <= 2)
        small();
    bool first = false;
    bool second = false;
    archive.Serialize(first);
    archive.Serialize(second);
    small();
}

// Stores the count followed by the records. The version comes from the caller because it is
// written once for the whole array, not with each record.
void SerializeArrayWithVersion(PObj::CArchive& archive, PObj::CArray<CSkipClass>& records, int version)
{
    if (archive.IsLoading()) {
        records.DeleteAll();
        int count = 0;
        archive >> count;
        // Every record takes at least six bytes; the count is checked before anything is made.
        archive.CheckCount(count, 6);
        records.SetSize(count);
    } else {
        archive << records.Size();
    }
    for (int i = 0; i < records.Size(); i++)
        records[i].Serialize(archive, version);
}

namespace {

// The document view record of settings files up to version 4.
void serializeOldPacketViewSettings(PObj::CArchive& archive)
{
    const int v = archive.SerializeVersion(4);
    if (v == 3) {
        smallValue(archive);
        smallValue(archive);
    } else if (v < 3) {
        smallValue(archive);
    }
    scratch<bool>(archive);
    scratch<int>(archive);
    for (int i = 0; i < 6; i++)
        scratch<bool>(archive);
    smallValue(archive);
    if (v == 0)
        smallValue(archive);
    // The array has a version of its own, separate from that of the record around it.
    const int w = archive.SerializeVersion(3);
    PObj::CArray<CSkipClass> records;
    SerializeArrayWithVersion(archive, records, w);
    if (v >= 2)
        scratch<bool>(archive);
}

}  // namespace

PObj::CUnicodeString CShellSettings::GetSettingsFileName()
{
    return PObj::FileSystem::Merge(PObj::FileSystem::GetApplicationDataPath(1), ShellSettingsFileName);
}

PObj::CUnicodeString CShellSettings::GetIgnoredWordsStorageFileName()
{
    return PObj::FileSystem::Merge(PObj::FileSystem::GetApplicationDataPath(1), SpellingIgnoredWordsStorageFileName);
}

// Serves both directions, with the order of calls as the file format. A version 3 file, for
// example, holds the eight current objects, then a scale that is read into a temporary, then the
// old document view record, then the scan sources. A version 5 file goes straight from the eight
// objects to the scan sources.
void CShellSettings::serializeObjects(PObj::CArchive& archive)
{
    const int version = archive.SerializeVersion(SettingsFileVersion);
    EditorViewSettings->Serialize(archive);
    ImageViewSettings->Serialize(archive);
    BoxImageViewSettings->Serialize(archive);
    OverViewSettings->Serialize(archive);
    ZoomViewSettings->Serialize(archive);
    ModifyViewSettings->Serialize(archive);
    OverViewScale->Serialize(archive);
    ZoomViewScale->Serialize(archive);
    if (archive.IsLoading()) {
        if (version <= 3)
            CreateScale(ST_Whole, 0)->Serialize(archive);
        if (version <= 4)
            serializeOldPacketViewSettings(archive);
    }
    if (version >= 1)
        PObj::CreateObject<IScanSupport>(L"Engine.ScanSourcesSupport")->Serialize(archive);
}

// Gives the bytes that a save would put into the file, made by the same serializeObjects that
// reads them back.
std::string CShellSettings::objectsRecord()
{
    PObj::CMemoryFile memory;
    {
        PObj::CArchive archive(&memory, PObj::CArchive::store, 4096);
        serializeObjects(archive);
        // Closed before the length is taken, since data still in the archive's buffer would be
        // missing from the memory file.
        archive.Close();
    }
    std::string bytes(static_cast<size_t>(memory.GetLength()), '\0');
    memory.Seek(0, PObj::CBaseFile::begin);
    if (!bytes.empty())
        memory.Read(bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

void CShellSettings::loadObjects()
{
    const PObj::CUnicodeString path = GetSettingsFileName();
    try {
        accessFile(path, false, MSG_SH_LOADING_SETTINGS_FILE, SettingsFileWait,
                   [this](PObj::CArchive& archive) { serializeObjects(archive); });
        // The record is made from the loaded objects, not from the bytes of the file. A file of an
        // older version therefore counts as unchanged and keeps its version until a setting
        // differs.
        settingsRecordOnFile = objectsRecord();
    } catch (PObj::CException* e) {
        // An empty record stands for "nothing known about the file", which makes the next
        // saveObjects write it.
        settingsRecordOnFile.clear();
        logLine(PObj::CUnicodeString(L"An exception thrown while loading shell settings from file. ") +
                L"All stored in file shell settings are set to default");
        logLine(L"\tMethod: CShellSettings::loadObjects");
        logLine(L"\tException message: " + e->MessageText());
        logLine(L"\tOpening file name: " + path);
        e->Delete();
        // The archive may have failed halfway with some objects already changed, so they go back
        // to defaults together.
        resetSerializibleObjects();
    }
}

void CShellSettings::saveObjects()
{
    const PObj::CUnicodeString path = GetSettingsFileName();
    try {
        // Unchanged since the file was read or written: it is not written again.
        const std::string record = objectsRecord();
        if (!settingsRecordOnFile.empty() && record == settingsRecordOnFile && PObj::FileSystem::AccessFile(path, 0))
            return;
        accessFile(path, true, MSG_SH_SAVING_SETTINGS_FILE, SettingsFileWait, [&record](PObj::CArchive& archive) {
            archive.Write(record.data(), static_cast<int>(record.size()));
        });
        // Set after the write has gone through. After a failed save the old record stays, so the
        // next call compares against that one.
        settingsRecordOnFile = record;
    } catch (PObj::CException* e) {
        logLine(PObj::CUnicodeString(L"An exception thrown while saving shell settings to file. ") +
                L"Shell settings are not stored");
        logLine(L"\tMethod: CShellSettings::saveObjects");
        logLine(L"\tException message: " + e->MessageText());
        logLine(L"\tSaving file name: " + path);
        e->Delete();
    }
}

void CShellSettings::loadIgnoredWordsStorage(ISpellingIgnoredWordsStorage* storage)
{
    // The storage starts empty and is emptied again after a failure, so words from a partly read
    // archive do not remain.
    storage->Reset();
    try {
        accessFile(GetIgnoredWordsStorageFileName(), false, MSG_SH_LOADING_SPELLING_IGNORED_WORDS_FILE,
                   IgnoredWordsFileWait, [storage](PObj::CArchive& archive) { storage->Serialize(archive); });
    } catch (PObj::CException* e) {
        logLine(PObj::CUnicodeString(L"An exception thrown while loading ignored words from file. ") +
                L"No ignored word loaded");
        logLine(L"\tMethod: loadIgnoredWordsStorage");
        logLine(L"\tException message: " + e->MessageText());
        e->Delete();
        storage->Reset();
    }
}

void CShellSettings::saveIgnoredWordsStorage(ISpellingIgnoredWordsStorage* storage)
{
    try {
        accessFile(GetIgnoredWordsStorageFileName(), true, MSG_SH_SAVING_SPELLING_IGNORED_WORDS_FILE,
                   IgnoredWordsFileWait, [storage](PObj::CArchive& archive) { storage->Serialize(archive); });
    } catch (PObj::CException* e) {
        logLine(PObj::CUnicodeString(L"An exception thrown while saving ignored words to file. ") +
                L"No ignored word saved");
        logLine(L"\tMethod: saveIgnoredWordsStorage");
        logLine(L"\tException message: " + e->MessageText());
        e->Delete();
    }
}

void CShellSettings::loadSpellingIgnoredWordsStorage()
{
    loadIgnoredWordsStorage(IgnoredWordsStorage);
}

// Joins the words on file with those in memory, so that words another process has saved meanwhile
// are kept. The result goes to the file and does not replace the storage in memory.
void CShellSettings::saveSpellingIgnoredWordsStorage()
{
    PObj::CPtr<ISpellingIgnoredWordsStorage> merged =
        PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage");
    loadIgnoredWordsStorage(merged.Ptr());
    // Merge changes its target, so a copy of the loaded state is needed for the comparison below.
    PObj::CPtr<ISpellingIgnoredWordsStorage> onFile = PObj::DuplicateObject<ISpellingIgnoredWordsStorage>(merged.Ptr());
    merged->Merge(IgnoredWordsStorage);
    // Nothing new to keep: the file stays as it is.
    if (PObj::FileSystem::AccessFile(GetIgnoredWordsStorageFileName(), 0) &&
        PObj::IsEqualBySerialization(onFile.Ptr(), merged.Ptr()))
        return;
    saveIgnoredWordsStorage(merged.Ptr());
}
