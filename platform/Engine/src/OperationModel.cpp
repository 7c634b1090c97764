#include "OperationModel.h"

#include <ctime>

#include "Model.h"
#include "TextModel.h"

namespace EngineImpl {

namespace {

DocumentProcessing::CBlockId BlockIdOf(const IBlock* block)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    return id;
}

}  // namespace

IBlocks* RootBlocks(IBatchPage* page)
{
    return PObj::CheckCast<IContainerBlock>(page->GetLayout()->GetBlock())->GetBlocks();
}

void RemoveAllBlocks(IBatchPage* page, bool keepAnalysisAreas)
{
    IBlocks* blocks = RootBlocks(page);
    PObj::CArray<int> all;
    for (int i = 0; i < blocks->Count(); i++)
        if (!keepAnalysisAreas || blocks->Item(i)->GetType() != Engine::BT_AnalysisArea)
            all.Add(i);
    if (!all.IsEmpty())
        blocks->DeleteAt(all);
}

std::vector<PObj::CRect> AnalysisAreasOf(IBatchPage* page)
{
    std::vector<PObj::CRect> areas;
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_AnalysisAreas | Engine::BS_Descend, blocks);
    for (int i = 0; i < blocks.Size(); i++)
        if (blocks[i]->GetType() == Engine::BT_AnalysisArea && !BoundsOf(blocks[i]).IsRectEmpty())
            areas.push_back(BoundsOf(blocks[i]));
    return areas;
}

bool HasBlocksToRead(IBatchPage* page)
{
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_All, blocks);
    for (int i = 0; i < blocks.Size(); i++)
        if (blocks[i] != page->GetLayout()->GetBlock() && blocks[i]->GetType() != Engine::BT_AnalysisArea)
            return true;
    return false;
}

void ClearTexts(IBatchPage* page)
{
    PObj::CPtr<ITextStorage> storage = page->GetTextStorage();
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
    for (int b = 0; b < blocks.Size(); b++) {
        const auto* texts = storage->GetTextsOfTextBlock(BlockIdOf(blocks[b]));
        if (!texts)
            continue;
        for (int t = 0; t < texts->Size(); t++)
            if (IText* text = (*texts)[t]->GetAsText()) {
                IAbstractText* abstract = text->GetAsAbstract();
                for (int p = abstract->GetParagraphsCount() - 1; p >= 0; p--)
                    abstract->DeleteParagraph(p);
            }
    }
}

IBlock* InsertBlock(IBlocks* container, int index, const CReaderBlock& read)
{
    PObj::CPtr<IShellLayoutSupport> support = PObj::CreateObject<IShellLayoutSupport>(L"ShellLayoutSupport");
    PObj::CPtr<IBlock> block = support->CreateBlock(read.Type);
    CRegionRects rects;
    if (read.Region.empty())
        rects.Add(read.Rect);
    for (const PObj::CRect& rect : read.Region)
        rects.Add(rect);
    block->SetRegion(rects);
    if (read.Type == Engine::BT_Text && read.Orientation > 0)
        PObj::CheckCast<ITextBlock>(block.Ptr())->SetOrientation(read.Orientation);
    container->Insert(block, index);
    if (read.Type == Engine::BT_Table) {
        auto* table = PObj::CheckCast<ITableBlock>(block.Ptr());
        for (int column : read.Columns)
            table->VSeparators()->Insert(column);
        for (int row : read.Rows)
            table->HSeparators()->Insert(row);
        // Where a grid line has no rule, its segments are absent.
        auto segments = [](ITableSeparators* separators, const std::vector<std::vector<int>>& kinds) {
            for (int i = 0; i < separators->Count() && i < static_cast<int>(kinds.size()); i++)
                for (int k = 0; k < static_cast<int>(kinds[static_cast<size_t>(i)].size()); k++)
                    if (separators->Item(i)->GetSegmentKind(k) != kinds[static_cast<size_t>(i)][static_cast<size_t>(k)])
                        separators->Item(i)->SetSegmentKind(k, kinds[static_cast<size_t>(i)][static_cast<size_t>(k)]);
        };
        segments(table->VSeparators(), read.ColumnSegments);
        segments(table->HSeparators(), read.RowSegments);
    }
    return block.Ptr();
}

void MarkRecognized(IBlock* block)
{
    if (auto* attributes = dynamic_cast<IBinaryAttributes*>(block))
        attributes->ChangeAttributes(0, IBlock::F_Recognized);
}

void SetBlockText(IBatchPage* page, IBlock* block, const CReaderText& read)
{
    PObj::CPtr<ITextStorage> storage = page->GetTextStorage();
    const DocumentProcessing::CBlockId id = BlockIdOf(block);
    IText* text = nullptr;
    if (const auto* texts = storage->GetTextsOfTextBlock(id))
        for (int t = 0; t < texts->Size() && !text; t++)
            text = (*texts)[t]->GetAsText();
    if (!text)
        text = storage->AddPageElement(id, IPageElement::PEK_Text)->GetAsText();
    IAbstractText* abstract = text->GetAsAbstract();
    for (int p = abstract->GetParagraphsCount() - 1; p >= 0; p--)
        abstract->DeleteParagraph(p);
    PObj::CPtr<ICharParams> certain = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    certain->SetLanguageId(read.LanguageId);
    certain->SetLanguageName(read.Language);
    PObj::CPtr<ICharParams> uncertain = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    uncertain->CopyFrom(certain, ICharParams::CP_All, IFontFormatting::F_All);
    uncertain->ChangeFlags(ICharParams::CP_Uncertain, ICharParams::CP_Uncertain);
    // Where each character stands on the page image.
    PObj::CPtr<IRecognizedCharParams> recognized =
        PObj::CreateObject<IRecognizedCharParams>(L"Text.RecognizedCharParams");
    PObj::CArray<CRecognizedTextLine> lines;
    int position = 0;  // over the text, one position per paragraph break
    for (size_t p = 0; p < read.Paragraphs.size(); p++) {
        const auto& chars = read.Paragraphs[p];
        IAbstractTextParagraph* paragraph = abstract->InsertParagraph(abstract->GetParagraphsCount());
        if (p < read.Alignments.size() && read.Alignments[p] >= 0)
            paragraph->GetParagraphParams()->SetAlignment(read.Alignments[p]);
        if (p < read.SpacesBefore.size() && read.SpacesBefore[p] > 0)
            paragraph->GetParagraphParams()->SetSpaceBefore(read.SpacesBefore[p]);
        // The paragraph's size, weight and kind of face as read.
        const int size = p < read.Sizes.size() ? read.Sizes[p] : 0;
        const bool bold = p < read.Bold.size() && read.Bold[p];
        const int family = p < read.Families.size() ? read.Families[p] : IFontFormatting::FamilyNotTold;
        PObj::CPtr<ICharParams> sure = certain, unsure = uncertain;
        if (size > 0 || bold || family != IFontFormatting::FamilyNotTold) {
            sure = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            unsure = PObj::CreateObject<ICharParams>(L"Text::CharParams");
            sure->CopyFrom(certain, ICharParams::CP_All, IFontFormatting::F_All);
            unsure->CopyFrom(uncertain, ICharParams::CP_All, IFontFormatting::F_All);
            for (ICharParams* params : {sure.Ptr(), unsure.Ptr()}) {
                if (size > 0)
                    params->GetFontFormatting()->SetSize(size, 3);
                if (bold)
                    params->GetFontFormatting()->SetBold(true, 3);
                if (family != IFontFormatting::FamilyNotTold)
                    params->GetFontFormatting()->SetFace(PObj::CUnicodeString(), family, 3);
            }
        }
        for (size_t i = 0; i < chars.size(); i++) {
            paragraph->InsertChar(static_cast<int>(i), chars[i].Char, chars[i].Uncertain ? unsure : sure);
            recognized->SetRect(chars[i].Box);
            paragraph->SetRecognizedParams(static_cast<int>(i), recognized);
        }
        if (p < read.LineLengths.size()) {
            int first = position;
            for (int length : read.LineLengths[p]) {
                CRecognizedTextLine line;
                line.First = first;
                line.Count = length;
                lines.Add(line);
                first += length;
            }
        }
        position += static_cast<int>(chars.size()) + 1;
    }
    if (!lines.IsEmpty())
        if (auto* recognizedText = dynamic_cast<IRecognizedText*>(text))
            recognizedText->SetLines(lines);
    MarkRecognized(block);
}

void SetBarcodeText(IBatchPage* page, IBlock* block, const CReaderBlock& read)
{
    if (auto* barcode = dynamic_cast<IBarcodeBlock*>(block))
        barcode->SetBarcodeType(read.BarcodeKind);
    PObj::CPtr<ITextStorage> storage = page->GetTextStorage();
    PObj::CPtr<IPageElement> element = storage->AddPageElement(BlockIdOf(block), IPageElement::PEK_Barcode);
    if (auto* own = dynamic_cast<CPageElement*>(element.Ptr()))
        own->barcodeText = read.BarcodeText;
    MarkRecognized(block);
}

void CountSymbols(IBatchPage* page, int& total, int& uncertain)
{
    total = uncertain = 0;
    PObj::CPtr<ITextStorage> storage = page->GetTextStorage();
    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    CBlocksArray blocks;
    page->GetLayout()->GetBlock()->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
    for (int b = 0; b < blocks.Size(); b++) {
        const auto* texts = storage->GetTextsOfTextBlock(BlockIdOf(blocks[b]));
        if (!texts)
            continue;
        for (int t = 0; t < texts->Size(); t++) {
            IText* text = (*texts)[t]->GetAsText();
            for (int p = 0; text && p < text->GetParagraphsCount(); p++) {
                IAbstractTextParagraph* paragraph = text->GetParagraph(p);
                for (int c = 0; c < paragraph->GetLength(); c++) {
                    const wchar_t ch = paragraph->GetChar(c);
                    if (ch == L' ' || ch == L'\t')
                        continue;
                    total++;
                    paragraph->GetParams(c, params);
                    if (params->GetFlags() & ICharParams::CP_Uncertain)
                        uncertain++;
                }
            }
        }
    }
}

PObj::CRect BoundsOf(const IBlock* block)
{
    CRegionRects rects;
    block->GetRegion(rects);
    PObj::CRect bounds(0, 0, 0, 0);
    for (int i = 0; i < rects.Size(); i++) {
        if (i == 0) {
            bounds = rects[0];
            continue;
        }
        bounds.left = std::min(bounds.left, rects[i].left);
        bounds.top = std::min(bounds.top, rects[i].top);
        bounds.right = std::max(bounds.right, rects[i].right);
        bounds.bottom = std::max(bounds.bottom, rects[i].bottom);
    }
    return bounds;
}

IBlock* FindBlock(IBatchPage* page, const PObj::CUnicodeString& id)
{
    DocumentProcessing::CBlockId blockId;
    blockId.CreateFromString(id);
    return PObj::CheckCast<CLayout>(page->GetLayout().Ptr())->FindBlock(blockId);
}

void ReadableBlocks(const IBlock* block, std::vector<CReaderBlock>& out)
{
    CBlocksArray blocks;
    block->CollectBlocks(Engine::BS_AllTextBlocks, blocks);
    for (int i = 0; i < blocks.Size(); i++) {
        if (blocks[i]->GetType() != Engine::BT_Text)
            continue;
        CReaderBlock read;
        read.Type = Engine::BT_Text;
        read.Rect = BoundsOf(blocks[i]);
        read.Id = blocks[i]->GetId();
        const IBlock* owner = blocks[i]->GetOwnerBlock();
        read.Cell = owner && owner->GetType() == Engine::BT_Table;
        // A text block reads in its own languages ("English;German"); a cell in the page's.
        if (const auto* text = dynamic_cast<const ITextBlock*>(blocks[i]); text && !read.Cell) {
            const PObj::CUnicodeString languages = text->GetLanguage();
            int start = 0;
            for (int c = 0; c <= languages.Length(); c++) {
                if (c < languages.Length() && languages[c] != L';' && languages[c] != L',')
                    continue;
                PObj::CUnicodeString name = languages.Mid(start, c - start);
                name.TrimLeft();
                name.TrimRight();
                if (!name.IsEmpty())
                    read.Languages.push_back(name);
                start = c + 1;
            }
        }
        out.push_back(read);
    }
}

std::vector<PObj::CRect> CellRects(const CReaderBlock& table)
{
    std::vector<int> columns = table.Columns, rows = table.Rows;
    columns.insert(columns.begin(), table.Rect.left);
    columns.push_back(table.Rect.right);
    rows.insert(rows.begin(), table.Rect.top);
    rows.push_back(table.Rect.bottom);
    std::vector<PObj::CRect> cells;
    for (size_t r = 0; r + 1 < rows.size(); r++)
        for (size_t c = 0; c + 1 < columns.size(); c++)
            cells.push_back(PObj::CRect(columns[c], rows[r], columns[c + 1], rows[r + 1]));
    return cells;
}

void SetPageEvent(IBatchPage* page, int event, const PObj::CUnicodeString& text)
{
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    PObj::CheckCast<IBatchPageEditor>(page)->SetEvent(event, session->GetUserName(), session->GetApplicationName(),
                                                     text, static_cast<int64_t>(std::time(nullptr)));
}

void ClearPageEvent(IBatchPage* page, int event)
{
    PObj::CheckCast<IBatchPageEditor>(page)->SetEvent(event, PObj::CUnicodeString(), PObj::CUnicodeString(),
                                                     PObj::CUnicodeString(), 0);
}

}  // namespace EngineImpl

namespace EngineImpl {

uint32_t RunOnPages(IBatchPages* collection, const CBatchPagesArray& pages, IProcessingCallback* callback,
                    IPagesProcessingCallback* pagesCallback, const std::function<void(IBatchPage*)>& work)
{
    uint32_t result = 0;
    if (callback)
        callback->NotifyProcessingStart();
    const int count = pages.Size();
    for (int i = 0; i < count; i++) {
        if (callback) {
            callback->PumpMessages();
            if (callback->IsCancelled()) {
                result |= Engine::PPR_CancelledByUser | Engine::PPR_NotAllPagesProcessed;
                break;
            }
        }
        IBatchPage* page = pages[i];
        if (page->IsDeleted())
            continue;
        if (pagesCallback)
            pagesCallback->NotifyBeginProcessingPage(page);
        try {
            collection->LockPage(page);
            try {
                work(page);
            } catch (PObj::CException*) {
                collection->UnlockPage(page);
                throw;
            }
            collection->UnlockPage(page);
        } catch (PObj::CCheckException* e) {
            result |= Engine::PPR_NotAllPagesProcessed;
            const PObj::CUnicodeString text = e->MessageText();
            e->Delete();
            if (pagesCallback)
                pagesCallback->NotifyPageProcessingMessage(page, text, Engine::WS_Error, Engine::BPWT_Text);
        }
        if (pagesCallback) {
            pagesCallback->NotifyEndProcessingPage(page);
            pagesCallback->ReportPagesProcessingProgress(i + 1, count - i - 1);
        }
        if (callback)
            callback->ReportPercentage((i + 1) * 100 / count);
    }
    if (callback)
        callback->NotifyProcessingEnd();
    return result;
}

}  // namespace EngineImpl
