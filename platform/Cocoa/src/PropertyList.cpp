// XML property lists: a reader over Xerces-C's DOM and a writer of our own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"

using namespace XERCES_CPP_NAMESPACE;

namespace {

// Converts between XML property lists and objects, in memory and on disk. Reading parses the bytes
// into a DOM tree, then ReadValue walks it recursively with one shared error state, and an error
// anywhere refuses the whole list. Writing walks the objects and appends to one string; the
// validity check is the same walk with its text thrown away. Files are written to a temporary
// neighbour and renamed over the target, so a reader finds the old content or the new, not a part.
enum : NSInteger { NSPropertyListReadCorruptError = 3840 };

void InitializeXerces()
{
    // Threads that race to the first read wait here until the one initialisation is done.
    static std::once_flag once;
    // Xerces counts its initialisations; this one lasts as long as the process.
    std::call_once(once, [] { XMLPlatformUtils::Initialize(); });
}

// Xerces reports problems through these callbacks, so the reader must look at the flag once the
// parse returns. Warnings do not count as failure.
class FailOnReport : public ErrorHandler {
public:
    void warning(const SAXParseException&) override {}
    void error(const SAXParseException&) override { failed = true; }
    void fatalError(const SAXParseException&) override { failed = true; }
    void resetErrors() override { failed = false; }
    bool failed = false;
};

std::u16string_view Chars(const XMLCh* text)
{
    // The view borrows the text, so it must not outlive the node that owns it. Null becomes an
    // empty view.
    return text ? std::u16string_view(reinterpret_cast<const char16_t*>(text)) : std::u16string_view();
}

std::string Ascii(const XMLCh* text)
{
    std::string out;
    // Good enough for comparing tag names: a name with a non-ASCII character gains a '?', which no
    // known tag contains, so it cannot match by accident.
    for (char16_t c : Chars(text))
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Text and comments between the elements are passed over, so indentation does not count as
// content.
std::vector<DOMElement*> ChildElements(const DOMElement* element)
{
    std::vector<DOMElement*> children;
    for (DOMElement* child = element->getFirstElementChild(); child; child = child->getNextElementSibling())
        children.push_back(child);
    return children;
}

// Containers nest at most this deep; a deeper list is refused as a whole.
const int MaxNesting = 512;

// What reading found wrong; None when the list is valid.
enum class TReadError { None, Invalid, TooDeep };

// The text of a value that holds text only (its text and CDATA pieces; comments are skipped); false
// when an element stands inside it.
bool ScalarText(const DOMElement* element, std::u16string& text)
{
    for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
        switch (child->getNodeType()) {
        case DOMNode::TEXT_NODE:
        case DOMNode::CDATA_SECTION_NODE:
            // Pieces are appended, so a later false return can leave some text in the caller's
            // string.
            text += Chars(child->getNodeValue());
            break;
        case DOMNode::ELEMENT_NODE:
            return false;
        default:
            break;
        }
    }
    return true;
}

// The object of a value element; null (and the error set) for anything that is not a plist value.
// Each element is visited once; only values that hold text gather it.
NSRef<NSObject> ReadValue(const DOMElement* element, TReadError& error, int depth)
{
    auto invalid = [&error]() {
        // Only the first finding is kept, so a plain error cannot hide TooDeep.
        if (error == TReadError::None)
            error = TReadError::Invalid;
    };
    const std::string tag = Ascii(element->getTagName());
    if (tag == "array" || tag == "dict") {
        // The top value has depth 0, so containers at depths 0 to 511 are read and one at depth
        // 512 is refused. This bounds the recursion and with it the stack.
        if (depth >= MaxNesting) {
            error = TReadError::TooDeep;
            return nullptr;
        }
        const std::vector<DOMElement*> children = ChildElements(element);
        if (tag == "array") {
            NSRef<NSMutableArray> array = NSMutableArray::array();
            for (DOMElement* child : children) {
                // An invalid child is left out and the walk goes on; the shared error makes the
                // caller drop the whole result later.
                if (NSRef<NSObject> value = ReadValue(child, error, depth + 1))
                    array->addObject(value);
                // Too much nesting, unlike other errors, ends the walk at once at every level.
                if (error == TReadError::TooDeep)
                    return nullptr;
            }
            return array;
        }
        NSRef<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
        if (children.size() % 2 != 0)
            invalid();
        // Children are taken in pairs of key and value. With five children, pairs 0-1 and 2-3 are
        // read and the fifth, a key without a value, has already made the list invalid.
        for (size_t i = 0; i + 1 < children.size(); i += 2) {
            std::u16string key;
            if (Ascii(children[i]->getTagName()) != "key" || !ScalarText(children[i], key)) {
                invalid();
                continue;
            }
            if (NSRef<NSObject> value = ReadValue(children[i + 1], error, depth + 1))
                dictionary->setObject(value, NSStr(key));
            if (error == TReadError::TooDeep)
                return nullptr;
        }
        return dictionary;
    }
    if (tag == "true" || tag == "false") {
        // Only an element inside makes these invalid; text inside is not looked at.
        if (element->getFirstElementChild())
            invalid();
        return NSNumber::numberWithBool(tag == "true");
    }
    std::u16string text;
    if (!ScalarText(element, text)) {
        invalid();
        return nullptr;
    }
    // A date is kept as its text, so writing it back gives a string element.
    if (tag == "string" || tag == "date")
        return NSStr(text);
    if (tag == "integer" || tag == "real") {
        const std::string digits = NSStr(text)->utf8();
        char* end = nullptr;
        // The conversions set errno on failure but do not clear it on success, so an old ERANGE
        // would be taken for a new one.
        errno = 0;
        NSRef<NSNumber> number;
        if (tag == "integer") {
            const long long value = strtoll(digits.c_str(), &end, 10);
            number = NSNumber::numberWithLongLong(value);
        } else {
            const double value = strtod(digits.c_str(), &end);
            number = NSNumber::numberWithDouble(value);
        }
        // An end still at the start means no number was found, as with empty text. ERANGE catches
        // values that do not fit, such as 99999999999999999999 for an integer.
        if (end == digits.c_str() || errno == ERANGE)
            invalid();
        return number;
    }
    if (tag == "data") {
        NSRef<NSData> data = NSData::dataWithBase64EncodedString(NSStr(text));
        if (!data)
            invalid();
        return data;
    }
    // Unknown tags end here, and so does a key element standing where a value belongs.
    invalid();
    return nullptr;
}

void Escape(std::string& out, const std::string& text)
{
    // Going byte by byte is fine for UTF-8, since the bytes of a multi-byte character never equal
    // an ASCII one. Quotes need no escape because the text stands between tags, not in attributes.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

// Appends the value to the string, with depth used for indentation alone. A false return can leave
// a half-written value behind, so callers must discard the string.
bool WriteValue(std::string& out, const NSObject* value, int depth)
{
    const std::string indent(depth, '\t');
    if (const auto* string = dynamic_cast<const NSString*>(value)) {
        out += indent + "<string>";
        Escape(out, string->utf8());
        out += "</string>\n";
    } else if (const auto* number = dynamic_cast<const NSNumber*>(value)) {
        const std::string type = number->objCType();
        // The type code c marks a boolean here, so a number carrying that code is written as true
        // or false whatever its value.
        if (type == "c")
            out += indent + (number->boolValue() ? "<true/>\n" : "<false/>\n");
        else if (type == "f" || type == "d")
            out += indent + "<real>" + number->description()->utf8() + "</real>\n";
        else
            out += indent + "<integer>" + number->description()->utf8() + "</integer>\n";
    } else if (const auto* data = dynamic_cast<const NSData*>(value)) {
        out += indent + "<data>" + data->base64EncodedString()->utf8() + "</data>\n";
    } else if (const auto* array = dynamic_cast<const NSArray*>(value)) {
        out += indent + "<array>\n";
        for (const NSRef<NSObject>& item : *array)
            if (!WriteValue(out, item, depth + 1))
                return false;
        out += indent + "</array>\n";
    } else if (const auto* dictionary = dynamic_cast<const NSDictionary*>(value)) {
        out += indent + "<dict>\n";
        for (const NSDictionary::Entry& entry : *dictionary) {
            const auto* key = dynamic_cast<const NSString*>(entry.key.get());
            // One key that is not a string refuses the whole list, at whatever level it stands.
            if (!key)
                return false;
            out += indent + "\t<key>";
            Escape(out, key->utf8());
            out += "</key>\n";
            if (!WriteValue(out, entry.object, depth + 1))
                return false;
        }
        out += indent + "</dict>\n";
    } else {
        return false;
    }
    return true;
}

}  // namespace

NSRef<NSObject> NSPropertyListSerialization::propertyListWithData(const NSData* data, NSRef<NSError>* error)
{
    // Fills the error only if the caller passed a place for it, and answers null so that each
    // failing path can return it directly.
    auto fail = [error](const char* description = nullptr) -> NSRef<NSObject> {
        if (error) {
            NSRef<NSDictionary> info;
            if (description)
                info = NSDictionary::dictionaryWithObject(NSStr(description), NSLocalizedDescriptionKey);
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSPropertyListReadCorruptError, info);
        }
        return nullptr;
    };
    if (!data || data->length() == 0)
        return fail();
    // Must come before the parser is constructed, as Xerces needs its platform set up first.
    InitializeXerces();
    XercesDOMParser parser;
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setDoSchema(false);
    // The lists written below name a DTD by web address; reading must not depend on fetching it.
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    // Entity text is put straight into the tree, so ScalarText has no reference nodes to follow.
    parser.setCreateEntityReferenceNodes(false);
    // Caps entity expansion, so a small input with nested entities cannot grow without bound. The
    // parser keeps only a pointer to this object, which therefore has to last through the parse.
    SecurityManager limits;
    limits.setEntityExpansionLimit(100);
    parser.setSecurityManager(&limits);
    FailOnReport reports;
    parser.setErrorHandler(&reports);
    // The final false leaves the buffer with its owner: the bytes are not adopted, so data must
    // stay alive while parsing.
    MemBufInputSource source(static_cast<const XMLByte*>(data->bytes()), data->length(), "plist", false);
    try {
        parser.parse(source);
    } catch (...) {
        return fail();
    }
    const DOMDocument* document = parser.getDocument();
    const DOMElement* root = document ? document->getDocumentElement() : nullptr;
    // The parser may leave a partial document after an error, so having a root is not proof enough
    // and the flag is checked too.
    if (reports.failed || !root || Ascii(root->getTagName()) != "plist")
        return fail();
    const std::vector<DOMElement*> values = ChildElements(root);
    // A plist element holds exactly one value; none or several are refused.
    if (values.size() != 1)
        return fail();
    TReadError failure = TReadError::None;
    NSRef<NSObject> result = ReadValue(values[0], failure, 0);
    if (failure == TReadError::TooDeep)
        return fail("The property list nests arrays and dictionaries more than 512 levels deep.");
    // ReadValue may have built a partial object before an error, so its result counts only when
    // nothing was reported.
    return failure == TReadError::None ? result : fail();
}

bool NSPropertyListSerialization::propertyListIsValid(const NSObject* plist)
{
    std::string ignored;
    return plist && WriteValue(ignored, plist, 1);
}

NSRef<NSData> NSPropertyListSerialization::dataWithPropertyList(const NSObject* plist)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";
    // On failure the partial text is simply dropped with the local string.
    if (!plist || !WriteValue(out, plist, 0))
        return nullptr;
    out += "</plist>\n";
    return NSData::dataWithBytes(out.data(), out.size());
}

NSRef<NSObject> NSPropertyListReadFile(const NSString* path)
{
    // A folder or an unreadable file is no property list (a stream read of a folder throws).
    NSRef<NSData> data = NSData::dataWithContentsOfFile(path);
    return data ? NSPropertyListSerialization::propertyListWithData(data) : nullptr;
}

bool NSPropertyListWriteFile(const NSObject* plist, const NSString* path, unsigned mode)
{
    NSRef<NSData> data = NSPropertyListSerialization::dataWithPropertyList(plist);
    if (!data || !path)
        return false;
    const std::string target = path->utf8();
    // The temporary file stands in the target's own folder, which keeps the rename within one file
    // system. mkstemp replaces the six X's with a unique ending.
    std::string temporary = target + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return false;
    const auto* bytes = static_cast<const char*>(data->bytes());
    size_t written = 0;
    // mkstemp makes the file private to its owner; fchmod then sets the wanted mode exactly,
    // without the umask.
    bool ok = fchmod(fd, mode) == 0;
    // A write may take fewer bytes than asked: if 4096 of 10000 go out, the next call starts at
    // 4096 with 5904 left. An interrupted call is repeated, while a result of 0 counts as failure
    // and so cannot loop for ever.
    while (ok && written < data->length()) {
        const ssize_t n = write(fd, bytes + written, data->length() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            written += static_cast<size_t>(n);
    }
    // close stands first so that it runs even after a failed write; the other order would skip it
    // and leak the descriptor.
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), target.c_str()) == 0)
        return true;
    // Reached when writing, closing or renaming failed; the target has not been replaced.
    unlink(temporary.c_str());
    return false;
}

NSRef<NSDictionary> NSDictionary::dictionaryWithContentsOfFile(const NSString* path)
{
    NSRef<NSObject> plist = NSPropertyListReadFile(path);
    // A valid list whose top value is not a dictionary, such as an array, also gives null.
    return NSDynamicCast<NSDictionary>(plist);
}

bool NSDictionary::writeToFile(const NSString* path, bool atomically) const
{
    // Written whole through a temporary file either way.
    return NSPropertyListWriteFile(this, path, 0644);
}
