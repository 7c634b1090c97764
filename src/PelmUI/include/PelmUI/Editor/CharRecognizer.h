// Other readings of a few characters of a paragraph: the piece of the page image under them, turned
// upright, read by the engine's single-character reader; and a preview of the piece for the panel
// that offers the readings.
#pragma once

#include "PObj/Array.h"
#include "PelmUI/Editor/EditorParagraph.h"
#include "Toolset/Web/Interval.h"

class NSBITMAP;

// What the panel asks for (the image, margins and size limits) and gets (a bitmap it does not own
// and the characters' rectangle inside it, in preview pixels).
class PELM_EXPORT CEditorSymbolImageInfo {
public:
    CEditorSymbolImageInfo() = default;
    ~CEditorSymbolImageInfo();
    CEditorSymbolImageInfo(const CEditorSymbolImageInfo&) = delete;
    CEditorSymbolImageInfo& operator=(const CEditorSymbolImageInfo&) = delete;
    // Deletes the bitmap held.
    void ResetPreview();

    // In: true cuts the preview from the page's second (preview) image, false from its first.
    bool SecondImage = false;
    // In: room kept around the characters, cx along the line, cy across it (image pixels).
    PObj::CSize Margins;
    // In: limits of the preview's shorter and longer side; both 0 keep the crop's size.
    int ShortSideLimit = 0;
    int LongSideLimit = 0;
    // Out: the preview (owned by the record) or null, and the characters' rectangle inside it.
    NSBITMAP* PreviewBitmap = nullptr;
    PObj::CRect CharRect;
};

class PELM_EXPORT CCharRecognizer {
public:
    // A null paragraph, recognizer or text storage is an internal error.
    CCharRecognizer(const CEditorParagraph* paragraph, IBatchCharRecognizer* recognizer);
    CCharRecognizer(const CCharRecognizer&) = delete;
    CCharRecognizer& operator=(const CCharRecognizer&) = delete;

    // The reader's variants for the characters; none when they cannot be found on the page image.
    void RecognizeChar(const CInterval& interval, PObj::CArray<PObj::CUnicodeString>& variants);
    // The preview of the same characters; a null bitmap and an empty rectangle when they cannot be
    // found.
    void GetRecognizeImageInfo(const CInterval& interval, CEditorSymbolImageInfo& info);

    // Set by the last operation: the characters' rectangle on the page image and their direction.
    PObj::CRect CharRect() const { return charRect; }
    int Direction() const { return direction; }

private:
    bool fillCharParams(const CInterval& interval);
    bool evalCharRectBoldItalic(const CInterval& interval);
    bool evalCharDirection(const CInterval& interval);
    PObj::CPtr<Image::IImage> createCharImage(const Image::IImage* image, const PObj::CRect& rect) const;
    void recognizeCharImage(const Image::IImage* image, PObj::CArray<PObj::CUnicodeString>& variants) const;
    CRenderSystemX* renderSystem() const { return paragraph->RenderSystem(); }
    const CEditorParagraph* editorParagraph() const { return paragraph; }

    const CEditorParagraph* paragraph;
    ITextStorage* storage = nullptr;
    PObj::CPtr<IBatchCharRecognizer> recognizer;
    PObj::CRect charRect;
    int direction = TextRendering::RTD_LeftToRight;
};
