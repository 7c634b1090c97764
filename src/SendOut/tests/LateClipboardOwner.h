// A program that takes the clipboard of the display named by DISPLAY and is slow to answer: it
// gathers the questions of what it offers and answers them only once the program it took the
// clipboard from has ended, or its patience has run out (kept apart: Xlib's macros stay out of the
// tests' sources).
#pragma once

#include <chrono>
#include <functional>

struct LateClipboardAnswers {
    bool tookTheClipboard = false;
    int questions = 0;             // questions of what it offers, answered
    int errors = 0;                // X errors its answers met (a questioner's window that had gone)
    bool formerOwnerRan = false;   // the former owner was still running when the answers went
    bool formerOwnerWent = false;  // ... and ended while this one still held the clipboard
};

LateClipboardAnswers TakeTheClipboardAndAnswerLate(const std::function<bool()>& formerOwnerRuns,
                                                   std::chrono::milliseconds patience);
