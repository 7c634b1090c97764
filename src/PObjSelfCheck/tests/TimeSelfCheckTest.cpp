// The time self-check holds in every time zone: run in zones far east and west of GMT and in one
// with half hours, it breaks no expectation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "PObj/Core.h"
#include "PObj/Object.h"

void testTime();

// The progress texts of the suite's driver go nowhere here.
void SetProgressText(const PObj::CUnicodeString&) {}
void AddProgressMessage(const PObj::CUnicodeString&) {}
void AddProgressMessage(PObj::CException* exception)
{
    exception->Delete();
}

namespace {

void CollectReport(const PObj::CInternalErrorInfo& info, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(std::string(info.sourcePath ? info.sourcePath : "") +
                                                               ", line " + std::to_string(info.line));
}

TEST(TimeSelfCheck, HoldsInEveryTimeZone)
{
    const char* const before = std::getenv("TZ");
    const std::string saved = before ? before : "";
    const PObj::TInternalErrorPolicy policy = PObj::SetInternalErrorPolicy(PObj::IEP_ReportAndReturn);
    PObj::SetInternalErrorEcho(false);
    for (const char* zone : {"UTC", "Pacific/Honolulu", "Pacific/Kiritimati", "Asia/Kolkata"}) {
        setenv("TZ", zone, 1);
        tzset();
        std::vector<std::string> reports;
        PObj::SetInternalErrorObserver(&CollectReport, &reports);
        testTime();
        PObj::SetInternalErrorObserver(nullptr, nullptr);
        EXPECT_TRUE(reports.empty()) << zone << ": " << (reports.empty() ? "" : reports.front());
    }
    PObj::SetInternalErrorPolicy(policy);
    if (before)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace
