// Evaluation of compiled XPath 2 expressions over the DOM.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include "XPathModel.h"

// Evaluates a compiled expression tree by recursive descent: the evaluator's Eval switches on the
// node kind, evaluates the operands through itself and hands back a sequence of items. The focus
// travels as a parameter, and the evaluator has no data members, so nested evaluations for steps
// and predicates cannot disturb each other. A step collects the nodes of an axis in axis order,
// keeps those that pass the node test, applies the predicates and then turns the result of a
// reverse axis round. Path and set results go through a sort into document order before they are
// returned. The free functions above the class do the tree walking, comparisons and arithmetic,
// and type or dynamic errors leave through TypeError and DynamicError with an XPath error code.
XERCES_CPP_NAMESPACE_USE

namespace XPath2 {

namespace {

// The focus: the context item with its position and the size of its sequence.
struct CFocus {
    // Not owned. It points into a sequence or local held by the caller, which has to outlive the
    // evaluation that uses this focus. Null means there is no context item, and then position and
    // size stay 0 and must not be read.
    const CItem* item = nullptr;
    // Counted from 1, as XPath positions are; the callers pass the index plus one.
    size_t position = 0;
    size_t size = 0;
};

bool IsXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// Code points of a UTF-16 text (pairs combined), so that lengths and positions count characters.
std::u32string CodePoints(const std::u16string& text)
{
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its
    // partner is kept as a character of its own, so malformed text still passes through and
    // FromCodePoints gives back the same units.
    std::u32string out;
    for (size_t i = 0; i < text.size(); i++) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out += static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            // Skips the low surrogate just consumed; otherwise it would be added again as a
            // separate character.
            i++;
        } else
            out += c;
    }
    return out;
}

std::u16string FromCodePoints(const std::u32string& text)
{
    // The reverse of CodePoints: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
    // and whose lower ten bits 0x200 give DE00.
    std::u16string out;
    for (char32_t c : text) {
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else
            out += static_cast<char16_t>(c);
    }
    return out;
}

DOMNode* ParentOf(const DOMNode* node)
{
    // The DOM reports no parent for an attribute, while XPath takes its owner element as the
    // parent. Every upward walk goes through here, so that ancestors and the root can be reached
    // from an attribute. The result is null for a detached attribute or the top of a tree.
    if (node->getNodeType() == DOMNode::ATTRIBUTE_NODE)
        return static_cast<const DOMAttr*>(node)->getOwnerElement();
    return node->getParentNode();
}

// Nodes that take part in the tree of the data model: document types are left out.
bool IsTreeNode(const DOMNode* node)
{
    return node->getNodeType() != DOMNode::DOCUMENT_TYPE_NODE;
}

bool HasChildrenInModel(const DOMNode* node)
{
    const short type = node->getNodeType();
    // Attributes are missing on purpose: in the DOM they can have text nodes as children, but in
    // the XPath data model they have none. Without this test the child and descendant axes of an
    // attribute would return those text nodes.
    return type == DOMNode::ELEMENT_NODE || type == DOMNode::DOCUMENT_NODE || type == DOMNode::DOCUMENT_FRAGMENT_NODE;
}

void AddDescendants(DOMNode* node, std::vector<DOMNode*>& out)
{
    // Appends in preorder, a child before its own descendants, which is document order. The node
    // itself is not added, so the callers that want it push it first.
    if (!HasChildrenInModel(node))
        return;
    for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (!IsTreeNode(child))
            continue;
        out.push_back(child);
        AddDescendants(child, out);
    }
}

// The subtree of a node in reverse document order: last descendant first, the node itself last.
void AddSubtreeReversed(DOMNode* node, std::vector<DOMNode*>& out)
{
    if (!IsTreeNode(node))
        return;
    if (HasChildrenInModel(node))
        for (DOMNode* child = node->getLastChild(); child; child = child->getPreviousSibling())
            AddSubtreeReversed(child, out);
    // Pushed after its descendants: for an element b with children c and d the output is d, c, b,
    // the exact reverse of document order.
    out.push_back(node);
}

// The nodes of an axis, nearest first (reverse axes in reverse document order).
std::vector<DOMNode*> AxisNodes(TAxis axis, DOMNode* node)
{
    // The order built here is what position predicates count by, so Step must filter before it
    // reverses anything. Nodes are gathered without regard to the node test, which TestMatches
    // applies afterwards.
    std::vector<DOMNode*> out;
    const bool isAttribute = node->getNodeType() == DOMNode::ATTRIBUTE_NODE;
    switch (axis) {
    case TAxis::Child:
        if (HasChildrenInModel(node))
            for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
                if (IsTreeNode(child))
                    out.push_back(child);
        break;
    case TAxis::Descendant:
        AddDescendants(node, out);
        break;
    case TAxis::DescendantOrSelf:
        out.push_back(node);
        AddDescendants(node, out);
        break;
    case TAxis::Self:
        out.push_back(node);
        break;
    case TAxis::Attribute:
        if (node->getNodeType() == DOMNode::ELEMENT_NODE) {
            const DOMNamedNodeMap* attributes = node->getAttributes();
            // The DOM returns a null map for nodes that cannot have attributes, which is treated
            // as an empty one.
            const XMLSize_t count = attributes ? attributes->getLength() : 0;
            // Namespace declarations are ordinary attributes in the DOM but not attribute nodes in
            // XPath, so that @* must not return them.
            for (XMLSize_t i = 0; i < count; i++)
                if (!IsNamespaceDeclaration(attributes->item(i)))
                    out.push_back(attributes->item(i));
        }
        break;
    case TAxis::FollowingSibling:
        // Attributes have no siblings in XPath, so both sibling axes are empty for them.
        if (!isAttribute)
            for (DOMNode* s = node->getNextSibling(); s; s = s->getNextSibling())
                if (IsTreeNode(s))
                    out.push_back(s);
        break;
    case TAxis::PrecedingSibling:
        if (!isAttribute)
            for (DOMNode* s = node->getPreviousSibling(); s; s = s->getPreviousSibling())
                if (IsTreeNode(s))
                    out.push_back(s);
        break;
    case TAxis::Parent:
        if (DOMNode* parent = ParentOf(node))
            out.push_back(parent);
        break;
    case TAxis::AncestorOrSelf:
        // Adds the node itself and falls through, so the ancestors follow it from the nearest
        // outwards. For c in /a/b/c the order is c, b, a, document.
        out.push_back(node);
        [[fallthrough]];
    case TAxis::Ancestor:
        for (DOMNode* a = ParentOf(node); a; a = ParentOf(a))
            out.push_back(a);
        break;
    case TAxis::Following: {
        DOMNode* start = node;
        // The content of the owner element comes after its attributes in document order, so for an
        // attribute those descendants belong to the following axis. For any other starting node
        // its own descendants are excluded.
        if (isAttribute) {
            start = ParentOf(node);
            if (!start)
                break;
            AddDescendants(start, out);
        }
        // Climbs from the start to the root and takes the later siblings at each level with their
        // subtrees. The deeper levels come first, which keeps the whole list in document order and
        // gives no node twice.
        for (DOMNode* a = start; a; a = ParentOf(a)) {
            for (DOMNode* s = a->getNextSibling(); s; s = s->getNextSibling()) {
                if (!IsTreeNode(s))
                    continue;
                out.push_back(s);
                AddDescendants(s, out);
            }
        }
        break;
    }
    case TAxis::Preceding: {
        // A detached attribute gives a null start, and the loop below then adds nothing.
        DOMNode* start = isAttribute ? ParentOf(node) : node;
        // Takes the earlier siblings at each level, each subtree reversed, while climbing. The
        // ancestors themselves are not added, since they contain the node rather than precede it.
        for (DOMNode* a = start; a; a = ParentOf(a))
            for (DOMNode* s = a->getPreviousSibling(); s; s = s->getPreviousSibling())
                AddSubtreeReversed(s, out);
        break;
    }
    }
    return out;
}

bool NameMatches(const CNodeTest& test, const DOMNode* node)
{
    // The two wildcards are independent, so *:name, prefix:* and * are all covered by this pair of
    // tests. When the namespace is not a wildcard, an empty URI in the test has to meet an empty
    // one on the node.
    if (!test.anyLocalName && NodeLocalName(node) != test.localName)
        return false;
    return test.anyNamespace || NodeNamespace(node) == test.namespaceUri;
}

bool TestMatches(const CNodeTest& test, TAxis axis, const DOMNode* node)
{
    const short type = node->getNodeType();
    switch (test.kind) {
    case CNodeTest::Name:
        // A plain name test selects the main node kind of the axis: attributes on the attribute
        // axis, elements on the others. So @id/self::id finds nothing, because self looks for an
        // element, whereas self::attribute(id) matches.
        return type == (axis == TAxis::Attribute ? DOMNode::ATTRIBUTE_NODE : DOMNode::ELEMENT_NODE) &&
               NameMatches(test, node);
    case CNodeTest::AnyKind:
        return true;
    case CNodeTest::Text:
        // CDATA sections are separate nodes in the DOM but count as text in XPath.
        return type == DOMNode::TEXT_NODE || type == DOMNode::CDATA_SECTION_NODE;
    case CNodeTest::Comment:
        return type == DOMNode::COMMENT_NODE;
    case CNodeTest::ProcessingInstruction:
        // The node name of a processing instruction is its target. Without a target in the test,
        // any processing instruction matches.
        return type == DOMNode::PROCESSING_INSTRUCTION_NODE && (!test.hasTarget || test.target == node->getNodeName());
    case CNodeTest::Element:
        return type == DOMNode::ELEMENT_NODE && NameMatches(test, node);
    case CNodeTest::Attribute:
        return type == DOMNode::ATTRIBUTE_NODE && NameMatches(test, node);
    case CNodeTest::Document:
        return type == DOMNode::DOCUMENT_NODE;
    }
    return false;
}

CSequence NodesToSequence(const std::vector<DOMNode*>& nodes)
{
    CSequence out;
    out.reserve(nodes.size());
    for (DOMNode* n : nodes)
        out.emplace_back(n);
    return out;
}

std::vector<DOMNode*> NodesOf(const CSequence& sequence, const char16_t* what)
{
    // Keeps the order and the duplicates of the sequence. The first item that is not a node ends
    // the evaluation with XPTY0004, with what naming the construct in the message.
    std::vector<DOMNode*> nodes;
    for (const CItem& item : sequence) {
        if (!item.IsNode())
            TypeError("XPTY0004", std::u16string(u"the operands of ") + what + u" must be nodes");
        nodes.push_back(item.node);
    }
    return nodes;
}

// Atomizes a sequence that must hold at most one item; false when it is empty.
bool OptionalAtomic(const CSequence& sequence, CAtomic& out, const char16_t* what)
{
    // On an empty sequence out is left untouched, so callers must look at the result before they
    // use it. Two or more items are an error here, not a reason to take the first.
    if (sequence.empty())
        return false;
    if (sequence.size() > 1)
        TypeError("XPTY0004", std::u16string(u"a sequence of more than one item is not allowed as ") + what);
    out = Atomize(sequence[0]);
    return true;
}

// --- comparisons and arithmetic -------------------------------------------------------------

[[noreturn]] void IncomparableTypes(const CAtomic& a, const CAtomic& b)
{
    TypeError("XPTY0004", std::u16string(u"cannot compare ") + TypeName(a.type) + u" with " + TypeName(b.type));
}

bool CompareResult(int order, CExpr::TOperator op)
{
    // Takes a three-way result, where only the sign of order counts. An operator that is not a
    // comparison gives false.
    switch (op) {
    case CExpr::Eq: return order == 0;
    case CExpr::Ne: return order != 0;
    case CExpr::Lt: return order < 0;
    case CExpr::Le: return order <= 0;
    case CExpr::Gt: return order > 0;
    case CExpr::Ge: return order >= 0;
    default: return false;
    }
}

// Value comparison of two atomic values (untyped values already converted).
bool CompareAtomic(const CAtomic& a, const CAtomic& b, CExpr::TOperator op)
{
    if (a.IsNumeric() && b.IsNumeric()) {
        // Two integers are compared as 64-bit values, because above 2^53 a double can no longer
        // tell neighbours apart: 9007199254740993 and 9007199254740992 would come out equal.
        if (a.type == TAtomicType::Integer && b.type == TAtomicType::Integer)
            return CompareResult(a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0, op);
        const double x = a.AsDouble(), y = b.AsDouble();
        // NaN differs from everything, itself included, so ne is the one operator that holds. It
        // has to be caught before the three-way comparison, where x < y and x > y are both false
        // and NaN would pass as equal.
        if (std::isnan(x) || std::isnan(y))
            return op == CExpr::Ne;
        return CompareResult(x < y ? -1 : x > y ? 1 : 0, op);
    }
    // Compares UTF-16 code units, without any collation or locale.
    if (a.IsStringLike() && b.IsStringLike())
        return CompareResult(a.text.compare(b.text), op);
    if (a.type == TAtomicType::Boolean && b.type == TAtomicType::Boolean)
        return CompareResult(static_cast<int>(a.boolean) - static_cast<int>(b.boolean), op);
    IncomparableTypes(a, b);
}

// The conversions of a general comparison for one pair of values.
bool GeneralPair(CAtomic a, CAtomic b, CExpr::TOperator op)
{
    // An untyped value takes its type from the other side: untyped "10" against the integer 9
    // becomes 10.0 and is greater. When both sides are untyped, or neither is, nothing is
    // converted; text then decides, and "10" sorts before "9". The operands are taken by value so
    // that the conversion does not touch the caller's list.
    const bool ua = a.type == TAtomicType::UntypedAtomic, ub = b.type == TAtomicType::UntypedAtomic;
    if (ua && !ub) {
        if (b.IsNumeric())
            a = CastAtomic(a, TAtomicType::Double);
        else if (b.type == TAtomicType::Boolean)
            a = CastAtomic(a, TAtomicType::Boolean);
    } else if (ub && !ua) {
        if (a.IsNumeric())
            b = CastAtomic(b, TAtomicType::Double);
        else if (a.type == TAtomicType::Boolean)
            b = CastAtomic(b, TAtomicType::Boolean);
    }
    return CompareAtomic(a, b, op);
}

CAtomic NumericOperand(CAtomic value, const char16_t* what)
{
    // Untyped text, the usual content of a document without a schema, is computed as a double.
    // Strings are not converted and end in XPTY0004.
    if (value.type == TAtomicType::UntypedAtomic)
        value = CastAtomic(value, TAtomicType::Double);
    if (!value.IsNumeric())
        TypeError("XPTY0004", std::u16string(u"the operand of ") + what + u" must be numeric, not " + TypeName(value.type));
    return value;
}

[[noreturn]] void DivisionByZero()
{
    DynamicError("FOAR0001", u"division by zero");
}
[[noreturn]] void Overflow()
{
    DynamicError("FOAR0002", u"integer overflow");
}

CAtomic Arithmetic(CExpr::TOperator op, const CAtomic& x, const CAtomic& y)
{
    // The result takes the wider operand type in the order integer, decimal, float, double. Both
    // operands must already be numeric, as NumericOperand ensures, since any other type would end
    // up in the integer branch.
    TAtomicType type;
    if (x.type == TAtomicType::Double || y.type == TAtomicType::Double)
        type = TAtomicType::Double;
    else if (x.type == TAtomicType::Float || y.type == TAtomicType::Float)
        type = TAtomicType::Float;
    else if (x.type == TAtomicType::Decimal || y.type == TAtomicType::Decimal)
        type = TAtomicType::Decimal;
    else
        type = TAtomicType::Integer;

    if (type == TAtomicType::Integer) {
        const int64_t a = x.integer, b = y.integer;
        int64_t r = 0;
        switch (op) {
        case CExpr::Add:
            // The builtin reports a result that does not fit in 64 bits instead of letting signed
            // arithmetic overflow, which is undefined in C++.
            if (__builtin_add_overflow(a, b, &r))
                Overflow();
            return CAtomic::Integer(r);
        case CExpr::Sub:
            if (__builtin_sub_overflow(a, b, &r))
                Overflow();
            return CAtomic::Integer(r);
        case CExpr::Mul:
            if (__builtin_mul_overflow(a, b, &r))
                Overflow();
            return CAtomic::Integer(r);
        case CExpr::Div:
            if (b == 0)
                DivisionByZero();
            // Dividing integers gives a decimal, not an integer: 7 div 2 is 3.5. The decimal is
            // held as a double.
            return CAtomic::Number(static_cast<double>(a) / static_cast<double>(b), TAtomicType::Decimal);
        case CExpr::IDiv:
        case CExpr::Mod:
            if (b == 0)
                DivisionByZero();
            // The quotient would be 2^63, one more than int64_t can hold, and C++ leaves both /
            // and % undefined for this pair. The remainder is mathematically 0, so only idiv is an
            // error.
            if (a == INT64_MIN && b == -1) {
                if (op == CExpr::Mod)
                    return CAtomic::Integer(0);
                Overflow();
            }
            // C++ truncates towards zero, which is what XPath asks for: -7 idiv 2 is -3 and -7 mod
            // 2 is -1, the remainder taking the sign of the dividend.
            return CAtomic::Integer(op == CExpr::IDiv ? a / b : a % b);
        default:
            break;
        }
    }
    const double a = x.AsDouble(), b = y.AsDouble();
    // Decimals have no infinity or NaN, so div and mod by zero are errors for them. For float and
    // double the IEEE result stands: 1e0 div 0 is INF and 0e0 div 0 is NaN.
    const bool exact = type == TAtomicType::Decimal;
    double r = 0;
    switch (op) {
    case CExpr::Add: r = a + b; break;
    case CExpr::Sub: r = a - b; break;
    case CExpr::Mul: r = a * b; break;
    case CExpr::Div:
        if (exact && b == 0)
            DivisionByZero();
        r = a / b;
        break;
    case CExpr::IDiv: {
        // Unlike div, idiv rejects a zero divisor for every type, since its integer result cannot
        // express infinity.
        if (b == 0)
            DivisionByZero();
        // Must come before the range test, where comparisons with NaN are false and would let it
        // through to the cast. An infinite divisor is allowed and gives 0 for a finite dividend.
        if (std::isnan(a) || std::isnan(b) || std::isinf(a))
            DynamicError("FOAR0002", u"idiv of NaN or infinity");
        const double q = std::trunc(a / b);
        // The upper bound uses >= because 2^63 is exact as a double but just too large for
        // int64_t, while INT64_MAX itself has no exact double. Casting a value outside this range
        // would be undefined.
        if (q < -9223372036854775808.0 || q >= 9223372036854775808.0)
            Overflow();
        return CAtomic::Integer(static_cast<int64_t>(q));
    }
    case CExpr::Mod:
        if (exact && b == 0)
            DivisionByZero();
        r = std::fmod(a, b);
        break;
    default:
        break;
    }
    // The sum was computed in double precision; narrowing it gives the value a float can really
    // hold.
    if (type == TAtomicType::Float)
        r = static_cast<float>(r);
    return CAtomic::Number(r, type);
}

double RoundHalfUp(double v)
{
    // Halves go towards positive infinity, not away from zero: 2.5 gives 3 and -2.5 gives -2. NaN
    // and the infinities pass through unchanged.
    return std::floor(v + 0.5);
}

// --- the evaluator --------------------------------------------------------------------------
class CEvaluator {
public:
    // The operands are evaluated inside the individual cases, not up front, because several kinds
    // must skip an operand or evaluate it once for each item under another focus.
    CSequence Eval(const CExpr& e, const CFocus& focus)
    {
        switch (e.kind) {
        case CExpr::Sequence: {
            CSequence out;
            for (const auto& operand : e.operands) {
                CSequence part = Eval(*operand, focus);
                out.insert(out.end(), part.begin(), part.end());
            }
            return out;
        }
        case CExpr::Or:
            // The C++ operator short-circuits, so when the left side decides the result the right
            // side is not evaluated and an error in it does not appear. The same goes for And
            // below.
            return Boolean(EffectiveBoolean(Eval(*e.operands[0], focus)) ||
                           EffectiveBoolean(Eval(*e.operands[1], focus)));
        case CExpr::And:
            return Boolean(EffectiveBoolean(Eval(*e.operands[0], focus)) &&
                           EffectiveBoolean(Eval(*e.operands[1], focus)));
        case CExpr::GeneralCompare: {
            const CSequence left = Eval(*e.operands[0], focus);
            const CSequence right = Eval(*e.operands[1], focus);
            // The right side is atomized once and reused for each left item.
            std::vector<CAtomic> rightValues;
            for (const CItem& item : right)
                rightValues.push_back(Atomize(item));
            for (const CItem& item : left) {
                const CAtomic a = Atomize(item);
                // True as soon as one pair satisfies the operator, so (1, 2) = (2, 3) holds, and
                // so does (1, 2) != (1, 2) through the pair 1 and 2. An empty side leaves no pair
                // and gives false. Pairs after the first match are not compared, so a type clash
                // among them raises no error.
                for (const CAtomic& b : rightValues)
                    if (GeneralPair(a, b, e.op))
                        return Boolean(true);
            }
            return Boolean(false);
        }
        case CExpr::ValueCompare: {
            CAtomic a, b;
            // An empty operand makes the result the empty sequence rather than false. If the left
            // one is empty, the right one is not evaluated.
            if (!OptionalAtomic(Eval(*e.operands[0], focus), a, u"an operand of a value comparison") ||
                !OptionalAtomic(Eval(*e.operands[1], focus), b, u"an operand of a value comparison"))
                return CSequence();
            // Here untyped values become strings whatever the other side is, unlike in a general
            // comparison. Untyped "5" eq 5 is therefore a type error, while "5" = 5 with the same
            // untyped value is true.
            if (a.type == TAtomicType::UntypedAtomic)
                a.type = TAtomicType::String;
            if (b.type == TAtomicType::UntypedAtomic)
                b.type = TAtomicType::String;
            return Boolean(CompareAtomic(a, b, e.op));
        }
        case CExpr::Range: {
            CAtomic a, b;
            if (!OptionalAtomic(Eval(*e.operands[0], focus), a, u"an operand of 'to'") ||
                !OptionalAtomic(Eval(*e.operands[1], focus), b, u"an operand of 'to'"))
                return CSequence();
            const int64_t from = IntegerOperand(a), to = IntegerOperand(b);
            CSequence out;
            if (to >= from && to - from > 10000000)
                DynamicError("FOAR0002", u"the range is too large");
            // A start above the end gives an empty sequence, so 5 to 3 has no items. Both ends are
            // included.
            for (int64_t i = from; i <= to; i++)
                out.emplace_back(CAtomic::Integer(i));
            return out;
        }
        case CExpr::Arithmetic: {
            CAtomic a, b;
            if (!OptionalAtomic(Eval(*e.operands[0], focus), a, u"an arithmetic operand") ||
                !OptionalAtomic(Eval(*e.operands[1], focus), b, u"an arithmetic operand"))
                return CSequence();
            return Single(Arithmetic(e.op, NumericOperand(a, u"an arithmetic operator"),
                                     NumericOperand(b, u"an arithmetic operator")));
        }
        case CExpr::Negate: {
            CAtomic a;
            if (!OptionalAtomic(Eval(*e.operands[0], focus), a, u"the operand of a sign"))
                return CSequence();
            // Done for both signs, so a unary plus still checks its operand and turns untyped text
            // into a double.
            a = NumericOperand(a, u"a sign");
            if (e.op == CExpr::Sub) {
                if (a.type == TAtomicType::Integer) {
                    // -2^63 has no positive counterpart in 64 bits.
                    if (a.integer == INT64_MIN)
                        Overflow();
                    // Integers are kept in the integer field and the other numeric types in
                    // number, so the sign must be changed in the field that belongs to the type.
                    a.integer = -a.integer;
                } else
                    a.number = -a.number;
            }
            return Single(a);
        }
        case CExpr::Union:
        case CExpr::Intersect:
        case CExpr::Except:
            return SetOperation(e, focus);
        case CExpr::Cast:
        case CExpr::Castable:
            return Cast(e, focus);
        case CExpr::Root: {
            DOMNode* node = ContextNode(focus);
            // Climbs to the top of the tree. A context node in a detached subtree or a document
            // fragment ends at a node that is not a document, and a leading slash is then an
            // error.
            while (DOMNode* parent = ParentOf(node))
                node = parent;
            if (node->getNodeType() != DOMNode::DOCUMENT_NODE)
                DynamicError("XPDY0050", u"the root of the context node is not a document node");
            return CSequence{CItem(node)};
        }
        case CExpr::Path:
            return Path(e, focus);
        case CExpr::Step:
            return Step(e, ContextNode(focus));
        case CExpr::Filter:
            // A filter counts positions in the order of its operand, so in (ancestor::*)[1] the
            // predicate sees the outermost element first, whereas ancestor::*[1] counts from the
            // nearest.
            return ApplyPredicates(e, Eval(*e.operands[0], focus));
        case CExpr::Literal:
            return Single(e.literal);
        case CExpr::ContextItem:
            if (!focus.item)
                DynamicError("XPDY0002", u"there is no context item");
            return CSequence{*focus.item};
        case CExpr::Call:
            return Call(e, focus);
        }
        return CSequence();
    }

private:
    static CSequence Single(CAtomic value) { return CSequence{CItem(std::move(value))}; }
    static CSequence Boolean(bool value) { return Single(CAtomic::Boolean(value)); }
    static CSequence String(std::u16string value) { return Single(CAtomic::String(std::move(value))); }

    static DOMNode* ContextNode(const CFocus& focus)
    {
        // A missing context item and one that is an atomic value are different errors with
        // different codes, so both are tested before node is read.
        if (!focus.item)
            DynamicError("XPDY0002", u"there is no context item");
        if (!focus.item->IsNode())
            TypeError("XPTY0020", u"the context item of a path step is not a node");
        return focus.item->node;
    }

    static int64_t IntegerOperand(CAtomic value)
    {
        // Untyped text is cast, but a decimal is refused even when it is whole: 1.0 to 3 raises
        // XPTY0004.
        if (value.type == TAtomicType::UntypedAtomic)
            value = CastAtomic(value, TAtomicType::Integer);
        if (value.type != TAtomicType::Integer)
            TypeError("XPTY0004", std::u16string(u"an operand of 'to' must be an integer, not ") + TypeName(value.type));
        return value.integer;
    }

    CSequence Path(const CExpr& e, const CFocus& focus)
    {
        const CSequence left = Eval(*e.operands[0], focus);
        CSequence out;
        bool nodes = false, atomics = false;
        for (size_t i = 0; i < left.size(); i++) {
            if (!left[i].IsNode())
                TypeError("XPTY0019", u"a path step is applied to an item that is not a node");
            // Each left item becomes the context item of the right side, with its position in
            // left. The pointer stays valid because left is const and lives until the end of the
            // method.
            CFocus inner{&left[i], i + 1, left.size()};
            CSequence part = Eval(*e.operands[1], inner);
            for (CItem& item : part) {
                (item.IsNode() ? nodes : atomics) = true;
                out.push_back(std::move(item));
            }
        }
        // Tested after the loop because the mixture can arise across different left items, each of
        // which gave one kind.
        if (nodes && atomics)
            TypeError("XPTY0018", u"the last step of a path gives both nodes and atomic values");
        // One step from a single node already returns its nodes in document order without repeats,
        // so the sort is skipped. With several left nodes the results can interleave or overlap,
        // as for two siblings that share a parent, and a right side that is not a step promises no
        // order. Atomic values keep the order in which they were produced.
        if (nodes && (left.size() > 1 || e.operands[1]->kind != CExpr::Step)) {
            std::vector<DOMNode*> list = NodesOf(out, u"a path");
            SortInDocumentOrder(list);
            return NodesToSequence(list);
        }
        return out;
    }

    CSequence Step(const CExpr& e, DOMNode* node)
    {
        std::vector<DOMNode*> candidates = AxisNodes(e.axis, node);
        CSequence matching;
        for (DOMNode* n : candidates)
            if (TestMatches(e.test, e.axis, n))
                matching.emplace_back(n);
        // Filtering comes before the reversal because a reverse axis counts from the nearest node:
        // ancestor::*[1] is the parent. Reversing first would make it the outermost element.
        CSequence out = ApplyPredicates(e, std::move(matching));
        // From here on the result is in document order, as Path relies on when it skips its sort.
        if (IsReverseAxis(e.axis))
            std::reverse(out.begin(), out.end());
        return out;
    }

    // Keeps the items for which every predicate holds, each predicate seeing positions in the
    // sequence's order (for steps: the axis order).
    CSequence ApplyPredicates(const CExpr& e, CSequence sequence)
    {
        for (const auto& predicate : e.predicates) {
            // Each predicate works on what the previous one left, with positions and size counted
            // anew. Of five items, [position() > 2][1] keeps the third. Survivors go to a separate
            // list so that the focus pointers and indexes into sequence stay valid during the
            // loop.
            CSequence kept;
            for (size_t i = 0; i < sequence.size(); i++) {
                CFocus inner{&sequence[i], i + 1, sequence.size()};
                const CSequence value = Eval(*predicate, inner);
                bool keep;
                // A single number is a position test and not a truth value: [2] keeps the second
                // item and [last()] the final one, while [1.5] equals no position and keeps
                // nothing. Any other result is judged by its effective boolean value.
                if (value.size() == 1 && !value[0].IsNode() && value[0].atomic.IsNumeric())
                    keep = value[0].atomic.AsDouble() == static_cast<double>(i + 1);
                else
                    keep = EffectiveBoolean(value);
                if (keep)
                    kept.push_back(sequence[i]);
            }
            sequence = std::move(kept);
        }
        return sequence;
    }

    CSequence SetOperation(const CExpr& e, const CFocus& focus)
    {
        const char16_t* name = e.kind == CExpr::Union ? u"union" : e.kind == CExpr::Intersect ? u"intersect" : u"except";
        std::vector<DOMNode*> left = NodesOf(Eval(*e.operands[0], focus), name);
        std::vector<DOMNode*> right = NodesOf(Eval(*e.operands[1], focus), name);
        std::vector<DOMNode*> out;
        if (e.kind == CExpr::Union) {
            // The operands are simply joined, so a node found in both is in the list twice when it
            // reaches SortInDocumentOrder.
            out = left;
            out.insert(out.end(), right.begin(), right.end());
        } else {
            // Membership goes by node pointer, that is by identity and not by equal content. The
            // hash set avoids searching the right side for each left node.
            const std::unordered_set<DOMNode*> other(right.begin(), right.end());
            for (DOMNode* n : left)
                if ((other.count(n) != 0) == (e.kind == CExpr::Intersect))
                    out.push_back(n);
        }
        SortInDocumentOrder(out);
        return NodesToSequence(out);
    }

    CSequence Cast(const CExpr& e, const CFocus& focus)
    {
        const bool castable = e.kind == CExpr::Castable;
        const CSequence operand = Eval(*e.operands[0], focus);
        // For castable a wrong number of items is an answer, false, while for cast it is an error.
        // The same split runs through the whole method.
        if (operand.size() > 1) {
            if (castable)
                return Boolean(false);
            TypeError("XPTY0004", u"a sequence of more than one item cannot be cast");
        }
        if (operand.empty()) {
            // The empty sequence is castable exactly when the target type was written with a
            // question mark.
            if (castable)
                return Boolean(e.allowEmpty);
            if (e.allowEmpty)
                return CSequence();
            TypeError("XPTY0004", u"an empty sequence cannot be cast");
        }
        const CAtomic value = Atomize(operand[0]);
        if (castable) {
            // Asked first because CastAtomic is then called on a value known to convert, so
            // castable answers false for bad text instead of raising its error.
            if (!IsCastable(value, e.castType))
                return Boolean(false);
            // A bounded target also needs its range checked: with bounds -128 and 127 the value
            // 200 converts to an integer but is still not castable.
            return Boolean(!e.bounded || InBounds(e, CastAtomic(value, e.castType)));
        }
        CAtomic result = CastAtomic(value, e.castType);
        if (e.bounded && !InBounds(e, result))
            DynamicError("FORG0001", u"the value " + StringOf(value) + u" is out of the range of the target type");
        return Single(result);
    }

    static bool InBounds(const CExpr& e, const CAtomic& value)
    {
        // Both bounds are inclusive. The integer field is read without looking at the type, so
        // bounds make sense only where the cast yields an integer.
        return value.integer >= e.minValue && value.integer <= e.maxValue;
    }

    // --- functions ------------------------------------------------------------------------------

    // The node argument of the name functions: the context item when absent; null for ().
    const DOMNode* NodeArgument(const CExpr& e, const CFocus& focus)
    {
        // Without an argument the function works on the context item, which must exist and be a
        // node. An explicit empty argument is allowed and gives null, which the callers turn into
        // an empty string.
        if (e.operands.empty()) {
            if (!focus.item)
                DynamicError("XPDY0002", u"there is no context item");
            if (!focus.item->IsNode())
                TypeError("XPTY0004", u"the context item is not a node");
            return focus.item->node;
        }
        const CSequence arg = Eval(*e.operands[0], focus);
        if (arg.empty())
            return nullptr;
        if (arg.size() > 1 || !arg[0].IsNode())
            TypeError("XPTY0004", u"the argument must be a single node");
        return arg[0].node;
    }

    // An xs:string? argument: untyped values pass as strings; () gives "".
    std::u16string StringArgument(const CExpr& e, size_t index, const CFocus& focus)
    {
        CAtomic value;
        if (!OptionalAtomic(Eval(*e.operands[index], focus), value, u"a string argument"))
            return std::u16string();
        // Numbers and booleans are not converted to text here, so contains(12, "1") is a type
        // error.
        if (!value.IsStringLike())
            TypeError("XPTY0004", std::u16string(u"a string argument was expected, not ") + TypeName(value.type));
        return value.text;
    }

    // A string of the argument, or of the context item when absent.
    std::u16string StringOrContext(const CExpr& e, const CFocus& focus)
    {
        if (!e.operands.empty())
            return StringArgument(e, 0, focus);
        if (!focus.item)
            DynamicError("XPDY0002", u"there is no context item");
        return StringOfItem(*focus.item);
    }

    double DoubleArgument(const CExpr& e, size_t index, const CFocus& focus)
    {
        CAtomic value;
        // Unlike a string argument, an empty sequence is an error here, since there is no neutral
        // number to stand for it.
        if (!OptionalAtomic(Eval(*e.operands[index], focus), value, u"a numeric argument"))
            TypeError("XPTY0004", u"an empty sequence is not allowed as a numeric argument");
        return NumericOperand(value, u"a numeric argument").AsDouble();
    }

    CSequence Call(const CExpr& e, const CFocus& focus)
    {
        switch (e.function) {
        case TFunction::LocalName: {
            const DOMNode* node = NodeArgument(e, focus);
            return String(node ? NodeLocalName(node) : std::u16string());
        }
        case TFunction::Name: {
            const DOMNode* node = NodeArgument(e, focus);
            // The DOM gives other nodes artificial names such as #text or #document, whereas
            // name() has to return an empty string for them.
            const bool named = node && (node->getNodeType() == DOMNode::ELEMENT_NODE ||
                                        node->getNodeType() == DOMNode::ATTRIBUTE_NODE ||
                                        node->getNodeType() == DOMNode::PROCESSING_INSTRUCTION_NODE);
            return String(named ? std::u16string(node->getNodeName()) : std::u16string());
        }
        case TFunction::NamespaceUri: {
            const DOMNode* node = NodeArgument(e, focus);
            return String(node ? NodeNamespace(node) : std::u16string());
        }
        case TFunction::String: {
            if (e.operands.empty()) {
                if (!focus.item)
                    DynamicError("XPDY0002", u"there is no context item");
                return String(StringOfItem(*focus.item));
            }
            const CSequence arg = Eval(*e.operands[0], focus);
            if (arg.size() > 1)
                TypeError("XPTY0004", u"string() takes at most one item");
            return String(arg.empty() ? std::u16string() : StringOfItem(arg[0]));
        }
        case TFunction::Data: {
            CSequence out;
            // The sequence returned by Eval is kept alive by the loop itself until the last item
            // has been read.
            for (const CItem& item : Eval(*e.operands[0], focus))
                out.emplace_back(Atomize(item));
            return out;
        }
        case TFunction::Number: {
            CAtomic value;
            bool present;
            if (e.operands.empty()) {
                if (!focus.item)
                    DynamicError("XPDY0002", u"there is no context item");
                value = Atomize(*focus.item);
                present = true;
            } else
                present = OptionalAtomic(Eval(*e.operands[0], focus), value, u"the argument of number()");
            // An empty argument or text that is no number gives NaN instead of an error. More than
            // one item still fails, in OptionalAtomic.
            if (!present || !IsCastable(value, TAtomicType::Double))
                return Single(CAtomic::Number(NAN, TAtomicType::Double));
            return Single(CastAtomic(value, TAtomicType::Double));
        }
        case TFunction::Boolean:
            return Boolean(EffectiveBoolean(Eval(*e.operands[0], focus)));
        case TFunction::Not:
            return Boolean(!EffectiveBoolean(Eval(*e.operands[0], focus)));
        case TFunction::True:
            return Boolean(true);
        case TFunction::False:
            return Boolean(false);
        case TFunction::Count:
            return Single(CAtomic::Integer(static_cast<int64_t>(Eval(*e.operands[0], focus).size())));
        case TFunction::Position:
        case TFunction::Last:
            // Without an item the focus holds zeros, which would otherwise be returned as if they
            // were a real position or size.
            if (!focus.item)
                DynamicError("XPDY0002", u"there is no context item");
            return Single(CAtomic::Integer(static_cast<int64_t>(e.function == TFunction::Position ? focus.position : focus.size)));
        case TFunction::Concat: {
            std::u16string text;
            for (const auto& operand : e.operands) {
                CAtomic value;
                // Empty arguments add nothing. StringOf accepts any atomic type, so concat("a", 1)
                // works although the other string functions refuse numbers.
                if (OptionalAtomic(Eval(*operand, focus), value, u"an argument of concat()"))
                    text += StringOf(value);
            }
            return String(text);
        }
        case TFunction::Contains:
        case TFunction::StartsWith:
        case TFunction::EndsWith: {
            const std::u16string text = StringArgument(e, 0, focus);
            const std::u16string part = StringArgument(e, 1, focus);
            // An empty part is found at index 0, so every text contains it; the two tests below
            // also hold for it.
            if (e.function == TFunction::Contains)
                return Boolean(text.find(part) != std::u16string::npos);
            // Needed before the subtraction for ends-with: the sizes are unsigned, and a part
            // longer than the text would wrap round to a huge offset, on which compare throws.
            if (part.size() > text.size())
                return Boolean(false);
            return Boolean(e.function == TFunction::StartsWith ? text.compare(0, part.size(), part) == 0
                                                               : text.compare(text.size() - part.size(), part.size(), part) == 0);
        }
        case TFunction::Substring: {
            // Works on code points so that a position never falls between the two halves of a
            // surrogate pair.
            const std::u32string text = CodePoints(StringArgument(e, 0, focus));
            const double start = RoundHalfUp(DoubleArgument(e, 1, focus));
            const bool hasLength = e.operands.size() > 2;
            // Start and length are rounded separately and then added: substring("12345", 1.5, 2.6)
            // has start 2 and end 2 + 3 = 5, which selects "234". Without a length the end is
            // infinite.
            const double end = hasLength ? start + RoundHalfUp(DoubleArgument(e, 2, focus)) : HUGE_VAL;
            std::u32string out;
            for (size_t i = 0; i < text.size(); i++) {
                const double p = static_cast<double>(i + 1);
                // The end is exclusive. Positions before the text use up length:
                // substring("12345", 0, 3) covers 0 to 2 and gives "12". If start or end is NaN
                // the comparison is false and the result is empty.
                if (p >= start && p < end)
                    out += text[i];
            }
            return String(FromCodePoints(out));
        }
        case TFunction::StringLength:
            return Single(CAtomic::Integer(static_cast<int64_t>(CodePoints(StringOrContext(e, focus)).size())));
        case TFunction::NormalizeSpace: {
            const std::u16string text = StringOrContext(e, focus);
            std::u16string out;
            bool pendingSpace = false;
            for (char16_t c : text) {
                if (IsXmlSpace(c)) {
                    // A run of white space is only remembered, and only once something has been
                    // written, which drops leading space. It is written as one blank when the next
                    // character arrives, so trailing space is dropped as well: "  a  b " becomes
                    // "a b".
                    pendingSpace = !out.empty();
                    continue;
                }
                if (pendingSpace)
                    out += u' ';
                pendingSpace = false;
                out += c;
            }
            return String(out);
        }
        case TFunction::Empty:
            return Boolean(Eval(*e.operands[0], focus).empty());
        case TFunction::Exists:
            return Boolean(!Eval(*e.operands[0], focus).empty());
        }
        return CSequence();
    }
};

}  // namespace

CSequence EvaluateExpression(const CExpr& expr, DOMNode* contextNode)
{
    // Lives on this stack frame for the whole evaluation, because the focus holds just a pointer
    // to it.
    CItem context(contextNode);
    CFocus focus;
    // Without a context node the focus stays empty. Expressions such as 1 + 2 still work, while a
    // path step, position() or "." raises XPDY0002. With a node, position() and last() are both 1
    // at the outermost level.
    if (contextNode) {
        focus.item = &context;
        focus.position = focus.size = 1;
    }
    return CEvaluator().Eval(expr, focus);
}

}  // namespace XPath2
