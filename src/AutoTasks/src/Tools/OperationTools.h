// Helpers the operations share: message constants with their English texts, the step-0 check of
// modal operations, environment expansion of settings paths and the check of file names that come
// from scenario files.
#pragma once

#include "AutoTasks/Operation.h"
#include "PObj/Object.h"
#include "PObj/Ptr.h"

namespace TA {
namespace OperationTools {

// A message constant whose English text is known before any message library is loaded.
PObj::CError RegisteredError(const wchar_t* id, const wchar_t* text);
PObj::CMessage RegisteredMessage(const wchar_t* id, const wchar_t* text);
// The message's text with %0 replaced.
PObj::CUnicodeString MessageWith(const PObj::CMessage& message, const PObj::CUnicodeString& parameter);

// Step 0 with a context, or an internal error of the operation's source at the line.
bool CheckModalStep(int step, IExecuteContext* context, const char* sourcePath, int line);

// The path with its environment references expanded.
PObj::CUnicodeString Expand(const PObj::CUnicodeString& path);

// A file name joined to a folder must stay inside it: a name holding "/", "\", a NUL, or equal to
// "." or "..", raises ERR_TA_UNSAFE_FILE_NAME with the name. An empty name passes.
void CheckPlainFileName(const PObj::CUnicodeString& name);

// The debug timers that a step spent, under the report root when the context keeps a report: a
// "debugTimers" element with the engine's module and a timer per name (one hit each).
void ReportDebugTimers(IExecuteContext* context, const CBatchOperationTimers& timers);
// The same for one timer: the seconds a step spent in the engine, by the step's steady clock.
void ReportDebugTimers(IExecuteContext* context, const wchar_t* name, double seconds);

// The object registered under the name, as the interface; anything else is an internal error.
template <typename T>
PObj::CPtr<T> CreateAs(const wchar_t* name)
{
    PObj::CPtr<PObj::IObject> object = PObj::DoCreateObject(name);
    T* typed = object ? dynamic_cast<T*>(object.Ptr()) : nullptr;
    if (!typed) {
        PObj::GenerateInternalError(0, "PelmObjects/Inc/Errors", 141);
        return PObj::CPtr<T>();
    }
    return PObj::CPtr<T>(typed);
}

}  // namespace OperationTools
}  // namespace TA
