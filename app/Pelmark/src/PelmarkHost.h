// The application host: what the program Pelmark does from its start to its exit. It checks the
// command line, hands it to the core through VQController, runs the main run loop, and ends the
// run: when a processing command line or a self-test is done, when the core is asked to close the
// application, or on SIGINT/SIGTERM.
//
// Exit status: 0 when the job was done (every requested output file written, the report of a
// self-test run written); 1 when the core did not start, the job failed, or the start was switched
// off ("stopAfterStart") for a job; 2 for a command line that cannot run; 128 + the signal when
// stopped by SIGINT or SIGTERM.
#pragma once

#include <string>
#include <vector>

#include "PObj/Strings.h"

namespace PelmarkHost {

enum TExitStatus : int {
    ES_Done = 0,
    ES_Failed = 1,
    ES_BadCommandLine = 2,
};

// Sets OMP_THREAD_LIMIT=1 for the process and every process it starts (the engine's workers):
// Tesseract's OpenMP threads would spin against the engine's own pool. Must run before a module
// that links Tesseract loads.
void LimitOpenMPThreads();

// Blocks SIGINT and SIGTERM in the calling thread and so in every thread it starts: called first
// thing in the program, so that Run takes them on a thread of its own whatever handler a library
// sets for them meanwhile (processes the program starts get an empty mask).
void BlockStopSignals();

// Runs the program with the arguments as typed (the program first); answers the exit status.
int Run(const std::vector<PObj::CUnicodeString>& arguments);

// Asks the run to stop as SIGINT would (any thread; what the signal handler calls).
void RequestStop(int signalNumber);

}  // namespace PelmarkHost
