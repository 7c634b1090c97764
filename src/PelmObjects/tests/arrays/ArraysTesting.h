// Helpers of the array tests: an element type that counts its lives, and archives in a temporary
// folder.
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
#include "PObjTesting.h"

namespace ArraysTesting {

typedef std::vector<unsigned char> Bytes;

// An element with a non-trivial copy constructor and destructor: it counts the live instances, keeps
// a heap block (so a lost or doubly destroyed element shows under the sanitizers) and logs the values
// it destroys.
class CCounted {
public:
    static int Live;
    static int Copies;
    static std::vector<int> Destroyed;
    static void Reset()
    {
        Live = 0;
        Copies = 0;
        Destroyed.clear();
    }

    CCounted() : value(new int(0)) { Live++; }
    CCounted(int v) : value(new int(v)) { Live++; }
    CCounted(const CCounted& other) : value(new int(*other.value))
    {
        Live++;
        Copies++;
    }
    CCounted& operator=(const CCounted& other)
    {
        *value = *other.value;
        return *this;
    }
    ~CCounted()
    {
        Destroyed.push_back(*value);
        delete value;
        Live--;
    }
    int Value() const { return *value; }
    bool operator==(const CCounted& other) const { return *value == *other.value; }

private:
    int* value;
};

// Runs archives over a file in a fresh temporary folder.
class CArchiveFolder {
public:
    CArchiveFolder()
    {
        char pattern[] = "/tmp/pelm-arrays-XXXXXX";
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
    const std::string& Path() const { return path; }
    std::wstring WidePath() const { return std::wstring(path.begin(), path.end()); }

private:
    std::string folder;
    std::string path;
};

// Little-endian bytes of 32-bit integers.
inline Bytes IntBytes(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int v : values)
        for (int i = 0; i < 4; i++)
            bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF));
    return bytes;
}

}  // namespace ArraysTesting
