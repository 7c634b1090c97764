// What the selection covers and the formatting all of it shares: four value records that the
// selection system refills after every move of the selection and the host reads to show the current
// font and paragraph and to offer the formatting and table commands.
//
// A record keeps the values of the first element met; its mask keeps one bit per property that had
// the same value in every element met so far. A record that is not filled met nothing of its kind.
#pragma once

#include <cstdint>

#include "PObj/Geometry.h"
#include "PObj/Ptr.h"

class ICharParams;
class IParagraphParams;

// What the selection meets.
class PELM_EXPORT CEditorSelectionCurrentParams {
public:
    enum : uint32_t {
        SI_Something = 1,          // a paragraph, picture or table
        SI_NotCaret = 2,           // more than a caret
        SI_Paragraph = 4,          // a paragraph
        SI_EditableParagraph = 8,  // a paragraph that is not read-only
        SI_ReadOnlyParagraph = 16, // a read-only paragraph (characters and paragraphs are no longer taken)
        SI_Picture = 32,           // a selected picture
        SI_OnlyPicture = 64,       // exactly one picture and nothing else
        SI_Table = 128,            // a table
    };
    uint32_t Flags = 0;

    void Reset() { Flags = 0; }
    bool Has(uint32_t flag) const { return (Flags & flag) != 0; }
    bool IsOnlyPictureSelected() const { return Has(SI_OnlyPicture); }
};

// The characters taken: the parameters of the first, the masks of the properties they share (the
// flag, style, language bits of ICharParams in the mask, the font's in the style mask), the page
// image rectangle of the first, and what was changed at a caret while nothing was selected.
class PELM_EXPORT CEditorCharCurrentParams {
public:
    CEditorCharCurrentParams() = default;
    CEditorCharCurrentParams(const CEditorCharCurrentParams&) = default;
    // Every field; the parameters object is shared, not cloned.
    CEditorCharCurrentParams& operator=(const CEditorCharCurrentParams&) = default;

    bool Filled = false;
    uint32_t Mask = 0;
    uint32_t StyleMask = 0;
    PObj::CRect LetterRect;
    uint32_t PendingMask = 0;
    uint32_t PendingStyleMask = 0;

    // The parameters of the first character taken ("Text::CharParams", made on first need after a
    // reset).
    ICharParams* Params() const;
    void SetParams(ICharParams* value) { params = value; }
    // Back to the values of a new record, with a new parameters object.
    void Reset();
    // One more character: the first (or the first one after separators only) copies its values and
    // sets every mask bit; each later one clears the bits of the properties that differ. Separators
    // count only while no other character was taken.
    void Take(const ICharParams* character, const PObj::CRect& letter, bool separator);

private:
    mutable PObj::CPtr<ICharParams> params;
    bool onlySeparators = false;
};

// The paragraphs taken: the parameters of the first (its background resolved), the properties they
// share (alignment 1, the bits 8 to 256, background 512; the other bits stay set), and whether
// East Asian or Thai distributed justification is offered.
class PELM_EXPORT CEditorParagraphCurrentParams {
public:
    enum : uint32_t { ComparedMask = 1 | 8 | 16 | 32 | 64 | 128 | 256 | 512 };

    bool Filled = false;
    uint32_t Mask = 0;
    bool CJKJustifyAllowed = false;
    bool ThaiJustifyAllowed = false;

    // "Text::ParagraphParams", made on first need after a reset.
    IParagraphParams* Params() const;
    void SetParams(IParagraphParams* value) { params = value; }
    void Reset();
    // One more paragraph, with its resolved background colour.
    void Take(const IParagraphParams* paragraph, int background);

private:
    mutable PObj::CPtr<IParagraphParams> params;
};

// The tables met: what the selected cells allow (1 split, 2 merge cells, 4 merge rows) and where
// every table agrees.
class PELM_EXPORT CEditorTableCurrentParams {
public:
    enum : uint32_t { TO_SplitCells = 1, TO_MergeCells = 2, TO_MergeRows = 4 };

    uint32_t Filled = 0;
    uint32_t Operations = 0;
    uint32_t SameMask = 0;

    void Reset()
    {
        Filled = 0;
        Operations = 0;
        SameMask = 0;
    }
    // One more table with its operations.
    void Take(uint32_t operations);
    // Offered: a table was met, the editor may change it, and every table allows the operation.
    bool Allows(uint32_t operation, bool readOnly) const
    {
        return Filled != 0 && !readOnly && (Operations & SameMask & operation) == operation;
    }
};
