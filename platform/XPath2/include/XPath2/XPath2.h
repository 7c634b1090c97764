// An XPath 2 evaluator over the Xerces-C DOM, offered as a DOM implementation under the feature
// "XPath2 3.0". Documents made or parsed by that implementation answer createExpression,
// createNSResolver and evaluate with XPath 2 (see README.md for the language covered).
#pragma once

#include <string>

#include <xercesc/util/XercesDefs.hpp>
#include <xercesc/framework/MemoryManager.hpp>

#define XPATH2_API __attribute__((visibility("default")))

namespace XPath2 {

// The feature text under which DOMImplementationRegistry hands out the XPath 2 implementation.
XPATH2_API extern const XMLCh gXPath2Feature[];

// Brings up Xerces-C (with the given memory manager as its global one, when Xerces-C is not yet
// running) and registers the XPath 2 implementation; Terminate undoes one Initialize. Calls nest.
class XPATH2_API CPlatformUtils {
public:
    static void Initialize(XERCES_CPP_NAMESPACE::MemoryManager* memoryManager = nullptr);
    static void Terminate();
};

// The one exception of the evaluator: a syntax (static) error found while compiling, a type error
// or an evaluation (dynamic) error. Thrown by value.
class XPATH2_API CXPath2Exception {
public:
    enum TKind { SyntaxError, TypeError, EvaluationError };

    CXPath2Exception(TKind kind, const char* code, const std::u16string& message);

    TKind Kind() const { return kind; }
    // The XPath error code, e.g. "XPST0003".
    const char* Code() const { return code; }
    // "[code] text", zero-terminated.
    const XMLCh* getMessage() const { return message.c_str(); }

private:
    TKind kind;
    const char* code;
    std::u16string message;
};

}  // namespace XPath2
