// The file manager on a real folder, and messages sent later on the virtual clock.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/NSClock.h"
#include "Cocoa/NSDelayedPerforming.h"
#include "Cocoa/NSFileManager.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSScreen.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder with a subfolder, a five-byte file, a hidden file and a link to
// that file, and removes it all afterwards. The tests change this tree freely, so none may count
// on what another one left behind.
class FileManagerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder. A run that died may have left one with the same id, so it is cleared first; a
        // missing folder is no error there.
        root = fs::temp_directory_path() / ("CocoaFiles-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        // The unnamed stream is closed at the end of its statement, so all five bytes are on disk
        // before a test asks for the size.
        std::ofstream(root / "A.TIF") << "12345";
        std::ofstream(root / ".hidden") << "x";
        fs::create_symlink(root / "A.TIF", root / "link");
    }
    void TearDown() override { fs::remove_all(root); }
    // Takes a name relative to the test folder; nested names such as "sub/B.TIF" work too.
    NSRef<NSString> P(const std::string& name) const { return NSStr((root / name).string()); }
    fs::path root;
    NSFileManager* files = NSFileManager::defaultManager();
};

TEST_F(FileManagerTest, KindsAttributesAndListings)
{
    bool directory = false;
    EXPECT_TRUE(files->fileExistsAtPath(P("sub"), &directory));
    EXPECT_TRUE(directory);
    EXPECT_TRUE(files->fileExistsAtPath(P("A.TIF"), &directory));
    EXPECT_FALSE(directory);
    EXPECT_FALSE(files->fileExistsAtPath(P("missing")));

    struct Case {
        const char* name;
        NSString* type;
    };
    // The link must report its own kind. Were it followed, its type would be that of A.TIF, a
    // regular file.
    for (const Case& c : {Case{"sub", NSFileTypeDirectory}, Case{"A.TIF", NSFileTypeRegular}, Case{"link", NSFileTypeSymbolicLink}}) {
        NSRef<NSDictionary> attributes = files->attributesOfItemAtPath(P(c.name), nullptr);
        ASSERT_TRUE(attributes) << c.name;
        EXPECT_TRUE(c.type->isEqual(attributes->objectForKey(NSFileType))) << c.name;
    }
    EXPECT_EQ(5, static_cast<NSNumber*>(files->attributesOfItemAtPath(P("A.TIF"), nullptr)->objectForKey(NSFileSize))->intValue());
    NSRef<NSError> error;
    // A missing item gives no dictionary, and the error carries the plain errno value in the POSIX
    // domain.
    EXPECT_FALSE(files->attributesOfItemAtPath(P("missing"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(ENOENT, error->code());
    EXPECT_TRUE(NSPOSIXErrorDomain->isEqual(error->domain()));

    NSRef<NSDictionary> space = files->attributesOfFileSystemForPath(NSStr(root.string()), nullptr);
    ASSERT_TRUE(space);
    EXPECT_GT(static_cast<NSNumber*>(space->objectForKey(NSFileSystemFreeSize))->longLongValue(), 0);

    NSRef<NSArray> names = files->contentsOfDirectoryAtPath(NSStr(root.string()), nullptr);
    // The path listing includes the hidden file: .hidden, A.TIF, link and sub make four. It is
    // expected in byte order, where the dot sorts before the capital A.
    ASSERT_EQ(4u, names->count());
    EXPECT_EQ(".hidden", static_cast<NSString*>(names->objectAtIndex(0))->utf8());
    NSRef<NSArray> urls = files->contentsOfDirectoryAtURL(NSURL::fileURLWithPath(NSStr(root.string()), true), nullptr, 7, nullptr);
    std::vector<std::string> listed;
    for (NSUInteger i = 0; i < urls->count(); i++)
        listed.push_back(static_cast<NSURL*>(urls->objectAtIndex(i))->path()->lastPathComponent()->utf8());
    EXPECT_EQ((std::vector<std::string>{"A.TIF", "link", "sub"}), listed) << "hidden names are skipped";
}

TEST_F(FileManagerTest, CopyMoveAndRemoveNeverReplaceAndRemoveLinksThemselves)
{
    NSRef<NSError> error;
    // These steps build on each other. The first copy makes sub/B.TIF and the second is refused
    // because it exists. The refused move onto A.TIF must leave its source alone, since the next
    // move takes that same file to C.TIF.
    EXPECT_TRUE(files->copyItemAtPath(P("A.TIF"), P("sub/B.TIF"), nullptr));
    EXPECT_FALSE(files->copyItemAtPath(P("A.TIF"), P("sub/B.TIF"), &error));
    EXPECT_EQ(EEXIST, error->code());
    EXPECT_FALSE(files->moveItemAtPath(P("sub/B.TIF"), P("A.TIF"), nullptr));
    EXPECT_TRUE(files->moveItemAtPath(P("sub/B.TIF"), P("C.TIF"), nullptr));
    EXPECT_TRUE(files->removeItemAtPath(P("link"), nullptr));
    EXPECT_TRUE(fs::exists(root / "A.TIF")) << "removing a link leaves what it points to";
    // With true the missing parent x is made as well. With false an existing folder is an error,
    // so the same path now fails.
    EXPECT_TRUE(files->createDirectoryAtPath(P("x/y"), true, nullptr));
    EXPECT_FALSE(files->createDirectoryAtPath(P("x/y"), false, nullptr));
    // Removes x together with the y inside it, so the second attempt finds nothing and fails.
    EXPECT_TRUE(files->removeItemAtPath(P("x"), nullptr));
    EXPECT_FALSE(files->removeItemAtPath(P("x"), nullptr));
}

// Target of the delayed messages: it writes down each "refresh:" it gets, so a test can compare
// both the count and the order.
class Receiver : public NSObject {
public:
    std::vector<std::string> heard;
    // Must accept the same selector that answerSelector handles; others go to the base class in
    // both methods.
    bool answersSelector(SEL selector) const override
    {
        return sel_isEqual(selector, "refresh:") || NSObject::answersSelector(selector);
    }

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override
    {
        if (!sel_isEqual(selector, "refresh:"))
            return NSObject::answerSelector(selector, argument);
        // The cast gives null for a null argument as well as for an object that is no number, so
        // both are recorded as "nil".
        NSNumber* number = dynamic_cast<NSNumber*>(argument);
        heard.push_back(number ? std::to_string(number->intValue()) : "nil");
        return nullptr;
    }
};

TEST(DelayedMessages, AfterTheDelayOnTheClockOnlyInTheDefaultModeAndCancellable)
{
    // Declared before the receiver, so it outlives it: locals are destroyed in reverse order.
    VirtualClock clock;
    NSRef<Receiver> receiver = NSMake<Receiver>();
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    // Two messages differ only in their argument, so the cancellation below has to choose by
    // argument and not by selector alone.
    NSPerformSelectorAfterDelay(receiver, "refresh:", NSNumber::numberWithInt(1), 0.1);
    NSPerformSelectorAfterDelay(receiver, "refresh:", NSNumber::numberWithInt(2), 0.1);
    NSPerformSelectorAfterDelay(receiver, "refresh:", nullptr, 0.2);
    // An equal argument cancels: the message with 2 never comes.
    NSCancelPreviousPerformRequests(receiver, "refresh:", NSNumber::numberWithInt(2));
    loop->runMode(NSModalPanelRunLoopMode, NSMake<NSDate>(clock.now() + 0.5));
    EXPECT_TRUE(receiver->heard.empty()) << "not in a modal panel";
    loop->runUntilDate(NSMake<NSDate>(clock.now() + 0.05));
    EXPECT_TRUE(receiver->heard.empty()) << "not before the delay";
    // Runs past both due times. The message with 1 was due at 0.1 and the one without an argument
    // at 0.2, which gives the order checked next.
    loop->runUntilDate(NSMake<NSDate>(clock.now() + 0.5));
    EXPECT_EQ((std::vector<std::string>{"1", "nil"}), receiver->heard);

    NSPerformSelectorAfterDelay(receiver, "refresh:", nullptr, 0.1);
    // Without a selector, every waiting message of this receiver is dropped. The one reference
    // left is the local variable's.
    NSCancelPreviousPerformRequests(receiver);
    EXPECT_EQ(1u, receiver->retainCount()) << "a cancelled message lets its target go";
    NSPerformSelectorOnMainThread(receiver, "refresh:", NSNumber::numberWithInt(3));
    loop->runUntilDate(NSMake<NSDate>(clock.now() + 0.5));
    // A second "nil" here would mean that the cancelled message had still been sent.
    EXPECT_EQ((std::vector<std::string>{"1", "nil", "3"}), receiver->heard);
}

TEST(RectValues, ARectangleComesBackFromItsKeyedArchiveAndADamagedOneIsRefused)
{
    NSRef<NSData> data = NSKeyedArchiver::archivedDataWithRootObject(NSValue::valueWithRect(NSMakeRect(150, 300, 1275, 1650)));
    NSRef<NSObject> back = NSKeyedUnarchiver::unarchivedObjectOfClasses({NSValue::staticClass()}, data);
    ASSERT_TRUE(back);
    const NSRect rect = static_cast<NSValue*>(back.get())->rectValue();
    EXPECT_EQ(150, rect.origin.x);
    EXPECT_EQ(1650, rect.size.height);
    // An archive of a value without its numbers.
    NSRef<NSMutableDictionary> root = NSMutableDictionary::dictionary();
    // The hand-made root names its class and holds x alone, without y, width or height. Decoding
    // must give null, not a rectangle with the gaps filled in.
    root->setObject(NSStr("NSValue"), NSStr("$class"));
    root->setObject(NSNumber::numberWithInt(1), NSStr("NS.rect.x"));
    NSRef<NSMutableDictionary> top = NSMutableDictionary::dictionary();
    top->setObject(root, NSKeyedArchiveRootObjectKey);
    NSRef<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::unarchiverWithPropertyList(top, {NSValue::staticClass()});
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader->decodeObjectForKey(NSKeyedArchiveRootObjectKey));
}

}  // namespace
