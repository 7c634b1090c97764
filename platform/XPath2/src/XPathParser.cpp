// The XPath 2 compiler: tokens, grammar and the static context (namespaces, functions, types).
#include <cstring>
#include <utility>

#include "XPathModel.h"

namespace XPath2 {

namespace {

// The pointers are returned by ResolvePrefixOrNull beside those a lookup supplies, so they need
// static storage. Later tests compare the text of a URI, never its address, so a prefix that the
// caller binds to the same URI text works just as well.
const char16_t* const XmlNamespace = u"http://www.w3.org/XML/1998/namespace";
const char16_t* const SchemaNamespace = u"http://www.w3.org/2001/XMLSchema";
const char16_t* const FunctionNamespace = u"http://www.w3.org/2005/xpath-functions";

// --- tokens ---------------------------------------------------------------------------------
struct CToken {
    // Keywords have no kind of their own: "and", "div" or "cast" arrive as Name, and the parser
    // decides by position whether one is an operator or an element name.
    enum TKind { Name, PrefixWildcard, LocalWildcard, Integer, Decimal, Double, String, Symbol, End };
    // End is the default so that a token nothing has been read into marks the end of the text.
    TKind kind = End;
    // A String token holds the value without its quotes and with doubled quotes already merged;
    // number tokens keep their source digits for a later cast.
    std::u16string text;  // Name: the QName; wildcards: the named part; Symbol: the symbol
    size_t position = 0;

    bool Is(const char16_t* symbol) const { return kind == Symbol && text == symbol; }
    bool IsName(const char16_t* name) const { return kind == Name && text == name; }
};

// Each UTF-16 unit is judged alone, and everything from 0xC0 up passes, both halves of a surrogate
// pair included. A colon is refused here and in IsNameChar, which is what makes ReadNCName stop
// between a prefix and its local part.
bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0xC0;
}
// Hyphen and dot continue a name, so "a-b" is one name while "a - b" and "a -b" are subtractions.
bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7;
}
bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

class CLexer {
public:
    // Only a reference is kept, so the text must outlive the lexer. The tokens own copies of their
    // text and do not depend on it.
    explicit CLexer(const std::u16string& text) : text(text) {}

    // Reads the whole text in one pass. The result ends with exactly one End token, positioned at
    // the text's length, and so is never empty; Peek and Next in the parser rely on that.
    std::vector<CToken> Tokens()
    {
        std::vector<CToken> tokens;
        for (;;) {
            SkipSpaceAndComments();
            CToken token;
            token.position = pos;
            if (pos >= text.size()) {
                tokens.push_back(token);
                return tokens;
            }
            const char16_t c = text[pos];
            // A dot begins a number only when a digit follows: ".5" is a Decimal, while "." and
            // ".." are left to ReadSymbol.
            if (IsDigit(c) || (c == u'.' && pos + 1 < text.size() && IsDigit(text[pos + 1])))
                ReadNumber(token);
            else if (c == u'"' || c == u'\'')
                ReadString(token, c);
            else if (IsNameStart(c))
                ReadName(token);
            else if (c == u'*' && pos + 2 < text.size() && text[pos + 1] == u':' && IsNameStart(text[pos + 2])) {
                // Skips "*:" so that just the local part is stored: "*:item" becomes a
                // LocalWildcard with the text "item". The three characters must be adjacent;
                // otherwise the star is an ordinary symbol.
                pos += 2;
                token.kind = CToken::LocalWildcard;
                token.text = ReadNCName();
            } else
                ReadSymbol(token);
            tokens.push_back(token);
        }
    }

private:
    // Loops because a comment may be followed by more space or by another comment. On return, pos
    // is at the start of a token or at the end of the text.
    void SkipSpaceAndComments()
    {
        for (;;) {
            while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t' || text[pos] == u'\r' || text[pos] == u'\n'))
                pos++;
            if (pos + 1 < text.size() && text[pos] == u'(' && text[pos + 1] == u':') {
                const size_t start = pos;
                int depth = 0;
                // Comments nest, so the depth is counted: "(: a (: b :) c :)" goes 1, 2, 1, 0 and
                // ends at the second closer. Taking two characters at a time keeps the colon of an
                // opener from also serving a closer, so "(:)" stays open.
                while (pos < text.size()) {
                    if (text.compare(pos, 2, u"(:") == 0) {
                        depth++;
                        pos += 2;
                    } else if (text.compare(pos, 2, u":)") == 0) {
                        pos += 2;
                        if (--depth == 0)
                            break;
                    } else
                        pos++;
                }
                // The depth is above zero here only if the text ran out. The error gives the
                // offset of the outermost opener, which is more useful than the end of the text.
                if (depth != 0)
                    Fail(start, u"unterminated comment");
                continue;
            }
            return;
        }
    }

    std::u16string ReadNCName()
    {
        const size_t start = pos;
        while (pos < text.size() && IsNameChar(text[pos]))
            pos++;
        return text.substr(start, pos - start);
    }

    void ReadName(CToken& token)
    {
        token.kind = CToken::Name;
        token.text = ReadNCName();
        // A second colon means an axis, so "child::a" gives the name "child" and leaves "::" for
        // ReadSymbol. "p:a" becomes one Name and "p:*" a PrefixWildcard with the text "p". For
        // something like "p:1" the colon stays unread and ReadSymbol then rejects it.
        if (pos + 1 < text.size() && text[pos] == u':' && text[pos + 1] != u':') {
            if (IsNameStart(text[pos + 1])) {
                pos++;
                token.text += u':' + ReadNCName();
            } else if (text[pos + 1] == u'*') {
                pos += 2;
                token.kind = CToken::PrefixWildcard;
            }
        }
    }

    // The kind follows from the spelling alone: "15" is Integer, "1.5", "1." and ".5" are Decimal,
    // and any exponent, as in "1e3", makes it Double. For ".5" the first digit loop reads nothing.
    void ReadNumber(CToken& token)
    {
        const size_t start = pos;
        token.kind = CToken::Integer;
        while (pos < text.size() && IsDigit(text[pos]))
            pos++;
        if (pos < text.size() && text[pos] == u'.') {
            token.kind = CToken::Decimal;
            pos++;
            while (pos < text.size() && IsDigit(text[pos]))
                pos++;
        }
        if (pos < text.size() && (text[pos] == u'e' || text[pos] == u'E')) {
            size_t p = pos + 1;
            if (p < text.size() && (text[p] == u'+' || text[p] == u'-'))
                p++;
            // An "e" directly after the digits is taken as an exponent, so "1eq 1" fails here as a
            // malformed number, while "1 eq 1" is a comparison.
            if (p >= text.size() || !IsDigit(text[p]))
                Fail(start, u"malformed number");
            while (p < text.size() && IsDigit(text[p]))
                p++;
            pos = p;
            token.kind = CToken::Double;
        }
        // Without this test "10div 2" would silently split into a number and an operator; a
        // separator is required, as in "10 div 2".
        if (pos < text.size() && IsNameStart(text[pos]))
            Fail(start, u"a number must not be followed by a name character");
        token.text = text.substr(start, pos - start);
    }

    // Accepts either quote character as the delimiter, and the other one is then plain text. With
    // single quotes, 'it''s' yields it's. No other escape is decoded, so an ampersand stays as
    // written.
    void ReadString(CToken& token, char16_t quote)
    {
        const size_t start = pos++;
        token.kind = CToken::String;
        for (;;) {
            if (pos >= text.size())
                Fail(start, u"unterminated string literal");
            if (text[pos] == quote) {
                if (pos + 1 < text.size() && text[pos + 1] == quote) {  // a doubled quote stands for one
                    token.text += quote;
                    pos += 2;
                    continue;
                }
                pos++;
                return;
            }
            token.text += text[pos++];
        }
    }

    void ReadSymbol(CToken& token)
    {
        // The first match wins, so a longer symbol must stand before its own prefix: with "/"
        // ahead of "//", the latter would come out as two tokens. "<<", ">>" and "$" are listed
        // although the grammar refuses them, which lets the parser give a specific message instead
        // of "unexpected character".
        static const char16_t* const symbols[] = {u"//", u"::", u"..", u"!=", u"<=", u">=", u"<<", u">>", u"/", u"[",
                                                  u"]", u"(", u")", u"@", u",", u".", u"=", u"<", u">", u"+",
                                                  u"-", u"*", u"|", u"$", u"?"};
        for (const char16_t* s : symbols) {
            const size_t n = std::char_traits<char16_t>::length(s);
            if (text.compare(pos, n, s) == 0) {
                token.kind = CToken::Symbol;
                token.text = s;
                pos += n;
                return;
            }
        }
        Fail(pos, u"unexpected character '" + text.substr(pos, 1) + u"'");
    }

    // Offsets count UTF-16 units from zero, the same measure as CToken::position, so lexer and
    // parser errors can be read alike.
    [[noreturn]] void Fail(size_t at, const std::u16string& what)
    {
        SyntaxError("XPST0003", what + u" at offset " + Utf16(std::to_string(at).c_str()));
    }

    const std::u16string& text;
    size_t pos = 0;
};

// --- static context -------------------------------------------------------------------------
struct CFunctionInfo {
    const char16_t* name;
    TFunction function;
    int minArgs;
    // Both limits are inclusive.
    int maxArgs;  // -1: any number
};

// Holds local names in the function namespace, one row per name, with optional arguments expressed
// by the range. A call that leaves out an optional argument compiles to a Call with fewer
// operands, so "string()" has none.
const CFunctionInfo functionTable[] = {
    {u"local-name", TFunction::LocalName, 0, 1},
    {u"name", TFunction::Name, 0, 1},
    {u"namespace-uri", TFunction::NamespaceUri, 0, 1},
    {u"string", TFunction::String, 0, 1},
    {u"data", TFunction::Data, 1, 1},
    {u"number", TFunction::Number, 0, 1},
    {u"boolean", TFunction::Boolean, 1, 1},
    {u"not", TFunction::Not, 1, 1},
    {u"true", TFunction::True, 0, 0},
    {u"false", TFunction::False, 0, 0},
    {u"count", TFunction::Count, 1, 1},
    {u"position", TFunction::Position, 0, 0},
    {u"last", TFunction::Last, 0, 0},
    {u"concat", TFunction::Concat, 2, -1},
    {u"contains", TFunction::Contains, 2, 2},
    {u"starts-with", TFunction::StartsWith, 2, 2},
    {u"ends-with", TFunction::EndsWith, 2, 2},
    {u"substring", TFunction::Substring, 2, 3},
    {u"string-length", TFunction::StringLength, 0, 1},
    {u"normalize-space", TFunction::NormalizeSpace, 0, 1},
    {u"empty", TFunction::Empty, 1, 1},
    {u"exists", TFunction::Exists, 1, 1},
};

// One row of the atomic types that casts and constructor functions accept.
struct CTypeInfo {
    const char16_t* name;
    TAtomicType type;
    bool bounded;
    int64_t minValue;
    int64_t maxValue;
};

// Several schema types share one TAtomicType and differ only in their limits: "byte" is an Integer
// from -128 to 127. The limits are int64_t values, so types without an upper bound of their own,
// such as nonNegativeInteger, carry INT64_MAX. Rows with bounded set to false have zeros as
// placeholders, not as a range.
const CTypeInfo typeTable[] = {
    {u"string", TAtomicType::String, false, 0, 0},
    {u"untypedAtomic", TAtomicType::UntypedAtomic, false, 0, 0},
    {u"boolean", TAtomicType::Boolean, false, 0, 0},
    {u"decimal", TAtomicType::Decimal, false, 0, 0},
    {u"double", TAtomicType::Double, false, 0, 0},
    {u"float", TAtomicType::Float, false, 0, 0},
    {u"integer", TAtomicType::Integer, false, 0, 0},
    {u"long", TAtomicType::Integer, false, 0, 0},
    {u"int", TAtomicType::Integer, true, INT32_MIN, INT32_MAX},
    {u"short", TAtomicType::Integer, true, INT16_MIN, INT16_MAX},
    {u"byte", TAtomicType::Integer, true, INT8_MIN, INT8_MAX},
    {u"nonNegativeInteger", TAtomicType::Integer, true, 0, INT64_MAX},
    {u"positiveInteger", TAtomicType::Integer, true, 1, INT64_MAX},
    {u"nonPositiveInteger", TAtomicType::Integer, true, INT64_MIN, 0},
    {u"negativeInteger", TAtomicType::Integer, true, INT64_MIN, -1},
    {u"unsignedLong", TAtomicType::Integer, true, 0, INT64_MAX},
    {u"unsignedInt", TAtomicType::Integer, true, 0, UINT32_MAX},
    {u"unsignedShort", TAtomicType::Integer, true, 0, UINT16_MAX},
    {u"unsignedByte", TAtomicType::Integer, true, 0, UINT8_MAX},
};

// Names that before "(" begin a node test and not a function call. The list is wider than what
// ParseKindTest accepts: "item()" is in it so that it is reported as unsupported here and not as
// an unknown function.
const char16_t* const kindTestNames[] = {u"node", u"text", u"comment", u"processing-instruction", u"element",
                                         u"attribute", u"document-node", u"schema-element", u"schema-attribute",
                                         u"item", u"empty-sequence"};

bool IsKindTestName(const std::u16string& name)
{
    for (const char16_t* k : kindTestNames)
        if (name == k)
            return true;
    return false;
}

// --- the grammar ----------------------------------------------------------------------------
class CParser {
public:
    // The whole text is split into tokens before any grammar is applied, so an unterminated string
    // near the end is reported ahead of a syntax error near the start. The text itself is not
    // kept, but the namespace lookup is held by reference and must live as long as the parser.
    CParser(const std::u16string& text, const INamespaceLookup& namespaces)
        : tokens(CLexer(text).Tokens()), namespaces(namespaces)
    {
    }

    // The grammar functions stop at the first token they cannot use, so leftovers have to be
    // rejected here: in "a b" the name "a" is parsed and "b" is the error. Empty text fails
    // earlier, in ParsePrimary.
    std::unique_ptr<CExpr> Parse()
    {
        std::unique_ptr<CExpr> expr = ParseExpr();
        if (Peek().kind != CToken::End)
            Unexpected();
        return expr;
    }

private:
    typedef std::unique_ptr<CExpr> PExpr;

    // Looking past the end answers the End token, so callers may peek ahead without checking
    // bounds. The returned reference stays valid while index moves, because the token list does
    // not change after construction.
    const CToken& Peek(size_t ahead = 0) const
    {
        const size_t i = index + ahead;
        return i < tokens.size() ? tokens[i] : tokens.back();
    }
    // Does not move past the End token, which keeps index inside the list even when a caller reads
    // on at the end.
    const CToken& Next() { return tokens[index < tokens.size() - 1 ? index++ : index]; }
    bool Accept(const char16_t* symbol)
    {
        if (!Peek().Is(symbol))
            return false;
        // Needs no bounds check: a Symbol is never the End token, so there is at least one more
        // token behind it.
        index++;
        return true;
    }
    void Expect(const char16_t* symbol)
    {
        if (!Accept(symbol))
            Fail(u"expected '" + std::u16string(symbol) + u"'");
    }
    // Reports the offset of the current token. A caller that has already consumed the offending
    // name therefore points at the token behind it.
    [[noreturn]] void Fail(const std::u16string& what, const char* code = "XPST0003")
    {
        SyntaxError(code, what + u" at offset " + Utf16(std::to_string(Peek().position).c_str()));
    }
    [[noreturn]] void Unexpected()
    {
        if (Peek().kind == CToken::End)
            Fail(u"unexpected end of the expression");
        Fail(u"unexpected '" + Peek().text + u"'");
    }

    // Takes ownership of both sides and records the height. For kinds without an operator, such as
    // Path or Union, op just keeps its default and carries no meaning.
    PExpr Binary(CExpr::TKind kind, PExpr left, PExpr right, CExpr::TOperator op = CExpr::Eq)
    {
        PExpr e = std::make_unique<CExpr>(kind);
        e->op = op;
        e->operands.push_back(std::move(left));
        e->operands.push_back(std::move(right));
        Grown(*e);
        return e;
    }

    // Records the height of a node whose operands or predicates are complete. Chains of operators
    // and steps grow the tree without nesting; its height bounds the evaluation's recursion.
    void Grown(CExpr& e)
    {
        // Children must be attached first, since a later change below is not passed upwards. A
        // leaf keeps its initial height of 1, so "1+1+1" grows 1, 2, 3; 512 literals joined by "+"
        // reach the limit and one more is refused.
        int below = 0;
        for (const PExpr& operand : e.operands)
            below = operand->height > below ? operand->height : below;
        for (const PExpr& predicate : e.predicates)
            below = predicate->height > below ? predicate->height : below;
        e.height = below + 1;
        if (e.height > MaxHeight)
            Fail(u"the expression is nested too deeply (a chain of more than " +
                 Utf16(std::to_string(MaxHeight).c_str()) + u" operations)");
    }

    // A lone expression is returned without a Sequence around it. With commas the operands go side
    // by side into one node, so "1, 2, 3" has height 2 and a long list does not use up the height
    // limit.
    PExpr ParseExpr()
    {
        PExpr first = ParseExprSingle();
        if (!Peek().Is(u","))
            return first;
        PExpr sequence = std::make_unique<CExpr>(CExpr::Sequence);
        sequence->operands.push_back(std::move(first));
        while (Accept(u","))
            sequence->operands.push_back(ParseExprSingle());
        Grown(*sequence);
        return sequence;
    }

    PExpr ParseExprSingle()
    {
        // Every parenthesis, predicate and argument list goes through here: its nesting bounds the
        // depth of the parse and of the tree.
        if (nesting >= MaxNesting)
            Fail(u"the expression is nested too deeply (more than " +
                 Utf16(std::to_string(MaxNesting).c_str()) + u" levels)");
        // The guard lowers the count on each way out, exceptions included. The outermost
        // expression takes the first level, so a literal inside 127 pairs of parentheses still
        // compiles and one more pair is refused.
        struct CLevel {
            int& n;
            explicit CLevel(int& n) : n(n) { n++; }
            ~CLevel() { n--; }
        } level(nesting);
        const CToken& t = Peek();
        // The "$" is what tells these expressions from elements named "for", "some" or "every",
        // which remain usable as steps.
        if (t.kind == CToken::Name && (t.text == u"for" || t.text == u"some" || t.text == u"every") && Peek(1).Is(u"$"))
            Fail(u"'" + t.text + u"' expressions are not supported", "XPST0003");
        // Without this test, "if (" would be read as a function call and reported as an unknown
        // function.
        if (t.IsName(u"if") && Peek(1).Is(u"("))
            Fail(u"'if' expressions are not supported");
        return ParseOr();
    }

    // Starts the precedence ladder: each function parses its operands with the next tighter level,
    // so "a or b and c" becomes Or(a, And(b, c)). The keyword is looked for only after a complete
    // operand, which is why "or or or" is valid and joins two steps named "or".
    PExpr ParseOr()
    {
        PExpr left = ParseAnd();
        while (Peek().IsName(u"or")) {
            index++;
            left = Binary(CExpr::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    PExpr ParseAnd()
    {
        PExpr left = ParseComparison();
        while (Peek().IsName(u"and")) {
            index++;
            left = Binary(CExpr::And, std::move(left), ParseComparison());
        }
        return left;
    }

    // Takes at most one operator, so comparisons do not chain: in "a = b = c" the second "=" is
    // left over and ends up as an unexpected token.
    PExpr ParseComparison()
    {
        PExpr left = ParseRange();
        // The symbols give general comparisons and the words value comparisons. The flag selects
        // the token kind to test, as "eq" is a Name and "=" a Symbol.
        static const struct {
            const char16_t* text;
            bool symbol;
            CExpr::TKind kind;
            CExpr::TOperator op;
        } comparisons[] = {
            {u"=", true, CExpr::GeneralCompare, CExpr::Eq},    {u"!=", true, CExpr::GeneralCompare, CExpr::Ne},
            {u"<", true, CExpr::GeneralCompare, CExpr::Lt},    {u"<=", true, CExpr::GeneralCompare, CExpr::Le},
            {u">", true, CExpr::GeneralCompare, CExpr::Gt},    {u">=", true, CExpr::GeneralCompare, CExpr::Ge},
            {u"eq", false, CExpr::ValueCompare, CExpr::Eq},    {u"ne", false, CExpr::ValueCompare, CExpr::Ne},
            {u"lt", false, CExpr::ValueCompare, CExpr::Lt},    {u"le", false, CExpr::ValueCompare, CExpr::Le},
            {u"gt", false, CExpr::ValueCompare, CExpr::Gt},    {u"ge", false, CExpr::ValueCompare, CExpr::Ge},
        };
        const CToken& t = Peek();
        if (t.Is(u"<<") || t.Is(u">>") || t.IsName(u"is"))
            Fail(u"node comparisons are not supported");
        for (const auto& c : comparisons) {
            if (c.symbol ? t.Is(c.text) : t.IsName(c.text)) {
                index++;
                return Binary(c.kind, std::move(left), ParseRange(), c.op);
            }
        }
        return left;
    }

    // Like a comparison, a range takes a single "to". Additions bind tighter, so "1 to 2 + 3" runs
    // from 1 to 5.
    PExpr ParseRange()
    {
        PExpr left = ParseAdditive();
        if (Peek().IsName(u"to")) {
            index++;
            return Binary(CExpr::Range, std::move(left), ParseAdditive());
        }
        return left;
    }

    // Folding into left makes the operators left-associative: "10 - 2 - 3" is (10 - 2) - 3, which
    // is 5 and not 11.
    PExpr ParseAdditive()
    {
        PExpr left = ParseMultiplicative();
        for (;;) {
            if (Accept(u"+"))
                left = Binary(CExpr::Arithmetic, std::move(left), ParseMultiplicative(), CExpr::Add);
            else if (Accept(u"-"))
                left = Binary(CExpr::Arithmetic, std::move(left), ParseMultiplicative(), CExpr::Sub);
            else
                return left;
        }
    }

    // A "*" seen here follows a finished operand and so means multiplication; at the start of an
    // operand ParseStep takes the same token as a wildcard. "* * *" is thus the product of two
    // wildcard steps.
    PExpr ParseMultiplicative()
    {
        PExpr left = ParseUnion();
        for (;;) {
            CExpr::TOperator op;
            const CToken& t = Peek();
            if (t.Is(u"*"))
                op = CExpr::Mul;
            else if (t.IsName(u"div"))
                op = CExpr::Div;
            else if (t.IsName(u"idiv"))
                op = CExpr::IDiv;
            else if (t.IsName(u"mod"))
                op = CExpr::Mod;
            else
                return left;
            index++;
            left = Binary(CExpr::Arithmetic, std::move(left), ParseUnion(), op);
        }
    }

    // Both spellings produce the same node. "intersect" and "except" bind tighter: "a | b except
    // c" is Union(a, Except(b, c)).
    PExpr ParseUnion()
    {
        PExpr left = ParseIntersectExcept();
        while (Peek().Is(u"|") || Peek().IsName(u"union")) {
            index++;
            left = Binary(CExpr::Union, std::move(left), ParseIntersectExcept());
        }
        return left;
    }

    PExpr ParseIntersectExcept()
    {
        PExpr left = ParseInstanceOf();
        for (;;) {
            if (Peek().IsName(u"intersect")) {
                index++;
                left = Binary(CExpr::Intersect, std::move(left), ParseInstanceOf());
            } else if (Peek().IsName(u"except")) {
                index++;
                left = Binary(CExpr::Except, std::move(left), ParseInstanceOf());
            } else
                return left;
        }
    }

    PExpr ParseInstanceOf()
    {
        PExpr expr = ParseCastable();
        // Both words must match, so that the first one alone is not mistaken for the operator.
        if ((Peek().IsName(u"instance") && Peek(1).IsName(u"of")) || (Peek().IsName(u"treat") && Peek(1).IsName(u"as")))
            Fail(u"'" + Peek().text + u"' expressions are not supported");
        return expr;
    }

    // Sits one level above ParseCast, so a cast may be the operand: "a cast as xs:string castable
    // as xs:integer" tests the result of the cast.
    PExpr ParseCastable()
    {
        PExpr expr = ParseCast();
        if (Peek().IsName(u"castable") && Peek(1).IsName(u"as")) {
            index += 2;
            PExpr e = std::make_unique<CExpr>(CExpr::Castable);
            e->operands.push_back(std::move(expr));
            ParseSingleType(*e);
            Grown(*e);
            return e;
        }
        return expr;
    }

    // A cast binds tighter than arithmetic but looser than a sign: "1 + 2 cast as xs:string" casts
    // just the 2, while "-2 cast as xs:string" casts the negated value.
    PExpr ParseCast()
    {
        PExpr expr = ParseUnary();
        if (Peek().IsName(u"cast") && Peek(1).IsName(u"as")) {
            index += 2;
            PExpr e = std::make_unique<CExpr>(CExpr::Cast);
            e->operands.push_back(std::move(expr));
            ParseSingleType(*e);
            Grown(*e);
            return e;
        }
        return expr;
    }

    void ParseSingleType(CExpr& e)
    {
        if (Peek().kind != CToken::Name)
            Fail(u"expected an atomic type name");
        SetAtomicType(e, Next().text);
        // The question mark follows the type name, so it can be read only once the name has been
        // consumed.
        e.allowEmpty = Accept(u"?");
    }

    // Resolves an atomic type name of the XML Schema namespace into the expression.
    void SetAtomicType(CExpr& e, const std::u16string& qname)
    {
        std::u16string uri, local;
        // No default namespace is given, so a plain "integer" resolves to no namespace and is
        // refused below; "xs:integer" is needed.
        ResolveQName(qname, uri, local, nullptr);
        if (uri == SchemaNamespace) {
            for (const CTypeInfo& t : typeTable) {
                if (local == t.name) {
                    e.castType = t.type;
                    e.bounded = t.bounded;
                    e.minValue = t.minValue;
                    e.maxValue = t.maxValue;
                    return;
                }
            }
        }
        // Reached both for names outside the schema namespace and for schema types without a row
        // in the table, such as "xs:date".
        Fail(u"unknown or unsupported atomic type " + qname, "XPST0051");
    }

    // Collects a run of signs in a loop, so "- - - 1" costs one Negate node and no recursion. With
    // three minus signs it gets Sub. An operand without a sign is returned unwrapped.
    PExpr ParseUnary()
    {
        int minus = 0;
        bool any = false;
        for (;;) {
            if (Accept(u"-")) {
                minus++;
                any = true;
            } else if (Accept(u"+"))
                any = true;
            else
                break;
        }
        PExpr operand = ParsePath();
        if (!any)
            return operand;
        PExpr e = std::make_unique<CExpr>(CExpr::Negate);
        e->op = (minus % 2) ? CExpr::Sub : CExpr::Add;  // an even number of minus signs only atomizes
        e->operands.push_back(std::move(operand));
        Grown(*e);
        return e;
    }

    // Decides whether a leading "/" stands alone. Any Name counts as a step, even one spelled like
    // an operator, so "/ or a" reads "or" as a child of the root; "(/) or a" gives the other
    // meaning. "$" is included so that the message about variables is reached.
    bool StartsRelativePath() const
    {
        const CToken& t = Peek();
        switch (t.kind) {
        case CToken::Name:
        case CToken::PrefixWildcard:
        case CToken::LocalWildcard:
        case CToken::Integer:
        case CToken::Decimal:
        case CToken::Double:
        case CToken::String:
            return true;
        case CToken::Symbol:
            return t.Is(u"*") || t.Is(u"@") || t.Is(u".") || t.Is(u"..") || t.Is(u"(") || t.Is(u"$");
        default:
            return false;
        }
    }

    static PExpr DescendantOrSelfStep()
    {
        PExpr step = std::make_unique<CExpr>(CExpr::Step);
        step->axis = TAxis::DescendantOrSelf;
        step->test.kind = CNodeTest::AnyKind;
        return step;
    }

    // Only "/" may stand alone; after "//" a step is required, so a bare "//" fails with an
    // unexpected end. A path without a leading slash passes null and gets no Root node.
    PExpr ParsePath()
    {
        if (Accept(u"/")) {
            PExpr root = std::make_unique<CExpr>(CExpr::Root);
            if (!StartsRelativePath())
                return root;
            return ParseRelativePath(std::move(root));
        }
        if (Accept(u"//")) {
            // "//" abbreviates "/descendant-or-self::node()/": the path goes on like any other.
            return ParseRelativePath(Binary(CExpr::Path, std::make_unique<CExpr>(CExpr::Root), DescendantOrSelfStep()));
        }
        return ParseRelativePath(nullptr);
    }

    // Builds the path leaning to the left: "a/b/c" becomes Path(Path(a, b), c). A single relative
    // step is returned as it is, without a Path.
    PExpr ParseRelativePath(PExpr left)
    {
        PExpr expr = left ? Binary(CExpr::Path, std::move(left), ParseStep()) : ParseStep();
        for (;;) {
            if (Accept(u"/"))
                expr = Binary(CExpr::Path, std::move(expr), ParseStep());
            else if (Accept(u"//")) {
                // Adds two Path nodes, so each "//" costs two levels of height. In "a//b[1]" the
                // predicate belongs to the step "b" and is not applied to the path as a whole.
                expr = Binary(CExpr::Path, std::move(expr), DescendantOrSelfStep());
                expr = Binary(CExpr::Path, std::move(expr), ParseStep());
            } else
                return expr;
        }
    }

    // Leaves axis untouched when the name is unknown.
    static bool AxisOf(const std::u16string& name, TAxis& axis)
    {
        static const struct {
            const char16_t* name;
            TAxis axis;
        } axes[] = {{u"child", TAxis::Child},
                    {u"descendant", TAxis::Descendant},
                    {u"attribute", TAxis::Attribute},
                    {u"self", TAxis::Self},
                    {u"descendant-or-self", TAxis::DescendantOrSelf},
                    {u"following-sibling", TAxis::FollowingSibling},
                    {u"following", TAxis::Following},
                    {u"parent", TAxis::Parent},
                    {u"ancestor", TAxis::Ancestor},
                    {u"preceding-sibling", TAxis::PrecedingSibling},
                    {u"preceding", TAxis::Preceding},
                    {u"ancestor-or-self", TAxis::AncestorOrSelf}};
        for (const auto& a : axes) {
            if (name == a.name) {
                axis = a.axis;
                return true;
            }
        }
        return false;
    }

    // Tells the forms of a step apart by one or two tokens, and the order of the tests matters:
    // the axis test must come before the name test, or "child::a" would be taken as an element
    // named "child". What fits no form is handed to ParsePrimary.
    PExpr ParseStep()
    {
        const CToken& t = Peek();
        PExpr step;
        if (t.Is(u"..")) {
            index++;
            step = std::make_unique<CExpr>(CExpr::Step);
            step->axis = TAxis::Parent;
            step->test.kind = CNodeTest::AnyKind;
            // Returning early skips the predicate loop, so a bracket is rejected here with its own
            // message. The step has no children and keeps its initial height.
            if (Peek().Is(u"["))
                Fail(u"a predicate cannot follow '..'");
            return step;
        }
        if (t.Is(u"@")) {
            index++;
            step = std::make_unique<CExpr>(CExpr::Step);
            step->axis = TAxis::Attribute;
            ParseNodeTest(*step);
        } else if (t.kind == CToken::Name && Peek(1).Is(u"::")) {
            step = std::make_unique<CExpr>(CExpr::Step);
            if (t.text == u"namespace")
                Fail(u"the namespace axis is not supported", "XPST0010");
            if (!AxisOf(t.text, step->axis))
                Fail(u"unknown axis " + t.text);
            // Skips the axis name and the "::", both confirmed by the condition above.
            index += 2;
            ParseNodeTest(*step);
        } else if ((t.kind == CToken::Name && !(Peek(1).Is(u"(") && !IsKindTestName(t.text))) ||
                   t.kind == CToken::PrefixWildcard || t.kind == CToken::LocalWildcard || t.Is(u"*")) {
            // A name followed by "(" gets here only if it is a kind test: "text()" is a step,
            // "count(" goes to ParsePrimary, and "text" without parentheses is an element name.
            step = std::make_unique<CExpr>(CExpr::Step);
            step->axis = TAxis::Child;
            ParseNodeTest(*step);
            // Attributes are not children, so the kind test has to change the axis:
            // "a/attribute(id)" selects the same as "a/@id".
            if (step->test.kind == CNodeTest::Attribute)
                step->axis = TAxis::Attribute;
        } else {
            PExpr primary = ParsePrimary();
            if (!Peek().Is(u"["))
                return primary;
            // Wraps a primary only when a predicate follows. This is the difference between
            // "(//a)[1]", which filters the whole result, and "//a[1]", where the predicate
            // belongs to the step.
            step = std::make_unique<CExpr>(CExpr::Filter);
            step->operands.push_back(std::move(primary));
        }
        while (Accept(u"[")) {
            // Predicates are kept in source order, so "a[x][2]" and "a[2][x]" compile differently.
            // Going through ParseExpr makes each bracket count towards the nesting limit.
            step->predicates.push_back(ParseExpr());
            Expect(u"]");
        }
        // Must come after the loop, so that the height covers the predicates too.
        Grown(*step);
        return step;
    }

    void ParseNodeTest(CExpr& step)
    {
        CNodeTest& test = step.test;
        const CToken t = Next();
        if (t.Is(u"*")) {
            // The kind stays Name, its default: a wildcard is a name test with both parts open,
            // not the same as node().
            test.anyNamespace = test.anyLocalName = true;
            return;
        }
        if (t.kind == CToken::PrefixWildcard) {
            // Prefixes are resolved while compiling and the URI is copied into the test, so an
            // unbound prefix fails even if the step would never be evaluated.
            test.namespaceUri = ResolvePrefix(t.text);
            test.anyLocalName = true;
            return;
        }
        if (t.kind == CToken::LocalWildcard) {
            test.anyNamespace = true;
            test.localName = t.text;
            return;
        }
        if (t.kind != CToken::Name)
            Fail(u"expected a node test");
        // Without the parenthesis, names such as "text" or "comment" fall through to the ordinary
        // name test.
        if (Peek().Is(u"(") && IsKindTestName(t.text)) {
            index++;
            ParseKindTest(t.text, test);
            return;
        }
        // An unprefixed name means no namespace: both wildcard flags stay false and namespaceUri
        // is empty.
        ResolveQName(t.text, test.namespaceUri, test.localName, nullptr);
    }

    // Expects the opening parenthesis to be consumed already and consumes the closing one itself.
    void ParseKindTest(const std::u16string& name, CNodeTest& test)
    {
        if (name == u"node")
            test.kind = CNodeTest::AnyKind;
        else if (name == u"text")
            test.kind = CNodeTest::Text;
        else if (name == u"comment")
            test.kind = CNodeTest::Comment;
        else if (name == u"processing-instruction") {
            test.kind = CNodeTest::ProcessingInstruction;
            // The target may be written as a name or as a string. hasTarget keeps "no target
            // given" distinct from an empty string.
            if (Peek().kind == CToken::Name || Peek().kind == CToken::String) {
                test.hasTarget = true;
                test.target = Next().text;
            }
        } else if (name == u"element" || name == u"attribute") {
            test.kind = name == u"element" ? CNodeTest::Element : CNodeTest::Attribute;
            // Starts from the wildcard and narrows it when a name follows, so "element()" and
            // "element(*)" give the same test.
            test.anyNamespace = test.anyLocalName = true;
            if (Peek().kind == CToken::Name) {
                test.anyNamespace = test.anyLocalName = false;
                ResolveQName(Next().text, test.namespaceUri, test.localName, nullptr);
            } else {
                Accept(u"*");
            }
            if (Peek().Is(u","))
                Fail(u"type annotations in kind tests are not supported");
        } else if (name == u"document-node") {
            test.kind = CNodeTest::Document;
            if (!Peek().Is(u")"))
                Fail(u"document-node() with an element test is not supported");
        } else
            Fail(name + u"() is not supported here");
        Expect(u")");
    }

    // Peeks at its token and consumes it only in the branch that uses it, so Unexpected at the end
    // still points at the offending token.
    PExpr ParsePrimary()
    {
        const CToken t = Peek();
        switch (t.kind) {
        case CToken::String: {
            index++;
            PExpr e = std::make_unique<CExpr>(CExpr::Literal);
            e->literal = CAtomic::String(t.text);
            return e;
        }
        case CToken::Integer:
        case CToken::Decimal:
        case CToken::Double: {
            index++;
            PExpr e = std::make_unique<CExpr>(CExpr::Literal);
            const CAtomic text = CAtomic::String(t.text);
            // Literals use the same conversion as casts, so "1.5" and a cast of that text to
            // xs:decimal agree, and a failing conversion raises its error while compiling. The
            // sign is not part of the literal: "-5" arrives here as 5.
            e->literal = CastAtomic(text, t.kind == CToken::Integer   ? TAtomicType::Integer
                                          : t.kind == CToken::Decimal ? TAtomicType::Decimal
                                                                      : TAtomicType::Double);
            return e;
        }
        case CToken::Name:
            if (Peek(1).Is(u"("))
                return ParseFunctionCall();
            break;
        case CToken::Symbol:
            if (t.Is(u"(")) {
                index++;
                // "()" is the empty sequence, a Sequence node without operands.
                if (Accept(u")"))
                    return std::make_unique<CExpr>(CExpr::Sequence);
                PExpr inner = ParseExpr();
                Expect(u")");
                // Parentheses leave no node behind; grouping shows only in the shape of the tree.
                // They count towards nesting but not towards height.
                return inner;
            }
            if (t.Is(u".")) {
                index++;
                return std::make_unique<CExpr>(CExpr::ContextItem);
            }
            if (t.Is(u"$"))
                Fail(u"variables are not supported", "XPST0008");
            break;
        default:
            break;
        }
        Unexpected();
    }

    PExpr ParseFunctionCall()
    {
        const CToken name = Next();
        Expect(u"(");
        std::vector<PExpr> args;
        if (!Accept(u")")) {
            // Arguments are single expressions because the comma separates them: "count(1, 2)" has
            // two and fails, while "count((1, 2))" passes one sequence.
            do
                args.push_back(ParseExprSingle());
            while (Accept(u","));
            Expect(u")");
        }
        std::u16string uri, local;
        // The default namespace makes "count" and "fn:count" the same function. Names are resolved
        // after the arguments are parsed, so an error inside an argument is reported first.
        ResolveQName(name.text, uri, local, FunctionNamespace);
        const int count = static_cast<int>(args.size());
        if (uri == SchemaNamespace) {
            PExpr e = std::make_unique<CExpr>(CExpr::Cast);
            // A constructor function compiles to the same node as a cast: "xs:integer(x)" equals
            // "x cast as xs:integer?". The type is resolved before the arguments are counted, so
            // an unknown type is reported as such whatever the count.
            SetAtomicType(*e, name.text);
            if (count != 1)
                Fail(u"the constructor function " + name.text + u" takes one argument", "XPST0017");
            e->allowEmpty = true;
            e->operands.push_back(std::move(args[0]));
            Grown(*e);
            return e;
        }
        if (uri == FunctionNamespace) {
            for (const CFunctionInfo& f : functionTable) {
                if (local != f.name)
                    continue;
                if (count < f.minArgs || (f.maxArgs >= 0 && count > f.maxArgs))
                    Fail(u"wrong number of arguments for " + name.text + u"()", "XPST0017");
                PExpr e = std::make_unique<CExpr>(CExpr::Call);
                e->function = f.function;
                // Moves the arguments into the node, which is possible because the count was taken
                // beforehand and the loop ends here.
                e->operands = std::move(args);
                Grown(*e);
                return e;
            }
        }
        // Also reached for a prefix bound to a namespace other than the two handled above.
        Fail(u"unknown function " + name.text + u"()", "XPST0017");
    }

    // The order sets the priority: "xml" cannot be rebound, the caller's bindings come next, and
    // "xs" and "fn" are fallbacks that a caller may bind to something else.
    const XMLCh* ResolvePrefixOrNull(const std::u16string& prefix) const
    {
        if (prefix == u"xml")
            return XmlNamespace;
        if (const XMLCh* uri = namespaces.Lookup(prefix))
            return uri;
        if (prefix == u"xs")
            return SchemaNamespace;
        if (prefix == u"fn")
            return FunctionNamespace;
        return nullptr;
    }

    std::u16string ResolvePrefix(const std::u16string& prefix)
    {
        const XMLCh* uri = ResolvePrefixOrNull(prefix);
        if (!uri)
            Fail(u"the prefix " + prefix + u" is not bound to a namespace", "XPST0081");
        // Copies the text into a string at once, so the pointer from the lookup is not kept.
        return uri;
    }

    // Splits a QName and resolves its prefix; an unprefixed name takes the default namespace (none
    // for element and attribute names).
    void ResolveQName(const std::u16string& qname, std::u16string& uri, std::u16string& local, const char16_t* defaultUri)
    {
        // The lexer puts at most one colon into a name, so the first one is the separator: "p:a"
        // splits into "p" and "a". The name must not be the same string as uri, since it is read
        // again after uri has been assigned.
        const size_t colon = qname.find(u':');
        if (colon == std::u16string::npos) {
            uri = defaultUri ? defaultUri : u"";
            local = qname;
            return;
        }
        uri = ResolvePrefix(qname.substr(0, colon));
        local = qname.substr(colon + 1);
    }

    // Bounds the recursion of the parser itself, where each level runs through the full chain of
    // grammar functions.
    static constexpr int MaxNesting = 128;
    // Covers what nesting does not see: a long chain such as "a/b/c/..." is parsed in a loop but
    // yields a tree as deep as it is long.
    static constexpr int MaxHeight = 512;

    std::vector<CToken> tokens;
    // Stays below tokens.size(): it steps only over tokens already recognised as symbols or names,
    // never over End.
    size_t index = 0;
    int nesting = 0;
    const INamespaceLookup& namespaces;
};

}  // namespace

// The tree owns copies of the names, URIs and literals, so neither argument is needed once this
// returns. The result is never null; errors are thrown, and the partly built nodes are then
// released by their owners.
std::unique_ptr<CExpr> CompileExpression(const std::u16string& text, const INamespaceLookup& namespaces)
{
    return CParser(text, namespaces).Parse();
}

}  // namespace XPath2
