// The command line as the user types it and as the core reads it. The host hands the core the
// arguments unchanged but for the output file name after "-out", which the core expects coded for
// this computer (the per-computer character shift, then "%" escapes). Before the core starts, a
// processing command line is checked so that a mistake ends the run with one clear line.
#pragma once

#include <string>
#include <vector>

#include "PObj/Strings.h"

namespace PelmarkHost {

// The "-out" value coded for the core: shifted with this computer's shift, then the escape
// character, characters below U+0020, surrogate codes, U+FFFE, U+FFFF and the switch prefixes "-"
// and "/" covered as "%" and four hexadecimal digits.
PObj::CUnicodeString EncodeOutValue(const PObj::CUnicodeString& value);

// The arguments (the program first) with the value after the first "-out" coded. An "-out" that is
// the last argument is left alone, as the core leaves it.
std::vector<PObj::CUnicodeString> EncodeArguments(const std::vector<PObj::CUnicodeString>& arguments);

// The process command line of the arguments: each argument quoted as the core's splitter expects,
// joined by blanks.
PObj::CUnicodeString JoinCommandLine(const std::vector<PObj::CUnicodeString>& arguments);

// What a command line asks the host to do.
enum TRunKind {
    RK_Plain,    // start and wait (no arguments, a document folder, images without switches, automation)
    RK_Process,  // a processing command line: open or scan, recognise, save or send, then end
    RK_SelfTest, // run the tests file, write the report, then end
    RK_Help,     // print the usage and end: nothing starts
};

// The outcome of checking a command line: the kind of run, or a one-line reason why it cannot run.
struct CCheckResult {
    TRunKind Kind = RK_Plain;
    std::string Error;  // UTF-8, empty when the command line is fine
    // The output file of a processing run ("-out"), as typed; empty when none.
    std::string OutputFile;
    // The report file of a self-test run, as typed; empty when none.
    std::string ReportFile;
    // A link execution ("-lnk"): the core opens the file instead of starting.
    bool ShellExecute = false;
    // A processing run that opens image files ("-file"): its import is counted in the statistics.
    bool ImportsFiles = false;
    // A processing run that scans ("-scan"): the scanner's SANE name as typed, empty for the first.
    bool Scans = false;
    std::string ScanDevice;
    // A processing run on a kept document ("-batch"): the document stays as it was found, an
    // untitled one with its folder.
    bool KeptDocument = false;
    // A processing run that sends the document to the clipboard ("-send Clipboard").
    bool SendsToClipboard = false;
    bool Ok() const { return Error.empty(); }
};

// Checks the arguments (the program first, as typed, before coding): unknown switches, a
// processing command line the core would not accept, "-out" with an unknown extension or a folder
// that cannot be written, image files that cannot be read, recognition languages the engine does
// not know, a self-test run without its tests file or with a report that cannot be written.
CCheckResult CheckArguments(const std::vector<PObj::CUnicodeString>& arguments);

// The extensions "-out" can write, as the usage and the refusals list them (".doc .odt ...").
std::string WritableExtensions();

// The usage printed for "-h", "-help", "--help" and "-?": the switches one line each and two
// example command lines.
std::string UsageText();

// The switches the application knows (without the leading "-").
const std::vector<std::wstring>& KnownSwitches();

}  // namespace PelmarkHost
