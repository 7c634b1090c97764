// The test "PObjSelfCheck.Suite" of a tests file: runs the object library's self-check suite in a
// program of its own (PObjSelfCheckHost) inside a private scratch folder, and reports one "selfCheck"
// element per self-check of the suite, in the order they ran.
//
// Parameters (attributes of the test): "timeLimit" seconds (default 1800); "checks", the names of
// the self-checks to run, separated by commas (default: every one; the others are not reported); for
// the tests of this runner, "library" (another suite library to load) and "resources" (the folder the
// suite finds its modules in).
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "PObj/ModuleStartup.h"
#include "PObj/PortLayer.h"
#include "PObj/PortProcess.h"
#include "PObj/TempFile.h"
#include "Toolset/Reports/TestExecutor.h"
#include "Toolset/Xml/XMLDataExchange.h"

using PObj::CUnicodeString;
using XERCES_CPP_NAMESPACE::DOMElement;

namespace {

// Starts the self-check program as a child process, waits for it, and turns the result file it
// leaves into XML elements under the test's node. Run makes the work folder and removes it again;
// in between, runHost builds the command line, watches the child for a cancel or the time limit,
// and ends its process group. Then readResults parses the file, using fields and unescaped, into a
// CRunOutcome, which runHost weighs together with the exit status. Inside, texts are UTF-8
// std::string; utf8 and wide convert them where they meet the object library.
std::string utf8(const CUnicodeString& text)
{
    PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// The inverse of utf8. The size is passed as an int, so a text must stay below 2 GB.
CUnicodeString wide(const std::string& text)
{
    return PObj::Utf8ToWide(text.data(), static_cast<int>(text.size()));
}

// Undoes the escaping of one field: backslash t gives a tab, backslash n a newline, and another
// character after a backslash stands for itself. A lone backslash at the end of the text is kept
// as it is.
std::string unescaped(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            // Stepping over the escaped character keeps the second backslash of a pair from
            // opening an escape of its own: two backslashes and a t give a backslash and a t, not
            // a tab.
            char next = text[++i];
            result += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            result += text[i];
        }
    }
    return result;
}

// Splits at the raw tabs first and unescapes afterwards, so an escaped tab inside a field does not
// split it. The result has at least one element, even for an empty line; readResults relies on
// that when it takes parts[0].
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> result;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        result.push_back(unescaped(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start)));
        if (tab == std::string::npos)
            return result;
        start = tab + 1;
    }
}

// What the run of one self-check gave.
struct CEntryResult {
    std::string name;
    // Set by the "entry" line that names the self-check; while it is false the self-check is
    // reported as "notRun".
    bool entered = false;
    bool failed = false;
    std::vector<std::pair<std::string, TWarningSeverity>> messages;
};

// The result file read back: the self-checks in order with what each reported, and what went wrong
// with the run as a whole.
struct CRunOutcome {
    // Filled from the "table" lines, in their order, before the first self-check is entered.
    std::vector<CEntryResult> entries;
    // One text here is enough to fail the run, whatever the self-checks gave.
    std::vector<std::string> runFailures;
    std::vector<std::pair<std::string, TWarningSeverity>> runMessages;  // before and after the self-checks
    bool done = false;
    bool finishing = false;  // the self-checks are over
    int current = -1;        // the self-check running when the file ended
};

// Throws nothing of its own for a bad file: the problem goes into runFailures and what was read so
// far is returned, so that the self-checks that did run can still be reported. A line is
// recognized by its keyword together with its exact number of fields.
CRunOutcome readResults(const std::string& path)
{
    CRunOutcome outcome;
    std::string text;
    {
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr) {
            outcome.runFailures.push_back("The self-check program wrote no result file.");
            return outcome;
        }
        char buffer[65536];
        size_t n;
        // A read error ends this loop just as the end of the file does. A text shortened that way
        // lacks its "done" line, and so the run does not pass.
        while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
            text.append(buffer, n);
        fclose(file);
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A line counts only with its newline: a program killed while writing may leave half a
        // line, which must not be taken for a whole one.
        if (end == std::string::npos) {
            outcome.runFailures.push_back("The result file ends in the middle of a line.");
            break;
        }
        std::vector<std::string> parts = fields(text.substr(start, end - start));
        start = end + 1;
        const std::string& kind = parts[0];
        // Taken anew for each line, because a "table" line can move the vector's elements. It is
        // null before the first self-check and after "finish", which sends messages to the run as
        // a whole.
        CEntryResult* current =
            outcome.current >= 0 && !outcome.finishing ? &outcome.entries[outcome.current] : nullptr;
        // Tested before the keywords, so that even a well-formed line after "done" is a failure.
        if (outcome.done) {
            outcome.runFailures.push_back("The result file goes on after its end.");
            break;
        } else if (kind == "table" && parts.size() == 2 && outcome.current < 0) {
            CEntryResult entry;
            entry.name = parts[1];
            outcome.entries.push_back(entry);
        } else if (kind == "finish" && parts.size() == 1) {
            outcome.finishing = true;
        } else if (kind == "entry" && parts.size() == 2 && !outcome.finishing) {
            // The search starts behind the current self-check, so entries must come in table
            // order. With the table A, B, C, entering A and then C leaves B as not run; a later
            // entry for B is not found and ends the reading.
            int found = -1;
            for (int i = outcome.current + 1; i < static_cast<int>(outcome.entries.size()); i++)
                if (outcome.entries[i].name == parts[1]) {
                    found = i;
                    break;
                }
            if (found < 0) {
                outcome.runFailures.push_back("The result file names an unknown self-check: " + parts[1]);
                break;
            }
            outcome.current = found;
            outcome.entries[found].entered = true;
        } else if (kind == "progress" && parts.size() == 2) {
            (current ? current->messages : outcome.runMessages).push_back({parts[1], WS_Info});
        } else if (kind == "warning" && parts.size() == 2) {
            (current ? current->messages : outcome.runMessages).push_back({parts[1], WS_Warning});
        } else if (kind == "report" && parts.size() == 5) {
            std::string report = "Broken expectation in " + parts[2] + ", line " + parts[3] + " (kind " + parts[1] +
                                 ", code " + parts[4] + ")";
            if (current) {
                current->messages.push_back({report, WS_Error});
                current->failed = true;
            } else {
                outcome.runFailures.push_back(report);
            }
        } else if (kind == "exception" && parts.size() == 2) {
            // An exception is noted twice when a self-check is running: as that self-check's
            // failure and as a failure of the run.
            std::string where = current ? " in " + current->name : std::string();
            if (current) {
                current->failed = true;
                current->messages.push_back({"Exception: " + parts[1], WS_Error});
            }
            outcome.runFailures.push_back("An exception ended the run" + where + ": " + parts[1]);
        } else if (kind == "fatal" && parts.size() == 2) {
            outcome.runFailures.push_back(parts[1]);
        } else if (kind == "done" && parts.size() == 1) {
            outcome.done = true;
        } else {
            outcome.runFailures.push_back("The result file holds an unknown line: " + parts[0]);
            break;
        }
    }
    return outcome;
}

// The settings are in the fields at the end; what one run produces lives in local variables, in
// its own work folder and in the XML, not in this object.
class CSelfCheckSuite : public IUnitTest {
public:
    void DoDataExchage(DOMElement* element, TMode mode) override
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"timeLimit", timeLimit);
        XMLDDX_Attribute(ddx, L"library", library);
        XMLDDX_Attribute(ddx, L"resources", resources);
        XMLDDX_Attribute(ddx, L"checks", checks);
    }

    // Failure is told by throwing a pointer to CTestFailedException; a normal return means that
    // the run passed.
    void Run(IUnitTestCallback* callback, DOMElement* node) override
    {
        std::string folder = utf8(PObj::TempFile::GetTemporaryDir());
        // Avoids a doubled slash. A temporary folder of "/" becomes empty here, and the name below
        // then starts with the slash that is added to it.
        if (!folder.empty() && folder.back() == '/')
            folder.pop_back();
        // mkdtemp replaces the six X in place, so they must stay at the end of a writable string.
        std::string work = folder + "/pobjselfcheck-XXXXXX";
        if (::mkdtemp(work.data()) == nullptr)
            fail(node, "Cannot make the scratch folder in " + folder + ": " + strerror(errno));
        const std::string scratch = work + "/scratch";
        const std::string results = work + "/results.txt";
        bool passed = false;
        // The exceptions thrown here are pointers of differing types, so everything is caught, the
        // folder removed, and the same exception passed on.
        try {
            passed = runHost(callback, node, scratch, results);
        } catch (...) {
            removeFolder(work);
            throw;
        }
        removeFolder(work);
        if (!passed)
            throw new DebugTools::CTestFailedException;
    }

private:
    [[noreturn]] static void fail(DOMElement* node, const std::string& reason)
    {
        DebugTools::ReportMessage(node, wide(reason), WS_Error);
        throw new DebugTools::CTestFailedException;
    }

    // With an error code passed in, a folder that cannot be removed raises no file system error,
    // which would otherwise take the place of the test's own result.
    static void removeFolder(const std::string& folder)
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    // Sets up and starts the program, waits for it and reports. Trouble before the start goes
    // through fail, which throws; from then on, reasons are collected in the outcome so that the
    // finished self-checks are still reported.
    bool runHost(IUnitTestCallback* callback, DOMElement* node, const std::string& scratch, const std::string& results)
    {
        if (::mkdir(scratch.c_str(), 0700) != 0)
            fail(node, "Cannot make the scratch folder " + scratch + ": " + strerror(errno));
        const std::string host =
            utf8(PObj::FileSystem::Merge(PObj::FileSystem::GetCurrentModuleDir(), L"PObjSelfCheckHost"));
        if (::access(host.c_str(), X_OK) != 0)
            fail(node, "The self-check program " + host + " cannot be run: " + strerror(errno));
        // The command-line self-check writes its response files into the resources folder (by
        // default the program's own).
        const std::string resourcesFolder =
            resources.IsEmpty() ? utf8(PObj::FileSystem::GetCurrentModuleDir()) : utf8(resources);
        if (::access(resourcesFolder.c_str(), W_OK) != 0)
            fail(node, "The resources folder " + resourcesFolder +
                           " cannot be written (the command-line self-check makes its response files there): " +
                           strerror(errno));
        // The program's own name comes first, then the scratch folder and the result file by
        // position, then the options.
        std::vector<CUnicodeString> arguments = {wide(host), wide(scratch), wide(results)};
        if (!library.IsEmpty()) {
            arguments.push_back(L"-library");
            arguments.push_back(library);
        }
        // Passed on only when the attribute was given; the default in resourcesFolder serves just
        // the write check above.
        if (!resources.IsEmpty()) {
            arguments.push_back(L"-resources");
            arguments.push_back(resources);
        }
        if (!checks.IsEmpty()) {
            arguments.push_back(L"-checks");
            arguments.push_back(checks);
        }
        CUnicodeString commandLine;
        for (const CUnicodeString& argument : arguments) {
            if (!commandLine.IsEmpty())
                commandLine += L' ';
            commandLine += PObj::QuoteCommandLineArgument(argument);
        }
        // CreateProcessW may write into its command line, so it gets a buffer of its own; the + 1
        // takes the terminating null along.
        std::vector<wchar_t> line(commandLine.Ptr(), commandLine.Ptr() + commandLine.Length() + 1);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        // The kill calls below address a process group by the child's process id, so the child has
        // to lead a group of its own.
        if (!CreateProcessW(wide(host).Ptr(), line.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                            nullptr, &startup, &process))
            fail(node, "The self-check program " + host + " did not start (system error " +
                           std::to_string(GetLastError()) + ").");

        const auto pid = static_cast<pid_t>(process.dwProcessId);
        // In milliseconds, widened before the multiplication: 3000000 seconds would overflow an
        // int. Zero or a negative limit gives the default, 1800000 ms.
        const int64_t limit = static_cast<int64_t>(timeLimit > 0 ? timeLimit : 1800) * 1000;
        const DWORD started = GetTickCount();
        bool timedOut = false;
        bool cancelled = false;
        // Waits at most 100 ms at a time, so that a cancel or the time limit is noticed soon.
        while (PortLayer::WaitForProcess(process.hProcess, 100) == WAIT_TIMEOUT) {
            callback->SleepPumpingMessages(0);
            cancelled = callback->IsCanceled();
            // The unsigned difference stays right when the tick count wraps around to zero.
            timedOut = static_cast<int64_t>(GetTickCount() - started) >= limit;
            if (cancelled || timedOut) {
                ::kill(-pid, SIGKILL);
                // Status 128 + 9 = 137 has the same form as a death by signal, which is why a
                // timeout and a cancel are tested before the status below.
                TerminateProcess(process.hProcess, 128 + SIGKILL);
                break;
            }
        }
        // Whatever the suite's threads or children left behind in its group ends with it.
        ::kill(-pid, SIGKILL);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        PortLayer::CloseProcessHandle(process.hThread);
        PortLayer::CloseProcessHandle(process.hProcess);

        CRunOutcome outcome = readResults(results);
        bool passed = outcome.runFailures.empty() && outcome.done && status == 0;
        const std::string running =
            outcome.current >= 0 ? " while " + outcome.entries[outcome.current].name + " ran" : std::string();
        // The first cause that fits is the one reported. A status of 139, for example, is read as
        // signal 139 - 128 = 11.
        if (timedOut)
            outcome.runFailures.push_back("The self-check program ran out of time (" +
                                          std::to_string(limit / 1000) + " s)" + running + ".");
        else if (cancelled)
            outcome.runFailures.push_back("The run was cancelled" + running + ".");
        else if (status > 128)
            outcome.runFailures.push_back("The self-check program died by signal " + std::to_string(status - 128) +
                                          running + ".");
        else if (status != 0)
            outcome.runFailures.push_back("The self-check program ended with status " + std::to_string(status) + ".");
        else if (!outcome.done && outcome.runFailures.empty())
            outcome.runFailures.push_back("The result file was cut short" + running + ".");
        // The self-check that was running when the run stopped did not end: it failed, for the run's
        // reason (one that failed already says why).
        if (outcome.current >= 0 && !outcome.finishing && !outcome.runFailures.empty() &&
            !outcome.entries[outcome.current].failed) {
            // The last failure is the reason added just above or, if none was, the last one the
            // parser found.
            CEntryResult& cut = outcome.entries[outcome.current];
            cut.failed = true;
            cut.messages.push_back({outcome.runFailures.back(), WS_Error});
        }
        for (const CEntryResult& entry : outcome.entries) {
            // Self-checks that were not entered get an element too.
            XML::CXmlElement element = XML::CXmlElement(node).AppendChild(L"selfCheck");
            element.SetAttribute(L"name", wide(entry.name));
            const wchar_t* result = !entry.entered ? L"notRun" : entry.failed ? L"failed" : L"ok";
            // A failed self-check fails the run even if the program ended with status 0 and the
            // file is complete.
            if (entry.failed)
                passed = false;
            element.SetAttribute(L"result", result);
            for (const auto& message : entry.messages)
                DebugTools::ReportMessage(element.GetInterfacePtr(), wide(message.first), message.second);
        }
        for (const auto& message : outcome.runMessages)
            DebugTools::ReportMessage(node, wide(message.first), message.second);
        for (const std::string& failure : outcome.runFailures)
            DebugTools::ReportMessage(node, wide(failure), WS_Error);
        // Without self-checks nothing could have failed, so an empty table must not count as a
        // pass.
        if (outcome.entries.empty())
            passed = false;
        // Asked again because failures may have been added since 'passed' was first worked out.
        return passed && outcome.runFailures.empty();
    }

    int timeLimit = 1800;
    // This and the two fields below stay off the command line while they are empty.
    CUnicodeString library;
    CUnicodeString resources;
    CUnicodeString checks;
};

PObj::CClassRegistrar<CSelfCheckSuite> suiteRegistrar(L"PObjSelfCheck.Suite");

}  // namespace
