// Archives over memory files, as byte vectors.
#pragma once

#include <string>
#include <vector>

#include "PObj/MemoryFile.h"

typedef std::vector<unsigned char> Bytes;

// The bytes an archive in store mode received from the writer.
template <typename F>
Bytes StoredBytes(F&& write)
{
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        write(archive);
        archive.Close();
    }
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
}

// Lets the reader load from an archive over the bytes; answers the archive's position at the end.
template <typename F>
int LoadFromBytes(const Bytes& bytes, F&& read)
{
    PObj::CMemoryFile file;
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<int>(bytes.size()));
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&file, PObj::CArchive::load);
    read(archive);
    return archive.GetPosition32();
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A byte-string field of ASCII text: its length as a small value, then the bytes.
inline Bytes NameField(const std::string& name)
{
    Bytes field{static_cast<unsigned char>(name.size())};
    field.insert(field.end(), name.begin(), name.end());
    return field;
}
