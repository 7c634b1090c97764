// The state of a responder that answers questions where no user can (alerts, file panels): the
// answers tests scripted, in order, and the log of every question. Any thread.
#pragma once

#include <deque>
#include <mutex>
#include <vector>

template <typename Script, typename Question>
struct ScriptedAnswers {
    std::mutex mutex;
    std::deque<Script> script;
    std::vector<Question> questions;
    bool echo = true;  // questions are written to stderr too

    void add(Script next)
    {
        std::lock_guard<std::mutex> lock(mutex);
        script.push_back(std::move(next));
    }
    bool waiting()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return !script.empty();
    }
    std::vector<Question> asked()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return questions;
    }
    void reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        script.clear();
        questions.clear();
    }
    void setEcho(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex);
        echo = on;
    }
    // The next scripted answer, or the one given when none waits; the state is locked.
    Script takeLocked(Script otherwise)
    {
        if (script.empty())
            return otherwise;
        Script next = std::move(script.front());
        script.pop_front();
        return next;
    }
};
