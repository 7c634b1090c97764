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
#include "PObjTesting.h"

namespace HashTesting {

typedef std::vector<unsigned char> Bytes;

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

// Runs archives over a file in a fresh temporary folder, removed at the end.
class CArchiveFolder {
public:
    CArchiveFolder()
    {
        char pattern[] = "/tmp/pelm-hash-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        path = folder + "/data.bin";
    }
    ~CArchiveFolder()
    {
        unlink(path.c_str());
        rmdir(folder.c_str());
    }
    CArchiveFolder(const CArchiveFolder&) = delete;
    CArchiveFolder& operator=(const CArchiveFolder&) = delete;

    Bytes Store(const std::function<void(PObj::CArchive&)>& write)
    {
        {
            PObj::CFile file(PObj::CUnicodeString(path.c_str()), PObj::CFile::modeCreate | PObj::CFile::modeWrite);
            PObj::CArchive archive(&file, PObj::CArchive::store);
            write(archive);
            archive.Close();
        }
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Load(const Bytes& bytes, const std::function<void(PObj::CArchive&)>& read)
    {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        PObj::CFile file(PObj::CUnicodeString(path.c_str()), PObj::CFile::modeRead);
        PObj::CArchive archive(&file, PObj::CArchive::load);
        read(archive);
    }
    // The check error a load raises ("" when none) and its first parameter.
    std::wstring LoadError(const Bytes& bytes, const std::function<void(PObj::CArchive&)>& read,
                           std::wstring* firstParam = nullptr)
    {
        return PObjTesting::CheckErrorOf([&] { Load(bytes, read); }, firstParam);
    }
    std::wstring WidePath() const { return std::wstring(path.begin(), path.end()); }

private:
    std::string folder;
    std::string path;
};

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

// Little-endian bytes of 32-bit integers.
inline Bytes IntBytes(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int v : values)
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
    return bytes;
}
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
