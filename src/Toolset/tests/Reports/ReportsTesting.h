// Shared helpers of the report tests: the records of the process's main log, and report files read
// back as documents.
#pragma once

#include <string>
#include <vector>

#include "XmlTestSupport.h"

namespace ReportsTesting {

// The main log of the test program, kept in memory; registered on first use for the whole run.
class CMainLogRecords {
public:
    static CMainLogRecords& Get();
    virtual ~CMainLogRecords() = default;
    virtual std::vector<std::string> Records() const = 0;
    virtual void Clear() = 0;
};

// The "testReport" elements of the file's runs, in order.
std::vector<XML::CXmlElement> TestReports(const XML::CXmlDocument& report);
// The attribute's text; "<none>" when the element lacks it.
std::string Attribute(const XML::CXmlElement& element, const std::string& name);

}  // namespace ReportsTesting
