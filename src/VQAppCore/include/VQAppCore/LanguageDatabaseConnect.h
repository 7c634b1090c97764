// The connection of a document's language database to a shared language database file: it loads
// the file into a fresh engine database for the document's batch options, notices changes, writes
// the database back and, when another copy changed the file meanwhile, asks the user what to do.
#pragma once

#include <cstdint>

#include "Engine/Options.h"
#include "PObj/Archive.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Interfaces/NotifyImpl.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/VQAppCoreBase.h"

VQAPPCORE_API extern const PObj::CError ERR_SH_LANGUAGE_DATABASE_NOT_FOUND;
VQAPPCORE_API extern const PObj::CMessage MSG_SH_LANGUAGE_DATABASE_SELECT;
VQAPPCORE_API extern const PObj::CMessage MSG_SH_LANGUAGE_DATABASE_UPDATE;

class VQAPPCORE_API CLanguageDatabaseConnect : public IXMLDDXObject, public IGenericNotifySink {
public:
    // The guard at both ends of a language database file.
    static const uint32_t FileGuard = 0x00125212;

    CLanguageDatabaseConnect();
    ~CLanguageDatabaseConnect();
    CLanguageDatabaseConnect(const CLanguageDatabaseConnect&) = delete;
    CLanguageDatabaseConnect& operator=(const CLanguageDatabaseConnect& other);

    void Attach(IBatchOptions* options);
    void Detach();

    // Connects to the file: an existing one is loaded, otherwise the options' database is written
    // there as a new shared file.
    void SetConnection(const PObj::CUnicodeString& path);
    const PObj::CUnicodeString& GetConnection() const { return path; }
    bool IsConnected() const { return !path.IsEmpty(); }
    bool IsModifyed() const { return modified; }
    void ResetConnection();
    // Gives the options a new empty database.
    void ResetDatabase();
    // Stores, reloads or asks, as the file and this copy changed; false when the user cancelled.
    bool StoreChanges();

    void NotifyAfterChange(PObj::IObject* source) override;
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, TMode mode) override;
    void Serialize(PObj::CArchive& archive);

    static bool isLanguageDatabaseFile(const PObj::CUnicodeString& path);

    // The identity of the content and the counter of the last load or store (for tests).
    const PObj::CUnicodeString& GetIdentifier() const { return identifier; }
    int32_t GetChangeCounter() const { return changeCounter; }

    static void saveLanguageDatabase(ILanguageDatabase* database, const PObj::CUnicodeString& path, int32_t counter,
                                     const PObj::CUnicodeString& identifier);
    // Answers the counter; with headerOnly the database is not read (and may be null).
    static int32_t loadLanguageDatabase(ILanguageDatabase* database, const PObj::CUnicodeString& path,
                                        PObj::CUnicodeString& identifier, bool headerOnly);
    static void serializeLanguageDatabaseFileGuard(PObj::CArchive& archive);

private:
    void reloadConnection(const PObj::CUnicodeString& newPath);
    void createNewId();
    void storeConnection();
    // Moves the subscription to the database the options hold now.
    void followOptionsDatabase();
    static PObj::CPtr<ILanguageDatabase> createEmptyDatabase();

    PObj::CPtr<IBatchOptions> options;
    // The database this sink is advised to.
    PObj::CPtr<ILanguageDatabase> advisedDatabase;
    PObj::CUnicodeString path;
    PObj::CUnicodeString identifier;
    bool modified;
    int32_t changeCounter;
};
