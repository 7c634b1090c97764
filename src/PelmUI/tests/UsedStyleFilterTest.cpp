// The used paragraph style filter over a real batch's style storage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Text.h"
#include "EngineTesting.h"
#include "PObj/FileSystem.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "PelmUI/UsedParagraphStyleFilter.h"
#include "Toolset/Tools/TempFolder.h"

namespace {

// A deleted-styles list of given identifiers, for styles the engine never lets the user delete.
class ListedDeletedStyles : public IDeletedStylesStorage {
public:
    bool HasStyle(const PObj::CUnicodeString& id) const override
    {
        for (const PObj::CUnicodeString& listed : ids)
            if (listed == id)
                return true;
        return false;
    }
    int GetIdsCount() const override { return static_cast<int>(ids.size()); }
    // The index is not checked: it must lie from 0 to GetIdsCount() - 1.
    PObj::CUnicodeString GetStyleId(int index) const override { return ids[static_cast<size_t>(index)]; }
    std::vector<PObj::CUnicodeString> ids;
};

// Turns the styles into names so that a failed comparison prints readable lists. A null entry
// becomes "(null)", which lets the tests see that it was kept.
std::vector<std::wstring> namesOf(const PObj::CArray<const IParagraphStyle*>& styles)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < styles.Size(); i++)
        names.push_back(styles[i] ? PObjTesting::W(styles[i]->GetName()) : L"(null)");
    return names;
}

TEST(UsedStyleFilterTest, AppliedAndOwnUndeletedStylesCount)
{
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(PObj::FileSystem::Merge(scratch.GetName(), L"styles"));
    IBatchDocumentData* data = batch->GetDocumentData();
    IGlobalStyleStorage* storage = data->GetGlobalStyleStorage();
    // Counted before any style is added, so that the indices below this number mean the batch's
    // own styles in the loop further down.
    const int builtIn = storage->GetStylesCount();
    ASSERT_GT(builtIn, 0);
    const IParagraphStyle* own = storage->GetStyle(0);

    PObj::CPtr<ICharParams> params = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    const IParagraphStyle* quote = storage->AddStyle(L"Quote", 0);
    const IFontStyle* quoteFont = storage->AddFontStyle(quote, L"Quote", params);
    const IParagraphStyle* unused = storage->AddStyle(L"Unused", 2);
    storage->AddFontStyle(unused, L"Unused", params);

    // Text of the page carries the quote's font style.
    PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch);
    PObj::CPtr<ICharParams> styled = PObj::CreateObject<ICharParams>(L"Text::CharParams");
    styled->SetStyleId(quoteFont->GetId());
    {
        // The page is locked only while its text is made. The inner braces end the lock before the
        // filter runs.
        EngineTesting::CPageLocked locked(page);
        IBlock* block =
            EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(0, 0, 9, 9));
        IText* text = EngineTesting::AddText(page, block, {L"quoted words"});
        // Gives the style to the first six characters, the word "quoted". Use in part of one
        // paragraph is enough for Quote to count as applied.
        text->GetParagraph(0)->ApplyParams(0, 6, styled, ICharParams::CP_Style, 0, 1);
    }

    PObj::CArray<const IParagraphStyle*> used;
    used.Add(nullptr);  // kept: the used styles go behind
    CUsedParagraphStyleFilter(storage, data->GetDeletedStylesStorage()).GetUsedStyles(used);
    std::vector<std::wstring> expected{L"(null)"};
    // The order matters: the storage's own styles come first in storage order, then the applied
    // Quote. Unused is missing because it is neither applied nor one of the batch's own.
    for (int i = 0; i < builtIn; i++)
        expected.push_back(PObjTesting::W(storage->GetStyle(i)->GetName()));
    expected.push_back(L"Quote");
    EXPECT_EQ(expected, namesOf(used));

    // An own style whose identifier was deleted is left out; an applied one stays whatever the list.
    ListedDeletedStyles deleted;
    // One style of each kind is listed as deleted: the own one must go, Quote must stay because
    // text uses it, and Unused was never in the result.
    deleted.ids = {own->GetId(), quote->GetId(), unused->GetId()};
    used.DeleteAll();
    CUsedParagraphStyleFilter(storage, &deleted).GetUsedStyles(used);
    // Drops two entries: "(null)", since the list was emptied before this call, and the name of
    // style 0, now listed as deleted.
    expected.erase(expected.begin(), expected.begin() + 2);
    EXPECT_EQ(expected, namesOf(used));

    // The constructor itself refuses a missing storage, before any styles are asked for.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CUsedParagraphStyleFilter(nullptr, &deleted); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { CUsedParagraphStyleFilter(storage, nullptr); }));
}

}  // namespace
