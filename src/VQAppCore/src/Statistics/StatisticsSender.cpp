// Sending the usage-statistics report, the statistics endpoint and the sending self-check.
#include "VQAppCore/StatisticsSender.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cwctype>
#include <cstdlib>
#include <string>
#include <thread>

#include "PObj/ApplicationFolders.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/Setup.h"
#include "Toolset/Diagnostics/Log.h"
#include "Toolset/Reports/TestExecutor.h"
#include "Toolset/Tools/Base64Coder.h"
#include "Toolset/Web/InternetLinkTools.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PelmApp.h"
#include "VQAppCore/PelmLinks.h"
#include "VQAppCore/ShellSettings.h"
#include "VQAppCore/ShellStatistic.h"

namespace {

const wchar_t* const logLineEnd = L"\r\n";

// The members of the application's settings store; without an application or store nothing is
// allowed.
class CShellSettingsSenderSettings : public IStatisticsSenderSettings {
public:
    bool IsSendingAllowed() const override
    {
        CShellSettings* store = find();
        return store != nullptr && store->UserSendStatistics;
    }
    PObj::CTime GetLastSendingTime() const override
    {
        CShellSettings* store = find();
        return store != nullptr ? store->LastSendStatisticsEvent : PObj::CTime();
    }
    void SetLastSendingTime(const PObj::CTime& time) override
    {
        if (CShellSettings* store = find())
            store->LastSendStatisticsEvent = time;
    }

private:
    static CShellSettings* find()
    {
        if (!HasPelmApp() || !GetPelmApp()->HasShellSettings())
            return nullptr;
        return GetPelmApp()->GetShellSettings();
    }
};

IStatisticsSenderSettings* applicationSettings()
{
    static CShellSettingsSenderSettings settings;
    return &settings;
}

// Writes the bytes to the file through a private temporary file in its folder that replaces it.
// Failures are ignored.
void writeAtomically(const PObj::CUnicodeString& path, const void* bytes, size_t size)
{
    const PObj::CString target = path.CreateString(PObj::CP_UTF8);
    std::string pattern = std::string(target.Ptr()) + ".XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return;
    const char* data = static_cast<const char*>(bytes);
    size_t written = 0;
    while (written < size) {
        ssize_t n = ::write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool ok = written == size && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || ::rename(pattern.c_str(), target.Ptr()) != 0)
        ::unlink(pattern.c_str());
}

// A leading tilde stands for the home folder.
PObj::CUnicodeString expandHome(const PObj::CUnicodeString& path)
{
    if (path.IsEmpty() || path[0] != L'~')
        return path;
    PObj::CUnicodeString home = PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_Home, false);
    PObj::CUnicodeString rest = path.Mid(1);
    while (!rest.IsEmpty() && rest[0] == L'/')
        rest = rest.Mid(1);
    return PObj::FileSystem::Merge(home, rest);
}

// The self-check as a registered unit test.
class CStatisticsSenderTestImpl : public IUnitTest {
public:
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement*, TMode) override {}
    void Run(IUnitTestCallback*, XERCES_CPP_NAMESPACE::DOMElement*) override { CStatisticsSender::TestStatistics(); }
};
PObj::CClassRegistrar<CStatisticsSenderTestImpl> testRegistrar(L"Pelmark.CStatisticsSender.TestStatistics");

}  // namespace

// --- the endpoint --------------------------------------------------------------------------------

namespace PelmLinks {

bool IsWebAddress(const PObj::CUnicodeString& url)
{
    std::wstring text = url.Ptr();
    size_t hostStart = 0;
    auto startsWith = [&](const wchar_t* prefix) {
        const std::wstring p = prefix;
        if (text.size() < p.size())
            return false;
        for (size_t i = 0; i < p.size(); i++)
            if (std::towlower(static_cast<wint_t>(text[i])) != static_cast<wint_t>(p[i]))
                return false;
        hostStart = p.size();
        return true;
    };
    if (!startsWith(L"http://") && !startsWith(L"https://"))
        return false;
    if (hostStart >= text.size() || text[hostStart] == L'/' || text[hostStart] == L'?' || text[hostStart] == L'#')
        return false;
    for (wchar_t c : text)
        if (c <= L' ' || c == 0x7F)
            return false;
    return true;
}

PObj::CUnicodeString GetSendStatisticsURL()
{
    PObj::CSetup<PObj::CUnicodeString> endpoint(L"WebLinks", L"StatisticsServiceUrl", PObj::CUnicodeString(),
                                               PObj::ST_Machine);
    const PObj::CUnicodeString url = endpoint.Get();
    return IsWebAddress(url) ? url : PObj::CUnicodeString();
}

void OpenLink(TPelmURL)
{
    // Opening the suite's web pages from the application core is not offered on this platform.
    POBJ_INTERNAL_ERROR();
}

}  // namespace PelmLinks

// --- the sender ----------------------------------------------------------------------------------

CStatisticsSender::CStatisticsSender() : settings(applicationSettings()) {}

CStatisticsSender::CStatisticsSender(IStatisticsSenderSettings* settings) : settings(settings) {}

CStatisticsSender::~CStatisticsSender()
{
    if (requestSender == nullptr)
        return;
    try {
        waitForRequestStart();
        checkResults();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

bool CStatisticsSender::IsDue(const PObj::CTime& lastSending, const PObj::CTime& now, int intervalDays)
{
    const int interval = intervalDays < 30 ? intervalDays : 30;
    const int64_t days = (now - lastSending).GetDays();
    return days - interval >= 0;
}

void CStatisticsSender::TrySendStatistics()
{
    if (!settings->IsSendingAllowed())
        return;
    const PObj::CTime now = PObj::CTime::GetCurrentTime();
    if (!IsDue(settings->GetLastSendingTime(), now, CPelmDebugSupport::GetInstance().GetStatisticSentInterval()))
        return;
    // Without an endpoint nothing is sent, nothing is reset and the last sending time stays.
    const PObj::CUnicodeString url = PelmLinks::GetSendStatisticsURL();
    if (url.IsEmpty())
        return;
    // Stored before sending: a failed send is not repeated before the next interval.
    settings->SetLastSendingTime(now);
    doSend(url);
}

void CStatisticsSender::doSend(const PObj::CUnicodeString& url)
{
    CShellStatistic& statistic = *GetShellStatistic();
    sendReport(url, statistic.GenerateXML(false));
    // A new period starts whatever becomes of the request.
    statistic.ResetData();
}

void CStatisticsSender::sendReport(const PObj::CUnicodeString& url, const PObj::CUnicodeString& report)
{
    if (requestSender != nullptr)
        POBJ_INTERNAL_ERROR();
    PObj::CPtr<PObj::IObject> created = PObj::DoCreateObject(L"PelmUI.HttpOutprocRequestSender");
    IHttpOutprocRequestSender* sender = dynamic_cast<IHttpOutprocRequestSender*>(created.Ptr());
    if (sender == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    requestSender = sender;
    PObj::CArray<unsigned char> body;
    makeBody(report, body);
    requestSender->PostStatisticsRequest(url, body);
    dropToFile(report, body);
}

void CStatisticsSender::makeBody(const PObj::CUnicodeString& report, PObj::CArray<unsigned char>& body)
{
    const PObj::CString utf8 = report.CreateString(PObj::CP_UTF8);
    const PObj::CString base64 = PObjExt::EncodeStringAsBase64(utf8);
    body.DeleteAll();
    for (const char c : std::string("XmlData="))
        body.Add(static_cast<unsigned char>(c));
    for (int i = 0; i < base64.Length(); i++)
        body.Add(static_cast<unsigned char>(base64[i]));
}

void CStatisticsSender::dropToFile(const PObj::CUnicodeString& report, const PObj::CArray<unsigned char>& body)
{
    const PObj::CUnicodeString option = CPelmDebugSupport::GetInstance().GetStatisticFileName();
    if (option.IsEmpty() || body.Size() == 0)
        return;
    const PObj::CUnicodeString path = expandHome(option);
    const PObj::CUnicodeString folder = PObj::FileSystem::GetPath(path);
    const PObj::CUnicodeString name = PObj::FileSystem::GetNameExt(path);
    const int dot = name.ReverseFind(L'.');
    const PObj::CUnicodeString base = dot < 0 ? name : name.Left(dot);
    const PObj::CUnicodeString extension = dot < 0 ? PObj::CUnicodeString() : name.Mid(dot);
    writeAtomically(PObj::FileSystem::Merge(folder, base + L"_encoding" + extension), body.GetPtr(),
                    static_cast<size_t>(body.Size()));
    const PObj::CString utf8 = report.CreateString(PObj::CP_UTF8);
    writeAtomically(path, utf8.Ptr(), static_cast<size_t>(utf8.Length()));
}

void CStatisticsSender::waitForRequestStart()
{
    // The request only has to be taken by a worker; its answer is not awaited. A request that no
    // worker takes within the wait is cancelled, so that the exit is not held up.
    const auto start = std::chrono::steady_clock::now();
    while (requestSender->HasPendingRequests()) {
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(ExitWait)) {
            requestSender->Cancel();
            DebugTools::GetLog()(L"StatisticsSender: the request was not taken within %d ms and is cancelled.%s",
                                 static_cast<int>(ExitWait), logLineEnd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(ExitPollInterval));
    }
}

void CStatisticsSender::checkResults()
{
    if (requestSender == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    requestSender->Update();
    if (requestSender->IsCancelledByTimeout())
        DebugTools::GetLog()(L"StatisticsSender: Timeout.%s", logLineEnd);
    const PObj::CUnicodeString error = requestSender->GetErrorText();
    if (!error.IsEmpty())
        DebugTools::GetLog()(L"StatisticsSender: %s.%s", error.Ptr(), logLineEnd);
}

void CStatisticsSender::TestStatistics()
{
    // Only the developer's debug address is used, and only with the counts of a fresh collector:
    // nothing of the user's stored counts leaves the machine and nothing is reset.
    const PObj::CUnicodeString debugUrl = CPelmDebugSupport::GetInstance().GetDebugStatisticsURL();
    if (!PelmLinks::IsWebAddress(debugUrl)) {
        DebugTools::GetLog()(L"StatisticsSender: no debug statistics address, nothing sent.%s", logLineEnd);
        return;
    }
    const PObj::CUnicodeString url = InternetLinkTools::ReplaceURL(PelmLinks::GetSendStatisticsURL(), debugUrl);
    CStatisticsSender sender(applicationSettings());
    CShellStatistic fresh;
    fresh.periodStart = PObj::CTime::GetCurrentTime();
    sender.sendReport(url, fresh.internalGetXML(false));
}

// --- the application object's statistics duties --------------------------------------------------

void CPelmApp::createStatisticsSender()
{
    if (statisticsSender != nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    statisticsSender = new CStatisticsSender();
    statisticsSender->TrySendStatistics();
}

void CPelmApp::releaseStatisticsSender()
{
    // The sender's destructor waits a few seconds for a request in flight and logs its outcome.
    delete statisticsSender;
    statisticsSender = nullptr;
}

void CPelmApp::saveStatistics()
{
    GetShellStatistic()->SaveStatistic();
    GetShellStatistic()->Clean();
}
