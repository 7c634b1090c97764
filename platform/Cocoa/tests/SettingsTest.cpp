// Property lists, user defaults with observing and bindings, notifications and bundles.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObjTesting.h"

namespace fs = std::filesystem;

namespace {

// A private temporary folder, removed at the end.
class TempFolder {
public:
    // mkdtemp writes the unique name over the six X's in the buffer it is given, so the pattern
    // must be a writable string. The pointer it returns points into that buffer, and the
    // assignment to path copies the name before pattern goes out of scope.
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "cocoa-settings-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// Parent folders are created first because ofstream makes none. An existing file is replaced, and
// the unnamed stream closes at the end of its statement, so the text is in the file when the call
// returns.
void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string. A test that looks for text that must be
// absent therefore has to establish first that the file exists.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The length is passed along with the pointer, so an empty text becomes data of zero length. The
// result is null when the parser rejects the text.
NSRef<NSObject> ParsePlist(const std::string& text)
{
    NSRef<NSData> data = NSData::dataWithBytes(text.data(), text.size());
    return NSPropertyListSerialization::propertyListWithData(data);
}

// Records the changes it observes.
class Recorder : public NSObject {
public:
    struct Change {
        std::string keyPath;
        std::string newValue;  // description, "-" when left out
        std::string oldValue;
    };
    // The change is turned into strings during the call, so a test can compare it later without
    // relying on the dictionary or its values still being alive.
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary* change, void*) override
    {
        // A missing entry becomes "-", which lets a test tell a side that was not supplied from a
        // value whose description is empty.
        auto text = [&](NSString* key) {
            NSObject* value = change->objectForKey(key);
            return value ? value->description()->utf8() : std::string("-");
        };
        changes.push_back({keyPath->utf8(), text(NSKeyValueChangeNewKey), text(NSKeyValueChangeOldKey)});
    }
    std::vector<Change> changes;
};

// A bindable object with one key, "syncValue".
class Bindable : public NSObject {
public:
    // Other keys go to the base class. The counter rises on each call for "syncValue", even for a
    // null or an equal value, so an unchanged count proves that no call arrived.
    void setValueForKey(NSObject* value, const NSString* key) override
    {
        if (!key->isEqualToString(NSStr("syncValue")))
            return NSObject::setValueForKey(value, key);
        // The object keeps its own reference, so the value outlives the caller's. A null value
        // clears the field, which is how the removal of a default shows up in the binding test.
        syncValue = NSRef<NSObject>::retain(value);
        ++sets;
    }
    NSRef<NSObject> syncValue;
    int sets = 0;
};

// The writer's output is compared with this character by character, tabs and line ends included.
// It stops after the opening plist tag, so users append the root object and the closing tag
// themselves.
const char plistHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";


// The expected text lists the keys in the order they were set, so the test also pins that the
// writer keeps insertion order.
TEST(PropertyList, WritesTheXmlFormAndReadsItBackWithItsTypes)
{
    NSRef<NSMutableDictionary> tree = NSMutableDictionary::dictionary();
    tree->setObject(NSStr("a < b & \"c\" — ü"), NSStr("text"));
    tree->setObject(NSNumber::numberWithBool(true), NSStr("flag"));
    tree->setObject(NSNumber::numberWithInt(-7), NSStr("count"));
    tree->setObject(NSNumber::numberWithDouble(2.5), NSStr("ratio"));
    // The length is explicit because the first byte is zero and would end a C string at once.
    // Three bytes fill exactly four base64 characters, so the expected data element has no
    // padding.
    tree->setObject(NSData::dataWithBytes("\x00\xff\x10", 3), NSStr("bytes"));
    tree->setObject(NSArray::arrayWithObjects({NSStr("x").get(), NSDictionary::dictionary().get()}), NSStr("list"));

    NSRef<NSData> data = NSPropertyListSerialization::dataWithPropertyList(tree);
    ASSERT_TRUE(data);
    const std::string text(static_cast<const char*>(data->bytes()), data->length());
    // In element text the writer escapes < and & but leaves quotes and non-ASCII characters as
    // they are. An empty dictionary still gets its opening and closing tags on separate lines.
    EXPECT_EQ(text, std::string(plistHeader) +
                        "<dict>\n"
                        "\t<key>text</key>\n\t<string>a &lt; b &amp; \"c\" — ü</string>\n"
                        "\t<key>flag</key>\n\t<true/>\n"
                        "\t<key>count</key>\n\t<integer>-7</integer>\n"
                        "\t<key>ratio</key>\n\t<real>2.5</real>\n"
                        "\t<key>bytes</key>\n\t<data>AP8Q</data>\n"
                        "\t<key>list</key>\n\t<array>\n\t\t<string>x</string>\n\t\t<dict>\n\t\t</dict>\n\t</array>\n"
                        "</dict>\n</plist>\n");

    NSRef<NSObject> back = NSPropertyListSerialization::propertyListWithData(data);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->isEqual(tree));
    auto* read = static_cast<NSDictionary*>(back.get());
    // The type code is checked apart from isEqual, since numbers of equal value can differ in
    // type. "c" is the code a boolean carries, and 'q' below is the one for a 64-bit integer.
    EXPECT_STREQ(static_cast<NSNumber*>(read->objectForKey(NSStr("flag")))->objCType(), "c");
    EXPECT_FALSE(static_cast<NSNumber*>(read->objectForKey(NSStr("ratio")))->objCType()[0] == 'q');

    // Objects that are not plist types have no XML form.
    NSRef<NSMutableArray> odd = NSMutableArray::array();
    // One unsupported element deep in the tree makes the whole call return null; the array is not
    // written without it.
    odd->addObject(NSMake<NSObject>());
    EXPECT_FALSE(NSPropertyListSerialization::dataWithPropertyList(odd));
}

TEST(PropertyList, RejectsWhatIsNoPropertyListAndNeverLoadsOutsideEntities)
{
    TempFolder folder;
    WriteFile(folder.path / "secret.txt", "SECRET");
    const std::string outside = "file://" + (folder.path / "secret.txt").string();
    // In order: no text at all, a key without a value, two root objects, an integer that is no
    // number, data that is not base64, a wrong root element, and XML that is not well formed.
    const char* bad[] = {
        "",
        "<plist version=\"1.0\"><dict><key>a</key></dict></plist>",
        "<plist><string>a</string><string>b</string></plist>",
        "<plist><integer>twelve</integer></plist>",
        "<plist><data>!!!</data></plist>",
        "<root><string>a</string></root>",
        "<plist><string>unclosed</plist>",
    };
    for (const char* text : bad)
        EXPECT_FALSE(ParsePlist(text)) << text;

    // The entity names a file that really exists, so a parser that loaded outside entities would
    // put its content between the brackets.
    NSRef<NSObject> read = ParsePlist("<!DOCTYPE plist [<!ENTITY e SYSTEM \"" + outside +
                                      "\">]><plist><string>[&e;]</string></plist>");
    // Rejecting the document and reading it without the file's content are both accepted, hence
    // the test for null before the description is used.
    if (read) {
        EXPECT_EQ(read->description()->utf8().find("SECRET"), std::string::npos);
    }
    // The DOCTYPE's outside DTD is not fetched: the file parses offline.
    NSRef<NSObject> plain = ParsePlist(std::string(plistHeader) + "<string>ok</string></plist>");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->description()->utf8(), "ok");
}

// Each test gets a configuration folder of its own and a newly created shared defaults object, so
// no stored value passes from one test to the next or touches the user's real settings.
class UserDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = getenv("XDG_CONFIG_HOME");
        // The old value is copied before setenv runs, because changing the environment may
        // invalidate the pointer getenv returned.
        savedConfig = old ? old : "";
        setenv("XDG_CONFIG_HOME", folder.path.c_str(), 1);
        // The reset has to follow the change of the variable: it drops the shared object, and the
        // next call to defaults() then works on a file below the temporary folder.
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        // An empty saved value stands for a variable that was not set, so it is removed again and
        // not set to an empty text.
        if (savedConfig.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        NSUserDefaults::resetStandardUserDefaults();
    }
    // The shared object is asked for on each use and not kept in a pointer, because
    // resetStandardUserDefaults replaces it in the middle of some tests.
    NSUserDefaults* defaults() { return NSUserDefaults::standardUserDefaults(); }
    TempFolder folder;
    std::string savedConfig;
    NSAutoreleasePool pool;
};

TEST_F(UserDefaults, KeepValuesWithTheirTypesInAPrivateFileAcrossARestart)
{
    defaults()->setBool(true, NSStr("stopAfterStart"));
    defaults()->setInteger(0x800000, NSStr("Color"));
    defaults()->setObject(NSStr("R=255, G=0, B=0"), NSStr("Text"));
    // The key is stored and then removed, so the check after the reset shows that the removal
    // reached the file as well as the memory.
    defaults()->setObject(NSStr("gone"), NSStr("Removed"));
    defaults()->removeObjectForKey(NSStr("Removed"));
    // Registered defaults answer reads while this object lives. They are not in the file, so after
    // the reset below the key has no value.
    defaults()->registerDefaults(NSDictionary::dictionaryWithObject(NSStr("registered"), NSStr("Registered")));
    EXPECT_EQ(defaults()->stringForKey(NSStr("Registered"))->utf8(), "registered");

    const fs::path file = folder.path / "Pelmark" / "com.zarvo.Pelmark.plist";
    EXPECT_EQ(defaults()->persistentPath()->utf8(), file.string());
    struct stat info {};
    // No synchronising call comes before this, so each setter must have written the file by the
    // time it returns. The mask 0777 cuts off the file type bits and leaves the permissions: owner
    // access alone, for the file and for its folder.
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(ReadFile(file).find("Registered"), std::string::npos);  // registered defaults are not stored

    NSUserDefaults::resetStandardUserDefaults();  // as a new process would read it
    NSRef<NSObject> flag = defaults()->objectForKey(NSStr("stopAfterStart"));
    ASSERT_TRUE(flag);
    EXPECT_STREQ(static_cast<NSNumber*>(flag.get())->objCType(), "c");
    EXPECT_EQ(defaults()->integerForKey(NSStr("Color")), 0x800000);
    EXPECT_EQ(defaults()->stringForKey(NSStr("Text"))->utf8(), "R=255, G=0, B=0");
    EXPECT_FALSE(defaults()->objectForKey(NSStr("Removed")));
    EXPECT_FALSE(defaults()->objectForKey(NSStr("Registered")));
}

// Storing what the file holds already leaves the file alone (a start-up stores hundreds of
// settings with their stored values); any change of value or of type is written.
TEST_F(UserDefaults, AValueStoredAgainUnchangedIsNotWrittenAgain)
{
    defaults()->setBool(true, NSStr("Flag"));
    defaults()->setInteger(7, NSStr("Count"));
    defaults()->setObject(NSStr("text"), NSStr("Name"));
    const fs::path file = folder.path / "Pelmark" / "com.zarvo.Pelmark.plist";
    // The inode number serves as the identity of the file. A replacement is created while the old
    // file still exists, so its number differs from the one just before it.
    auto fileIdentity = [&] {
        struct stat info {};
        EXPECT_EQ(stat(file.c_str(), &info), 0);
        return info.st_ino;  // every write replaces the file
    };
    const auto before = fileIdentity();
    defaults()->setBool(true, NSStr("Flag"));
    defaults()->setInteger(7, NSStr("Count"));
    defaults()->setObject(NSStr("text"), NSStr("Name"));
    // Removing a key that has no value changes nothing, so it must not cause a write either.
    defaults()->removeObjectForKey(NSStr("Missing"));
    EXPECT_EQ(fileIdentity(), before);

    // The cases run in order on the values stored above. The first replaces true by the integer 1,
    // and a comparison by value alone would miss that change. The last stores null, which removes
    // the key.
    struct Case {
        const char* key;
        NSRef<NSObject> value;
    } changes[] = {
        {"Flag", NSNumber::numberWithInteger(1)},  // equal number, other type
        {"Count", NSNumber::numberWithInteger(8)},
        {"Name", NSStr("other")},
        {"List", NSArray::array()},
        {"List", NSArray::array()},  // collections are always written
        {"Name", nullptr},
    };
    for (const Case& c : changes) {
        // The identity is taken anew in each round and compared with the write directly before,
        // since a file system may give a freed inode number to a later file.
        const auto last = fileIdentity();
        defaults()->setObject(c.value, NSStr(c.key));
        EXPECT_NE(fileIdentity(), last) << c.key;
    }
    // After the reset the values come from the file, so these checks cover what was written and
    // not what was held in memory.
    NSUserDefaults::resetStandardUserDefaults();
    NSRef<NSObject> flag = defaults()->objectForKey(NSStr("Flag"));
    ASSERT_TRUE(flag);
    EXPECT_STRNE(static_cast<NSNumber*>(flag.get())->objCType(), "c");
    EXPECT_EQ(defaults()->integerForKey(NSStr("Count")), 8);
    EXPECT_FALSE(defaults()->objectForKey(NSStr("Name")));
}

TEST_F(UserDefaults, TypedReadersConvertStringsAndNumbers)
{
    // Integers are cut towards zero: "2.5" reads as 2, and -3.75 as -3 where rounding down would
    // give -4. "YES" counts as 1 for each of the three readers. An array or a missing value reads
    // as zero and false.
    struct Case {
        NSRef<NSObject> stored;
        NSInteger integer;
        bool boolean;
        double real;
    } cases[] = {
        {NSStr("YES"), 1, true, 1.0},
        {NSStr("NO"), 0, false, 0.0},
        {NSStr("2.5"), 2, true, 2.5},
        {NSNumber::numberWithBool(true), 1, true, 1.0},
        {NSNumber::numberWithDouble(-3.75), -3, true, -3.75},
        {NSArray::array(), 0, false, 0.0},
        {nullptr, 0, false, 0.0},
    };
    // All cases share one key. The last one stores null and so leaves the key empty, which the
    // final check of this test depends on.
    for (const Case& c : cases) {
        defaults()->setObject(c.stored, NSStr("key"));
        const std::string label = c.stored ? c.stored->description()->utf8() : "null";
        EXPECT_EQ(defaults()->integerForKey(NSStr("key")), c.integer) << label;
        EXPECT_EQ(defaults()->boolForKey(NSStr("key")), c.boolean) << label;
        EXPECT_DOUBLE_EQ(defaults()->doubleForKey(NSStr("key")), c.real) << label;
    }
    // An object that is no property list type raises, and the key stays empty, so the refused
    // value has not been stored half way.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { defaults()->setObject(NSMake<NSObject>(), NSStr("key")); }));
    EXPECT_FALSE(defaults()->objectForKey(NSStr("key")));
}

TEST_F(UserDefaults, ObserversOfKeysAndOfControllerValuesHearEveryWriter)
{
    NSUserDefaultsController* controller = NSUserDefaultsController::sharedUserDefaultsController();
    NSRef<Recorder> onDefaults = NSMake<Recorder>();
    NSRef<Recorder> onController = NSMake<Recorder>();
    // This write comes before the observers are added, so neither records it as a change. It
    // supplies the old value "1" seen later.
    defaults()->setInteger(1, NSStr("Level"));
    defaults()->addObserver(onDefaults, NSStr("Level"), NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                            nullptr);
    // The same default is reached through the controller under the prefix "values.". The Initial
    // option delivers the present value inside addObserver, which is why one change is already
    // there before the next write.
    controller->addObserver(onController, NSStr("values.Level"),
                            NSKeyValueObservingOptionNew | NSKeyValueObservingOptionInitial, nullptr);
    ASSERT_EQ(onController->changes.size(), 1u);  // the initial value
    EXPECT_EQ(onController->changes[0].newValue, "1");

    defaults()->setInteger(2, NSStr("Level"));                            // a write to the defaults
    // The value changes from a number to a string here. The observer of the defaults ends with two
    // changes, 2 and "three"; the one on the controller has three, the initial 1 included.
    controller->setValueForKeyPath(NSStr("three"), NSStr("values.Level"));  // a write through the controller
    defaults()->setInteger(9, NSStr("Other"));                            // another key: nobody hears
    EXPECT_EQ(defaults()->stringForKey(NSStr("Level"))->utf8(), "three");

    ASSERT_EQ(onDefaults->changes.size(), 2u);
    EXPECT_EQ(onDefaults->changes[0].oldValue, "1");
    EXPECT_EQ(onDefaults->changes[0].newValue, "2");
    EXPECT_EQ(onDefaults->changes[1].newValue, "three");
    ASSERT_EQ(onController->changes.size(), 3u);
    EXPECT_EQ(onController->changes[2].keyPath, "values.Level");
    EXPECT_EQ(onController->changes[2].newValue, "three");

    // Initial values answer for keys without a default.
    controller->setInitialValues(NSDictionary::dictionaryWithObject(NSStr("start"), NSStr("Fresh")));
    EXPECT_EQ(controller->valueForKeyPath(NSStr("values.Fresh"))->description()->utf8(), "start");

    defaults()->removeObserver(onDefaults, NSStr("Level"));
    // The registration does not keep the observer alive, so dropping this reference destroys it.
    // The write that follows must not call it, while onDefaults stays at two changes because it
    // was removed explicitly.
    onController.reset();  // an observer that goes away stops observing
    defaults()->setInteger(4, NSStr("Level"));
    EXPECT_EQ(onDefaults->changes.size(), 2u);
}

TEST_F(UserDefaults, BindingsReadAtOnceFollowEveryWriteAndEndWithEitherSide)
{
    NSUserDefaultsController* controller = NSUserDefaultsController::sharedUserDefaultsController();
    defaults()->setObject(NSStr("stored"), NSStr("Name"));
    NSRef<Bindable> bound = NSMake<Bindable>();
    NSRef<NSDictionary> options =
        NSDictionary::dictionaryWithObject(NSNumber::numberWithBool(true), NSContinuouslyUpdatesValueBindingOption);
    // The bound object receives the stored value inside bind, without waiting for a write.
    bound->bind(NSStr("syncValue"), controller, NSStr("values.Name"), options);
    EXPECT_EQ(bound->syncValue->description()->utf8(), "stored");

    defaults()->setObject(NSStr("outside"), NSStr("Name"));
    EXPECT_EQ(bound->syncValue->description()->utf8(), "outside");
    // A removed default reaches the bound object as null, so it does not keep "outside" as a stale
    // value.
    defaults()->removeObjectForKey(NSStr("Name"));
    EXPECT_FALSE(bound->syncValue);

    NSRef<NSDictionary> info = bound->infoForBinding(NSStr("syncValue"));
    ASSERT_TRUE(info);
    // This compares pointers: the info names the very controller the binding was made with.
    EXPECT_EQ(info->objectForKey(NSObservedObjectKey), controller);
    EXPECT_EQ(info->objectForKey(NSObservedKeyPathKey)->description()->utf8(), "values.Name");

    bound->unbind(NSStr("syncValue"));
    // The count is read after unbind, so a call made by unbind itself would not disturb the
    // comparison.
    const int sets = bound->sets;
    defaults()->setObject(NSStr("later"), NSStr("Name"));
    EXPECT_EQ(bound->sets, sets);
    EXPECT_FALSE(bound->infoForBinding(NSStr("syncValue")));

    // Binding an unknown key raises; a bound object that goes away is no longer reached.
    EXPECT_THROW(bound->bind(NSStr("nothing"), controller, NSStr("values.Name"), nullptr), NSException);
    bound->bind(NSStr("syncValue"), controller, NSStr("values.Name"), nullptr);
    // The binding is still in force when its object goes away. The write below has no result to
    // compare; the check is that it completes without reaching the destroyed object.
    bound.reset();
    defaults()->setObject(NSStr("after"), NSStr("Name"));
}

// Doubles a number; a one-way transformer.
class Doubling : public NSValueTransformer {
public:
    // The cast gives null both for null and for an object that is not a number, and the
    // transformer then answers null. The product is made as a double, so 3 becomes 6.0.
    NSRef<NSObject> transformedValue(NSObject* value) const override
    {
        auto* number = dynamic_cast<NSNumber*>(value);
        return number ? NSRef<NSObject>(NSNumber::numberWithDouble(number->doubleValue() * 2)) : nullptr;
    }
};

// A binding with a value transformer hands the bound object the transformed value, at once and
// after every change; the transformer is given itself or by its registered name.
TEST_F(UserDefaults, BindingsHandOnTheValueThroughTheirTransformer)
{
    NSUserDefaultsController* controller = NSUserDefaultsController::sharedUserDefaultsController();
    NSRef<Doubling> doubling = NSMake<Doubling>();
    // The name is registered through a static call and not taken back here, so it must differ from
    // the names other tests register.
    NSValueTransformer::setValueTransformer(doubling, NSStr("DoublingForBindingTest"));
    // The first two cases double the values, 3 to 6 and 7 to 14. The null object and an unknown
    // name act like no transformer, so the number arrives unchanged and nothing is raised.
    struct Case {
        const char* name;
        NSRef<NSDictionary> options;
        double first, later;  // after 3 and after 7
    };
    const Case cases[] = {
        {"transformer", NSDictionary::dictionaryWithObject(doubling, NSValueTransformerBindingOption), 6, 14},
        {"transformer name", NSDictionary::dictionaryWithObject(NSStr("DoublingForBindingTest"), NSValueTransformerNameBindingOption), 6, 14},
        {"the null object", NSDictionary::dictionaryWithObject(NSNull::null(), NSValueTransformerBindingOption), 3, 7},
        {"a name nobody registered", NSDictionary::dictionaryWithObject(NSStr("NoSuchTransformer"), NSValueTransformerNameBindingOption), 3, 7},
        {"no options", nullptr, 3, 7},
    };
    for (const Case& c : cases) {
        // The previous round left 7 in the key, so it is set back to 3 before the new object is
        // bound.
        defaults()->setInteger(3, NSStr("Level"));
        NSRef<Bindable> bound = NSMake<Bindable>();
        bound->bind(NSStr("syncValue"), controller, NSStr("values.Level"), c.options);
        auto* number = dynamic_cast<NSNumber*>(bound->syncValue.get());
        ASSERT_TRUE(number) << c.name;
        EXPECT_EQ(c.first, number->doubleValue()) << c.name;
        defaults()->setInteger(7, NSStr("Level"));
        // The value is fetched again because the write replaced syncValue, and the earlier pointer
        // may refer to a number that has been released.
        number = dynamic_cast<NSNumber*>(bound->syncValue.get());
        ASSERT_TRUE(number) << c.name;
        EXPECT_EQ(c.later, number->doubleValue()) << c.name;
        bound->unbind(NSStr("syncValue"));
    }
}

// What another writer leaves in the file is read again and announced key by key: changed, added and
// removed keys, each with its old and new value; an unreadable file changes nothing.
TEST_F(UserDefaults, WritesOfOthersAreReadAgainAndAnnouncedByKey)
{
    defaults()->setInteger(1, NSStr("Level"));
    defaults()->setObject(NSStr("kept"), NSStr("Same"));
    defaults()->setObject(NSStr("old"), NSStr("Gone"));
    NSRef<Recorder> onController = NSMake<Recorder>();
    NSUserDefaultsController* controller = NSUserDefaultsController::sharedUserDefaultsController();
    for (const char* key : {"values.Level", "values.Same", "values.Gone", "values.Added"})
        controller->addObserver(onController, NSStr(key), NSKeyValueObservingOptionNew | NSKeyValueObservingOptionOld,
                                nullptr);
    // What this process wrote itself must not come back as a change made by others, even though
    // the file has changed since the defaults were opened.
    EXPECT_TRUE(defaults()->readChangesOfOthers().empty()) << "the file as this process wrote it";

    // Compared with the stored values, Level goes from 1 to 2, Same is equal, Gone is missing and
    // Added is new. Four key paths are observed, but three changes are expected.
    NSRef<NSMutableDictionary> other = NSMutableDictionary::dictionary();
    other->setObject(NSNumber::numberWithInteger(2), NSStr("Level"));
    other->setObject(NSStr("kept"), NSStr("Same"));
    other->setObject(NSStr("new"), NSStr("Added"));
    // The file is written past the defaults object, so the observers hear of it through
    // readChangesOfOthers, which compares the file with the values in memory.
    ASSERT_TRUE(NSPropertyListWriteFile(other, defaults()->persistentPath(), 0600));
    std::vector<std::string> keys;
    for (const NSRef<NSString>& key : defaults()->readChangesOfOthers())
        keys.push_back(key->utf8());
    // The order is part of the check: first the known keys that changed or vanished, in the order
    // they were stored, then the added one.
    EXPECT_EQ((std::vector<std::string>{"Level", "Gone", "Added"}), keys);
    EXPECT_EQ(2, defaults()->integerForKey(NSStr("Level")));
    EXPECT_EQ(nullptr, defaults()->objectForKey(NSStr("Gone")).get());
    ASSERT_EQ(3u, onController->changes.size());
    std::vector<std::string> heard;
    for (const Recorder::Change& change : onController->changes)
        heard.push_back(change.keyPath + " " + change.oldValue + " " + change.newValue);
    // Sorting leaves the order of the announcements open, unlike that of the returned keys. "-"
    // marks the side that has no value: the old one of an added key, the new one of a removed key.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ((std::vector<std::string>{"values.Added - new", "values.Gone old -", "values.Level 1 2"}), heard);

    // A broken file is not taken for an empty one; a removed file clears every key.
    std::ofstream(defaults()->persistentPath()->utf8()) << "<plist><dict><key>Level";
    // The text breaks off inside a key, so it cannot be parsed. The result is empty and the values
    // in memory stay as they were.
    EXPECT_TRUE(defaults()->readChangesOfOthers().empty());
    EXPECT_EQ(2, defaults()->integerForKey(NSStr("Level")));
    fs::remove(defaults()->persistentPath()->utf8());
    // The three keys are Level, Same and Added; Gone was already removed by the earlier reading.
    EXPECT_EQ(3u, defaults()->readChangesOfOthers().size());
    EXPECT_EQ(nullptr, defaults()->objectForKey(NSStr("Same")).get());
}

// A handler runs when both its name and its sender match the post, and null for either matches
// anything. Handlers are called in the order they were added.
TEST(NotificationCenter, DeliversByNameAndSenderUntilTheObserverGoes)
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    NSRef<NSObject> sender = NSMake<NSObject>();
    NSRef<NSObject> other = NSMake<NSObject>();
    NSRef<NSObject> observer = NSMake<NSObject>();
    std::vector<std::string> heard;
    center->addObserver(observer, [&](NSNotification* n) { heard.push_back("named:" + n->name()->utf8()); },
                        NSStr("Changed"), sender);
    center->addObserver(observer, [&](NSNotification* n) { heard.push_back("any:" + n->name()->utf8()); }, nullptr,
                        nullptr);
    // The returned token stands for this block, which has no observer object, and is what
    // removeObserver needs to end it.
    NSObject* token = center->addObserverForName(NSStr("Changed"), nullptr,
                                                 [&](NSNotification*) { heard.push_back("block"); });

    center->postNotificationName(NSStr("Changed"), sender);
    center->postNotificationName(NSStr("Changed"), other);
    center->postNotificationName(NSStr("Else"), sender);
    // The first post reaches all three handlers. The second has another sender and misses the
    // "named" one; the third has another name and reaches "any" alone, which makes 3 + 2 + 1
    // entries.
    EXPECT_EQ(heard, (std::vector<std::string>{"named:Changed", "any:Changed", "block", "any:Changed", "block",
                                               "any:Else"}));

    heard.clear();
    center->removeObserver(token);
    // Destroying the observer ends both of its handlers without a call to removeObserver. The
    // center is shared by the process and the handlers refer to the local list, so none may
    // outlast this test.
    observer.reset();
    center->postNotificationName(NSStr("Changed"), sender);
    EXPECT_TRUE(heard.empty());
}

TEST(Bundle, FindsResourcesAndLocalisedStringsInsideTheBundleOnly)
{
    TempFolder folder;
    const fs::path resources = folder.path / "Resources";
    WriteFile(resources / "cursors" / "Cursors.plist",
              std::string(plistHeader) + "<dict><key>hand</key><dict><key>Name</key><string>hand</string>"
                                         "<key>HotPointX</key><real>7.5</real><key>HotPointY</key><integer>3</integer>"
                                         "</dict></dict></plist>");
    WriteFile(resources / "icons" / "save.tif", "TIFF");
    // The doubled backslashes put the escapes \n and \" into the file itself, so the reader of the
    // table has to decode them. The table also holds both kinds of comment and a key without
    // quotes.
    WriteFile(resources / "en.lproj" / "Localizable.strings",
              "/* the default table */\n\"Open\" = \"Open\\n\\\"file\\\"\";\n// a line comment\nBare = \"word\";\n");
    WriteFile(resources / "de.lproj" / "Common.strings", "\"Open\" = \"Öffnen\"; \"broken\" = ;\n\"After\" = \"Danach\";");
    // This file lies beside Resources and not in it, which makes it the target for the lookups
    // that try to climb out with "..".
    WriteFile(folder.path / "Info.plist", std::string(plistHeader) +
                                              "<dict><key>CFBundleIdentifier</key><string>com.zarvo.Test</string>"
                                              "</dict></plist>");
    const char* savedLanguage = getenv("LANGUAGE");
    const std::string saved = savedLanguage ? savedLanguage : "";
    // The language is chosen before the bundle is opened. "de_DE" has to find the folder de.lproj,
    // although the region is not part of its name.
    setenv("LANGUAGE", "de_DE", 1);

    NSBundle* bundle = NSBundle::bundleWithPath(NSStr(folder.path.string()));
    ASSERT_TRUE(bundle);
    EXPECT_EQ(NSBundle::bundleWithIdentifier(NSStr("com.zarvo.Test")), bundle);
    EXPECT_EQ(bundle->pathForResource(NSStr("save"), NSStr("tif"), NSStr("icons"))->utf8(),
              (resources / "icons" / "save.tif").string());
    EXPECT_TRUE(bundle->URLForResource(NSStr("save"), NSStr("tif"), NSStr("icons"))->isFileURL());
    EXPECT_FALSE(bundle->pathForResource(NSStr("missing"), NSStr("tif"), NSStr("icons")));
    // Resources/../Info.plist does exist, so null here means that the path was refused and not
    // that nothing was found. The next line tries the same way out through the subfolder.
    EXPECT_FALSE(bundle->pathForResource(NSStr("../Info"), NSStr("plist")));
    EXPECT_FALSE(bundle->pathForResource(NSStr("Info"), NSStr("plist"), NSStr("..")));

    NSRef<NSDictionary> cursors = NSDictionary::dictionaryWithContentsOfFile(
        bundle->pathForResource(NSStr("Cursors"), NSStr("plist"), NSStr("cursors")));
    ASSERT_TRUE(cursors);
    auto* hand = static_cast<NSDictionary*>(cursors->objectForKey(NSStr("hand")));
    EXPECT_FLOAT_EQ(static_cast<NSNumber*>(hand->objectForKey(NSStr("HotPointX")))->floatValue(), 7.5f);

    // The German folder has no Localizable table, so the default table comes from English even
    // though German is preferred. In the last case the file exists and holds "Open", so getting
    // the bare key back shows that the table was not read.
    struct Case {
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    } cases[] = {
        {"Open", nullptr, "Common", "Öffnen"},            // the preferred localisation
        {"After", nullptr, "Common", "Danach"},           // a malformed entry spoils only itself
        {"Open", nullptr, nullptr, "Open\n\"file\""},     // the default table, from English
        {"Bare", nullptr, "", "word"},
        {"Missing", "Fallback", "Common", "Fallback"},
        {"Missing", "", "Common", "Missing"},
        {"Open", nullptr, "../de.lproj/Common", "Open"},  // a table outside the resources is not read
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundle->localizedStringForKey(NSStr(c.key), c.value ? NSStr(c.value).get() : nullptr,
                                                c.table ? NSStr(c.table).get() : nullptr)
                      ->utf8(),
                  c.expected)
            << c.key << " in " << (c.table ? c.table : "(null)");

    // The test is on the original pointer and not on the saved text, so a variable that was set
    // but empty is restored as such and one that was not set is removed.
    if (savedLanguage)
        setenv("LANGUAGE", saved.c_str(), 1);
    else
        unsetenv("LANGUAGE");
}

}  // namespace
