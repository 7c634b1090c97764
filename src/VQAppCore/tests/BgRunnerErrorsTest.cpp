// The background executor's errors reach the main log in one line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BgRunner/BgRunnerBase.h"
#include "PObj/PortLayer.h"
#include "PObjTesting.h"
#include "Toolset/Diagnostics/ApplicationDebug.h"
#include "Toolset/Diagnostics/LogInterface.h"
#include "VQAppCore/PelmApp.h"

namespace BgRunnerErrorsTests {
namespace {

// Checks that errors stored by the background executor reach the main log as one joined line.
// CStoredErrors is registered as the error store, CErrorsLog takes the place of the application's
// log, and CPelmApp links them when it is told of a new error message. The log, the command line
// and the environment are changed before the application object exists, and the log and command
// line are put back after it is gone.
class CErrorsLog : public DebugTools::ILog {
public:
    void AddRecord(const PObj::CUnicodeString& text) override
    {
        records += PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
    }
    std::string records;
};

// Hands out the stored errors once, as the executor's store does.
class CStoredErrors : public IBgRunnerErrorsStorage {
public:
    // The list is static because the store is registered as a class, which leaves the test no
    // instance to fill.
    static std::vector<std::wstring>& Errors()
    {
        static std::vector<std::wstring> errors;
        return errors;
    }
    void GetErrors(PObj::CArray<PObj::CUnicodeString>& errors) override
    {
        for (const std::wstring& error : Errors())
            errors.Add(PObj::CUnicodeString(error.c_str()));
        Errors().clear();
    }
};

TEST(BgRunnerErrors, TheStoredErrorsGoToTheMainLogInOneLine)
{
    // The application object's shut-down saves statistics: into a private folder of the test.
    char pattern[] = "/tmp/pelm-bgerrors-XXXXXX";
    // mkdtemp writes the final name over the X characters, so the pattern must be a writable
    // array.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    setenv("HOME", folder.c_str(), 1);
    PObj::CClassRegistrar<CStoredErrors> storage(BgRunnerErrorsStorageClassName);
    PObj::CPtr<CErrorsLog> log(new CErrorsLog());
    PObj::CPtr<DebugTools::ILog> previous = DebugTools::GetAppDebug()->SetLog(log, PObj::CUnicodeString());
    const std::wstring line = GetCommandLineW();
    SetCommandLineW(L"Pelmark");
    {
        // The block ends the application's life while the private folder and the replaced log are
        // still in place, since its shutdown uses them.
        CPelmApp application;
        application.OnBgRunnerNewErrorMessage(0, 0);
        EXPECT_EQ(log->records.find("Background Executor errors"), std::string::npos) << "nothing stored: no line";
        CStoredErrors::Errors() = {L"worker 2 stopped", L"task 7 failed"};
        application.OnBgRunnerNewErrorMessage(5, 77);
        // Two stored errors become "worker 2 stopped, task 7 failed" after the prefix, closed by a
        // single line break.
        const std::string expected = "Background Executor errors: worker 2 stopped" +
                                     std::string(", ") + "task 7 failed\r\n";
        // A search is used because the log may hold other records as well.
        EXPECT_NE(log->records.find(expected), std::string::npos) << log->records;
    }
    SetCommandLineW(line.c_str());
    DebugTools::GetAppDebug()->SetLog(previous, PObj::CUnicodeString());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace BgRunnerErrorsTests
