// A scripted stand-in for the application on a private session bus: it owns "com.zarvo.Pelmark",
// serves the commands the workflow handlers send and the freedesktop "Open", and records every
// call. Tests set how it answers.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct ScriptedPelmarkScript {
    bool active = true;
    bool busyAtStart = false;     // the first IsDocumentBusy answers true
    int busyAnswers = 0;          // later IsDocumentBusy answer true this many times first
    int slowBusyAnswers = 0;      // then this many answers come too late (the caller times out)
    int busyDelayMilliseconds = 0;
    bool busyFails = false;       // IsDocumentBusy answers an error other than a time-out
    std::string exportError;      // ExportTo refuses with this text
    int refusedOpens = 0;         // Open of an input file is refused this many times (-1: always)
    bool cancelOnRefusedOpen = false;  // posts the cancel notification at the first refusal
    int slowOpens = 0;            // Open of an input file takes it at once but answers late this many times
    int openDelayMilliseconds = 0;
    bool leaveBusAtExport = false;     // gives its name up when ExportTo comes
    int exportLastsForProgressCalls = 0;  // ExportTo answers only after this many GetDocumentProgress
    std::string errorLog;         // written as "_error.plist" into the output folder when not empty
    std::map<std::string, std::string> outputs;  // files ExportTo writes into the output folder
    std::vector<std::map<std::string, std::string>> languages;  // identifier, name, group, dictionary
    std::map<std::string, std::string> preferences;             // text preferences
};

class ScriptedPelmark {
public:
    ScriptedPelmark();
    ~ScriptedPelmark();

    // Owns the name on the bus of the address; false when it cannot.
    bool start(const std::string& address);
    void stop();

    void setScript(const ScriptedPelmarkScript& script);
    std::vector<std::string> calls() const;
    void clearCalls();
    // The record of the last ExportTo: key → printed value.
    std::map<std::string, std::string> exportRecord() const;
    std::string exportPath() const;
    std::vector<std::string> openedFiles() const;
    // The mode bits and the text of the input-file list when it was opened.
    unsigned listMode() const;
    std::string listText() const;
    // Takes the name again after the script gave it up.
    bool reclaimName();
    // The GetDocumentProgress calls that came while an ExportTo waited for its answer.
    int progressCallsDuringExport() const;
    // The application's "import reads imported pages" setting, which AutoRecognize sets.
    bool autoRecognize() const;
    const std::string& outputFolder() const { return folder; }
    // Empties the output folder, as the application does before an export.
    void clearOutputFolder();

    struct State;

private:
    State* state;
    std::string folder;
};
