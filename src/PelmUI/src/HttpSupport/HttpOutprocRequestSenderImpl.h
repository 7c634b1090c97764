// The request sender: each request is one task on the queue of a background executor of its own,
// whose workers load this library before their first request.
#pragma once

#include "BgRunner/BgRunner.h"
#include "PelmUI/HttpOutprocRequestSender.h"
#include "PelmUI/HttpRequestSenderTask.h"
#include "Toolset/Cocoa/Timer.h"

class PELM_EXPORT CHttpOutprocRequestSender : public IHttpOutprocRequestSender, public PObjExt::CTimer {
public:
    CHttpOutprocRequestSender();
    ~CHttpOutprocRequestSender() override;

    void SetTimeout(unsigned milliseconds) override;
    int SendRequest(const CHttpRequestOptions& options) override;
    bool Update() override;
    bool HasPendingRequests() override;
    void GetDownloadedData(int requestId, PObj::CArray<unsigned char>& bytes) override;
    bool IsCancelledByTimeout() override { return cancelledByTimeout; }
    bool Cancel() override;
    PObj::CUnicodeString GetErrorText() override;

    virtual bool HasConnection();
    void OnTimer() override;

    // The task every worker of the queue runs first: this library's profile, the library itself
    // and its messages, all from the resources folder.
    static PObj::CPtr<IGenericTask> createLoadPelmUITask();

private:
    void tryStartTimer();
    void createProcesses();
    // Answers true when nothing had to be cancelled.
    bool onStopRequests();
    void releaseProcesses();

    unsigned timeout;
    PObj::CPtr<IBgRunner> executor;
    PObj::CPtr<IGenericTasksQueue> queue;
    int sentCount;
    int answeredCount;
    bool cancelledByTimeout;
    PObj::CArray<PObj::CPtr<CHttpRequestSenderTask>> completedTasks;
    PObj::CArray<int> completedIds;
    PObj::CUnicodeString errorText;
};
