// The document options and their two XML files.
#include "VQAppCore/PacketOptions.h"

#include <sys/stat.h>

#include "Engine/Batch.h"
#include "Engine/Session.h"
#include "PObj/ApplicationFolders.h"
#include "PObj/Archive.h"
#include "PObj/Core.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "Toolset/TextFiles/TextFiles.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellSettingsCatalogue.h"

const wchar_t* const BatchOptionsFileName = L"batch.options.xml";
const wchar_t* const UntitledOptionsFileName = L"untitled.options.xml";

namespace {

PObj::CMessage registeredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

// Building this constant registers the text, so prepareUserPatterns can ask for it later.
const PObj::CMessage MSG_SH_DEFAULT_PATTERN_NAME = registeredMessage(L"MSG_SH_DEFAULT_PATTERN_NAME", L"(Default)");

const wchar_t* const RootName = L"root";
const wchar_t* const BatchOptionsElement = L"batchOptions";
const wchar_t* const LanguageDatabaseElement = L"LanguageDatabaseConnect";
const wchar_t* const UsersElement = L"users";
const wchar_t* const UserElement = L"user";
const wchar_t* const BatchOptionsClass = L"Engine::IBatchOptions";
const wchar_t* const BatchSupportClass = L"Engine::IBatchSupport";
const wchar_t* const UserSessionClass = L"Engine.UserSession";
constexpr int FileWait = 1000;
// "VQ5O" read as a little-endian 32-bit value.
constexpr uint32_t OldOptionsMagic = 0x4F355156;

enum TTrainingMode { TM_RecognizeWithTraining = 1, TM_RecognizeWithUserPatterns = 2 };
constexpr uint32_t OCR_BarcodeSearch = 0x1;

PObj::CPtr<IBatchOptions> newBatchOptions()
{
    return PObj::CreateObject<IBatchOptions>(BatchOptionsClass);
}

PObj::CPtr<IBatchSupport> batchSupport()
{
    return PObj::CreateObject<IBatchSupport>(BatchSupportClass);
}

PObj::CUnicodeString currentUserName()
{
    return PObj::CreateObject<IUserSession>(UserSessionClass)->GetUserName();
}

// The root of the file's document, or of a new document "root" when there is no file. A file that
// exists but cannot be read or parsed is shown as a warning; *failed then tells so.
XML::CXmlElement tryLoadXMLDocument(const PObj::CUnicodeString& path, bool* failed = nullptr)
{
    if (failed)
        *failed = false;
    // An empty path or an absent file is no failure: *failed stays false and the caller gets an
    // empty root.
    if (!path.IsEmpty() && PObj::FileSystem::AccessFile(path, 0)) {
        try {
            XML::CXmlDocument document;
            document.LoadFromString(SharedToolset::LoadTextSync(path, FileWait));
            XML::CXmlElement root = document.GetRootElement();
            if (!root.IsNull())
                return root;
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
        // Reached after an exception, and also when the document parsed without a root; in the
        // second case no warning is shown.
        if (failed)
            *failed = true;
    }
    XML::CXmlDocument document;
    return document.SetRootElement(RootName);
}

void writeText(const PObj::CUnicodeString& path, const XML::CXmlElement& root)
{
    SharedToolset::SaveTextSync(path, root.GetDocument().SaveToString(), FileWait);
}

// The engine options exchange themselves in the element.
IXMLDDXObject* exchangeOf(IBatchOptions* options)
{
    IXMLDDXObject* exchange = dynamic_cast<IXMLDDXObject*>(options);
    if (!exchange)
        POBJ_INTERNAL_ERROR();
    return exchange;
}

// Moves the engine options between the object and the "batchOptions" child of the root. Before
// writing, the old child is removed so that the file does not collect several; other children of
// the root are left alone.
void xmlDdxBatchOptions(XML::CXmlElement& root, IXMLDDXObject::TMode mode, IBatchOptions* options)
{
    if (mode == IXMLDDXObject::modeWrite)
        root.RemoveChildrenByName(BatchOptionsElement);
    CXMLDataExchange ddx(root.GetInterfacePtr(), mode);
    ddx.DDX_XMLDDEObject(BatchOptionsElement, exchangeOf(options));
}

// Strips what belongs to one particular document (its info fields, date and e-book data) and fills
// in what a new document needs. Whether it runs before or after the options are read decides which
// side wins; see LoadBatchOptions and LoadUntitledOptions.
void setUntitledOptions(IBatchOptions* options, bool training)
{
    IDocumentInfo* info = options->DocumentInfo();
    for (int field = 0; field < IDocumentInfo::DI_FieldsCount; field++)
        info->SetField(field, PObj::CUnicodeString());
    info->SetDate(0);
    IEbookExportOptions* ebook = options->ExportOptions()->EbookExportOptions();
    ebook->SetTitle(PObj::CUnicodeString());
    ebook->SetAuthors(PObj::CArray<Engine::CEbookAuthorInfo>());
    ebook->SetKeywords(PObj::CArray<PObj::CUnicodeString>());
    ebook->SetAnnotation(PObj::CUnicodeString());
    IOCROptions* ocr = options->OCROptions();
    // With training set, mode 1 becomes 2, so a new document uses the trained patterns without
    // going on training; other modes stay. SaveUntitledOptions passes false and so stores the mode
    // as the user chose it.
    if (training && ocr->GetTrainingMode() == TM_RecognizeWithTraining)
        ocr->SetTrainingMode(TM_RecognizeWithUserPatterns);
    // A language already chosen is kept. The default comes from the options' own language
    // database, and if none is found the language stays empty.
    if (ocr->GetRecognitionLanguage()->IsEmpty()) {
        PObj::CPtr<IBatchRecognitionLanguage> language =
            batchSupport()->GetDefaultRecognitionLanguage(1, options->GetLanguageDatabase());
        if (language)
            ocr->SetRecognitionLanguage(language.Ptr());
    }
    // Switched on whatever the options held before.
    ocr->SetAttribute(OCR_BarcodeSearch, true);
}

void internalCopy(const IBatchOptions* source, IBatchOptions* destination)
{
    PObj::CopyObject(static_cast<const PObj::IObject*>(source), static_cast<PObj::IObject*>(destination));
}

// The engine's user patterns have no archived form here: the patterns are carried over by name.
void copyPatterns(const IUserPatterns* source, IUserPatterns* destination)
{
    // Adds to the destination without removing or doubling anything: source A, B and destination
    // B, C give B, C, A.
    for (int i = 0; i < source->GetCount(); i++) {
        const PObj::CUnicodeString name = source->GetName(i);
        if (destination->GetIndex(name) == -1)
            destination->Add(name);
    }
}

// Carries over a part of the options: language database, recognition language, user patterns and
// the chosen pattern name. The rest of the destination keeps its values. The patterns come before
// the name, so the name refers to a pattern the destination already has.
void copyBatchOptions(const IBatchOptions* source, IBatchOptions* destination)
{
    destination->SetLanguageDatabase(source->GetLanguageDatabase());
    destination->OCROptions()->SetRecognitionLanguage(source->OCROptions()->GetRecognitionLanguage().Ptr());
    copyPatterns(source->UserPatterns(), destination->UserPatterns());
    destination->OCROptions()->SetUserPatternName(source->OCROptions()->GetUserPatternName());
}

// Returns false for a file that is not in the old binary form, which tells loadOptionsFromFile to
// try XML. A file that cannot be opened throws instead.
bool loadOldOptions(const PObj::CUnicodeString& path, IBatchOptions* options)
{
    PObj::CFile file;
    if (!file.Open(path, PObj::CFile::modeRead, PObj::CFile::shareDenyWrite))
        PObj::checkLastFileError(false, path);
    PObj::CArchive archive(&file, PObj::CArchive::load, 4096);
    uint32_t magic = 0;
    // A file shorter than the 4-byte mark cannot be in the old form; checking first avoids reading
    // past its end.
    if (archive.BytesLeft() < 4)
        return false;
    archive >> magic;
    if (magic != OldOptionsMagic)
        return false;
    // The reads follow the order of the stream: mark, two versions, then the options. Changing the
    // order would misread old files.
    archive.SerializeVersion(1);
    archive.SerializeVersion(0);
    options->Serialize(archive);
    return true;
}

// Tries the binary form first, then XML. Exceptions from either attempt, a failed open included,
// end as a warning and false. The options may then be partly filled, so pass an object that can be
// thrown away, as LoadTemplate does.
bool loadOptionsFromFile(const PObj::CUnicodeString& path, IBatchOptions* options)
{
    try {
        if (loadOldOptions(path, options))
            return true;
        XML::CXmlDocument document;
        document.LoadFromString(SharedToolset::LoadTextSync(path, FileWait));
        XML::CXmlElement root = document.GetRootElement();
        xmlDdxBatchOptions(root, IXMLDDXObject::modeRead, options);
        return true;
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
        return false;
    }
}

void prepareUserPatterns(IUserPatterns* patterns)
{
    if (patterns->GetCount() == 0)
        patterns->Add(MSG_SH_DEFAULT_PATTERN_NAME.Text());
}

// Makes the chosen pattern name point at an existing pattern. With patterns A and B, the name B is
// kept, while an empty name or C becomes A. Without patterns nothing changes.
void prepareOptions(IOCROptions* ocr, const IUserPatterns* patterns)
{
    if (patterns->GetCount() < 1)
        return;
    const PObj::CUnicodeString name = ocr->GetUserPatternName();
    if (!name.IsEmpty() && patterns->GetIndex(name) != -1)
        return;
    ocr->SetUserPatternName(patterns->GetName(0));
}

}  // namespace

// Serves both directions; the mode decides whether the attributes fill the entry or are written
// from it.
void CUserPageSerializer::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, CUserPage& page,
                                        IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"name", page.User);
    XMLDDX_Attribute(ddx, L"lastPage", page.LastPage);
}

// The options are prepared before they are attached, but the picture defaults come last because
// they are set through the attached object.
CPacketOptions::CPacketOptions()
{
    PObj::CPtr<IBatchOptions> fresh = newBatchOptions();
    setUntitledOptions(fresh.Ptr(), true);
    internalAttach(fresh.Ptr());
    setDefaultPdfsPictureOptions();
}

CPacketOptions::CPacketOptions(const CPacketOptions& other)
{
    // The assignment below copies into an existing options object, so one has to be attached
    // first.
    internalAttach(newBatchOptions().Ptr());
    *this = other;
}

// Works on a duplicate, so later changes here do not reach the caller's object.
CPacketOptions::CPacketOptions(const IBatchOptions* source)
{
    PObj::CPtr<IBatchOptions> duplicate = PObj::DuplicateObject(source);
    internalAttach(duplicate.Ptr());
}

CPacketOptions::~CPacketOptions()
{
    internalDetach();
}

// Copies the contents into the options object already attached, so pointers to it stay valid.
// failedLoadFile is not copied; the loading methods rely on that, since they set it and may then
// call ResetOptions, which assigns.
CPacketOptions& CPacketOptions::operator=(const CPacketOptions& other)
{
    if (this == &other)
        return *this;
    internalCopy(other.options.Ptr(), options.Ptr());
    connection = other.connection;
    lastOpenPage = other.lastOpenPage;
    return *this;
}

void CPacketOptions::AttachOptions(IBatchOptions* newOptions)
{
    // Checked before detaching, so a null argument leaves the present options in place.
    if (!newOptions) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    internalDetach();
    internalAttach(newOptions);
}

// Expects a non-null object and no options attached yet; a caller that replaces options must call
// internalDetach first.
void CPacketOptions::internalAttach(IBatchOptions* newOptions)
{
    if (!newOptions || options) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    options = newOptions;
    // The language database connection works on the same object as options, so the two are
    // attached and detached together.
    connection.Attach(options.Ptr());
    UpdateWordCustomDictionaryPath();
}

void CPacketOptions::internalDetach()
{
    if (!options)
        return;
    // The connection lets go before the object is released. When nothing is attached the method
    // does nothing, so it can be called again.
    connection.Detach();
    options.Release();
}

// Puts a newly created object in place of the old one, because the other methods use options
// without expecting null. The new object does not get the preparation that the default constructor
// gives.
void CPacketOptions::DetachOptions()
{
    internalDetach();
    internalAttach(newBatchOptions().Ptr());
}

// Takes over the state of a default-constructed object, including its connection and last open
// page. failedLoadFile survives, so a later save still knows that the file was not read.
void CPacketOptions::ResetOptions()
{
    CPacketOptions defaults;
    *this = defaults;
}

PObj::CUnicodeString CPacketOptions::GetLanguageDatabaseLocation() const
{
    return connection.GetConnection();
}

// Returns false when changes in the present database cannot be stored; the connection then stays
// where it is. The present path again is a success without work, and an empty path resets the
// connection.
bool CPacketOptions::SetLanguageDatabaseLocation(const PObj::CUnicodeString& path)
{
    if (PObj::FileSystem::CmpNames(path, connection.GetConnection()) == 0)
        return true;
    if (connection.IsConnected() && !connection.StoreChanges())
        return false;
    if (path.IsEmpty())
        connection.ResetConnection();
    else
        connection.SetConnection(path);
    return true;
}

// Hands the dictionary path to both the options' language database and the user session. It runs
// at each attach, so a newly attached object has the path at once.
void CPacketOptions::UpdateWordCustomDictionaryPath()
{
    if (!options)
        return;
    bool use;
    PObj::CUnicodeString path;
    // Without a running application that has shell settings, the values come from the settings
    // catalogue.
    if (HasPelmApp() && GetPelmApp()->HasShellSettings()) {
        use = GetShellSettings()->UseWordCustomDictionary;
        path = GetShellSettings()->WordCustomDictionary;
    } else {
        CShellSettingsCatalogue& catalogue = ShellSettingsCatalogue();
        use = catalogue.setupUseWordCustomDictionary.Get();
        path = catalogue.setupWordCustomDictionary.Get();
    }
    // An unused dictionary is passed on as an empty path, which replaces one set earlier.
    if (!use)
        path = PObj::CUnicodeString();
    options->GetLanguageDatabase()->SetCustomDictionaryPath(path);
    PObj::CreateObject<IUserSession>(UserSessionClass)->SetCustomDictionaryPath(path);
}

void CPacketOptions::setDefaultPdfsPictureOptions()
{
    if (!options) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    Engine::CExportFormatPictureOptions pictures;
    batchSupport()->GetDefaultPictureOptions(2, pictures);
    options->ExportOptions()->PDFExportOptions()->SetPictureOptions(pictures);
    options->ExportOptions()->PDFAExportOptions()->SetPictureOptions(pictures);
}

// Fails only when writing, if the connection cannot store its changes. By then the element is gone
// from the root in memory, so the caller must give up without writing the file, as both save
// methods do.
bool CPacketOptions::xmlDdxLanguageDatabaseConnect(XML::CXmlElement& root, IXMLDDXObject::TMode mode)
{
    if (mode == IXMLDDXObject::modeWrite) {
        root.RemoveChildrenByName(LanguageDatabaseElement);
        if (connection.IsConnected() && !connection.StoreChanges())
            return false;
    }
    CXMLDataExchange ddx(root.GetInterfacePtr(), mode);
    ddx.DDX_XMLDDEObject(LanguageDatabaseElement, &connection);
    return true;
}

// Keeps one last page for each user name in the file. The list is read in both modes: a save has
// to write back the other users' entries along with the current one.
void CPacketOptions::xmlDdxLastPages(XML::CXmlElement& root, IXMLDDXObject::TMode mode)
{
    typedef CUserPageSerializer::CUserPage CUserPage;
    PObj::CArray<CUserPage> users;
    const PObj::CUnicodeString user = currentUserName();
    CXMLDataExchange read(root.GetInterfacePtr(), IXMLDDXObject::modeRead);
    XMLDDX_Collection<CUserPage, CUserPageSerializer>(read, UsersElement, UserElement, users);
    int found = -1;
    for (int i = 0; i < users.Size() && found < 0; i++)
        if (users[i].User == user)
            found = i;
    if (mode == IXMLDDXObject::modeRead) {
        if (found >= 0)
            lastOpenPage = users[found].LastPage;
        return;
    }
    // A page of -1 means that there is none to remember. With entries A=3 and B=5 and current user
    // B, -1 leaves A=3, and page 7 gives A=3, B=7. For a user C without an entry, 7 adds C=7 and
    // -1 adds nothing.
    if (found >= 0 && lastOpenPage == -1) {
        users.DeleteAt(found, 1);
    } else if (found >= 0) {
        users[found].LastPage = lastOpenPage;
    } else if (lastOpenPage != -1) {
        CUserPage entry;
        entry.User = user;
        entry.LastPage = lastOpenPage;
        users.Add(entry);
    }
    CXMLDataExchange write(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    XMLDDX_Collection<CUserPage, CUserPageSerializer>(write, UsersElement, UserElement, users);
}

// Gives the root that a save writes into. Starting from the present file keeps those of its
// elements that the save does not replace.
XML::CXmlElement CPacketOptions::loadForSaving(const PObj::CUnicodeString& file)
{
    bool failed = false;
    XML::CXmlElement root = tryLoadXMLDocument(file, &failed);
    // The file may be readable now although the last load failed on it. Its contents are missing
    // from these options all the same, so it is backed up as in the case of a failure now.
    const bool lostOnLoad = !failedLoadFile.IsEmpty() && PObj::FileSystem::CmpNames(failedLoadFile, file) == 0;
    if ((failed || lostOnLoad) && PObj::FileSystem::AccessFile(file, 0)) {
        // What the file holds never reached these options: keep it beside the new one.
        PObj::FileSystem::Copy(file + L".bak", file);
    }
    // Left set, it would make the next save copy the newly written file to the same .bak name,
    // over the contents meant to be kept.
    if (lostOnLoad)
        failedLoadFile = PObj::CUnicodeString();
    return root;
}

// Reads into a separate object and copies the result, so the attached object and its connection
// stay in place. An exception while reading the options leaves the attached ones as they were.
void CPacketOptions::LoadBatchOptions(const PObj::CUnicodeString& folder)
{
    const PObj::CUnicodeString file = PObj::FileSystem::Merge(folder, BatchOptionsFileName);
    bool failed = false;
    XML::CXmlElement root = tryLoadXMLDocument(file, &failed);
    // Remembered for loadForSaving, which backs up this file before the next save replaces it.
    failedLoadFile = failed ? file : PObj::CUnicodeString();
    // Covers an absent file, one that failed to load and one with an empty root: all of them give
    // default options.
    if (root.GetChildrenCount() == 0) {
        ResetOptions();
        return;
    }
    PObj::CPtr<IBatchOptions> read = newBatchOptions();
    // Run before reading, so values from the file replace the prepared ones. A document keeps its
    // own info this way.
    setUntitledOptions(read.Ptr(), true);
    xmlDdxBatchOptions(root, IXMLDDXObject::modeRead, read.Ptr());
    internalCopy(read.Ptr(), options.Ptr());
    xmlDdxLanguageDatabaseConnect(root, IXMLDDXObject::modeRead);
    xmlDdxLastPages(root, IXMLDDXObject::modeRead);
}

PObj::CUnicodeString CPacketOptions::GetUntitledOptionsFileName(const PObj::CUnicodeString& path)
{
    if (!path.IsEmpty())
        return path;
    return PObj::FileSystem::Merge(PObj::FileSystem::GetApplicationDataPath(0), UntitledOptionsFileName);
}

// Loads the options for new documents. The last open pages are not read, since they belong to a
// document folder.
void CPacketOptions::LoadUntitledOptions(const PObj::CUnicodeString& path, bool training)
{
    const PObj::CUnicodeString file = GetUntitledOptionsFileName(path);
    bool failed = false;
    XML::CXmlElement root = tryLoadXMLDocument(file, &failed);
    failedLoadFile = failed ? file : PObj::CUnicodeString();
    if (root.GetChildrenCount() == 0) {
        ResetOptions();
        return;
    }
    PObj::CPtr<IBatchOptions> read = newBatchOptions();
    xmlDdxBatchOptions(root, IXMLDDXObject::modeRead, read.Ptr());
    // Run after reading, the reverse of LoadBatchOptions, so document info found in the file does
    // not get into a new document.
    setUntitledOptions(read.Ptr(), training);
    internalCopy(read.Ptr(), options.Ptr());
    xmlDdxLanguageDatabaseConnect(root, IXMLDDXObject::modeRead);
}

// Returns false, with the options file not rewritten, when the language database cannot store its
// changes. File errors come as exceptions.
bool CPacketOptions::SaveBatchOptions(const PObj::CUnicodeString& folder)
{
    const PObj::CUnicodeString file = PObj::FileSystem::Merge(folder, BatchOptionsFileName);
    XML::CXmlElement root = loadForSaving(file);
    xmlDdxBatchOptions(root, IXMLDDXObject::modeWrite, options.Ptr());
    // The pages and the file are written after this step has succeeded.
    if (!xmlDdxLanguageDatabaseConnect(root, IXMLDDXObject::modeWrite))
        return false;
    xmlDdxLastPages(root, IXMLDDXObject::modeWrite);
    writeText(file, root);
    VQDocumentGlobalSettingsWrapper::SaveOptions(folder);
    return true;
}

bool CPacketOptions::SaveUntitledOptions(const PObj::CUnicodeString& path)
{
    const PObj::CUnicodeString file = GetUntitledOptionsFileName(path);
    XML::CXmlElement root = loadForSaving(file);
    // The document's info is cleared in a duplicate, so saving does not take it from the open
    // document.
    PObj::CPtr<IBatchOptions> duplicate = PObj::DuplicateObject(static_cast<const IBatchOptions*>(options.Ptr()));
    setUntitledOptions(duplicate.Ptr(), false);
    xmlDdxBatchOptions(root, IXMLDDXObject::modeWrite, duplicate.Ptr());
    if (!xmlDdxLanguageDatabaseConnect(root, IXMLDDXObject::modeWrite))
        return false;
    writeText(file, root);
    // The program's own file (in the application's data folder) is the user's alone.
    if (path.IsEmpty())
        ::chmod(PObj::WideToUtf8(file.Ptr(), file.Length()).Ptr(), 0600);
    return true;
}

// A file that fails to load leaves the present options untouched. From a good one, just the parts
// that copyBatchOptions carries over are applied.
bool CPacketOptions::LoadTemplate(const PObj::CUnicodeString& path)
{
    PObj::CPtr<IBatchOptions> read = newBatchOptions();
    if (!loadOptionsFromFile(path, read.Ptr()))
        return false;
    copyBatchOptions(read.Ptr(), options.Ptr());
    return true;
}

// Starts from a new document, unlike the other save methods, so nothing from an earlier file at
// this path is carried over.
void CPacketOptions::SaveTemplate(const PObj::CUnicodeString& path)
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(RootName);
    // Written where LoadTemplate reads the options back: the "batchOptions" child.
    XML::CXmlElement element = root.AppendChild(BatchOptionsElement);
    batchSupport()->WriteOptionsXml(element, options.Ptr(), 1, 82, 9);
    writeText(path, root);
}

void CPacketOptions::CorrectUserParrentsOptions()
{
    CorrectUserParrentsOptions(options.Ptr());
}

// The order matters: the first call makes sure that there is a pattern, the second chooses one.
// With no patterns and no name, the default pattern is added and then chosen.
void CPacketOptions::CorrectUserParrentsOptions(IBatchOptions* batchOptions)
{
    prepareUserPatterns(batchOptions->UserPatterns());
    prepareOptions(batchOptions->OCROptions(), batchOptions->UserPatterns());
}
