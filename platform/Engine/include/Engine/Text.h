// The text model: texts, paragraphs, character and paragraph parameters, a page's text storage.
#pragma once

#include "Engine/EngineTypes.h"
#include "Engine/Layout.h"
#include "PObj/Array.h"

namespace Image {
class IImage;
}

// Font formatting, "Text::FontFormatting". Copy and compare masks: the F_ bits.
class PELM_EXPORT IFontFormatting : public virtual PObj::IObject {
public:
    enum TMask : uint32_t {
        F_Bold = 0x1,
        F_Italic = 0x2,
        F_Underline = 0x4,
        F_Strikeout = 0x8,
        F_Size = 0x10000,
        F_WidthScale = 0x20000,
        F_FaceName = 0x40000,
        F_Spacing = 0x80000,
        F_Highlight = 0x100000,
        F_Background = 0x200000,
        F_All = 0x3F000F,
    };
    // The kind of face a run without a face name is shown in (as the editor's default font family
    // counts them: 1 a serif face, 2 a monospaced one); 0 where nobody told.
    enum TFamily : int {
        FamilyNotTold = 0,
        FamilySerif = 1,
        FamilyMonospace = 2,
        FamilySans = 3,
    };
    // The fontconfig family that shows a run of the kind without a face name ("serif",
    // "monospace", "sans-serif"); null for a kind not told, which shows in the default font.
    static const char* GenericFamilyName(int family)
    {
        switch (family) {
        case FamilySerif: return "serif";
        case FamilyMonospace: return "monospace";
        case FamilySans: return "sans-serif";
        default: return nullptr;
        }
    }
    virtual bool IsBold() const = 0;
    // The extra argument is the weight kind (3).
    virtual void SetBold(bool bold, int kind) = 0;
    virtual bool IsItalic() const = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool IsUnderline() const = 0;
    virtual void SetUnderline(bool underline) = 0;
    virtual bool IsStrikeout() const = 0;
    virtual void SetStrikeout(bool strikeout) = 0;
    // In the unit of the code (3: twips).
    virtual int GetSize(int unit) const = 0;
    virtual void SetSize(int size, int unit) = 0;
    // Per mille.
    virtual int GetWidthScale() const = 0;
    virtual void SetWidthScale(int scale) = 0;
    virtual PObj::CUnicodeString GetFaceName() const = 0;
    virtual int GetFamily() const = 0;
    virtual void SetFace(const PObj::CUnicodeString& name, int family, int kind) = 0;
    virtual int GetSpacing(int kind) const = 0;
    virtual void SetSpacing(int spacing, int kind) = 0;
    // 0xFFFFFFFF none.
    virtual uint32_t GetHighlightColor() const = 0;
    virtual void SetHighlightColor(uint32_t color) = 0;
    virtual uint32_t GetBackgroundColor() const = 0;
    virtual void SetBackgroundColor(uint32_t color) = 0;
    virtual void CopyFrom(const IFontFormatting* source, uint32_t mask) = 0;
    virtual bool IsEqual(const IFontFormatting* other, uint32_t mask) const = 0;
    ~IFontFormatting() override {}
};

// Character parameters, "Text::CharParams": a flag word (low 11 bits on/off), the style id (mask
// 0x10000), the language id (0x20000; 255 none), the language name (0x40000) and the font.
class PELM_EXPORT ICharParams : public virtual PObj::IObject {
public:
    enum TMask : uint32_t {
        CP_Flags = 0x7FF,
        CP_Suspicious = 0x4,
        CP_Uncertain = 0x10,
        CP_Uncertain2 = 0x20,
        CP_Highlighted = 1024,
        CP_Style = 0x10000,
        CP_LanguageId = 0x20000,
        CP_LanguageName = 0x40000,
        CP_All = 0x707FF,
    };
    enum { NoLanguage = 255 };
    virtual uint32_t GetFlags() const = 0;
    // The bits of the mask take the values' bits.
    virtual void ChangeFlags(uint32_t mask, uint32_t values) = 0;
    virtual int GetStyleId() const = 0;
    virtual void SetStyleId(int id) = 0;
    virtual uint16_t GetLanguageId() const = 0;
    virtual void SetLanguageId(uint16_t id) = 0;
    virtual PObj::CUnicodeString GetLanguageName() const = 0;
    virtual void SetLanguageName(const PObj::CUnicodeString& name) = 0;
    virtual IFontFormatting* GetFontFormatting() const = 0;
    // Copies the parts of the mask, and the font under the font mask.
    virtual void CopyFrom(const ICharParams* source, uint32_t mask, uint32_t fontMask) = 0;
    virtual bool IsEqual(const ICharParams* other, uint32_t mask, uint32_t fontMask) const = 0;
    ~ICharParams() override {}
};

// "Text::ParagraphParams".
class PELM_EXPORT IParagraphParams : public virtual PObj::IObject {
public:
    enum TMask : uint32_t { PP_Alignment = 1, PP_Direction = 2, PP_Background = 512, PP_SpaceBefore = 1024 };
    virtual int GetAlignment() const = 0;
    virtual void SetAlignment(int alignment) = 0;
    virtual bool IsRightToLeft() const = 0;
    virtual void SetRightToLeft(bool rtl) = 0;
    // Bits 8 to 256.
    virtual uint32_t GetBits() const = 0;
    virtual void SetBits(uint32_t mask, uint32_t values) = 0;
    // -1 none.
    virtual int GetBackground() const = 0;
    virtual void SetBackground(int color) = 0;
    // 1, 2, 4, 8, 16.
    virtual uint32_t GetBorders() const = 0;
    virtual void SetBorders(uint32_t borders) = 0;
    virtual void CopyFrom(const IParagraphParams* source, uint32_t mask) = 0;
    // The space the page leaves above the paragraph, in twips, as recognition measured it (0: none).
    virtual int GetSpaceBefore() const = 0;
    virtual void SetSpaceBefore(int twips) = 0;
    ~IParagraphParams() override {}
};

// "Text::Hyperlink".
class PELM_EXPORT IHyperlink : public virtual PObj::IObject {
public:
    virtual int GetKind() const = 0;  // 1 internal
    virtual void SetKindFromAddress(const PObj::CUnicodeString& address) = 0;
    virtual PObj::CUnicodeString GetAddress() const = 0;
    virtual void SetAddress(const PObj::CUnicodeString& address) = 0;
    virtual bool GetFlag() const = 0;
    virtual void SetFlag(bool flag) = 0;
    // Address schemes: 0 none, 2 "ftp://", 3 "gopher://", 4 "http://", 5 "https://", 6 "file://",
    // 7 "news:", 8 "mailto:" (any case). RecognizeScheme takes the address (flags: 0) and makes
    // its scheme the current one; it answers the scheme, 0 when the text is no address.
    virtual int RecognizeScheme(const PObj::CUnicodeString& address, int flags) = 0;
    virtual int GetScheme() const = 0;
    // A scheme outside the list is an internal error.
    virtual void SetScheme(int scheme) = 0;
    ~IHyperlink() override {}
};

// "Text.RecognizedCharParams": where a character stands on the page image (also
// IBinaryAttributes: 512 splits runs where it changes).
class PELM_EXPORT IRecognizedCharParams : public virtual PObj::IObject {
public:
    virtual PObj::CRect GetRect() const = 0;
    virtual void SetRect(const PObj::CRect& rect) = 0;
    // The other readings of the character, best first.
    virtual void GetVariants(PObj::CArray<PObj::CUnicodeString>& variants) const = 0;
    virtual void SetVariants(const PObj::CArray<PObj::CUnicodeString>& variants) = 0;
    ~IRecognizedCharParams() override {}
};

// A paragraph of a text.
class PELM_EXPORT IAbstractTextParagraph : public virtual PObj::IObject {
public:
    virtual int GetLength() const = 0;
    virtual int LengthWithParagraphBreak() const = 0;
    virtual PObj::CUnicodeString GetText() const = 0;
    virtual wchar_t GetChar(int position) const = 0;
    virtual void InsertChar(int position, wchar_t c, const ICharParams* params) = 0;
    // A tab with the value (0).
    virtual void InsertTab(int position, int value) = 0;
    virtual void DeleteRange(int position, int length) = 0;
    // The parameters of the character at the position into the object.
    virtual void GetParams(int position, ICharParams* params) const = 0;
    // The parts of the masks over the range; last flag 1.
    virtual void ApplyParams(int start, int length, const ICharParams* params, uint32_t mask, uint32_t fontMask,
                             int last) = 0;
    virtual IParagraphParams* GetParagraphParams() const = 0;
    // The hyperlink of the character at the position (null none) and the range it covers.
    virtual PObj::CPtr<IHyperlink> GetHyperlink(int position) const = 0;
    virtual bool GetHyperlinkRange(int position, int& start, int& end) const = 0;
    // Sets (null: clears) the hyperlink of a range; the address is kept as text, never followed.
    virtual void SetHyperlink(int start, int length, IHyperlink* link) = 0;
    // Where a recognised character stands on the page image, its attributes and variants (null
    // for a character that was not recognised, e.g. one typed in).
    virtual PObj::CPtr<IRecognizedCharParams> GetRecognizedParams(int position) const = 0;
    virtual void SetRecognizedParams(int position, const IRecognizedCharParams* params) = 0;
    ~IAbstractTextParagraph() override {}
};

// "Text::AbstractText".
class PELM_EXPORT IAbstractText : public virtual PObj::IObject {
public:
    virtual int GetParagraphsCount() const = 0;
    virtual IAbstractTextParagraph* GetParagraph(int index) const = 0;
    virtual IAbstractTextParagraph* InsertParagraph(int index) = 0;
    virtual void DeleteParagraph(int index) = 0;
    virtual int GetParagraphIndex(const IAbstractTextParagraph* paragraph) const = 0;
    ~IAbstractText() override {}
};

// Sinks of a text (INotifySource<ITextNotification> of IText and IAbstractText). Paragraph
// insertions and deletions carry the index of the first paragraph and the count; a replaced range
// of a paragraph is start to old end, replaced by start to new end; a changed range keeps its
// characters and changes their parameters.
class PELM_EXPORT ITextNotification {
public:
    virtual int GetNotificationVersion() const { return 0; }
    virtual void NotifyBeforeParagraphsInsert(IAbstractText* text, int index, int count) {}
    virtual void NotifyAfterParagraphsInsert(IAbstractText* text, int index, int count) {}
    virtual void NotifyBeforeParagraphsDelete(IAbstractText* text, int index, int count) {}
    virtual void NotifyAfterParagraphsDelete(IAbstractText* text, int index, int count) {}
    virtual void NotifyBeforeParagraphRangeReplace(IAbstractText* text, int paragraph, int start, int oldEnd, int newEnd) {}
    virtual void NotifyAfterParagraphRangeReplace(IAbstractText* text, int paragraph, int start, int oldEnd, int newEnd) {}
    virtual void NotifyAfterParagraphRangeChange(IAbstractText* text, int paragraph, int start, int end) {}

protected:
    ~ITextNotification() {}
};

// The text of a page element.
class PELM_EXPORT IText : public virtual PObj::IObject {
public:
    virtual int GetParagraphsCount() const = 0;
    virtual IAbstractTextParagraph* GetParagraph(int index) const = 0;
    // -1 when not a paragraph of this text.
    virtual int GetParagraphIndex(const IAbstractTextParagraph* paragraph) const = 0;
    virtual int GetParagraphLength(int index) const = 0;
    virtual bool IsReadOnly() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
    virtual bool IsModifiedByUser() const = 0;
    virtual void SetModifiedByUser(bool modified) = 0;
    virtual int GetOrientation() const = 0;  // 0 to 3
    virtual void SetOrientation(int orientation) = 0;
    virtual IAbstractText* GetAsAbstract() const = 0;
    ~IText() override {}
};

class PELM_EXPORT ITextBarcode : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetText() const = 0;
    ~ITextBarcode() override {}
};

// An element of a page's text storage: kind 0 text, 3 barcode.
class PELM_EXPORT IPageElement : public virtual PObj::IObject {
public:
    enum { PEK_Text = 0, PEK_Barcode = 3 };
    virtual int GetKind() const = 0;
    virtual DocumentProcessing::CPageElementId GetId() const = 0;
    virtual DocumentProcessing::CBlockId GetBlockId() const = 0;
    virtual void GetRegion(PObj::CArray<PObj::CRect>& rects) const = 0;
    // Null for an element that is no text.
    virtual IText* GetAsText() const = 0;
    ~IPageElement() override {}
};

class PELM_EXPORT ITextStorage : public virtual PObj::IObject {
public:
    virtual PObj::CPtr<IPageElement> GetPageElement(const DocumentProcessing::CPageElementId& id) const = 0;
    // Null when the block has no text.
    virtual const PObj::CArray<PObj::CPtr<IPageElement>>* GetTextsOfTextBlock(
        const DocumentProcessing::CBlockId& blockId) const = 0;
    virtual PObj::CPtr<IPageElement> GetPageElementByBlock(const DocumentProcessing::CBlockId& blockId) const = 0;
    // A new empty text element of the block (kind 0), or a barcode element (kind 3).
    virtual PObj::CPtr<IPageElement> AddPageElement(const DocumentProcessing::CBlockId& blockId, int kind) = 0;
    ~ITextStorage() override {}
};

// A line of a recognised text.
struct CRecognizedTextLine {
    int First = 0;
    int Count = 0;
};

// The recognised form of a text (the text object itself): lines of characters, counted over the
// text with one position per paragraph break, and the recognised parameters of each character.
class PELM_EXPORT IRecognizedText : public virtual PObj::IObject {
public:
    virtual int GetLinesCount() const = 0;
    virtual CRecognizedTextLine GetLine(int index) const = 0;
    virtual void SetLines(const PObj::CArray<CRecognizedTextLine>& lines) = 0;
    virtual PObj::CPtr<IRecognizedCharParams> GetCharParams(int index) const = 0;
    ~IRecognizedText() override {}
};

class PELM_EXPORT IRecognizedTextLine : public virtual PObj::IObject {
public:
    virtual CRecognizedTextLine GetLine() const = 0;
    ~IRecognizedTextLine() override {}
};

// A font style of a paragraph style: the character parameters it gives; characters carry its id
// as their style id (ICharParams::GetStyleId; 0 none).
class PELM_EXPORT IFontStyle : public virtual PObj::IObject {
public:
    virtual int GetId() const = 0;
    virtual PObj::CUnicodeString GetName() const = 0;
    virtual const ICharParams* GetParams() const = 0;
    ~IFontStyle() override {}
};

// A paragraph style: GUID id text, name, kind (0 body, 1 heading, 2 caption, 3 title), whether
// it is one of the engine's own, its paragraph parameters and its font styles.
class PELM_EXPORT IParagraphStyle : public virtual PObj::IObject {
public:
    virtual PObj::CUnicodeString GetId() const = 0;
    virtual PObj::CUnicodeString GetName() const = 0;
    virtual int GetKind() const = 0;
    virtual bool IsBuiltIn() const = 0;
    virtual const IParagraphParams* Params() const = 0;
    virtual int GetFontStylesCount() const = 0;
    virtual const IFontStyle* GetFontStyle(int index) const = 0;
    ~IParagraphStyle() override {}
};

// Where font styles are applied: the numbers of the pages whose texts carry one.
class PELM_EXPORT IStylesPlacementInfo : public virtual PObj::IObject {
public:
    // Ascending page numbers; empty when no text carries the style.
    virtual void GetPlaces(const IFontStyle* style, PObj::CArray<uint32_t>& places) const = 0;
    ~IStylesPlacementInfo() override {}
};

// The batch's paragraph styles (kept in engine.xml); every change is told to the document
// data's sinks.
class PELM_EXPORT IGlobalStyleStorage : public virtual PObj::IObject {
public:
    virtual int GetStylesCount() const = 0;
    virtual const IParagraphStyle* GetStyle(int index) const = 0;
    // Appends the style's font styles.
    virtual void GetFontStyles(const IParagraphStyle* style, PObj::CArray<const IFontStyle*>& styles) const = 0;
    virtual PObj::CPtr<IStylesPlacementInfo> StylesPlacementInfo() const = 0;
    virtual const IParagraphStyle* AddStyle(const PObj::CUnicodeString& name, int kind) = 0;
    virtual const IFontStyle* AddFontStyle(const IParagraphStyle* style, const PObj::CUnicodeString& name,
                                           const ICharParams* params) = 0;
    // Removes a style that is not built in; its id goes to the deleted styles.
    virtual void RemoveStyle(const PObj::CUnicodeString& id) = 0;
    ~IGlobalStyleStorage() override {}
};

// Ids of the styles the user deleted.
class PELM_EXPORT IDeletedStylesStorage : public virtual PObj::IObject {
public:
    virtual bool HasStyle(const PObj::CUnicodeString& id) const = 0;
    virtual int GetIdsCount() const = 0;
    virtual PObj::CUnicodeString GetStyleId(int index) const = 0;
    ~IDeletedStylesStorage() override {}
};

// "Engine::ITextStyleNameTool": yes for the engine's own (built-in) styles.
class PELM_EXPORT ITextStyleNameTool : public virtual PObj::IObject {
public:
    virtual bool IsStyleName(const IParagraphStyle* style) const = 0;
    ~ITextStyleNameTool() override {}
};

class PELM_EXPORT IBatchCharRecognizer : public virtual PObj::IObject {
public:
    virtual void RecognizeChar(const Image::IImage* image, const PObj::CArray<PObj::CUnicodeString>& languages,
                               int heightInPixels, int mode, PObj::CArray<PObj::CUnicodeString>& variants) = 0;
    ~IBatchCharRecognizer() override {}
};

// An item of a page's structure: a running title (header or footer) and the text block it comes
// from, a section with its column count followed by its columns, an incut (a block set into the
// flow of a column) or a background picture, each with its rectangle in image pixels.
struct CPageStructureItem {
    int Kind = 0;  // IPageStructure::PSI_...
    PObj::CRect Rect;
    int Columns = 0;  // sections: how many column items follow
    DocumentProcessing::CBlockId Block;
};

// The structure of a page (INotifySource<IPageStructureNotification>): every change is recorded
// on the page's undo stack and told to the sinks after it.
class PELM_EXPORT IPageStructure : public virtual PObj::IObject {
public:
    enum { PSI_HeaderTitle = 0, PSI_FooterTitle = 1, PSI_Section = 2, PSI_Column = 3, PSI_Incut = 4, PSI_BackgroundPicture = 5 };
    virtual int GetItemsCount() const = 0;
    virtual CPageStructureItem GetItem(int index) const = 0;
    // A section's column count must match the column items that follow it.
    virtual void SetItems(const PObj::CArray<CPageStructureItem>& items) = 0;
    // The structure a layout gives: text blocks of role 1 head the page, of role 2 foot it;
    // pictures of the background layer are background pictures, other pictures incuts; one section
    // over the remaining blocks with a column per top-level container (one when there is none).
    virtual void BuildFromLayout(const ILayout* layout) = 0;
    ~IPageStructure() override {}
};

class PELM_EXPORT IPageStructureNotification {
public:
    virtual void NotifyAfterPageStructureChange(IPageStructure* structure) = 0;

protected:
    ~IPageStructureNotification() {}
};

// The batch's document data (INotifySource<IBatchDocumentDataNotification>).
class PELM_EXPORT IBatchDocumentData : public virtual PObj::IObject {
public:
    virtual IGlobalStyleStorage* GetGlobalStyleStorage() const = 0;
    virtual IDeletedStylesStorage* GetDeletedStylesStorage() const = 0;
    ~IBatchDocumentData() override {}
};

class PELM_EXPORT IBatchDocumentDataNotification {
public:
    virtual void NotifyDocumentGlobalDataStorageChanged(IBatchDocumentData* data) = 0;

protected:
    ~IBatchDocumentDataNotification() {}
};
