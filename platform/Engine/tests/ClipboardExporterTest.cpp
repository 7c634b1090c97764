// The clipboard exporter's bytes of a text range and of a table cell range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineTesting.h"

namespace ClipboardExporterTesting {

// Copies the exporter's bytes one by one by count, so zero bytes inside or at the end stay in the
// string and the comparisons below check the terminators too.
std::string BytesOf(IClipboardExporter* exporter, int format)
{
    PObj::CArray<unsigned char> bytes;
    exporter->GetData(format, bytes);
    std::string out;
    for (int i = 0; i < bytes.Size(); i++)
        out.push_back(static_cast<char>(bytes[i]));
    return out;
}

// Builds the expected Unicode bytes: low byte first, whatever the byte order of the machine, then
// two zero bytes as the terminator. U+043C becomes 3C 04.
std::string Utf16(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c & 0xFF));
        out.push_back(static_cast<char>(c >> 8));
    }
    return out + std::string(2, '\0');
}

TEST(ClipboardExporter, GoldenBytesOfATextRangeAndACellRange)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    EngineTesting::CPageLocked locked(page);
    PObj::CPtr<ILayout> layout = page->GetLayout();
    IBlock* text = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Text, PObj::CRect(10, 10, 500, 100));
    // Two paragraphs. "Hello, " is seven characters long, so offset 7 in the first is its first
    // Cyrillic letter.
    EngineTesting::AddText(page, text, {L"Hello, \u043C\u0438\u0440", L"Tab {x}"});
    IBlock* table = EngineTesting::AddBlock(layout->GetBlock(), Engine::BT_Table, PObj::CRect(10, 200, 500, 400));
    EngineTesting::SetTableGrid(table, 2, 2);
    ITableCells* cells = PObj::CheckCast<ITableBlock>(table)->Cells();
    const wchar_t* cellTexts[] = {L"a", L"\u0431", L"c", L"d"};
    for (int i = 0; i < cells->Count(); i++) {
        // The text is chosen by the cell's place in the grid, not by its index in the collection:
        // row 0, column 1 gives 0 * 2 + 1 = 1, the Cyrillic letter.
        const PObj::CRect grid = cells->Item(i)->GetGridRect();
        EngineTesting::AddText(page, cells->Item(i)->GetBlock(), {cellTexts[grid.top * 2 + grid.left]});
    }
    DocumentProcessing::CBlockId textId, tableId;
    textId.CreateFromString(text->GetId());
    tableId.CreateFromString(table->GetId());

    const std::string rtfHead = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\r\n";
    struct {
        const char* what;
        const DocumentProcessing::CBlockId* block;
        // The last two numbers are the paragraph and the character offset, with the end exclusive:
        // {0, 0, 7} to {0, 1, 3} takes the first paragraph from its eighth character and "Tab" of
        // the second. Default positions at both ends take the whole block.
        Export::CTextBlockPosition start, end;
        // Columns and rows of the grid, right and bottom exclusive: (1, 0, 2, 2) is the second
        // column in both rows. Empty for text blocks.
        PObj::CRect cells;
        // Each ends with its terminator, added as a counted string because a zero inside a literal
        // would cut it short. Plain text has line breaks only between paragraphs or rows, while
        // RTF closes every one.
        std::string rtf, utf16, cp1251;
    } cases[] = {
        {"text range", &textId, {0, 0, 7}, {0, 1, 3}, PObj::CRect(),
         rtfHead + "\\pard\\plain\\f0 \\u1084?\\u1080?\\u1088?\\par\r\n\\pard\\plain\\f0 Tab\\par\r\n}" + std::string(1, '\0'),
         Utf16(u"\u043C\u0438\u0440\r\nTab"), std::string("\xEC\xE8\xF0\r\nTab") + std::string(1, '\0')},
        {"whole text block", &textId, {}, {}, PObj::CRect(),
         rtfHead + "\\pard\\plain\\f0 Hello, \\u1084?\\u1080?\\u1088?\\par\r\n\\pard\\plain\\f0 Tab \\{x\\}\\par\r\n}" +
             std::string(1, '\0'),
         Utf16(u"Hello, \u043C\u0438\u0440\r\nTab {x}"), std::string("Hello, \xEC\xE8\xF0\r\nTab {x}") + std::string(1, '\0')},
        {"first table row", &tableId, {}, {}, PObj::CRect(0, 0, 2, 1),
         rtfHead + "\\trowd\\cellx2000\\cellx4000\r\n\\pard\\intbl\\plain\\f0 a\\cell\r\n\\pard\\intbl\\plain\\f0 \\u1073?\\cell\r\n\\row\r\n}" +
             std::string(1, '\0'),
         Utf16(u"a\t\u0431"), std::string("a\t\xE1") + std::string(1, '\0')},
        {"second column", &tableId, {}, {}, PObj::CRect(1, 0, 2, 2),
         rtfHead + "\\trowd\\cellx2000\r\n\\pard\\intbl\\plain\\f0 \\u1073?\\cell\r\n\\row\r\n\\trowd\\cellx2000\r\n\\pard\\intbl\\plain\\f0 d\\cell\r\n\\row\r\n}" +
             std::string(1, '\0'),
         Utf16(u"\u0431\r\nd"), std::string("\xE1\r\nd") + std::string(1, '\0')},
    };
    for (const auto& c : cases) {
        // A new exporter for each case, so nothing prepared for one range can show up in the next.
        PObj::CPtr<IClipboardExporter> exporter = PObj::CreateObject<IClipboardExporter>(L"Engine::IClipboardExporter");
        PObj::CArray<Export::CBlockPartForExport> parts;
        parts.Add(Export::CBlockPartForExport{*c.block, c.start, c.end, c.cells});
        // Prepared once, before any bytes are asked for; all three formats then come from the same
        // range.
        exporter->Prepare(parts, layout, page->GetTextStorage());
        EXPECT_EQ(c.rtf, BytesOf(exporter, Engine::CEF_RTF)) << c.what;
        EXPECT_EQ(c.utf16, BytesOf(exporter, Engine::CEF_UnicodeText)) << c.what;
        EXPECT_EQ(c.cp1251, BytesOf(exporter, Engine::CEF_Text)) << c.what;
    }
}

}  // namespace ClipboardExporterTesting
