// The exporters' shared fixture holds what the exporters' checks count on: three read pages with
// two columns and a picture, a 3 x 3 table and a running title, and the document information.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"

namespace ExportFixtureTesting {
namespace {

using PObjTesting::W;

// The blocks of a page of the fixture by type.
struct CBlockCounts {
    // The members start at zero because CountBlocks only ever increments them, so a type with no
    // blocks on the page compares as 0.
    int Texts = 0, Tables = 0, Pictures = 0;
};

// Counts on a locked page and gives the result by value, so the caller keeps no pointer into the
// page's layout. Blocks of other types are left out of the counts.
CBlockCounts CountBlocks(IBatch* batch, IBatchPage* page)
{
    CBlockCounts counts;
    batch->GetPages()->LockPage(page);
    CBlocksArray blocks;
    // The mask names all three types, so one call fills the array and the loop below only has to
    // tell the types apart.
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_Pictures | Engine::BS_Text | Engine::BS_Tables |
                                                     Engine::BS_Descend,
                                                 blocks);
    for (int i = 0; i < blocks.Size(); i++) {
        if (blocks[i]->GetType() == Engine::BT_Text)
            counts.Texts++;
        else if (blocks[i]->GetType() == Engine::BT_Table)
            counts.Tables++;
        else if (blocks[i]->GetType() == Engine::BT_Picture)
            counts.Pictures++;
    }
    // The block pointers are used only before this line, while the page is still locked.
    batch->GetPages()->UnlockPage(page);
    return counts;
}

TEST(ExportFixture, ThreePagesWithColumnsAPictureATableAndARunningTitle)
{
    // Declared before the fixture, so it is destroyed after it: the folder outlasts the batch that
    // works in it.
    CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    EngineTesting::CExportFixture fixture(folder.GetName());
    // Stops the test here, since the loop and the third-page checks index up to Pages()[2].
    ASSERT_EQ(3, fixture.Pages().Size());
    // Row p belongs to page p + 1: two texts and a picture, then a table alone, then two texts.
    const struct {
        int texts, tables, pictures;
    } expected[] = {{2, 0, 1}, {0, 1, 0}, {2, 0, 0}};
    for (int p = 0; p < 3; p++) {
        SCOPED_TRACE(p + 1);
        const CBlockCounts counts = CountBlocks(fixture.Batch(), fixture.Pages()[p].Ptr());
        EXPECT_EQ(expected[p].texts, counts.Texts);
        EXPECT_EQ(expected[p].tables, counts.Tables);
        EXPECT_EQ(expected[p].pictures, counts.Pictures);
        EXPECT_TRUE(fixture.Pages()[p]->IsPageRecognized());
        EXPECT_EQ("page" + std::to_string(p + 1) + ".png",
                  EngineTesting::Utf8Of(PObj::FileSystem::GetNameExt(fixture.Pages()[p]->GetImageSource().Path)));
    }
    IBatchPage* third = fixture.Pages()[2].Ptr();
    fixture.Batch()->GetPages()->LockPage(third);
    PObj::CPtr<IPageStructure> structure = third->GetPageStructure();
    // GetItem(0) needs at least one item, hence a fatal check before it.
    ASSERT_LT(0, structure->GetItemsCount());
    EXPECT_EQ(IPageStructure::PSI_HeaderTitle, structure->GetItem(0).Kind);
    fixture.Batch()->GetPages()->UnlockPage(third);
    EXPECT_EQ(L"Harbour Report", W(fixture.Batch()->GetOptions()->DocumentInfo()->GetField(IDocumentInfo::DI_Title)));
    EXPECT_EQ(L"Ada Tester", W(fixture.Batch()->GetOptions()->DocumentInfo()->GetField(IDocumentInfo::DI_Author)));

    const std::vector<std::string> all = EngineTesting::CExportFixture::Words();
    // The list runs over all pages when no page is given, while Words(3) starts with the first
    // word of the title "Harbour Report".
    EXPECT_EQ("Northern", all.front());
    EXPECT_EQ("nets", all.back());
    EXPECT_EQ("Harbour", EngineTesting::CExportFixture::Words(3).front());
    // The text export of the batch, running titles kept, holds every word in reading order.
    fixture.Batch()->GetOptions()->ExportOptions()->TextExportOptions()->ChangeAttributes(0, 0x10);
    const std::string target = EngineTesting::Utf8Of(folder.GetName()) + "/all.txt";
    // Fatal on failure, because the file is read back below.
    ASSERT_EQ(0u, fixture.Batch()->GetExporter()->Export(Engine::BEF_TXT, Engine::FEM_SingleFile, fixture.Pages(),
                                                         PObj::CUnicodeString(target.c_str()), nullptr, nullptr));
    std::string missing;
    // The call gets the address of "missing", which is printed if the check fails.
    EXPECT_TRUE(EngineTesting::WordsInOrder(all, EngineTesting::SplitWords(EngineTesting::FileBytes(target)), &missing))
        << missing;
}

TEST(ExportFixture, ToolsRunFromAnArgumentVector)
{
    CTempFolder folder(PObj::TempFile::GetTemporaryDir());
    const std::string root = EngineTesting::Utf8Of(folder.GetName());
    // With "sh -c", the argument after the script becomes $0. "a b;c" comes back whole only if the
    // vector reaches the program unjoined; a shell would split it at the space and the semicolon.
    // The "pwd" shows that the last argument sets the working directory.
    EXPECT_EQ(0, EngineTesting::RunTool({"sh", "-c", "pwd; echo \"$0\"", "a b;c"}, root + "/out.txt", root));
    EXPECT_EQ(root + "\na b;c\n", EngineTesting::FileBytes(root + "/out.txt"));
    EXPECT_EQ(3, EngineTesting::RunTool({"sh", "-c", "exit 3"}));
    // A program that can't be started gives -1, which no exit status (0 to 255) can be mistaken
    // for.
    EXPECT_EQ(-1, EngineTesting::RunTool({"no-such-program-here"}));
    EXPECT_TRUE(EngineTesting::HasTool("sh"));
    EXPECT_FALSE(EngineTesting::HasTool("no-such-program-here"));
}

}  // namespace
}  // namespace ExportFixtureTesting
