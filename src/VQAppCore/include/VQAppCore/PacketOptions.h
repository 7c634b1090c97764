// The options of one document: the engine's batch options, their connection to a user language
// database and the page the current user had open last, kept in "batch.options.xml" of a document
// folder or in "untitled.options.xml" of the application data folder; and options templates.
#pragma once

#include "Engine/Options.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/LanguageDatabaseConnect.h"
#include "VQAppCore/VQAppCoreBase.h"

extern VQAPPCORE_API const wchar_t* const BatchOptionsFileName;     // "batch.options.xml"
extern VQAPPCORE_API const wchar_t* const UntitledOptionsFileName;  // "untitled.options.xml"

// One entry of the users list of "batch.options.xml" and its XML exchange.
class VQAPPCORE_API CUserPageSerializer {
public:
    struct CUserPage {
        PObj::CUnicodeString User;
        int LastPage = -1;
    };
    static void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, CUserPage& page, IXMLDDXObject::TMode mode);
};

class VQAPPCORE_API CPacketOptions {
public:
    // Fresh options prepared for an untitled document.
    CPacketOptions();
    CPacketOptions(const CPacketOptions& other);
    // A duplicate of the options.
    explicit CPacketOptions(const IBatchOptions* options);
    ~CPacketOptions();
    // Copies the other's values into the held options object (which stays the same object).
    CPacketOptions& operator=(const CPacketOptions& other);

    void AttachOptions(IBatchOptions* options);
    // Attaches a new plain options object in place of the held one.
    void DetachOptions();
    void ResetOptions();

    IBatchOptions* BatchOptions() { return options.Ptr(); }
    const IBatchOptions* BatchOptions() const { return options.Ptr(); }
    int GetLastOpenPageNumber() const { return lastOpenPage; }
    void SetLastOpenPageNumber(int page) { lastOpenPage = page; }
    PObj::CUnicodeString GetLanguageDatabaseLocation() const;
    bool SetLanguageDatabaseLocation(const PObj::CUnicodeString& path);
    // Hands the store's custom dictionary (or none) to the language database and the user session.
    void UpdateWordCustomDictionaryPath();

    // "batch.options.xml" of the document folder.
    void LoadBatchOptions(const PObj::CUnicodeString& folder);
    bool SaveBatchOptions(const PObj::CUnicodeString& folder);
    // The file, or "untitled.options.xml" of the application data folder for an empty path.
    void LoadUntitledOptions(const PObj::CUnicodeString& path, bool training);
    bool SaveUntitledOptions(const PObj::CUnicodeString& path);
    static PObj::CUnicodeString GetUntitledOptionsFileName(const PObj::CUnicodeString& path);

    bool LoadTemplate(const PObj::CUnicodeString& path);
    void SaveTemplate(const PObj::CUnicodeString& path);

    void CorrectUserParrentsOptions();
    static void CorrectUserParrentsOptions(IBatchOptions* options);

private:
    void internalAttach(IBatchOptions* options);
    void internalDetach();
    void setDefaultPdfsPictureOptions();
    bool xmlDdxLanguageDatabaseConnect(XML::CXmlElement& root, IXMLDDXObject::TMode mode);
    void xmlDdxLastPages(XML::CXmlElement& root, IXMLDDXObject::TMode mode);
    // The root of the file to save into; an existing file that this object failed to load, or that
    // cannot be read now, is first kept as "<name>.bak".
    XML::CXmlElement loadForSaving(const PObj::CUnicodeString& file);

    CLanguageDatabaseConnect connection;
    PObj::CPtr<IBatchOptions> options;
    int lastOpenPage = -1;
    // The existing file whose last load failed: its content never reached these options.
    PObj::CUnicodeString failedLoadFile;
};
