/*
 * Shows progress and messages on a stream, either as one line redrawn in place or as plain lines.
 * The setters change the stored title, status, percent and pages, and draw() turns them into text
 * through lineText() while a report is shown. Public methods take the lock; draw(), endLine() and
 * lineText() expect it to be held already and must not take it again, because the mutex is not
 * recursive.
 */
#include "TerminalUIController.h"

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace PelmarkHost {

NS_IMPLEMENT_CLASS(CTerminalUIController, IUIController)

CTerminalUIController::CTerminalUIController(FILE* stream, bool inPlace) : stream(stream), inPlace(inPlace) {}

// Redraws in place only on a terminal; output sent to a file or pipe gets plain lines without
// control codes.
CTerminalUIController::CTerminalUIController() : stream(stderr), inPlace(::isatty(fileno(stderr)) == 1) {}

CTerminalUIController::~CTerminalUIController()
{
    std::lock_guard<std::mutex> guard(lock);
    endLine();
}

void CTerminalUIController::closeProgressWindow()
{
    std::lock_guard<std::mutex> guard(lock);
    endLine();
}

void CTerminalUIController::beginProcessReport(const std::string& newTitle, const std::string& statusText)
{
    std::lock_guard<std::mutex> guard(lock);
    // A report begun while another is shown is ignored, so the outer one keeps its title and
    // progress.
    if (shown)
        return;
    shown = true;
    title = newTitle;
    status = statusText;
    percent = -1;
    page = 0;
    pageCount = 0;
    // Forgets the last plain line, so that a new report prints even if its text equals that of the
    // one before.
    lastPlain.clear();
    draw();
}

void CTerminalUIController::setOperationTitle(const std::string& newTitle)
{
    std::lock_guard<std::mutex> guard(lock);
    title = newTitle;
    if (shown)
        draw();
}

void CTerminalUIController::setStatusText(const std::string& statusText)
{
    std::lock_guard<std::mutex> guard(lock);
    status = statusText;
    if (shown)
        draw();
}

void CTerminalUIController::setProgress(double value)
{
    std::lock_guard<std::mutex> guard(lock);
    // Clamping would let NaN through, and converting that to int is undefined.
    if (std::isnan(value))
        value = 0;
    // The fraction is cut off, not rounded: 99.9 shows as 99, and 100 appears only at the full
    // value.
    percent = static_cast<int>(std::clamp(value, 0.0, 100.0));
    if (shown)
        draw();
}

void CTerminalUIController::setPages(int newPage, int newPageCount)
{
    std::lock_guard<std::mutex> guard(lock);
    page = std::max(0, newPage);
    pageCount = std::max(0, newPageCount);
    if (shown)
        draw();
}

void CTerminalUIController::endProcessReport()
{
    std::lock_guard<std::mutex> guard(lock);
    if (!shown)
        return;
    endLine();
    shown = false;
}

void CTerminalUIController::cancelProcessReport()
{
    std::lock_guard<std::mutex> guard(lock);
    if (!shown)
        return;
    status = "cancelled";
    // Drawn before the line is closed, so the cancelled state is the last thing left on it.
    draw();
    endLine();
    shown = false;
}

bool CTerminalUIController::isReportShown() const
{
    std::lock_guard<std::mutex> guard(lock);
    return shown;
}

void CTerminalUIController::printMessage(TSeverity severity, const std::string& text)
{
    if (severity == S_Information)
        return;
    std::lock_guard<std::mutex> guard(lock);
    // Ends the open progress line first, or the message would be written onto its tail.
    endLine();
    const char* kind = severity == S_Error ? "error" : "warning";
    fprintf(stream, "%s: %s\n", kind, text.c_str());
    fflush(stream);
    if (severity == S_Error)
        errorLines.push_back(text);
    // Only the in-place line has to be drawn again below the message; plain lines are complete
    // where they stand.
    if (shown && inPlace)
        draw();
}

void CTerminalUIController::printLine(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    endLine();
    fprintf(stream, "Pelmark: %s\n", text.c_str());
    fflush(stream);
}

std::vector<std::string> CTerminalUIController::errors() const
{
    std::lock_guard<std::mutex> guard(lock);
    // Returns a copy made under the lock, so the caller can read it while other threads add
    // errors.
    return errorLines;
}

std::string CTerminalUIController::progressLine() const
{
    std::lock_guard<std::mutex> guard(lock);
    return lineText();
}

namespace {

// A title or status without the trailing dots and blanks of the core's texts ("Saving...").
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

// Joins the parts that are known. Title "Saving...", status "Saving", page 0 of 3 and 45 percent
// give "Saving: page 1 of 3, 45%": the page is held between 1 and the count, and a status equal to
// the title is left out.
std::string CTerminalUIController::lineText() const
{
    const std::string title = Trimmed(this->title);
    const std::string status = Trimmed(this->status);
    std::string text = title.empty() ? std::string("Working") : title;
    std::string details;
    if (pageCount > 0)
        details = "page " + std::to_string(std::min(std::max(page, 1), pageCount)) + " of " + std::to_string(pageCount);
    if (percent >= 0)
        details += (details.empty() ? "" : ", ") + std::to_string(percent) + "%";
    if (!status.empty() && status != title)
        details += (details.empty() ? "" : ", ") + status;
    if (!details.empty())
        text += ": " + details;
    return text;
}

void CTerminalUIController::draw()
{
    const std::string text = lineText();
    if (inPlace) {
        // Back to the line's start and clear it, so that a shorter line leaves nothing behind.
        fprintf(stream, "\r\x1b[K%s", text.c_str());
        // Set in this mode alone, which makes endLine() do nothing after plain lines.
        lineOpen = true;
    } else {
        // Plain lines only when something a reader cares for changed: not every percent.
        std::string key = title + "|" + status + "|" + std::to_string(page) + "|" + std::to_string(pageCount) +
                          "|" + std::to_string(percent < 0 ? -1 : percent / 10);
        // The key holds tens of percent: 41 and 49 give the same key, 50 a new one. Unknown
        // progress stays -1, because -1 / 10 is 0 and would look like the first ten percent.
        if (key == lastPlain)
            return;
        lastPlain = key;
        fprintf(stream, "%s\n", text.c_str());
    }
    // The in-place text has no line end, so a buffered stream would otherwise hold it back.
    fflush(stream);
}

void CTerminalUIController::endLine()
{
    if (!lineOpen)
        return;
    fputc('\n', stream);
    fflush(stream);
    lineOpen = false;
}

}  // namespace PelmarkHost
