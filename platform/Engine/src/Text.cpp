// The text model: font formatting, character and paragraph parameters, texts and paragraphs, and
// a page's text storage. Changes of a page's texts are recorded on the page's undo stack.
#include <vector>

#include "Model.h"
#include "TextModel.h"

namespace EngineImpl {

// --- font formatting ----------------------------------------------------------------------------

bool CFontFormatting::IsEqual(const IFontFormatting* other, uint32_t mask) const
{
    if (!other) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return (!(mask & F_Bold) || IsBold() == other->IsBold()) && (!(mask & F_Italic) || IsItalic() == other->IsItalic()) &&
           (!(mask & F_Underline) || IsUnderline() == other->IsUnderline()) &&
           (!(mask & F_Strikeout) || IsStrikeout() == other->IsStrikeout()) &&
           (!(mask & F_Size) || GetSize(3) == other->GetSize(3)) &&
           (!(mask & F_WidthScale) || GetWidthScale() == other->GetWidthScale()) &&
           (!(mask & F_FaceName) || (GetFaceName() == other->GetFaceName() && GetFamily() == other->GetFamily())) &&
           (!(mask & F_Spacing) || GetSpacing(3) == other->GetSpacing(3)) &&
           (!(mask & F_Highlight) || GetHighlightColor() == other->GetHighlightColor()) &&
           (!(mask & F_Background) || GetBackgroundColor() == other->GetBackgroundColor());
}

void CFontFormatting::CopyFrom(const IFontFormatting* source, uint32_t mask)
{
    if (!source || (mask & ~static_cast<uint32_t>(F_All))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mask & F_Bold)
        bold = source->IsBold();
    if (mask & F_Italic)
        italic = source->IsItalic();
    if (mask & F_Underline)
        underline = source->IsUnderline();
    if (mask & F_Strikeout)
        strikeout = source->IsStrikeout();
    if (mask & F_Size)
        size = source->GetSize(3);
    if (mask & F_WidthScale)
        widthScale = source->GetWidthScale();
    if (mask & F_FaceName) {
        faceName = source->GetFaceName();
        family = source->GetFamily();
    }
    if (mask & F_Spacing)
        spacing = source->GetSpacing(3);
    if (mask & F_Highlight)
        highlight = source->GetHighlightColor();
    if (mask & F_Background)
        backgroundColor = source->GetBackgroundColor();
}

int CFontFormatting::GetSize(int unit) const
{
    if (unit != 3)
        POBJ_INTERNAL_ERROR();  // sizes are kept in twips
    return size;
}

void CFontFormatting::SetSize(int value, int unit)
{
    if (unit != 3) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    size = value;
}

// --- character parameters -----------------------------------------------------------------------

void CCharParams::CopyFrom(const ICharParams* source, uint32_t mask, uint32_t fontMask)
{
    if (!source || (mask & ~static_cast<uint32_t>(CP_All))) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    uint32_t low = mask & CP_Flags;
    flags = (flags & ~low) | (source->GetFlags() & low);
    if (mask & CP_Style)
        styleId = source->GetStyleId();
    if (mask & CP_LanguageId)
        languageId = source->GetLanguageId();
    if (mask & CP_LanguageName)
        languageName = source->GetLanguageName();
    if (fontMask)
        font->CopyFrom(source->GetFontFormatting(), fontMask);
}

bool CCharParams::IsEqual(const ICharParams* other, uint32_t mask, uint32_t fontMask) const
{
    if (!other) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    uint32_t low = mask & CP_Flags;
    return (flags & low) == (other->GetFlags() & low) && (!(mask & CP_Style) || styleId == other->GetStyleId()) &&
           (!(mask & CP_LanguageId) || languageId == other->GetLanguageId()) &&
           (!(mask & CP_LanguageName) || languageName == other->GetLanguageName()) &&
           font->IsEqual(other->GetFontFormatting(), fontMask);
}

PObj::CPtr<CCharParams> CCharParams::Copy() const
{
    PObj::CPtr<CCharParams> copy(new CCharParams);
    copy->CopyFrom(this, CP_All, IFontFormatting::F_All);
    return copy;
}

// --- paragraphs -----------------------------------------------------------------------------------

const IUndoable* CParagraph::undoOwner() const
{
    return text ? text->undoOwner : nullptr;
}

wchar_t CParagraph::GetChar(int position) const
{
    if (position < 0 || position >= GetLength()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return chars[static_cast<size_t>(position)].c;
}

PObj::CUnicodeString CParagraph::GetText() const
{
    std::vector<wchar_t> buffer;
    for (const Char& c : chars)
        buffer.push_back(c.c);
    return PObj::CUnicodeString(buffer.data(), static_cast<int>(buffer.size()));
}

void CParagraph::insert(int position, const std::vector<Char>& inserted)
{
    chars.insert(chars.begin() + position, inserted.begin(), inserted.end());
    if (text)
        text->Touched();
}

std::vector<CParagraph::Char> CParagraph::erase(int position, int length)
{
    std::vector<Char> removed(chars.begin() + position, chars.begin() + position + length);
    chars.erase(chars.begin() + position, chars.begin() + position + length);
    if (text)
        text->Touched();
    return removed;
}

void CParagraph::InsertChar(int position, wchar_t c, const ICharParams* params)
{
    if (position < 0 || position > GetLength() || !params) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<CCharParams> copy(new CCharParams);
    copy->CopyFrom(params, ICharParams::CP_All, IFontFormatting::F_All);
    std::vector<Char> inserted{Char{c, copy}};
    insert(position, inserted);
    PObj::CPtr<CParagraph> self(this);
    RecordUndo(undoOwner(), [self, position] { self->erase(position, 1); },
               [self, position, inserted] { self->insert(position, inserted); });
}

void CParagraph::InsertTab(int position, int value)
{
    if (value != 0) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<CCharParams> params = position > 0 && position <= GetLength()
                                         ? chars[static_cast<size_t>(position - 1)].params->Copy()
                                         : PObj::CPtr<CCharParams>(new CCharParams);
    InsertChar(position, L'\t', params);
}

void CParagraph::DeleteRange(int position, int length)
{
    if (position < 0 || length < 0 || position + length > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (length == 0)
        return;
    std::vector<Char> removed = erase(position, length);
    PObj::CPtr<CParagraph> self(this);
    RecordUndo(undoOwner(), [self, position, removed] { self->insert(position, removed); },
               [self, position, length] { self->erase(position, length); });
}

void CParagraph::GetParams(int position, ICharParams* params) const
{
    if (!params || position < 0 || position > GetLength() || (chars.empty() && position > 0)) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (chars.empty())
        return;
    // The end of the paragraph answers the last character's parameters.
    size_t at = static_cast<size_t>(position < GetLength() ? position : position - 1);
    params->CopyFrom(chars[at].params, ICharParams::CP_All, IFontFormatting::F_All);
}

void CParagraph::ApplyParams(int start, int length, const ICharParams* params, uint32_t mask, uint32_t fontMask,
                             int last)
{
    if (!params || start < 0 || length < 0 || start + length > GetLength()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    std::vector<PObj::CPtr<CCharParams>> before, after;
    for (int i = start; i < start + length; i++) {
        Char& c = chars[static_cast<size_t>(i)];
        before.push_back(c.params->Copy());
        c.params->CopyFrom(params, mask, fontMask);
        after.push_back(c.params->Copy());
    }
    if (text)
        text->Touched();
    PObj::CPtr<CParagraph> self(this);
    auto restore = [self, start](const std::vector<PObj::CPtr<CCharParams>>& values) {
        for (size_t i = 0; i < values.size(); i++)
            self->chars[static_cast<size_t>(start) + i].params = values[i]->Copy();
        if (self->text)
            self->text->Touched();
    };
    RecordUndo(undoOwner(), [restore, before] { restore(before); }, [restore, after] { restore(after); });
}

// --- texts ----------------------------------------------------------------------------------------

CAbstractText::~CAbstractText()
{
    for (auto& paragraph : paragraphs)
        paragraph->text = nullptr;
}

IAbstractTextParagraph* CAbstractText::GetParagraph(int index) const
{
    if (index < 0 || index >= GetParagraphsCount()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    return paragraphs[static_cast<size_t>(index)].Ptr();
}

void CAbstractText::insertParagraph(int index, const PObj::CPtr<CParagraph>& paragraph)
{
    paragraph->text = this;
    paragraphs.insert(paragraphs.begin() + index, paragraph);
    Touched();
}

PObj::CPtr<CParagraph> CAbstractText::eraseParagraph(int index)
{
    PObj::CPtr<CParagraph> paragraph = paragraphs[static_cast<size_t>(index)];
    paragraphs.erase(paragraphs.begin() + index);
    paragraph->text = nullptr;
    Touched();
    return paragraph;
}

IAbstractTextParagraph* CAbstractText::InsertParagraph(int index)
{
    if (index < 0 || index > GetParagraphsCount()) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    PObj::CPtr<CParagraph> paragraph(new CParagraph);
    insertParagraph(index, paragraph);
    PObj::CPtr<CAbstractText> self(this);
    RecordUndo(undoOwner, [self, index] { self->eraseParagraph(index); },
               [self, index, paragraph] { self->insertParagraph(index, paragraph); });
    return paragraph.Ptr();
}

void CAbstractText::DeleteParagraph(int index)
{
    if (index < 0 || index >= GetParagraphsCount()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    PObj::CPtr<CParagraph> paragraph = eraseParagraph(index);
    PObj::CPtr<CAbstractText> self(this);
    RecordUndo(undoOwner, [self, index, paragraph] { self->insertParagraph(index, paragraph); },
               [self, index] { self->eraseParagraph(index); });
}

int CAbstractText::GetParagraphIndex(const IAbstractTextParagraph* paragraph) const
{
    for (size_t i = 0; i < paragraphs.size(); i++)
        if (static_cast<const IAbstractTextParagraph*>(paragraphs[i].Ptr()) == paragraph)
            return static_cast<int>(i);
    return -1;
}

void CAbstractText::Touched()
{
    if (onEdit)
        onEdit();
}

int CText::GetParagraphLength(int index) const
{
    IAbstractTextParagraph* paragraph = GetParagraph(index);
    return paragraph ? paragraph->GetLength() : 0;
}

// --- text storage ---------------------------------------------------------------------------------

PObj::CPtr<IPageElement> CTextStorage::GetPageElement(const DocumentProcessing::CPageElementId& id) const
{
    for (auto& element : elements)
        if (element->GetId() == id)
            return PObj::CPtr<IPageElement>(element.Ptr());
    return PObj::CPtr<IPageElement>();
}

const PObj::CArray<PObj::CPtr<IPageElement>>* CTextStorage::GetTextsOfTextBlock(
    const DocumentProcessing::CBlockId& blockId) const
{
    byBlock.DeleteAll();
    for (auto& element : elements)
        if (element->GetBlockId() == blockId && element->GetKind() == IPageElement::PEK_Text)
            byBlock.Add(PObj::CPtr<IPageElement>(element.Ptr()));
    return byBlock.Size() ? &byBlock : nullptr;
}

PObj::CPtr<IPageElement> CTextStorage::GetPageElementByBlock(const DocumentProcessing::CBlockId& blockId) const
{
    for (auto& element : elements)
        if (element->GetBlockId() == blockId)
            return PObj::CPtr<IPageElement>(element.Ptr());
    return PObj::CPtr<IPageElement>();
}

PObj::CPtr<IPageElement> CTextStorage::AddPageElement(const DocumentProcessing::CBlockId& blockId, int kind)
{
    if (blockId.IsEmpty() || (kind != IPageElement::PEK_Text && kind != IPageElement::PEK_Barcode)) {
        POBJ_INTERNAL_ERROR();
        return PObj::CPtr<IPageElement>();
    }
    PObj::CPtr<CPageElement> element(new CPageElement(kind, blockId));
    if (kind == IPageElement::PEK_Text) {
        element->text = new CText;
        element->text->undoOwner = page;
        element->text->onEdit = onEdit;
    }
    elements.push_back(element);
    return PObj::CPtr<IPageElement>(element.Ptr());
}

namespace {
PObj::CClassRegistrar<CAbstractText> abstractTextRegistrar(L"Text::AbstractText");
PObj::CClassRegistrar<CCharParams> charParamsRegistrar(L"Text::CharParams");
PObj::CClassRegistrar<CFontFormatting> fontFormattingRegistrar(L"Text::FontFormatting");
PObj::CClassRegistrar<CParagraphParams> paragraphParamsRegistrar(L"Text::ParagraphParams");
}  // namespace

}  // namespace EngineImpl
