// The scenario reader on any text: a scenario test's description (its pages and its scenario,
// every operation's settings) read from XML, and the same text read as a scenario on its own.
#include <cstddef>
#include <cstdint>

#include "AutoTasks/Scenario.h"
#include "FuzzStartup.h"
#include "PObj/Ptr.h"
#include "Toolset/Reports/TestExecutor.h"
#include "Toolset/Xml/XmlTools.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzzing::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // The bytes as UTF-8 text, as stored scenarios are read.
    const PObj::CUnicodeString text(reinterpret_cast<const char*>(data), static_cast<int>(size), PObj::CP_UTF8);
    for (int asScenario = 0; asScenario < 2; asScenario++) {
        Fuzzing::Refusing([&] {
            XML::CXmlDocument document;
            document.LoadFromString(text);
            XML::CXmlElement root = document.GetRootElement();
            if (root.IsNull())
                return;
            if (asScenario)
                PObj::CreateObject<TA::IScenario>(L"AutoTasks.Scenario")
                    ->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeRead);
            else
                PObj::CreateObject<IUnitTest>(L"AutoTasks.ScenarioTest")
                    ->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeRead);
        });
    }
    return 0;
}
