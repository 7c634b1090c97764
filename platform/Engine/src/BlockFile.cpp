// Block files: the blocks of a page, saved to be laid onto other pages. The file is XML, UTF-8:
//
//   <pelmBlocks version="1" width="<page width>" height="<page height>">
//     <block type= layer= attributes= background=>
//       <rect left= top= right= bottom=/>...         the region, in pixels of that page
//       <column position=/>... <row position=/>...   a table's inner grid lines
//       <block .../>...                              a container's blocks
//     </block>
//   </pelmBlocks>
//
// Loading scales every position to the size of each page it is laid on.
#include <cerrno>
#include <cwchar>
#include <string>
#include <vector>

#include "ImageFiles.h"
#include "OperationModel.h"
#include "Processor.h"
#include "Toolset/Xml/XmlTools.h"

namespace EngineImpl {

namespace {

// Written by SaveBlocks and used by LoadBlocks as the highest version it accepts, the lowest being
// 1. After raising it, ReadBlocks still gets files of every earlier version and has to understand
// them.
const int BlockFileVersion = 1;
const wchar_t BlockFileRoot[] = L"pelmBlocks";
// Bounds the recursion of ReadBlocks on nested containers. The root's blocks are at depth 0, so a
// container at depth 32 is refused even when empty, since reading its children would be depth 33.
const int MaxDepth = 32;

// One block as read from the file, its positions still in pixels of the saved page. LayBlocks
// scales them into fresh values and leaves the tree alone, so one parsed tree serves pages of
// different sizes. After a successful read Rects has at least one entry, Columns and Rows are
// filled only for tables, and Children only for containers.
struct CFileBlock {
    int Type = 0, Layer = Engine::BLT_Main;
    uint32_t Attributes = 0, Background = 0xFFFFFFFF;
    std::vector<PObj::CRect> Rects;
    std::vector<int> Columns, Rows;
    std::vector<CFileBlock> Children;
};

// The cast makes the argument match %lld on platforms where int64_t is not long long.
PObj::CUnicodeString Number(int64_t value)
{
    return PObj::CUnicodeString::Formatted(L"%lld", static_cast<long long>(value));
}

// Succeeds only if the attribute exists, its whole text is one decimal number and the number lies
// in low to high, both ends included. On failure the value is left as it was.
bool ReadNumber(const XML::CXmlElement& element, const wchar_t* name, int64_t& value, int64_t low, int64_t high)
{
    XML::CXmlAttribute attribute = element.GetAttribute(name);
    if (attribute.IsNull())
        return false;
    const PObj::CUnicodeString text = attribute.GetText();
    if (text.IsEmpty())
        return false;
    wchar_t* end = nullptr;
    // wcstoll reports overflow only through errno and never clears it, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    const long long read = std::wcstoll(text.Ptr(), &end, 10);
    // The end pointer must stand on the terminating zero: "12px" stops at the p and is refused, as
    // is text with no digits at all.
    if (errno != 0 || !end || *end != 0 || read < low || read > high)
        return false;
    value = read;
    return true;
}

// The range also guards the cast: it must fit T. A colour of 4294967295 passes as int64_t and
// becomes 0xFFFFFFFF in a uint32_t without loss.
template <typename T>
bool Read(const XML::CXmlElement& element, const wchar_t* name, T& value, int64_t low, int64_t high)
{
    int64_t read = 0;
    if (!ReadNumber(element, name, read, low, high))
        return false;
    value = static_cast<T>(read);
    return true;
}

// Appends one element per child of the container, in the container's order, and calls itself for
// nested containers. A block that is no container adds nothing.
void WriteBlocks(XML::CXmlElement parent, const IBlock* container)
{
    const auto* blocks = dynamic_cast<const IContainerBlock*>(container);
    if (!blocks)
        return;
    IBlocks* children = blocks->GetBlocks();
    for (int i = 0; i < children->Count(); i++) {
        const IBlock* block = children->Item(i);
        XML::CXmlElement element = parent.AppendChild(L"block");
        element.SetAttribute(L"type", Number(block->GetType()));
        element.SetAttribute(L"layer", Number(block->GetLayer()));
        element.SetAttribute(L"attributes", Number(block->GetFlags()));
        element.SetAttribute(L"background", Number(block->GetBackgroundColor()));
        // Every block's region goes out as rectangles, a simple one too, because ReadBlocks
        // refuses a block without any.
        CRegionRects rects;
        block->GetRegion(rects);
        for (int r = 0; r < rects.Size(); r++) {
            XML::CXmlElement rect = element.AppendChild(L"rect");
            rect.SetAttribute(L"left", Number(rects[r].left));
            rect.SetAttribute(L"top", Number(rects[r].top));
            rect.SetAttribute(L"right", Number(rects[r].right));
            rect.SetAttribute(L"bottom", Number(rects[r].bottom));
        }
        // With four vertical separators, items 1 and 2 are written; a table with just its two
        // edges writes none. Only grid lines are saved here, nothing about the cells.
        if (const auto* table = dynamic_cast<const ITableBlock*>(block)) {
            // The inner lines: the first and the last are the table's edges.
            for (int c = 1; c + 1 < table->VSeparators()->Count(); c++)
                element.AppendChild(L"column").SetAttribute(L"position", Number(table->VSeparators()->Item(c)->GetPosition()));
            for (int r = 1; r + 1 < table->HSeparators()->Count(); r++)
                element.AppendChild(L"row").SetAttribute(L"position", Number(table->HSeparators()->Item(r)->GetPosition()));
        } else if (block->GetType() == Engine::BT_Container) {
            WriteBlocks(element, block);
        }
    }
}

// Appends the parent's blocks to out in document order. It stops with false at the first bad
// value, when out may already hold earlier siblings, so the caller has to drop the result.
bool ReadBlocks(const XML::CXmlElement& parent, int width, int height, int depth, std::vector<CFileBlock>& out)
{
    if (depth > MaxDepth)
        return false;
    PObj::CArray<XML::CXmlElement> items;
    parent.GetChildrenByName(L"block", items);
    for (int i = 0; i < items.Size(); i++) {
        const XML::CXmlElement& element = items[i];
        CFileBlock block;
        // All four attributes are required, so the defaults of CFileBlock do not survive a
        // successful read. The type and layer checks accept everything between two enum values and
        // so depend on the order of those enums.
        if (!Read(element, L"type", block.Type, Engine::BT_Text, Engine::BT_Container) ||
            !Read(element, L"layer", block.Layer, Engine::BLT_Background, Engine::BLT_Hidden) ||
            !Read(element, L"attributes", block.Attributes, 0, UINT32_MAX) ||
            !Read(element, L"background", block.Background, 0, UINT32_MAX))
            return false;
        PObj::CArray<XML::CXmlElement> rects;
        element.GetChildrenByName(L"rect", rects);
        // LayBlocks takes Rects[0] without looking at the size, which holds because of this check.
        if (rects.Size() == 0)
            return false;
        for (int r = 0; r < rects.Size(); r++) {
            PObj::CRect rect;
            // A position may equal the width or height, so a block can reach the page's far edge.
            if (!Read(rects[r], L"left", rect.left, 0, width) || !Read(rects[r], L"top", rect.top, 0, height) ||
                !Read(rects[r], L"right", rect.right, 0, width) || !Read(rects[r], L"bottom", rect.bottom, 0, height) ||
                rect.IsRectEmpty())
                return false;
            block.Rects.push_back(rect);
        }
        PObj::CArray<XML::CXmlElement> lines;
        element.GetChildrenByName(L"column", lines);
        for (int c = 0; c < lines.Size(); c++) {
            int position = 0;
            // A grid line inside a block that is not a table fails the whole file; it is not
            // skipped.
            if (block.Type != Engine::BT_Table || !Read(lines[c], L"position", position, 0, width))
                return false;
            block.Columns.push_back(position);
        }
        element.GetChildrenByName(L"row", lines);
        for (int r = 0; r < lines.Size(); r++) {
            int position = 0;
            if (block.Type != Engine::BT_Table || !Read(lines[r], L"position", position, 0, height))
                return false;
            block.Rows.push_back(position);
        }
        // Children are checked against the same width and height, as their positions are counted
        // from the page and not from the container. Block elements inside other types are not
        // read.
        if (block.Type == Engine::BT_Container && !ReadBlocks(element, width, height, depth + 1, block.Children))
            return false;
        out.push_back(block);
    }
    return true;
}

// Multiplies in 64 bits before dividing: 900000 * 5000 is already past an int. The result is cut,
// not rounded: 333 of 1000 on a page of 500 gives 166. The far edge stays exact, as value equal to
// from gives to. The divisor is at least 1 by the check in LoadBlocks.
int Scaled(int value, int to, int from)
{
    return static_cast<int>(static_cast<int64_t>(value) * to / from);
}

// Appends the blocks in file order to a container of the target page, then fills each new
// container in the same way. The width and height are the target's, fileWidth and fileHeight the
// saved page's.
void LayBlocks(IBlocks* container, const std::vector<CFileBlock>& blocks, int width, int height, int fileWidth,
               int fileHeight)
{
    for (const CFileBlock& file : blocks) {
        CReaderBlock read;
        read.Type = static_cast<Engine::TBlockType>(file.Type);
        read.Rect = PObj::CRect(Scaled(file.Rects[0].left, width, fileWidth), Scaled(file.Rects[0].top, height, fileHeight),
                                Scaled(file.Rects[0].right, width, fileWidth), Scaled(file.Rects[0].bottom, height, fileHeight));
        for (int column : file.Columns)
            read.Columns.push_back(Scaled(column, width, fileWidth));
        for (int row : file.Rows)
            read.Rows.push_back(Scaled(row, height, fileHeight));
        IBlock* block = InsertBlock(container, container->Count(), read);
        // The block is inserted with its first rectangle alone; a region of several has to be set
        // afterwards, with the first one in it again.
        if (file.Rects.size() > 1) {
            CRegionRects rects;
            for (const PObj::CRect& rect : file.Rects)
                rects.Add(PObj::CRect(Scaled(rect.left, width, fileWidth), Scaled(rect.top, height, fileHeight),
                                      Scaled(rect.right, width, fileWidth), Scaled(rect.bottom, height, fileHeight)));
            block->SetRegion(rects);
        }
        block->SetLayer(file.Layer);
        // The mask has all bits set, so the saved attributes are applied as a whole and not merged
        // bit by bit.
        if (auto* attributes = dynamic_cast<IBinaryAttributes*>(block))
            attributes->ChangeAttributes(~0u, file.Attributes);
        block->SetBackgroundColor(file.Background);
        if (!file.Children.empty())
            LayBlocks(PObj::CheckCast<IContainerBlock>(block)->GetBlocks(), file.Children, width, height, fileWidth,
                      fileHeight);
    }
}

}  // namespace

void CProcessorCore::SaveBlocks(IBatchPage* page, const PObj::CUnicodeString& file)
{
    if (!page || file.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    pages->LockPage(page);
    std::string bytes;
    // The page has to be unlocked on both ways out. The bare throw passes on the same exception
    // pointer, which is why it is not deleted here.
    try {
        XML::CXmlDocument document;
        XML::CXmlElement root = document.SetRootElement(BlockFileRoot);
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        root.SetAttribute(L"version", Number(BlockFileVersion));
        root.SetAttribute(L"width", Number(image->GetWidth()));
        root.SetAttribute(L"height", Number(image->GetHeight()));
        WriteBlocks(root, page->GetLayout()->GetBlock());
        // The whole document is in memory before the target file is touched, so a failure while
        // building it leaves that file as it was. Writing waits until the page is unlocked.
        bytes = document.SaveToUtf8();
    } catch (PObj::CException*) {
        pages->UnlockPage(page);
        throw;
    }
    pages->UnlockPage(page);
    WriteFileReplacing(file, bytes.data(), bytes.size());
}

// The file is read whole first: a damaged one changes no page.
uint32_t CProcessorCore::LoadBlocks(const CBatchPagesArray& list, const PObj::CUnicodeString& file,
                                    IProcessingCallback* callback, IPagesProcessingCallback* pagesCallback)
{
    const CBytes raw = ReadWholeFile(file);
    XML::CXmlDocument document;
    try {
        document.LoadFromString(Wide(std::string(raw.begin(), raw.end())));
    } catch (XML::CXmlParseException* e) {
        // Exceptions are caught by pointer, so this one is deleted here before the parse failure
        // is reported with the same error as a wrong structure.
        e->Delete();
        PObj::GenerateCheck(ERR_EN_BAD_BLOCKS_FILE, file);
    }
    XML::CXmlElement root = document.GetRootElement();
    int version = 0, width = 0, height = 0;
    std::vector<CFileBlock> blocks;
    // The order matters: width and height must be read before ReadBlocks uses them as limits.
    // Their minimum of 1 keeps Scaled from dividing by zero.
    if (root.IsNull() || root.GetName() != PObj::CUnicodeString(BlockFileRoot) ||
        !Read(root, L"version", version, 1, BlockFileVersion) || !Read(root, L"width", width, 1, 1000000) ||
        !Read(root, L"height", height, 1, 1000000) || !ReadBlocks(root, width, height, 0, blocks))
        PObj::GenerateCheck(ERR_EN_BAD_BLOCKS_FILE, file);
    return RunOnPages(pages, list, callback, pagesCallback, [&](IBatchPage* page) {
        // The size is taken from each page's own image. A block from 100 to 200 on a saved page
        // 1000 wide lands at 200 to 400 on one 2000 wide.
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        ClearTexts(page);
        RemoveAllBlocks(page);
        LayBlocks(RootBlocks(page), blocks, image->GetWidth(), image->GetHeight(), width, height);
        auto* editor = PObj::CheckCast<IBatchPageEditor>(page);
        // The removed texts were the result of recognition, so the page's events, symbol counts
        // and error text are reset with them. The notification comes last, when the page is in its
        // final state.
        ClearPageEvent(page, IBatchPageEditor::E_Recognized);
        ClearPageEvent(page, IBatchPageEditor::E_Structure);
        editor->SetSymbolCounts(0, 0);
        editor->SetErrorText(PObj::CUnicodeString());
        NotifyPageChanged(page, Engine::PSF_TextChanged | Engine::PSF_LayoutChanged | Engine::PSF_StatisticsStale);
    });
}

}  // namespace EngineImpl
