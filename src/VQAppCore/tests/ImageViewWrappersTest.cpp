// The image-view wrappers over the view library's real image view, created by name as the core
// does, and the scales the core makes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Cocoa/NSString.h"
#include "EngineTesting.h"
#include "Image/ImageInterfaces.h"
#include "PObj/Object.h"
#include "PObjTesting.h"
#include "PelmUI/ImageView.h"
#include "SettingsTestObjects.h"
#include "VQAppCore/ImageViewWrappers.h"
#include "VQAppCore/ViewObjects.h"

namespace {

// Records the key path of each notification in order of arrival, so a test can check both how
// often and in which order the wrapper announces its properties.
class CKeys : public NSObject {
public:
    void observeValueForKeyPath(const NSString* keyPath, NSObject*, const NSDictionary*, void*) override
    {
        keys.push_back(keyPath->utf8());
    }
    int Count(const std::string& key) const { return static_cast<int>(std::count(keys.begin(), keys.end(), key)); }
    std::vector<std::string> keys;
};

TEST(CreateScaleTest, PercentOrFittingKind)
{
    SettingsTesting::CTestObjectsRegistration registration(false);
    PObj::CPtr<IScale> percent = CreateScale(ST_Normal, 75);
    EXPECT_EQ(ST_Normal, percent->GetType());
    EXPECT_EQ(75, percent->GetValue());
    // For a type other than ST_Normal only the type is checked; the 75 passed along is not
    // expected back.
    PObj::CPtr<IScale> fitting = CreateScale(static_cast<TScaleType>(2), 75);
    EXPECT_EQ(2, fitting->GetType());
}

class ImageViewWrappersTest : public ::testing::Test {
protected:
    SettingsTesting::CTestObjectsRegistration registration{false};
    PObj::CPtr<IImageView> MakeView() { return PObj::CreateObject<IImageView>(L"PelmUI.ImageView"); }
};

TEST_F(ImageViewWrappersTest, AWrapperWithoutAViewAnswersZero)
{
    NSRef<CVQImageWrapper> wrapper = NSMake<CVQImageWrapper>();
    // With no view to hold them, the set values are dropped, not kept for a later view: both
    // getters answer 0 right after.
    wrapper->setScaleType(3);
    wrapper->setScaleValue(150);
    EXPECT_EQ(0, wrapper->scaleType());
    EXPECT_EQ(0, wrapper->scaleValue());
}

TEST_F(ImageViewWrappersTest, TheZoomFollowsTheView)
{
    PObj::CPtr<IImageView> first = MakeView();
    PObj::CPtr<IImageView> second = MakeView();
    ASSERT_TRUE(first && second);
    // Both show a page image of the engine.
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch.Ptr());
    {
        // The page stays locked only while its image is fetched and handed to both views; the
        // block ends the lock before the wrapper comes into play.
        EngineTesting::CPageLocked locked(page.Ptr());
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        first->SetImage(image.Ptr());
        second->SetImage(image.Ptr());
    }
    NSRef<CVQImageWrapper> wrapper = NSMake<CVQImageWrapper>();
    CKeys keys;
    wrapper->addObserver(&keys, NSStr("scaleType").get(), 0, nullptr);
    wrapper->addObserver(&keys, NSStr("scaleValue").get(), 0, nullptr);
    // Set twice: only the second view's changes reach the wrapper.
    wrapper->setImageView(first.Ptr());
    // Setting the second view must end the link to the first, otherwise the change to 120 below
    // would also be announced.
    wrapper->setImageView(second.Ptr());
    first->SetScale(CreateScale(ST_Normal, 120).Ptr());
    EXPECT_EQ(0, keys.Count("scaleType"));
    second->SetScale(CreateScale(ST_Normal, 130).Ptr());
    // At least one note is required; the exact number is left open, here and after setScaleType.
    EXPECT_LE(1, keys.Count("scaleType"));

    // Setting a value also makes the view's scale ST_Normal, which the wrapper reports as its own
    // type 1.
    wrapper->setScaleValue(150);
    EXPECT_EQ(ST_Normal, second->GetScale()->GetType());
    EXPECT_EQ(150, second->GetScale()->GetValue());
    EXPECT_EQ(1, wrapper->scaleType());
    EXPECT_EQ(150, wrapper->scaleValue());
    // A new type: the view's type 2; the view's own notes during the change announce the type only.
    keys.keys.clear();
    // The wrapper numbers the kinds differently from the view: its 3 is the view's 2, as its 1 is
    // ST_Normal.
    wrapper->setScaleType(3);
    EXPECT_LE(1, keys.Count("scaleType"));
    EXPECT_EQ(2, second->GetScale()->GetType());
    EXPECT_EQ(3, wrapper->scaleType());
    EXPECT_EQ(0, keys.Count("scaleValue"));
    // Outside a change both are announced.
    keys.keys.clear();
    wrapper->updateScale();
    EXPECT_EQ((std::vector<std::string>{"scaleType", "scaleValue"}), keys.keys);
    // The observer lives on the stack and is destroyed before the wrapper, so it has to be taken
    // off while both exist.
    wrapper->removeObserver(&keys, NSStr("scaleType").get());
    wrapper->removeObserver(&keys, NSStr("scaleValue").get());
    wrapper->setImageView(nullptr);
    EXPECT_EQ(nullptr, NSMake<CBoxVQImageView>()->boxImageView());
}

TEST_F(ImageViewWrappersTest, ACancelEndsOnlyTheRunningDrawing)
{
    NSRef<CVQImageWrapper> wrapper = NSMake<CVQImageWrapper>();
    // A cancel with no drawing running is not remembered: the drawing begun next reports progress
    // 10 without being ended.
    wrapper->cacelDrawing();
    wrapper->beginDrawing();
    EXPECT_NO_THROW(wrapper->drawing(10));
    wrapper->cacelDrawing();
    bool ended = false;
    try {
        // The cancel only takes effect here, at the next progress call, which throws a
        // CUserException by pointer; whoever catches it must call Delete.
        wrapper->drawing(20);
    } catch (PObj::CUserException* exception) {
        ended = true;
        exception->Delete();
    }
    EXPECT_TRUE(ended);
    wrapper->endDrawing();
    // A new drawing starts without the earlier cancel, so progress 30 passes.
    wrapper->beginDrawing();
    EXPECT_NO_THROW(wrapper->drawing(30));
    wrapper->endDrawing();
}

}  // namespace
