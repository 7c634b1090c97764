// Test helpers for archive forms: bytes written through an archive over a file in a fresh temporary
// folder, and bytes read back through one.
#pragma once

#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "PObj/Archive.h"
#include "PObjTesting.h"

namespace PObjTesting {

typedef std::vector<unsigned char> Bytes;

// Runs archives over a file in a fresh temporary folder, removed at the end.
class CArchiveFolder {
public:
    CArchiveFolder()
    {
        char pattern[] = "/tmp/pelm-archive-XXXXXX";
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

    Bytes Store(const std::function<void(PObj::CArchive&)>& write, int bufferSize = PObj::CArchive::defaultBufferSize)
    {
        {
            PObj::CFile file(PObj::CUnicodeString(path.c_str()), PObj::CFile::modeCreate | PObj::CFile::modeWrite);
            PObj::CArchive archive(&file, PObj::CArchive::store, bufferSize);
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
    // The check error a load raises ("" when none) and its first parameter (the archive's name).
    std::wstring LoadError(const Bytes& bytes, const std::function<void(PObj::CArchive&)>& read,
                           std::wstring* firstParam = nullptr)
    {
        return CheckErrorOf([&] { Load(bytes, read); }, firstParam);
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

}  // namespace PObjTesting
