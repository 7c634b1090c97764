// Puts a group of recognised blocks of one page on the general pasteboard: the text and table
// blocks as plain text and RTF made by the engine's clipboard exporter, the picture blocks as one
// TIFF image cut from the page image.
#pragma once

#include "Cocoa/NSData.h"
#include "Engine/Batch.h"
#include "Engine/Layout.h"
#include "PObj/Ptr.h"
#include "VQAppCore/VQAppCoreBase.h"

// Makes the TIFF picture of the page image within the rectangles. The image library's converter is
// installed from the start; tests may install their own.
class VQAPPCORE_API IBlockPictureConverter {
public:
    virtual ~IBlockPictureConverter() {}
    // The TIFF bytes, or null when no picture could be made.
    virtual NSRef<NSData> TIFFOfRects(IBatchPage* page, const CRegionRects& rects) = 0;
};

class VQAPPCORE_API CBlockGroupToClipboardExporter {
public:
    // The whole export. An empty group leaves the pasteboard untouched.
    static void ExportBlocks(const PObj::CPtr<IBatchPage>& page, const CBlocksArray& blocks);

    // The parts of the text, table and other blocks, in block order. A text block the page's text
    // storage does not know, and an element of a text block that is no text, give no parts.
    static void collectBlocksParts(IBatchPage* page, const CBlocksArray& blocks,
                                   PObj::CArray<Export::CBlockPartForExport>& parts);
    // The region rectangles of the picture blocks, in order.
    static void collectImageRects(IBatchPage* page, const CBlocksArray& blocks, CRegionRects& rects);
    static void exportBlocksPartsIfNeeded(IBatchPage* page, const PObj::CArray<Export::CBlockPartForExport>& parts);
    static void exportImageIfNeeded(IBatchPage* page, const CRegionRects& rects);
    static void exportDataToClipboard(IClipboardExporter* exporter, int exporterFormat, unsigned int clipboardFormat);

    // Installs the picture converter (null: none); answers the previous one. Without one, a picture
    // is an internal error and nothing is put for it.
    static IBlockPictureConverter* SetPictureConverter(IBlockPictureConverter* converter);
};
