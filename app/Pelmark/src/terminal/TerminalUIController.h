// The user-interface controller of the host when there is no display: a terminal. The running
// operation is one progress line on standard error (the operation's name, page n of m, percent),
// redrawn in place on a terminal and written as plain lines otherwise; the warnings and errors of
// the message pane are printed as lines; every question the core would ask in a dialog is answered
// like a user who cancels, and message boxes are answered by the alert responder, which prints
// their question.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "VQAppCore/UIController.h"

namespace PelmarkHost {

// Text as the terminal shows it: bytes that are not UTF-8 (a file name's) and control characters
// other than line breaks and tabs as "\xFF".
std::string TerminalText(const std::string& text);

class CTerminalUIController : public IUIController {
    NS_DECLARE_CLASS(CTerminalUIController)

    enum TSeverity { S_Information = 0, S_Warning = 1, S_Error = 2 };

    // Draws on the stream; 'inPlace' redraws the progress line in place (a terminal).
    CTerminalUIController(FILE* stream, bool inPlace);
    // On standard error, in place when it is a terminal.
    CTerminalUIController();
    ~CTerminalUIController() override;

    // --- the protocol of the core's controller ---
    NSRef<NSObject> mainWindowController() override { return nullptr; }
    // Ends the progress line, so that what comes next starts on a line of its own.
    void closeProgressWindow() override;
    void showImageEditor() override {}
    void hideImageEditor() override {}
    bool isSheetWindowShow() override { return false; }
    NSRef<NSURL> getSaveDocumentURL() override { return nullptr; }
    NSRef<NSArray> getImportFileURLsWithPagesIndexes(NSRef<NSObject>*) override { return nullptr; }
    NSRef<NSURL> getExportDocumentURLWithExportFormat(int, NSUInteger, const NSString*) override { return nullptr; }
    bool getPdfPassword(const NSString*, NSRef<NSString>*) override { return false; }

    // --- the process report of the open document ---
    void beginProcessReport(const std::string& title, const std::string& statusText);
    void setOperationTitle(const std::string& title);
    void setStatusText(const std::string& statusText);
    // Percent done, 0 to 100 (clamped).
    void setProgress(double percent);
    // The page being worked on (from 1) and the number of pages; 0 pages: none known.
    void setPages(int page, int pageCount);
    void endProcessReport();
    // The operation can no longer tell how far it is (it was cancelled).
    void cancelProcessReport();
    bool isReportShown() const;

    // --- the message pane ---
    // Warnings and errors are printed as "warning: ..." and "error: ..."; information is not.
    void printMessage(TSeverity severity, const std::string& text);
    // A line of the host's own ("Pelmark: ...").
    void printLine(const std::string& text);
    std::vector<std::string> errors() const;
    // Whether the text was printed as an error line already (compared as printed).
    bool showedError(const std::string& text) const;

    // The progress line as it stands ("Recognizing: page 2 of 5, 40%"; in a job "reading page 2 of
    // 5, 45%").
    std::string progressLine() const;

    // A job of known stages, one operation of the core each, in their order: the line shows the
    // stage ("reading page 3 of 10") and the percentage of the whole job, each stage weighing its
    // share; the percentage never goes backwards. An operation is the stage its title names
    // ("Importing", "Recognizing", "Saving"...), else the next one.
    struct CJobStage {
        std::string Name;         // "reading"
        std::vector<std::string> TitleWords;  // words of the operations' titles that name it
        double Weight = 1;
        // What the operation's status counts ("Recognized 2 of 10 pages": "page"; "Imported pages:
        // 1 of 1; files: 2 of 3": "file", the last count), shown as "page 3 of 10"; empty: nothing.
        std::string Unit;
    };
    void setJobStages(std::vector<CJobStage> stages);
    // The stages of a processing run: opening the pages, reading them, exporting the document.
    static std::vector<CJobStage> ProcessingStages();

private:
    void draw();
    void endLine();
    std::string lineText() const;
    // In a job: the stage of an operation that starts or changes its title.
    void enterStageOf(const std::string& title, bool newStatus);
    void updateJobPercent();

    mutable std::mutex lock;
    FILE* stream;
    bool inPlace;
    bool shown = false;
    bool lineOpen = false;
    std::string title;
    std::string status;
    int percent = -1;
    int page = 0;
    int pageCount = 0;
    std::string lastPlain;
    std::vector<std::string> errorLines;
    std::vector<CJobStage> stages;
    int stage = -1;
    std::string stageTitle;
    // An operation's progress counts once it has been below 100: the end of the operation before
    // must not fill the next stage.
    bool stageStarted = false;
    int jobPercent = -1;
};

}  // namespace PelmarkHost
