// Spelling on the installed hunspell-en-us dictionary and on a small German dictionary of the
// test's own (through DICPATH): checks and suggestions, the processors of group and user languages,
// user dictionaries kept per language in the morphology engine's folder, and their names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../src/Spelling.h"
#include "EngineTesting.h"
#include "Morphology/Morphology.h"
#include "PObjTesting.h"

namespace SpellingTesting {
namespace {

using PObjTesting::W;

// Owns a uniquely named folder and removes it with its contents at the end of its scope. If the
// folder cannot be made, path stays empty.
struct CTempFolder {
    std::string path;
    CTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pelm-spelling-XXXXXX").string();
        // The call replaces the X characters in place, so it needs a writable buffer, and pattern
        // then holds the real name.
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    ~CTempFolder()
    {
        // Passing an error code selects the overload that reports failures without throwing, which
        // matters in a destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    // A copy would remove the same folder a second time, possibly while the other owner still uses
    // it.
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    // Only builds the name and creates nothing, so a test can name a child that does not exist
    // yet. Each byte becomes one wide character, which suits ASCII paths.
    PObj::CUnicodeString Name(const std::string& child = std::string()) const
    {
        std::string full = child.empty() ? path : path + "/" + child;
        return PObj::CUnicodeString(std::wstring(full.begin(), full.end()).c_str());
    }
};

// Binary mode keeps each newline a single byte. The parent folder must already exist, since
// opening a stream does not create it.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The word forms to add, handed out in order.
class CForms : public Morphology::IEnumWordForms {
public:
    explicit CForms(std::vector<std::wstring> forms) : forms(std::move(forms)) {}
    void Reset() override { next = 0; }
    // Returns false once the forms are used up and leaves the form as it was; Reset starts again
    // from the first.
    bool GetNextWordForm(Morphology::CWordForm& form) override
    {
        if (next >= forms.size())
            return false;
        form.Text = forms[next++].c_str();
        form.Attribute = 0;
        return true;
    }
    std::vector<std::wstring> forms;
    size_t next = 0;
};

// Records the complaints; answers `goOn`.
class CErrors : public Morphology::ICompilingErrorHandler {
public:
    // The complaint is recorded before the answer is given, so the form that stops an addition is
    // in the list too.
    bool ProcessError(const Morphology::CWordForm& form, Morphology::TCompilingErrorType type) override
    {
        seen.push_back({W(form.Text), type});
        return goOn;
    }
    std::vector<std::pair<std::wstring, Morphology::TCompilingErrorType>> seen;
    bool goOn = true;
};

using CProcessors = PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>;

// Runs each test with its own dictionary folder and its own empty user dictionary folder. The
// environment variable and the engine's folder outlive the fixture, so both are put back
// afterwards.
class SpellingTest : public ::testing::Test {
protected:
    // A German dictionary of three words that compound, found before the system's folders.
    void SetUp() override
    {
        std::filesystem::create_directories(dictionaries.path + "/hunspell");
        // Only words carrying the flag X may be joined, and each part needs at least 3 letters,
        // which tür just meets.
        WriteFile(dictionaries.path + "/hunspell/de_DE.aff", "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\nCOMPOUNDFLAG X\nCOMPOUNDMIN 3\n");
        // The first line is the number of entries. Straße has no flag, so it is a word by itself
        // but not part of a compound.
        WriteFile(dictionaries.path + "/hunspell/de_DE.dic", "3\nhaus/X\ntür/X\nStraße\n");
        const char* previous = std::getenv("DICPATH");
        // Tells a variable that was unset from one that was empty, so that TearDown can unset it
        // again.
        hadPath = previous != nullptr;
        // Copied at once, because the setenv below may invalidate the pointer that getenv
        // returned.
        previousPath = previous ? previous : "";
        setenv("DICPATH", (dictionaries.path + "/hunspell").c_str(), 1);
        engine = PObj::CreateObject<Morphology::IEngine>(L"MorphologyEngine.5");
        previousFolder = engine->GetUserDictionariesFolder();
        engine->SetUserDictionariesFolder(userFolder.Name());
        // Drops dictionaries that an earlier test may have loaded, so that the files written above
        // are read.
        engine->Reset();
    }
    void TearDown() override
    {
        // The temporary folders are members and are removed only after this method, when the
        // engine no longer points at them.
        engine->SetUserDictionariesFolder(previousFolder);
        engine->Reset();
        if (hadPath)
            setenv("DICPATH", previousPath.c_str(), 1);
        else
            unsetenv("DICPATH");
    }

    // Goes through a new language database on each call. Any count but one is recorded as a
    // failure and answered with a null pointer, since a fatal gtest assertion cannot be used in a
    // function that returns a value.
    static PObj::CPtr<Morphology::ILanguageProcessor> Processor(const wchar_t* language)
    {
        PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
        CProcessors processors;
        database->GetLanguageProcessors(language, processors);
        EXPECT_EQ(processors.Size(), 1) << language;
        return processors.Size() == 1 ? processors[0] : PObj::CPtr<Morphology::ILanguageProcessor>();
    }
    static Morphology::CCheckWordResult Check(Morphology::ILanguageProcessor* processor, const wchar_t* word)
    {
        Morphology::CCheckWordResult result;
        // Neither start value is an expected result, so a check that leaves the status or the
        // flags unwritten fails the comparison.
        result.Status = -7;
        result.Flags = 0xFF00;
        processor->CheckWord(word, result, Morphology::PM_CheckSpelling);
        return result;
    }
    // Looks at the status alone; a compound counts as known whatever its flags.
    static bool Known(Morphology::ILanguageProcessor* processor, const wchar_t* word)
    {
        return Check(processor, word).Status == Morphology::CCheckWordResult::S_Known;
    }

    CTempFolder dictionaries, userFolder;
    PObj::CPtr<Morphology::IEngine> engine;
    PObj::CUnicodeString previousFolder;
    bool hadPath = false;
    std::string previousPath;
};

TEST_F(SpellingTest, ChecksWordsOnTheInstalledDictionaries)
{
    struct Case {
        const wchar_t* language;
        const wchar_t* word;
        int status;
        uint32_t flags;
    };
    const int known = Morphology::CCheckWordResult::S_Known, unknown = Morphology::CCheckWordResult::S_Unknown;
    const uint32_t compound = Morphology::CCheckWordResult::F_Compound, numberLike = Morphology::CCheckWordResult::F_NumberLike;
    // Haustür is known as haus plus tür, both flagged X, whereas Hausstraße fails because Straße
    // is not flagged. A number alone is known without flags, while letters mixed with digits, as
    // in abc123, are unknown and marked number-like.
    const Case cases[] = {
        {L"English", L"recognition", known, 0},
        {L"English", L"Recognition", known, 0},
        {L"English", L"RECOGNITION", known, 0},
        {L"English", L"don't", known, 0},
        {L"English", L"recognitoin", unknown, 0},
        {L"English", L"Haus", unknown, 0},
        {L"English", L"abc123", unknown, numberLike},
        {L"English", L"21st", known, compound},
        {L"English", L"2024", known, 0},
        {L"English", L"", known, 0},
        {L"German", L"Straße", known, 0},
        {L"German", L"Haustür", known, compound},
        {L"German", L"Hausstraße", unknown, 0},
        {L"German", L"house", unknown, 0},
        {L"German", L"Haus2", unknown, numberLike},
    };
    for (const Case& c : cases) {
        PObj::CPtr<Morphology::ILanguageProcessor> processor = Processor(c.language);
        // Stops here on a null processor, which Check would dereference.
        ASSERT_TRUE(processor);
        Morphology::CCheckWordResult result = Check(processor, c.word);
        // Narrowing the word cuts its non-ASCII letters, which affects only the failure message.
        EXPECT_EQ(result.Status, c.status) << c.language << " " << std::string(c.word, c.word + wcslen(c.word));
        EXPECT_EQ(result.Flags, c.flags) << c.language << " " << std::string(c.word, c.word + wcslen(c.word));
    }
    // A word far beyond what a dictionary holds is unknown, and nothing breaks.
    EXPECT_FALSE(Known(Processor(L"English"), std::wstring(5000, L'a').c_str()));
}

TEST_F(SpellingTest, SuggestsTheLikelyWordsFirstUpToTheCount)
{
    struct Case {
        const wchar_t* word;
        const wchar_t* expected;  // among the first three
    };
    PObj::CPtr<Morphology::ILanguageProcessor> english = Processor(L"English");
    for (const Case& c : {Case{L"recognitoin", L"recognition"}, Case{L"speling", L"spelling"},
                          Case{L"documnet", L"document"}, Case{L"teh", L"the"}}) {
        PObj::CArray<PObj::CUnicodeString> suggestions;
        english->GetSuggestions(c.word, Morphology::PM_Suggestions, 3, suggestions, nullptr);
        ASSERT_GE(suggestions.Size(), 1) << W(c.word).size();
        EXPECT_LE(suggestions.Size(), 3);
        // Any place among the three will do, since the exact order depends on the installed
        // dictionary.
        bool found = false;
        for (int i = 0; i < suggestions.Size(); i++)
            found = found || W(suggestions[i]) == c.expected;
        EXPECT_TRUE(found) << std::string(c.expected, c.expected + wcslen(c.expected));
    }
    // The list is replaced; a count of 0 leaves it empty.
    PObj::CArray<PObj::CUnicodeString> list;
    // The stale entry would survive at index 0, and the size would exceed 1, if the call appended
    // to the list.
    list.Add(L"old");
    english->GetSuggestions(L"speling", Morphology::PM_Suggestions, 1, list, nullptr);
    ASSERT_EQ(list.Size(), 1);
    EXPECT_NE(W(list[0]), L"old");
    english->GetSuggestions(L"speling", Morphology::PM_Suggestions, 0, list, nullptr);
    EXPECT_EQ(list.Size(), 0);
    // Non-ASCII suggestions come back whole.
    PObj::CArray<PObj::CUnicodeString> german;
    Processor(L"German")->GetSuggestions(L"Strase", Morphology::PM_Suggestions, 5, german, nullptr);
    ASSERT_GE(german.Size(), 1);
    EXPECT_EQ(W(german[0]), L"Straße");
}

TEST_F(SpellingTest, GroupAndUserLanguagesUseTheDictionariesOfTheirBases)
{
    // A user language with two bases, in an order that the processors are expected to follow.
    PObj::CPtr<ILanguageDatabase> database =
        EngineTesting::CreateLanguageDatabase({{L"Office", L"Office", {L"German", L"English"}}});
    struct Case {
        const wchar_t* language;
        int processors;
    };
    // A base without a dictionary adds no processor, so Japanese+English gives 1 and Japanese
    // alone gives 0. A name the database does not know also gives 0 and raises nothing.
    for (const Case& c : {Case{L"English", 1}, Case{L"Japanese+English", 1}, Case{L"Office", 2},
                          Case{L"Japanese", 0}, Case{L"Abkhaz", 0}, Case{L"NoSuchLanguage", 0}}) {
        CProcessors processors;
        // The null entry must be gone afterwards, even where no processor is found: a call that
        // appended would leave 1 instead of 0.
        processors.Add(PObj::CPtr<Morphology::ILanguageProcessor>());
        database->GetLanguageProcessors(c.language, processors);
        EXPECT_EQ(processors.Size(), c.processors) << std::string(c.language, c.language + wcslen(c.language));
    }
    CProcessors office;
    database->GetLanguageProcessors(L"Office", office);
    ASSERT_EQ(office.Size(), 2);
    // Index 0 belongs to German and index 1 to English, the order of the bases given above.
    EXPECT_TRUE(Known(office[0], L"Straße"));
    EXPECT_FALSE(Known(office[0], L"street"));
    EXPECT_TRUE(Known(office[1], L"street"));

    // The engine lists the languages it has dictionaries for.
    std::vector<std::wstring> names;
    for (int i = 0; i < engine->GetLanguagesCount(); i++)
        names.push_back(W(engine->GetLanguageName(i)));
    // Fixes the order as well as the names.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"English", L"German", L"GermanNewSpelling"}));
    EXPECT_TRUE(engine->GetLanguageProcessor(L"English"));
    EXPECT_FALSE(engine->GetLanguageProcessor(L"Japanese"));
    // The valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { engine->GetLanguageName(3); }));
}

TEST_F(SpellingTest, AnAddedWordStaysInTheLanguagesUserDictionary)
{
    const wchar_t* word = L"Pelmarkish";
    PObj::CPtr<Morphology::ILanguageProcessor> english = Processor(L"English");
    // The later checks prove something only if the installed dictionary does not already hold the
    // word.
    ASSERT_FALSE(Known(english, word));
    PObj::CPtr<CErrors> errors(new CErrors);
    english->AddWordForms(PObj::CPtr<CForms>(new CForms({word, L"Überzeile"})), Morphology::PM_AddToUserDictionary, errors);
    EXPECT_TRUE(errors->seen.empty());
    EXPECT_TRUE(Known(english, word));
    // One word per line in the order of adding, with Ü stored as UTF-8.
    EXPECT_EQ(ReadFile(userFolder.path + "/English.userdic"), "Pelmarkish\nÜberzeile\n");

    // A new engine object, after the loaded dictionaries were dropped, reads it from the folder.
    PObj::CreateObject<Morphology::IEngine>(L"MorphologyEngine.5")->Reset();
    PObj::CPtr<Morphology::IEngine> other = PObj::CreateObject<Morphology::IEngine>(L"MorphologyEngine.5");
    // The folder was set through the fixture's engine object, and this one answers it too.
    EXPECT_EQ(W(other->GetUserDictionariesFolder()), W(userFolder.Name()));
    EXPECT_TRUE(Known(other->GetLanguageProcessor(L"English"), word));
    EXPECT_TRUE(Known(Processor(L"English"), L"Überzeile"));
    // Hides the fixture's member of the same name for the rest of this test.
    PObj::CArray<PObj::CUnicodeString> dictionaries;
    other->GetUserDictionaries(dictionaries);
    ASSERT_EQ(dictionaries.Size(), 1);
    EXPECT_EQ(W(dictionaries[0]), L"English");

    // Unknown in another language, and under another folder.
    EXPECT_FALSE(Known(Processor(L"German"), word));
    CTempFolder otherFolder;
    // Nothing exists at this path yet; adding a word below has to create all three levels.
    other->SetUserDictionariesFolder(otherFolder.Name("not/yet/made"));
    // The change of folder takes effect without a Reset, so words of the earlier folder are gone
    // at once.
    EXPECT_FALSE(Known(Processor(L"English"), word));
    // A null error handler is accepted.
    Processor(L"German")->AddWordForms(PObj::CPtr<CForms>(new CForms({L"Kaffeehaus"})), Morphology::PM_AddToUserDictionary, nullptr);
    EXPECT_EQ(ReadFile(otherFolder.path + "/not/yet/made/German.userdic"), "Kaffeehaus\n");
    other->SetUserDictionariesFolder(userFolder.Name());
    // Going back to the first folder brings its words back, while Kaffeehaus stays behind in the
    // other one.
    EXPECT_TRUE(Known(Processor(L"English"), word));
    EXPECT_FALSE(Known(Processor(L"German"), L"Kaffeehaus"));

    // Adding a word again keeps one line of it.
    english->AddWordForms(PObj::CPtr<CForms>(new CForms({word})), Morphology::PM_AddToUserDictionary, nullptr);
    // The processor was obtained before the Reset and the changes of folder, and it still works on
    // the dictionary of the current folder.
    EXPECT_EQ(ReadFile(userFolder.path + "/English.userdic"), "Pelmarkish\nÜberzeile\n");
}

TEST_F(SpellingTest, FormsThatAreNoWordsOrTooLongAreReportedAndLeftOut)
{
    // These lie on both sides of the limit: 40 letters are accepted and 41 are reported as too
    // long.
    const std::wstring fortyOne(41, L'q'), forty(40, L'z');
    PObj::CPtr<Morphology::ILanguageProcessor> english = Processor(L"English");
    PObj::CPtr<CErrors> errors(new CErrors);
    // The handler answers yes, so the addition goes on past the three bad forms and still reaches
    // the two good ones behind them.
    english->AddWordForms(PObj::CPtr<CForms>(new CForms({fortyOne, L"two words", L"", forty, L"Zzyzxian"})),
                          Morphology::PM_AddToUserDictionary, errors);
    // Fatal, because the lines below index three entries.
    ASSERT_EQ(errors->seen.size(), 3u);
    EXPECT_EQ(errors->seen[0], std::make_pair(fortyOne, Morphology::CET_TooLong));
    EXPECT_EQ(errors->seen[1], std::make_pair(std::wstring(L"two words"), Morphology::CET_NotAWord));
    EXPECT_EQ(errors->seen[2], std::make_pair(std::wstring(), Morphology::CET_NotAWord));
    EXPECT_FALSE(Known(english, fortyOne.c_str()));
    EXPECT_TRUE(Known(english, forty.c_str()));
    EXPECT_TRUE(Known(english, L"Zzyzxian"));

    // A handler that answers no stops the addition at the bad form.
    PObj::CPtr<CErrors> stopping(new CErrors);
    stopping->goOn = false;
    english->AddWordForms(PObj::CPtr<CForms>(new CForms({L"Qwertyish", fortyOne, L"Asdfish"})),
                          Morphology::PM_AddToUserDictionary, stopping);
    EXPECT_EQ(stopping->seen.size(), 1u);
    // Forms are handled in order: the one before the bad form stays added, and the one behind it
    // is not reached.
    EXPECT_TRUE(Known(english, L"Qwertyish"));
    EXPECT_FALSE(Known(english, L"Asdfish"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { english->AddWordForms(nullptr, Morphology::PM_AddToUserDictionary, nullptr); }));
}

TEST_F(SpellingTest, AWordThatCannotBeKeptIsAFileErrorAndStaysUnknown)
{
    // A plain file stands where a parent folder would be needed, so the dictionary folder below it
    // cannot be created.
    WriteFile(userFolder.path + "/plain", "not a folder\n");
    engine->SetUserDictionariesFolder(userFolder.Name("plain/dictionaries"));
    PObj::CPtr<Morphology::ILanguageProcessor> english = Processor(L"English");
    // Stays 0 if nothing is thrown, which the comparison with 5 then catches.
    int errorType = 0;
    try {
        english->AddWordForms(PObj::CPtr<CForms>(new CForms({L"Unkeptish"})), Morphology::PM_AddToUserDictionary, nullptr);
    } catch (PObj::CFileException* e) {
        errorType = e->ErrorType();
        // The exception is thrown by pointer, so whoever catches it has to delete it.
        e->Delete();
    }
    EXPECT_EQ(errorType, 5);
    // The word must not remain known in memory when it could not be written to the file.
    EXPECT_FALSE(Known(english, L"Unkeptish"));
    EXPECT_EQ(ReadFile(userFolder.path + "/plain"), "not a folder\n");
}

TEST_F(SpellingTest, UserDictionaryNamesStayInsideTheFolder)
{
    struct Case {
        const wchar_t* name;
        bool accepted;
    };
    // Two dots are refused anywhere, even in x..y, which names no other folder, and so is a
    // leading dot. A space inside the name is fine.
    for (const Case& c : {Case{L"English", true}, Case{L"Office 2", true}, Case{L"../English", false},
                          Case{L"..", false}, Case{L"a/b", false}, Case{L"/etc/passwd", false},
                          Case{L"", false}, Case{L"Line\nBreak", false}, Case{L"x..y", false}, Case{L".hidden", false}}) {
        bool raised = PObjTesting::RaisesInternalError([&] { EngineImpl::UserDictionaryPath(L"/dicts", c.name); });
        EXPECT_EQ(raised, !c.accepted) << std::string(c.name, c.name + wcslen(c.name));
    }
    // The folder already ends in a slash, and no second one is added.
    EXPECT_EQ(W(EngineImpl::UserDictionaryPath(L"/dicts/", L"English")), L"/dicts/English.userdic");

    // A user language named like a path is checked with its base's dictionary, kept in the folder.
    PObj::CPtr<ILanguageDatabase> database =
        EngineTesting::CreateLanguageDatabase({{L"../../escaped", L"Escaped", {L"English"}}});
    CProcessors processors;
    database->GetLanguageProcessors(L"../../escaped", processors);
    ASSERT_EQ(processors.Size(), 1);
    processors[0]->AddWordForms(PObj::CPtr<CForms>(new CForms({L"Outsidish"})), Morphology::PM_AddToUserDictionary, nullptr);
    // The file is named after the base language, so the path-like name of the user language has no
    // part in the path.
    EXPECT_EQ(ReadFile(userFolder.path + "/English.userdic"), "Outsidish\n");
    // Files of other kinds and names that are no language's are not listed.
    WriteFile(userFolder.path + "/notes.txt", "x\n");
    // Without the ending .userdic the name left is a single dot, which is not a language's name.
    WriteFile(userFolder.path + "/..userdic", "x\n");
    PObj::CArray<PObj::CUnicodeString> names;
    engine->GetUserDictionaries(names);
    // One entry remains of the three files in the folder.
    ASSERT_EQ(names.Size(), 1);
    EXPECT_EQ(W(names[0]), L"English");
}

}  // namespace
}  // namespace SpellingTesting
