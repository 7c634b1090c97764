/*
 * Builds a throwaway desktop under /tmp before the tests run and gives them helpers to read what
 * happened on it. A global test environment creates the folders, a shell script that appends its
 * arguments to record.txt and, unless the empty desktop was asked for, desktop entries that start
 * this script; then it points HOME and the XDG variables there. Recorded, WaitForRecorded and
 * ClearRecorded read, poll and remove that record. The root path they share is empty until SetUp
 * has run, so they are of use only inside tests. The recording exporter needs no desktop.
 */
#include "SendOutTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "EngineTesting.h"
#include "SoapSupport/SoapMessage.h"

namespace SendOutTesting {

namespace {

std::string root;

void WriteText(const std::string& path, const std::string& text, bool executable = false)
{
    // The temporary stream closes at the end of this statement, so the text is fully on disk
    // before chmod and before anyone runs the file.
    std::ofstream(path) << text;
    if (executable)
        chmod(path.c_str(), 0700);
}

// The exec text may hold field codes, such as %u for a URL and %f for a file, which the launcher
// fills in.
std::string Entry(const std::string& name, const std::string& exec, const std::string& types)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\nMimeType=" + types + "\n";
}

// Made before any test runs, so that GIO and xdg-utils read the private desktop from the start.
class CDesktopEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // mkdtemp replaces the X letters in place, so this must be a writable array, not a pointer
        // to a literal.
        char pattern[] = "/tmp/sendout-tests-XXXXXX";
        root = mkdtemp(pattern);
        for (const char* folder : {"/home", "/config", "/data/applications", "/system", "/work"})
            std::filesystem::create_directories(root + folder);
        // XDG_DATA_DIRS will name only the private system folder, which hides the installed
        // applications. This link keeps the shared MIME database reachable, without which file
        // types could not be told.
        std::filesystem::create_symlink("/usr/share/mime", root + "/system/mime");
        // Started with "mail" and "mailto:x", the script appends three lines: --, mail, mailto:x.
        // Appending keeps the earlier starts.
        WriteText(root + "/recorder",
                  "#!/bin/sh\n{ echo --; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> '" + root +
                      "/record.txt'\n",
                  true);
        if (!EmptyDesktop()) {
            const std::string recorder = root + "/recorder";
            WriteText(root + "/data/applications/mailrecorder.desktop",
                      Entry("Mail recorder", recorder + " mail %u", "x-scheme-handler/mailto;"));
            WriteText(root + "/data/applications/pdfrecorder.desktop",
                      Entry("PDF recorder", recorder + " pdf %f", "application/pdf;"));
            WriteText(root + "/data/applications/officerecorder.desktop",
                      Entry("Office recorder", recorder + " office --file=%f %i",
                            "application/vnd.openxmlformats-officedocument.wordprocessingml.document;"
                            "application/vnd.oasis.opendocument.text;"));
            WriteText(root + "/config/mimeapps.list",
                      "[Default Applications]\nx-scheme-handler/mailto=mailrecorder.desktop\n"
                      "application/pdf=pdfrecorder.desktop\n"
                      "application/vnd.openxmlformats-officedocument.wordprocessingml.document=officerecorder.desktop\n"
                      "application/vnd.oasis.opendocument.text=officerecorder.desktop\n");
        }
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root + "/system").c_str(), 1);
        // xdg-open hands URLs to the associated programs only while a display is named.
        setenv("DISPLAY", ":97", 1);
        // xdg-open picks a desktop's own opener or a browser from these, which would bypass the
        // recorder.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                                 "WAYLAND_DISPLAY", "BROWSER"})
            unsetenv(name);
    }
    void TearDown() override
    {
        // With an error code remove_all reports failure without throwing, so a leftover file
        // cannot fail the run here.
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};
// Registered during static initialization, ahead of RUN_ALL_TESTS. GoogleTest owns the object and
// deletes it.
testing::Environment* const desktop = testing::AddGlobalTestEnvironment(new CDesktopEnvironment);

}  // namespace

const std::string& Root()
{
    return root;
}

bool EmptyDesktop()
{
    // Unset or any other value than exactly "empty" means the full desktop.
    const char* kind = getenv("SENDOUT_DESKTOP");
    return kind && std::string(kind) == "empty";
}

std::vector<std::string> Recorded()
{
    // A missing record.txt reads as no lines, the state after ClearRecorded.
    std::ifstream in(root + "/record.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void ClearRecorded()
{
    std::filesystem::remove(root + "/record.txt");
}

std::vector<std::string> WaitForRecorded(size_t lines, int seconds)
{
    // The count is of lines, not starts: one start with two arguments needs 3. When time runs out
    // the lines so far are returned, so the caller must still check them.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::string> got = Recorded();
    while (got.size() < lines && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        got = Recorded();
    }
    return got;
}

std::string SoapCauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (Salesforce::CEnvelopeException* e) {
        // The text is copied out before Delete ends the exception. Other exception types pass
        // through to the test.
        const std::string cause = EngineTesting::Utf8Of(e->CauseMessage());
        e->Delete();
        return cause;
    }
    return std::string();
}

std::string NewFolder(const std::string& name)
{
    const std::string path = root + "/work/" + name;
    // Removing leftovers first lets several tests use the same name.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare whole lists. An unreadable folder
    // gives an empty list.
    std::sort(names.begin(), names.end());
    return names;
}

uint32_t CRecordingExporter::Export(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                    const CBatchPagesArray& pages, const PObj::CUnicodeString& target,
                                    IProcessingCallback* callback, const IBatchOptions* options)
{
    // Noted before the failure check, so refused exports are listed too, and entry i of formats
    // belongs to entry i of targets.
    formats.push_back(format);
    targets.push_back(EngineTesting::Utf8Of(target));
    if (format == failFormat)
        return failResult;
    return real->Export(format, mode, pages, target, callback, options);
}

void CRecordingExporter::GetExportedFiles(Engine::TBatchExportFormat format, Engine::TFileExportMode mode,
                                          const CBatchPagesArray& pages, const PObj::CUnicodeString& target,
                                          PObj::CArray<PObj::CUnicodeString>& files,
                                          PObj::CArray<PObj::CUnicodeString>& second)
{
    // Neither recorded nor subject to failFormat: a format set to fail still gets its file names
    // from the real exporter.
    real->GetExportedFiles(format, mode, pages, target, files, second);
}

}  // namespace SendOutTesting
