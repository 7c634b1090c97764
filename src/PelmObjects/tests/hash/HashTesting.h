// Helpers of the hash container tests: a value that counts its lives, and archives over a file in a
// temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "PObj/Archive.h"
#include "PObj/HashFunctors.h"
#include "ArchiveTesting.h"
#include "PObjTesting.h"

namespace HashTesting {

using PObjTesting::Bytes;

// A value with a non-trivial copy and destructor: it counts the live instances and keeps a heap
// block, so a lost or doubly destroyed record shows in the count and under the sanitizers.
class CCounted {
public:
    static int& Live()
    {
        static int live = 0;
        return live;
    }

    CCounted() : value(new int(0)) { Live()++; }
    CCounted(int v) : value(new int(v)) { Live()++; }
    CCounted(const CCounted& other) : value(new int(*other.value)) { Live()++; }
    CCounted& operator=(const CCounted& other)
    {
        *value = *other.value;
        return *this;
    }
    ~CCounted()
    {
        delete value;
        Live()--;
    }
    int Value() const { return *value; }
    bool operator==(const CCounted& other) const { return *value == *other.value; }

private:
    int* value;
};

inline PObj::CArchive& operator<<(PObj::CArchive& archive, const CCounted& value)
{
    return archive << value.Value();
}
inline PObj::CArchive& operator>>(PObj::CArchive& archive, CCounted& value)
{
    int v = 0;
    archive >> v;
    value = CCounted(v);
    return archive;
}

using PObjTesting::CArchiveFolder;

// Whether the statement raised an internal error from a source file whose name ends with file.
template <typename F>
bool RaisesInternalErrorIn(const std::string& file, F&& statement)
{
    PObjTesting::InternalErrorRecorder recorder;
    try {
        statement();
    } catch (PObj::CInternalError* e) {
        e->Delete();
    }
    return recorder.RaisedIn(file);
}

using PObjTesting::IntBytes;
inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

}  // namespace HashTesting

// Counted values hash to their value.
template <>
class PObj::CDefaultHash<HashTesting::CCounted> {
public:
    static int HashKey(const HashTesting::CCounted& key) { return key.Value(); }
    static bool IsEqual(const HashTesting::CCounted& a, const HashTesting::CCounted& b) { return a == b; }
};
