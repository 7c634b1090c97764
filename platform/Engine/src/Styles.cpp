// A batch's paragraph styles: the engine's own ones, those the user made, the ids of deleted ones,
// where their font styles are applied (by page number), and the replacement or removal of styles
// over every page's texts.
#include <algorithm>
#include <map>
#include <iterator>
#include <set>

#include "TextModel.h"

namespace EngineImpl {

namespace {
// The engine's own styles, with ids that never change.
struct CBuiltInStyle {
    const wchar_t* id;
    const wchar_t* name;
    // From 0 to 3, the range AddStyle accepts; resetBuiltIn makes the fonts of kinds 1 and 3 bold
    // and sets their size.
    int kind;
};
// resetBuiltIn numbers the font styles by row, 1 to 5, so a row put in the middle would shift the
// font ids that runs refer to.
const CBuiltInStyle BuiltInStyles[] = {
    {L"{5C1A0001-7E3B-4B8E-9A51-0D6F00000001}", L"Normal", 0},
    {L"{5C1A0001-7E3B-4B8E-9A51-0D6F00000002}", L"Heading 1", 1},
    {L"{5C1A0001-7E3B-4B8E-9A51-0D6F00000003}", L"Heading 2", 1},
    {L"{5C1A0001-7E3B-4B8E-9A51-0D6F00000004}", L"Caption", 2},
    {L"{5C1A0001-7E3B-4B8E-9A51-0D6F00000005}", L"Title", 3},
};

std::wstring Text(const PObj::CUnicodeString& text)
{
    return std::wstring(text.Ptr(), static_cast<size_t>(text.Length()));
}

// Calls the function for every run of every paragraph of the storage's texts.
void ForEachRun(CTextStorage* storage, const std::function<void(CParagraph*, int start, const CParagraph::CRun&)>& call)
{
    for (const auto& element : storage->Elements()) {
        if (!element->text)
            continue;
        for (int p = 0; p < element->text->GetParagraphsCount(); p++) {
            CParagraph* paragraph = element->text->Paragraph(p);
            // A copy, because the callback may apply parameters and so change the paragraph's own
            // runs during the loop.
            std::vector<CParagraph::CRun> runs = paragraph->Runs();
            int at = 0;
            for (const CParagraph::CRun& run : runs) {
                call(paragraph, at, run);
                // Runs of 5, 3 and 4 characters start at 0, 5 and 8. This holds only while the
                // callback leaves the length of the text as it is.
                at += run.length;
            }
        }
    }
}

// A snapshot taken by StylesPlacementInfo; later changes to the pages do not show in it.
class CPlacementInfo : public IStylesPlacementInfo {
public:
    void GetPlaces(const IFontStyle* style, PObj::CArray<uint32_t>& places) const override
    {
        places.DeleteAll();
        if (!style) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // A style used nowhere gives an empty list. Pages come in rising order, each once, as they
        // are kept in a set.
        auto found = pages.find(style->GetId());
        if (found != pages.end())
            for (uint32_t number : found->second)
                places.Add(number);
    }
    std::map<int, std::set<uint32_t>> pages;  // font style id -> page numbers
};

class CTextStyleNameTool : public ITextStyleNameTool {
public:
    bool IsStyleName(const IParagraphStyle* style) const override
    {
        if (!style) {
            POBJ_INTERNAL_ERROR();
            return false;
        }
        // Goes by the style's built-in mark; the name itself is not compared.
        return style->IsBuiltIn();
    }
};

PObj::CClassRegistrar<CTextStyleNameTool> textStyleNameToolRegistrar(L"Engine::ITextStyleNameTool");
}  // namespace

int BuiltInStylesCount()
{
    return static_cast<int>(std::size(BuiltInStyles));
}

const IFontStyle* CParagraphStyle::GetFontStyle(int index) const
{
    if (index < 0 || index >= GetFontStylesCount()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return fonts[static_cast<size_t>(index)].Ptr();
}

// The walk may be empty; the methods that go over pages test it first and then find no pages.
CStyleStorage::CStyleStorage(TPageWalk walk) : walk(std::move(walk))
{
    resetBuiltIn();
}

CStyleStorage::~CStyleStorage() = default;

void CStyleStorage::resetBuiltIn()
{
    // Drops the user's styles as well, not just the built-in ones.
    styles.clear();
    int fontId = 1;
    for (const CBuiltInStyle& builtIn : BuiltInStyles) {
        PObj::CPtr<CParagraphStyle> style(new CParagraphStyle);
        style->id = builtIn.id;
        style->name = builtIn.name;
        style->kind = builtIn.kind;
        style->builtIn = true;
        PObj::CPtr<CFontStyle> font(new CFontStyle);
        font->id = fontId++;
        font->name = builtIn.name;
        // Runs refer to a font style by the id in their parameters, so the style's own parameters
        // have to carry it too.
        font->params->SetStyleId(font->id);
        if (builtIn.kind == 1 || builtIn.kind == 3) {
            font->params->GetFontFormatting()->SetBold(true, 3);
            font->params->GetFontFormatting()->SetSize(builtIn.kind == 3 ? 480 : 320, 3);
        }
        style->fonts.push_back(font);
        styles.push_back(style);
    }
    // Never lowered, so ids given out earlier are not used again: the five built-in fonts leave
    // fontId at 6, but a counter already at 9 stays at 9.
    nextFontStyleId = std::max(nextFontStyleId, fontId);
}

void CStyleStorage::Changed()
{
    ForEachSink([&](IBatchDocumentDataNotification* sink) { sink->NotifyDocumentGlobalDataStorageChanged(this); });
}

// The pointer belongs to the storage; code that removes the style must not count on it afterwards.
CParagraphStyle* CStyleStorage::Find(const PObj::CUnicodeString& id) const
{
    for (const auto& style : styles)
        if (style->id == id)
            return style.Ptr();
    return nullptr;
}

int CStyleStorage::GetStylesCount() const
{
    return static_cast<int>(styles.size());
}

const IParagraphStyle* CStyleStorage::GetStyle(int index) const
{
    if (index < 0 || index >= GetStylesCount()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return styles[static_cast<size_t>(index)].Ptr();
}

void CStyleStorage::GetFontStyles(const IParagraphStyle* style, PObj::CArray<const IFontStyle*>& out) const
{
    if (!style) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // Appends to the list without clearing it, unlike GetPlaces.
    for (int i = 0; i < style->GetFontStylesCount(); i++)
        out.Add(style->GetFontStyle(i));
}

PObj::CPtr<IStylesPlacementInfo> CStyleStorage::StylesPlacementInfo() const
{
    PObj::CPtr<CPlacementInfo> info(new CPlacementInfo);
    if (walk)
        walk([&](int number, CTextStorage* storage) {
            ForEachRun(storage, [&](CParagraph*, int, const CParagraph::CRun& run) {
                // Id 0 means a run without a font style and is not recorded. Runs with id 7 on
                // pages 2 and 5 give pages[7] = {2, 5}.
                if (int id = run.params->GetStyleId())
                    info->pages[id].insert(static_cast<uint32_t>(number));
            });
        });
    return PObj::CPtr<IStylesPlacementInfo>(info.Ptr());
}

const IParagraphStyle* CStyleStorage::AddStyle(const PObj::CUnicodeString& name, int kind)
{
    if (name.IsEmpty() || kind < 0 || kind > 3) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    PObj::CPtr<CParagraphStyle> style(new CParagraphStyle);
    style->id = COM::CGuid::CreateNewUniqueGuid().ToString();
    style->name = name;
    style->kind = kind;
    styles.push_back(style);
    Changed();
    // The list holds its own reference, so the plain pointer outlives the local one, until the
    // style is removed.
    return style.Ptr();
}

const IFontStyle* CStyleStorage::AddFontStyle(const IParagraphStyle* given, const PObj::CUnicodeString& name,
                                              const ICharParams* params)
{
    CParagraphStyle* style = given ? Find(given->GetId()) : nullptr;
    // Comparing pointers as well as ids matters because every storage has built-in styles with the
    // same ids; one from another storage would pass a test by id alone.
    if (!style || style != given || !params) {
        POBJ_INTERNAL_ERROR();  // not a style of this storage
        return nullptr;
    }
    PObj::CPtr<CFontStyle> font(new CFontStyle);
    font->id = nextFontStyleId++;
    font->name = name;
    font->params->CopyFrom(params, ICharParams::CP_All, IFontFormatting::F_All);
    // After the copy, so that a style id brought along by the given parameters does not stand in
    // place of the new one.
    font->params->SetStyleId(font->id);
    style->fonts.push_back(font);
    Changed();
    return font.Ptr();
}

void CStyleStorage::RemoveStyle(const PObj::CUnicodeString& id)
{
    CParagraphStyle* style = Find(id);
    if (!style || style->builtIn) {
        POBJ_INTERNAL_ERROR();  // no such style, or one of the engine's own
        return;
    }
    styles.erase(std::find_if(styles.begin(), styles.end(), [&](const auto& s) { return s.Ptr() == style; }));
    // Keeps each id in the deleted list once, even if it is removed again later. Runs on the pages
    // are not touched here.
    if (!HasStyle(id))
        deleted.push_back(Text(id));
    Changed();
}

// Looks in the list of deleted ids, not among the present styles: true means the style was
// removed. GetStyleId indexes the same list.
bool CStyleStorage::HasStyle(const PObj::CUnicodeString& id) const
{
    return std::find(deleted.begin(), deleted.end(), Text(id)) != deleted.end();
}

PObj::CUnicodeString CStyleStorage::GetStyleId(int index) const
{
    if (index < 0 || index >= GetIdsCount()) {
        POBJ_INTERNAL_ERROR();
        return PObj::CUnicodeString();
    }
    return PObj::CUnicodeString(deleted[static_cast<size_t>(index)].c_str());
}

// Gives every run whose font style the map changes its new style id (through the text model:
// recorded on the pages' stacks and told to the texts' sinks).
void CStyleStorage::replaceIds(const std::function<int(int)>& map)
{
    if (!walk)
        return;
    // One object serves all runs, since ApplyParams is told by CP_Style to take only the style id
    // from it.
    PObj::CPtr<CCharParams> params(new CCharParams);
    walk([&](int, CTextStorage* storage) {
        ForEachRun(storage, [&](CParagraph* paragraph, int start, const CParagraph::CRun& run) {
            int id = run.params->GetStyleId();
            // The map is never asked about 0, so a run without a style stays without one.
            int next = id ? map(id) : 0;
            // Unchanged runs are left out, or each would put a needless change on its page's
            // stack.
            if (next == id)
                return;
            params->SetStyleId(next);
            paragraph->ApplyParams(start, run.length, params, ICharParams::CP_Style, 0, 1);
        });
    });
}

void CStyleStorage::RemoveAllTextStyles()
{
    // Clears built-in font styles from the runs too, although the built-in styles themselves are
    // kept below.
    replaceIds([](int) { return 0; });
    std::vector<PObj::CPtr<CParagraphStyle>> kept;
    for (const auto& style : styles)
        if (style->builtIn)
            kept.push_back(style);
    styles = kept;
    Changed();
}

void CStyleStorage::ReplaceTextStyles(const PObj::CArray<PObj::CUnicodeString>& oldIds,
                                      const PObj::CArray<PObj::CUnicodeString>& newIds)
{
    if (oldIds.Size() != newIds.Size()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // All pairs are checked while the map is built, so one bad pair ends the call before any run
    // or style has changed.
    std::map<int, int> map;
    for (int i = 0; i < oldIds.Size(); i++) {
        CParagraphStyle *from = Find(oldIds[i]), *to = Find(newIds[i]);
        if (!from || !to || to->fonts.empty() || from->builtIn) {
            POBJ_INTERNAL_ERROR();  // unknown styles, a target without font styles, or an own style replaced
            return;
        }
        // Font styles are paired by position, and those beyond the target's count take its first.
        // Fonts 11, 12, 13 replaced by 21, 22 give 11 to 21, 12 to 22 and 13 to 21.
        for (size_t f = 0; f < from->fonts.size(); f++)
            map[from->fonts[f]->id] = to->fonts[f < to->fonts.size() ? f : 0]->id;
    }
    replaceIds([&](int id) {
        auto found = map.find(id);
        // An id not in the map is returned as it is, which tells replaceIds to leave the run
        // alone.
        return found == map.end() ? id : found->second;
    });
    // Find is asked again because the same old id may be listed twice and is gone after its first
    // removal. A style replaced by itself is kept.
    for (int i = 0; i < oldIds.Size(); i++)
        if (Find(oldIds[i]) && oldIds[i] != newIds[i]) {
            styles.erase(std::find_if(styles.begin(), styles.end(), [&](const auto& s) { return s->id == oldIds[i]; }));
            if (!HasStyle(oldIds[i]))
                deleted.push_back(Text(oldIds[i]));
        }
    Changed();
}

}  // namespace EngineImpl
