// Sending the usage-statistics report: at start-up, with the user's consent and at most once per
// interval, the report is posted to the statistics endpoint as the form field "XmlData=" with the
// Base64 of its UTF-8 text, and a new statistics period starts. At exit the sender waits a few
// seconds for the request to be taken, then cancels it, and logs what became of it.
#pragma once

#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "PObj/Time.h"
#include "PelmUI/HttpOutprocRequestSender.h"
#include "VQAppCore/VQAppCoreBase.h"

class CShellStatistic;

// What the sender reads and writes of the settings: the user's consent ("UserSendStatistics") and
// the time of the last sending ("LastSendStatisticsEvent").
class IStatisticsSenderSettings {
public:
    virtual bool IsSendingAllowed() const = 0;
    virtual PObj::CTime GetLastSendingTime() const = 0;
    virtual void SetLastSendingTime(const PObj::CTime& time) = 0;

protected:
    ~IStatisticsSenderSettings() = default;
};

class VQAPPCORE_API CStatisticsSender {
public:
    // How long the exit waits for the request to be taken by a worker.
    enum { ExitWait = 3000, ExitPollInterval = 100 };

    // With the settings store of the application.
    CStatisticsSender();
    // With other settings (not owned).
    explicit CStatisticsSender(IStatisticsSenderSettings* settings);
    ~CStatisticsSender();
    CStatisticsSender(const CStatisticsSender&) = delete;
    CStatisticsSender& operator=(const CStatisticsSender&) = delete;

    // Sends when the user allows it, an endpoint is set and the interval has passed.
    void TrySendStatistics();
    // Posts the process's report (stored plus current counts) to the address, then resets the
    // statistics. A second request of one sender is an internal error.
    void doSend(const PObj::CUnicodeString& url);
    // Posts the report of the collector to the address; nothing is reset.
    void sendReport(const PObj::CUnicodeString& url, const PObj::CUnicodeString& report);
    // Diagnosis copies of the report and the body, when the debug option "StatisticFileName" names
    // a file.
    static void dropToFile(const PObj::CUnicodeString& report, const PObj::CArray<unsigned char>& body);
    // "XmlData=" and the Base64 of the report's UTF-8 bytes.
    static void makeBody(const PObj::CUnicodeString& report, PObj::CArray<unsigned char>& body);
    // Whether the report is due: whole days since the last sending, less the interval (the debug
    // option "StatisticSentInterval", at most 30), is not negative.
    static bool IsDue(const PObj::CTime& lastSending, const PObj::CTime& now, int intervalDays);

    // The self-check: a report of a fresh collector to the debug option "StatisticsURL" only.
    static void TestStatistics();

private:
    void waitForRequestStart();
    void checkResults();

    IStatisticsSenderSettings* settings;
    PObj::CPtr<IHttpOutprocRequestSender> requestSender;
};
