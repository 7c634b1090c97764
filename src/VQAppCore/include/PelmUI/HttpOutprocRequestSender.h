// The view library's out-of-process HTTP request sender ("PelmUI.HttpOutprocRequestSender"), as
// far as the application core asks it.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

// One request; every field is empty after construction.
struct CHttpRequestOptions {
    PObj::CUnicodeString URL;
    PObj::CUnicodeString Verb;
    PObj::CArray<PObj::CUnicodeString> Headers;
    PObj::CArray<unsigned char> Body;
    PObj::CArray<PObj::CUnicodeString> AcceptTypes;
};

class PELM_EXPORT IHttpOutprocRequestSender : public virtual PObj::IObject {
public:
    virtual void SetTimeout(int milliseconds) = 0;
    // Starts the worker processes when needed and queues the request; answers its queue id.
    virtual int SendRequest(const CHttpRequestOptions& options) = 0;
    // Collects finished and failed requests and their error texts.
    virtual void Update() = 0;
    // Whether a queued request has not been taken by a worker yet.
    virtual bool HasPendingRequests() = 0;
    virtual bool GetDownloadedData(int requestId, PObj::CArray<unsigned char>& bytes) = 0;
    virtual bool IsCancelledByTimeout() = 0;
    virtual void Cancel() = 0;
    // The text of the last failure; empty when none.
    virtual PObj::CUnicodeString GetErrorText() = 0;

    // Posts the body to the statistics endpoint as a form ("text/xml" answers accepted).
    int PostStatisticsRequest(const PObj::CUnicodeString& url, const PObj::CArray<unsigned char>& body)
    {
        CHttpRequestOptions options;
        options.URL = url;
        options.Verb = L"POST";
        options.Headers.Add(PObj::CUnicodeString(L"Content-Type: text/html; charset=utf-8"));
        options.Body.Add(body);
        options.AcceptTypes.Add(PObj::CUnicodeString(L"text/xml"));
        return SendRequest(options);
    }
    ~IHttpOutprocRequestSender() override {}
};
