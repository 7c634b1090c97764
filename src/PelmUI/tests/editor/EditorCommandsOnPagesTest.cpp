// The caret, position, search and spelling commands over real rendered paragraphs: positions round
// trip through the document, line edges for scrolling, the caret at the top or bottom, arrows in
// right-to-left text, and the spelling commands on English and German words checked by hunspell
// with a user-dictionary folder of the test.
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "EditorTesting.h"
#include "Morphology/Morphology.h"
#include "PelmUI/Editor/EditorCommands.h"
#include "PelmUI/Editor/EditorSpellingOperations.h"
#include "PelmUI/Editor/SelectionUndo.h"
#include "PelmUI/IgnoredWords.h"

using namespace EditorTesting;

// Adds nothing to EditorFixture. The separate name gives these tests their own suite, which starts
// from the base set-up without the dictionaries and languages that EditorSpelling adds.
class EditorCommandsOnText : public EditorFixture {};

TEST_F(EditorCommandsOnText, PositionsToCursorsOnAText)
{
    Show({L"First paragraph here.", L"", L"Second one."});
    ITextStorage* storage = page->GetTextStorage();
    // Counting from 0, "First " fills characters 0 to 5, so character 6 is the "p" of "paragraph".
    // The text position and the cursor index are expected to agree here.
    const CEditorPosition at = EditorTesting::PositionIn(block->GetId(), 0, 6);
    CEditorCursor placed;
    CSetCursorPositionCommand set(at, &placed, storage);
    EXPECT_TRUE(set.Execute(Root()));
    EXPECT_EQ(P(0), placed.GetItem());
    EXPECT_EQ(6, placed.GetIndex());
    // An unset range gives an unset position (and true); an unset position resets the cursor.
    CEditorRange unset;
    CGetCursorPositionCommand get(&unset, true, storage);
    EXPECT_TRUE(get.Execute(Root()));
    EXPECT_FALSE(get.GetPosition().IsSet);
    CEditorCursor cursor;
    // The cursor starts at a real place, so the null item after the reset shows that the command
    // cleared it, not that it was never set.
    cursor.SetLocation(P(0), 1);
    CSetCursorPositionCommand reset(CEditorPosition(), &cursor, storage);
    EXPECT_TRUE(reset.Execute(Root()));
    EXPECT_EQ(nullptr, cursor.GetItem());
    // A character index at the paragraph's length is its end; a paragraph the text lacks is no place.
    CEditorPosition far = EditorTesting::PositionIn(block->GetId(), 2, P(2)->GetLength());
    CSetCursorPositionCommand atEnd(far, &cursor, storage);
    EXPECT_TRUE(atEnd.Execute(Root()));
    // The paragraph's length does not come back as a number. The cursor holds the marker End, so
    // code that compares indexes has to expect both forms.
    EXPECT_EQ(CEditorCursor::End, cursor.GetIndex());
    // The text has paragraphs 0 to 2. The cursor still holds the end of paragraph 2 from the
    // command before, so the null item below shows that a failed lookup also clears the cursor and
    // leaves no stale place behind.
    far.ParagraphIndex = 9;
    CSetCursorPositionCommand missing(far, &cursor, storage);
    EXPECT_FALSE(missing.Execute(Root()));
    EXPECT_EQ(nullptr, cursor.GetItem());
    // The lambda only constructs the command, so a null cursor must be refused by the constructor,
    // before any Execute.
    EXPECT_TRUE(RaisesInternalError([&] { CSetCursorPositionCommand bad(far, nullptr, storage); }));
}

TEST_F(EditorCommandsOnText, LineEdgesForScrolling)
{
    Show({L"one two three four five six seven eight nine ten", L"eleven twelve"}, 2000);
    std::vector<PObj::CRect> lines;
    for (int p = 0; p < Root()->ChildrenCount(); p++)
        for (int i = 0; i < P(p)->GetLinesCount(); i++)
            lines.push_back(P(p)->GetLine(i)->GetRect());
    // Two paragraphs giving three or more lines means that at least one of them wrapped. It also
    // has to stop the test here, because front() and back() below need a filled vector.
    ASSERT_GE(lines.size(), 3u);
    // Widened by 1000 at both ends so that every line's top and bottom lies well inside the band.
    // The search type alone then decides which edge is found.
    PObj::CRect band = Root()->GetRenderedRect();
    band.bottom += 1000;
    band.top -= 1000;
    struct Case {
        TScrollLinePositionSearchType type;
        int expected;
    };
    // The two "up" searches return line tops and the two "down" searches return line bottoms. With
    // all lines in the band, SLP_LineUp gives the lowest top and SLP_PageUp the highest, while
    // SLP_PageDown gives the lowest bottom and SLP_LineDown the highest.
    const Case cases[] = {
        {SLP_LineUp, lines.back().top},
        {SLP_PageUp, lines.front().top},
        {SLP_PageDown, lines.back().bottom},
        {SLP_LineDown, lines.front().bottom},
    };
    for (const Case& c : cases) {
        CFindScrollLinePositionCommand command(band, c.type);
        EXPECT_TRUE(command.Execute(Root())) << c.type;
        EXPECT_EQ(c.expected, command.GetPosition()) << c.type;
    }
    // A band between two line edges finds nothing.
    const PObj::CRect inside(band.left, lines.front().top + 1, band.right, lines.front().bottom - 1);
    CFindScrollLinePositionCommand none(inside, SLP_LineUp);
    EXPECT_FALSE(none.Execute(Root()));
    // The command is built outside the lambda, so an unknown search type gets past the constructor
    // and is refused only when Execute runs.
    CFindScrollLinePositionCommand wrong(band, static_cast<TScrollLinePositionSearchType>(7));
    EXPECT_TRUE(RaisesInternalError([&] { wrong.Execute(Root()); }));
}

TEST_F(EditorCommandsOnText, CaretAtTopOrBottomSelectAllAndArrowsInRightToLeftText)
{
    // The second paragraph has to wrap. On a single line, the last line's first index would also
    // be the paragraph's start, and the check of the bottom caret could not tell the two apart.
    Show({L"top paragraph", L"a longer bottom paragraph that wraps over more than one line of the text"}, 2000);
    CEditorRange range;
    CPlaceCursorCommand top(true, &range);
    EXPECT_TRUE(top.Execute(Root()));
    EXPECT_EQ(P(0), range.Cursor().GetItem());
    EXPECT_EQ(0, range.Cursor().GetIndex());
    CPlaceCursorCommand bottom(false, &range);
    EXPECT_TRUE(bottom.Execute(Root()));
    EXPECT_EQ(P(1), range.Cursor().GetItem());
    // The bottom caret stands at the start of the last line, not at the end of the text.
    EXPECT_EQ(P(1)->GetLine(P(1)->GetLinesCount() - 1)->GetFirst(), range.Cursor().GetIndex());
    // Both ends of the range were at the top before, so an empty range shows that the command
    // moved the anchor along with the cursor and selected nothing.
    EXPECT_TRUE(range.IsEmpty());

    CSelectAllCommand all(&range);
    EXPECT_TRUE(all.Execute(Root()));
    // Selecting all anchors the range in the root item itself, from index 0 to End, and not in the
    // first and last paragraphs. Code that reads a range must cope with ends that are not in a
    // paragraph.
    EXPECT_EQ(Root(), range.Anchor().GetItem());
    EXPECT_EQ(0, range.Anchor().GetIndex());
    EXPECT_EQ(CEditorCursor::End, range.Cursor().GetIndex());
    // The command accepts only the root. Given a paragraph, Execute raises an internal error and
    // does not select just that paragraph.
    CSelectAllCommand notRoot(&range);
    EXPECT_TRUE(RaisesInternalError([&] { notRoot.Execute(P(0)); }));

    // Left and right swap in a right-to-left paragraph; Home never changes; left-to-right stays.
    text->GetParagraph(1)->GetParagraphParams()->SetRightToLeft(true);
    struct Case {
        int paragraph;
        unsigned key, expected;
    };
    // Each row is paragraph, key, expected key. In paragraph 1, 37 becomes 39 and 39 becomes 37,
    // while 38 and 36 come back as they went in. The last row sends 37 to the left-to-right
    // paragraph 0, where it must stay 37.
    const Case cases[] = {{1, 37, 39}, {1, 39, 37}, {1, 38, 38}, {1, 36, 36}, {0, 37, 37}};
    for (const Case& c : cases) {
        Place(P(c.paragraph), 2);
        CCorrectArrowKeyCommand command(&Range(), c.key);
        command.Execute(Root());
        EXPECT_EQ(c.expected, command.GetCorrectedKey()) << c.paragraph << " " << c.key;
    }
}

// --- spelling ----------------------------------------------------------------------------------------

// English and German paragraphs checked by the installed hunspell dictionaries, user dictionaries
// in a folder of the test.
class EditorSpelling : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // mkdtemp replaces the six X characters in place, so the template must be a writable
        // buffer. The folder name is taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "pelm-editor-spelling-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        engine = PObj::CreateObject<Morphology::IEngine>(L"MorphologyEngine.5");
        // Read before the folder is changed, so that TearDown can give the engine back the setting
        // it had.
        previousFolder = engine->GetUserDictionariesFolder();
        engine->SetUserDictionariesFolder(PObj::CUnicodeString(folder.c_str(), PObj::CP_UTF8));
        engine->Reset();
    }
    void TearDown() override
    {
        // The engine is turned away from the test's folder before the folder is deleted, so it is
        // never left pointing at a removed one.
        engine->SetUserDictionariesFolder(previousFolder);
        engine->Reset();
        std::error_code error;
        // With an error code, a folder that cannot be removed does not throw, so the base TearDown
        // still runs.
        std::filesystem::remove_all(folder, error);
        EditorFixture::TearDown();
    }
    // Paragraphs in the languages given (L"English" or L"German").
    void ShowIn(const std::vector<std::pair<std::wstring, std::wstring>>& paragraphs)
    {
        // Show takes texts only, so the languages are laid over the finished paragraphs afterwards
        // as character formatting, each from 0 over the text's full length.
        std::vector<std::wstring> texts;
        for (const auto& p : paragraphs)
            texts.push_back(p.first);
        Show(texts);
        for (size_t i = 0; i < paragraphs.size(); i++) {
            PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            // Any name other than L"German" counts as English, so a misspelt language in a test
            // would silently be checked as English.
            const bool german = paragraphs[i].second == L"German";
            params->SetLanguageName(german ? L"German" : L"English");
            params->SetLanguageId(german ? 0x0407 : 0x0409);
            // The mask limits the change to the language id and name; the other values in the new
            // params object are not meant to reach the text.
            text->GetParagraph(static_cast<int>(i))
                ->ApplyParams(0, static_cast<int>(paragraphs[i].first.size()), params, ICharParams::CP_LanguageId | ICharParams::CP_LanguageName,
                              0, 1);
        }
        system->RenderItemsNeedToRender();
        system->SetLanguageDatabase(EngineTesting::CreateLanguageDatabase());
        system->SetSpellSettings(settings);
        system->SetIgnoredWordsStorage(PObj::CreateObject<ISpellingIgnoredWordsStorage>(L"PelmUI.SpellingIgnoredWordsStorage"));
        system->RenderItemsNeedToRender();
    }
    // Runs the idle check until it reports no more work and returns the number of calls that did
    // some; the last call, which returns false, is not counted. The limit ends the loop if the
    // check never finishes.
    int Idle()
    {
        int steps = 0;
        while (system->IdleCheckSpelling() && steps < 100000)
            steps++;
        return steps;
    }
    // The words marked misspelt, as "paragraph:word".
    std::vector<std::wstring> Marked() const
    {
        // Only reads the marks that earlier checks left, so tests call Idle first. The paragraph
        // number in front tells equal words apart: "0:recieve" and "1:recieve" are two entries.
        std::vector<std::wstring> out;
        for (int p = 0; p < Root()->ChildrenCount(); p++) {
            const CParagraphWordSet& words = P(p)->ParagraphWordSet();
            for (int i = 0; i < words.Count(); i++)
                if (CInlineSpellingChecker::IsWordSpelledAsBad(words.GetWord(i)))
                    out.push_back(std::to_wstring(p) + L":" + Wide(words.GetWordText(i)));
        }
        return out;
    }
    void Caret(int paragraph, int position) { Place(P(paragraph), position); }

    std::string folder;
    PObj::CPtr<Morphology::IEngine> engine;
    PObj::CUnicodeString previousFolder;
};

TEST_F(EditorSpelling, OneWordPerIdleStepInTreeOrder)
{
    ShowIn({{L"We recieve letters", L"English"}, {L"Wir recieve Briefe", L"German"}});
    // Three words in each paragraph make six steps, so correct words cost a step as well as
    // misspelt ones.
    EXPECT_EQ(6, Idle());
    EXPECT_EQ((std::vector<std::wstring>{L"0:recieve", L"1:recieve"}), Marked());
    EXPECT_FALSE(system->IdleCheckSpelling());
}

TEST_F(EditorSpelling, WordCommandsAtTheCaret)
{
    ShowIn({{L"We recieve letters", L"English"}, {L"Wir habe Briefe", L"German"}});
    Idle();
    // "recieve" covers characters 3 to 9, so 5 is inside it.
    Caret(0, 5);
    CIsSelectionOnUnknownWordCommand unknown(&Range());
    EXPECT_TRUE(unknown.Execute(Root()));
    EXPECT_TRUE(unknown.IsOnUnknownWord());
    CGetWordSuggestionsCommand suggestions(&Range(), 5);
    EXPECT_TRUE(suggestions.Execute(Root()));
    // The word may stand anywhere among the five suggestions, since their order is up to the
    // dictionary.
    bool receive = false;
    for (int i = 0; i < suggestions.GetSuggestions().Size(); i++)
        receive = receive || Wide(suggestions.GetSuggestions()[i]) == L"receive";
    EXPECT_TRUE(receive);
    // A limit of 0 is a valid request: Execute succeeds with an empty list. Being on no word is
    // different and makes Execute return false, as shown further down.
    CGetWordSuggestionsCommand none(&Range(), 0);
    EXPECT_TRUE(none.Execute(Root()));
    EXPECT_EQ(0, none.GetSuggestions().Size());
    CGetWordLanguageCommand language(&Range());
    EXPECT_TRUE(language.Execute(Root()));
    EXPECT_EQ(L"English", Wide(language.WordLanguage()));

    // Right after the word's last letter the caret is on no word.
    Caret(0, 10);
    CIsSelectionOnUnknownWordCommand after(&Range());
    EXPECT_TRUE(after.Execute(Root()));
    EXPECT_FALSE(after.IsOnUnknownWord());
    CGetWordLanguageCommand noLanguage(&Range());
    EXPECT_FALSE(noLanguage.Execute(Root()));
    CGetWordSuggestionsCommand noWord(&Range(), 5);
    EXPECT_FALSE(noWord.Execute(Root()));
    // A correct word has no suggestions and asks no dictionary.
    Caret(0, 12);
    CGetWordSuggestionsCommand correct(&Range(), 5);
    EXPECT_TRUE(correct.Execute(Root()));
    EXPECT_EQ(0, correct.GetSuggestions().Size());

    // A language the database does not know changes nothing.
    Caret(1, 5);
    CSetWordLanguageCommand unknownLanguage(&Range(), L"Klingonish");
    EXPECT_FALSE(unknownLanguage.Execute(Root()));
    CSetWordLanguageCommand english(&Range(), L"English");
    EXPECT_TRUE(english.Execute(Root()));
    system->RenderItemsNeedToRender();
    CGetWordLanguageCommand changed(&Range());
    EXPECT_TRUE(changed.Execute(Root()));
    EXPECT_EQ(L"English", Wide(changed.WordLanguage()));
    // "habe" is no English word.
    Idle();
    EXPECT_EQ((std::vector<std::wstring>{L"0:recieve", L"1:habe"}), Marked());
}

TEST_F(EditorSpelling, ASuggestionTakesTheOldLettersFormattingAsOneUndoStep)
{
    ShowIn({{L"An abcde here", L"English"}});
    // The fifth letter bold.
    PObj::CPtr<ICharParams> bold = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    bold->GetFontFormatting()->SetBold(true, 0);
    // "An abcde here" has its word at 3 to 7, so start 7 and length 1 cover just the "e".
    text->GetParagraph(0)->ApplyParams(7, 1, bold, 0, IFontFormatting::F_Bold, 1);
    PObj::CPtr<ICharParams> uncertain = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    uncertain->ChangeFlags(ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2, ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2);
    // Start 3 and length 5 put both uncertain flags on the whole word. The replacement must come
    // out without them.
    text->GetParagraph(0)->ApplyParams(3, 5, uncertain, ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2, 0, 1);
    system->RenderItemsNeedToRender();
    Caret(0, 4);
    {
        // The group lives only in this block, so it is closed before the undo stack is examined,
        // and the edit counts as a single step.
        CSelectionUndoStackGroup group(system.get(), stack);
        CApplySuggestionCommand apply(&Range(), L"replace");
        EXPECT_TRUE(apply.Execute(Root()));
    }
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"An replace here\n", ParagraphText(0));
    EXPECT_EQ(P(0), Range().Cursor().GetItem());
    // "replace" has seven letters and fills 3 to 9, so the caret at 10 is right behind the new
    // word.
    EXPECT_EQ(10, Range().Cursor().GetIndex());
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    for (int i = 3; i < 10; i++) {
        P(0)->Paragraph()->GetCharParams(i, params);
        // New letters take the formatting of the old ones by place: 3 to 6 follow "abcd" and are
        // not bold, and 7 follows the bold "e". Letters 8 and 9 have no old counterpart and
        // continue with the last letter's formatting.
        EXPECT_EQ(i >= 7, params->GetFontFormatting()->IsBold()) << i;
        EXPECT_EQ(0u, params->GetFlags() & (ICharParams::CP_Uncertain | ICharParams::CP_Uncertain2)) << i;
    }
    ASSERT_TRUE(stack->CanUndo());
    stack->Undo();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"An abcde here\n", ParagraphText(0));
    P(0)->Paragraph()->GetCharParams(7, params);
    EXPECT_TRUE(params->GetFontFormatting()->IsBold());
}

TEST_F(EditorSpelling, AWordAddedToTheDictionaryLosesItsMarkInItsLanguageOnly)
{
    ShowIn({{L"Zarvoscan is here", L"English"}, {L"Der Zarvoscan ist da", L"German"}, {L"Zarvoscan again", L"English"}});
    Idle();
    EXPECT_EQ((std::vector<std::wstring>{L"0:Zarvoscan", L"1:Zarvoscan", L"2:Zarvoscan"}), Marked());
    Caret(0, 2);
    CAddWordToDictionaryCommand add(&Range(), nullptr);
    EXPECT_TRUE(add.Execute(Root()));
    Idle();
    // The caret was in paragraph 0, yet the mark in paragraph 2 is gone too: adding a word has to
    // bring up its other occurrences in the same language for a new check. The German one keeps
    // its mark.
    EXPECT_EQ((std::vector<std::wstring>{L"1:Zarvoscan"}), Marked());
    // The file is named after the language. If it were missing, the stream would yield no text and
    // the search below would fail.
    std::ifstream file(folder + "/English.userdic");
    std::stringstream words;
    words << file.rdbuf();
    EXPECT_NE(std::string::npos, words.str().find("Zarvoscan"));

    // Ignoring a word: in its language, once.
    Caret(1, 6);
    CAddWordToIgnoreListCommand ignore(&Range());
    EXPECT_TRUE(ignore.Execute(Root()));
    EXPECT_TRUE(system->IgnoredWordsStorage()->HasWord(L"Zarvoscan", L"German"));
    EXPECT_FALSE(system->IgnoredWordsStorage()->HasWord(L"Zarvoscan", L"English"));
    Idle();
    EXPECT_TRUE(Marked().empty());
    CAddWordToIgnoreListCommand again(&Range());
    EXPECT_TRUE(again.Execute(Root()));
    // Nothing is waiting after the second call, so ignoring a word already on the list does not
    // trigger another check.
    EXPECT_FALSE(system->IdleCheckSpelling());
}

TEST_F(EditorSpelling, AnUnwritableUserDictionaryLeavesTheMarkAndReachesTheCaller)
{
    ShowIn({{L"Qwertzuiopx there", L"English"}});
    Idle();
    ASSERT_EQ((std::vector<std::wstring>{L"0:Qwertzuiopx"}), Marked());
    // A folder where the dictionary's file would go: the file cannot be written.
    std::filesystem::create_directory(folder + "/English.userdic");
    Caret(0, 2);
    CAddWordToDictionaryCommand add(&Range(), nullptr);
    bool raised = false;
    try {
        add.Execute(Root());
    } catch (PObj::CException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
    // Gives any pending check the chance to run, so the mark that remains shows the word was not
    // accepted in memory although writing it failed.
    Idle();
    EXPECT_EQ((std::vector<std::wstring>{L"0:Qwertzuiopx"}), Marked());
    EXPECT_TRUE(std::filesystem::is_directory(folder + "/English.userdic"));
}

// --- the view's spelling, language and character operations -------------------------------------------

// A message handler that runs an action while its warning is shown.
class CWarningProbe : public PObj::CMessageHandler {
public:
    explicit CWarningProbe(std::function<void()> action) : action(std::move(action)) {}
    // Runs the action inside the handler call, while the warning is being handled. It does not
    // release the exception, which stays with the code that raised the warning.
    void ShowWarning(PObj::CException*) override { action(); }

private:
    std::function<void()> action;
};

TEST_F(EditorSpelling, ViewOperationsWithoutAPageAndBehindAWarning)
{
    // Without a system each call still has to answer. The suggestion list is emptied even so,
    // while the language string is left untouched and the false result says it was not filled.
    CEditorSpellingOperations none(nullptr, nullptr);
    CEditorStringArray list;
    list.Add(L"kept");
    none.GetSuggestions(list, 5);
    EXPECT_EQ(0, list.Size());
    PObj::CUnicodeString language = L"as it was";
    EXPECT_FALSE(none.GetCurrentWordLanguage(language));
    EXPECT_EQ(L"as it was", Wide(language));
    EXPECT_FALSE(none.OnIdleAction());
    EXPECT_FALSE(none.CanInsertCharacter());

    ShowIn({{L"We recieve letters", L"English"}});
    CEditorSpellingOperations operations(system.get(), nullptr);
    // Starts as true so that the false expected below can only come from the probe having run.
    bool idleBehindWarning = true;
    {
        CWarningProbe probe([&] { idleBehindWarning = operations.OnIdleAction(); });
        PObj::CMessageHandlerSwitcher use(&probe);
        PObj::CException* warning = new PObj::CUserException;
        PObj::Warning(warning);
        warning->Delete();
    }
    EXPECT_FALSE(idleBehindWarning);
    // The same call now finds work, so the false behind the warning meant that checking was held
    // back, not that nothing was left to check.
    EXPECT_TRUE(operations.OnIdleAction());
    while (operations.OnIdleAction()) {
    }
    Caret(0, 4);
    EXPECT_TRUE(operations.IsSelectionOnUnknownWord());
    operations.GetSuggestions(list, 3);
    EXPECT_GE(list.Size(), 1);
    EXPECT_LE(list.Size(), 3);
    EXPECT_TRUE(operations.GetCurrentWordLanguage(language));
    EXPECT_EQ(L"English", Wide(language));

    // The suggestion as one undo step.
    operations.ApplySuggestion(L"receive");
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"We receive letters\n", ParagraphText(0));
    stack->Undo();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"We recieve letters\n", ParagraphText(0));

    // A character over a selection replaces it in one step; read-only mode refuses characters.
    Range().SetLocation(P(0), 3, true, 3);
    Range().SetLocation(P(0), 10, false, 3);
    EXPECT_TRUE(operations.CanInsertCharacter());
    operations.InsertCharacter(L'X', PObj::CUnicodeString(), TFontFamily(0));
    EXPECT_EQ(L"We X letters\n", ParagraphText(0));
    stack->Undo();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(L"We recieve letters\n", ParagraphText(0));
    system->StaticConfig().SetReadOnlyMode(true);
    // In read-only mode the query just says no, but ApplySuggestion raises an internal error, so
    // callers have to check the mode before they offer or apply a suggestion.
    EXPECT_FALSE(operations.CanInsertCharacter());
    EXPECT_TRUE(RaisesInternalError([&] { operations.ApplySuggestion(L"receive"); }));
}

TEST_F(EditorSpelling, WordsMarkedForANewCheckByTextAndLanguage)
{
    // The empty second paragraph supplies the case of a word set with nothing in it.
    ShowIn({{L"the receive word", L"English"}, {L"", L"English"}});
    Idle();
    // A reference to the paragraph's own set. The checkers below get its address, so the flags
    // they change show up here.
    CParagraphWordSet& words = P(0)->ParagraphWordSet();
    ASSERT_EQ(3, words.Count());
    struct Case {
        const wchar_t* text;
        const wchar_t* language;
        bool marked;
    };
    const Case cases[] = {
        {L"RECEIVE", L"", true},          // any case, any language
        {L"Receive", L"English", true},   // the word's language
        {L"receive", L"German", false},   // another language
        {L"absent", L"", false},
    };
    for (const Case& c : cases) {
        // Every word checked again first (a marked word waits for the paragraph's next check).
        P(0)->SetAttributeUp(CEditorItem::A_SpellingPending, true);
        Idle();
        // A row that marks the word leaves F_Checked cleared. Without this check, the next row
        // could pass on that leftover and not on its own marking.
        ASSERT_NE(0u, words.GetWord(1).Flags & CParagraphWord::F_Checked);
        CEditorStringArray list;
        list.Add(c.text);
        CInlineSpellingChecker checker(&words, system->GetSpellSettings(), system->IgnoredWordsStorage());
        // The result says whether a word was marked, and it must agree with the flag on "receive",
        // word 1.
        EXPECT_EQ(c.marked, checker.MarkAsNeedToCheckSpelling(list, c.language)) << Wide(c.text);
        EXPECT_EQ(c.marked, (words.GetWord(1).Flags & CParagraphWord::F_Checked) == 0) << Wide(c.text);
    }
    CInlineSpellingChecker all(&words, system->GetSpellSettings(), system->IgnoredWordsStorage());
    EXPECT_TRUE(all.MarkAllAsNeedToCheckSpelling());
    CInlineSpellingChecker empty(&P(1)->ParagraphWordSet(), system->GetSpellSettings(), system->IgnoredWordsStorage());
    // With no words there is nothing to mark, and the result is false.
    EXPECT_FALSE(empty.MarkAllAsNeedToCheckSpelling());
    // Respelling a page without words flags nothing.
    CRespellWordsCommand respell;
    EXPECT_TRUE(respell.Execute(Root()));
    // The command succeeds for the page as a whole, but a paragraph without words is not made
    // pending, so it leaves no work for the idle check.
    EXPECT_FALSE(P(1)->HasAttribute(CEditorItem::A_SpellingPending));
}
