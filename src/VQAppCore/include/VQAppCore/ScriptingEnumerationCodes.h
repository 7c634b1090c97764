// The codes of the generated enumerators of the export commands: one per recognition language
// (three characters of its key and a digit) and one per paper format ("f" and its index in three
// places).
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// The languages that get an enumerator, in ascending order of their keys, each with its code. Keys
// joining two names with one plus sign are left out. A key whose three first characters already
// serve nine others, or that is shorter than three characters, takes another unused code of
// letters and digits, and the choice is logged.
__attribute__((visibility("default"))) std::vector<std::pair<std::string, std::string>> ScriptingLanguageEnumeratorCodes(
    std::vector<std::string> languageKeys, const std::function<void(const std::string&)>& log);

// "f" and the index right-aligned in three places ("f  0", "f 12"); an index of 1000 or more is an
// internal error.
__attribute__((visibility("default"))) std::string ScriptingPaperSizeEnumeratorCode(size_t index);
