// The language database connection.
#include "VQAppCore/LanguageDatabaseConnect.h"

#include <unistd.h>

#include "Engine/Session.h"
#include "PObj/Core.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/MessageBox.h"
#include "PObj/TempFile.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "Toolset/Tools/ComGuid.h"

namespace {

// Ties the language database of the batch options to a shared file and keeps the two in step.
// SetConnection loads an existing file or creates one under a new identifier. StoreChanges
// compares the identifier and counter in the file with the remembered ones, and then saves,
// reloads or asks the user. While options are attached the object listens to their database; a
// notified change sets modified, which makes the next store raise the counter.
PObj::CError registeredError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

const PObj::CError ERR_EN_BAD_SAVED_OPTIONS_FILE(L"ERR_EN_BAD_SAVED_OPTIONS_FILE");

const int BusyWait = 1000;
const int ArchiveBuffer = 4096;
// StoreChanges treats an answer other than these two as Cancel.
const int IdYes = 6;
const int IdNo = 7;
const UINT YesNoCancel = 3;

// The canonical form of a path chosen by outside data: absolute, "." and ".." resolved, links of
// its existing part followed.
PObj::CUnicodeString canonicalPath(const PObj::CUnicodeString& path)
{
    return PObj::FileSystem::CanonicalizePath(path);
}

bool fileExists(const PObj::CUnicodeString& path)
{
    return PObj::FileSystem::AccessFile(path, 0xFF00FF00u);
}

IGenericNotifySource* notifySource(ILanguageDatabase* database)
{
    // A language database must also implement the notification interface, since changes are
    // noticed through it alone.
    IGenericNotifySource* source = dynamic_cast<IGenericNotifySource*>(database);
    if (source == nullptr)
        POBJ_INTERNAL_ERROR();
    return source;
}

int ask(const PObj::CMessage& message)
{
    return PObj::MessageBoxW(nullptr, message.Text(), PObj::CUnicodeString(), YesNoCancel);
}

}  // namespace

// The text is registered while the constant is being initialised, so id and text are in place
// together.
const PObj::CError ERR_SH_LANGUAGE_DATABASE_NOT_FOUND =
    registeredError(L"ERR_SH_LANGUAGE_DATABASE_NOT_FOUND", L"Language database file not found:\n\t%0");
const PObj::CMessage MSG_SH_LANGUAGE_DATABASE_SELECT = registeredMessage(
    L"MSG_SH_LANGUAGE_DATABASE_SELECT",
    L"The shared language database file was modified by you and by another copy of Zarvo Pelmark at the same "
    L"time.\nOverwrite?\n\nClick Yes to overwrite this language database or click No to discard your changes. "
    L"Click Cancel to disconnect the language database from this Pelmark document (your language database will "
    L"be saved locally in this case).");
const PObj::CMessage MSG_SH_LANGUAGE_DATABASE_UPDATE = registeredMessage(
    L"MSG_SH_LANGUAGE_DATABASE_UPDATE",
    L"the shared language database file was modified by another copy of Zarvo Pelmark.\nUpdate?\n\nClick Yes to "
    L"update your version or click No to discard your changes and use the version from the disk. Click Cancel to "
    L"cancel the operation.");

// A counter of -1 means that no file state is known; a newly created identifier starts at 0.
CLanguageDatabaseConnect::CLanguageDatabaseConnect() : modified(false), changeCounter(-1) {}

CLanguageDatabaseConnect::~CLanguageDatabaseConnect()
{
    // The database was given a pointer to this object, so the registration must end before the
    // object does.
    if (advisedDatabase != nullptr) {
        notifySource(advisedDatabase.Ptr())->GenericUnadvise(this);
        advisedDatabase.Release();
    }
}

CLanguageDatabaseConnect& CLanguageDatabaseConnect::operator=(const CLanguageDatabaseConnect& other)
{
    if (this == &other)
        return *this;
    options = other.options;
    path = other.path;
    identifier = other.identifier;
    modified = other.modified;
    changeCounter = other.changeCounter;
    // A registration belongs to one listener and cannot be copied with the fields, so this object
    // registers itself with the database of the options it took over.
    if (options != nullptr || advisedDatabase != nullptr)
        followOptionsDatabase();
    return *this;
}

void CLanguageDatabaseConnect::Attach(IBatchOptions* newOptions)
{
    if (options != nullptr || newOptions == nullptr)
        POBJ_INTERNAL_ERROR();
    ILanguageDatabase* database = newOptions->GetLanguageDatabase();
    notifySource(database)->GenericAdvise(this, 0);
    // Remembered separately from the options, because they may take another database later and the
    // registration must be ended at the one where it was made.
    advisedDatabase = database;
    options = newOptions;
}

void CLanguageDatabaseConnect::Detach()
{
    if (options == nullptr)
        POBJ_INTERNAL_ERROR();
    options.Release();
    if (advisedDatabase != nullptr) {
        notifySource(advisedDatabase.Ptr())->GenericUnadvise(this);
        advisedDatabase.Release();
    }
}

void CLanguageDatabaseConnect::followOptionsDatabase()
{
    // The old registration is dropped even if the database turns out to be the same, so this
    // object is not registered twice.
    if (advisedDatabase != nullptr) {
        notifySource(advisedDatabase.Ptr())->GenericUnadvise(this);
        advisedDatabase.Release();
    }
    if (options == nullptr)
        return;
    ILanguageDatabase* database = options->GetLanguageDatabase();
    notifySource(database)->GenericAdvise(this, 0);
    advisedDatabase = database;
}

void CLanguageDatabaseConnect::NotifyAfterChange(PObj::IObject* source)
{
    modified = true;
}

void CLanguageDatabaseConnect::SetConnection(const PObj::CUnicodeString& newPath)
{
    const PObj::CUnicodeString canonical = canonicalPath(newPath);
    // An existing file wins: its content replaces the database in the options. Otherwise the
    // current database is written out as a new file.
    if (fileExists(canonical)) {
        reloadConnection(canonical);
        return;
    }
    // Path and identifier must be set before the store, which requires a connection and writes
    // both to disk.
    path = canonical;
    createNewId();
    storeConnection();
}

void CLanguageDatabaseConnect::ResetConnection()
{
    // Forgets the link and nothing else: the file and the database in the options stay as they
    // are.
    path.Empty();
    identifier.Empty();
    modified = false;
    changeCounter = -1;
}

PObj::CPtr<ILanguageDatabase> CLanguageDatabaseConnect::createEmptyDatabase()
{
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    if (session == nullptr)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<ILanguageDatabase> database = PObj::CreateObject<ILanguageDatabase>(session->GetLanguageDatabaseClassName());
    if (database == nullptr)
        POBJ_INTERNAL_ERROR();
    return database;
}

void CLanguageDatabaseConnect::reloadConnection(const PObj::CUnicodeString& newPath)
{
    if (newPath.IsEmpty())
        POBJ_INTERNAL_ERROR();
    if (!fileExists(newPath))
        PObj::GenerateCheck(ERR_SH_LANGUAGE_DATABASE_NOT_FOUND, newPath);
    // The new database works in this folder while it loads; the folder is removed on success and
    // on failure alike.
    const PObj::CUnicodeString folder = PObj::TempFile::NewDirInDir(PObj::FileSystem::GetVirtualRootDir(), L"cld");
    try {
        PObj::CPtr<ILanguageDatabase> database = createEmptyDatabase();
        database->SetTempFolder(folder);
        PObj::CUnicodeString loadedIdentifier;
        const int32_t counter = loadLanguageDatabase(database.Ptr(), newPath, loadedIdentifier, false);
        if (options == nullptr)
            POBJ_INTERNAL_ERROR();
        options->SetLanguageDatabase(database.Ptr());
        // The options may hold another database object now: later changes must still be noticed.
        followOptionsDatabase();
        // The connection fields change after the load has gone through, so a load that throws
        // leaves the previous path, identifier and counter in force.
        identifier = loadedIdentifier;
        changeCounter = counter;
        // Cleared after the databases were exchanged, so that a change notified during the
        // exchange does not count as an edit.
        modified = false;
        path = newPath;
    } catch (...) {
        PObj::TempFile::DeleteDir(folder);
        throw;
    }
    PObj::TempFile::DeleteDir(folder);
}

void CLanguageDatabaseConnect::createNewId()
{
    // A new identifier marks a different database, so StoreChanges does not mistake it for an
    // older one whose counter happens to match.
    identifier = COM::CGuid::CreateNewUniqueGuid().ToString();
    changeCounter = 0;
}

void CLanguageDatabaseConnect::storeConnection()
{
    if (!IsConnected())
        POBJ_INTERNAL_ERROR();
    if (options == nullptr)
        POBJ_INTERNAL_ERROR();
    // The counter rises with a real change: 4 becomes 5 when modified is set and stays 4
    // otherwise. Other copies recognise a newer file by it.
    const int32_t counter = modified ? changeCounter + 1 : changeCounter;
    saveLanguageDatabase(options->GetLanguageDatabase(), path, counter, identifier);
    // Taken over after the save has returned. If it throws, modified and the old counter remain
    // and a later store can try again.
    changeCounter = counter;
    modified = false;
}

void CLanguageDatabaseConnect::ResetDatabase()
{
    if (options != nullptr) {
        PObj::CPtr<ILanguageDatabase> database = createEmptyDatabase();
        options->SetLanguageDatabase(database.Ptr());
        followOptionsDatabase();
    }
    // Emptying the database is a change the file does not have yet; the flag makes the next
    // StoreChanges write it.
    if (IsConnected())
        modified = true;
}

bool CLanguageDatabaseConnect::StoreChanges()
{
    if (!IsConnected())
        POBJ_INTERNAL_ERROR();
    PObj::CUnicodeString fileIdentifier;
    // Reads the header alone, which is why no database is needed and the one in use is not
    // disturbed.
    const int32_t fileCounter = loadLanguageDatabase(nullptr, path, fileIdentifier, true);
    const bool sameDatabase = fileIdentifier == identifier;
    // The file is still as this object last read or wrote it, so it is written just when there is
    // a local change.
    if (sameDatabase && fileCounter == changeCounter) {
        if (modified)
            storeConnection();
        return true;
    }
    // Another copy has stored and nothing was changed here, so the newer file is taken without
    // asking.
    if (sameDatabase && !modified) {
        reloadConnection(path);
        return true;
    }
    if (modified) {
        const int answer = ask(MSG_SH_LANGUAGE_DATABASE_SELECT);
        if (answer == IdYes) {
            // Count past the other copy's store: with our old counter the file would carry the
            // number that copy wrote, and it would take our overwrite for its own state.
            if (fileCounter > changeCounter)
                changeCounter = fileCounter;
            // With 4 remembered here and 5 in the file, the counter was just lifted to 5 and this
            // store writes 6.
            storeConnection();
            return true;
        }
        // The local changes are given up by loading the file over them.
        if (answer == IdNo) {
            reloadConnection(path);
            return true;
        }
        // Path, counter and modified stay as they were; the disconnecting that the message offers
        // does not happen in this method.
        return false;
    }
    // Reached with no local change and a different identifier in the file: another database now
    // lies at this path.
    const int answer = ask(MSG_SH_LANGUAGE_DATABASE_UPDATE);
    if (answer == IdYes) {
        reloadConnection(path);
        return true;
    }
    return answer == IdNo;
}

void CLanguageDatabaseConnect::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, TMode mode)
{
    if (mode == modeRead && IsConnected())
        POBJ_INTERNAL_ERROR();
    CXMLDataExchange ddx(element, mode);
    // Starting from the current path serves both directions: writing stores it, and reading puts
    // the attribute into this copy. The path itself changes when the reload succeeds.
    PObj::CUnicodeString value = path;
    XMLDDX_Attribute(ddx, L"connectedName", value);
    if (mode == modeRead && !value.IsEmpty())
        reloadConnection(canonicalPath(value));
}

void CLanguageDatabaseConnect::Serialize(PObj::CArchive& archive)
{
    archive.SerializeVersion(0);
    // The path is all that is archived. Identifier, counter and database content are not restored
    // here.
    archive.Serialize(path);
}

void CLanguageDatabaseConnect::serializeLanguageDatabaseFileGuard(PObj::CArchive& archive)
{
    // One function handles both directions, so the value written and the value expected cannot
    // drift apart. It stands at both ends of the file, and the closing one shows that the database
    // part was read to its proper end.
    if (archive.IsLoading()) {
        uint32_t guard = 0;
        archive >> guard;
        if (guard != FileGuard)
            PObj::GenerateCheck(ERR_EN_BAD_SAVED_OPTIONS_FILE, archive.Name());
    } else {
        archive << static_cast<uint32_t>(FileGuard);
    }
}

void CLanguageDatabaseConnect::saveLanguageDatabase(ILanguageDatabase* database, const PObj::CUnicodeString& path,
                                                    int32_t counter, const PObj::CUnicodeString& identifier)
{
    if (database == nullptr)
        POBJ_INTERNAL_ERROR();
    // The shared file is replaced whole: the new content goes to a temporary file of the same
    // folder, which is renamed over it while the old file is held exclusively.
    File::CBusyFileAccess access(BusyWait, nullptr);
    PObj::CFile lock;
    // A first save has no old file to hold, so lock then stays closed.
    if (fileExists(path))
        access.Open(lock, path, PObj::CFile::modeRead, PObj::CFile::shareExclusive);
    // The process id keeps two programs saving to the same target apart: process 4711 writes
    // shared.db.4711.tmp for shared.db.
    const PObj::CUnicodeString temporary =
        path + PObj::CUnicodeString::Formatted(L".%u.tmp", static_cast<unsigned>(getpid()));
    try {
        PObj::CFile file;
        access.Open(file, temporary, PObj::CFile::modeCreate | PObj::CFile::modeReadWrite,
                    PObj::CFile::shareExclusive);
        {
            // The archive carries the name of the final file, not of the temporary one. The inner
            // block ends the archive before its file is closed.
            PObj::CArchive archive(&file, PObj::CArchive::store, ArchiveBuffer, path);
            serializeLanguageDatabaseFileGuard(archive);
            archive.SerializeVersion(0);
            PObj::CUnicodeString id = identifier;
            archive << id;
            archive << static_cast<int>(counter);
            database->Serialize(archive);
            serializeLanguageDatabaseFileGuard(archive);
            archive.Close();
        }
        // The content must be complete and the file closed before the rename puts it in place.
        file.Flush();
        file.Close();
        if (!MoveFileExW(temporary, path, MOVEFILE_REPLACE_EXISTING))
            PObj::ThrowFileException(static_cast<int>(GetLastError()), path);
    } catch (...) {
        // The rename is the last step that can fail, so on an error the old file still has its
        // content and just the temporary one is removed.
        PObj::FileSystem::RemoveIgnoreErrors(temporary);
        throw;
    }
    if (lock.IsOpen())
        lock.Close();
}

int32_t CLanguageDatabaseConnect::loadLanguageDatabase(ILanguageDatabase* database, const PObj::CUnicodeString& path,
                                                       PObj::CUnicodeString& identifierOut, bool headerOnly)
{
    if (!headerOnly && database == nullptr)
        POBJ_INTERNAL_ERROR();
    File::CBusyFileAccess access(BusyWait, nullptr);
    PObj::CFile file;
    // Several readers may have the file open together, but no writer, so the header and the
    // database come from the same store.
    access.Open(file, path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite);
    PObj::CArchive archive(&file, PObj::CArchive::load, ArchiveBuffer, path);
    // The reading order must mirror saveLanguageDatabase: guard, version, identifier, counter,
    // database, guard. A change to one function needs the same change in the other.
    serializeLanguageDatabaseFileGuard(archive);
    archive.SerializeVersion(0);
    PObj::CUnicodeString id;
    archive >> id;
    int counter = -1;
    archive >> counter;
    // A header-only read stops here, so the closing guard is not checked.
    if (!headerOnly) {
        database->Serialize(archive);
        serializeLanguageDatabaseFileGuard(archive);
    }
    // Handed out after the reads have succeeded; if one throws, the caller's string is unchanged.
    identifierOut = id;
    archive.Close();
    file.Close();
    return counter;
}

bool CLanguageDatabaseConnect::isLanguageDatabaseFile(const PObj::CUnicodeString& path)
{
    try {
        PObj::CFile file;
        File::CBusyFileAccess access(BusyWait, nullptr);
        access.Open(file, path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite);
        PObj::CArchive archive(&file, PObj::CArchive::load, ArchiveBuffer, path);
        uint32_t guard = 0;
        archive >> guard;
        // Only the opening guard is compared, so true does not promise that the rest of the file
        // can be loaded.
        return guard == FileGuard;
    } catch (PObj::CException* e) {
        // A file that cannot be opened or is too short for the guard is logged as a warning and
        // answered with false. The exception is caught by pointer, so it must be freed here.
        PObj::Warning(e);
        e->Delete();
        return false;
    }
}
