// The version records of module files: read from the ELF section the build gives every module.
#include "PObj/VersionInfo.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads a module's version record, a text of key=value lines held in a named section of a 64-bit
// ELF file. The constructor loads the section once and keeps it as wide text, and later queries
// search that text without going back to the file. A file that cannot be read or has no such
// section gives an empty record, so lookups find nothing and hasRecord is false.
const char RecordSection[] = ".pelm_version";

// The bytes of the record section of a 64-bit ELF file; empty when there is none.
std::string ReadRecordSection(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr header{};
    // The section table is read below as one array, so its entry size must match the structure
    // exactly, and the index of the name section must lie within the table.
    if (!file.read(reinterpret_cast<char*>(&header), sizeof header) || memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum)
        return std::string();
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    file.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!file.read(reinterpret_cast<char*>(sections.data()), static_cast<std::streamsize>(sections.size() * sizeof(Elf64_Shdr))))
        return std::string();
    auto readBytes = [&](const Elf64_Shdr& section, uint64_t limit) {
        std::string bytes;
        // The size comes from the file, so it is checked before any memory is reserved. SHT_NOBITS
        // sections have a size but no bytes in the file.
        if (section.sh_type == SHT_NOBITS || section.sh_size > limit)
            return bytes;
        bytes.resize(section.sh_size);
        // A read that ran past the end leaves the stream failed, and the seek would then fail as
        // well.
        file.clear();
        file.seekg(static_cast<std::streamoff>(section.sh_offset));
        if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
            bytes.clear();
        return bytes;
    };
    const std::string names = readBytes(sections[header.e_shstrndx], 1 << 24);
    for (const Elf64_Shdr& section : sections) {
        // The offset must fall inside the name table. The zero that std::string keeps after its
        // last character stops strcmp even if the table has no terminator of its own.
        if (section.sh_name >= names.size() || strcmp(names.c_str() + section.sh_name, RecordSection) != 0)
            continue;
        // The first section with the name decides; if it is larger than 64 KiB or unreadable, the
        // result is empty.
        return readBytes(section, 1 << 16);
    }
    return std::string();
}

}  // namespace

namespace PObj {

CVerInfo::CVerInfo(const CUnicodeString& fileName) : fileName(fileName)
{
    const CString path = WideToUtf8(fileName.Ptr(), fileName.Length());
    std::string bytes = ReadRecordSection(path.Ptr());
    // One record; anything after its terminating zero is padding.
    bytes = bytes.substr(0, bytes.find('\0'));
    record = Utf8ToWide(bytes.data(), static_cast<int>(bytes.size()));
    CVersion version;
    // The record counts as present only if its FileVersion is a complete four-part number.
    hasRecord = parse(L"FileVersion", version);
}

// The first line with the key wins. A missing key and an empty value both give an empty string, so
// callers cannot tell them apart.
CUnicodeString CVerInfo::GetString(const wchar_t* key) const
{
    if (!key || !*key)
        return CUnicodeString();
    // With the equals sign in the prefix, the key File does not match a line that starts with
    // FileVersion=.
    const CUnicodeString prefix = CUnicodeString(key) + L"=";
    for (int start = 0; start < record.Length();) {
        int end = record.Find(L'\n', start);
        // The last line need not end with a newline.
        if (end < 0)
            end = record.Length();
        const CUnicodeString line = record.Mid(start, end - start);
        if (line.Left(prefix.Length()) == prefix)
            return line.Mid(prefix.Length());
        start = end + 1;
    }
    return CUnicodeString();
}

bool CVerInfo::parse(const wchar_t* key, CVersion& version) const
{
    const CUnicodeString text = GetString(key);
    int parts[4];
    int count = 0;
    int at = 0;
    while (count < 4) {
        int value = 0;
        int digits = 0;
        // Stopping after six digits keeps the value below 1000000, far from overflow. A seventh
        // digit then stands where a dot or the end must be, and the text is refused.
        while (at < text.Length() && text[at] >= L'0' && text[at] <= L'9' && digits < 6) {
            value = value * 10 + (text[at] - L'0');
            at++;
            digits++;
        }
        if (digits == 0 || value > 0xFFFF)
            return false;
        parts[count++] = value;
        if (count < 4) {
            if (at >= text.Length() || text[at] != L'.')
                return false;
            at++;
        }
    }
    if (at != text.Length())
        return false;
    version = CVersion(parts[0], parts[1], parts[2], parts[3]);
    return true;
}

}  // namespace PObj
