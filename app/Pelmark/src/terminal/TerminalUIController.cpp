/*
 * Keeps the state of a running operation and shows it as one progress line, with messages printed
 * between its redraws. The reporting calls take the lock, store the new title, status, pages or
 * percentage and go through draw(), which rewrites the line in place or, in plain mode, writes
 * another line when its key has changed. When job stages are set, the title picks the stage and
 * the operation's percentage is scaled into that of the whole job. The private helpers expect the
 * lock to be held, since std::mutex cannot be taken twice by one thread.
 */
#include "TerminalUIController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <unistd.h>

namespace PelmarkHost {

NS_IMPLEMENT_CLASS(CTerminalUIController, IUIController)

CTerminalUIController::CTerminalUIController(FILE* stream, bool inPlace) : stream(stream), inPlace(inPlace) {}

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
    // A report that is already shown keeps its title and state: a second begin without an end in
    // between changes nothing.
    if (shown)
        return;
    shown = true;
    title = newTitle;
    status = statusText;
    percent = -1;
    page = 0;
    pageCount = 0;
    // Forgotten, so that a new operation with the title and status of the last one still gets its
    // plain line.
    lastPlain.clear();
    enterStageOf(newTitle, true);
    draw();
}

void CTerminalUIController::setOperationTitle(const std::string& newTitle)
{
    std::lock_guard<std::mutex> guard(lock);
    title = newTitle;
    enterStageOf(newTitle, false);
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
    // std::clamp would let NaN through, and converting NaN to int is undefined. The cast below
    // drops the fraction, so 99.9 counts as 99.
    if (std::isnan(value))
        value = 0;
    percent = static_cast<int>(std::clamp(value, 0.0, 100.0));
    if (percent < 100)
        stageStarted = true;
    updateJobPercent();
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
    draw();
    endLine();
    shown = false;
}

bool CTerminalUIController::isReportShown() const
{
    std::lock_guard<std::mutex> guard(lock);
    return shown;
}

namespace {

// The length of the valid UTF-8 sequence at the start of the text, 0 when there is none.
size_t Utf8SequenceAt(const unsigned char* s, size_t length)
{
    // Needs at least one byte, which the caller's loop guarantees. 'need' counts the bytes after
    // the first; 'lo' and 'hi' bound the second byte alone, later ones run from 80 to BF.
    const unsigned char b = s[0];
    size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        need = 1;
    else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        // The narrower bounds here and below refuse overlong forms (after E0 and F0), surrogates
        // (after ED) and code points above U+10FFFF (after F4).
        lo = b == 0xE0 ? 0xA0 : 0x80;
        hi = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        lo = b == 0xF0 ? 0x90 : 0x80;
        hi = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length includes the first byte: a three-byte sequence has need 2 and wants a length of
    // at least 3, so one cut off at the end of the text is refused.
    if (need >= length)
        return 0;
    for (size_t j = 1; j <= need; j++) {
        const unsigned char t = s[j];
        if (t < (j == 1 ? lo : 0x80) || t > (j == 1 ? hi : 0xBF))
            return 0;
    }
    return need + 1;
}

}  // namespace

std::string TerminalText(const std::string& text)
{
    std::string shown;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8SequenceAt(bytes + i, text.size() - i);
        // One byte is escaped at a time and the scan starts again at the next, so valid text after
        // a bad byte is kept. The byte 1B comes out as the four characters \x1B instead of
        // starting a terminal sequence.
        if (length == 0 || (length == 1 && bytes[i] < 0x20 && bytes[i] != '\n' && bytes[i] != '\t' && bytes[i] != '\r')) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", bytes[i]);
            shown += escaped;
            i++;
            continue;
        }
        shown.append(text, i, length);
        i += length;
    }
    return shown;
}

namespace {

// A message as one line: line breaks and tabs become blanks, blanks at the ends go; bytes that are
// not UTF-8 are shown escaped.
std::string OneLine(const std::string& message)
{
    const std::string text = TerminalText(message);
    std::string line;
    for (char ch : text) {
        if (ch == '\n' || ch == '\r' || ch == '\t')
            ch = ' ';
        // A blank is added only after something that is not a blank, so leading ones vanish and
        // runs shrink to one: "  a \n b" becomes "a b".
        if (ch != ' ' || (!line.empty() && line.back() != ' '))
            line += ch;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

}  // namespace

void CTerminalUIController::printMessage(TSeverity severity, const std::string& message)
{
    if (severity == S_Information)
        return;
    const std::string text = OneLine(message);
    std::lock_guard<std::mutex> guard(lock);
    // Without this the message would be appended to the open progress line. In place, the line is
    // drawn again below the message; plain output does not repeat it.
    endLine();
    const char* kind = severity == S_Error ? "error" : "warning";
    fprintf(stream, "%s: %s\n", kind, text.c_str());
    fflush(stream);
    if (severity == S_Error)
        errorLines.push_back(text);
    if (shown && inPlace)
        draw();
}

void CTerminalUIController::printLine(const std::string& text)
{
    std::lock_guard<std::mutex> guard(lock);
    endLine();
    fprintf(stream, "Pelmark: %s\n", OneLine(text).c_str());
    fflush(stream);
}

std::vector<std::string> CTerminalUIController::errors() const
{
    std::lock_guard<std::mutex> guard(lock);
    return errorLines;
}

bool CTerminalUIController::showedError(const std::string& text) const
{
    // Goes through the same conversion as printMessage(), so a text with line breaks still matches
    // its stored line.
    const std::string line = OneLine(text);
    std::lock_guard<std::mutex> guard(lock);
    return std::find(errorLines.begin(), errorLines.end(), line) != errorLines.end();
}

std::string CTerminalUIController::progressLine() const
{
    std::lock_guard<std::mutex> guard(lock);
    return lineText();
}

void CTerminalUIController::setJobStages(std::vector<CJobStage> newStages)
{
    std::lock_guard<std::mutex> guard(lock);
    stages = std::move(newStages);
    stage = -1;
    jobPercent = -1;
}

std::vector<CTerminalUIController::CJobStage> CTerminalUIController::ProcessingStages()
{
    return {{"opening", {"Import", "Open", "Scan", "Acquir"}, 10, "file"},
            {"reading", {"Recogni", "Read", "Analy"}, 80, "page"},
            {"exporting", {"Sav", "Export", "Send", "Writ"}, 10, ""}};
}

void CTerminalUIController::enterStageOf(const std::string& newTitle, bool newStatus)
{
    // A repeated title stays in its stage; otherwise an operation that names no stage would move
    // on with each report of its title. The test of the stage keeps a title left from an earlier
    // job from blocking the first stage of a new one.
    if (stages.empty() || newTitle.empty() || (stage >= 0 && newTitle == stageTitle))
        return;
    int named = -1;
    for (size_t i = 0; i < stages.size() && named < 0; i++)
        for (const std::string& word : stages[i].TitleWords)
            if (newTitle.find(word) != std::string::npos) {
                named = static_cast<int>(i);
                break;
            }
    // Without a matching word the next stage is taken, up to the last one: -1 becomes 0, and with
    // three stages 2 stays 2.
    const int next = named >= 0 ? named : std::min(stage + 1, static_cast<int>(stages.size()) - 1);
    stageTitle = newTitle;
    if (next == stage)
        return;
    // Stages only go forwards; an operation that names an earlier one counts as the current one.
    stage = std::max(stage, next);
    stageStarted = false;
    // The status of the operation before says nothing of this one.
    if (!newStatus)
        status.clear();
    percent = -1;
    updateJobPercent();
}

void CTerminalUIController::updateJobPercent()
{
    if (stages.empty() || stage < 0)
        return;
    double total = 0, before = 0;
    for (size_t i = 0; i < stages.size(); i++) {
        total += stages[i].Weight;
        if (static_cast<int>(i) < stage)
            before += stages[i].Weight;
    }
    // With the weights 10, 80 and 10, half of the second stage gives 100 * (10 + 40) / 100 = 50%.
    const double share = stageStarted && percent >= 0 ? stages[static_cast<size_t>(stage)].Weight * percent / 100.0 : 0;
    const int value = total > 0 ? static_cast<int>(100.0 * (before + share) / total) : 0;
    // The maximum holds the percentage when another operation starts from nothing within the same
    // stage.
    jobPercent = std::max(jobPercent, std::clamp(value, 0, 100));
}

namespace {

// The first "<n> of <m>" of a status text ("Recognized 2 of 10 pages"), or the last: n and m, or
// false.
bool CountOf(const std::string& text, bool last, int& done, int& count)
{
    bool found = false;
    for (size_t at = text.find(" of "); at != std::string::npos; at = text.find(" of ", at + 1)) {
        size_t start = at;
        while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
            start--;
        size_t end = at + 4;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            end++;
        // Both sides need digits, nine at most, so that std::stoi stays within an int. In "2 of
        // 10" the start stops at the 2 and the end behind the 10.
        if (start == at || end == at + 4 || at - start > 9 || end - at - 4 > 9)
            continue;
        const int first = std::stoi(text.substr(start, at - start));
        const int second = std::stoi(text.substr(at + 4, end - at - 4));
        // A count below 1 is passed over, because lineText() clamps to the range from 1 to the
        // count.
        if (second <= 0)
            continue;
        done = first;
        count = second;
        found = true;
        if (!last)
            break;
    }
    return found;
}

// A title or status without the trailing dots and blanks of the core's texts ("Saving...").
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

std::string CTerminalUIController::lineText() const
{
    if (!stages.empty() && stage >= 0) {
        const CJobStage& current = stages[static_cast<size_t>(stage)];
        std::string text = current.Name;
        int done = 0, count = 0;
        // The status counts what is done, the line names what is in work: "Recognized 2 of 10
        // pages" gives "page 3 of 10", and "10 of 10" stays at page 10.
        if (!current.Unit.empty() && CountOf(status, current.Unit != "page", done, count))
            text += " " + current.Unit + " " + std::to_string(std::clamp(done + 1, 1, count)) + " of " +
                    std::to_string(count);
        if (jobPercent >= 0)
            text += ", " + std::to_string(jobPercent) + "%";
        return text;
    }
    const std::string title = Trimmed(this->title);
    const std::string status = Trimmed(this->status);
    std::string text = title.empty() ? std::string("Working") : title;
    std::string details;
    if (pageCount > 0)
        details = "page " + std::to_string(std::min(std::max(page, 1), pageCount)) + " of " + std::to_string(pageCount);
    if (percent >= 0)
        details += (details.empty() ? "" : ", ") + std::to_string(percent) + "%";
    // A status that repeats the title, such as "Saving..." under "Saving", is left out; both were
    // trimmed for this comparison.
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
        // Marks that the cursor stands behind unfinished text, for which endLine() owes one line
        // break.
        lineOpen = true;
    } else {
        // Plain lines only when something a reader cares for changed: not every percent.
        std::string key = title + "|" + status + "|" + std::to_string(page) + "|" + std::to_string(pageCount) +
                          "|" + std::to_string(percent < 0 ? -1 : percent / 10);
        // A job's line says only its stage and its percentage.
        if (!stages.empty() && stage >= 0)
            key = text.substr(0, text.rfind(", ")) + "|" + std::to_string(jobPercent < 0 ? -1 : jobPercent / 5);
        // Percentages enter the key in steps: 41 and 49 both give 4, so they share one line, while
        // a job's percentage goes in steps of 5. A job's own percentage is cut from the text
        // first, or each new percent would make a new key.
        if (key == lastPlain)
            return;
        lastPlain = key;
        fprintf(stream, "%s\n", text.c_str());
    }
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
