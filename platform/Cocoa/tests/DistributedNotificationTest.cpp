// Distributed notifications: the poster hears its own, delivery waits for the observer's run loop,
// another process of the user is heard, the socket folder is private.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSRunLoop.h"

namespace {

// Each test registers a handler under one observer object, posts, then runs the main run loop
// until the handler has appended to the received list. An entry is the name, a slash and the
// object's text, so one comparison checks both what arrived and how often.
class DistributedNotifications : public ::testing::Test {
protected:
    void SetUp() override { observer = NSMake<NSObject>(); }
    // The handler captures this fixture while the center is shared by the whole process, so the
    // registration must end before the fixture is destroyed.
    void TearDown() override { NSDistributedNotificationCenter::defaultCenter()->removeObserver(observer.get()); }
    // Runs the main loop until the count of received notifications reaches the number (or 5 s).
    void RunUntil(size_t count)
    {
        // The loop runs in slices of 20 ms, so the count is checked again soon after a delivery. A
        // timeout fails nothing here: the caller's comparison of the list reports it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received.size() < count && std::chrono::steady_clock::now() < end)
            NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.02).get());
    }
    void Observe(const char* name)
    {
        NSRef<NSString> text = NSString::stringWithUTF8String(name);
        ASSERT_TRUE(NSDistributedNotificationCenter::defaultCenter()->addObserver(
            observer.get(),
            [this](NSNotification* n) {
                // A null object, or one that is not a string, is recorded as empty text after the
                // slash.
                NSString* object = dynamic_cast<NSString*>(n->object());
                received.push_back(std::string(n->name()->UTF8String()) + "/" + (object ? object->UTF8String() : ""));
            },
            text.get(), nullptr));
    }
    static void Post(const char* name, const char* object)
    {
        NSRef<NSString> text = NSString::stringWithUTF8String(name);
        NSRef<NSString> sender = NSString::stringWithUTF8String(object);
        NSDistributedNotificationCenter::defaultCenter()->postNotificationName(text.get(), sender.get(), nullptr, true);
    }

    NSRef<NSObject> observer;
    std::vector<std::string> received;
};

TEST_F(DistributedNotifications, ThePosterHearsItsOwnThroughItsRunLoop)
{
    Observe("com.zarvo.test.one");
    Post("com.zarvo.test.one", "first");
    Post("com.zarvo.test.other", "ignored");
    // Nothing arrives before the loop runs.
    EXPECT_TRUE(received.empty());
    RunUntil(1);
    EXPECT_EQ(std::vector<std::string>{"com.zarvo.test.one/first"}, received);
    NSDistributedNotificationCenter::defaultCenter()->removeObserver(observer.get());
    Post("com.zarvo.test.one", "second");
    // No arrival is expected, so there is no count to wait for; the fixed 0.2 s gives a wrongly
    // delivered second notification time to show up.
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.2).get());
    EXPECT_EQ(1u, received.size());
}

TEST_F(DistributedNotifications, AnotherProcessOfTheUserIsHeard)
{
    Observe("com.zarvo.test.cross");
    char program[4096];
    // readlink writes no terminator, so one byte is kept back for it.
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    ASSERT_GT(length, 0);
    program[length] = '\0';
    // The child is another process: this program run with the filter.
    const std::string command = std::string("PELM_DNC_POST=com.zarvo.test.cross '") + program +
                                "' --gtest_filter=DistributedNotificationChild.Post >/dev/null";
    // The call blocks until the child exits, and the main loop does not run meanwhile; the child's
    // notification is picked up only in RunUntil. The observer must therefore be registered before
    // this.
    ASSERT_EQ(0, std::system(command.c_str())) << command;
    RunUntil(1);
    EXPECT_EQ(std::vector<std::string>{"com.zarvo.test.cross/child"}, received);
}

TEST_F(DistributedNotifications, TheSocketFolderIsPrivate)
{
    const std::string folder = NSDistributedNotificationCenter::SocketFolder();
    ASSERT_FALSE(folder.empty());
    struct stat st;
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // check.
    ASSERT_EQ(0, ::lstat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777u);
    EXPECT_EQ(::geteuid(), st.st_uid);
}

// Run by the test above as a child process; does nothing otherwise.
TEST(DistributedNotificationChild, Post)
{
    // In an ordinary run of the whole suite the variable is unset, and the test passes without
    // posting.
    const char* name = std::getenv("PELM_DNC_POST");
    if (!name)
        return;
    NSRef<NSString> text = NSString::stringWithUTF8String(name);
    NSRef<NSString> sender = NSString::stringWithUTF8String("child");
    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(text.get(), sender.get(), nullptr, true);
}

}  // namespace
