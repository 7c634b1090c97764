// The usage-statistics store: merge rules, the file's archive, the XML report and its form post,
// the names, the event counting, and the file shared by real processes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Cocoa/NSPropertyList.h"
#include "PObj/FileSystem.h"
#include "PObj/Object.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/Statistics.h"

namespace {

// Shortens string arguments. The result owns its string, so a pointer taken from a temporary with
// get() is valid until the end of the full expression that made it.
NSRef<NSString> S(const char* text)
{
    return NSString::stringWithUTF8String(text);
}

// The same for the statistics names, which are wide-character constants.
NSRef<NSString> W(const wchar_t* text)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(text));
}

// Keeps the order and any repeated strings as given; the comparison and joining tests below depend
// on both.
NSRef<NSArray> Strings(std::initializer_list<const char*> items)
{
    NSRef<NSMutableArray> array = NSMutableArray::array();
    for (const char* item : items)
        array->addObject(S(item).get());
    return array;
}

std::string Xml(const NSXMLDocument* document)
{
    NSRef<NSData> bytes = document->XMLData();
    // The length is passed along with the pointer because the bytes of a data object need not end
    // in a zero.
    return std::string(static_cast<const char*>(bytes->bytes()), bytes->length());
}

// Expected reports and file paths are put together with the name the library itself gives, so the
// tests hold whatever product name is built in.
std::string Product()
{
    return CVQStatisticContainer::productName()->utf8();
}

// Every count of a document as "group|counter|count" or "group|counter|parameter=value|count".
std::vector<std::string> Lines(const CVQStatisticContainer* document)
{
    std::vector<std::string> lines;
    // A null document gives an empty list, just like a document with no counts. A test that has to
    // tell a refused file from an empty one compares the pointer with nullptr itself.
    if (!document)
        return lines;
    // Walks groups, counters and parameters in stored order without sorting, so comparing the
    // result also checks the order in which things were first counted.
    for (const NSRef<NSObject>& g : *document->groups()) {
        auto* group = static_cast<CVQGroupContainer*>(g.get());
        for (const NSRef<NSObject>& c : *group->counters()) {
            auto* counter = static_cast<CVQCounterContainer*>(c.get());
            const std::string head = group->name()->utf8() + "|" + counter->name()->utf8() + "|";
            // A plain count of zero is left out when the counter has parameters, since those lines
            // already show it. A counter with neither still gives a line ending in "|0", so it
            // does not vanish from the result. With 7 plain hits and the parameters open and scan,
            // one counter gives three lines.
            if (counter->count() != 0 || counter->parameters()->count() == 0)
                lines.push_back(head + std::to_string(counter->count()));
            for (const NSRef<NSObject>& i : *counter->parameters()) {
                auto* item = static_cast<CVQParameterContainer*>(i.get());
                lines.push_back(head + item->name()->utf8() + "=" + item->stringValue()->utf8() + "|" +
                                std::to_string(item->count()));
            }
        }
    }
    return lines;
}

// The controller back on the default file, with nothing counted.
void RestoreControllerFile()
{
    // The controller is a single instance for the whole process. Left on a test's file, it would
    // point into a folder that has been removed by the time the next test counts something.
    CVQStatisticController::instance()->switchToNewFile(CVQStatisticContainer::defaultStatisticFileUrl(), false);
}

// Gives each test a new folder and removes it with everything in it. Tests name their files
// relative to it, so nothing is shared between them. The fixture does not touch the controller; a
// test that moves the controller to its own file has to move it back.
class StatisticsFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/vqstatsXXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override
    {
        // With an error code the removal reports a failure instead of throwing, so trouble here
        // does not turn into an exception out of the teardown.
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
    NSRef<NSURL> Url(const std::string& name) const
    {
        // The second argument says that the path names a file, not a folder. The file need not
        // exist; several tests pass a name that is still to be created.
        return NSURL::fileURLWithPath(S((folder + "/" + name).c_str()).get(), false);
    }
    static bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }
    static void Write(const std::string& path, const std::string& text)
    {
        // Makes the folders on the way first, since opening the stream would not create them and
        // the text would be lost without an error.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the next line of a test can already read the file.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const std::string& path)
    {
        // A file that cannot be opened reads as an empty string, so comparing with non-empty
        // content also shows that the file is there.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string folder;
};

// --- parameters and counters ---------------------------------------------------------------------

TEST(StatisticsMerge, ItemsAreTheSameByNameTypeAndValue)
{
    // One pair of parameters to compare. The first is named "p" in every case, so the table gives
    // the name of the second alone; type and value are given for both.
    struct Case {
        const char* what;
        const char* nameB;
        uint64_t typeA, typeB;
        NSRef<NSObject> a, b;
        bool same;
    };
    // In these cases type 0 holds a truth value, 1 a string and 2 an array of strings. Truth
    // values compare as true or false, so true equals 5. Arrays ignore the order but not
    // repetitions: A,B equals B,A, while A,A differs from A. Two items that compare equal share
    // one count when counters are merged, so a wrong "same" would mix counts.
    const Case cases[] = {
        {"booleans by truth", "p", 0, 0, NSNumber::numberWithBool(true), NSNumber::numberWithInt(5), true},
        {"true and false", "p", 0, 0, NSNumber::numberWithBool(true), NSNumber::numberWithBool(false), false},
        {"equal strings", "p", 1, 1, S("open"), S("open"), true},
        {"strings differ in case", "p", 1, 1, S("open"), S("Open"), false},
        {"arrays in any order", "p", 2, 2, Strings({"A", "B"}), Strings({"B", "A"}), true},
        {"arrays with a repeated string", "p", 2, 2, Strings({"A", "A"}), Strings({"A"}), false},
        {"arrays of other counts", "p", 2, 2, Strings({"A"}), Strings({"A", "A"}), false},
        {"other type codes", "p", 1, 2, S("A"), Strings({"A"}), false},
        {"other names", "q", 1, 1, S("open"), S("open"), false},
    };
    for (const Case& c : cases) {
        NSRef<CVQParameterContainer> a = CVQParameterContainer::parameterContainerWithName(S("p"), c.typeA, c.a.get());
        NSRef<CVQParameterContainer> b = CVQParameterContainer::parameterContainerWithName(S(c.nameB), c.typeB, c.b.get());
        // Equality is what decides between adding to an existing item and appending a new one.
        EXPECT_EQ(c.same, a->isEqual(b.get())) << c.what;
    }
    // The text follows the truth of the number, not its value: 2 reads "true", the same as 1
    // would.
    EXPECT_EQ("true", CVQParameterContainer::parameterContainerWithName(S("p"), 0, NSNumber::numberWithInt(2).get())
                          ->stringValue()
                          ->utf8());
    // The strings are joined by commas in their own order with repetitions kept, although
    // comparing ignores the order. Two equal items can therefore have different texts.
    EXPECT_EQ("A,B,A", CVQParameterContainer::parameterContainerWithName(S("p"), 2, Strings({"A", "B", "A"}).get())
                           ->stringValue()
                           ->utf8());
    // A type code outside the three kinds has no text, and the result is null instead of an empty
    // string.
    EXPECT_EQ(nullptr, CVQParameterContainer::parameterContainerWithName(S("p"), 7, S("x").get())->stringValue().get());
}

// Builds a group by hand, merges it into an empty document and reads the sums back. Equal
// parameters add up and new ones go to the end, so "open" stays before "scan" although it is
// counted again after it.
TEST(StatisticsMerge, CountsAddUpAndItemsAreAppendedInOrder)
{
    NSRef<CVQGroupContainer> group = CVQGroupContainer::groupContainerWithName(S("Group import"));
    group->addNewCounterWithName(S("Import Events"));
    // This makes the counter and its first item together. "open" gets 2 here and 3 two lines
    // further on, which gives 5; "scan" keeps its 4.
    group->addNewCounterWithNameParameter(S("Import Pages"), S("Source"), 1, S("open").get(), 2);
    group->addNewCounterWithNameParameter(S("Import Pages"), S("Source"), 1, S("scan").get(), 4);
    group->addNewCounterWithNameParameter(S("Import Pages"), S("Source"), 1, S("open").get(), 3);
    group->addNewCounterWithName(S("Import Events"));
    // Plain hits are kept apart from the hits of parameters: these 7 show as a count of their own
    // and are not the sum 5 + 4.
    group->addNewCounterWithNameCount(S("Import Pages"), 7);
    NSRef<CVQStatisticContainer> document = CVQStatisticContainer::createStatisticContainerWithURL(nullptr);
    // The document started without groups, so the merge has to bring over the group with all its
    // counters and items.
    document->updateGroupsWithGroup(group.get());
    // A counter made for a parameter counts no plain hit; plain hits merged later do.
    EXPECT_EQ((std::vector<std::string>{"Group import|Import Events|2", "Group import|Import Pages|7",
                                        "Group import|Import Pages|Source=open|5",
                                        "Group import|Import Pages|Source=scan|4"}),
              Lines(document.get()));
    // Looking up a counter that was not counted gives null and does not create it.
    EXPECT_EQ(nullptr, group->getCounterByName(S("Add Pages")));

    // A copy is independent of what it was copied from.
    CVQCounterContainer* pages = group->getCounterByName(S("Import Pages"));
    NSRef<CVQCounterContainer> copy = pages->copy();
    // Added to the copy alone: its "open" goes from 5 to 15, while the original must stay at 5. If
    // the two shared their items, both would read 15.
    copy->addNewParameterWithName(S("Source"), 1, S("open").get(), 10);
    // The copy takes over the parameters with their counts but starts with no plain hits, although
    // the original has 7. Adding to a parameter does not raise the plain count either.
    EXPECT_EQ(0u, copy->count());
    EXPECT_EQ(15u, static_cast<CVQParameterContainer*>(copy->parameters()->objectAtIndex(0))->count());
    // Read after the change to the copy, so it shows that copying duplicated the items and not
    // just the list of them.
    EXPECT_EQ(5u, static_cast<CVQParameterContainer*>(pages->parameters()->objectAtIndex(0))->count());
    EXPECT_EQ(7u, pages->count());
}

// --- the file and the report ----------------------------------------------------------------------

std::vector<std::string> KeysOf(const NSObject* object)
{
    // Returns the keys in the dictionary's own iteration order, because the tests check the order
    // in the file. Anything but a dictionary, null included, gives an empty list.
    std::vector<std::string> keys;
    if (const NSDictionary* dictionary = dynamic_cast<const NSDictionary*>(object))
        for (const NSDictionary::Entry& entry : *dictionary)
            keys.push_back(static_cast<NSString*>(entry.key.get())->utf8());
    return keys;
}

// One step down the archive: the element at an index of the array stored under a key. A missing
// key, a value that is no array and an index past the end give null. The outer object is cast
// without a check, so it has to be a dictionary.
NSObject* At(const NSObject* dictionary, const char* key, NSUInteger index)
{
    auto* array = dynamic_cast<NSArray*>(static_cast<const NSDictionary*>(dictionary)->objectForKey(S(key).get()));
    return array && index < array->count() ? array->objectAtIndex(index) : nullptr;
}

// Follows one file through three writes. The first has no counts and shows the frame and the
// permissions, the second adds one item and shows the nested records, and the third has nothing
// new and must leave the total as it was.
TEST_F(StatisticsFolder, TheFileKeepsTheArchiveKeysInOrder)
{
    // Neither "a" nor "b" exists yet, so the write has to create both folders. Making a document
    // for a URL does not read the file; it starts empty.
    NSRef<CVQStatisticContainer> document = CVQStatisticContainer::createStatisticContainerWithURL(Url("a/b/statistic.plist"));
    ASSERT_TRUE(document->dropStatisticToFile());
    // An empty document still writes its three keys, in folders made private to the user.
    NSRef<NSObject> tree = NSPropertyListReadFile(S((folder + "/a/b/statistic.plist").c_str()).get());
    EXPECT_EQ((std::vector<std::string>{"ClassVersion", "applicationId", "coderGroups"}), KeysOf(tree.get()));
    struct stat info {};
    ASSERT_EQ(0, ::stat((folder + "/a/b").c_str(), &info));
    // The mask keeps the permission bits and drops those for the file type. 0700 lets the owner
    // alone into the folder, and 0600 below lets the owner alone read and write the file.
    EXPECT_EQ(0700u, info.st_mode & 0777);
    ASSERT_EQ(0, ::stat((folder + "/a/b/statistic.plist").c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);

    // After the counter and parameter names come the type, the value, the number of hits and last
    // the group. Type 0 with false is stored as a truth value and reads back as "false".
    document->addNewCounterWithNameParameter(S("OCR events language"), S("Is Language Autoselect"), 0,
                                             NSNumber::numberWithBool(false).get(), 1, S("Recognition"));
    ASSERT_TRUE(document->dropStatisticToFile());
    tree = NSPropertyListReadFile(S((folder + "/a/b/statistic.plist").c_str()).get());
    // From here each step uses the record found by the one before: the first group, its first
    // counter, that counter's first item.
    NSObject* group = At(tree.get(), "coderGroups", 0);
    NSObject* counter = At(group, "Counters", 0);
    NSObject* item = At(counter, "Parameters", 0);
    EXPECT_EQ((std::vector<std::string>{"$class", "ClassVersion", "Group name", "Counters"}), KeysOf(group));
    EXPECT_EQ((std::vector<std::string>{"$class", "ClassVersion", "Counter name", "Parameters", "CounterCount"}),
              KeysOf(counter));
    EXPECT_EQ((std::vector<std::string>{"$class", "ClassVersion", "name", "type", "value", "count"}), KeysOf(item));
    EXPECT_TRUE(Lines(document.get()).empty());  // written: the live counts are gone

    // Two writes without counts in between leave the total; the file's total reads back.
    ASSERT_TRUE(document->dropStatisticToFile());
    // Unlike the document written above, this one is filled from the file. It still shows 1 after
    // the third write, so a write adds the live counts to the file's total and empties them;
    // keeping them would have given 2.
    NSRef<CVQStatisticContainer> saved = CVQStatisticContainer::createStatisticContainerFromURL(Url("a/b/statistic.plist"));
    EXPECT_EQ((std::vector<std::string>{"Recognition|OCR events language|Is Language Autoselect=false|1"}),
              Lines(saved.get()));
}

// Checks the report twice: built directly from a document in memory, then as the form data the
// controller makes from its file.
TEST_F(StatisticsFolder, TheReportAndItsFormPost)
{
    // Without a URL the document lives in memory alone, which is enough to build a report.
    NSRef<CVQStatisticContainer> document = CVQStatisticContainer::createStatisticContainerWithURL(nullptr);
    document->addNewCounterWithName(S("OCR events"), S("Recognition"));
    document->addNewCounterWithNameParameter(S("OCR events language"), S("Is Language Autoselect"), 0,
                                             NSNumber::numberWithBool(true).get(), 2, S("Recognition"));
    // The value has a leading space, an ampersand and angle brackets, to show that the report
    // keeps the space and escapes the rest.
    document->addNewCounterWithNameParameter(S("Office type"), S("name"), 1, S(" MS office & <co>").get(), 1,
                                             S("Office type"));
    // A counter with plain hits carries a count attribute. One with parameters has none here and
    // holds an item element for each value, with the count on the item.
    EXPECT_EQ("<product name=\"" + Product() +
                  "\" version=\"1.0\"><group name=\"Recognition\"><counter name=\"OCR events\" count=\"1\"/>"
                  "<counter name=\"OCR events language\"><item count=\"2\"><param name=\"Is Language Autoselect\" "
                  "value=\"true\"/></item></counter></group><group name=\"Office type\"><counter name=\"Office "
                  "type\"><item count=\"1\"><param name=\"name\" value=\" MS office &amp; &lt;co&gt;\"/></item>"
                  "</counter></group></product>",
              Xml(document->xmlDocument().get()));

    // The controller's form post: the report of the file's total with its declaration, in Base64.
    CVQStatisticController* controller = CVQStatisticController::instance();
    // From here the counting functions write to this test's folder and not to the user's own
    // statistics.
    controller->switchToNewFile(Url("post/statistic.plist"), false);
    IncreaseStatisticCounter(W(VQGroupRecognition), W(VQCounterOCREvents), 1);
    // The function hands over its own reference to the data, so it is adopted; retaining it again
    // would leave one reference too many.
    NSRef<NSData> post = NSRef<NSData>::adopt(GetStatisticData());
    ASSERT_TRUE(post);
    const std::string form(static_cast<const char*>(post->bytes()), post->length());
    // The form is the field name and an equals sign, eight characters together, followed by the
    // Base64 text. That is why the decoding below starts at position 8.
    ASSERT_EQ("XmlData=", form.substr(0, 8));
    // Base64 encoders may break long output into lines; in this form field the text has to be one
    // unbroken run.
    EXPECT_EQ(std::string::npos, form.find_first_of("\r\n"));
    NSRef<NSData> xml = NSData::dataWithBase64EncodedString(S(form.substr(8).c_str()).get());
    ASSERT_TRUE(xml);
    // Unlike the report made from memory above, the posted one starts with an XML declaration, and
    // it holds just the single hit counted since the switch.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?><product name=\"" + Product() +
                  "\" version=\"1.0\"><group name=\"Recognition\"><counter name=\"OCR events\" count=\"1\"/></group>"
                  "</product>",
              std::string(static_cast<const char*>(xml->bytes()), xml->length()));
    // The file holds the total now; a file that is not there gives no report.
    NSRef<NSXMLDocument> fromFile = NSRef<NSXMLDocument>::adopt(GetStatisticXmlFromURL(Url("post/statistic.plist")));
    ASSERT_TRUE(fromFile);
    EXPECT_NE(std::string::npos, Xml(fromFile.get()).find("<counter name=\"OCR events\" count=\"1\"/>"));
    EXPECT_EQ(nullptr, GetStatisticXmlFromURL(Url("none.plist")));
    // Clearing also removes the file from disk, not just the counts in memory.
    ClearStatisic();
    EXPECT_FALSE(Exists(folder + "/post/statistic.plist"));
    // This fixture's teardown leaves the controller alone, so the test puts it back before the
    // folder goes.
    RestoreControllerFile();
}

// Each case puts a file in place that cannot be used, checks that reading leaves it untouched, and
// then checks that a write sets it aside and starts over. The user's old data is therefore kept,
// and the new counts are not lost with it.
TEST_F(StatisticsFolder, RefusedFilesAreKeptAndCountingGoesOn)
{
    struct Case {
        const char* what;
        std::string content;
    };
    // A well-formed archive with an empty list of groups. Nothing but its version number gives a
    // reason to refuse it.
    const std::string newer = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>ClassVersion</key>"
                              "<integer>1</integer><key>applicationId</key><string>com.zarvo.Pelmark</string>"
                              "<key>coderGroups</key><array/></dict></plist>";
    // The third case has version 0 and the right keys, so the refusal comes from the class name in
    // its group: reading must not create an object of whatever class a file names.
    const Case cases[] = {
        {"a version-1 file", newer},
        {"damaged data", "not a property list"},
        {"a foreign class", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>ClassVersion</key><integer>0</integer>"
                            "<key>applicationId</key><string>x</string><key>coderGroups</key><array><dict><key>$class</key>"
                            "<string>NSTask</string></dict></array></dict></plist>"},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/statistic.plist";
        // Removes the copy set aside in the round before, so that the check below cannot pass on
        // an old one.
        std::filesystem::remove(path + ".bak");
        Write(path, c.content);
        // Reading refuses the file and never deletes it.
        EXPECT_EQ(nullptr, CVQStatisticContainer::createStatisticContainerFromURL(Url("statistic.plist")).get()) << c.what;
        EXPECT_EQ(c.content, Read(path)) << c.what;
        // Reading through the controller has to refuse the file in the same way and leave it in
        // place.
        EXPECT_EQ(nullptr, CVQStatisticController::instance()->allStatisticDataFromURL(Url("statistic.plist")).get());
        EXPECT_TRUE(Exists(path)) << c.what;

        // A write keeps it aside and starts a new total with the live counts.
        NSRef<CVQStatisticContainer> document = CVQStatisticContainer::createStatisticContainerWithURL(Url("statistic.plist"));
        // The document is only bound to the URL and has not read the file, so these three hits are
        // everything it holds when the write meets the refused file.
        document->addNewCounterWithNameCount(S("Open"), 3, S("QT"));
        ASSERT_TRUE(document->dropStatisticToFile()) << c.what;
        // The old file is moved aside byte for byte under its name with ".bak" added.
        EXPECT_EQ(c.content, Read(path + ".bak")) << c.what;
        // The new total is the live count of 3 and nothing from the refused file.
        EXPECT_EQ((std::vector<std::string>{"QT|Open|3"}),
                  Lines(CVQStatisticContainer::createStatisticContainerFromURL(Url("statistic.plist")).get()))
            << c.what;
    }
}

TEST_F(StatisticsFolder, AFailedWriteKeepsTheLiveCounts)
{
    // An ordinary file stands where the statistics need a folder, so the folder cannot be created.
    // This fails for every user, while a folder without write permission would not stop root.
    Write(folder + "/file", "a file where a folder should be");
    NSRef<CVQStatisticContainer> document = CVQStatisticContainer::createStatisticContainerWithURL(Url("file/statistic.plist"));
    document->addNewCounterWithNameCount(S("Open"), 2, S("QT"));
    // A failed write is reported by the return value, not by an exception or an internal error.
    EXPECT_FALSE(document->dropStatisticToFile());
    // Live counts are dropped after a successful write and not before, so a later write can still
    // deliver them.
    EXPECT_EQ((std::vector<std::string>{"QT|Open|2"}), Lines(document.get()));
    // Moved to a file that can be written, the counts arrive whole, and the old place is left alone.
    document->switchToNewStatisticFileUrl(Url("ok/statistic.plist"));
    EXPECT_TRUE(Lines(document.get()).empty());
    EXPECT_EQ((std::vector<std::string>{"QT|Open|2"}),
              Lines(CVQStatisticContainer::createStatisticContainerFromURL(Url("ok/statistic.plist")).get()));
}

// Switching takes the total from the old file along, replaces whatever the new file held and
// removes the old one. The example has 2 hits on disk and 1 still live, so the new file must end
// with 3.
TEST_F(StatisticsFolder, SwitchingFilesMovesTheTotal)
{
    NSRef<CVQStatisticContainer> document = CVQStatisticContainer::createStatisticContainerWithURL(Url("one.plist"));
    document->addNewCounterWithNameCount(S("Open"), 2, S("QT"));
    ASSERT_TRUE(document->dropStatisticToFile());
    // Counted after the write, so this hit exists in memory alone when the switch comes.
    document->addNewCounterWithNameCount(S("Open"), 1, S("QT"));
    // The target exists and is no property list. Its content must neither stop the switch nor take
    // part in the total.
    Write(folder + "/two.plist", "whatever it held");
    // Treating the same file as a move would add it to itself or delete it as the old place. The
    // live hit staying at 1 shows that not even a write took place.
    document->switchToNewStatisticFileUrl(Url("one.plist"));  // the same file: nothing
    EXPECT_EQ((std::vector<std::string>{"QT|Open|1"}), Lines(document.get()));
    document->switchToNewStatisticFileUrl(Url("two.plist"));
    // With the total moved, a file left behind would be counted again if someone switched back to
    // it.
    EXPECT_FALSE(Exists(folder + "/one.plist"));
    EXPECT_EQ((std::vector<std::string>{"QT|Open|3"}),
              Lines(CVQStatisticContainer::createStatisticContainerFromURL(Url("two.plist")).get()));
}

// --- the names --------------------------------------------------------------------------------------

TEST(StatisticsNames, EveryNameHasItsStoredText)
{
    // The symbol is there for the failure message, which would otherwise not show which of the
    // constants has the wrong text.
    struct Row {
        const wchar_t* symbol;
        const wchar_t* value;
        const wchar_t* text;
    };
    // The texts are the names under which counts are stored and merged, so changing one splits a
    // counter: old hits stay under the old text and new ones gather under the new. Some constants
    // share a text on purpose of this table, such as "Import Pages" for two counters and "Layout"
    // for three parameters. Each row gives the text as a literal, so that a changed constant
    // cannot pass.
    const Row rows[] = {
        {L"VQGroupImport", VQGroupImport, L"Group import"},
        {L"VQCounterImportEvents", VQCounterImportEvents, L"Import Events"},
        {L"VQCounterImportPages", VQCounterImportPages, L"Import Pages"},
        {L"VQCounterAddPagesEvents", VQCounterAddPagesEvents, L"Add Pages Events"},
        {L"VQCounterImportPagesEvents", VQCounterImportPagesEvents, L"Import Pages"},
        {L"VQCounterAddPages", VQCounterAddPages, L"Add Pages"},
        {L"VQParameterSource", VQParameterSource, L"Source"},
        {L"VQParameterSourceScan", VQParameterSourceScan, L"scan"},
        {L"VQParameterSourceOpen", VQParameterSourceOpen, L"open"},
        {L"VQParameterSourceCamera", VQParameterSourceCamera, L"camera"},
        {L"VQParameterSourceDragAndDrop", VQParameterSourceDragAndDrop, L"open"},
        {L"VQCounterImportPagesFormat", VQCounterImportPagesFormat, L"Import Pages Format"},
        {L"VQParameterFileExtension", VQParameterFileExtension, L"file extension"},
        {L"VQParameterFileExtensionPdf", VQParameterFileExtensionPdf, L"pdf"},
        {L"VQParameterFileExtensionTif", VQParameterFileExtensionTif, L"tif"},
        {L"VQParameterFileExtensionTiff", VQParameterFileExtensionTiff, L"tiff"},
        {L"VQParameterFileExtensionBmp", VQParameterFileExtensionBmp, L"bmp"},
        {L"VQParameterFileExtensionDcx", VQParameterFileExtensionDcx, L"dcx"},
        {L"VQParametervFileExtensionGif", VQParametervFileExtensionGif, L"gif"},
        {L"VQParameterFileExtensionJb2", VQParameterFileExtensionJb2, L"jb2"},
        {L"VQParameterFileExtensionJp2", VQParameterFileExtensionJp2, L"jp2"},
        {L"VQParameterFileExtensionJpg", VQParameterFileExtensionJpg, L"jpg"},
        {L"VQParameterFileExtensionJpeg", VQParameterFileExtensionJpeg, L"jpeg"},
        {L"VQParameterFileExtensionPcx", VQParameterFileExtensionPcx, L"pcx"},
        {L"VQParameterFileExtensionPng", VQParameterFileExtensionPng, L"png"},
        {L"VQParameterFileExtensionWdp", VQParameterFileExtensionWdp, L"wdp"},
        {L"VQParameterFileExtensionXps", VQParameterFileExtensionXps, L"xps"},
        {L"VQParameterFileExtensionOther", VQParameterFileExtensionOther, L"other"},
        {L"VQCounterImportPagesAutoRead", VQCounterImportPagesAutoRead, L"Import Pages Auto Read"},
        {L"VQParameterAutoReadBoolean", VQParameterAutoReadBoolean, L"Auto Read"},
        {L"VQGroupPreprocessing", VQGroupPreprocessing, L"Preprocessing"},
        {L"VQCounterPreprocessedPagesPhoto", VQCounterPreprocessedPagesPhoto, L"Preprocessed Pages Photo"},
        {L"VQParameterIsPhotoPagesBoolean", VQParameterIsPhotoPagesBoolean, L"Is Photo Pages"},
        {L"VQCounterPreprocessedPagesOrientation", VQCounterPreprocessedPagesOrientation, L"Preprocessed Pages Orientation"},
        {L"VQParameterOrientationChangedPagesBoolean", VQParameterOrientationChangedPagesBoolean, L"Orientation Changed Pages"},
        {L"VQCounterPreprocessedPagesSplitted", VQCounterPreprocessedPagesSplitted, L"Preprocessed Pages Splitted"},
        {L"VQParameterSplittedPagesBoolean", VQParameterSplittedPagesBoolean, L"Splitted Pages"},
        {L"VQGroupRecognition", VQGroupRecognition, L"Recognition"},
        {L"VQCounterOCREvents", VQCounterOCREvents, L"OCR events"},
        {L"VQParameterIsSeekBarcodesOn", VQParameterIsSeekBarcodesOn, L"Is seek Barcodes On"},
        {L"VQCounterOCREventsLanguageExport", VQCounterOCREventsLanguageExport, L"OCR events Language export"},
        {L"VQParameterLanguage", VQParameterLanguage, L"Language"},
        {L"VQCounterOCREventsLanguage", VQCounterOCREventsLanguage, L"OCR events language"},
        {L"VQParameterIsLanguageAutoselectBoolean", VQParameterIsLanguageAutoselectBoolean, L"Is Language Autoselect"},
        {L"VQCounterCopyRecognizeTextEvents", VQCounterCopyRecognizeTextEvents, L"Copy Recognize Text Events"},
        {L"VQGroupExportEvents", VQGroupExportEvents, L"Export  Events"},
        {L"VQCounterExportEventsMode", VQCounterExportEventsMode, L"Export events mode"},
        {L"VQParameterExportMode", VQParameterExportMode, L"Export Mode"},
        {L"VQParameterExportModeSave", VQParameterExportModeSave, L"save"},
        {L"VQParameterExportModeSend", VQParameterExportModeSend, L"send"},
        {L"VQCounterExportEventsPageRange", VQCounterExportEventsPageRange, L"Export events page range"},
        {L"VQParameterExportRange", VQParameterExportRange, L"Export range"},
        {L"VQParameterExportRangeAllPages", VQParameterExportRangeAllPages, L"All pages"},
        {L"VQParameterExportRangeSinglePage", VQParameterExportRangeSinglePage, L"Single page"},
        {L"VQParameterExportRangeSeveralPage", VQParameterExportRangeSeveralPage, L"Several page"},
        {L"VQCounterExportEventsFormat", VQCounterExportEventsFormat, L"Export events Format"},
        {L"VQParameterExportFormat", VQParameterExportFormat, L"Export Format"},
        {L"VQParameterExportFormatWord", VQParameterExportFormatWord, L"word"},
        {L"VQParameterExportFormatExcel", VQParameterExportFormatExcel, L"excel"},
        {L"VQParameterExportFormatPptx", VQParameterExportFormatPptx, L"pptx"},
        {L"VQParameterExportFormatPdf", VQParameterExportFormatPdf, L"pdf"},
        {L"VQParameterExportFormatHtml", VQParameterExportFormatHtml, L"html"},
        {L"VQParameterExportFormatFb2", VQParameterExportFormatFb2, L"fb2"},
        {L"VQParameterExportFormatEpub", VQParameterExportFormatEpub, L"epub"},
        {L"VQParameterExportFormatOdt", VQParameterExportFormatOdt, L"odt"},
        {L"VQParameterExportFormatRtf", VQParameterExportFormatRtf, L"rtf"},
        {L"VQParameterExportFormatTxt", VQParameterExportFormatTxt, L"txt"},
        {L"VQParameterExportFormatCsv", VQParameterExportFormatCsv, L"csv"},
        {L"VQGroupExportPages", VQGroupExportPages, L"Export  Pages"},
        {L"VQCounterExportPagesFormat", VQCounterExportPagesFormat, L"Export Pages Format"},
        {L"VQCounterExportPagesFormatImage", VQCounterExportPagesFormatImage, L"Export Pages Format Image"},
        {L"VQCounterExportImagesFormat", VQCounterExportImagesFormat, L"Export Pages Image Format"},
        {L"VQParameterExportFormatBmp", VQParameterExportFormatBmp, L"bmp"},
        {L"VQParameterExportFormatDcx", VQParameterExportFormatDcx, L"dcx"},
        {L"VQParameterExportFormatPcx", VQParameterExportFormatPcx, L"pcx"},
        {L"VQParameterExportFormatJbig", VQParameterExportFormatJbig, L"jbig"},
        {L"VQParameterExportFormatJpeg", VQParameterExportFormatJpeg, L"jpeg"},
        {L"VQParameterExportFormatJpeg2k", VQParameterExportFormatJpeg2k, L"jpeg2k"},
        {L"VQParameterExportFormatPng", VQParameterExportFormatPng, L"png"},
        {L"VQParameterExportFormatTiff", VQParameterExportFormatTiff, L"tiff"},
        {L"VQParameterExportFormatTif", VQParameterExportFormatTif, L"tif"},
        {L"VQCounterExportPagesFormatGroup", VQCounterExportPagesFormatGroup, L"Export Pages Format Group"},
        {L"VQParameterExportFormatGroup", VQParameterExportFormatGroup, L"Export Format  group"},
        {L"VQParameterExportFormatGroupWord", VQParameterExportFormatGroupWord, L"Word"},
        {L"VQParameterExportFormatGroupExcel", VQParameterExportFormatGroupExcel, L"Excel"},
        {L"VQParameterExportFormatGroupHtml", VQParameterExportFormatGroupHtml, L"HTML"},
        {L"VQParameterExportFormatGroupEBooks", VQParameterExportFormatGroupEBooks, L"E-books"},
        {L"VQParameterExportFormatGroupPdf", VQParameterExportFormatGroupPdf, L"PDF"},
        {L"VQParameterExportFormatGroupPptx", VQParameterExportFormatGroupPptx, L"PPTX"},
        {L"VQParameterExportFormatGroupTxt", VQParameterExportFormatGroupTxt, L"TXT"},
        {L"VQCounterExportWordPagesLayout", VQCounterExportWordPagesLayout, L"Export Word pages layout"},
        {L"VQParameterWordLayout", VQParameterWordLayout, L"Layout"},
        {L"VQParameterWordLayoutExactCopy", VQParameterWordLayoutExactCopy, L"exact copy"},
        {L"VQParameterWordLayoutEditableCopy", VQParameterWordLayoutEditableCopy, L"editable copy"},
        {L"VQParameterWordLayoutFormattedText", VQParameterWordLayoutFormattedText, L"formatted text"},
        {L"VQParameterWordLayoutPlainText", VQParameterWordLayoutPlainText, L"plain text"},
        {L"VQCounterExportWordPagesHeaders", VQCounterExportWordPagesHeaders, L"Export Word pages headers"},
        {L"VQParameterIsHeadersOnBoolean", VQParameterIsHeadersOnBoolean, L"Is headers on"},
        {L"VQCounterExportWordPagesPictures", VQCounterExportWordPagesPictures, L"Export Word pages pictures"},
        {L"VQParameterIsPicturesOnBoolean", VQParameterIsPicturesOnBoolean, L"Is pictures on"},
        {L"VQCounterExportPDFmode", VQCounterExportPDFmode, L"Export PDF mode"},
        {L"VQParameterMode", VQParameterMode, L"Mode"},
        {L"VQParameterModeImageOnly", VQParameterModeImageOnly, L"image only"},
        {L"VQParameterModeTextUnderImage", VQParameterModeTextUnderImage, L"text under image"},
        {L"VQParameterModeTextOverImage", VQParameterModeTextOverImage, L"text over image"},
        {L"VQParameterModeTextAndPictures", VQParameterModeTextAndPictures, L"text and pictures"},
        {L"VQCounterExportPdfImage", VQCounterExportPdfImage, L"Export PDF image"},
        {L"VQParameterImageSettings", VQParameterImageSettings, L"Image settings"},
        {L"VQParameterImageSettingsBest", VQParameterImageSettingsBest, L"best"},
        {L"VQParameterImageSettingsBalanced", VQParameterImageSettingsBalanced, L"balanced"},
        {L"VQParameterImageSettingsCompact", VQParameterImageSettingsCompact, L"compact"},
        {L"VQParameterImageSettingsCustom", VQParameterImageSettingsCustom, L"custom"},
        {L"VQCounterExportPdfOutlines", VQCounterExportPdfOutlines, L"Export PDF outlines"},
        {L"VQParameterOutlinesBoolean", VQParameterOutlinesBoolean, L"Outlines"},
        {L"VQGroupExportExcel", VQGroupExportExcel, L"Export Excel"},
        {L"VQCounterExportExcelLayout", VQCounterExportExcelLayout, L"Export Excel layout"},
        {L"VQParameterExcelLayout", VQParameterExcelLayout, L"Layout"},
        {L"VQParameterExcelLayoutFormatted", VQParameterExcelLayoutFormatted, L"formatted"},
        {L"VQParameterExcelLayoutPlain", VQParameterExcelLayoutPlain, L"plain"},
        {L"VQCounterExportExcelPictures", VQCounterExportExcelPictures, L"Export Excel pictures"},
        {L"VQCounterExportExcelSheet", VQCounterExportExcelSheet, L"Export Excel sheet"},
        {L"VQParameterIsSheetSeparateOnBoolean", VQParameterIsSheetSeparateOnBoolean, L"Is sheet separate on"},
        {L"VQGroupExportHTML", VQGroupExportHTML, L"Export HTML"},
        {L"VQCounterExportHtmlLayout", VQCounterExportHtmlLayout, L"Export HTML Layout"},
        {L"VQParameterHtmlLayout", VQParameterHtmlLayout, L"Layout"},
        {L"VQParameterHtmlLayoutFormatted", VQParameterHtmlLayoutFormatted, L"formatted"},
        {L"VQParameterHtmlLayoutFlexible", VQParameterHtmlLayoutFlexible, L"flexible"},
        {L"VQParameterHtmlLayoutPlain", VQParameterHtmlLayoutPlain, L"plain"},
        {L"VQGroupQT", VQGroupQT, L"QT"},
        {L"VQCounterTastWindow", VQCounterTastWindow, L"Task window"},
        {L"VQCounterQTScenarios", VQCounterQTScenarios, L"QT scenarios"},
        {L"VQCounterQTOpen", VQCounterQTOpen, L"Open"},
        {L"VQCounterQTScenariosEvents", VQCounterQTScenariosEvents, L"QT scenarios events"},
        {L"VQGroupPreferences", VQGroupPreferences, L"Preferences"},
        {L"VQCounterCheckUpdates", VQCounterCheckUpdates, L"Check Updates"},
        {L"VQCounterPreferences", VQCounterPreferences, L"Preferences"},
        {L"VQCounterViewFullScreen", VQCounterViewFullScreen, L"View Full Screen"},
        {L"VQParameterFullScreen", VQParameterFullScreen, L"Full Screen"},
        {L"VQParameterOn", VQParameterOn, L"on"},
        {L"VQParameterOff", VQParameterOff, L"off"},
        {L"VQCounterViewHideToolbar", VQCounterViewHideToolbar, L"View Hide Toolbar"},
        {L"VQParameterHideToolbar", VQParameterHideToolbar, L"Hide Toolbar"},
        {L"VQCounterRestoreDefaults", VQCounterRestoreDefaults, L"Restore defaults"},
        {L"VQGroupAutomator", VQGroupAutomator, L"Automator"},
        {L"VQCounterAutomatorExportEvents", VQCounterAutomatorExportEvents, L"Automator Export events"},
        {L"VQCounterAutomatorExportPages", VQCounterAutomatorExportPages, L"Automator Export pages"},
        {L"VQGroupVQDocuments", VQGroupVQDocuments, L"VQ documents"},
        {L"VQCounterVQDocumentsProcessed", VQCounterVQDocumentsProcessed, L"VQ documents processed"},
        {L"VQParameterPagesInTheDocument", VQParameterPagesInTheDocument, L"pages in the document"},
        {L"VQParameterPagesInTheDocument1_3", VQParameterPagesInTheDocument1_3, L"1-3"},
        {L"VQParameterPagesInTheDocument4_10", VQParameterPagesInTheDocument4_10, L"4-10"},
        {L"VQParameterPagesInTheDocument11_20", VQParameterPagesInTheDocument11_20, L"11-20"},
        {L"VQParameterPagesInTheDocument21_50", VQParameterPagesInTheDocument21_50, L"21-50"},
        {L"VQParameterPagesInTheDocument51_100", VQParameterPagesInTheDocument51_100, L"51-100"},
        {L"VQParameterPagesInTheDocument101_inf", VQParameterPagesInTheDocument101_inf, L">101"},
        {L"VQGroupOfficeType", VQGroupOfficeType, L"Office type"},
        {L"VQCounterOfficeType", VQCounterOfficeType, L"Office type"},
        {L"VQParameterOfficeTypeName", VQParameterOfficeTypeName, L"name"},
        {L"VQParameterOfficeTypeNameMSOffice", VQParameterOfficeTypeNameMSOffice, L" MS office"},
        {L"VQParameterOfficeTypeNameiWork", VQParameterOfficeTypeNameiWork, L"iWork"},
        {L"VQParameterOfficeTypeNameLibreOffice", VQParameterOfficeTypeNameLibreOffice, L"LibreOffice"},
        {L"VQParameterOfficeTypeNameOpenOffice", VQParameterOfficeTypeNameOpenOffice, L"OpenOffice"},
    };
    // Compares the table with a fixed number of rows, so that a row dropped or added by mistake is
    // noticed.
    EXPECT_EQ(162u, sizeof rows / sizeof rows[0]);
    // Both sides become string objects because comparing the bare pointers would compare addresses
    // and not characters.
    for (const Row& row : rows)
        EXPECT_EQ(std::wstring(row.text), std::wstring(row.value)) << PObj::WideToUtf8(row.symbol, wcslen(row.symbol)).Ptr();
    // The texts a developer might take for typing errors.
    EXPECT_EQ(std::wstring(L"Export  Events"), VQGroupExportEvents);
    // The leading space belongs to the stored text; trimming it would start a second item beside
    // the one already in a file.
    EXPECT_EQ(std::wstring(L" MS office"), VQParameterOfficeTypeNameMSOffice);
    EXPECT_EQ(std::wstring(L">101"), VQParameterPagesInTheDocument101_inf);
    // Files that are dropped and files that are opened are counted under the same text and cannot
    // be told apart in the totals.
    EXPECT_EQ(std::wstring(VQParameterSourceOpen), VQParameterSourceDragAndDrop);
}

TEST(ExportSettingKeys, EveryKeyIsItsNameWithTheFirstLetterLowered)
{
    // No text column is needed here: the expected key is worked out from the symbol's own name.
    struct Row {
        const wchar_t* symbol;
        const wchar_t* value;
    };
    // Each name is written twice, once as text and once as the constant. The text has to match the
    // constant's spelling exactly, unusual spellings included, because the expected key is made
    // from it.
    const Row rows[] = {
        {L"ExportFormat", ExportFormat},
        {L"ExportSaveOption", ExportSaveOption},
        {L"ExportSaveMultyPageImage", ExportSaveMultyPageImage},
        {L"ExportOpenAfterExport", ExportOpenAfterExport},
        {L"ExportExitAfterExport", ExportExitAfterExport},
        {L"ExportAutoMargins", ExportAutoMargins},
        {L"ExportModerateMargins", ExportModerateMargins},
        {L"ExportNarrowMargins", ExportNarrowMargins},
        {L"ExportNormalMargins", ExportNormalMargins},
        {L"ExportWideMargins", ExportWideMargins},
        {L"ExportPdfExportMode", ExportPdfExportMode},
        {L"ExportPdfKeepPageNumbersHeadersAndFooters", ExportPdfKeepPageNumbersHeadersAndFooters},
        {L"ExportPdfKeepPictures", ExportPdfKeepPictures},
        {L"ExportPdfImageQuality", ExportPdfImageQuality},
        {L"ExportPdfPaperSize", ExportPdfPaperSize},
        {L"ExportPdfPaperMargins", ExportPdfPaperMargins},
        {L"ExportPdfKeepTextAndBackgroundColor", ExportPdfKeepTextAndBackgroundColor},
        {L"ExportPdfMakePdfACompliant", ExportPdfMakePdfACompliant},
        {L"ExportPdfUseMRC", ExportPdfUseMRC},
        {L"ExportPdfCreateOutline", ExportPdfCreateOutline},
        {L"ExportPdfEnabledTaggedPDF", ExportPdfEnabledTaggedPDF},
        {L"ExportPdfEmbedFonts", ExportPdfEmbedFonts},
        {L"ExportPdfOpenDocumentSequrity", ExportPdfOpenDocumentSequrity},
        {L"ExportPdfOpenDocumentSequrityPassword", ExportPdfOpenDocumentSequrityPassword},
        {L"ExportPdfPrintDocumentSequrity", ExportPdfPrintDocumentSequrity},
        {L"ExportPdfCopyDocumentSequrity", ExportPdfCopyDocumentSequrity},
        {L"ExportPdfCopyDocumentSequrityPassword", ExportPdfCopyDocumentSequrityPassword},
        {L"ExportDocXLayout", ExportDocXLayout},
        {L"ExportDocXKeepPageNumbersHeadersAndFooters", ExportDocXKeepPageNumbersHeadersAndFooters},
        {L"ExportDocXKeepLineBreaksAndHyphens", ExportDocXKeepLineBreaksAndHyphens},
        {L"ExportDocXKeepPageBreaks", ExportDocXKeepPageBreaks},
        {L"ExportDocXKeepPictures", ExportDocXKeepPictures},
        {L"ExportDocXImageQuality", ExportDocXImageQuality},
        {L"ExportDocXPaperSize", ExportDocXPaperSize},
        {L"ExportDocXPaperMargins", ExportDocXPaperMargins},
        {L"ExportDocXIncreasePaperSizeFitToContent", ExportDocXIncreasePaperSizeFitToContent},
        {L"ExportDocXKeepTextAndBackgroundColor", ExportDocXKeepTextAndBackgroundColor},
        {L"ExportDocXHighlightUncertainCharacter", ExportDocXHighlightUncertainCharacter},
        {L"ExportDocXKeepLineNumbers", ExportDocXKeepLineNumbers},
        {L"ExportRtfLayout", ExportRtfLayout},
        {L"ExportRtfKeepPageNumbersHeadersAndFooters", ExportRtfKeepPageNumbersHeadersAndFooters},
        {L"ExportRtfKeepLineBreaksAndHyphens", ExportRtfKeepLineBreaksAndHyphens},
        {L"ExportRtfKeepPageBreaks", ExportRtfKeepPageBreaks},
        {L"ExportRtfKeepPictures", ExportRtfKeepPictures},
        {L"ExportRtfImageQuality", ExportRtfImageQuality},
        {L"ExportRtfPaperSize", ExportRtfPaperSize},
        {L"ExportRtfPaperMargins", ExportRtfPaperMargins},
        {L"ExportRtfIncreasePaperSizeFitToContent", ExportRtfIncreasePaperSizeFitToContent},
        {L"ExportRtfKeepTextAndBackgroundColor", ExportRtfKeepTextAndBackgroundColor},
        {L"ExportRtfHighlightUncertainCharacter", ExportRtfHighlightUncertainCharacter},
        {L"ExportRtfKeepLineNumbers", ExportRtfKeepLineNumbers},
        {L"ExportOdtLayout", ExportOdtLayout},
        {L"ExportOdtKeepPageNumbersHeadersAndFooters", ExportOdtKeepPageNumbersHeadersAndFooters},
        {L"ExportOdtKeepLineBreaksAndHyphens", ExportOdtKeepLineBreaksAndHyphens},
        {L"ExportOdtKeepPageBreaks", ExportOdtKeepPageBreaks},
        {L"ExportOdtKeepPictures", ExportOdtKeepPictures},
        {L"ExportOdtImageQuality", ExportOdtImageQuality},
        {L"ExportOdtPaperSize", ExportOdtPaperSize},
        {L"ExportOdtPaperMargins", ExportOdtPaperMargins},
        {L"ExportOdtIncreasePaperSizeFitToContent", ExportOdtIncreasePaperSizeFitToContent},
        {L"ExportOdtKeepTextAndBackgroundColor", ExportOdtKeepTextAndBackgroundColor},
        {L"ExportOdtHighlightUncertainCharacter", ExportOdtHighlightUncertainCharacter},
        {L"ExportOdtKeepLineNumbers", ExportOdtKeepLineNumbers},
        {L"ExportXlsXKeepPageNumbersHeadersAndFooters", ExportXlsXKeepPageNumbersHeadersAndFooters},
        {L"ExportXlsXIgnoreTextOutsideTables", ExportXlsXIgnoreTextOutsideTables},
        {L"ExportXlsXKeepPictures", ExportXlsXKeepPictures},
        {L"ExportXlsXImageQuality", ExportXlsXImageQuality},
        {L"ExportXlsXConvertNumericalValuesToNumbers", ExportXlsXConvertNumericalValuesToNumbers},
        {L"ExportPptXKeepPageNumbersHeadersAndFooters", ExportPptXKeepPageNumbersHeadersAndFooters},
        {L"ExportPptXTextLineBreaksAndHyphens", ExportPptXTextLineBreaksAndHyphens},
        {L"ExportPptXKeepPictures", ExportPptXKeepPictures},
        {L"ExportPptXImageQuality", ExportPptXImageQuality},
        {L"ExportPptXWrapText", ExportPptXWrapText},
        {L"ExportEpubBookTitle", ExportEpubBookTitle},
        {L"ExportEpubAuthor", ExportEpubAuthor},
        {L"ExportEpubKeywords", ExportEpubKeywords},
        {L"ExportEpubAnnotation", ExportEpubAnnotation},
        {L"ExportEpubLayout", ExportEpubLayout},
        {L"ExportEpubKeepPictures", ExportEpubKeepPictures},
        {L"ExportEpubImageQuality", ExportEpubImageQuality},
        {L"ExportEpubUseFirstPageAsBookCover", ExportEpubUseFirstPageAsBookCover},
        {L"ExportEpubPreserveFontsAndFontsSize", ExportEpubPreserveFontsAndFontsSize},
        {L"ExportEpubEmbedFonts", ExportEpubEmbedFonts},
        {L"ExportFb2BookTitle", ExportFb2BookTitle},
        {L"ExportFb2Author", ExportFb2Author},
        {L"ExportFb2Keywords", ExportFb2Keywords},
        {L"ExportFb2Annotation", ExportFb2Annotation},
        {L"ExportFb2Layout", ExportFb2Layout},
        {L"ExportFb2KeepPictures", ExportFb2KeepPictures},
        {L"ExportFb2ImageQuality", ExportFb2ImageQuality},
        {L"ExportFb2UseFirstPageAsBookCover", ExportFb2UseFirstPageAsBookCover},
        {L"ExportFb2PreserveFontsAndFontsSize", ExportFb2PreserveFontsAndFontsSize},
        {L"ExportFb2EmbedFonts", ExportFb2EmbedFonts},
        {L"ExportImageFormat", ExportImageFormat},
        {L"ExportImageColorMode", ExportImageColorMode},
        {L"ExportImageCompressionType", ExportImageCompressionType},
        {L"ExportImageQuality", ExportImageQuality},
        {L"ExportTxtLayout", ExportTxtLayout},
        {L"ExportTxtKeepPageNumbersHeadersAndFooters", ExportTxtKeepPageNumbersHeadersAndFooters},
        {L"ExportTxtKeepLineBreaksAndHyphens", ExportTxtKeepLineBreaksAndHyphens},
        {L"ExportTxtUseBlankLineParagraphSeparator", ExportTxtUseBlankLineParagraphSeparator},
        {L"ExportTxtInsertPageBreakCharacter", ExportTxtInsertPageBreakCharacter},
        {L"ExportTxtTextEncoding", ExportTxtTextEncoding},
        {L"ExportTxtCodePage", ExportTxtCodePage},
        {L"ExportHtmlLayout", ExportHtmlLayout},
        {L"ExportHtmlKeepPageNumbersHeadersAndFooters", ExportHtmlKeepPageNumbersHeadersAndFooters},
        {L"ExportHtmlKeepTextLineBreaksAndHyphens", ExportHtmlKeepTextLineBreaksAndHyphens},
        {L"ExportHtmlKeepPictures", ExportHtmlKeepPictures},
        {L"ExportHtmlImageQuality", ExportHtmlImageQuality},
        {L"ExportHtmlTextEncoding", ExportHtmlTextEncoding},
        {L"ExportHtmlKeepTextAndBackgroundColor", ExportHtmlKeepTextAndBackgroundColor},
        {L"ExportHtmlUseCSS", ExportHtmlUseCSS},
        {L"ExportHtmlCreateNavigation", ExportHtmlCreateNavigation},
        {L"ExportHtmlCreateFileBasedOnTableContext", ExportHtmlCreateFileBasedOnTableContext},
        {L"ExportHtmlTableContext", ExportHtmlTableContext},
        {L"ExportCsvIgnoreTextOutsideTables", ExportCsvIgnoreTextOutsideTables},
        {L"ExportCsvInsertPageBreakCharacterAsPageSeparator", ExportCsvInsertPageBreakCharacterAsPageSeparator},
        {L"ExportCsvTextEncoding", ExportCsvTextEncoding},
        {L"ExportCsvTextCodePage", ExportCsvTextCodePage},
        {L"ExportCsvFieldSeparator", ExportCsvFieldSeparator},
    };
    EXPECT_EQ(120u, sizeof rows / sizeof rows[0]);
    for (const Row& row : rows) {
        std::wstring expected(row.symbol);
        // ExportPdfUseMRC, for example, must have the text "exportPdfUseMRC": the first letter
        // changes and the capitals further on stay.
        expected[0] = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(expected[0])));
        // The one key that departs from the rule: its text has no "export" in front. Bringing it
        // into line with the others would make settings stored under the present key unreachable.
        if (expected == L"exportExitAfterExport")
            expected = L"exitAfterExport";
        EXPECT_EQ(expected, std::wstring(row.value));
    }
    // The constants from here on are compared with literal numbers, so inserting or reordering a
    // value in their declarations shows up as a failure.
    EXPECT_EQ(40626, ExportFormatRtf);
    EXPECT_EQ(40720, ExportFormatImage);
    EXPECT_EQ(40621, ExportFormatPdfA);
    EXPECT_EQ(3, ExportHtmlTableContextAutomaticaly);
    EXPECT_EQ(2, ExportLayoutDocExactCopy);
    EXPECT_EQ(3, ExportLayoutDocPlainText);
    EXPECT_EQ(7, ExportImageCompressionTypeCcittGroup4);
    EXPECT_EQ(std::wstring(L"com.zarvo.Pelmark.cancel"), PelmarkCancelProcess);
    // The two paper-size tags are 1 and -1, so neither can be mistaken for a default of zero.
    EXPECT_EQ(1, AutomaticPaperSizeItemTag);
    EXPECT_EQ(-1, CustomPaperSizeItemTag);
}

// --- event counting ------------------------------------------------------------------------------

class StatisticEvents : public StatisticsFolder {
protected:
    // Sends the controller's counts to a file in the test's folder for the length of the test, so
    // that neither the user's statistics nor another test's counts mix in.
    void SetUp() override
    {
        // The base class makes the folder, and the URL in the next statement is built from it, so
        // this has to run first.
        StatisticsFolder::SetUp();
        CVQStatisticController::instance()->switchToNewFile(Url("statistic.plist"), false);
    }
    void TearDown() override
    {
        // The current import event is kept between calls and would outlive the test; ending it
        // here keeps a following test from starting in the middle of an import.
        StatFinishImportEvent();
        // The controller leaves the file while the folder still exists; the base class removes the
        // folder afterwards.
        RestoreControllerFile();
        StatisticsFolder::TearDown();
    }
    // Runs the calls from a known start and returns what they counted, read from the controller's
    // live document and not from the file. Because it clears before and not after, the state left
    // by the calls stays until the next use or the teardown.
    std::vector<std::string> Counted(const std::function<void()>& calls)
    {
        // Clears the counts and also lifts the effect of a cancelled quick task, which the
        // quick-task test relies on between its steps.
        ClearStatisic();
        // Ends an import event left over from the calls before, so that each run has to announce
        // its own.
        StatFinishImportEvent();
        calls();
        return Lines(CVQStatisticController::instance()->statisticContainer());
    }
};

TEST_F(StatisticEvents, ImportEventsByEventAndImportKind)
{
    // The event says what the import is for, the import number where the pages come from; the
    // lines are everything the pair may count, in order.
    struct Case {
        int event, import;
        std::vector<std::string> lines;
    };
    const std::string events = "Group import|Import Events|Source=";
    const std::string added = "Group import|Add Pages Events|Source=";
    const std::string qt = "QT|QT scenarios|Source=";
    // Event 0 counts an import, 2 is a quick task and 3 adds pages to a document. Import 2 counts
    // as scan, 3 as camera, and 0, 1 and 4 as open. A quick task also counts a scenario, but not
    // for imports 1 and 4. Adding pages counts nothing for import 4. Event 1 and import number 6
    // count nothing at all.
    const Case cases[] = {
        {0, 0, {events + "open|1"}},
        {0, 1, {events + "open|1"}},
        {0, 2, {events + "scan|1"}},
        {0, 3, {events + "camera|1"}},
        {0, 4, {events + "open|1"}},
        {2, 0, {qt + "open|1", events + "open|1"}},
        {2, 1, {events + "open|1"}},
        {2, 2, {qt + "scan|1", events + "scan|1"}},
        {2, 3, {qt + "camera|1", events + "camera|1"}},
        {2, 4, {events + "open|1"}},
        {3, 0, {added + "open|1"}},
        {3, 1, {added + "open|1"}},
        {3, 2, {added + "scan|1"}},
        {3, 3, {added + "camera|1"}},
        {3, 4, {}},
        {1, 2, {}},
        {0, 6, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.lines, Counted([&] {
                      // The event has to come first: beginning an import looks at the current
                      // event, and without one it is an internal error.
                      StatImportEvent(c.event);
                      StatBeginImport(c.import);
                  }))
            << c.event << "/" << c.import;
}

// The numbers given to StatAddPage are, in order, pages read, photos, splits, turned pages and the
// total. Each is counted as "true", and what remains of the total as "false".
TEST_F(StatisticEvents, PagesAndTheirSplits)
{
    const std::string photo = "Preprocessing|Preprocessed Pages Photo|Is Photo Pages=";
    const std::string split = "Preprocessing|Preprocessed Pages Splitted|Splitted Pages=";
    const std::string turned = "Preprocessing|Preprocessed Pages Orientation|Orientation Changed Pages=";
    const std::string autoRead = "Group import|Import Pages Auto Read|Auto Read=";
    // A scanner's import of 10 pages, 4 of them photos, 3 read, all turned.
    EXPECT_EQ((std::vector<std::string>{"Group import|Import Events|Source=scan|1",
                                        "Group import|Import Pages|Source=camera|10", autoRead + "true|3",
                                        autoRead + "false|7", photo + "true|4", photo + "false|6", split + "false|10",
                                        turned + "true|10"}),
              Counted([] {
                  StatImportEvent(0);
                  StatBeginImport(2);
                  // Of 10 pages 3 are read, which leaves 7 unread; 4 photos leave 6; no split
                  // leaves 10. All 10 are turned, so nothing remains for "false". A share of zero
                  // adds no line, which is why split has no "true" line and turned no "false" one.
                  StatAddPage(nullptr, 3, 4, 0, 10, 10);
              }));
    // In a quick task fed by a scanner every page counts as read.
    EXPECT_EQ((std::vector<std::string>{"QT|Open|2", "QT|QT scenarios|Source=scan|1",
                                        "Group import|Import Events|Source=scan|1",
                                        "Group import|Import Pages|Source=scan|5", autoRead + "true|5",
                                        photo + "false|5", split + "false|5", turned + "false|5"}),
              Counted([] {
                  StatImportEvent(2);
                  // Files count as opened in the quick-task group: two files give 2 hits on
                  // "Open", whatever number of pages they turn out to have.
                  StatAddFiles(2);
                  StatBeginImport(2);
                  // The call says that one page was read, yet all 5 are expected under "true" and
                  // none under "false".
                  StatAddPage(nullptr, 1, 0, 0, 0, 5);
              }));
    // Pages added to an open document.
    EXPECT_EQ((std::vector<std::string>{"Group import|Add Pages Events|Source=open|1",
                                        "Group import|Add Pages|Source=open|2", autoRead + "false|2",
                                        photo + "false|2", split + "true|1", split + "false|1", turned + "false|2"}),
              Counted([] {
                  StatImportEvent(3);
                  StatBeginImport(0);
                  // One split among 2 pages gives one hit for "true" and one for "false". Because
                  // the event is 3, the pages go to the counter for added pages and not to the one
                  // for imports.
                  StatAddPage(nullptr, 0, 0, 1, 0, 2);
              }));
}

TEST_F(StatisticEvents, NothingIsCountedForNoPagesOrAnUncountedImport)
{
    EXPECT_TRUE(Counted([] {
                    StatImportEvent(0);
                    // The other numbers are 1 on purpose: with a total of zero they must be
                    // ignored, and no negative remainder such as 0 - 1 may be counted.
                    StatAddPage(nullptr, 1, 1, 1, 1, 0);
                    StatImportEvent(1);
                    StatBeginImport(0);
                    // Event 1 is not counted when the import begins, and the pages that follow
                    // must be passed over as well, although there are 4 of them.
                    StatAddPage(nullptr, 1, 1, 1, 1, 4);
                })
                    .empty());
}

TEST_F(StatisticEvents, FileExtensionsOfOpenedFiles)
{
    NSRef<NSMutableDictionary> extensions = NSMutableDictionary::dictionary();
    // The key is the file extension and the value the number of pages that came from such files;
    // here 2 and 1 make up the 3 pages of the call below.
    extensions->setObject(NSNumber::numberWithInt(2).get(), S("png").get());
    extensions->setObject(NSNumber::numberWithInt(1).get(), S("tif").get());
    const std::vector<std::string> lines = Counted([&] {
        StatImportEvent(0);
        StatBeginImport(0);
        StatAddPage(extensions.get(), 3, 0, 0, 0, 3);
    });
    // Stops the test before the lines are read by index, which would otherwise go past the end of
    // a shorter list. The first line is the import event itself and is covered by another test.
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("Group import|Import Pages|Source=open|3", lines[1]);
    // The dictionary's numbers are taken over as they are, one hit per page and not one per
    // extension.
    EXPECT_EQ("Group import|Import Pages Format|Source=png|2", lines[2]);
    EXPECT_EQ("Group import|Import Pages Format|Source=tif|1", lines[3]);
}

// Goes through the quick-task functions first and the export functions after them. Each step runs
// on its own through Counted, so the clearing in between is part of what is tested.
TEST_F(StatisticEvents, QuickTasksAndExports)
{
    const std::string scenarios = "QT|QT scenarios events|Export Format=";
    // A cancelled quick task counts nothing, nor does a second one before a clearing; without a
    // clearing a finished one counts again.
    EXPECT_TRUE(Counted([] {
                    StatImportEvent(2);
                    StatBeginQT(S("scanner").get(), S("pdf").get());
                    // The cancelling holds for more than the current task: the task begun after it
                    // also finishes without a count, until the statistics are cleared.
                    StatProcessCanceling();
                    StatFinishQT();
                    StatBeginQT(nullptr, S("word").get());
                    StatFinishQT();
                })
                    .empty());
    EXPECT_EQ((std::vector<std::string>{scenarios + "pdf|2"}), Counted([] {
                  // Finishing with no task begun since the clearing counts nothing; the two hits
                  // come from the two calls after the beginning.
                  StatFinishQT();
                  StatBeginQT(nullptr, S("pdf").get());
                  StatFinishQT();
                  StatFinishQT();
              }));
    // A drop during a workflow import keeps it a workflow's: the export counts in "Automator" too.
    EXPECT_EQ((std::vector<std::string>{"Group import|Import Events|Source=open|2",
                                        "Export  Events|Export events mode|Export Mode=save|1",
                                        "Export  Events|Export events page range|Export range=All pages|1",
                                        "Export  Events|Export events Format|Export Format=pdf|1",
                                        "Export  Pages|Export Pages Format|Export Format=pdf|3",
                                        "Export  Pages|Export Pages Format Group|Export Format  group=PDF|3",
                                        "Automator|Automator Export events|Export Format=pdf|1",
                                        "Automator|Automator Export pages|Export Format=pdf|3"}),
              Counted([] {
                  // Event 0 with import 4 and then import 1 counts two imports as open, which is
                  // the 2 in the first line.
                  StatImportEvent(0);
                  StatBeginImport(4);
                  StatBeginImport(1);
                  // The first argument chooses between save and send. The export counts once as an
                  // event and three times, by its pages, under the page counters, and here both
                  // counts are repeated in the "Automator" group.
                  StatExport(false, S("All pages").get(), S("pdf").get(), S("PDF").get(), 3);
              }));
    // With null for range, format and format group there is nothing to count but the mode. The 5
    // pages do not appear, because pages are counted under a format. No "Automator" line appears
    // either, since the workflow import before it has been ended.
    EXPECT_EQ((std::vector<std::string>{"Export  Events|Export events mode|Export Mode=send|1"}),
              Counted([] { StatExport(true, nullptr, nullptr, nullptr, 5); }));
    EXPECT_EQ((std::vector<std::string>{"Export  Events|Export events mode|Export Mode=save|1",
                                        "Export  Events|Export events page range|Export range=Single page|1",
                                        "Export  Pages|Export Pages Format Image|Export Format=tiff|4",
                                        "Export  Pages|Export PDF mode|Mode=|4",
                                        "Export  Pages|Export PDF outlines|Outlines=true|4",
                                        "Export Excel|Export Excel pictures|Is pictures on=false|2",
                                        "Recognition|OCR events|1",
                                        "Recognition|OCR events Language export|Language=English,German|1",
                                        "Recognition|OCR events language|Is Language Autoselect=true|1"}),
              Counted([] {
                  // The two flags come out as "save" and "Single page". The image export counts
                  // its mode and range once each, and its 4 pages under the image format.
                  StatExportImage(false, false, S("tiff").get(), 4);
                  // A null first argument is still counted as a mode with an empty text, while the
                  // null beside it gives no line at all.
                  StatExportPdf(nullptr, nullptr, true, 4);
                  // The null layout and one of the two false flags give no line; what is expected
                  // is a single line for the pictures, with false counted for both pages.
                  StatExportExcel(nullptr, false, false, 2);
                  // The languages are one value, joined by a comma, and not one hit per language.
                  // The same call also counts one recognition and whether the languages were
                  // chosen automatically.
                  StatRead(Strings({"English", "German"}).get(), true);
              }));
}

// Calls made in the wrong state must raise an internal error and must do so before anything is
// counted.
TEST_F(StatisticEvents, RefusedStatesAreInternalErrors)
{
    struct Case {
        const char* what;
        std::function<void()> calls;
    };
    // The first case works because Counted has just ended any event. In the second, import number
    // 5 raises an error, while number 6 in the table of imports is accepted and merely not
    // counted. The third has an event, but not a quick task, which StatAddFiles requires.
    const Case cases[] = {
        {"an import without an event", [] { StatBeginImport(0); }},
        {"an import of no kind", [] {
             StatImportEvent(0);
             StatBeginImport(5);
         }},
        {"files outside a quick task", [] {
             StatImportEvent(0);
             StatAddFiles(1);
         }},
    };
    for (const Case& c : cases) {
        bool raised = false;
        std::vector<std::string> lines = Counted([&] {
            // The error is caught inside the calls, so Counted goes on and returns the lines. An
            // exception passing through it would leave no counts to check.
            try {
                c.calls();
            } catch (PObj::CInternalError* e) {
                raised = true;
                // The error is thrown as a pointer to an object, so whoever catches it has to
                // dispose of it.
                e->Delete();
            }
        });
        EXPECT_TRUE(raised) << c.what;
        EXPECT_TRUE(lines.empty()) << c.what;
    }
}

// --- processes sharing the file ----------------------------------------------------------------

std::string ChildPath()
{
    // The child program is expected in the same folder as the running tests. Its name is added
    // straight to the folder, which therefore has to end with a separator.
    const PObj::CUnicodeString dir = PObj::FileSystem::GetCurrentModuleDir();
    return std::string(PObj::WideToUtf8(dir.Ptr(), dir.Length()).Ptr()) + "VQSharedLibStatisticsChild";
}

// Two real processes count 2 and 3, and both write when this process asks all of them to. The file
// must end with 5: if one read the total before the other had written and then wrote its own, 2 or
// 3 would be left.
TEST_F(StatisticsFolder, TwoCollectingProcessesAddUpInTheirFile)
{
    // Points the home, configuration and data folders of the children into the test's folder, so
    // they find no settings of the user and share a default file that belongs to this test.
    const std::string environment = "HOME='" + folder + "' XDG_CONFIG_HOME='" + folder + "/config' XDG_DATA_HOME='" +
                                    folder + "/data' ";
    const std::string stop = folder + "/stop";
    // The pipe gives the test the child's output. Both are started before either is waited for, so
    // that they run side by side.
    FILE* first = popen((environment + "'" + ChildPath() + "' hold 2 '" + stop + "'").c_str(), "r");
    FILE* second = popen((environment + "'" + ChildPath() + "' hold 3 '" + stop + "'").c_str(), "r");
    ASSERT_TRUE(first && second);
    char line[64] = {};
    // Blocks until the child has written its line. It does that after counting, so once both have
    // answered, both hold counts and are about to enter their main loops.
    ASSERT_TRUE(fgets(line, sizeof line, first));
    EXPECT_STREQ("ready\n", line);
    ASSERT_TRUE(fgets(line, sizeof line, second));
    EXPECT_STREQ("ready\n", line);
    const std::string file = folder + "/data/Zarvo/" + Product() + "/statistic.plist";
    // Both write at once when told; the lock keeps either from losing the other's counts.
    DropAllApplicationStatistic();
    std::vector<std::string> lines;
    // The children write in their own time, so the file is read again every 50 milliseconds, at
    // most 200 times, which is about 10 seconds. It may be missing or hold just one child's 2 or 3
    // at first; the loop goes on until it shows 5.
    for (int i = 0; i < 200 && lines != std::vector<std::string>{"QT|Open|5"}; i++) {
        usleep(50000);
        lines = Lines(CVQStatisticContainer::createStatisticContainerFromURL(
                          NSURL::fileURLWithPath(S(file.c_str()).get(), false))
                          .get());
    }
    EXPECT_EQ((std::vector<std::string>{"QT|Open|5"}), lines);
    // The children look for this file on each turn of their loop. Without it they would stop by
    // themselves after 600 turns of 0.05 seconds, about half a minute.
    Write(stop, "");
    // Waits for the child to end, so that anything it writes at its end is on disk before the
    // total is read again. Zero means that it ended normally with exit code 0.
    EXPECT_EQ(0, pclose(first));
    EXPECT_EQ(0, pclose(second));
    // Their ends wrote nothing more.
    EXPECT_EQ((std::vector<std::string>{"QT|Open|5"}),
              Lines(CVQStatisticContainer::createStatisticContainerFromURL(
                        NSURL::fileURLWithPath(S(file.c_str()).get(), false))
                        .get()));
}

// A path in the child's preferences takes the place of the default file. The test therefore looks
// in both places: nothing at the default one, the whole count at the other.
TEST_F(StatisticsFolder, TheUserDefaultStatsticFileLeavesTheDefaultFileAlone)
{
    const std::string config = folder + "/config/Pelmark";
    // The preferences have to be written before the child starts, in the configuration folder that
    // the environment below names.
    Write(config + "/com.zarvo.Pelmark.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>StatsticFile</key><string>" +
              folder + "/mine.plist</string></dict></plist>");
    const std::string environment = "HOME='" + folder + "' XDG_CONFIG_HOME='" + folder + "/config' XDG_DATA_HOME='" +
                                    folder + "/data' ";
    // Waits for the child, which with "count" ends at once and writes its counts on the way out.
    // Its output is thrown away, and the result is 0 if it ended with exit code 0.
    EXPECT_EQ(0, std::system((environment + "'" + ChildPath() + "' count 4 > /dev/null").c_str()));
    EXPECT_FALSE(Exists(folder + "/data/Zarvo/" + Product() + "/statistic.plist"));
    EXPECT_EQ((std::vector<std::string>{"QT|Open|4"}),
              Lines(CVQStatisticContainer::createStatisticContainerFromURL(Url("mine.plist")).get()));
}

}  // namespace
