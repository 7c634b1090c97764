// The generated and read page of the block view's end-to-end tests.
#include "ReadPage.h"

#include "ReadingTesting.h"

namespace BlockViewTesting {

namespace {

class CReader : public ReadingTesting::CReadingFixture, public CReadPage {
public:
    void TestBody() override {}
    bool Read()
    {
        SetUp();
        PageGenerator::CPage generated = PageGenerator::TwoColumnPage(7, 60, true);
        page = AddPage(generated, "blocks");
        if (!page)
            return false;
        RecognizePage(page);
        return page->HasBlocks();
    }
    ~CReader() override
    {
        page = nullptr;
        TearDown();
    }
    IBatch* Batch() const override { return batch.Ptr(); }
    IBatchPage* Page() const override { return page.Ptr(); }

private:
    PObj::CPtr<IBatchPage> page;
};

}  // namespace

std::unique_ptr<CReadPage> ReadGeneratedPage()
{
    // A second try on a fresh batch when the machine was too busy for the first.
    for (int attempt = 0; attempt < 2; attempt++) {
        auto reader = std::make_unique<CReader>();
        if (reader->Read())
            return reader;
    }
    return nullptr;
}

}  // namespace BlockViewTesting
