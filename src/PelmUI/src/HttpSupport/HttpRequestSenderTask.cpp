// The HTTP request task: its archive and the request it makes in the worker.
#include "PelmUI/HttpRequestSenderTask.h"

#include <string>

#include "PObj/Archive.h"
#include "PObj/Core.h"
#include "PObj/TextForms.h"
#include "HttpSupport.h"
#include "Toolset/Http/HttpClient.h"

namespace HttpSupport {
// Sends one XML request over HTTP as a task that runs once: the parameters are set, Execute posts
// them, and the reply or an error text then stays in the task. Execute moves the state from not
// started through autonomous to finished, and SetParams, Execute and GetExecuteError check it
// before doing anything. An exception of the object library raised by the request becomes text
// inside Execute, so the caller learns of it through GetExecuteError. Serialize carries parameters
// and outcome alike.
const PObj::CError ERR_PU_HTTP_REQUEST_FAILED(L"ERR_PU_HTTP_REQUEST_FAILED");
}  // namespace HttpSupport

namespace {
const PObj::CError ERR_PU_HTTP_STATUS(L"ERR_PU_HTTP_STATUS");
}  // namespace

CHttpRequestSenderTask::CHttpRequestSenderTask() : state(GTS_NotStarted) {}

void CHttpRequestSenderTask::SetParams(const CHttpRequestOptions& given)
{
    if (state != GTS_NotStarted) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    options = given;
}

PObj::CUnicodeString CHttpRequestSenderTask::GetExecuteError() const
{
    if (state != GTS_Finished) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return executeError;
}

void CHttpRequestSenderTask::Execute(PObj::IObject*, IGenericTaskCallback* callback)
{
    if (state != GTS_NotStarted) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    state = GTS_Autonomous;
    if (callback != nullptr)
        callback->NotifyProcessingBecomeAutonomous(true);
    try {
        post();
    } catch (PObj::CException* e) {
        // The exception is caught by pointer, so it must be deleted here once its text is kept.
        // The state becomes finished on this path too, which is what lets GetExecuteError answer.
        executeError = e->MessageText();
        e->Delete();
    }
    state = GTS_Finished;
}

void CHttpRequestSenderTask::post()
{
    // Every request is a POST of the body as XML; the caller's verb, header lines and accept types
    // travel with the task but are not sent.
    SharedToolset::CHttpRequest request;
    request.Url = HttpSupport::Utf8(options.URL);
    request.Headers.push_back("Content-type: text/xml");
    // The body goes at once, without waiting for a "100 Continue".
    request.Headers.push_back("Expect:");
    request.Body.assign(reinterpret_cast<const char*>(options.Body.GetPtr()), static_cast<size_t>(options.Body.Size()));
    request.ConnectSeconds = ConnectSeconds;
    request.TotalSeconds = TotalSeconds;
    request.MaxResponseBytes = MaxReplyBytes;
    SharedToolset::CHttpResponse response;
    std::string reason;
    if (!SharedToolset::HttpPost(request, response, reason))
        PObj::GenerateCheck(HttpSupport::ERR_PU_HTTP_REQUEST_FAILED, PObj::CUnicodeString(reason.c_str()));
    // A transfer that succeeds can still bring a refusal: status 404 raises the error with the
    // text "404", while 302 would pass and its body be kept.
    if (response.Status >= 400)
        PObj::GenerateCheck(ERR_PU_HTTP_STATUS, PObj::UnicodeStr(static_cast<int>(response.Status)));
    // Reached only after both checks, so a failed request leaves requestResult untouched.
    requestResult.DeleteAll();
    requestResult.SetSize(static_cast<int>(response.Body.size()));
    // The cast to unsigned char keeps bytes from 128 to 255 from turning negative where char is
    // signed.
    for (size_t i = 0; i < response.Body.size(); i++)
        requestResult[static_cast<int>(i)] = static_cast<unsigned char>(response.Body[i]);
}

void CHttpRequestSenderTask::Serialize(PObj::CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteSmallValue(static_cast<int>(state));
        archive << options.URL << options.Verb;
    } else {
        const int value = archive.ReadSmallValue();
        // The number is checked before the cast, so no value outside these three states gets into
        // the task.
        if (value != GTS_NotStarted && value != GTS_Autonomous && value != GTS_Finished)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
        state = static_cast<TGenericTaskState>(value);
        archive >> options.URL >> options.Verb;
    }
    // These calls serve both directions, so their order is the archive's layout and must match the
    // branches around them.
    options.Headers.Serialize(archive);
    options.Body.Serialize(archive);
    options.AcceptTypes.Serialize(archive);
    requestResult.Serialize(archive);
    if (archive.IsStoring())
        archive << executeError << reservedText;
    else
        archive >> executeError >> reservedText;
}

namespace {
PObj::CClassRegistrar<CHttpRequestSenderTask> registrarHttpRequestSenderTask(HttpRequestSenderTaskClassName);
}  // namespace
