// Spelling on hunspell. Every morphology engine object and every language processor of the process
// share one state: the user-dictionaries folder and the dictionaries loaded so far, each a hunspell
// object with the words of the language's user dictionary added. Dictionaries are found by the
// language's codes in the folders of the DICPATH variable, then in the system's folders.
#include "Spelling.h"

#include <cerrno>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include <hunspell/hunspell.hxx>
#include <iconv.h>
#include <unistd.h>

#include "EngineInternal.h"

namespace EngineImpl {

namespace {

// Internal language names and the hunspell dictionaries that serve them, most usual first.
struct CDictionaryCodes {
    const wchar_t* Language;
    // Order matters: findDictionary tries the first code in every folder before it turns to the
    // second.
    std::initializer_list<const char*> Codes;
};

// The row order is also the order of the engine's language list, so GetLanguageName's indexes
// follow it. Two names may share files, as L"German" and L"GermanNewSpelling" do; each still gets
// its own loaded dictionary and its own user words, since both are kept by name.
const CDictionaryCodes DictionaryCodes[] = {
    {L"English", {"en_US", "en_GB", "en_CA", "en_AU", "en_NZ", "en_ZA", "en_IE", "en_IN"}},
    {L"German", {"de_DE", "de_AT", "de_CH"}},
    {L"GermanNewSpelling", {"de_DE", "de_AT", "de_CH"}},
    {L"French", {"fr_FR", "fr", "fr_CA", "fr_BE", "fr_CH"}},
    {L"Spanish", {"es_ES", "es", "es_MX"}},
    {L"Italian", {"it_IT"}},
    {L"PortugueseStandard", {"pt_PT"}},
    {L"PortugueseBrazilian", {"pt_BR"}},
    {L"Dutch", {"nl_NL", "nl"}},
    {L"DutchBelgian", {"nl_BE", "nl_NL", "nl"}},
    {L"Danish", {"da_DK"}},
    {L"Swedish", {"sv_SE", "sv_FI"}},
    {L"Norwegian", {"nb_NO", "no_NO"}},
    {L"NorwegianBokmal", {"nb_NO"}},
    {L"NorwegianNynorsk", {"nn_NO"}},
    {L"Finnish", {"fi_FI"}},
    {L"Estonian", {"et_EE"}},
    {L"Latvian", {"lv_LV"}},
    {L"Lithuanian", {"lt_LT", "lt"}},
    {L"Polish", {"pl_PL"}},
    {L"Czech", {"cs_CZ"}},
    {L"Slovak", {"sk_SK"}},
    {L"Slovenian", {"sl_SI"}},
    {L"Croatian", {"hr_HR"}},
    {L"Hungarian", {"hu_HU"}},
    {L"Romanian", {"ro_RO", "ro"}},
    {L"Bulgarian", {"bg_BG", "bg"}},
    {L"Russian", {"ru_RU", "ru"}},
    {L"Ukrainian", {"uk_UA"}},
    {L"Greek", {"el_GR", "el"}},
    {L"Hebrew", {"he_IL", "he"}},
    {L"Turkish", {"tr_TR", "tr"}},
    {L"Catalan", {"ca_ES", "ca"}},
};

// Must stay plain ASCII: UserDictionaryPath widens it byte by byte.
const char* const UserDictionaryExtension = ".userdic";

// The longest word (in characters) that is checked or suggested for; hunspell takes at most 100
// bytes.
constexpr int MaxCheckedWordLength = 100;

std::wstring wideOf(const PObj::CUnicodeString& text)
{
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

PObj::CUnicodeString stringOf(const std::wstring& text)
{
    return PObj::CUnicodeString(text.c_str(), static_cast<int>(text.size()));
}

// Converts bytes between two encodings; false when the text cannot be represented.
bool convert(const char* to, const char* from, const char* bytes, size_t length, std::string& out)
{
    // A failed iconv_open leaves the output empty, but a failure midway leaves the part converted
    // so far, so callers have to go by the returned flag.
    out.clear();
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    // iconv wants a pointer to non-const input, hence the copy.
    std::string input(bytes, length);
    char* in = input.data();
    size_t inLeft = input.size();
    bool ok = true;
    char buffer[1024];
    // Each pass converts as much as fits the buffer, and iconv itself moves the input pointer and
    // the count left. With a 4-byte wchar_t, 600 ASCII letters become 2400 bytes and take three
    // passes: 1024, 1024 and 352 bytes.
    while (ok && inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // E2BIG only says that the buffer is full, so the loop goes on with the rest of the input.
        // Other errors, such as a character the target encoding lacks, end the conversion.
        if (done == static_cast<size_t>(-1) && errno != E2BIG)
            ok = false;
    }
    iconv_close(converter);
    return ok;
}

bool encode(const std::wstring& text, const std::string& encoding, std::string& out)
{
    // "WCHAR_T" is iconv's name for the platform's own wide characters, so the length has to be
    // given in bytes: three characters are 12 bytes where wchar_t has 4.
    return convert(encoding.c_str(), "WCHAR_T", reinterpret_cast<const char*>(text.data()),
                   text.size() * sizeof(wchar_t), out);
}

bool decode(const std::string& bytes, const std::string& encoding, std::wstring& out)
{
    std::string wide;
    // Filled only after the whole conversion succeeds, so unlike convert a failure here leaves an
    // empty string and not a part of the text.
    out.clear();
    if (!convert("WCHAR_T", encoding.c_str(), bytes.data(), bytes.size(), wide))
        return false;
    out.assign(reinterpret_cast<const wchar_t*>(wide.data()), wide.size() / sizeof(wchar_t));
    return true;
}

std::string utf8Of(const std::wstring& text)
{
    std::string out;
    encode(text, "UTF-8", out);
    return out;
}

PObj::CUnicodeString fileNameOf(const std::string& path)
{
    std::wstring name;
    decode(path, "UTF-8", name);
    return stringOf(name);
}

// hunspell's names of some encodings that iconv spells otherwise.
std::string iconvName(const std::string& encoding)
{
    if (encoding == "microsoft-cp1251")
        return "CP1251";
    if (encoding == "ISCII-DEVANAGARI")
        return "ISCII";
    // Hunspell takes ISO-8859-1 for an affix file that names no encoding, so an empty name means
    // the same here.
    return encoding.empty() ? std::string("ISO-8859-1") : encoding;
}

std::vector<std::string> dictionaryFolders()
{
    std::vector<std::string> folders;
    if (const char* paths = std::getenv("DICPATH")) {
        std::string all(paths);
        size_t start = 0;
        // Empty entries are skipped. "a::b" has size 4: start 0 gives "a", start 2 finds a colon
        // at once and adds nothing, start 3 gives "b", and start 5 ends the loop.
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos)
                end = all.size();
            if (end > start)
                folders.push_back(all.substr(start, end - start));
            start = end + 1;
        }
    }
    // Added last, so for the same code a folder from DICPATH wins over a system one.
    for (const char* folder : {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"})
        folders.push_back(folder);
    return folders;
}

// The affix and word files of a language's dictionary; false when none is installed.
bool findDictionary(const std::wstring& language, std::string& affix, std::string& words)
{
    for (const CDictionaryCodes& entry : DictionaryCodes) {
        if (language != entry.Language)
            continue;
        // The variable and the disk are read on each call, so a dictionary installed while the
        // process runs is found without a restart.
        const std::vector<std::string> folders = dictionaryFolders();
        // Codes are the outer loop: for L"English", en_US in the last folder is preferred to en_GB
        // in the first.
        for (const char* code : entry.Codes)
            for (const std::string& folder : folders) {
                std::error_code error;
                std::string base = folder + "/" + code;
                // Hunspell needs both files, so a lone .aff or .dic does not count. The error_code
                // overload makes a missing folder a plain "no" where the other overload could
                // throw.
                if (std::filesystem::is_regular_file(base + ".aff", error) &&
                    std::filesystem::is_regular_file(base + ".dic", error)) {
                    affix = base + ".aff";
                    words = base + ".dic";
                    return true;
                }
            }
        return false;
    }
    return false;
}

// Used both on names given by callers and on names found in the folder, so UserDictionaries lists
// no name that UserDictionaryPath would refuse.
bool isValidDictionaryName(const std::wstring& name)
{
    if (name.empty() || name[0] == L'.' || name.find(L'/') != std::wstring::npos || name.find(L"..") != std::wstring::npos)
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Whether a form may go into a user dictionary.
Morphology::TCompilingErrorType formError(const std::wstring& form, bool& bad)
{
    // Set first so that every early return reports a bad form; only the end of the function clears
    // it.
    bad = true;
    if (form.size() > static_cast<size_t>(Morphology::MaxUserWordLength))
        return Morphology::CET_TooLong;
    if (form.empty())
        return Morphology::CET_NotAWord;
    for (wchar_t c : form)
        if (std::iswspace(static_cast<wint_t>(c)) || std::iswcntrl(static_cast<wint_t>(c)))
            return Morphology::CET_NotAWord;
    bad = false;
    // The error value has no meaning when bad is false; callers must look at bad first.
    return Morphology::CET_NotAWord;
}

// The words of a user dictionary file (UTF-8, one a line); empty when there is no file.
std::vector<std::wstring> readUserWords(const std::string& path)
{
    std::vector<std::wstring> words;
    // A missing file needs no test of its own: the first getline fails and the list stays empty.
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        // Files with CRLF line ends would otherwise leave a carriage return in each word, and
        // formError would refuse it as a control character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::wstring word;
        bool bad = true;
        // The comma operator drops formError's error value and tests the flag it set. Empty lines,
        // lines that are not UTF-8 and unfit forms are passed over, and reading goes on.
        if (!line.empty() && decode(line, "UTF-8", word) && (formError(word, bad), !bad))
            words.push_back(word);
    }
    return words;
}

// Writes the words through a temporary file in the same folder, so that a failure leaves the old
// file whole.
void writeUserWords(const std::string& folder, const std::string& path, const std::vector<std::wstring>& words)
{
    std::error_code error;
    // The error is not looked at here: if the folder cannot be made, the temporary file fails to
    // open and the test below reports it.
    std::filesystem::create_directories(folder, error);
    // The process id keeps two processes from writing the same temporary file. Within one process
    // the caller, AddUserWord, holds the state's lock.
    std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        for (const std::wstring& word : words)
            file << utf8Of(word) << '\n';
        // Buffered bytes must reach the system before the stream is tested, or a full disk could
        // go unnoticed and a cut file would replace the good one.
        file.flush();
        if (!file) {
            file.close();
            std::filesystem::remove(temporary, error);
            PObj::ThrowFileException(ERROR_ACCESS_DENIED, fileNameOf(path));
        }
    }
    // Replaces the old file in one step, which works because both names lie in the same folder and
    // so in the same file system. The inner block has closed the stream by now.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        PObj::ThrowFileException(ERROR_ACCESS_DENIED, fileNameOf(path));
    }
}

// A loaded dictionary; its hunspell object is used under its lock.
struct CDictionary {
    // Separate from the state's lock, so that a slow suggest in one language holds up neither
    // other languages nor the state. No code here takes one of the two locks while holding the
    // other.
    std::mutex Lock;
    std::unique_ptr<Hunspell> Speller;
    std::string Encoding;  // iconv's name of the dictionary's encoding
};

// The one state behind all engines and processors. Its methods lock for themselves, and since the
// mutex is not recursive, none may call another locking method while holding it. Dictionaries are
// handed out as shared pointers, so a caller in the middle of a check keeps its dictionary alive
// when the map is cleared.
class CSpellingState {
public:
    static CSpellingState& Get()
    {
        // The language makes sure that this is constructed once, even when threads race to the
        // first call.
        static CSpellingState state;
        return state;
    }

    std::wstring UserFolder()
    {
        std::lock_guard<std::mutex> guard(lock);
        return userFolder;
    }
    void SetUserFolder(const std::wstring& folder)
    {
        std::lock_guard<std::mutex> guard(lock);
        // Setting the same folder again keeps the loaded dictionaries, which are costly to read.
        if (folder == userFolder)
            return;
        // processWords is left alone: words added without a folder are unused while one is set and
        // count again once the folder is set back to empty.
        userFolder = folder;
        // The loaded dictionaries hold the words of the other folder.
        loaded.clear();
    }
    std::wstring TempFolder()
    {
        std::lock_guard<std::mutex> guard(lock);
        return tempFolder;
    }
    void SetTempFolder(const std::wstring& folder)
    {
        std::lock_guard<std::mutex> guard(lock);
        // Only stored and handed back; neither loading nor writing dictionaries uses it.
        tempFolder = folder;
    }
    void Reset()
    {
        std::lock_guard<std::mutex> guard(lock);
        // Folders and processWords stay. The next use of a language reads its dictionary and user
        // words from disk again.
        loaded.clear();
    }

    // The language's dictionary with its user words, loaded on first need; null when none is
    // installed.
    std::shared_ptr<CDictionary> Dictionary(const std::wstring& language)
    {
        // Held during the whole load, so two threads asking for the same language do not both read
        // it; requests for other languages wait too.
        std::lock_guard<std::mutex> guard(lock);
        auto found = loaded.find(language);
        if (found != loaded.end())
            return found->second;
        std::string affix, words;
        // The miss is not remembered, so each later call searches the folders again.
        if (!findDictionary(language, affix, words))
            return nullptr;
        auto dictionary = std::make_shared<CDictionary>();
        dictionary->Speller = std::make_unique<Hunspell>(affix.c_str(), words.c_str());
        // Needed before the loop below, because hunspell takes words in the dictionary's own
        // encoding and not in UTF-8 as such.
        dictionary->Encoding = iconvName(dictionary->Speller->get_dict_encoding());
        // No need for the dictionary's own lock yet: no other thread can reach the object until it
        // is put in the map.
        for (const std::wstring& word : userWordsLocked(language)) {
            std::string encoded;
            // A word the encoding cannot express is left out of hunspell but stays in the user
            // dictionary, for example a Cyrillic word with an ISO-8859-1 dictionary.
            if (encode(word, dictionary->Encoding, encoded))
                dictionary->Speller->add(encoded);
        }
        loaded[language] = dictionary;
        return dictionary;
    }

    // Keeps a word in the language's user dictionary: in its file when a folder is set, else for
    // this process.
    void AddUserWord(const std::wstring& language, const std::wstring& word)
    {
        std::lock_guard<std::mutex> guard(lock);
        // Read afresh from the file, not from memory, so words that another process has saved
        // there are kept when the file is rewritten.
        std::vector<std::wstring> words = userWordsLocked(language);
        // An exact comparison: "Word" and "word" are two entries. A word already present causes no
        // write.
        for (const std::wstring& present : words)
            if (present == word)
                return;
        words.push_back(word);
        // A dictionary already loaded does not learn the word here; AddWordForms adds it there
        // itself.
        if (userFolder.empty()) {
            processWords[language] = words;
            return;
        }
        const std::string path = utf8Of(wideOf(UserDictionaryPath(stringOf(userFolder), stringOf(language))));
        writeUserWords(utf8Of(userFolder), path, words);
    }

    void UserDictionaries(PObj::CArray<PObj::CUnicodeString>& names)
    {
        // Takes and releases the lock for this one copy, so the walk over the folder does not
        // block other threads.
        std::wstring folder = UserFolder();
        names.DeleteAll();
        if (folder.empty())
            return;
        // The set gives the names in sorted order, whatever order the folder yields them in.
        std::set<std::wstring> found;
        std::error_code error;
        // With the error_code forms a missing or unreadable folder ends the loop and does not
        // throw, so the list is then empty.
        for (std::filesystem::directory_iterator it(utf8Of(folder), error), end; !error && it != end;
             it.increment(error)) {
            const std::filesystem::path& path = it->path();
            if (path.extension() != UserDictionaryExtension || !it->is_regular_file(error))
                continue;
            std::wstring name;
            // The stem is the file name without its extension: "German.userdic" gives "German".
            if (decode(path.stem().string(), "UTF-8", name) && isValidDictionaryName(name))
                found.insert(name);
        }
        for (const std::wstring& name : found)
            names.Add(stringOf(name));
    }

private:
    // The caller must hold the lock. That is why it reads userFolder directly: calling
    // UserFolder() here would lock the same mutex twice.
    std::vector<std::wstring> userWordsLocked(const std::wstring& language)
    {
        if (userFolder.empty()) {
            auto found = processWords.find(language);
            return found == processWords.end() ? std::vector<std::wstring>() : found->second;
        }
        return readUserWords(utf8Of(wideOf(UserDictionaryPath(stringOf(userFolder), stringOf(language)))));
    }

    std::mutex lock;
    std::wstring userFolder, tempFolder;
    // By internal language name, not by hunspell code.
    std::map<std::wstring, std::shared_ptr<CDictionary>> loaded;
    std::map<std::wstring, std::vector<std::wstring>> processWords;  // while no folder is set
};

// Holds only the language name and asks the state for the dictionary on each call, so processors
// made earlier follow a Reset or a change of folder.
class CLanguageProcessor : public Morphology::ILanguageProcessor {
public:
    explicit CLanguageProcessor(const std::wstring& language) : language(language) {}

    void CheckWord(const PObj::CUnicodeString& word, Morphology::CCheckWordResult& result, uint32_t mode) override
    {
        result = Morphology::CCheckWordResult();
        const std::wstring text = wideOf(word);
        if (text.empty()) {
            // An empty word counts as known, so it is not reported as an error.
            result.Status = Morphology::CCheckWordResult::S_Known;
            return;
        }
        // May be null, for instance when the files have gone since the processor was made; the
        // word then counts as not known.
        std::shared_ptr<CDictionary> dictionary = CSpellingState::Get().Dictionary(language);
        std::string encoded;
        int info = 0;
        bool known = false;
        // A word that is too long or cannot be put in the dictionary's encoding never reaches
        // hunspell and is treated as not known.
        if (dictionary && text.size() <= static_cast<size_t>(MaxCheckedWordLength) &&
            encode(text, dictionary->Encoding, encoded)) {
            std::lock_guard<std::mutex> guard(dictionary->Lock);
            known = dictionary->Speller->spell(encoded, &info);
        }
        if (known) {
            result.Status = Morphology::CCheckWordResult::S_Known;
            // spell fills info with bit flags; this bit marks a word accepted as a compound of
            // dictionary words.
            if (info & SPELL_COMPOUND)
                result.Flags |= Morphology::CCheckWordResult::F_Compound;
            return;
        }
        // Reached only for words not known. Status keeps the value the default result has, and one
        // digit anywhere is enough for the flag, as in "x86".
        for (wchar_t c : text)
            if (std::iswdigit(static_cast<wint_t>(c))) {
                result.Flags |= Morphology::CCheckWordResult::F_NumberLike;
                break;
            }
    }

    void GetSuggestions(const PObj::CUnicodeString& word, uint32_t mode, int maxCount,
                        PObj::CArray<PObj::CUnicodeString>& suggestions, PObj::IObject* reserved) override
    {
        // Cleared before any early return, so the caller never sees old suggestions.
        suggestions.DeleteAll();
        const std::wstring text = wideOf(word);
        if (maxCount <= 0 || text.empty() || text.size() > static_cast<size_t>(MaxCheckedWordLength))
            return;
        std::shared_ptr<CDictionary> dictionary = CSpellingState::Get().Dictionary(language);
        std::string encoded;
        if (!dictionary || !encode(text, dictionary->Encoding, encoded))
            return;
        std::vector<std::string> found;
        {
            // The lock covers hunspell alone; the found strings are copies and are decoded after
            // it is released.
            std::lock_guard<std::mutex> guard(dictionary->Lock);
            found = dictionary->Speller->suggest(encoded);
        }
        for (const std::string& suggestion : found) {
            // Counts what was added, not what was found: with maxCount 3 and a second suggestion
            // that does not decode, the first, third and fourth are returned.
            if (suggestions.Size() >= maxCount)
                break;
            std::wstring decoded;
            if (decode(suggestion, dictionary->Encoding, decoded) && !decoded.empty())
                suggestions.Add(stringOf(decoded));
        }
    }

    void AddWordForms(Morphology::IEnumWordForms* forms, int mode, Morphology::ICompilingErrorHandler* errors) override
    {
        if (forms == nullptr) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        forms->Reset();
        Morphology::CWordForm form;
        while (forms->GetNextWordForm(form)) {
            const std::wstring text = wideOf(form.Text);
            bool bad = false;
            Morphology::TCompilingErrorType error = formError(text, bad);
            if (bad) {
                // Without a handler a bad form is skipped silently. A handler that returns false
                // stops the whole run, and the words added before stay.
                if (errors != nullptr && !errors->ProcessError(form, error))
                    return;
                continue;
            }
            CSpellingState& state = CSpellingState::Get();
            // Saved first: if the dictionary is not loaded yet, Dictionary reads the word back
            // with the other user words. If it was loaded before, only the add below makes the
            // word known at once.
            state.AddUserWord(language, text);
            if (std::shared_ptr<CDictionary> dictionary = state.Dictionary(language)) {
                std::string encoded;
                if (encode(text, dictionary->Encoding, encoded)) {
                    std::lock_guard<std::mutex> guard(dictionary->Lock);
                    dictionary->Speller->add(encoded);
                }
            }
            // A fresh form for each round, so that nothing from the last word carries over if the
            // enumerator leaves a field unset.
            form = Morphology::CWordForm();
        }
    }

private:
    std::wstring language;
};

// "MorphologyEngine.5": a view of the shared state.
class CMorphologyEngine : public Morphology::IEngine {
public:
    void Initialize() override {}
    bool IsInitialized() const override { return true; }
    PObj::CPtr<Morphology::ILanguageProcessor> GetLanguageProcessor(const PObj::CUnicodeString& language) override
    {
        // Only looks for the files; the dictionary is loaded at the first check. An empty pointer
        // tells the caller that the language has none.
        std::string affix, words;
        if (!findDictionary(wideOf(language), affix, words))
            return PObj::CPtr<Morphology::ILanguageProcessor>();
        return PObj::CPtr<Morphology::ILanguageProcessor>(new CLanguageProcessor(wideOf(language)));
    }
    int GetLanguagesCount() const override { return static_cast<int>(installed().size()); }
    PObj::CUnicodeString GetLanguageName(int index) const override
    {
        // The list is built anew from the disk on each call, as it is for GetLanguagesCount, so an
        // index holds only as long as the installed dictionaries stay the same.
        std::vector<std::wstring> names = installed();
        if (index < 0 || index >= static_cast<int>(names.size())) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        return stringOf(names[static_cast<size_t>(index)]);
    }
    void Reset() override { CSpellingState::Get().Reset(); }
    void SetTempFolder(const PObj::CUnicodeString& folder) override { CSpellingState::Get().SetTempFolder(wideOf(folder)); }
    PObj::CUnicodeString GetTempFolder() const override { return stringOf(CSpellingState::Get().TempFolder()); }
    PObj::CUnicodeString GetUserDictionariesFolder() const override { return stringOf(CSpellingState::Get().UserFolder()); }
    void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) override
    {
        CSpellingState::Get().SetUserFolder(wideOf(folder));
    }
    void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const override
    {
        CSpellingState::Get().UserDictionaries(names);
    }

private:
    static std::vector<std::wstring> installed()
    {
        std::vector<std::wstring> names;
        std::string affix, words;
        for (const CDictionaryCodes& entry : DictionaryCodes)
            if (findDictionary(entry.Language, affix, words))
                names.push_back(entry.Language);
        return names;
    }
};

PObj::CClassRegistrar<CMorphologyEngine> registrarMorphologyEngine(L"MorphologyEngine.5");

}  // namespace

PObj::CUnicodeString UserDictionaryPath(const PObj::CUnicodeString& folder, const PObj::CUnicodeString& language)
{
    const std::wstring name = wideOf(language);
    if (!isValidDictionaryName(name))
        PObj::GenerateInternalError(0, __FILE__, __LINE__, 0);
    std::wstring path = wideOf(folder);
    // "/a" and "/a/" both give "/a/German.userdic"; an empty folder gives a path relative to the
    // current directory.
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    const std::string extension(UserDictionaryExtension);
    return stringOf(path + name + std::wstring(extension.begin(), extension.end()));
}

void GetSpellingProcessors(const std::vector<PObj::CUnicodeString>& languages,
                           PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>& processors)
{
    std::string affix, words;
    // Languages without a dictionary are passed over, so positions in the result need not match
    // those in the input. A language named twice gets two processors.
    for (const PObj::CUnicodeString& language : languages)
        if (findDictionary(wideOf(language), affix, words))
            processors.Add(PObj::CPtr<Morphology::ILanguageProcessor>(new CLanguageProcessor(wideOf(language))));
}

}  // namespace EngineImpl
