// The word spelling checker: its decision table over the user's options and the processors'
// answers, suggestions, additions to the user dictionary, on processors of the test's own and on
// hunspell with a dictionary of the test's own; flag translation; internal language names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "EngineTesting.h"
#include "SpellSettingsTesting.h"
#include "PelmUI/SpellAndFind/ParagraphWordSet.h"
#include "PelmUI/SpellAndFind/WordSpellingChecker.h"
#include "VQAppCore/SpellSettings.h"

namespace {

using EditorTesting::RaisesInternalError;
using EditorTesting::Wide;
using CProcessors = PObj::CArray<PObj::CPtr<Morphology::ILanguageProcessor>>;

// A processor with one answer for every word.
class CFakeProcessor : public Morphology::ILanguageProcessor {
public:
    CFakeProcessor(int status, uint32_t flags, std::vector<std::wstring> suggestions = {})
        : status(status), flags(flags), suggestions(std::move(suggestions))
    {
    }
    // The word itself is ignored, so the verdict of a case depends on the processors' order and
    // answers alone. The count in checks shows later which processors the checker reached before
    // it settled.
    void CheckWord(const PObj::CUnicodeString&, Morphology::CCheckWordResult& result, uint32_t mode) override
    {
        checks++;
        EXPECT_EQ(0x10u, mode);
        result.Status = status;
        result.Flags = flags;
    }
    // The list is emptied first and maxCount caps this processor's own words, so a caller that
    // joins several processors has to merge their lists itself: handing the same list on would
    // lose the earlier words.
    void GetSuggestions(const PObj::CUnicodeString&, uint32_t mode, int maxCount, PObj::CArray<PObj::CUnicodeString>& out,
                        PObj::IObject* reserved) override
    {
        asked++;
        EXPECT_EQ(0x40u, mode);
        EXPECT_EQ(nullptr, reserved);
        out.DeleteAll();
        for (size_t i = 0; i < suggestions.size() && out.Size() < maxCount; i++)
            out.Add(PObj::CUnicodeString(suggestions[i].c_str()));
    }
    // Drains the iterator, reusing one form for the whole loop. A word is noted before its length
    // is tested, so a refused word ends up in added as well; a test has to compare added before it
    // tries an overlong word.
    void AddWordForms(Morphology::IEnumWordForms* forms, int mode, Morphology::ICompilingErrorHandler* errors) override
    {
        EXPECT_EQ(1, mode);
        Morphology::CWordForm form;
        while (forms->GetNextWordForm(form)) {
            added.push_back(Wide(form.Text));
            EXPECT_EQ(0u, form.Attribute);
            if (form.Text.Length() > Morphology::MaxUserWordLength)
                errors->ProcessError(form, Morphology::CET_TooLong);
        }
    }
    // 0 stands for a word the processor knows, 1 for one it does not. The flags refine either
    // answer: 0x1 marks a known word as a compound, 0x20 marks an unknown one as forgivable.
    int status;
    uint32_t flags;
    std::vector<std::wstring> suggestions;
    std::vector<std::wstring> added;
    int checks = 0, asked = 0;
};

// A database whose only language, "Test", has the given processors.
class CFakeDatabase : public ILanguageDatabase {
public:
    ILanguages* Languages() const override { return nullptr; }
    PObj::CPtr<IRecognitionLanguage> BuildRecognitionLanguage(const PObj::CArray<PObj::CUnicodeString>&, uint32_t) const override
    {
        return PObj::CPtr<IRecognitionLanguage>();
    }
    void ParseBlockLanguageText(const PObj::CUnicodeString&, PObj::CArray<PObj::CUnicodeString>&) const override {}
    void SetTempFolder(const PObj::CUnicodeString&) override {}
    bool SetCustomDictionaryPath(const PObj::CUnicodeString&) override { return false; }
    void GetLanguageProcessors(const PObj::CUnicodeString& name, CProcessors& out) override
    {
        // Counted before the name is compared, so a count of zero proves that the database was not
        // asked at all, not even for a language it lacks. Any name but "Test" yields an empty
        // list.
        requests++;
        out.DeleteAll();
        if (name == L"Test")
            for (const auto& processor : processors)
                out.Add(PObj::CPtr<Morphology::ILanguageProcessor>(processor.Ptr()));
    }
    int AddUserLanguage(const PObj::CUnicodeString&, const PObj::CUnicodeString&, const PObj::CArray<PObj::CUnicodeString>&) override
    {
        return -1;
    }
    bool RemoveUserLanguage(const PObj::CUnicodeString&) override { return false; }
    // Handed out in this order and as the same objects, so a test can read their counters after
    // the checker has used them. The list is read at each request, which lets a test add
    // processors later.
    std::vector<PObj::CPtr<CFakeProcessor>> processors;
    int requests = 0;
};

// The options the cases vary: non-lexical words, compounds, numbers.
PObj::CPtr<ISpellSettings> Settings(bool nonLexical, bool composits, bool numbers)
{
    // Options not set here keep the defaults of CChoices.
    SpellSettingsTesting::CChoices choices;
    choices.StopOnNonLexical = nonLexical;
    choices.StopOnComposits = composits;
    choices.IgnoreNumbers = numbers;
    return PObj::CPtr<ISpellSettings>(new SpellSettingsTesting::CTestSpellSettings(choices));
}

// The checker gets the text as a separate argument, so Length stays 4 even where a test passes a
// longer word such as "haustür".
CParagraphWord Word(const wchar_t* language = L"Test", uint16_t id = 0x0409)
{
    CParagraphWord word;
    word.Language = language;
    word.LanguageId = id;
    word.Length = 4;
    return word;
}

// Answers of processors, in order.
enum TAnswer { Known, Compound, Forgivable, Unknown };

// Known is accepted under the options tried here. Compound is accepted unless StopOnComposits is
// set, and Forgivable is rejected unless IgnoreNumbers is set. Unknown is rejected whenever it is
// consulted.
PObj::CPtr<CFakeProcessor> Processor(TAnswer answer)
{
    switch (answer) {
    case Known:
        return PObj::CPtr<CFakeProcessor>(new CFakeProcessor(0, 0));
    case Compound:
        return PObj::CPtr<CFakeProcessor>(new CFakeProcessor(0, 0x1));
    case Forgivable:
        return PObj::CPtr<CFakeProcessor>(new CFakeProcessor(1, 0x20));
    default:
        return PObj::CPtr<CFakeProcessor>(new CFakeProcessor(1, 0));
    }
}

TEST(WordSpellingChecker, DecisionTableOfOptionsAndProcessorAnswers)
{
    // Options: none (no settings object) or (StopOnNonLexical, StopOnComposits, IgnoreNumbers).
    enum TOptions { None, Off, Plain, Composits, Numbers };
    // The rows fix these rules. With StopOnNonLexical off the word passes unasked, and with no
    // processors it passes too. Otherwise the first full acceptance settles it: in {Compound,
    // Known, Unknown} under Composits the compound is not enough, Known accepts, and the third
    // processor is not asked. Without an acceptance, forgivable answers save the word under
    // Numbers if no processor gives a plain rejection: {Forgivable, Forgivable} passes,
    // {Forgivable, Unknown} fails.
    struct {
        TOptions options;
        std::vector<TAnswer> answers;
        bool correct;
        std::vector<int> checks;  // how often each processor was asked
    } const cases[] = {
        {Off, {Unknown}, true, {0}},
        {None, {Known}, true, {1}},
        {None, {Unknown}, false, {1}},
        {None, {}, true, {}},
        {None, {Compound}, true, {1}},
        {Plain, {Compound}, true, {1}},
        {Composits, {Compound}, false, {1}},
        {None, {Forgivable}, false, {1}},
        {Plain, {Forgivable}, false, {1}},
        {Numbers, {Forgivable, Forgivable}, true, {1, 1}},
        {Numbers, {Forgivable, Unknown}, false, {1, 1}},
        {Composits, {Compound, Known, Unknown}, true, {1, 1, 0}},
        {Composits, {Compound, Forgivable}, false, {1, 1}},
        {Numbers, {Unknown}, false, {1}},
    };
    for (size_t k = 0; k < std::size(cases); k++) {
        const auto& c = cases[k];
        PObj::CPtr<CFakeDatabase> database(new CFakeDatabase);
        for (TAnswer answer : c.answers)
            database->processors.push_back(Processor(answer));
        // Stays null for None, which the checker has to treat like Plain: a compound passes and a
        // forgivable word does not.
        PObj::CPtr<ISpellSettings> settings;
        if (c.options != None)
            settings = Settings(c.options != Off, c.options == Composits, c.options == Numbers);
        CWordSpellingChecker checker(settings.Ptr(), database.Ptr());
        EXPECT_EQ(c.correct, checker.CheckWord(Word(), L"word")) << "case " << k;
        for (size_t i = 0; i < c.checks.size(); i++)
            EXPECT_EQ(c.checks[i], database->processors[i]->checks) << "case " << k << " processor " << i;
        // Zero checks would also result if the processors were fetched and then left alone; the
        // request count shows that the option is decided before the database is involved.
        if (c.options == Off) {
            EXPECT_EQ(0, database->requests) << "case " << k;
        }
    }
    // Without a language, or with identifier 255 even when a name is set: correct, nobody asked.
    PObj::CPtr<CFakeDatabase> database(new CFakeDatabase);
    // This processor rejects every word, so a checker that consulted it would return false. The
    // two calls differ in what is missing: the first has a name but identifier 255, the second a
    // valid identifier but an empty name. Either one is enough to skip the check.
    database->processors.push_back(Processor(Unknown));
    CWordSpellingChecker checker(nullptr, database.Ptr());
    EXPECT_TRUE(checker.CheckWord(Word(L"Test", 255), L"word"));
    EXPECT_TRUE(checker.CheckWord(Word(L""), L"word"));
    EXPECT_EQ(0, database->requests);
}

TEST(WordSpellingChecker, SuggestionsAndAdditions)
{
    PObj::CPtr<CFakeDatabase> database(new CFakeDatabase);
    CWordSpellingChecker checker(nullptr, database.Ptr());
    PObj::CArray<PObj::CUnicodeString> list;
    list.Add(PObj::CUnicodeString(L"old"));
    // No processors: the list stays.
    checker.GetSuggestions(Word(), L"wrod", 5, list);
    ASSERT_EQ(1, list.Size());
    // Added after the checker has already asked for "Test" and got nothing, so the calls below
    // pass only if an empty answer is not kept for good.
    database->processors.push_back(PObj::CPtr<CFakeProcessor>(new CFakeProcessor(1, 0, {L"word", L"wood"})));
    database->processors.push_back(PObj::CPtr<CFakeProcessor>(new CFakeProcessor(1, 0, {L"ward", L"wore", L"worm"})));
    // A maximum of 0 clears the list and asks nobody.
    checker.GetSuggestions(Word(), L"wrod", 0, list);
    EXPECT_EQ(0, list.Size());
    EXPECT_EQ(0, database->processors[0]->asked);
    // Processors are used in order until the maximum is reached: two words from the first, then
    // two of the second's three, so "worm" is dropped. "old" does not come back.
    checker.GetSuggestions(Word(), L"wrod", 4, list);
    std::vector<std::wstring> got;
    for (int i = 0; i < list.Size(); i++)
        got.push_back(Wide(list[i]));
    EXPECT_EQ((std::vector<std::wstring>{L"word", L"wood", L"ward", L"wore"}), got);
    checker.GetSuggestions(Word(), L"wrod", 2, list);
    EXPECT_EQ(2, list.Size());
    // The second processor was asked once, by the call with a maximum of 4. With a maximum of 2
    // the first processor fills the list alone, so the count must still be 1.
    EXPECT_EQ(0, database->processors[1]->asked - 1);

    // Additions go to the first processor; 41 characters are refused with the user's message.
    EXPECT_TRUE(checker.AddToDictionary(Word(), L"Pelmark", nullptr));
    EXPECT_EQ((std::vector<std::wstring>{L"Pelmark"}), database->processors[0]->added);
    try {
        // One character over the limit of 40 named in the message.
        checker.AddToDictionary(Word(), PObj::CUnicodeString(std::wstring(41, L'x').c_str()), nullptr);
        ADD_FAILURE() << "a word of 41 characters was added";
    } catch (PObj::CCheckException* e) {
        // The exception is thrown as a pointer, so the handler that catches it has to release it
        // with Delete once the identifier and message have been read.
        EXPECT_EQ(L"MSG_PU_TOO_LONG_WORD_TO_ADD", Wide(e->Error().Id()));
        EXPECT_EQ(L"You cannot add words longer than 40 characters.", Wide(e->MessageText()));
        e->Delete();
    }
    // With no processor there is nowhere to store the word, so adding fails, while CheckWord and
    // GetSuggestions accept the same situation quietly.
    EXPECT_TRUE(RaisesInternalError([&] { checker.AddToDictionary(Word(L"Other"), L"word", nullptr); }));
    // Any other complaint of the dictionary is an internal error.
    PObj::CPtr<CAddWordErrorHandler> handler(new CAddWordErrorHandler);
    EXPECT_TRUE(RaisesInternalError([&] { handler->ProcessError(Morphology::CWordForm(), Morphology::CET_NotAWord); }));
    PObj::CPtr<CSimpleWordFormsIterator> forms(new CSimpleWordFormsIterator(L"one"));
    Morphology::CWordForm form;
    // A leftover value, planted to show that the iterator overwrites the attribute instead of
    // leaving what the caller's form held.
    form.Attribute = 7;
    EXPECT_TRUE(forms->GetNextWordForm(form));
    EXPECT_EQ(0u, form.Attribute);
    EXPECT_FALSE(forms->GetNextWordForm(form));
    forms->Reset();
    EXPECT_TRUE(forms->GetNextWordForm(form));
}

TEST(WordSpellingChecker, FlagTranslation)
{
    // Each pair holds a source bit and the bit it becomes: 0x1 turns into 0x4, and 0x4 into 0x8.
    // Bits without a pair vanish.
    const CFlagsConversionPair pairs[] = {{0x1, 0x4}, {0x4, 0x8}};
    struct {
        // The expected results are those of flags whose masked bits are inverted before
        // translation. Mask 0x1 with flags 0 gives 0x1 and so 0x4; mask 0x5 with flags 0x5 cancels
        // to 0. The last row has a bit above the low 32, which must not disturb the others.
        uint64_t mask, flags, result;
    } const cases[] = {{0, 0, 0}, {0, 0x5, 0xC}, {0, 0x2, 0}, {0x1, 0, 0x4}, {0x5, 0x5, 0}, {0, 0x100000000ull | 0x4, 0x8}};
    for (const auto& c : cases)
        EXPECT_EQ(c.result, CFlagsConvertor(pairs, 2, c.mask).Convert64(c.flags)) << c.mask << " " << c.flags;
    EXPECT_EQ(0u, CFlagsConvertor(nullptr, 0, 0).Convert64(0xFFFF));
    EXPECT_EQ(0x4u, CFlagsConvertor(pairs, 2, 0x100000000ull).Convert(0x100000001ull));
}

// Hunspell over a German dictionary of the test's own whose words compound, in a private DICPATH,
// and user dictionaries in a folder of the test.
class HunspellSpelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the unique name over the six X characters, so it needs a buffer it can
        // modify.
        std::string pattern = (std::filesystem::temp_directory_path() / "pelm-words-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        std::filesystem::create_directories(folder + "/hunspell");
        std::filesystem::create_directories(folder + "/user");
        // Words flagged X may be joined if each part has at least 3 letters, so "haus" and "tür"
        // make "haustür". "Straße" has no flag and stands alone. The stream is a temporary, closed
        // at the end of the statement, so the file is complete before the engine is created.
        std::ofstream(folder + "/hunspell/de_DE.aff") << "SET UTF-8\nTRY esianrtolcdugmphbyfvkwz\nCOMPOUNDFLAG X\nCOMPOUNDMIN 3\n";
        std::ofstream(folder + "/hunspell/de_DE.dic") << "3\nhaus/X\ntür/X\nStraße\n";
        const char* previous = std::getenv("DICPATH");
        hadPath = previous != nullptr;
        // Copied because the setenv below may invalidate the pointer from getenv. hadPath keeps an
        // unset variable apart from an empty one, so TearDown can restore either.
        previousPath = previous ? previous : "";
        setenv("DICPATH", (folder + "/hunspell").c_str(), 1);
        engine = PObj::CreateObject<Morphology::IEngine>(L"MorphologyEngine.5");
        previousFolder = engine->GetUserDictionariesFolder();
        engine->SetUserDictionariesFolder(PObj::CUnicodeString((folder + "/user").c_str(), PObj::CP_UTF8));
        engine->Reset();
        database = EngineTesting::CreateLanguageDatabase();
    }
    void TearDown() override
    {
        // Put back before the folder is deleted, so the engine is not left pointing at a directory
        // that is gone.
        engine->SetUserDictionariesFolder(previousFolder);
        engine->Reset();
        if (hadPath)
            setenv("DICPATH", previousPath.c_str(), 1);
        else
            unsetenv("DICPATH");
        // The overload taking an error code does not throw, so a failed clean-up cannot end the
        // test with an exception.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    std::string folder, previousPath;
    bool hadPath = false;
    PObj::CPtr<Morphology::IEngine> engine;
    PObj::CUnicodeString previousFolder;
    PObj::CPtr<ILanguageDatabase> database;
};

TEST_F(HunspellSpelling, CompoundsUnderTheOptionsSuggestionsAndTheUserDictionary)
{
    const CParagraphWord german = Word(L"German", 0x0407);
    PObj::CPtr<ISpellSettings> plain = Settings(true, false, false), composits = Settings(true, true, false);
    CWordSpellingChecker checker(plain.Ptr(), database.Ptr());
    EXPECT_TRUE(checker.CheckWord(german, L"Straße"));
    EXPECT_TRUE(checker.CheckWord(german, L"haustür"));
    // Same word and dictionary as the line above; StopOnComposits alone turns the answer round.
    EXPECT_FALSE(CWordSpellingChecker(composits.Ptr(), database.Ptr()).CheckWord(german, L"haustür"));
    EXPECT_FALSE(checker.CheckWord(german, L"Strasse"));
    PObj::CArray<PObj::CUnicodeString> suggestions;
    checker.GetSuggestions(german, L"Strase", 3, suggestions);
    ASSERT_GE(suggestions.Size(), 1);
    EXPECT_EQ(L"Straße", Wide(suggestions[0]));

    // Establishes that the word is unknown beforehand, so its acceptance below can be put down to
    // the addition.
    EXPECT_FALSE(checker.CheckWord(german, L"Pelmark"));
    EXPECT_TRUE(checker.AddToDictionary(german, L"Pelmark", nullptr));
    // A new checker is used, so the word has to come from the dictionary and not from anything the
    // first checker might remember.
    EXPECT_TRUE(CWordSpellingChecker(plain.Ptr(), database.Ptr()).CheckWord(german, L"Pelmark"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/user/German.userdic"));
    const std::wstring longWord(41, L'w');
    try {
        checker.AddToDictionary(german, PObj::CUnicodeString(longWord.c_str()), nullptr);
        ADD_FAILURE() << "a word of 41 characters was added";
    } catch (PObj::CCheckException* e) {
        EXPECT_EQ(L"MSG_PU_TOO_LONG_WORD_TO_ADD", Wide(e->Error().Id()));
        e->Delete();
    }
    // The refused word must not have been stored: it is still misspelt after the exception.
    EXPECT_FALSE(checker.CheckWord(german, PObj::CUnicodeString(longWord.c_str())));
}

TEST(BaseToInternalLanguageNames, AskedOncePerNameAndRebound)
{
    PObj::CPtr<ILanguageDatabase> database = EngineTesting::CreateLanguageDatabase();
    CBaseToInternalLanguageNameCache cache;
    // A failed binding must leave the cache usable, as the next line binds the same object to a
    // real database.
    EXPECT_TRUE(RaisesInternalError([&] { cache.Create(nullptr); }));
    cache.Create(database.Ptr());
    EXPECT_EQ(L"German", Wide(cache.GetInternalLanguageName(L"German")));
    // A name the database does not know gives an empty string, not an error, and asking again must
    // give the same answer.
    EXPECT_EQ(L"", Wide(cache.GetInternalLanguageName(L"Quenya")));
    EXPECT_EQ(L"", Wide(cache.GetInternalLanguageName(L"Quenya")));
}

}  // namespace
