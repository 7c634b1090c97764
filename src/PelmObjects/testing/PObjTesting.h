// Test helpers: record internal errors and check the exceptions of the object library.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PObj/Core.h"
#include "PObj/Object.h"
#include "PObjTesting.h"

namespace PObjTesting {

// The text of a string as a standard wide string, for comparisons in tests.
inline std::wstring W(const PObj::CUnicodeString& text)
{
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

// Records every internal error while it lives and restores the previous observer.
class InternalErrorRecorder {
public:
    struct Entry {
        std::string sourcePath;
        int line;
        uint32_t systemCode;
        bool insideStaticPart;
    };

    InternalErrorRecorder()
    {
        PObj::GetInternalErrorObserver(&previousObserver, &previousContext);
        PObj::SetInternalErrorObserver(&Record, this);
        PObj::SetInternalErrorEcho(false);
    }
    ~InternalErrorRecorder()
    {
        PObj::SetInternalErrorObserver(previousObserver, previousContext);
        PObj::SetInternalErrorEcho(true);
    }
    InternalErrorRecorder(const InternalErrorRecorder&) = delete;
    InternalErrorRecorder& operator=(const InternalErrorRecorder&) = delete;

    size_t Count() const { return entries.size(); }
    const std::vector<Entry>& Entries() const { return entries; }
    // Whether an error was raised from a source file whose path ends with the name.
    bool RaisedIn(const std::string& fileName) const
    {
        for (const Entry& e : entries)
            if (e.sourcePath.size() >= fileName.size() &&
                e.sourcePath.compare(e.sourcePath.size() - fileName.size(), fileName.size(), fileName) == 0)
                return true;
        return false;
    }
    void Clear() { entries.clear(); }

private:
    static void Record(const PObj::CInternalErrorInfo& info, void* context)
    {
        static_cast<InternalErrorRecorder*>(context)->entries.push_back(
            Entry{info.sourcePath, info.line, info.systemCode, info.insideStaticPart});
    }
    std::vector<Entry> entries;
    PObj::TInternalErrorObserver previousObserver = nullptr;
    void* previousContext = nullptr;
};

// The message id of a check error thrown by the statement, or "" when none was thrown.
template <typename F>
std::wstring CheckErrorOf(F&& statement, std::wstring* firstParam = nullptr)
{
    try {
        statement();
    } catch (PObj::CCheckException* e) {
        std::wstring id = e->Error().Id().Ptr();
        if (firstParam)
            *firstParam = e->Param(0).Ptr();
        e->Delete();
        return id;
    }
    return std::wstring();
}

// Whether the statement raised an internal error (thrown or recorded).
template <typename F>
bool RaisesInternalError(F&& statement)
{
    InternalErrorRecorder recorder;
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        e->Delete();
        return true;
    }
    return recorder.Count() > 0;
}

// Whether the statement throws an internal error; the error is deleted (EXPECT_THROW would leave
// it to leak).
template <typename F>
bool ThrowsInternalError(F&& statement)
{
    InternalErrorRecorder recorder;
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        e->Delete();
        return true;
    }
    return false;
}

}  // namespace PObjTesting

// EXPECT_INTERNAL_ERROR(statement) for the library's internal errors, which are thrown
// by pointer: the caught error is deleted instead of leaking. Messages stream after it as after
// EXPECT_TRUE; any other exception passes through to the test.
#define EXPECT_INTERNAL_ERROR(...) \
    EXPECT_TRUE(::PObjTesting::ThrowsInternalError([&]() { __VA_ARGS__; })) \
        << "expected an internal error from: " #__VA_ARGS__ << ' '
#define ASSERT_INTERNAL_ERROR(...) \
    ASSERT_TRUE(::PObjTesting::ThrowsInternalError([&]() { __VA_ARGS__; })) \
        << "expected an internal error from: " #__VA_ARGS__ << ' '
