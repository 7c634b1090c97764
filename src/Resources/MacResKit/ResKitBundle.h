// The bundle of the framework: its localisations ("<name>.lproj" folders) and their string tables
// ("<table>.strings"), with the localisation chosen from the user's preferred languages.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace MacResKit {

// The user's preferred languages, best first, from LANGUAGE (a ':' list), LC_ALL, LC_MESSAGES and
// LANG, without encoding and modifier ("de_DE.UTF-8" gives "de_DE"); "C" and "POSIX" are skipped.
std::vector<std::string> PreferredLanguages();

// The localisation to use: for each preferred language, "ll_CC", "ll-CC" or "ll" when the bundle has
// it; otherwise "en", the development localisation.
std::string ChooseLocalization(const std::vector<std::string>& preferred, const std::vector<std::string>& available);

// Reads a string table: lines `"key" = "text";` with \" \\ \n \t escapes; other lines are skipped.
std::map<std::string, std::string> ReadStringTable(const std::string& path);

class CResKitBundle {
public:
    explicit CResKitBundle(std::string resourcesDir);
    const std::string& localization() const { return chosen; }
    // The text of the key in the table of the chosen localisation (or of "en" when that lacks the
    // table); the key itself when the table has no such key.
    std::string localizedString(const std::string& key, const std::string& table);

private:
    std::string resourcesDir;
    std::string chosen;
    std::map<std::string, std::map<std::string, std::string>> tables;
};

}  // namespace MacResKit
