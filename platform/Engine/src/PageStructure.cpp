// A page's structure: running titles, sections with their columns, incuts and background
// pictures. Changes are recorded on the page's undo stack and told to the sinks.
#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <string>

#include "ModelXml.h"
#include "TextModel.h"

namespace EngineImpl {

namespace {

PObj::CUnicodeString Number(int64_t value)
{
    return PObj::CUnicodeString(std::to_wstring(value).c_str());
}

// Takes the whole attribute as one decimal number within low..high. On false, value is left as it
// was, so a caller's default survives a missing or malformed attribute.
bool ReadInt(const XML::CXmlElement& element, const wchar_t* name, int& value, int low, int high)
{
    XML::CXmlAttribute attribute = element.GetAttribute(name);
    if (attribute.IsNull())
        return false;
    PObj::CUnicodeString text = attribute.GetText();
    wchar_t* end = nullptr;
    // wcstoll reports overflow only through errno and does not clear it on success, so a leftover
    // value would make a good number fail.
    errno = 0;
    long long read = std::wcstoll(text.Ptr(), &end, 10);
    // An empty text needs its own test: wcstoll would stop at once on the terminating zero and
    // pass it off as a valid 0. With "12a", end rests on the "a" and the number is refused.
    if (text.IsEmpty() || errno != 0 || !end || *end != 0 || read < low || read > high)
        return false;
    value = static_cast<int>(read);
    return true;
}

// The smallest rectangle around the block's region. The first rectangle replaces the zero box
// instead of being merged with it; an empty region gives (0, 0, 0, 0).
PObj::CRect Bounds(const IBlock* block)
{
    CRegionRects rects;
    block->GetRegion(rects);
    PObj::CRect box(0, 0, 0, 0);
    for (int i = 0; i < rects.Size(); i++)
        box = i ? PObj::CRect(std::min(box.left, rects[i].left), std::min(box.top, rects[i].top),
                              std::max(box.right, rects[i].right), std::max(box.bottom, rects[i].bottom))
                : rects[i];
    return box;
}

// With first set, a is ignored. Merging the zero rectangle (0, 0, 0, 0) with (100, 200, 300, 400)
// would otherwise give (0, 0, 300, 400), dragging the box to the page's corner.
PObj::CRect Union(const PObj::CRect& a, const PObj::CRect& b, bool first)
{
    if (first)
        return b;
    return PObj::CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                       std::max(a.bottom, b.bottom));
}

DocumentProcessing::CBlockId IdOf(const IBlock* block)
{
    DocumentProcessing::CBlockId id;
    id.CreateFromString(block->GetId());
    return id;
}

// The list is flat: a section is followed directly by as many column items as its Columns says,
// and a column stands nowhere else. Titles, incuts and pictures may come in any order and number.
bool Consistent(const std::vector<CPageStructureItem>& items)
{
    for (size_t i = 0; i < items.size(); i++) {
        const CPageStructureItem& item = items[i];
        if (item.Kind < IPageStructure::PSI_HeaderTitle || item.Kind > IPageStructure::PSI_BackgroundPicture)
            return false;
        if (item.Kind == IPageStructure::PSI_Section) {
            // The negative test must come first, since the cast would turn -1 into a huge count.
            // In a list of 4, a section at index 1 may claim at most 4 - 1 - 1 = 2 columns, which
            // keeps items[i + c] below inside the list.
            if (item.Columns < 0 || static_cast<size_t>(item.Columns) > items.size() - i - 1)
                return false;
            for (size_t c = 1; c <= static_cast<size_t>(item.Columns); c++)
                if (items[i + c].Kind != IPageStructure::PSI_Column)
                    return false;
            // Steps over the columns just checked, so that the branch below meets only columns
            // that no section claimed.
            i += static_cast<size_t>(item.Columns);
        } else if (item.Kind == IPageStructure::PSI_Column) {
            return false;  // a column outside a section
        }
    }
    return true;
}

// Holds the flat item list of one page. SetItems and BuildFromLayout go through change(), which
// tells the sinks and records an undo step; AssignItems, used when reading XML, does neither.
class CPageStructure : public IPageStructure, public CNotifySourceImpl<IPageStructureNotification> {
public:
    explicit CPageStructure(const IUndoable* page) : page(page) {}
    int GetItemsCount() const override { return static_cast<int>(items.size()); }
    CPageStructureItem GetItem(int index) const override
    {
        if (index < 0 || index >= GetItemsCount()) {
            POBJ_INTERNAL_ERROR();
            return CPageStructureItem();
        }
        return items[static_cast<size_t>(index)];
    }
    void SetItems(const PObj::CArray<CPageStructureItem>& given) override
    {
        std::vector<CPageStructureItem> next = VectorOf(given);
        if (!Consistent(next)) {
            POBJ_INTERNAL_ERROR();  // an unknown kind, or columns that do not follow their section
            return;
        }
        change(std::move(next));
    }
    // Replaces the whole structure with one derived from the layout's blocks, as a single undoable
    // change. Each top block is reduced to one rectangle, the rectangles are grouped into
    // sections, and the items come out as headers, background pictures, sections with their
    // columns, incuts, footers.
    void BuildFromLayout(const ILayout* layout) override
    {
        if (!layout) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        std::vector<CPageStructureItem> headers, footers, pictures, incuts;
        // The text of each top block: its area and whether it is a column (a container).
        struct CPart {
            PObj::CRect Rect;
            bool Column = false;
        };
        std::vector<CPart> parts;
        IBlock* root = layout->GetBlock();
        IBlocks* top = PObj::CheckCast<IContainerBlock>(root)->GetBlocks();
        for (int i = 0; i < top->Count(); i++) {
            IBlock* block = top->Item(i);
            CBlocksArray inner;
            block->CollectBlocks(0xFF & ~0x08u, inner);
            PObj::CRect area(0, 0, 0, 0);
            bool areaEmpty = true;
            for (int b = 0; b < inner.Size(); b++) {
                IBlock* item = inner[b];
                const int type = item->GetType();
                // Containers and analysis areas are skipped as items of their own; what counts
                // towards the part's area is the other blocks collected with them.
                if (type == Engine::BT_Container || type == Engine::BT_AnalysisArea || item->GetLayer() == Engine::BLT_Hidden)
                    continue;
                auto* text = dynamic_cast<ITextBlock*>(item);
                CPageStructureItem entry;
                entry.Rect = Bounds(item);
                entry.Block = IdOf(item);
                // Running titles leave the loop here, so they widen neither a column nor a
                // section.
                if (text && (text->GetRole() == 1 || text->GetRole() == 2)) {
                    entry.Kind = text->GetRole() == 1 ? PSI_HeaderTitle : PSI_FooterTitle;
                    (text->GetRole() == 1 ? headers : footers).push_back(entry);
                    continue;
                }
                if (type == Engine::BT_Picture && item->GetLayer() == Engine::BLT_Background) {
                    entry.Kind = PSI_BackgroundPicture;
                    pictures.push_back(entry);
                    continue;
                }
                // There is no continue here, unlike above: an incut is listed as an item and its
                // rectangle still counts towards the part it lies in.
                if (type == Engine::BT_Picture) {
                    entry.Kind = PSI_Incut;
                    incuts.push_back(entry);
                }
                area = Union(area, entry.Rect, areaEmpty);
                areaEmpty = false;
            }
            // A top block that gave only titles, background pictures or skipped blocks has no area
            // and makes no part.
            if (!areaEmpty)
                parts.push_back(CPart{area, block->GetType() == Engine::BT_Container});
        }
        // The parts fall into bands down the page, each the parts whose rows overlap: a band is a
        // section, its columns side by side (a heading across the columns above them, a paragraph
        // across the page under them, are sections of their own). The blocks of a band that are
        // no column make one column together.
        std::sort(parts.begin(), parts.end(), [](const CPart& a, const CPart& b) { return a.Rect.top < b.Rect.top; });
        // Bands without a column that follow one another are one band.
        const auto columnIn = [&](size_t from, size_t to) {
            return std::any_of(parts.begin() + static_cast<std::ptrdiff_t>(from), parts.begin() + static_cast<std::ptrdiff_t>(to),
                               [](const CPart& part) { return part.Column; });
        };
        // Returns the index after the band that starts at first, which must be a valid index. The
        // bottom grows with each part taken in: rows 0-100, 50-300 and 280-400 form one band
        // although the first and third do not touch, while a part starting at 400 opens the next
        // band.
        const auto bandEnd = [&](size_t first) {
            size_t end = first + 1;
            int bottom = parts[first].Rect.bottom;
            while (end < parts.size() && parts[end].Rect.top < bottom) {
                bottom = std::max(bottom, parts[end].Rect.bottom);
                end++;
            }
            return end;
        };
        std::vector<CPageStructureItem> next;
        next.insert(next.end(), headers.begin(), headers.end());
        next.insert(next.end(), pictures.begin(), pictures.end());
        for (size_t first = 0; first < parts.size();) {
            size_t end = bandEnd(first);
            // Joins following bands until one holds a column. Two paragraphs, a two-column band
            // and another paragraph give three sections: both paragraphs together, the columns,
            // the last paragraph. The size test must precede bandEnd(end), which reads parts[end].
            if (!columnIn(first, end))
                while (end < parts.size() && !columnIn(end, bandEnd(end)))
                    end = bandEnd(end);
            CPageStructureItem section;
            section.Kind = PSI_Section;
            bool empty = true;
            std::vector<CPageStructureItem> columns;
            // Gathers the parts of this section that are no column into one rectangle.
            CPageStructureItem loose;
            loose.Kind = PSI_Column;
            bool looseEmpty = true;
            for (size_t i = first; i < end; i++) {
                section.Rect = Union(section.Rect, parts[i].Rect, empty);
                empty = false;
                if (parts[i].Column) {
                    CPageStructureItem column;
                    column.Kind = PSI_Column;
                    column.Rect = parts[i].Rect;
                    columns.push_back(column);
                } else {
                    loose.Rect = Union(loose.Rect, parts[i].Rect, looseEmpty);
                    looseEmpty = false;
                }
            }
            if (!looseEmpty)
                columns.insert(columns.begin(), loose);
            // The loose column was put in front and the sort is stable, so it stays ahead of a
            // column with the same left edge.
            std::stable_sort(columns.begin(), columns.end(), [](const auto& a, const auto& b) { return a.Rect.left < b.Rect.left; });
            // Must equal the number of column items appended right after the section, the rule
            // Consistent checks; change() does not check it again. It is at least 1, since every
            // part ends up in a column or in the loose one.
            section.Columns = static_cast<int>(columns.size());
            next.push_back(section);
            next.insert(next.end(), columns.begin(), columns.end());
            first = end;
        }
        next.insert(next.end(), incuts.begin(), incuts.end());
        next.insert(next.end(), footers.begin(), footers.end());
        change(std::move(next));
    }

    // Takes a loaded list without an undo step or a notification. An inconsistent list is refused
    // whole and the present items stay.
    bool AssignItems(std::vector<CPageStructureItem> value)
    {
        if (!Consistent(value))
            return false;
        items = std::move(value);
        return true;
    }
    const std::vector<CPageStructureItem>& Items() const { return items; }
    // Not owned. It serves only to record undo steps and is cleared by DetachPageStructure.
    const IUndoable* page;

private:
    // The one path for a change, its undo and its redo, so sinks hear of all three. The items are
    // stored first, so a sink that reads the structure back sees the new state.
    void apply(const std::vector<CPageStructureItem>& value)
    {
        items = value;
        ForEachSink([&](IPageStructureNotification* sink) { sink->NotifyAfterPageStructureChange(this); });
    }
    void change(std::vector<CPageStructureItem> next)
    {
        std::vector<CPageStructureItem> before = items;
        apply(next);
        // The undo and redo steps hold this counted pointer, which keeps the structure alive as
        // long as they exist. They carry full copies of both lists and do not touch page, so they
        // still work after a detach.
        PObj::CPtr<CPageStructure> self(this);
        RecordUndo(page, [self, before] { self->apply(before); }, [self, next] { self->apply(next); });
    }

    std::vector<CPageStructureItem> items;
};

}  // namespace

PObj::CPtr<IPageStructure> NewPageStructure(const IUndoable* page)
{
    return PObj::CPtr<IPageStructure>(new CPageStructure(page));
}

void DetachPageStructure(IPageStructure* structure)
{
    if (auto* own = dynamic_cast<CPageStructure*>(structure))
        own->page = nullptr;
}

// Writes nothing for a structure of another implementation, since the items are reached through
// the concrete class.
void WritePageStructureXml(XML::CXmlElement parent, const IPageStructure* structure)
{
    const auto* own = dynamic_cast<const CPageStructure*>(structure);
    if (!own || own->Items().empty())
        return;  // pages without a structure keep the form of earlier files
    XML::CXmlElement element = parent.AppendChild(L"structure");
    for (const CPageStructureItem& item : own->Items()) {
        XML::CXmlElement child = element.AppendChild(L"item");
        child.SetAttribute(L"kind", Number(item.Kind));
        child.SetAttribute(L"left", Number(item.Rect.left));
        child.SetAttribute(L"top", Number(item.Rect.top));
        child.SetAttribute(L"right", Number(item.Rect.right));
        child.SetAttribute(L"bottom", Number(item.Rect.bottom));
        // Columns has a meaning for sections only, and the reader asks for it on sections only.
        if (item.Kind == IPageStructure::PSI_Section)
            child.SetAttribute(L"columns", Number(item.Columns));
        if (!item.Block.IsEmpty())
            child.SetAttribute(L"block", item.Block.ToString());
    }
}

// False for more than one structure element, a bad item or an inconsistent list; the structure is
// then unchanged, as items are gathered in a local list first. No structure element is a success
// and also leaves it as it was.
bool ReadPageStructureXml(const XML::CXmlElement& parent, IPageStructure* structure)
{
    auto* own = dynamic_cast<CPageStructure*>(structure);
    PObj::CArray<XML::CXmlElement> sections;
    parent.GetChildrenByName(L"structure", sections);
    if (!own || sections.Size() > 1)
        return false;
    if (!sections.Size())
        return true;
    PObj::CArray<XML::CXmlElement> children;
    sections[0].GetChildrenByName(L"item", children);
    std::vector<CPageStructureItem> items;
    for (int i = 0; i < children.Size(); i++) {
        CPageStructureItem item;
        if (!ReadInt(children[i], L"kind", item.Kind, 0, IPageStructure::PSI_BackgroundPicture) ||
            !ReadInt(children[i], L"left", item.Rect.left, INT32_MIN, INT32_MAX) ||
            !ReadInt(children[i], L"top", item.Rect.top, INT32_MIN, INT32_MAX) ||
            !ReadInt(children[i], L"right", item.Rect.right, INT32_MIN, INT32_MAX) ||
            !ReadInt(children[i], L"bottom", item.Rect.bottom, INT32_MIN, INT32_MAX))
            return false;
        // The number of children is only a rough upper limit here; AssignItems checks the exact
        // fit with the columns that follow.
        if (item.Kind == IPageStructure::PSI_Section && !ReadInt(children[i], L"columns", item.Columns, 0, children.Size()))
            return false;
        XML::CXmlAttribute block = children[i].GetAttribute(L"block");
        // The block id is optional, but one that is present and yields an empty id makes the whole
        // read fail.
        if (!block.IsNull()) {
            item.Block.CreateFromString(block.GetText());
            if (item.Block.IsEmpty())
                return false;
        }
        items.push_back(item);
    }
    return own->AssignItems(std::move(items));
}

}  // namespace EngineImpl
