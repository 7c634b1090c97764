// Atomic values, casts, effective boolean values and node properties of the XPath 2 evaluator.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "XPathModel.h"

// Converts atomic values to text, to other types and to truth values, and reads string values,
// names and document order from Xerces DOM nodes. StringOf writes a value and CastAtomic reads
// one: text is trimmed, checked against the lexical form of the target and only then parsed, while
// numbers go through double. Failed casts leave as CXPath2Exception, which IsCastable turns into
// false. Nodes join the atomic world through Atomize, which wraps their string value as untyped
// text. SortInDocumentOrder compares keys built from the path between root and node, with a cache
// that lives for a single call.
XERCES_CPP_NAMESPACE_USE

namespace XPath2 {

// The message starts with the code in brackets, as in "[FORG0001] cannot cast ...". The tests
// match this prefix, so its shape must stay.
CXPath2Exception::CXPath2Exception(TKind kind, const char* code, const std::u16string& text) : kind(kind), code(code)
{
    message = u"[" + Utf16(code) + u"] " + text;
}

void ThrowError(CXPath2Exception::TKind kind, const char* code, const std::u16string& text)
{
    throw CXPath2Exception(kind, code, text);
}

// Widens byte by byte without decoding, so the input has to be ASCII. The step through unsigned
// char keeps a byte above 0x7F from being sign-extended into a value like 0xFFE9.
std::u16string Utf16(const char* ascii)
{
    std::u16string out;
    for (; *ascii; ascii++)
        out += static_cast<char16_t>(static_cast<unsigned char>(*ascii));
    return out;
}

const char16_t* TypeName(TAtomicType type)
{
    // There is no default case, so a compiler can warn when a new enumerator has no name here. The
    // "?" below is reached only by a value outside the cases.
    switch (type) {
    case TAtomicType::String: return u"xs:string";
    case TAtomicType::UntypedAtomic: return u"xs:untypedAtomic";
    case TAtomicType::Boolean: return u"xs:boolean";
    case TAtomicType::Integer: return u"xs:integer";
    case TAtomicType::Decimal: return u"xs:decimal";
    case TAtomicType::Double: return u"xs:double";
    case TAtomicType::Float: return u"xs:float";
    }
    return u"?";
}

namespace {

bool IsXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The text without leading and trailing XML white space, as ASCII; false when a character is not
// ASCII (no number or boolean form contains one).
bool TrimmedAscii(const std::u16string& text, std::string& out)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsXmlSpace(text[begin]))
        begin++;
    while (end > begin && IsXmlSpace(text[end - 1]))
        end--;
    out.clear();
    for (size_t i = begin; i < end; i++) {
        if (text[i] > 0x7F)
            return false;
        out += static_cast<char>(text[i]);
    }
    // White space alone arrives here as an empty string with the result true. The form checks and
    // the boolean comparisons in CastAtomic then refuse it.
    return true;
}

// Tests the half-open range [from, to). An empty range is not a number, and the form checks rely
// on that to refuse "" and a lone sign: "+" gives the range [1, 1).
bool IsDigits(const std::string& s, size_t from, size_t to)
{
    if (from >= to)
        return false;
    for (size_t i = from; i < to; i++)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// [+-]?digits
bool IsIntegerForm(const std::string& s)
{
    const size_t start = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    return IsDigits(s, start, s.size());
}

// [+-]?(digits(.digits?)?|.digits)
bool IsDecimalForm(const std::string& s)
{
    const size_t start = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    const size_t dot = s.find('.', start);
    if (dot == std::string::npos)
        return IsDigits(s, start, s.size());
    const bool before = IsDigits(s, start, dot);
    const bool after = IsDigits(s, dot + 1, s.size());
    // One side of the dot may be empty but not both. "5." passes with digits before the dot and
    // nothing after it, ".5" passes the other way round, "." fails the last condition, and "5.x"
    // fails because the part after the dot is neither digits nor empty.
    return (before || dot == start) && (after || dot + 1 == s.size()) && (before || after);
}

// The special names are case-sensitive and "+INF" is not among them. Otherwise the text is a
// decimal form with an optional integer exponent: "1.5e-3" splits into "1.5" and "-3", while "1e"
// fails because its exponent is empty.
bool IsDoubleForm(const std::string& s)
{
    if (s == "INF" || s == "-INF" || s == "NaN")
        return true;
    const size_t e = s.find_first_of("eE");
    if (e == std::string::npos)
        return IsDecimalForm(s);
    return IsDecimalForm(s.substr(0, e)) && IsIntegerForm(s.substr(e + 1));
}

// Expects text that has passed IsDecimalForm or IsDoubleForm. Without that check strtod would also
// take hexadecimal numbers or words such as "infinity", and would silently stop at the first
// character it can't use.
double ParseDouble(const std::string& s)
{
    if (s == "INF")
        return HUGE_VAL;
    if (s == "-INF")
        return -HUGE_VAL;
    if (s == "NaN")
        return NAN;
    return std::strtod(s.c_str(), nullptr);
}

// The noreturn attribute lets CastAtomic end a branch with this call and no return value. It holds
// only as long as DynamicError throws.
[[noreturn]] void CastFailure(const CAtomic& value, TAtomicType target)
{
    DynamicError("FORG0001", u"cannot cast \"" + StringOf(value) + u"\" to " + TypeName(target));
}

std::u16string FromAscii(const char* begin, const char* end)
{
    return std::u16string(begin, end);
}

// Shortest fixed notation, without a fraction when the value is whole.
std::u16string FixedForm(double v)
{
    // Fixed notation of a double can be long: the largest has 309 digits before the point, and the
    // smallest need more than 320 characters. The result of to_chars is not checked, so the buffer
    // must stay above those lengths.
    char buffer[400];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed);
    return FromAscii(buffer, r.ptr);
}

// NaN, the infinities and zero are handled first because the range test and the exponent code
// below expect a finite, non-zero number. Zero keeps its sign here, unlike the decimal case in
// StringOf.
std::u16string FloatingForm(double v, bool single)
{
    if (std::isnan(v))
        return u"NaN";
    if (std::isinf(v))
        return v > 0 ? u"INF" : u"-INF";
    if (v == 0)
        return std::signbit(v) ? u"-0" : u"0";
    const double a = std::fabs(v);
    // Magnitudes from 1e-6 up to but not including 1e6 are written without an exponent: 999999
    // stays "999999", while 1000000 becomes "1.0E6".
    if (a >= 1e-6 && a < 1e6) {
        if (!single)
            return FixedForm(v);
        char buffer[64];
        // The shortest digits depend on the type given to to_chars. A float made from 0.1 prints
        // as "0.1", but the same value passed as a double would print as 0.10000000149011612.
        auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v), std::chars_format::fixed);
        return FromAscii(buffer, r.ptr);
    }
    char buffer[64];
    auto r = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v), std::chars_format::scientific)
                    : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::scientific);
    // to_chars writes a lower-case e, a signed exponent of at least two digits and no needless
    // fraction, so the parts are rebuilt. 1e7 comes as "1e+07": the mantissa "1" becomes "1.0",
    // the exponent "+07" becomes "7", and the result is "1.0E7". 2.5e-07 becomes "2.5E-7".
    std::string s(buffer, r.ptr);
    const size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    if (mantissa.find('.') == std::string::npos)
        mantissa += ".0";
    std::string exponent = s.substr(e + 1);
    bool negative = false;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        negative = exponent[0] == '-';
        exponent.erase(0, 1);
    }
    // Stops at one digit so that an exponent of zero would not vanish.
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.erase(0, 1);
    const std::string text = mantissa + "E" + (negative ? "-" : "") + exponent;
    return FromAscii(text.data(), text.data() + text.size());
}

// Drops the fraction towards zero, so -3.7 gives -3. The original value is passed along only for
// the error text.
int64_t TruncateToInteger(const CAtomic& value, double v)
{
    if (std::isnan(v) || std::isinf(v))
        DynamicError("FOCA0002", u"cannot cast " + StringOf(value) + u" to xs:integer");
    const double t = std::trunc(v);
    // Both bounds are powers of two and therefore exact as doubles. -2^63 is itself a valid
    // int64_t, but 2^63 is one too large, hence < on one side and >= on the other. Converting a
    // value outside this range would be undefined behaviour.
    if (t < -9223372036854775808.0 || t >= 9223372036854775808.0)
        DynamicError("FOCA0003", u"the value " + StringOf(value) + u" is too large for xs:integer");
    return static_cast<int64_t>(t);
}

}  // namespace

std::u16string StringOf(const CAtomic& value)
{
    switch (value.type) {
    case TAtomicType::String:
    case TAtomicType::UntypedAtomic:
        return value.text;
    case TAtomicType::Boolean:
        return value.boolean ? u"true" : u"false";
    case TAtomicType::Integer: {
        const std::string s = std::to_string(value.integer);
        return FromAscii(s.data(), s.data() + s.size());
    }
    case TAtomicType::Decimal:
        // The test for zero also catches negative zero, which FixedForm would write as "-0".
        return value.number == 0 ? u"0" : FixedForm(value.number);
    case TAtomicType::Double:
        return FloatingForm(value.number, false);
    case TAtomicType::Float:
        return FloatingForm(value.number, true);
    }
    return std::u16string();
}

// Takes the source by kind: string-like, boolean, then numeric. Casts to the two string types come
// first because StringOf can write any source, so the branches below need not deal with those
// targets. A value that can't be converted ends in an exception, never in a default value.
CAtomic CastAtomic(const CAtomic& value, TAtomicType target)
{
    if (target == TAtomicType::String || target == TAtomicType::UntypedAtomic)
        return CAtomic::String(StringOf(value), target);
    if (value.IsStringLike()) {
        std::string s;
        if (!TrimmedAscii(value.text, s))
            CastFailure(value, target);
        switch (target) {
        case TAtomicType::Boolean:
            if (s == "true" || s == "1")
                return CAtomic::Boolean(true);
            if (s == "false" || s == "0")
                return CAtomic::Boolean(false);
            CastFailure(value, target);
        case TAtomicType::Integer: {
            if (!IsIntegerForm(s))
                CastFailure(value, target);
            int64_t v = 0;
            // from_chars accepts a leading minus but not a plus, so the plus is skipped. Reading
            // s[0] is fine because IsIntegerForm has already refused an empty string.
            const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
            auto r = std::from_chars(begin, s.data() + s.size(), v);
            // The form is known to be right at this point, so what remains is a number outside
            // int64_t, such as "9223372036854775808".
            if (r.ec != std::errc())
                DynamicError("FOAR0002", u"the value " + value.text + u" is too large for xs:integer");
            return CAtomic::Integer(v);
        }
        case TAtomicType::Decimal:
            if (!IsDecimalForm(s))
                CastFailure(value, target);
            return CAtomic::Number(ParseDouble(s), TAtomicType::Decimal);
        case TAtomicType::Double:
        case TAtomicType::Float: {
            if (!IsDoubleForm(s))
                CastFailure(value, target);
            const double v = ParseDouble(s);
            // Going through float rounds the value to float precision even though it is then kept
            // as a double.
            return CAtomic::Number(target == TAtomicType::Float ? static_cast<float>(v) : v, target);
        }
        default:
            break;
        }
        CastFailure(value, target);
    }
    if (value.type == TAtomicType::Boolean) {
        switch (target) {
        case TAtomicType::Boolean: return value;
        case TAtomicType::Integer: return CAtomic::Integer(value.boolean ? 1 : 0);
        default: return CAtomic::Number(value.boolean ? 1 : 0, target);
        }
    }
    // numeric sources
    const double v = value.AsDouble();
    switch (target) {
    case TAtomicType::Boolean:
        // An integer is tested on its own field, and for the other numeric types zero and NaN are
        // false.
        return CAtomic::Boolean(value.type == TAtomicType::Integer ? value.integer != 0 : !(v == 0 || std::isnan(v)));
    case TAtomicType::Integer:
        // An integer is returned as it is rather than through v, because a double can't hold every
        // int64_t. 9223372036854775807 would round up to 2^63 and be refused by TruncateToInteger.
        return value.type == TAtomicType::Integer ? value : CAtomic::Integer(TruncateToInteger(value, v));
    case TAtomicType::Decimal:
        if (std::isnan(v) || std::isinf(v))
            DynamicError("FOCA0002", u"cannot cast " + StringOf(value) + u" to xs:decimal");
        return CAtomic::Number(v, TAtomicType::Decimal);
    case TAtomicType::Double:
        return CAtomic::Number(v, TAtomicType::Double);
    case TAtomicType::Float:
        return CAtomic::Number(static_cast<float>(v), TAtomicType::Float);
    default:
        break;
    }
    CastFailure(value, target);
}

// Runs the whole cast and drops the result, so it agrees with CastAtomic by construction. Overflow
// counts as not castable, and exceptions of other types pass through.
bool IsCastable(const CAtomic& value, TAtomicType target)
{
    try {
        CastAtomic(value, target);
        return true;
    } catch (const CXPath2Exception&) {
        return false;
    }
}

// A leading node decides alone, whatever follows it. Otherwise exactly one atomic value is
// allowed, and strings count by length, so the string "false" is true.
bool EffectiveBoolean(const CSequence& sequence)
{
    if (sequence.empty())
        return false;
    const CItem& first = sequence[0];
    if (first.IsNode())
        return true;
    if (sequence.size() == 1) {
        const CAtomic& a = first.atomic;
        switch (a.type) {
        case TAtomicType::Boolean: return a.boolean;
        case TAtomicType::String:
        case TAtomicType::UntypedAtomic: return !a.text.empty();
        case TAtomicType::Integer: return a.integer != 0;
        default: return !(a.number == 0 || std::isnan(a.number));
        }
    }
    TypeError("FORG0006", u"a sequence of more than one atomic value has no effective boolean value");
}

// --- nodes ----------------------------------------------------------------------------------

std::u16string NodeStringValue(const DOMNode* node)
{
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
    case DOMNode::DOCUMENT_NODE:
    case DOMNode::DOCUMENT_FRAGMENT_NODE:
    case DOMNode::ENTITY_REFERENCE_NODE: {
        // Walks the subtree in document order with a loop instead of recursion, so deep documents
        // don't use up the stack. Comments and processing instructions add nothing: three<c/>tail
        // gives "threetail".
        std::u16string text;
        const DOMNode* n = node->getFirstChild();
        while (n) {
            const short type = n->getNodeType();
            if (type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE) {
                if (const XMLCh* data = n->getNodeValue())
                    text += data;
            }
            if ((type == DOMNode::ELEMENT_NODE || type == DOMNode::ENTITY_REFERENCE_NODE) && n->getFirstChild()) {
                n = n->getFirstChild();
                continue;
            }
            // Climbs until a node with a next sibling is found or the start node is reached. The
            // test against node has to come first, otherwise the walk would run on into the
            // siblings of the start node.
            while (n != node && !n->getNextSibling())
                n = n->getParentNode();
            n = n == node ? nullptr : n->getNextSibling();
        }
        return text;
    }
    default: {
        const XMLCh* value = node->getNodeValue();
        return value ? std::u16string(value) : std::u16string();
    }
    }
}

CAtomic Atomize(const CItem& item)
{
    if (!item.IsNode())
        return item.atomic;
    return CAtomic::String(NodeStringValue(item.node), TAtomicType::UntypedAtomic);
}

std::u16string StringOfItem(const CItem& item)
{
    return item.IsNode() ? NodeStringValue(item.node) : StringOf(item.atomic);
}

std::u16string NodeLocalName(const DOMNode* node)
{
    switch (node->getNodeType()) {
    case DOMNode::ELEMENT_NODE:
    case DOMNode::ATTRIBUTE_NODE: {
        const XMLCh* local = node->getLocalName();
        // A node created without a namespace, for example by createElement, has a null local name,
        // so its full node name stands in.
        return local ? local : node->getNodeName();
    }
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
        return node->getNodeName();
    default:
        return std::u16string();
    }
}

std::u16string NodeNamespace(const DOMNode* node)
{
    const short type = node->getNodeType();
    if (type != DOMNode::ELEMENT_NODE && type != DOMNode::ATTRIBUTE_NODE)
        return std::u16string();
    const XMLCh* uri = node->getNamespaceURI();
    return uri ? uri : std::u16string();
}

bool IsNamespaceDeclaration(const DOMNode* attribute)
{
    const XMLCh* uri = attribute->getNamespaceURI();
    // When a namespace is present it decides alone. The name is consulted only for attributes
    // without one.
    if (uri)
        return std::u16string(uri) == u"http://www.w3.org/2000/xmlns/";
    const std::u16string name = attribute->getNodeName();
    // compare looks at no more than the first six characters and copes with shorter names, so
    // "xmlns:p" matches and "xmlnsp" does not.
    return name == u"xmlns" || name.compare(0, 6, u"xmlns:") == 0;
}

namespace {

// Positions of nodes among their siblings, computed once per parent.
class COrderKeys {
public:
    // The key is the path from the root: the address of the root, then the child index at each
    // level. Vectors compare element by element and a shorter prefix sorts first, so an ancestor
    // precedes its descendants. In a document whose only child is the root element, the second
    // child of that element gets [document, 0, 1].
    std::vector<intptr_t> KeyOf(const DOMNode* node)
    {
        std::vector<intptr_t> key;
        if (node->getNodeType() == DOMNode::ATTRIBUTE_NODE) {
            const DOMNode* owner = static_cast<const DOMAttr*>(node)->getOwnerElement();
            if (owner) {
                // Counting up from INT_MIN makes attribute entries negative. They sort after their
                // element, whose key is a prefix, and before its children, whose indexes start at
                // 0.
                key.push_back(static_cast<intptr_t>(INT_MIN) + AttributeIndex(owner, node));
                node = owner;
            }
        }
        // The path is collected from the node upwards and reversed at the end. When the loop
        // stops, node is the root, which the next push relies on. An attribute without an owner is
        // its own root.
        for (const DOMNode* parent = node->getParentNode(); parent; node = parent, parent = parent->getParentNode())
            key.push_back(ChildIndex(parent, node));
        key.push_back(reinterpret_cast<intptr_t>(node));  // the tree's root keeps trees apart
        std::reverse(key.begin(), key.end());
        return key;
    }

private:
    intptr_t ChildIndex(const DOMNode* parent, const DOMNode* child)
    {
        auto found = positions.find(child);
        if (found != positions.end())
            return found->second;
        // The first request for a child numbers all its siblings in one pass, so sorting many
        // children of one parent doesn't walk the sibling list again for each.
        intptr_t i = 0;
        for (const DOMNode* n = parent->getFirstChild(); n; n = n->getNextSibling())
            positions[n] = i++;
        return positions[child];
    }
    static intptr_t AttributeIndex(const DOMNode* owner, const DOMNode* attribute)
    {
        const DOMNamedNodeMap* attributes = owner->getAttributes();
        const XMLSize_t count = attributes ? attributes->getLength() : 0;
        for (XMLSize_t i = 0; i < count; i++)
            if (attributes->item(i) == attribute)
                return static_cast<intptr_t>(i);
        return 0;
    }

    // Keyed by the child alone, since a node has one parent. The entries are valid only while the
    // tree doesn't change, so a COrderKeys must not be kept across edits.
    std::unordered_map<const DOMNode*, intptr_t> positions;
};

}  // namespace

// Sorts in place and also removes duplicates, so callers can pass nodes gathered from overlapping
// steps. Nodes of different trees are grouped by root address, an order that may differ between
// runs.
void SortInDocumentOrder(std::vector<DOMNode*>& nodes)
{
    if (nodes.size() < 2)
        return;
    COrderKeys keys;
    std::vector<std::pair<std::vector<intptr_t>, DOMNode*>> keyed;
    keyed.reserve(nodes.size());
    for (DOMNode* n : nodes)
        keyed.emplace_back(keys.KeyOf(n), n);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    nodes.clear();
    // The same node always yields the same key, so duplicates are neighbours after the sort and
    // comparing with the last kept node is enough.
    for (const auto& k : keyed)
        if (nodes.empty() || nodes.back() != k.second)
            nodes.push_back(k.second);
}

}  // namespace XPath2
