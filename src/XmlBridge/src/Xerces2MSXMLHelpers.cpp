// The XML parser bridge: conversions, document retain counts, memory manager, error handler, trace
// and the start-up of the XML libraries.
#include "XmlBridge/Xerces2MSXMLHelpers.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <xercesc/dom/DOMLocator.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLString.hpp>

#include "XPath2/XPath2.h"

// Converts text between wide strings and Xerces-C's UTF-16, and controls how long shared DOM
// documents live. CDocumentAutoRelease holders call the static retain and release functions, which
// keep one CRefCount per document address in documentRetainMap; the last release destroys the user
// data, then the document or the parser that owns it, then the record. Parser data and the
// conversion buffers are allocated through the one static memory manager. A static object at the
// end of the unit starts the libraries at load, after the statics they depend on, and ends them at
// unload.
XERCES_CPP_NAMESPACE_USE

namespace {

// Internal errors of this unit carry its own source path and the line that names the failure.
const char* const SourcePath = "XMLBridge/src/Xerces2MSXMLHelpers";

// The numbers passed in are fixed labels, a different one for each check, and do not follow the
// position of the call. Callers with work left to do return right after the call, so nothing
// continues on a bad state even if it comes back.
void BridgeError(int line)
{
    PObj::GenerateInternalError(0, SourcePath, line, 0);
}

// The low 32 bits of the address, to fit the %i of the trace. It is a label only: two addresses
// that differ just in their upper half print alike.
int DocumentId(const void* document)
{
    return static_cast<int>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(document)));
}

const XMLCh ReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(uint32_t c)
{
    return c >= 0xD800 && c < 0xDC00;
}
bool IsLowSurrogate(uint32_t c)
{
    return c >= 0xDC00 && c < 0xE000;
}

// UTF-16 units of wide elements: a pair stays a pair, an element beyond U+FFFF becomes one, an
// unpaired surrogate or a value beyond U+10FFFF becomes U+FFFD. Returns the number of units written
// (out may be null to count them).
int32_t WideToUtf16(const wchar_t* text, int32_t count, XMLCh* out)
{
    // Counts the same way with or without an output buffer; ConvertToUtf16 relies on this, as it
    // sizes the buffer from a first, counting call.
    int32_t n = 0;
    for (int32_t i = 0; i < count; i++) {
        // Unsigned, so a negative element becomes a huge value and ends as U+FFFD.
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            if (out) {
                // For U+1F600 the remainder is 0xF600: its upper ten bits 0x3D give 0xD83D, its
                // lower ten bits 0x200 give 0xDE00.
                out[n] = static_cast<XMLCh>(0xD800 + ((c - 0x10000) >> 10));
                out[n + 1] = static_cast<XMLCh>(0xDC00 + ((c - 0x10000) & 0x3FF));
            }
            n += 2;
        } else if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(static_cast<uint32_t>(text[i + 1]))) {
            if (out) {
                out[n] = static_cast<XMLCh>(c);
                out[n + 1] = static_cast<XMLCh>(text[i + 1]);
            }
            n += 2;
            // Skips the low half just written; otherwise the next turn would take it for an
            // unpaired surrogate and add a U+FFFD.
            i++;
        } else {
            if (out)
                out[n] = (c > 0x10FFFF || IsHighSurrogate(c) || IsLowSurrogate(c)) ? ReplacementCharacter
                                                                                  : static_cast<XMLCh>(c);
            n++;
        }
    }
    return n;
}

// Two passes: count, then fill a buffer with one unit more for the closing zero. Empty text still
// gets a buffer, holding just that zero. The caller owns the result and must give it back to the
// same memory manager.
XMLCh* ConvertToUtf16(const wchar_t* text, int32_t count, int32_t& units)
{
    units = WideToUtf16(text, count, nullptr);
    XMLCh* buffer = static_cast<XMLCh*>(
        CVQMemoryManagerForXerces::getMemoryManager()->allocate((static_cast<XMLSize_t>(units) + 1) * sizeof(XMLCh)));
    WideToUtf16(text, count, buffer);
    buffer[units] = 0;
    return buffer;
}

// The UTF-8 form of UTF-16 text for printing; unpaired surrogates become U+FFFD.
void AppendUtf8(std::string& out, const XMLCh* text)
{
    if (!text)
        return;
    for (size_t i = 0; text[i]; i++) {
        uint32_t c = text[i];
        // Reading one unit ahead stays inside the text: after a nonzero unit there is at least the
        // closing zero, which is no low surrogate.
        if (IsHighSurrogate(c) && IsLowSurrogate(text[i + 1])) {
            // The reverse of the split in WideToUtf16: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c))
            c = 0xFFFD;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            // Two bytes: U+00E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes: U+20AC becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes: U+1F600 becomes F0 9F 98 80.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

// The copy outlives the report it was taken from. It comes from the manager Xerces-C was started
// with and has to go back through ReleaseText while the libraries are still up.
XMLCh* CopyText(const XMLCh* text)
{
    return text ? XMLString::replicate(text, XMLPlatformUtils::fgMemoryManager) : nullptr;
}

// Takes the pointer by reference and leaves it null, so a second release of the same field does
// nothing.
void ReleaseText(XMLCh*& text)
{
    if (text)
        XMLString::release(&text, XMLPlatformUtils::fgMemoryManager);
    text = nullptr;
}

}  // namespace

// A const array at namespace scope would be private to this unit; the extern declaration in the
// header makes it visible to others.
const XMLCh gXpath[] = u"XPath2 3.0";

bool NeedBSTRToWchar_TConvert()
{
    return true;
}

// --- conversions ----------------------------------------------------------------------------

CBSTR2XmlCh::CBSTR2XmlCh(const PObj::CUnicodeString& text) : length(0), buffer(nullptr)
{
    // The unit count comes back in length and can exceed text.Length(), because an element beyond
    // U+FFFF counts as two.
    buffer = ConvertToUtf16(text.Ptr(), text.Length(), length);
    // An embedded zero would cut the text short for the parser.
    if (static_cast<int32_t>(XMLString::stringLen(buffer)) != length)
        CheckFailed(390);
    else if (buffer[length] != 0)
        CheckFailed(391);
}

void CBSTR2XmlCh::CheckFailed(int line)
{
    // A raised error leaves the constructor, so no destructor frees the buffer.
    try {
        // If this call returns instead of raising, the buffer stays in place and the destructor
        // frees it as usual.
        BridgeError(line);
    } catch (...) {
        CVQMemoryManagerForXerces::getMemoryManager()->deallocate(buffer);
        buffer = nullptr;
        throw;
    }
}

CBSTR2XmlCh::CBSTR2XmlCh(const wchar_t* text) : length(0), buffer(nullptr)
{
    // Null counts as empty text. The copy ends at the first zero, so an embedded zero cannot occur
    // here; it is needed only until the conversion is done.
    const PObj::CUnicodeString copy(text ? text : L"");
    buffer = ConvertToUtf16(copy.Ptr(), copy.Length(), length);
}

CBSTR2XmlCh::~CBSTR2XmlCh()
{
    if (buffer)
        CVQMemoryManagerForXerces::getMemoryManager()->deallocate(buffer);
}

void CBSTR2XmlCh::Trim()
{
    // Works from the end and stops at the first other character or at index 1: "a" followed by a
    // blank and a tab becomes "a", while three blanks become one.
    for (int32_t i = length - 1; i >= 1; i--) {
        const XMLCh c = buffer[i];
        if (c != 9 && c != 10 && c != 11 && c != 32)
            break;
        buffer[i] = 0;
    }
}

CXmlCh2BSTR::CXmlCh2BSTR(const XMLCh* source)
{
    if (!source)
        return;
    const int32_t n = static_cast<int32_t>(XMLString::stringLen(source));
    // One wide element per UTF-16 unit, so n is the exact length. A surrogate pair stays two
    // elements, a form WideToUtf16 accepts on the way back; an unpaired half becomes U+FFFD.
    wchar_t* out = text.GetBuffer(n);
    for (int32_t i = 0; i < n; i++) {
        const XMLCh c = source[i];
        if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(source[i + 1])) {
            out[i] = c;
            out[i + 1] = source[i + 1];
            i++;
        } else
            out[i] = (IsHighSurrogate(c) || IsLowSurrogate(c)) ? ReplacementCharacter : c;
    }
    text.ReleaseBuffer(n);
}

IXMLUserData::~IXMLUserData() {}

// --- retain records -------------------------------------------------------------------------

CRefCount::CRefCount(const CRefCount& other)
    : retainCount(other.retainCount), released(other.released), lsParser(other.lsParser), userData(nullptr),
      destroyer(nullptr)
{
}

CRefCount::~CRefCount()
{
    clean();
}

void CRefCount::clean()
{
    if (!userData)
        return;
    // Data without a destroyer cannot be freed, so it stays in the record; ReleaseDomDocument
    // looks for exactly this afterwards.
    if (!destroyer) {
        BridgeError(90);
        return;
    }
    // Both fields are cleared before the destroyer runs, so a nested call of clean(), or the later
    // one from the destructor, finds nothing and the data is destroyed once.
    IXMLUserData* data = userData;
    TXMLUserDataDestroyer destroy = destroyer;
    userData = nullptr;
    destroyer = nullptr;
    destroy(data);
}

// --- the trace ------------------------------------------------------------------------------

CXmlDebugLog::CXmlDebugLog() : on(false)
{
    // Read once, when the static debugLog is constructed; later changes of the environment have no
    // effect. Only the first character counts: "10" switches the trace on, "true" does not.
    const char* value = getenv("XML_DEBUG_LOG");
    on = value && value[0] == '1';
}

void CXmlDebugLog::Log(const wchar_t* format, ...)
{
    if (!on)
        return;
    const size_t limit = 1023;
    // The prefix becomes part of the format string, so it must not contain a percent sign.
    std::wstring line = L"  [XML DebugTrace] ";
    line += format;
    if (line.size() > limit)
        line.resize(limit);
    wchar_t text[limit + 1];
    va_list args;
    va_start(args, format);
    const int n = vswprintf(text, limit + 1, line.c_str(), args);
    va_end(args);
    // vswprintf answers a negative number when the result does not fit, not the length needed. The
    // zero in the last element then bounds the wcslen below.
    if (n < 0)
        text[limit] = 0;
    const PObj::CString utf8 = PObj::WideToUtf8(text, static_cast<int>(wcslen(text)));
    fprintf(stderr, "%s\n", utf8.Ptr());
    fflush(stderr);
}

// The statics of the unit, made in this order at module load and destroyed in reverse order.
CXmlDebugLog CXmlDebugLog::debugLog;
CVQMemoryManagerForXerces CVQMemoryManagerForXerces::memoryManager;
CVQMemoryManagerForXerces::CRetainMap CVQMemoryManagerForXerces::documentRetainMap;
int32_t CInitXerces::isXercesInit = 0;

// --- the memory manager and the documents ---------------------------------------------------

CVQMemoryManagerForXerces::~CVQMemoryManagerForXerces() {}

// Exceptions of the XML libraries take their memory from the same allocator.
MemoryManager* CVQMemoryManagerForXerces::getExceptionMemoryManager()
{
    return this;
}

void* CVQMemoryManagerForXerces::allocate(XMLSize_t size)
{
    // The XML libraries take every answer as memory: exhaustion is the object library's exception.
    void* memory = PObj::doAlloc(size);
    if (!memory)
        PObj::ThrowMemoryException();
    return memory;
}

void CVQMemoryManagerForXerces::deallocate(void* p)
{
    if (p)
        PObj::doFree(p);
}

CVQMemoryManagerForXerces* CVQMemoryManagerForXerces::getMemoryManager()
{
    return &memoryManager;
}

void CVQMemoryManagerForXerces::RetainDomDocument(DOMDocument* document)
{
    // A new record starts with a count of 1 from CRefCount's constructor, so the first holder
    // needs no Retain(). Two calls for one document give 1 and then 2, and two releases are needed
    // to free it.
    const CDomDocumentKey key(document);
    const int pos = documentRetainMap.GetFirstPosition(key);
    if (pos != -1) {
        CRefCount& record = documentRetainMap.GetValue(pos);
        // A record is in this state only while ReleaseDomDocument is freeing its document; code
        // that runs during that time must not gain a new hold on it.
        if (record.IsReleased()) {
            BridgeError(73);
            return;
        }
        const int count = record.Retain();
        CXmlDebugLog::debugLog.Log(L"XmlDocument(%i): Retain. RetainCount = %i", DocumentId(document), count);
        return;
    }
    documentRetainMap.AddValue(key);
    CXmlDebugLog::debugLog.Log(L"XmlDocument(%i): New XML Document", DocumentId(document));
}

DOMDocument* CVQMemoryManagerForXerces::ReleaseDomDocument(DOMDocument* document)
{
    const CDomDocumentKey key(document);
    const int pos = documentRetainMap.GetFirstPosition(key);
    if (pos == -1) {
        documentRetainMap.Get(key);  // the map's own lookup reports the missing record
        return document;
    }
    CRefCount& record = documentRetainMap.GetValue(pos);
    // With two holders the first release leaves 1 and returns the document; the second reaches 0
    // and goes on to free it.
    const int count = record.Release();
    if (count > 0) {
        CXmlDebugLog::debugLog.Log(L"XMLDocument(%i): Release. RetainCount = %i", DocumentId(document), count);
        return document;
    }
    // User data is destroyed before the document, so its destroyer runs while the document still
    // exists.
    if (record.GetUserData()) {
        record.clean();
        if (record.GetUserData()) {  // no destroyer: the record keeps its state
            // Takes the count from 0 back to 1, so the document stays alive and a later release
            // can try again.
            record.Retain();
            return document;
        }
    }
    // Marked before anything is freed, so that a retain, a parser or user data arriving during the
    // release is refused.
    record.MarkReleased();
    // A recorded parser owns the document and frees it along with itself; releasing the document
    // as well would free it twice.
    if (DOMLSParser* parser = record.GetLSParser()) {
        CXmlDebugLog::debugLog.Log(L"XmlDocument(%i): Released by lsParser", DocumentId(document));
        parser->release();
    } else {
        CXmlDebugLog::debugLog.Log(L"XmlDocument(%i): Released by self", DocumentId(document));
        document->release();
    }
    // The key holds just the address, so using it after the document is gone touches no freed
    // memory. The record has to go, because a new document may be given the same address.
    documentRetainMap.Delete(key);
    return nullptr;
}

void CVQMemoryManagerForXerces::SetLSParserForDocument(DOMDocument* document, DOMLSParser* parser)
{
    // The document must have been retained before, as only RetainDomDocument creates records.
    const int pos = documentRetainMap.GetFirstPosition(CDomDocumentKey(document));
    if (pos == -1) {
        BridgeError(229);
        return;
    }
    CXmlDebugLog::debugLog.Log(L"XMLDocument(%i): LSParser setted.", DocumentId(document));
    CRefCount& record = documentRetainMap.GetValue(pos);
    if (record.IsReleased()) {
        BridgeError(104);
        return;
    }
    // The parser is recorded once and cannot be exchanged, not even for the same one, since it
    // decides who frees the document.
    if (record.GetLSParser()) {
        BridgeError(105);
        return;
    }
    record.SetLSParser(parser);
}

DOMLSParser* CVQMemoryManagerForXerces::GetLSParserForDocument(DOMDocument* document)
{
    const int pos = documentRetainMap.GetFirstPosition(CDomDocumentKey(document));
    if (pos == -1) {
        BridgeError(239);
        return nullptr;
    }
    // Null here means that the document has no parser and will be released by itself.
    return documentRetainMap.GetValue(pos).GetLSParser();
}

void CVQMemoryManagerForXerces::SetUserData(DOMDocument* document, IXMLUserData* data, TXMLUserDataDestroyer destroyer)
{
    const int pos = documentRetainMap.GetFirstPosition(CDomDocumentKey(document));
    if (pos == -1) {
        BridgeError(247);
        return;
    }
    CRefCount& record = documentRetainMap.GetValue(pos);
    if (record.IsReleased()) {
        BridgeError(116);
        return;
    }
    // Null data and a null destroyer are both refused, so data stored through this function can be
    // destroyed by clean().
    if (!data) {
        BridgeError(117);
        return;
    }
    if (!destroyer) {
        BridgeError(118);
        return;
    }
    record.SetUserData(data, destroyer);
}

IXMLUserData* CVQMemoryManagerForXerces::GetUserData(DOMDocument* document)
{
    const int pos = documentRetainMap.GetFirstPosition(CDomDocumentKey(document));
    if (pos == -1) {
        BridgeError(255);
        return nullptr;
    }
    return documentRetainMap.GetValue(pos).GetUserData();
}

int CVQMemoryManagerForXerces::GetRetainCount(const DOMDocument* document)
{
    const int pos = documentRetainMap.GetFirstPosition(CDomDocumentKey(document));
    // Unlike the other lookups, a missing record is a normal answer here and raises no error.
    return pos == -1 ? 0 : documentRetainMap.GetValue(pos).RetainCount();
}

// --- holders --------------------------------------------------------------------------------

CDocumentAutoRelease::CDocumentAutoRelease(DOMDocument* newDocument) : document(nullptr)
{
    // Set reads the current document first, which is why the member is initialized to null above.
    Set(newDocument);
}

CDocumentAutoRelease::CDocumentAutoRelease(const CDocumentAutoRelease& other) : document(nullptr)
{
    // A copy is a holder of its own: copying the only holder of a document raises its count from 1
    // to 2.
    Set(other.document);
}

CDocumentAutoRelease& CDocumentAutoRelease::operator=(const CDocumentAutoRelease& other)
{
    // Set treats the document it already holds as an error, so this test is what permits
    // self-assignment and assignment between holders of one document.
    if (other.document != document)
        Set(other.document);
    return *this;
}

CDocumentAutoRelease::~CDocumentAutoRelease()
{
    if (document)
        CVQMemoryManagerForXerces::ReleaseDomDocument(document);
}

void CDocumentAutoRelease::Set(DOMDocument* newDocument)
{
    if (document) {
        if (document == newDocument) {
            BridgeError(296);
            return;
        }
        DOMDocument* old = document;
        // Cleared before the release, so if that raises an error the destructor does not release
        // the same document again.
        document = nullptr;
        CVQMemoryManagerForXerces::ReleaseDomDocument(old);
    }
    if (newDocument) {
        document = newDocument;
        CVQMemoryManagerForXerces::RetainDomDocument(newDocument);
    }
}

void CDocumentAutoRelease::AddLSParser(DOMLSParser* parser)
{
    // The holder must not be empty: it would look up null, a key for which Set makes no record.
    CVQMemoryManagerForXerces::SetLSParserForDocument(document, parser);
}

DOMLSParser* CDocumentAutoRelease::GetLSParser() const
{
    return CVQMemoryManagerForXerces::GetLSParserForDocument(document);
}

IXMLUserData* CDocumentAutoRelease::GetUserData() const
{
    return CVQMemoryManagerForXerces::GetUserData(document);
}

void CDocumentAutoRelease::SetUserData(IXMLUserData* data, TXMLUserDataDestroyer destroyer)
{
    CVQMemoryManagerForXerces::SetUserData(document, data, destroyer);
}

// --- the error handler ----------------------------------------------------------------------

MyDOMErrorHandler::~MyDOMErrorHandler()
{
    resetErrors();
}

bool MyDOMErrorHandler::handleError(const DOMError& error)
{
    // Frees the texts of the previous report. It also clears sawErrors, so the flag has to be set
    // after it.
    resetErrors();
    sawErrors = true;
    severity = static_cast<uint64_t>(error.getSeverity());
    if (const DOMLocator* location = error.getLocation()) {
        byteOffset = static_cast<uint64_t>(location->getByteOffset());
        line = static_cast<uint64_t>(location->getLineNumber());
        column = static_cast<uint64_t>(location->getColumnNumber());
        uri = CopyText(location->getURI());
    }
    message = CopyText(error.getMessage());
    sourceText = CopyText(error.getMessage());
    // The answer true asks the parser to continue after the report.
    if (!print)
        return true;

    std::string text = severity == DOMError::DOM_SEVERITY_WARNING ? "\nWarning at file "
                       : severity == DOMError::DOM_SEVERITY_ERROR ? "\nError at file "
                                                                  : "\nFatal Error at file ";
    // Without a location there is no address text; AppendUtf8 adds nothing for null.
    AppendUtf8(text, uri);
    text += ", line " + std::to_string(line) + ", char " + std::to_string(column) + ",\n  Message: ";
    AppendUtf8(text, message);
    text += "\n Source text: \n ";
    AppendUtf8(text, sourceText);
    // Written by size and not as a format, so percent signs in a message come out unchanged.
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
    return true;
}

bool MyDOMErrorHandler::getSawErrors() const
{
    return sawErrors;
}

void MyDOMErrorHandler::resetErrors()
{
    sawErrors = false;
    ReleaseText(message);
    ReleaseText(sourceText);
    ReleaseText(uri);
}

// --- start-up -------------------------------------------------------------------------------

CInitXerces::CInitXerces()
{
    if (isXercesInit != 0)
        return;
    // Brings up Xerces-C with the bridge memory manager and registers the XPath 2 implementation.
    XPath2::CPlatformUtils::Initialize(CVQMemoryManagerForXerces::getMemoryManager());
    // Counted only after Initialize has returned; if that raises an error, the count stays 0 and
    // no start is recorded.
    isXercesInit++;
}

CInitXerces::~CInitXerces()
{
    isXercesInit--;
    if (isXercesInit < 0) {
        BridgeError(345);
        return;
    }
    if (isXercesInit == 0)
        XPath2::CPlatformUtils::Terminate();
}

namespace {
// Defined after the static memory manager and the retain map, hence destroyed before them:
// Terminate can still free its memory through the manager.
CInitXerces initXerces;
}
