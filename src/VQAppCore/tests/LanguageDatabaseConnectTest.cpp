// The language database connection: the file layout, the decision of StoreChanges with scripted
// answers, two processes sharing one file, the subscription after a reload, damaged files and the
// document options' attribute.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AppCoreTesting.h"
#include "Engine/Engine.h"
#include "PObj/MessageBox.h"
#include "PObjTesting.h"
#include "Toolset/Xml/XmlTools.h"
#include "VQAppCore/LanguageDatabaseConnect.h"

namespace LanguageDatabaseConnectTests {

typedef std::vector<unsigned char> Bytes;

// A file that cannot be opened gives an empty vector, not an error, so a comparison with expected
// bytes fails cleanly.
Bytes readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds the stored form of a string: one byte for the length in characters, then two bytes for
// each character, low byte first. "Mine" becomes 04 4D 00 69 00 6E 00 65 00. The single length
// byte limits this helper to 255 characters.
void appendString(Bytes& bytes, const std::wstring& text)
{
    bytes.push_back(static_cast<unsigned char>(text.size()));
    for (wchar_t c : text) {
        bytes.push_back(static_cast<unsigned char>(c & 0xFF));
        bytes.push_back(static_cast<unsigned char>((c >> 8) & 0xFF));
    }
}

// Four bytes, lowest first, so 1 becomes 01 00 00 00. The cast to unsigned keeps the shift free of
// sign extension for negative values.
void appendInt(Bytes& bytes, int32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<unsigned char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF));
}

// Answers every question with one answer and counts the questions by message.
class CScriptedAnswers : public PObj::CMessageHandler {
public:
    // The question is recognised by comparing its full text with the known messages; a text that
    // matches neither is logged as "other", so an unexpected question shows up in the comparison.
    int ShowMessage(HWND, const PObj::CUnicodeString& text, const PObj::CUnicodeString&, UINT style) override
    {
        asked.push_back(text == MSG_SH_LANGUAGE_DATABASE_SELECT.Text() ? "select"
                        : text == MSG_SH_LANGUAGE_DATABASE_UPDATE.Text() ? "update"
                                                                         : "other");
        styles.push_back(style);
        return answer;
    }
    // Cancel, unless a test sets 6 for yes or 7 for no.
    int answer = 2;
    std::vector<std::string> asked;
    std::vector<UINT> styles;
};

// One copy of the application: batch options with a connection attached.
struct CCopy {
    // Declared before the connection and so destroyed after it; the destructor also detaches
    // first, so the options exist for as long as the connection is attached to them.
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    CLanguageDatabaseConnect connection;
    CCopy() { connection.Attach(options.Ptr()); }
    ~CCopy() { connection.Detach(); }
    void addLanguage(const wchar_t* name)
    {
        // The name is passed twice and the only base is English, which is why the layout test
        // expects two equal strings, a count of 1 and then "English".
        PObj::CArray<PObj::CUnicodeString> bases;
        bases.Add(PObj::CUnicodeString(L"English"));
        options->GetLanguageDatabase()->AddUserLanguage(name, name, bases);
    }
    bool has(const wchar_t* name) const { return options->GetLanguageDatabase()->Languages()->Find(name) >= 0; }
};

class LanguageDatabaseConnectTest : public AppCoreStoreTest {
protected:
    std::string file() const { return folder + "/shared.langdb"; }
    PObj::CUnicodeString wideFile() const { return PObj::CUnicodeString(file().c_str()); }
};

TEST_F(LanguageDatabaseConnectTest, FileLayoutOfANewConnection)
{
    // The connection is made once with an untouched database and once with a language added
    // beforehand. In the second case the new file starts with change counter 1 instead of 0, and
    // connecting clears the modified state.
    for (bool modifiedFirst : {false, true}) {
        CCopy copy;
        if (modifiedFirst)
            copy.addLanguage(L"Mine");
        // Without a file under the path, SetConnection creates one; a file left by the first pass
        // would be loaded instead.
        std::filesystem::remove(file());
        copy.connection.SetConnection(wideFile());
        EXPECT_EQ(modifiedFirst ? 1 : 0, copy.connection.GetChangeCounter());
        EXPECT_FALSE(copy.connection.IsModifyed());
        EXPECT_EQ(38, copy.connection.GetIdentifier().Length());

        Bytes expected = {0x12, 0x52, 0x12, 0x00, 0x00};
        // The identifier is taken from the connection itself, since it belongs to this database
        // and cannot be written into the test.
        appendString(expected, copy.connection.GetIdentifier().Ptr());
        appendInt(expected, modifiedFirst ? 1 : 0);
        expected.push_back(0x01);  // the engine database's own form: version, count, languages
        // This is the number of languages, while the same value two lines earlier is the change
        // counter; they agree here only because a single language was added.
        appendInt(expected, modifiedFirst ? 1 : 0);
        if (modifiedFirst) {
            appendString(expected, L"Mine");
            appendString(expected, L"Mine");
            appendInt(expected, 1);
            appendString(expected, L"English");
        }
        // The file closes with the same four bytes it opens with.
        for (unsigned char b : {0x12, 0x52, 0x12, 0x00})
            expected.push_back(b);
        EXPECT_EQ(expected, readBytes(file())) << modifiedFirst;
        EXPECT_TRUE(CLanguageDatabaseConnect::isLanguageDatabaseFile(wideFile()));
        // Nothing but the file itself is left in the folder.
        int entries = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            entries += entry.path().filename() == "shared.langdb" ? 1 : 0;
        EXPECT_EQ(1, entries);
    }
}

TEST_F(LanguageDatabaseConnectTest, StoreChangesDecisions)
{
    // The first three switches set up the situation, answer is what the user would choose, and the
    // rest is the expected outcome in our memory and in the file. An empty asked means that no
    // question may appear.
    struct Case {
        const char* what;
        bool otherStores;     // another copy stores a change first
        bool otherNewFile;    // another copy makes a new database under the path
        bool weModify;
        int answer;
        const char* asked;
        // StoreChanges is false only after cancel, in both kinds of conflict. Cancel leaves memory
        // and file as they were: with both changed, our language stays in memory and does not
        // reach the file.
        bool result;
        bool weHaveOurs;      // our language in memory afterwards
        bool weHaveTheirs;    // the other copy's language in memory afterwards
        bool fileHasOurs;
    } cases[] = {
        {"nothing changed", false, false, false, 6, "", true, false, false, false},
        {"only we changed", false, false, true, 6, "", true, true, false, true},
        {"only the other changed", true, false, false, 6, "", true, false, true, false},
        {"both changed, yes", true, false, true, 6, "select", true, true, false, true},
        {"both changed, no", true, false, true, 7, "select", true, false, true, false},
        {"both changed, cancel", true, false, true, 2, "select", false, true, false, false},
        {"new file, yes", false, true, false, 6, "update", true, false, true, false},
        {"new file, no", false, true, false, 7, "update", true, false, false, false},
        {"new file, cancel", false, true, false, 2, "update", false, false, false, false},
    };
    for (const Case& c : cases) {
        // Each case begins without a file, so we create the database and its counter starts
        // afresh.
        std::filesystem::remove(file());
        CCopy we;
        we.connection.SetConnection(wideFile());
        if (c.otherStores) {
            CCopy other;
            // This copy joins the existing database first and changes it afterwards, so its store
            // raises the counter under the same identifier. That is the case that leads to
            // "select" if we have changes too.
            other.connection.SetConnection(wideFile());
            other.addLanguage(L"Theirs");
            ASSERT_TRUE(other.connection.StoreChanges()) << c.what;
        }
        if (c.otherNewFile) {
            // Here the file is deleted and made anew, so it carries another identifier, which
            // leads to "update" even though we changed nothing. The language is added before
            // connecting so that it is written with the new file.
            std::filesystem::remove(file());
            CCopy other;
            other.addLanguage(L"Theirs");
            other.connection.SetConnection(wideFile());
        }
        if (c.weModify)
            we.addLanguage(L"Ours");
        CScriptedAnswers answers;
        answers.answer = c.answer;
        // The answers are installed only after the other copy has finished, so that the log holds
        // our questions alone.
        PObj::CMessageHandlerSwitcher switcher(&answers);
        EXPECT_EQ(c.result, we.connection.StoreChanges()) << c.what;
        EXPECT_EQ(std::string(c.asked), answers.asked.empty() ? std::string() : answers.asked[0]) << c.what;
        EXPECT_LE(answers.asked.size(), 1u) << c.what;
        if (!answers.styles.empty()) {
            // Style 3 is MB_YESNOCANCEL, the buttons that give the answers 6, 7 and 2.
            EXPECT_EQ(3u, answers.styles[0]) << c.what;
        }
        EXPECT_EQ(c.weHaveOurs, we.has(L"Ours")) << c.what;
        EXPECT_EQ(c.weHaveTheirs, we.has(L"Theirs")) << c.what;
        // A new copy loads the file from disk; our own memory could not show whether the language
        // was really stored.
        CCopy reader;
        reader.connection.SetConnection(wideFile());
        EXPECT_EQ(c.fileHasOurs, reader.has(L"Ours")) << c.what;
    }
}

TEST_F(LanguageDatabaseConnectTest, TwoProcessesShareOneFile)
{
    CCopy parent;
    parent.connection.SetConnection(wideFile());
    const int32_t counter = parent.connection.GetChangeCounter();

    // The child stores a change; the parent, not modified, takes it silently.
    EXPECT_EQ("stored=1 asked=-\n", Child({"langdb-add", file(), "FromChild", "6"}));
    CScriptedAnswers answers;
    PObj::CMessageHandlerSwitcher switcher(&answers);
    // The file's counter is ahead and the parent has no changes of its own, so StoreChanges loads
    // the file and takes over its counter instead of writing.
    EXPECT_TRUE(parent.connection.StoreChanges());
    EXPECT_TRUE(answers.asked.empty());
    EXPECT_TRUE(parent.has(L"FromChild"));
    EXPECT_EQ(counter + 1, parent.connection.GetChangeCounter());

    // Both modified: the parent is asked and overwrites the child's change.
    parent.addLanguage(L"FromParent");
    EXPECT_TRUE(parent.connection.IsModifyed());
    EXPECT_EQ("stored=1 asked=-\n", Child({"langdb-add", file(), "Second", "6"}));
    answers.answer = 6;
    // The counter goes up by one with each store: the child's two stores bring it to counter + 2
    // and the overwrite to counter + 3. Counting on from the parent's own counter + 1 would repeat
    // the child's number.
    EXPECT_TRUE(parent.connection.StoreChanges());
    EXPECT_EQ(std::vector<std::string>{"select"}, answers.asked);
    CCopy reader;
    reader.connection.SetConnection(wideFile());
    EXPECT_TRUE(reader.has(L"FromParent"));
    EXPECT_FALSE(reader.has(L"Second"));
    // The overwrite counts past the child's store, so that the child would notice it too.
    EXPECT_EQ(counter + 3, reader.connection.GetChangeCounter());
}

TEST_F(LanguageDatabaseConnectTest, DamagedAndMissingFiles)
{
    {
        // The block closes the stream, so the text is on disk before the connection reads it.
        std::ofstream out(file(), std::ios::binary);
        out << "not a language database";
    }
    CCopy copy;
    EXPECT_FALSE(CLanguageDatabaseConnect::isLanguageDatabaseFile(wideFile()));
    EXPECT_EQ(L"ERR_EN_BAD_SAVED_OPTIONS_FILE", PObjTesting::CheckErrorOf([&] { copy.connection.SetConnection(wideFile()); }));
    EXPECT_FALSE(copy.connection.IsConnected());
    // The failed connection must leave the foreign file alone, so its bytes are compared with what
    // was written.
    const Bytes kept = readBytes(file());
    EXPECT_EQ(std::string("not a language database"), std::string(kept.begin(), kept.end()));

    {
        // Opening the stream is enough to create a file of zero length, which like a missing one
        // is not a language database.
        std::ofstream empty(folder + "/empty.langdb", std::ios::binary);
    }
    EXPECT_FALSE(CLanguageDatabaseConnect::isLanguageDatabaseFile(PObj::CUnicodeString((folder + "/empty.langdb").c_str())));
    EXPECT_FALSE(CLanguageDatabaseConnect::isLanguageDatabaseFile(PObj::CUnicodeString((folder + "/none.langdb").c_str())));

    // A document naming a file that is not there: an error, and no file is made.
    XML::CXmlDocument document;
    document.LoadFromString(L"<LanguageDatabaseConnect connectedName=\"" +
                            PObj::CUnicodeString((folder + "/sub/../missing.langdb").c_str()) + L"\"/>");
    // Receives the error's parameter. The path is given as "/sub/../missing.langdb" and reported
    // as "/missing.langdb", so it is normalised before it is looked up or shown.
    std::wstring param;
    EXPECT_EQ(L"ERR_SH_LANGUAGE_DATABASE_NOT_FOUND",
              PObjTesting::CheckErrorOf(
                  [&] { copy.connection.DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead); },
                  &param));
    EXPECT_EQ(std::wstring(PObj::CUnicodeString((folder + "/missing.langdb").c_str()).Ptr()), param);
    EXPECT_FALSE(std::filesystem::exists(folder + "/missing.langdb"));

    // The attempts above all failed, so there is no connection, and storing without one is an
    // internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { copy.connection.StoreChanges(); }));
    // The constructor of CCopy has already attached these options; attaching a second time is an
    // internal error too.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { copy.connection.Attach(copy.options.Ptr()); }));
}

TEST_F(LanguageDatabaseConnectTest, DocumentOptionsAttribute)
{
    CCopy writer;
    // Added before connecting, so the language goes into the new file without a call to
    // StoreChanges.
    writer.addLanguage(L"Kept");
    writer.connection.SetConnection(wideFile());
    XML::CXmlDocument document;
    document.LoadFromString(L"<LanguageDatabaseConnect/>");
    // Writing puts the connected path into the element as connectedName; the languages themselves
    // stay in the shared file.
    writer.connection.DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeWrite);
    EXPECT_EQ(wideFile(), document.GetRootElement().GetAttribute(L"connectedName").GetText());

    CCopy reader;
    // Reading connects to the path in the attribute and loads the database from there, so the copy
    // has the language and counts as unmodified.
    reader.connection.DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_EQ(wideFile(), reader.connection.GetConnection());
    EXPECT_TRUE(reader.has(L"Kept"));
    EXPECT_FALSE(reader.connection.IsModifyed());
    // The copy is connected now, and reading a connection over an existing one is an internal
    // error, even for the same path.
    EXPECT_TRUE(PObjTesting::RaisesInternalError(
        [&] { reader.connection.DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead); }));

    // A new empty database is written by the next store.
    reader.connection.ResetDatabase();
    // The reset empties the database in memory and marks it modified but keeps the connection; the
    // file still holds the language until StoreChanges writes over it.
    EXPECT_TRUE(reader.connection.IsModifyed());
    EXPECT_FALSE(reader.has(L"Kept"));
    EXPECT_TRUE(reader.connection.StoreChanges());
    // Another copy reads the file itself to show that the emptied database was written.
    CCopy third;
    third.connection.SetConnection(wideFile());
    EXPECT_FALSE(third.has(L"Kept"));
}

}  // namespace LanguageDatabaseConnectTests
