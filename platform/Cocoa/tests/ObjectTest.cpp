// Reference counting, owning references, autorelease pools and the class registry.
#include <gtest/gtest.h>

#include "Cocoa/NSString.h"
#include "PObjTesting.h"

namespace {

// Checks object lifetimes by counting live Widgets: constructors raise the counter, destructors
// lower it, and the tests compare it with the retain counts they see. References, pools and
// creation by class name are each followed until the last owner lets go and the counter is back at
// 0. The counter is shared by the whole file, so a test that reads it sets it to 0 first. The
// class tests also rely on the registrations below, which give each class its name and superclass.
int liveWidgets = 0;

class Widget : public NSObject {
    NS_DECLARE_CLASS(Widget)
    Widget() { ++liveWidgets; }
    ~Widget() override { --liveWidgets; }
};

// A Gadget runs Widget's constructor and destructor, so it counts as one live widget too.
class Gadget : public Widget {
    NS_DECLARE_CLASS(Gadget)
};

// Made only with arguments: known by name, but not makeable by name.
class Sprocket : public NSObject {
    NS_DECLARE_CLASS(Sprocket)
    explicit Sprocket(int teeth) : teeth(teeth) {}
    int teeth;
};

// The second argument has to agree with the C++ base class: superclass() and isKindOfClass() are
// checked against the same inheritance that dynamic_cast follows.
NS_IMPLEMENT_CLASS(Widget, NSObject)
NS_IMPLEMENT_CLASS(Gadget, Widget)
NS_IMPLEMENT_CLASS(Sprocket, NSObject)

TEST(CocoaObjects, ReferencesAreCountedAndTheLastReleaseDestroys)
{
    liveWidgets = 0;
    {
        NSRef<Widget> a = NSMake<Widget>();
        EXPECT_EQ(a->retainCount(), 1u);
        NSRef<Widget> b = a;
        EXPECT_EQ(a->retainCount(), 2u);
        NSRef<NSObject> base = std::move(b);  // moving hands the reference over
        EXPECT_EQ(b.get(), nullptr);
        EXPECT_EQ(a->retainCount(), 2u);
        base.reset();
        EXPECT_EQ(a->retainCount(), 1u);

        // The temporary copy raises the count from 1 to 2, and detach() gives up its pointer
        // without releasing, so owned carries a reference that someone must take over.
        Widget* owned = NSRef<Widget>(a).detach();  // a "+1" result handed to the caller
        EXPECT_EQ(a->retainCount(), 2u);
        // adopt() takes over that reference and the count stays 2; retain() on the next line adds
        // its own and makes it 3. Swapping one for the other would leak the widget or release it
        // once too often.
        NSRef<Widget> adopted = NSRef<Widget>::adopt(owned);
        NSRef<Widget> retained = NSRef<Widget>::retain(owned);
        EXPECT_EQ(a->retainCount(), 3u);
        EXPECT_EQ(liveWidgets, 1);
    }
    EXPECT_EQ(liveWidgets, 0);
}

TEST(CocoaObjects, AutoreleasedObjectsLiveUntilTheirPoolDrains)
{
    liveWidgets = 0;
    NSAutoreleasePool outer;
    // The temporary reference from NSMake is gone after this line, so the pool holds the only one
    // and the raw pointer is good just until outer drains.
    Widget* kept = NSAutorelease(NSMake<Widget>());
    {
        NSAutoreleasePool inner;
        // The innermost pool takes the object, so the end of this block destroys it and leaves
        // kept alone.
        NSAutorelease(NSMake<Widget>());
        EXPECT_EQ(liveWidgets, 2);
    }
    EXPECT_EQ(liveWidgets, 1);
    EXPECT_EQ(kept->retainCount(), 1u);
    outer.drain();
    EXPECT_EQ(liveWidgets, 0);
}

TEST(CocoaObjects, AutoreleaseWithoutAPoolIsAnInternalError)
{
    NSRef<Widget> w = NSMake<Widget>();
    // No pool exists in this test. The failed call must not give the reference away, hence the
    // count of 1 afterwards.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { w->autorelease(); }));
    EXPECT_EQ(w->retainCount(), 1u);
}

TEST(CocoaObjects, ClassesAreFoundAndMadeByName)
{
    liveWidgets = 0;
    const NSClass* gadgetClass = NSClassFromString(NSStr("Gadget"));
    ASSERT_NE(gadgetClass, nullptr);
    EXPECT_EQ(gadgetClass, Gadget::staticClass());
    EXPECT_EQ(gadgetClass->superclass(), Widget::staticClass());
    EXPECT_TRUE(gadgetClass->isSubclassOfClass(NSObject::staticClass()));
    EXPECT_FALSE(Widget::staticClass()->isSubclassOfClass(gadgetClass));

    // The new instance arrives with a reference already counted, so it is adopted; retaining it
    // would keep the widget alive after reset().
    NSRef<NSObject> made = NSRef<NSObject>::adopt(class_createInstance(gadgetClass));
    ASSERT_NE(made.get(), nullptr);
    EXPECT_STREQ(made->className(), "Gadget");
    EXPECT_NE(dynamic_cast<Gadget*>(made.get()), nullptr);
    EXPECT_EQ(liveWidgets, 1);
    made.reset();
    EXPECT_EQ(liveWidgets, 0);

    EXPECT_EQ(NSClassFromString(NSStr("NoSuchClass")), nullptr);
    EXPECT_EQ(NSClassFromString(nullptr), nullptr);
    EXPECT_EQ(class_createInstance(nullptr), nullptr);
    ASSERT_NE(NSClassFromString(NSStr("Sprocket")), nullptr);
    EXPECT_EQ(class_createInstance(Sprocket::staticClass()), nullptr);
    EXPECT_STREQ(NSStringFromClass(NSClassFromName("NSString"))->UTF8String(), "NSString");
}

TEST(CocoaObjects, KindOfClassFollowsInheritance)
{
    NSRef<NSObject> gadget = NSMake<Gadget>();
    NSRef<NSObject> widget = NSMake<Widget>();
    struct Case {
        const NSObject* object;
        const NSClass* cls;
        bool kind;
        bool member;
    } cases[] = {
        {gadget, Gadget::staticClass(), true, true},
        {gadget, Widget::staticClass(), true, false},
        {gadget, NSObject::staticClass(), true, false},
        {widget, Gadget::staticClass(), false, false},
        {widget, NSString::staticClass(), false, false},
        {widget, nullptr, false, false},
    };
    // Both variables are typed as NSObject references, so the answers must come from the object's
    // real class. A Gadget is a kind of Widget but a member of Gadget alone, and a null class
    // matches neither way.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls ? c.cls->name() : "null");
        EXPECT_EQ(c.object->isKindOfClass(c.cls), c.kind);
        EXPECT_EQ(c.object->isMemberOfClass(c.cls), c.member);
    }
    EXPECT_EQ(NSDynamicCast<Widget>(gadget).get(), gadget.get());
    EXPECT_EQ(NSDynamicCast<Gadget>(widget).get(), nullptr);
}

}  // namespace
