// Helpers the operations share.
#include "OperationTools.h"

#include "PObj/Environment.h"
#include "Toolset/Diagnostics/DebugTimersSnapshot.h"
#include "Toolset/Xml/XmlTools.h"

namespace TA {
namespace OperationTools {

namespace {

const PObj::CError ERR_TA_UNSAFE_FILE_NAME =
    RegisteredError(L"ERR_TA_UNSAFE_FILE_NAME",
                    L"\"%0\" is not a plain file name: a name from a scenario may not lead out of its folder.");

}  // namespace

// The text is registered before the constant is built from the same id, so the constant never
// exists without its text.
PObj::CError RegisteredError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

PObj::CMessage RegisteredMessage(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CMessage(id);
}

// One parameter is passed, so a text that also holds %1 has no value for it here.
PObj::CUnicodeString MessageWith(const PObj::CMessage& message, const PObj::CUnicodeString& parameter)
{
    return message.Format(&parameter, 1);
}

bool CheckModalStep(int step, IExecuteContext* context, const char* sourcePath, int line)
{
    if (step != 0 || !context) {
        PObj::GenerateInternalError(0, sourcePath, line);
        return false;
    }
    return true;
}

void ReportDebugTimers(IExecuteContext* context, const CBatchOperationTimers& timers)
{
    XERCES_CPP_NAMESPACE::DOMElement* root = context->GetReportRoot();
    // A context without a report element makes this a no-op, so callers need not test for a report
    // first.
    if (!root)
        return;
    CDebugTimersSnapshot snapshot;
    for (int i = 0; i < timers.Names.Size(); i++) {
        CDebugTimersSnapshot::CTimerInfo& timer = snapshot.GetTimer(L"Engine", timers.Names[i]);
        // The two lists may differ in length: with three names and two times, the third timer gets
        // 0.0 seconds but still one hit.
        timer.time += i < timers.Seconds.Size() ? timers.Seconds[i] : 0.0;
        timer.hits++;
    }
    snapshot.DumpDebugTimers(XML::CXmlElement(root));
}

// Wraps the single timer in lists of one entry, so both overloads write the same form of report.
void ReportDebugTimers(IExecuteContext* context, const wchar_t* name, double seconds)
{
    CBatchOperationTimers timers;
    timers.Names.Add(PObj::CUnicodeString(name));
    timers.Seconds.Add(seconds);
    ReportDebugTimers(context, timers);
}

PObj::CUnicodeString Expand(const PObj::CUnicodeString& path)
{
    return PObj::ExpandEnvironmentStringsW(path);
}

void CheckPlainFileName(const PObj::CUnicodeString& name)
{
    // The dot names are refused as whole names, so "report..txt" passes while ".." does not.
    bool plain = name != L"." && name != L"..";
    // The loop stops at the first forbidden character: "a/b" ends it at index 1. Both slashes are
    // tested whatever the platform, so a scenario gets the same answer everywhere.
    for (int i = 0; plain && i < name.Length(); i++)
        plain = name[i] != L'/' && name[i] != L'\\' && name[i] != 0;
    PObj::check(plain, ERR_TA_UNSAFE_FILE_NAME, name);
}

}  // namespace OperationTools
}  // namespace TA
