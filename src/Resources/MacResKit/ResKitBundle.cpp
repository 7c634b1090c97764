// The framework's bundle: localisation choice and string tables.
#include "ResKitBundle.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace MacResKit {

namespace {

// Cuts at the first '.' or '@', whichever comes first, so "de_DE.UTF-8@euro" gives "de_DE" and
// "sr_RS@latin" gives "sr_RS".
std::string Strip(std::string locale)
{
    const size_t cut = locale.find_first_of(".@");
    if (cut != std::string::npos)
        locale.erase(cut);
    return locale;
}

// Duplicates are checked after stripping, so "de_DE.UTF-8" and "de_DE" make one entry, which keeps
// its first and therefore best place.
void AddPreferred(std::vector<std::string>& list, const std::string& locale)
{
    std::string name = Strip(locale);
    if (name.empty() || name == "C" || name == "POSIX")
        return;
    for (const std::string& known : list)
        if (known == name)
            return;
    list.push_back(name);
}

bool Has(const std::vector<std::string>& available, const std::string& name)
{
    for (const std::string& a : available)
        if (a == name)
            return true;
    return false;
}

// Reads the quoted text at pos; pos ends after the closing quote. False when there is none.
bool ReadQuoted(const std::string& line, size_t& pos, std::string& text)
{
    // Without an opening quote, pos and text stay untouched. With an unclosed one, the result is
    // also false, but pos is at the end and text holds what was read.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    // ReadStringTable passes the same strings for line after line, so the old content has to go
    // first.
    text.clear();
    for (pos++; pos < line.size(); pos++) {
        char c = line[pos];
        if (c == '"') {
            pos++;
            return true;
        }
        if (c == '\\' && pos + 1 < line.size()) {
            c = line[++pos];
            text += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            text += c;
        }
    }
    return false;
}

void SkipBlanks(const std::string& line, size_t& pos)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        pos++;
}

}  // namespace

std::vector<std::string> PreferredLanguages()
{
    std::vector<std::string> list;
    if (const char* languages = getenv("LANGUAGE")) {
        std::string all(languages);
        size_t start = 0;
        // For "de:fr" the first pass takes "de" and moves start to 3, the second finds no colon,
        // takes "fr" and stops. AddPreferred drops the empty item in "de::fr".
        for (;;) {
            const size_t colon = all.find(':', start);
            AddPreferred(list, all.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
    // These come after the LANGUAGE entries, so LANGUAGE=fr with LANG=de_DE.UTF-8 gives "fr",
    // "de_DE".
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = getenv(variable))
            AddPreferred(list, value);
    return list;
}

std::string ChooseLocalization(const std::vector<std::string>& preferred, const std::vector<std::string>& available)
{
    // The order of languages counts more than an exact match: "pt_BR", "de" against "pt", "de"
    // gives "pt".
    for (const std::string& language : preferred) {
        std::string dashed = language;
        for (char& c : dashed)
            if (c == '_')
                c = '-';
        // Without a separator find_first_of gives npos, and the base is the whole name.
        const std::string base = language.substr(0, language.find_first_of("_-"));
        for (const std::string& candidate : {language, dashed, base})
            if (Has(available, candidate))
                return candidate;
    }
    return "en";
}

std::map<std::string, std::string> ReadStringTable(const std::string& path)
{
    std::map<std::string, std::string> table;
    std::ifstream in(path, std::ios::binary);
    std::string line, key, text;
    // Works line by line, so an entry that runs over two lines is skipped.
    while (std::getline(in, line)) {
        size_t pos = 0;
        SkipBlanks(line, pos);
        if (!ReadQuoted(line, pos, key))
            continue;
        SkipBlanks(line, pos);
        if (pos >= line.size() || line[pos] != '=')
            continue;
        pos++;
        SkipBlanks(line, pos);
        if (!ReadQuoted(line, pos, text))
            continue;
        // The last of several equal keys wins. Whatever follows the closing quote, the semicolon
        // included, is not checked.
        table[key] = text;
    }
    return table;
}

// The parameter hides the member of the same name and has been moved from, so the body has to use
// this->resourcesDir.
CResKitBundle::CResKitBundle(std::string resourcesDir) : resourcesDir(std::move(resourcesDir))
{
    std::vector<std::string> available;
    std::error_code error;
    // With the error code, a missing folder gives an empty listing instead of an exception, and
    // the choice falls to "en".
    for (const auto& entry : std::filesystem::directory_iterator(this->resourcesDir, error)) {
        const std::filesystem::path& path = entry.path();
        if (path.extension() == ".lproj")
            available.push_back(path.stem().string());
    }
    chosen = ChooseLocalization(PreferredLanguages(), available);
}

std::string CResKitBundle::localizedString(const std::string& key, const std::string& table)
{
    auto found = tables.find(table);
    if (found == tables.end()) {
        std::string path = resourcesDir + "/" + chosen + ".lproj/" + table + ".strings";
        if (!std::filesystem::exists(path))
            path = resourcesDir + "/en.lproj/" + table + ".strings";
        // The table is kept even when it came out empty, so its file is read once per bundle.
        found = tables.emplace(table, ReadStringTable(path)).first;
    }
    auto text = found->second.find(key);
    return text == found->second.end() ? key : text->second;
}

}  // namespace MacResKit
