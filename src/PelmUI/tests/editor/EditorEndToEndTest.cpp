// A generated page read by the engine with Tesseract; the text of one of its blocks shown by the
// editor's item tree, a word typed into it through the root, the page's file after unlocking
// holding the word, and undo restoring text, rendered tree and picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EditorTesting.h"
#include "Engine/PageEditing.h"
#include "ReadPage.h"
#include "RenderedTreeDump.h"

using EditorTesting::CCanvas;

namespace EditorEndToEndTesting {

// The picture of every layer of the tree, glyphs included, as PNG bytes.
std::vector<unsigned char> Picture(CRenderSystemX* system, const std::string& path)
{
    CCanvas canvas(500, 300);
    for (unsigned layer = EDL_Background; layer <= EDL_Foreground; layer <<= 1)
        system->Tree()->Draw(canvas.Context(), layer, PObj::CRect(0, 0, 1 << 20, 1 << 20));
    EXPECT_TRUE(canvas.WritePng(path));
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string FilesText(const std::filesystem::path& folder)
{
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".xml") {
            std::ifstream file(entry.path());
            std::stringstream content;
            content << file.rdbuf();
            all += content.str();
        }
    return all;
}

}  // namespace EditorEndToEndTesting

using namespace EditorEndToEndTesting;

TEST(EditorEndToEnd, TypingIntoARecognisedTextReachesThePageAndUndoRestoresIt)
{
    std::unique_ptr<BlockViewTesting::CReadPage> read = BlockViewTesting::ReadGeneratedPage();
    ASSERT_TRUE(read);
    IBatch* batch = read->Batch();
    IBatchPage* page = read->Page();
    IUndoStack* stack = read->Edit();
    IText* text = BlockViewTesting::FirstReadText(page);
    ASSERT_NE(nullptr, text);
    const std::wstring before = EditorTesting::Wide(text->GetParagraph(0)->GetText());

    PObj::CPtr<IEditorViewSettings> settings = PObj::CreateObject<IEditorViewSettings>(L"PelmUI.EditorViewSettings");
    settings->SetEditorMode(EVM_ExactPage);
    auto system = std::make_unique<CRenderSystemX>(settings);
    system->SetUndoStack(stack);
    system->SetRenderingPageSize(PObj::CSize(6000, 0));
    system->Create(page->GetTextStorage(), page->GetImage(), text);
    auto* root = dynamic_cast<CEditorText*>(system->Tree());
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(text->GetParagraphsCount(), root->ChildrenCount());

    const std::string folder = ::testing::TempDir();
    const std::string dumpBefore = EngineTesting::DumpRenderedText(root->RenderedText());
    const std::vector<unsigned char> pngBefore = Picture(system.get(), folder + "/editor-before.png");

    // Keys into the root: to the text's start, then a word and a space.
    system->SelectionSystem()->Range().SetLocation(root->ParagraphItem(0), 3, true, 3);
    EXPECT_TRUE(system->OnKeyDown(36, false, true));
    EXPECT_EQ(0, system->SelectionSystem()->Range().Cursor().GetIndex());
    const std::wstring word = L"Zebra ";
    for (wchar_t c : word)
        EXPECT_TRUE(system->OnChar(c));
    EXPECT_EQ(word + before, EditorTesting::Wide(text->GetParagraph(0)->GetText()));
    EXPECT_EQ(static_cast<int>(word.size()), system->SelectionSystem()->Range().Cursor().GetIndex());
    EXPECT_NE(std::string::npos, EngineTesting::PageXml(page).find("Zebra"));
    EXPECT_NE(dumpBefore, EngineTesting::DumpRenderedText(root->RenderedText()));
    EXPECT_NE(pngBefore, Picture(system.get(), folder + "/editor-typed.png"));

    // Each character is one undo step; undoing all restores text, rendered tree and picture.
    for (size_t i = 0; i < word.size(); i++) {
        ASSERT_TRUE(stack->CanUndo());
        stack->Undo();
    }
    system->RenderItemsNeedToRender();
    EXPECT_EQ(before, EditorTesting::Wide(text->GetParagraph(0)->GetText()));
    EXPECT_EQ(0, system->SelectionSystem()->Range().Cursor().GetIndex());
    EXPECT_EQ(dumpBefore, EngineTesting::DumpRenderedText(root->RenderedText()));
    EXPECT_EQ(pngBefore, Picture(system.get(), folder + "/editor-after-undo.png"));

    // Redone, the word is in the page's file once the page is unlocked.
    for (size_t i = 0; i < word.size(); i++)
        stack->Redo();
    system->RenderItemsNeedToRender();
    EXPECT_EQ(word + before, EditorTesting::Wide(text->GetParagraph(0)->GetText()));
    system->Delete();
    system.reset();
    read->EndEdit();
    const std::string files = FilesText(EngineTesting::Utf8Of(batch->GetPath()));
    EXPECT_NE(std::string::npos, files.find("Zebra"));
}
