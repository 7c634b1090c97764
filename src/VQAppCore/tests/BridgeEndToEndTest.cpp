// End to end: the document object of a new document adds a real page image, the engine reads it,
// and the page list, the page objects, the report and the messages follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "TATesting.h"
#include "VQAppCore/PageDelegate.h"
#include "VQAppCore/ShellSettings.h"

namespace {

class BridgeEndToEndTest : public TATesting::CTATest {};

TEST_F(BridgeEndToEndTest, TheDocumentObjectFollowsAReadPageImage)
{
    GetShellSettings()->ProcessingMode = Engine::OPPM_Recognize;
    CreateDocument(0);
    PObj::CArray<PObj::CUnicodeString> files;
    files.Add(SettingsTesting::Wide(BRIDGE_SAMPLE_PAGE));
    files.Add(SettingsTesting::Wide(Path("missing.png")));
    recording->calls.clear();
    document->doAddImages(files, false, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (document->IsScenarioExecute() && std::chrono::steady_clock::now() < end)
        RunForSeconds(0.2);
    ASSERT_FALSE(document->IsScenarioExecute());

    // One page, read, with its page object at position 0.
    NSRef<NSArray> pages = recording->pages();
    ASSERT_EQ(1u, pages->count());
    CPageDelegate* page = static_cast<CPageDelegate*>(pages->objectAtIndex(0));
    EXPECT_EQ(0, page->viewPageIndex());
    EXPECT_EQ("1", page->title()->utf8());
    EXPECT_TRUE(page->batchPage()->IsRecognized());
    EXPECT_EQ(3, page->getIcon(2));
    EXPECT_EQ(0u, page->textValue(2)->utf8().find(SettingsTesting::Narrow(page->batchPage()->GetRecognizedEvent()->GetText(0))));
    EXPECT_EQ("sample.png", page->textValue(9)->utf8());
    // The report opened and closed with the progress at its end; the missing file is a message of
    // the operation naming it.
    auto saw = [&](const std::string& call) {
        return std::find(recording->calls.begin(), recording->calls.end(), call) != recording->calls.end();
    };
    EXPECT_TRUE(saw("beginProcessReport"));
    EXPECT_TRUE(saw("endProcessReport"));
    EXPECT_TRUE(saw("setProgress 100"));
    bool named = false;
    for (const NSRef<NSObject>& item : *recording->operationIssues()) {
        const std::string text = static_cast<CMessageDelegate*>(item.get())->description()->utf8();
        named = named || text.find("missing.png") != std::string::npos;
    }
    EXPECT_TRUE(named);
    // Page messages the engine left on the page are linked to its page object.
    for (const NSRef<NSObject>& item : *page->messages())
        EXPECT_TRUE(recording->messages(0)->containsObject(item.get()));
}

}  // namespace
