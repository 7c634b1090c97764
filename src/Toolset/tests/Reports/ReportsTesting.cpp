/*
 * Gives the report tests an in-memory main log and readers for report files. The first request for
 * the log registers a debug object that writes to it, and all tests of the process then share its
 * records, so a test that compares them has to clear them first.
 */
#include "ReportsTesting.h"

#include <mutex>

#include "Toolset/Diagnostics/ApplicationDebug.h"

using XmlTesting::Narrow;
using XmlTesting::Wide;

namespace ReportsTesting {

namespace {

class CMemoryLog : public DebugTools::ILog, public CMainLogRecords {
public:
    void AddRecord(const PObj::CUnicodeString& text) override
    {
        std::lock_guard<std::mutex> guard(lock);
        records.push_back(Narrow(text));
    }
    std::vector<std::string> Records() const override
    {
        // The copy is made under the lock, so a caller can go through it while other threads add
        // records.
        std::lock_guard<std::mutex> guard(lock);
        return records;
    }
    void Clear() override
    {
        std::lock_guard<std::mutex> guard(lock);
        records.clear();
    }

private:
    mutable std::mutex lock;
    std::vector<std::string> records;
};

// The order of the members matters: the registrator is constructed from 'debug', so it must come
// after it, and it is destroyed first.
struct CRegisteredLog {
    CRegisteredLog()
        : log(new CMemoryLog),
          debug(new DebugTools::CApplicationDebugImpl(Wide(testing::TempDir()), DebugTools::MDT_MiniDump)),
          registrator(debug)
    {
        debug->SetLog(PObj::CPtr<DebugTools::ILog>(log.Ptr()), PObj::CUnicodeString());
    }
    PObj::CPtr<CMemoryLog> log;
    PObj::CPtr<DebugTools::IApplicationDebug> debug;
    DebugTools::CApplicationDebugRegistrator registrator;
};

}  // namespace

CMainLogRecords& CMainLogRecords::Get()
{
    // Built once, even if several threads ask at the same moment, and kept until the program ends,
    // so the returned reference stays valid.
    static CRegisteredLog registered;
    return *registered.log;
}

std::vector<XML::CXmlElement> TestReports(const XML::CXmlDocument& report)
{
    PObj::CArray<XML::CXmlElement> found;
    report.GetRootElement().Select(L"report/testReport", found);
    return std::vector<XML::CXmlElement>(found.GetPtr(), found.GetPtr() + found.Size());
}

std::string Attribute(const XML::CXmlElement& element, const std::string& name)
{
    XML::CXmlAttribute attribute = element.GetAttribute(Wide(name));
    return attribute.IsNull() ? "<none>" : Narrow(attribute.GetText());
}

}  // namespace ReportsTesting
