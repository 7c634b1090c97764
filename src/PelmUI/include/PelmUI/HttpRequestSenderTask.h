// One HTTP request as a background task: created with its options in the application, carried to a
// worker process, executed there and carried back with its result or error.
#pragma once

#include "BgRunner/GenericTask.h"
#include "PelmUI/HttpOutprocRequestSender.h"

inline constexpr const wchar_t* HttpRequestSenderTaskClassName = L"PelmUI.HttpRequestSenderTask";

class PELM_EXPORT CHttpRequestSenderTask : public IGenericTask {
public:
    // The limits of one request: time to connect, time of the whole exchange, size of the reply.
    static constexpr long ConnectSeconds = 10;
    static constexpr long TotalSeconds = 60;
    static constexpr size_t MaxReplyBytes = 16u * 1024u * 1024u;

    CHttpRequestSenderTask();

    TGenericTaskState GetState() const override { return state; }
    // Posts the body to the address and waits for the answer (in the worker). A transport failure or
    // an HTTP status of 400 and above becomes the execute error; the reply becomes the result.
    void Execute(PObj::IObject* context, IGenericTaskCallback* callback) override;
    void RemoveTemporaryData() override {}
    // State, address, verb, header lines, body, accept types, result, execute error, reserved text.
    void Serialize(PObj::CArchive& archive) override;

    // Only before execution.
    void SetParams(const CHttpRequestOptions& options);
    const CHttpRequestOptions& GetParams() const { return options; }
    const PObj::CArray<unsigned char>& GetRequestResult() const { return requestResult; }
    // Only after execution; empty on success.
    PObj::CUnicodeString GetExecuteError() const;

private:
    void post();

    TGenericTaskState state;
    PObj::CUnicodeString reservedText;
    PObj::CUnicodeString executeError;
    CHttpRequestOptions options;
    PObj::CArray<unsigned char> requestResult;
};
