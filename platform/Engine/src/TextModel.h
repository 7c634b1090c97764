// Classes of the text model.
#pragma once

#include <functional>
#include <vector>

#include "EngineInternal.h"

namespace EngineImpl {

class CFontFormatting : public IFontFormatting {
public:
    bool IsBold() const override { return bold; }
    void SetBold(bool value, int kind) override { bold = value; }
    bool IsItalic() const override { return italic; }
    void SetItalic(bool value) override { italic = value; }
    bool IsUnderline() const override { return underline; }
    void SetUnderline(bool value) override { underline = value; }
    bool IsStrikeout() const override { return strikeout; }
    void SetStrikeout(bool value) override { strikeout = value; }
    int GetSize(int unit) const override;
    void SetSize(int value, int unit) override;
    int GetWidthScale() const override { return widthScale; }
    void SetWidthScale(int value) override { widthScale = value; }
    PObj::CUnicodeString GetFaceName() const override { return faceName; }
    int GetFamily() const override { return family; }
    void SetFace(const PObj::CUnicodeString& name, int familyValue, int kind) override
    {
        faceName = name;
        family = familyValue;
    }
    int GetSpacing(int kind) const override { return spacing; }
    void SetSpacing(int value, int kind) override { spacing = value; }
    uint32_t GetHighlightColor() const override { return highlight; }
    void SetHighlightColor(uint32_t color) override { highlight = color; }
    uint32_t GetBackgroundColor() const override { return backgroundColor; }
    void SetBackgroundColor(uint32_t color) override { backgroundColor = color; }
    void CopyFrom(const IFontFormatting* source, uint32_t mask) override;
    bool IsEqual(const IFontFormatting* other, uint32_t mask) const override;

private:
    bool bold = false, italic = false, underline = false, strikeout = false;
    int size = 240;
    int widthScale = 1000;
    PObj::CUnicodeString faceName;
    int family = 0;
    int spacing = 0;
    uint32_t highlight = 0xFFFFFFFF;
    uint32_t backgroundColor = 0xFFFFFFFF;
};

class CCharParams : public ICharParams {
public:
    uint32_t GetFlags() const override { return flags; }
    void ChangeFlags(uint32_t mask, uint32_t values) override
    {
        if (mask & ~static_cast<uint32_t>(CP_Flags)) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        flags = (flags & ~mask) | (values & mask);
    }
    int GetStyleId() const override { return styleId; }
    void SetStyleId(int id) override { styleId = id; }
    uint16_t GetLanguageId() const override { return languageId; }
    void SetLanguageId(uint16_t id) override { languageId = id; }
    PObj::CUnicodeString GetLanguageName() const override { return languageName; }
    void SetLanguageName(const PObj::CUnicodeString& name) override { languageName = name; }
    IFontFormatting* GetFontFormatting() const override { return font; }
    void CopyFrom(const ICharParams* source, uint32_t mask, uint32_t fontMask) override;
    bool IsEqual(const ICharParams* other, uint32_t mask, uint32_t fontMask) const override;
    PObj::CPtr<CCharParams> Copy() const;

private:
    uint32_t flags = 0;
    int styleId = 0;
    uint16_t languageId = NoLanguage;
    PObj::CUnicodeString languageName;
    PObj::CPtr<CFontFormatting> font{new CFontFormatting};
};

class CParagraphParams : public IParagraphParams {
public:
    int GetAlignment() const override { return alignment; }
    void SetAlignment(int value) override { alignment = value; }
    bool IsRightToLeft() const override { return rtl; }
    void SetRightToLeft(bool value) override { rtl = value; }
    uint32_t GetBits() const override { return bits; }
    void SetBits(uint32_t mask, uint32_t values) override { bits = (bits & ~mask) | (values & mask); }
    int GetBackground() const override { return background; }
    void SetBackground(int color) override { background = color; }
    uint32_t GetBorders() const override { return borders; }
    void SetBorders(uint32_t value) override { borders = value; }
    void CopyFrom(const IParagraphParams* source, uint32_t mask) override
    {
        if (!source) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (mask & PP_Alignment)
            alignment = source->GetAlignment();
        if (mask & PP_Direction)
            rtl = source->IsRightToLeft();
        if (mask & PP_Background)
            background = source->GetBackground();
        uint32_t bitMask = mask & 0x1F8;
        bits = (bits & ~bitMask) | (source->GetBits() & bitMask);
    }

private:
    int alignment = 0;
    bool rtl = false;
    uint32_t bits = 0;
    int background = -1;
    uint32_t borders = 0;
};

class CAbstractText;

class CParagraph : public IAbstractTextParagraph {
public:
    struct Char {
        wchar_t c;
        PObj::CPtr<CCharParams> params;
    };
    int GetLength() const override { return static_cast<int>(chars.size()); }
    int LengthWithParagraphBreak() const override { return GetLength() + 1; }
    PObj::CUnicodeString GetText() const override;
    wchar_t GetChar(int position) const override;
    void InsertChar(int position, wchar_t c, const ICharParams* params) override;
    void InsertTab(int position, int value) override;
    void DeleteRange(int position, int length) override;
    void GetParams(int position, ICharParams* params) const override;
    void ApplyParams(int start, int length, const ICharParams* params, uint32_t mask, uint32_t fontMask,
                     int last) override;
    IParagraphParams* GetParagraphParams() const override { return paragraphParams; }

    CAbstractText* text = nullptr;

private:
    const IUndoable* undoOwner() const;
    void insert(int position, const std::vector<Char>& inserted);
    std::vector<Char> erase(int position, int length);

    std::vector<Char> chars;
    PObj::CPtr<CParagraphParams> paragraphParams{new CParagraphParams};
};

class CAbstractText : public virtual IAbstractText {
public:
    ~CAbstractText() override;
    int GetParagraphsCount() const override { return static_cast<int>(paragraphs.size()); }
    IAbstractTextParagraph* GetParagraph(int index) const override;
    IAbstractTextParagraph* InsertParagraph(int index) override;
    void DeleteParagraph(int index) override;
    int GetParagraphIndex(const IAbstractTextParagraph* paragraph) const override;

    // The undoable object whose stack records the changes (the page), or null.
    const IUndoable* undoOwner = nullptr;
    // Called after every change.
    std::function<void()> onEdit;
    void Touched();

private:
    void insertParagraph(int index, const PObj::CPtr<CParagraph>& paragraph);
    PObj::CPtr<CParagraph> eraseParagraph(int index);

    std::vector<PObj::CPtr<CParagraph>> paragraphs;
};

class CText : public CAbstractText, public IText {
public:
    int GetParagraphsCount() const override { return CAbstractText::GetParagraphsCount(); }
    IAbstractTextParagraph* GetParagraph(int index) const override { return CAbstractText::GetParagraph(index); }
    int GetParagraphIndex(const IAbstractTextParagraph* paragraph) const override
    {
        return CAbstractText::GetParagraphIndex(paragraph);
    }
    int GetParagraphLength(int index) const override;
    bool IsReadOnly() const override { return readOnly; }
    void SetReadOnly(bool value) override { readOnly = value; }
    bool IsModifiedByUser() const override { return modifiedByUser; }
    void SetModifiedByUser(bool value) override { modifiedByUser = value; }
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int value) override { orientation = value; }
    IAbstractText* GetAsAbstract() const override { return const_cast<CText*>(this); }

private:
    bool readOnly = false, modifiedByUser = false;
    int orientation = 0;
};

class CPageElement : public IPageElement, public ITextBarcode {
public:
    CPageElement(int kind, const DocumentProcessing::CBlockId& block) : kind(kind), block(block)
    {
        id.SetGuid(COM::CGuid::CreateNewUniqueGuid());
    }
    int GetKind() const override { return kind; }
    DocumentProcessing::CPageElementId GetId() const override { return id; }
    DocumentProcessing::CBlockId GetBlockId() const override { return block; }
    void GetRegion(PObj::CArray<PObj::CRect>& rects) const override { FillArray(rects, region); }
    IText* GetAsText() const override { return text.Ptr(); }
    PObj::CUnicodeString GetText() const override { return barcodeText; }

    int kind;
    DocumentProcessing::CBlockId block;
    DocumentProcessing::CPageElementId id;
    std::vector<PObj::CRect> region;
    PObj::CPtr<CText> text;
    PObj::CUnicodeString barcodeText;
};

class CTextStorage : public ITextStorage {
public:
    explicit CTextStorage(const IUndoable* page) : page(page) {}
    PObj::CPtr<IPageElement> GetPageElement(const DocumentProcessing::CPageElementId& id) const override;
    const PObj::CArray<PObj::CPtr<IPageElement>>* GetTextsOfTextBlock(
        const DocumentProcessing::CBlockId& blockId) const override;
    PObj::CPtr<IPageElement> GetPageElementByBlock(const DocumentProcessing::CBlockId& blockId) const override;
    PObj::CPtr<IPageElement> AddPageElement(const DocumentProcessing::CBlockId& blockId, int kind) override;

    // The page goes: its texts record no more changes and tell it nothing.
    void Detach()
    {
        page = nullptr;
        onEdit = nullptr;
        for (auto& element : elements)
            if (element->text) {
                element->text->undoOwner = nullptr;
                element->text->onEdit = nullptr;
            }
    }

    const IUndoable* page;
    std::function<void()> onEdit;

private:
    std::vector<PObj::CPtr<CPageElement>> elements;
    mutable PObj::CArray<PObj::CPtr<IPageElement>> byBlock;
};

}  // namespace EngineImpl
