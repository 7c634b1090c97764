// HTTP requests sent from worker processes of the background executor: the request's options and
// the sender ("PelmUI.HttpOutprocRequestSender").
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

inline constexpr const wchar_t* HttpOutprocRequestSenderClassName = L"PelmUI.HttpOutprocRequestSender";

namespace Internet {
inline constexpr const wchar_t* PostVerb = L"POST";
inline constexpr const wchar_t* XmlAcceptType = L"text/xml";
}  // namespace Internet

// One request; every field is empty after construction. The worker sends a POST of the body to the
// address; the verb, header lines and accept types travel with the request as the caller gave them.
struct CHttpRequestOptions {
    CHttpRequestOptions() = default;
    CHttpRequestOptions(const CHttpRequestOptions& other) { *this = other; }
    CHttpRequestOptions& operator=(const CHttpRequestOptions& other)
    {
        URL = other.URL;
        Verb = other.Verb;
        other.Headers.CopyTo(Headers);
        other.Body.CopyTo(Body);
        other.AcceptTypes.CopyTo(AcceptTypes);
        return *this;
    }

    PObj::CUnicodeString URL;
    PObj::CUnicodeString Verb;
    PObj::CArray<PObj::CUnicodeString> Headers;
    PObj::CArray<unsigned char> Body;
    PObj::CArray<PObj::CUnicodeString> AcceptTypes;
};

class PELM_EXPORT IHttpOutprocRequestSender : public virtual PObj::IObject {
public:
    // Time allowed for the outstanding requests; 0 allows any time. When it runs out, every
    // outstanding request is cancelled and IsCancelledByTimeout becomes true.
    virtual void SetTimeout(unsigned milliseconds) = 0;
    // Starts a worker when none serves the sender and queues the request; answers its id (0, 1, …).
    virtual int SendRequest(const CHttpRequestOptions& options) = 0;
    // Collects finished and failed requests; true once every request sent has come back (the
    // workers are then released).
    virtual bool Update() = 0;
    // Whether a queued request has not been taken by a worker yet.
    virtual bool HasPendingRequests() = 0;
    // The reply of a finished request; an id that did not finish is an internal error.
    virtual void GetDownloadedData(int requestId, PObj::CArray<unsigned char>& bytes) = 0;
    virtual bool IsCancelledByTimeout() = 0;
    // Cancels what is outstanding and releases the workers; true when nothing had to be cancelled.
    virtual bool Cancel() = 0;
    // The error texts of failed requests, newest first, joined by ", "; empty when none.
    virtual PObj::CUnicodeString GetErrorText() = 0;
    ~IHttpOutprocRequestSender() override {}

    // Posts the body to the statistics endpoint.
    int PostStatisticsRequest(const PObj::CUnicodeString& url, const PObj::CArray<unsigned char>& body)
    {
        CHttpRequestOptions options;
        options.URL = url;
        options.Verb = Internet::PostVerb;
        options.Headers.Add(PObj::CUnicodeString(L"Content-Type: text/html; charset=utf-8"));
        options.Body.Add(body);
        options.AcceptTypes.Add(PObj::CUnicodeString(Internet::XmlAcceptType));
        return SendRequest(options);
    }
};
