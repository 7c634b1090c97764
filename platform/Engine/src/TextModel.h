// Classes of the text model.
#pragma once

#include <algorithm>

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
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

class CParagraph;

// Paragraph parameters. Those of a paragraph in a text are changed with undo and a range-changed
// notification over the whole paragraph; a free-standing set is plain data.
class CParagraphParams : public IParagraphParams {
public:
    struct CValues {
        int alignment = 0;
        bool rtl = false;
        uint32_t bits = 0;
        int background = -1;
        uint32_t borders = 0;
        int spaceBefore = 0;  // twips
        bool operator==(const CValues&) const = default;
    };
    int GetAlignment() const override { return values.alignment; }
    void SetAlignment(int value) override
    {
        CValues next = values;
        next.alignment = value;
        change(next);
    }
    bool IsRightToLeft() const override { return values.rtl; }
    void SetRightToLeft(bool value) override
    {
        CValues next = values;
        next.rtl = value;
        change(next);
    }
    uint32_t GetBits() const override { return values.bits; }
    void SetBits(uint32_t mask, uint32_t bits) override
    {
        CValues next = values;
        next.bits = (values.bits & ~mask) | (bits & mask);
        change(next);
    }
    int GetBackground() const override { return values.background; }
    void SetBackground(int color) override
    {
        CValues next = values;
        next.background = color;
        change(next);
    }
    uint32_t GetBorders() const override { return values.borders; }
    void SetBorders(uint32_t value) override
    {
        CValues next = values;
        next.borders = value;
        change(next);
    }
    int GetSpaceBefore() const override { return values.spaceBefore; }
    void SetSpaceBefore(int twips) override
    {
        CValues next = values;
        next.spaceBefore = std::max(0, twips);
        change(next);
    }
    void CopyFrom(const IParagraphParams* source, uint32_t mask) override
    {
        if (!source) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        CValues next = values;
        if (mask & PP_Alignment)
            next.alignment = source->GetAlignment();
        if (mask & PP_Direction)
            next.rtl = source->IsRightToLeft();
        if (mask & PP_Background)
            next.background = source->GetBackground();
        if (mask & PP_SpaceBefore)
            next.spaceBefore = source->GetSpaceBefore();
        uint32_t bitMask = mask & 0x1F8;
        next.bits = (values.bits & ~bitMask) | (source->GetBits() & bitMask);
        change(next);
    }

    const CValues& Values() const { return values; }
    // Sets the values without notification or undo (parameters being read).
    void AssignQuietly(const CValues& next) { values = next; }
    // Sets the values, with the notification of the owning paragraph but without undo.
    void Assign(const CValues& next);
    // The paragraph these parameters belong to, or null.
    CParagraph* owner = nullptr;

private:
    void change(const CValues& next);

    CValues values;
};

class CAbstractText;

// "Text::Hyperlink": kind 1 internal ("#..."), 2 internet, 3 file, 4 e-mail, 0 unknown.
class CHyperlink : public IHyperlink {
public:
    int GetKind() const override { return kind; }
    void SetKindFromAddress(const PObj::CUnicodeString& value) override { kind = KindOf(value); }
    PObj::CUnicodeString GetAddress() const override { return address; }
    void SetAddress(const PObj::CUnicodeString& value) override { address = value; }
    bool GetFlag() const override { return flag; }
    void SetFlag(bool value) override { flag = value; }
    int RecognizeScheme(const PObj::CUnicodeString& value, int flags) override;
    int GetScheme() const override { return scheme; }
    void SetScheme(int value) override;
    static int KindOf(const PObj::CUnicodeString& address);
    static int SchemeOf(const PObj::CUnicodeString& address);
    void AssignKind(int value) { kind = value; }
    PObj::CPtr<CHyperlink> Copy() const;

private:
    int kind = 0;
    PObj::CUnicodeString address;
    bool flag = false;
    int scheme = 0;
};

// "Text.RecognizedCharParams".
class CRecognizedCharParams : public IRecognizedCharParams, public CAttributeWord {
public:
    PObj::CRect GetRect() const override { return rect; }
    void SetRect(const PObj::CRect& value) override { rect = value; }
    void GetVariants(PObj::CArray<PObj::CUnicodeString>& out) const override;
    void SetVariants(const PObj::CArray<PObj::CUnicodeString>& values) override;
    PObj::CRect rect;
    std::vector<std::wstring> variants;
    uint32_t Attributes() const { return word; }
    void SetAttributes(uint32_t value) { word = value; }
};

// What a character carries beside its parameters: its recognised form and its hyperlink.
struct CCharExtra {
    bool recognized = false;
    PObj::CRect rect;
    uint32_t attributes = 0;
    std::vector<std::wstring> variants;
    PObj::CPtr<IHyperlink> link;
};

// A paragraph: its characters and runs of character parameters (one object per run).
class CParagraph : public IAbstractTextParagraph {
public:
    struct CRun {
        int length;
        PObj::CPtr<CCharParams> params;
    };
    // Characters with their parameters, as taken out or put in by an edit.
    struct CPiece {
        std::wstring chars;
        std::vector<CRun> runs;
        std::vector<CCharExtra> extras;  // empty when no character has any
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
    PObj::CPtr<IHyperlink> GetHyperlink(int position) const override;
    bool GetHyperlinkRange(int position, int& start, int& end) const override;
    void SetHyperlink(int start, int length, IHyperlink* link) override;
    PObj::CPtr<IRecognizedCharParams> GetRecognizedParams(int position) const override;
    void SetRecognizedParams(int position, const IRecognizedCharParams* params) override;

    const std::vector<CRun>& Runs() const { return runs; }
    // Empty, or one per character.
    const std::vector<CCharExtra>& Extras() const { return extras; }
    // Sets what a character carries, without notification or undo (paragraphs being built).
    void AssignExtra(int position, const CCharExtra& extra);
    // Appends characters with parameters, without notification or undo (paragraphs being built).
    void AppendQuietly(const std::wstring& text, const ICharParams* params);
    CPiece Slice(int position, int length) const;
    // Puts in or takes out characters, with the range notifications of the text.
    void InsertPiece(int position, const CPiece& piece);
    CPiece ErasePiece(int position, int length);

    CAbstractText* text = nullptr;

private:
    const IUndoable* undoOwner() const;
    int index() const;
    // The parameters of every character (shared objects), and runs again from them.
    std::vector<CCharParams*> explode() const;
    void implode(const std::vector<CCharParams*>& perChar);
    void setRuns(int position, const std::vector<CRun>& replaced);
    void setLinks(int position, const std::vector<PObj::CPtr<IHyperlink>>& links);

    std::wstring chars;
    std::vector<CCharExtra> extras;
    std::vector<CRun> runs;
    PObj::CPtr<CParagraphParams> paragraphParams{new CParagraphParams};

public:
    CParagraph() { paragraphParams->owner = this; }
    ~CParagraph() override { paragraphParams->owner = nullptr; }
    CParagraph(const CParagraph&) = delete;
    CParagraph& operator=(const CParagraph&) = delete;
    // Tells the text that the whole paragraph changed (parameters of the paragraph).
    void NotifyWholeChange();
    const IUndoable* UndoOwner() const { return undoOwner(); }
};

class CAbstractText : public virtual IAbstractText, public CNotifySourceImpl<ITextNotification> {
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
    // A paragraph appended without notification or undo (texts being built).
    CParagraph* AppendQuietly();
    CParagraph* Paragraph(int index) const { return paragraphs[static_cast<size_t>(index)].Ptr(); }

private:
    void insertParagraph(int index, const PObj::CPtr<CParagraph>& paragraph);
    PObj::CPtr<CParagraph> eraseParagraph(int index);

    std::vector<PObj::CPtr<CParagraph>> paragraphs;
};

class CText : public CAbstractText, public IText, public IRecognizedText {
public:
    int GetLinesCount() const override { return static_cast<int>(lines.size()); }
    CRecognizedTextLine GetLine(int index) const override;
    void SetLines(const PObj::CArray<CRecognizedTextLine>& values) override;
    PObj::CPtr<IRecognizedCharParams> GetCharParams(int index) const override;
    std::vector<CRecognizedTextLine> lines;

    int GetParagraphsCount() const override { return CAbstractText::GetParagraphsCount(); }
    IAbstractTextParagraph* GetParagraph(int index) const override { return CAbstractText::GetParagraph(index); }
    int GetParagraphIndex(const IAbstractTextParagraph* paragraph) const override
    {
        return CAbstractText::GetParagraphIndex(paragraph);
    }
    int GetParagraphLength(int index) const override;
    bool IsReadOnly() const override { return readOnly; }
    void SetReadOnly(bool value) override;
    bool IsModifiedByUser() const override { return modifiedByUser; }
    void SetModifiedByUser(bool value) override;
    int GetOrientation() const override { return orientation; }
    void SetOrientation(int value) override;
    IAbstractText* GetAsAbstract() const override { return const_cast<CText*>(this); }
    // Sets the properties without undo (texts being read).
    void AssignQuietly(bool readOnlyValue, bool modifiedValue, int orientationValue)
    {
        readOnly = readOnlyValue;
        modifiedByUser = modifiedValue;
        orientation = orientationValue;
    }

private:
    // Sets a property with undo.
    template <typename T>
    void setValue(T CText::*member, T value);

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

// One undo step for a change made of several recorded ones; nothing without a stack or while it
// replays.
class CUndoGroupScope {
public:
    explicit CUndoGroupScope(const IUndoable* owner) : stack(owner ? owner->GetUndoStack() : nullptr)
    {
        if (stack && stack->IsReplaying())
            stack = nullptr;
        if (stack)
            stack->BeginGroup();
    }
    ~CUndoGroupScope()
    {
        if (stack)
            stack->EndGroup();
    }
    CUndoGroupScope(const CUndoGroupScope&) = delete;
    CUndoGroupScope& operator=(const CUndoGroupScope&) = delete;

private:
    IUndoStack* stack;
};

class CTextStorage;
// Appends the paragraphs of the source block's texts to the first text of the target block (made
// when it has none); recorded for undo.
void AppendBlockTexts(CTextStorage* storage, const DocumentProcessing::CBlockId& target,
                      const DocumentProcessing::CBlockId& source);
// Drops the texts of a block; recorded for undo.
void RemoveBlockTexts(CTextStorage* storage, const DocumentProcessing::CBlockId& block);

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
        onBlockTexts = nullptr;
        for (auto& element : elements)
            if (element->text) {
                element->text->undoOwner = nullptr;
                element->text->onEdit = nullptr;
            }
    }

    const IUndoable* page;
    std::function<void()> onEdit;
    // Told before (false) and after (true) the texts of a block come or go.
    std::function<void(const DocumentProcessing::CBlockId&, bool)> onBlockTexts;

    const std::vector<PObj::CPtr<CPageElement>>& Elements() const { return elements; }
    // The elements of a block in list order, or null when it has none.
    const std::vector<CPageElement*>* ElementsOf(const DocumentProcessing::CBlockId& block) const
    {
        auto found = byBlockIndex.find(keyOf(block));
        return found == byBlockIndex.end() ? nullptr : &found->second;
    }
    // Puts elements in at their indices (ascending) or takes them out, without undo.
    void InsertElements(const std::vector<std::pair<int, PObj::CPtr<CPageElement>>>& entries);
    std::vector<std::pair<int, PObj::CPtr<CPageElement>>> EraseElementsOfBlock(const DocumentProcessing::CBlockId& block);
    void EraseElement(const PObj::CPtr<CPageElement>& element);
    // A new element, without undo (texts being read back).
    PObj::CPtr<CPageElement> MakeElement(const DocumentProcessing::CBlockId& blockId, int kind);

private:
    void blockTexts(const DocumentProcessing::CBlockId& block, bool after)
    {
        if (onBlockTexts)
            onBlockTexts(block, after);
    }
    // A block identity as a hash key.
    struct CBlockKey {
        uint64_t high = 0, low = 0;
        bool operator==(const CBlockKey&) const = default;
    };
    struct CBlockKeyHash {
        size_t operator()(const CBlockKey& key) const { return static_cast<size_t>(key.high ^ (key.low * 0x9E3779B97F4A7C15ull)); }
    };
    static CBlockKey keyOf(const DocumentProcessing::CBlockId& block)
    {
        const GUID guid = block.GetGuid();
        uint64_t halves[2];
        std::memcpy(halves, &guid, sizeof(halves));
        return CBlockKey{halves[0], halves[1]};
    }
    // The elements of one block again from the list, in its order.
    void reindex(const DocumentProcessing::CBlockId& block);

    std::vector<PObj::CPtr<CPageElement>> elements;
    // The elements of each block, in the order of the list.
    std::unordered_map<CBlockKey, std::vector<CPageElement*>, CBlockKeyHash> byBlockIndex;
    mutable PObj::CArray<PObj::CPtr<IPageElement>> byBlock;
};

// --- styles -------------------------------------------------------------------------------------

// The process's character recogniser (the scripted one of the test reader).
IBatchCharRecognizer* CharRecognizer();
// The page-image reader's variants of a character image (ReadingChars.cpp): the recognised one
// first. A language without data raises CPageReadFailure*.
void ReadCharVariants(const Image::IImage* image, const std::vector<PObj::CUnicodeString>& languages, int heightInPixels,
                      std::vector<PObj::CUnicodeString>& variants);

class CParagraphStyle;
// The number of the engine's own styles.
int BuiltInStylesCount();

// A batch's document data: its paragraph styles and the ids of deleted ones. The pages' texts are
// reached through the given walk (page number, text storage) for placements and replacements.
class CStyleStorage : public IBatchDocumentData,
                      public IGlobalStyleStorage,
                      public IDeletedStylesStorage,
                      public CNotifySourceImpl<IBatchDocumentDataNotification> {
public:
    typedef std::function<void(const std::function<void(int, CTextStorage*)>&)> TPageWalk;
    explicit CStyleStorage(TPageWalk walk);
    ~CStyleStorage() override;

    IGlobalStyleStorage* GetGlobalStyleStorage() const override { return const_cast<CStyleStorage*>(this); }
    IDeletedStylesStorage* GetDeletedStylesStorage() const override { return const_cast<CStyleStorage*>(this); }

    int GetStylesCount() const override;
    const IParagraphStyle* GetStyle(int index) const override;
    void GetFontStyles(const IParagraphStyle* style, PObj::CArray<const IFontStyle*>& out) const override;
    PObj::CPtr<IStylesPlacementInfo> StylesPlacementInfo() const override;
    const IParagraphStyle* AddStyle(const PObj::CUnicodeString& name, int kind) override;
    const IFontStyle* AddFontStyle(const IParagraphStyle* style, const PObj::CUnicodeString& name,
                                   const ICharParams* params) override;
    void RemoveStyle(const PObj::CUnicodeString& id) override;

    bool HasStyle(const PObj::CUnicodeString& id) const override;
    int GetIdsCount() const override { return static_cast<int>(deleted.size()); }
    PObj::CUnicodeString GetStyleId(int index) const override;

    // Characters lose their font styles; the styles that are not built in go.
    void RemoveAllTextStyles();
    // Characters of the old styles' font styles take the new styles' (same index, else the first).
    void ReplaceTextStyles(const PObj::CArray<PObj::CUnicodeString>& oldIds, const PObj::CArray<PObj::CUnicodeString>& newIds);

    // The XML form kept in engine.xml (in ModelXml.cpp).
    std::vector<PObj::CPtr<CParagraphStyle>> styles;
    std::vector<std::wstring> deleted;
    int nextFontStyleId = 1;
    TPageWalk walk;
    void Changed();
    CParagraphStyle* Find(const PObj::CUnicodeString& id) const;

private:
    void resetBuiltIn();
    void replaceIds(const std::function<int(int)>& map);
};

class CFontStyle : public IFontStyle {
public:
    int GetId() const override { return id; }
    PObj::CUnicodeString GetName() const override { return name; }
    const ICharParams* GetParams() const override { return params; }
    int id = 0;
    PObj::CUnicodeString name;
    PObj::CPtr<CCharParams> params{new CCharParams};
};

class CParagraphStyle : public IParagraphStyle {
public:
    PObj::CUnicodeString GetId() const override { return id; }
    PObj::CUnicodeString GetName() const override { return name; }
    int GetKind() const override { return kind; }
    bool IsBuiltIn() const override { return builtIn; }
    const IParagraphParams* Params() const override { return params; }
    int GetFontStylesCount() const override { return static_cast<int>(fonts.size()); }
    const IFontStyle* GetFontStyle(int index) const override;
    PObj::CUnicodeString id, name;
    int kind = 0;
    bool builtIn = false;
    PObj::CPtr<CParagraphParams> params{new CParagraphParams};
    std::vector<PObj::CPtr<CFontStyle>> fonts;
};

}  // namespace EngineImpl
