// The program Pelmark run as a real process by the tests: an argument vector (never a shell), a
// private home, configuration, data, cache, runtime and temporary folder, standard error kept in a
// file; optionally a current folder of its own.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace PelmarkTesting {

// The program next to the test program.
std::string PelmarkPath();

// A fresh folder under the system's temporary folder, removed by the destructor.
class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    const std::string& Path() const { return path; }

private:
    std::string path;
};

struct CRunResult {
    int Status = -1;       // the exit status; 128 + the signal when a signal ended it
    bool TimedOut = false; // killed after the time limit
    int Signal = 0;        // the signal that ended it (not caught), else 0
    std::string Errors;    // what it wrote on standard error
    std::string Output;    // what it wrote on standard output
    long PeakMegabytes = 0; // its peak resident memory
    double CpuSeconds = 0;  // the processor time it and the processes it waited for took
};

class CPelmarkProcess {
public:
    // The arguments after the program; 'home' holds the process's own folders. An empty working
    // directory leaves the process in the test's current folder.
    CPelmarkProcess(const std::vector<std::string>& arguments, const std::string& home,
                    const std::string& workingDirectory = std::string());
    ~CPelmarkProcess();
    CPelmarkProcess(const CPelmarkProcess&) = delete;
    CPelmarkProcess& operator=(const CPelmarkProcess&) = delete;

    // Leaves the desktop's own xdg-open on the program's PATH instead of the stand-in that notes what
    // the program opens: for tests whose private desktop associates only recording programs and that
    // check what reached them. Called before Start.
    void KeepTheDesktopOpener() { desktopOpener = true; }
    // Gives the process a home it cannot write into (a file in the folder's place, which no user,
    // root included, can make folders in) and no folders of its own for settings, data, state and
    // caches. Called before Start.
    void ShutTheHome() { shutHome = true; }
    bool Start();
    // The running process's id; -1 before Start and after Wait.
    pid_t Pid() const { return pid; }
    void Signal(int signalNumber);
    // What it wrote on standard error so far.
    std::string ErrorsSoFar() const;
    // Waits for the end, killing the process after the limit.
    CRunResult Wait(double seconds);

private:
    std::vector<std::string> arguments;
    std::string home;
    std::string workingDirectory;
    std::string errorsFile;
    pid_t pid = -1;
    bool desktopOpener = false;
    bool shutHome = false;
};

// Starts the program and waits for it.
CRunResult RunPelmark(const std::vector<std::string>& arguments, const std::string& home, double seconds = 300,
                      const std::string& workingDirectory = std::string());

// The files and folders the program made in the process's own folders (those of a CPelmarkProcess
// of the home) that the group or others may read, write or enter, one a line with its mode; empty
// when there is none. The folders the test made and the run's own output files are passed over.
std::string OpenToOthers(const std::string& home);

// A page of English text at 300 dpi written as PNG: two columns of generated words; answers the
// words in reading order.
std::vector<std::string> WriteTextPage(const std::string& path, unsigned seed);

// The share of the expected words found among the words, each occurrence counted once.
double ShareOfWords(const std::vector<std::string>& expected, const std::vector<std::string>& words);

// The lines of standard error without the system log's lines ("<date> <time> <program>[<pid>:<tid>] ..."),
// which go to standard error on this platform.
std::vector<std::string> HostLines(const std::string& errors);

// The files of a folder (names only).
std::vector<std::string> FilesIn(const std::string& folder);

// Every file and folder under a folder, as paths relative to it, sorted.
std::vector<std::string> TreeOf(const std::string& folder);

// What xmllint, a reader of its own, finds in the file for the XPath expression (its output is
// written to the scratch file); "<xmllint failed>" when it fails.
std::string XPathText(const std::string& file, const std::string& expression, const std::string& scratch);

}  // namespace PelmarkTesting
