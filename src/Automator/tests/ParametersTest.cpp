// The parameter store: the fallback chain, the write-back, the stored keys and a store whose
// action is gone.
#include <gtest/gtest.h>

#include "ActionKit/AVQAeteResourceController.h"
#include "ActionTesting.h"
#include "Cocoa/NSNumber.h"
#include "VQSharedLib/SharedNames.h"

using namespace ActionTesting;

namespace {

// The application's preferences as GetPreferencies answers them.
void LoadPreferences(const std::map<std::string, NSRef<NSObject>>& preferences)
{
    ScriptedHandlers handlers([preferences](const std::string& name, const NSAppleEventDescriptor*) {
        VQScriptHandlerOutcome reply;
        if (name == "getpreferencies")
            reply.result = Record(preferences);
        else
            reply.result = NSAppleEventDescriptor::listDescriptor();
        return reply;
    });
    AVQAeteResourceController::instance()->updateBaseApplicationDefaults();
}

class KeyObserver : public NSObject {
public:
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        seen.push_back(keyPath->utf8());
    }
    std::vector<std::string> seen;
};

}  // namespace

TEST(ActionParameters, FallbackChainAndWriteBack)
{
    LoadPreferences({{"exportDocXLayout", NSNumber::numberWithInt(2)}, {"AVQKeySavePath", NSStr("/from/preferences")}});
    struct Case {
        const char* key;
        NSRef<NSObject> stored;    // in the action's parameters before the read (null: none)
        std::string expected;      // printed value ("" for none)
        bool writtenBack;
    };
    const std::vector<Case> cases = {
        {"AVQKeySaveFileName", NSStr("own"), "own", true},                 // the action's own value
        {"AVQKeySavePath", nullptr, "~/Desktop", true},                    // a default wins over a preference
        {"exportDocXLayout", nullptr, "2", true},                          // the application's preference
        {"recognitionLanguges", nullptr, "English,German", true},          // the store's own property
        {"exportRtfLayout", nullptr, "", false},                           // nobody knows it
        {"AVQMergeFiles", NSStr("yes"), "0", true},                        // another kind reads as absent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto action = NewAction();
        action->vqParameters()->setRecognitionLanguges(NSStr("English,German").get());
        if (c.stored)
            action->parameters()->setObject(c.stored.get(), NSStr(c.key).get());
        NSRef<NSObject> value = action->vqParameters()->value(c.key);
        EXPECT_EQ(value ? value->description()->utf8() : std::string(), c.expected);
        EXPECT_EQ(action->parameters()->objectForKey(NSStr(c.key).get()) != nullptr, c.writtenBack);
    }
    // A read fixes the value: a later preference no longer reaches that action.
    auto action = NewAction();
    EXPECT_EQ(action->vqParameters()->stringValue("exportDocXLayout")->utf8(), "2");
    LoadPreferences({{"exportDocXLayout", NSNumber::numberWithInt(0)}});
    EXPECT_EQ(action->vqParameters()->stringValue("exportDocXLayout")->utf8(), "2");
    EXPECT_EQ(NewAction()->vqParameters()->stringValue("exportDocXLayout")->utf8(), "0");
    LoadPreferences({});
}

TEST(ActionParameters, StoredKeysOnlyAndNotifications)
{
    LoadPreferences({});
    auto action = NewAction();
    AVQActionBlockParameters* store = action->vqParameters();
    EXPECT_FALSE(store->hasValueForKey(NSStr(AVQBlockIsCreated).get()));
    EXPECT_TRUE(store->hasValueForKey(NSStr(AVQKeySavePath).get()));
    EXPECT_EQ(store->allKeys()->count(), 0u);
    // Reading a default stores it: then it is a key of the action.
    store->value(AVQKeySavePath);
    ASSERT_EQ(store->allKeys()->count(), 1u);
    EXPECT_EQ(action->parameters()->objectForKey(NSStr(AVQKeySavePath).get())->description()->utf8(), "~/Desktop");

    auto observer = NSMake<KeyObserver>();
    store->addObserver(observer.get(), NSStr(AVQMergeFiles).get(), 0, nullptr);
    store->setValue(NSNumber::numberWithBool(true).get(), AVQMergeFiles);
    EXPECT_EQ(observer->seen, std::vector<std::string>{"AVQMergeFiles"});
    store->updateAllParameters();
    EXPECT_EQ(observer->seen.size(), 2u);
    store->removeValueWithKey(NSStr("notStored").get());
    EXPECT_EQ(store->allKeys()->count(), 2u);
    store->removeValueWithKey(NSStr(AVQMergeFiles).get());
    EXPECT_EQ(observer->seen.size(), 2u) << "removal is not announced";
    EXPECT_NE(store->description()->utf8().find("Key:AVQKeySavePath\tValue:~/Desktop\r"), std::string::npos);

    // Without its action the store ignores writes and tells nobody.
    store->setParametersDelegate(nullptr);
    store->setValue(NSStr("x").get(), AVQKeySaveFileName);
    EXPECT_EQ(observer->seen.size(), 2u);
    EXPECT_EQ(action->parameters()->objectForKey(NSStr(AVQKeySaveFileName).get()), nullptr);
    EXPECT_EQ(store->stringValue(AVQKeySavePath)->utf8(), "~/Desktop");
    store->removeObserver(observer.get(), NSStr(AVQMergeFiles).get());
}
