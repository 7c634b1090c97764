// The bridge between the object library and the XML libraries: string conversions, one retain count
// per DOM document, the memory manager and error handler handed to Xerces-C, and the feature name
// of the XPath 2 DOM implementation.
#pragma once

#include <cstdint>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/framework/MemoryManager.hpp>

#include "PObj/Map.h"
#include "PObj/PelmObjects.h"

#define XMLBRIDGE_API PELM_EXPORT

// The feature under which DOMImplementationRegistry gives the XPath 2 DOM implementation: "XPath2 3.0".
XMLBRIDGE_API extern const XMLCh gXpath[];

// Wide characters and parser characters differ in width here: every text is converted.
XMLBRIDGE_API bool NeedBSTRToWchar_TConvert();

// A UTF-16 copy of a wide string for one parser call. Characters beyond U+FFFF become surrogate
// pairs, whether the string holds them as a pair or as one element.
class XMLBRIDGE_API CBSTR2XmlCh {
public:
    explicit CBSTR2XmlCh(const PObj::CUnicodeString& text);
    // Converts without the length checks.
    explicit CBSTR2XmlCh(const wchar_t* text);
    ~CBSTR2XmlCh();
    CBSTR2XmlCh(const CBSTR2XmlCh&) = delete;
    CBSTR2XmlCh& operator=(const CBSTR2XmlCh&) = delete;

    operator const XMLCh*() const { return buffer; }
    const XMLCh* Ptr() const { return buffer; }
    // The number of UTF-16 code units of the text.
    int Length() const { return length; }
    // Clears trailing tabs, line feeds, vertical tabs and blanks; the first unit is kept.
    void Trim();

private:
    void CheckFailed(int line);

    int32_t length;
    XMLCh* buffer;
};

// The wide string of a parser text; null gives the empty string.
class XMLBRIDGE_API CXmlCh2BSTR {
public:
    explicit CXmlCh2BSTR(const XMLCh* text);
    operator const PObj::CUnicodeString&() const { return text; }
    const PObj::CUnicodeString& String() const { return text; }

private:
    PObj::CUnicodeString text;
};

// The one object a document can carry, destroyed with the document's last release.
class XMLBRIDGE_API IXMLUserData {
public:
    virtual ~IXMLUserData();
};
typedef void (*TXMLUserDataDestroyer)(IXMLUserData* data);

// The retain record of one document.
class XMLBRIDGE_API CRefCount {
public:
    CRefCount() : retainCount(1), released(false), lsParser(nullptr), userData(nullptr), destroyer(nullptr) {}
    // Copies count, released flag and parser; the user data stays with the original.
    CRefCount(const CRefCount& other);
    CRefCount& operator=(const CRefCount&) = delete;
    ~CRefCount();

    int Retain() { return ++retainCount; }
    int Release() { return --retainCount; }
    int RetainCount() const { return retainCount; }
    bool IsReleased() const { return released; }
    void MarkReleased() { released = true; }
    XERCES_CPP_NAMESPACE::DOMLSParser* GetLSParser() const { return lsParser; }
    void SetLSParser(XERCES_CPP_NAMESPACE::DOMLSParser* parser) { lsParser = parser; }
    IXMLUserData* GetUserData() const { return userData; }
    void SetUserData(IXMLUserData* data, TXMLUserDataDestroyer dataDestroyer)
    {
        userData = data;
        destroyer = dataDestroyer;
    }
    // Destroys the user data through its destroyer and forgets both.
    void clean();

private:
    int32_t retainCount;
    bool released;
    XERCES_CPP_NAMESPACE::DOMLSParser* lsParser;
    IXMLUserData* userData;
    TXMLUserDataDestroyer destroyer;
};

// The key of a retain record: the document's address.
class CDomDocumentKey {
public:
    CDomDocumentKey() : document(nullptr) {}
    explicit CDomDocumentKey(const XERCES_CPP_NAMESPACE::DOMDocument* document) : document(document) {}
    bool operator==(const CDomDocumentKey& other) const { return document == other.document; }
    int HashKey() const { return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(document))); }

private:
    const XERCES_CPP_NAMESPACE::DOMDocument* document;
};

class CDomDocumentKeyHash {
public:
    static int HashKey(const CDomDocumentKey& key) { return key.HashKey(); }
    static bool IsEqual(const CDomDocumentKey& stored, const CDomDocumentKey& key) { return stored == key; }
};

// The memory manager of the XML libraries (the object library's allocator) and the owner of the
// documents' retain records.
class XMLBRIDGE_API CVQMemoryManagerForXerces : public XERCES_CPP_NAMESPACE::MemoryManager {
public:
    typedef PObj::CMap<CDomDocumentKey, CRefCount, CDomDocumentKeyHash> CRetainMap;

    ~CVQMemoryManagerForXerces() override;
    XERCES_CPP_NAMESPACE::MemoryManager* getExceptionMemoryManager() override;
    void* allocate(XMLSize_t size) override;
    void deallocate(void* p) override;

    static CVQMemoryManagerForXerces* getMemoryManager();

    // One holder more; the first holder creates the record.
    static void RetainDomDocument(XERCES_CPP_NAMESPACE::DOMDocument* document);
    // One holder fewer; the last one frees the document (through its parser when one is recorded)
    // and the answer is null, else the document.
    static XERCES_CPP_NAMESPACE::DOMDocument* ReleaseDomDocument(XERCES_CPP_NAMESPACE::DOMDocument* document);
    static void SetLSParserForDocument(XERCES_CPP_NAMESPACE::DOMDocument* document,
                                       XERCES_CPP_NAMESPACE::DOMLSParser* parser);
    static XERCES_CPP_NAMESPACE::DOMLSParser* GetLSParserForDocument(XERCES_CPP_NAMESPACE::DOMDocument* document);
    static void SetUserData(XERCES_CPP_NAMESPACE::DOMDocument* document, IXMLUserData* data,
                            TXMLUserDataDestroyer destroyer);
    static IXMLUserData* GetUserData(XERCES_CPP_NAMESPACE::DOMDocument* document);
    // The number of holders of a document; 0 when it has none.
    static int GetRetainCount(const XERCES_CPP_NAMESPACE::DOMDocument* document);

    static CVQMemoryManagerForXerces memoryManager;
    static CRetainMap documentRetainMap;
};

// Holds one shared document and counts once in its retain count.
class XMLBRIDGE_API CDocumentAutoRelease {
public:
    CDocumentAutoRelease() : document(nullptr) {}
    explicit CDocumentAutoRelease(XERCES_CPP_NAMESPACE::DOMDocument* document);
    CDocumentAutoRelease(const CDocumentAutoRelease& other);
    // Holds the other holder's document; a holder of the same document stays as it is.
    CDocumentAutoRelease& operator=(const CDocumentAutoRelease& other);
    ~CDocumentAutoRelease();

    // Releases the held document, then holds and retains the new one (null empties the holder).
    void Set(XERCES_CPP_NAMESPACE::DOMDocument* newDocument);
    XERCES_CPP_NAMESPACE::DOMDocument* GetDocument() const { return document; }
    // Records the parser that built, and owns, the held document.
    void AddLSParser(XERCES_CPP_NAMESPACE::DOMLSParser* parser);
    XERCES_CPP_NAMESPACE::DOMLSParser* GetLSParser() const;
    IXMLUserData* GetUserData() const;
    void SetUserData(IXMLUserData* data, TXMLUserDataDestroyer destroyer);

protected:
    XERCES_CPP_NAMESPACE::DOMDocument* document;
};

// Records the last report of a parse or a write and prints it on the standard output; a quiet
// handler only records it, for a reader that raises the report as its own error.
class XMLBRIDGE_API MyDOMErrorHandler : public XERCES_CPP_NAMESPACE::DOMErrorHandler {
public:
    MyDOMErrorHandler() : MyDOMErrorHandler(true) {}
    explicit MyDOMErrorHandler(bool print)
        : sawErrors(false), print(print), severity(0), byteOffset(0), line(0), column(0), message(nullptr),
          sourceText(nullptr), uri(nullptr)
    {
    }
    ~MyDOMErrorHandler() override;
    MyDOMErrorHandler(const MyDOMErrorHandler&) = delete;
    MyDOMErrorHandler& operator=(const MyDOMErrorHandler&) = delete;

    bool handleError(const XERCES_CPP_NAMESPACE::DOMError& error) override;
    bool getSawErrors() const;
    // Forgets the last report's texts; severity and location keep their values.
    void resetErrors();

    uint64_t getSeverity() const { return severity; }
    uint64_t getByteOffset() const { return byteOffset; }
    uint64_t getLine() const { return line; }
    uint64_t getColumn() const { return column; }
    const XMLCh* getMessage() const { return message; }
    const XMLCh* getSourceText() const { return sourceText; }
    const XMLCh* getURI() const { return uri; }

private:
    bool sawErrors;
    bool print;
    uint64_t severity;
    uint64_t byteOffset;
    uint64_t line;
    uint64_t column;
    XMLCh* message;
    XMLCh* sourceText;
    XMLCh* uri;
};

// The trace of document life cycles, on when XML_DEBUG_LOG begins with '1'.
class XMLBRIDGE_API CXmlDebugLog {
public:
    CXmlDebugLog();
    bool IsOn() const { return on; }
    // One line "  [XML DebugTrace] " + the formatted text, on the standard error.
    void Log(const wchar_t* format, ...);

    static CXmlDebugLog debugLog;

private:
    bool on;
};

// Brings up the XML libraries once, at module load, and takes them down at unload.
class XMLBRIDGE_API CInitXerces {
public:
    CInitXerces();
    ~CInitXerces();
    CInitXerces(const CInitXerces&) = delete;
    CInitXerces& operator=(const CInitXerces&) = delete;

    static int32_t isXercesInit;
};
