// The evaluator's values and compiled expressions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOMNode.hpp>

#include "XPath2/XPath2.h"

namespace XPath2 {

using XERCES_CPP_NAMESPACE::DOMNode;

// --- values ---------------------------------------------------------------------------------
enum class TAtomicType { String, UntypedAtomic, Boolean, Integer, Decimal, Double, Float };

struct CAtomic {
    TAtomicType type = TAtomicType::String;
    std::u16string text;  // String, UntypedAtomic
    int64_t integer = 0;  // Integer
    double number = 0;    // Decimal, Double, Float
    bool boolean = false;

    static CAtomic String(std::u16string s, TAtomicType t = TAtomicType::String)
    {
        CAtomic a;
        a.type = t;
        a.text = std::move(s);
        return a;
    }
    static CAtomic Integer(int64_t v)
    {
        CAtomic a;
        a.type = TAtomicType::Integer;
        a.integer = v;
        return a;
    }
    static CAtomic Number(double v, TAtomicType t)
    {
        CAtomic a;
        a.type = t;
        a.number = v;
        return a;
    }
    static CAtomic Boolean(bool v)
    {
        CAtomic a;
        a.type = TAtomicType::Boolean;
        a.boolean = v;
        return a;
    }
    bool IsNumeric() const
    {
        return type == TAtomicType::Integer || type == TAtomicType::Decimal || type == TAtomicType::Double ||
               type == TAtomicType::Float;
    }
    bool IsStringLike() const { return type == TAtomicType::String || type == TAtomicType::UntypedAtomic; }
    double AsDouble() const { return type == TAtomicType::Integer ? static_cast<double>(integer) : number; }
};

// An item: a node, or an atomic value when node is null.
struct CItem {
    DOMNode* node = nullptr;
    CAtomic atomic;

    CItem() = default;
    explicit CItem(DOMNode* n) : node(n) {}
    explicit CItem(CAtomic a) : atomic(std::move(a)) {}
    bool IsNode() const { return node != nullptr; }
};

typedef std::vector<CItem> CSequence;

[[noreturn]] void ThrowError(CXPath2Exception::TKind kind, const char* code, const std::u16string& text);
[[noreturn]] inline void SyntaxError(const char* code, const std::u16string& text)
{
    ThrowError(CXPath2Exception::SyntaxError, code, text);
}
[[noreturn]] inline void TypeError(const char* code, const std::u16string& text)
{
    ThrowError(CXPath2Exception::TypeError, code, text);
}
[[noreturn]] inline void DynamicError(const char* code, const std::u16string& text)
{
    ThrowError(CXPath2Exception::EvaluationError, code, text);
}

std::u16string Utf16(const char* ascii);
const char16_t* TypeName(TAtomicType type);

// Atomic values (XPathValues.cpp).
std::u16string StringOf(const CAtomic& value);
// Casts to a target type; failures raise the XPath errors of casting.
CAtomic CastAtomic(const CAtomic& value, TAtomicType target);
bool IsCastable(const CAtomic& value, TAtomicType target);
// Effective boolean value of a sequence.
bool EffectiveBoolean(const CSequence& sequence);

// Nodes (XPathValues.cpp).
std::u16string NodeStringValue(const DOMNode* node);
CAtomic Atomize(const CItem& item);
std::u16string StringOfItem(const CItem& item);
// Local name and namespace of an element or attribute, also for nodes made without namespaces.
std::u16string NodeLocalName(const DOMNode* node);
std::u16string NodeNamespace(const DOMNode* node);
// Attributes in the data model: namespace declarations are not attributes.
bool IsNamespaceDeclaration(const DOMNode* attribute);
// Sorts nodes into document order and drops duplicates.
void SortInDocumentOrder(std::vector<DOMNode*>& nodes);

// --- compiled expressions -------------------------------------------------------------------
enum class TAxis {
    Child, Descendant, Attribute, Self, DescendantOrSelf, FollowingSibling, Following, Parent, Ancestor,
    PrecedingSibling, Preceding, AncestorOrSelf
};
inline bool IsReverseAxis(TAxis axis)
{
    return axis == TAxis::Parent || axis == TAxis::Ancestor || axis == TAxis::PrecedingSibling ||
           axis == TAxis::Preceding || axis == TAxis::AncestorOrSelf;
}

struct CNodeTest {
    enum TKind { Name, AnyKind, Text, Comment, ProcessingInstruction, Element, Attribute, Document };
    TKind kind = Name;
    // Name tests (also element(n) and attribute(n)): an empty optional part is a wildcard.
    bool anyNamespace = false;
    bool anyLocalName = false;
    std::u16string namespaceUri;
    std::u16string localName;
    std::u16string target;  // processing-instruction("target")
    bool hasTarget = false;
};

enum class TFunction {
    LocalName, Name, NamespaceUri, String, Data, Number, Boolean, Not, True, False, Count, Position, Last,
    Concat, Contains, StartsWith, EndsWith, Substring, StringLength, NormalizeSpace, Empty, Exists
};

struct CExpr {
    enum TKind {
        Sequence, Or, And, GeneralCompare, ValueCompare, Range, Arithmetic, Negate, Union, Intersect, Except,
        Cast, Castable, Root, Path, Step, Filter, Literal, ContextItem, Call
    };
    enum TOperator { Eq, Ne, Lt, Le, Gt, Ge, Add, Sub, Mul, Div, IDiv, Mod };

    explicit CExpr(TKind kind) : kind(kind) {}

    TKind kind;
    TOperator op = Eq;
    std::vector<std::unique_ptr<CExpr>> operands;
    std::vector<std::unique_ptr<CExpr>> predicates;  // Step and Filter
    TAxis axis = TAxis::Child;                      // Step
    CNodeTest test;                                  // Step
    CAtomic literal;                                 // Literal
    TFunction function = TFunction::String;          // Call
    TAtomicType castType = TAtomicType::String;      // Cast, Castable, constructor calls
    int64_t minValue = 0, maxValue = 0;              // Cast to a bounded integer type
    bool bounded = false;
    bool allowEmpty = false;                         // Cast, Castable: "?"
    int height = 1;                                  // of the tree below and with this node
};

// The namespace lookups the compiler needs: answers null for an unknown prefix.
class INamespaceLookup {
public:
    virtual ~INamespaceLookup() {}
    virtual const XMLCh* Lookup(const std::u16string& prefix) const = 0;
};

// XPathParser.cpp
std::unique_ptr<CExpr> CompileExpression(const std::u16string& text, const INamespaceLookup& namespaces);

// XPathEvaluator.cpp: evaluates with the node as context item (none when null).
CSequence EvaluateExpression(const CExpr& expr, DOMNode* contextNode);

}  // namespace XPath2
