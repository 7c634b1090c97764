// Codes, bit words and identifiers shared by the engine's interfaces.
#pragma once

#include <cstdint>

#include "PObj/Archive.h"
#include "PObj/Geometry.h"
#include "PObj/Guid.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"

#include "Engine/BinaryAttributes.h"

namespace Engine {

// Export formats; values above BEF_XPS are an internal error.
enum TBatchExportFormat : int {
    BEF_RTF = 0,
    BEF_DOC = 1,
    BEF_WordML = 2,
    BEF_DOCX = 3,
    BEF_XLS = 4,
    BEF_XLSX = 5,
    BEF_PDF = 6,
    BEF_DBF = 7,
    BEF_TXT = 8,
    BEF_TXTUnicode = 9,
    BEF_TXTUtf8 = 10,
    BEF_CSV = 11,
    BEF_CSVUnicode = 12,
    BEF_CSVUtf8 = 13,
    BEF_HTML = 14,
    BEF_HTMLUnicode = 15,
    BEF_PPT = 16,
    BEF_PPTX = 17,
    BEF_XML = 18,
    BEF_LIT = 19,
    BEF_PDFA = 20,
    BEF_ODT = 21,
    BEF_FB2 = 22,
    BEF_EPUB = 23,
    BEF_DjVu = 24,
    BEF_XPS = 25,
};

enum TFileExportMode : int {
    FEM_SingleFile = 0,
    FEM_FilePerPage = 1,
    FEM_CreateFileOnBlankPages = 2,
    FEM_WithImageFilesNames = 3,
};

// Image save formats.
enum TShellImageSaveFormat : int {
    SISF_None = 0,
    SISF_BmpBw = 1, SISF_BmpGray = 2, SISF_BmpColor = 3,
    SISF_DcxBw = 4, SISF_DcxGray = 5, SISF_DcxColor = 6,
    SISF_JpegGray = 7, SISF_JpegColor = 8,
    SISF_PcxBw = 9, SISF_PcxGray = 10, SISF_PcxColor = 11,
    SISF_PngBw = 12, SISF_PngGray = 13, SISF_PngColor = 14,
    SISF_TiffBwNone = 15, SISF_TiffBwG3 = 16, SISF_TiffBwG4 = 17, SISF_TiffBwPackbits = 18,
    SISF_TiffBwLzw = 19, SISF_TiffBwZip = 20,
    SISF_TiffGrayNone = 21, SISF_TiffGrayPackbits = 22, SISF_TiffGrayJpeg = 23, SISF_TiffGrayLossless = 24,
    SISF_TiffGrayZip = 25, SISF_TiffGrayLzw = 26,
    SISF_TiffColorNone = 27, SISF_TiffColorPackbits = 28, SISF_TiffColorJpeg = 29,
    SISF_TiffColorLossless = 30, SISF_TiffColorZip = 31, SISF_TiffColorLzw = 32,
    SISF_Pdf = 33,
    SISF_Jpeg2000Gray = 34, SISF_Jpeg2000Color = 35,
    SISF_GifBw = 36, SISF_GifGray = 37, SISF_GifColor = 38,
    SISF_DjVuBw = 39, SISF_DjVuGray = 40, SISF_DjVuColor = 41,
    SISF_Jbig = 42,
    SISF_Xps = 43,
};

enum TExportPageMode : int { EPM_Formatted = 0, EPM_Plain = 1, EPM_ExactCopy = 2, EPM_EditableCopy = 3, EPM_Flexible = 4 };
enum TRTFExportPageFormat : int { RPF_Formatted = 0, RPF_Editable = 1, RPF_Exact = 2, RPF_Plain = 3 };
enum THTMLExportPageFormat : int { HPF_Plain = 0, HPF_Formatted = 1, HPF_Flexible = 2 };
enum TBatchFontFormattingMode : int { BFFM_Plain = 0, BFFM_Formatted = 1 };
enum TPDFExportMode : int { PEM_TextAndPictures = 0, PEM_TextOverImage = 1, PEM_TextUnderImage = 2, PEM_ImageOnly = 3 };

enum TImageOperation : int {
    IO_RotateClockwise = 0,
    IO_RotateUpsideDown = 1,
    IO_RotateCounterclockwise = 2,
    IO_Rotate = 3,
    IO_Invert = 4,
    IO_FlipHorizontalAxis = 5,
    IO_FlipVerticalAxis = 6,
    IO_StraightenTextLines = 7,
    IO_Deskew = 8,
    IO_EqualizeBrightness = 9,
    IO_RemoveMotionBlur = 10,
    IO_ReduceISONoise = 11,
    IO_DiscardToBlackAndWhite = 12,
    IO_CorrectPerspective = 13,
    IO_CorrectResolution = 14,
    IO_Crop = 15,
    IO_Split = 16,
    IO_CorrectBrightnessContrast = 17,
    IO_AdjustLevels = 18,
    IO_PreprocessImage = 19,
    IO_StraightenPhotoTextLines = 20,
};

// Process results: bits; 0 is done.
enum TProcessResult : uint32_t {
    PPR_Done = 0,
    PPR_CancelledByUser = 1,
    PPR_NotAllPagesProcessed = 2,
    PPR_NothingToDo = 4,
    PPR_DocumentSynthesysNeeded = 8,
};

enum TWarningSeverity : int { WS_Info = 0, WS_Warning = 1, WS_Error = 2 };

enum TBatchPageWarningType : int {
    BPWT_Text = 0,
    BPWT_Info = 1,
    BPWT_Language = 2,
    BPWT_ReaddPage = 3,
    BPWT_InvertPage = 4,
    BPWT_StartTraining = 5,
    BPWT_StopPattern = 6,
    BPWT_SplitPage = 7,
    BPWT_Resolution = 8,
    BPWT_Deskew = 9,
    BPWT_Brightness = 10,
    BPWT_DocumentPrintType = 11,
    BPWT_Fonts = 12,
};

enum TBlockType : int {
    BT_Text = 0,
    BT_Picture = 1,
    BT_Separator = 2,  // never coloured, numbered or counted
    BT_Table = 3,
    BT_Barcode = 4,
    BT_AnalysisArea = 5,
    BT_Container = 6,
};

// Kinds of barcodes: a barcode block's type and the kind a reading found.
enum TStdBarcodeType : int {
    SBT_Autodetect = 0,
    SBT_Code39 = 1,
    SBT_Interleaved25 = 2,
    SBT_Codabar = 3,
    SBT_Code93 = 4,
    SBT_Code128 = 5,
    SBT_EAN8 = 6,
    SBT_EAN13 = 7,
    SBT_UPCA = 8,
    SBT_UPCE = 9,
    SBT_ISBN10 = 10,
    SBT_ISBN13 = 11,
    SBT_EAN2 = 12,   // two-digit add-on
    SBT_EAN5 = 13,   // five-digit add-on
    SBT_DataBar = 14,
    SBT_DataBarExpanded = 15,
    SBT_Industrial25 = 16,
    SBT_Matrix25 = 17,
    SBT_Postnet = 18,
    SBT_PatchCode = 19,
    SBT_PDF417 = 20,
    SBT_QRCode = 21,
    SBT_DataMatrix = 22,
    SBT_Unknown = 100,  // a symbol of none of the kinds above
};

enum TBlockLayerType : int { BLT_Background = 0, BLT_Main = 1, BLT_Hidden = 2 };

// Selector bits of CollectBlocks.
enum TBlockSelector : uint32_t {
    BS_Pictures = 0x01,
    BS_Text = 0x02,
    BS_Tables = 0x04,
    BS_CellBlocks = 0x08,  // blocks inside table cells
    BS_Barcodes = 0x10,    // barcodes and separator blocks
    BS_AnalysisAreas = 0x20,
    BS_Containers = 0x40,  // the containers themselves
    BS_Descend = 0x80,     // descend into containers
    BS_Shown = 247,        // every shown block with the containers, no cell blocks
    BS_All = 255,
    BS_AllButAnalysisAreas = 223,
    BS_AllTextBlocks = 138,
};

// Page state flags (GetStateFlags).
enum TPageStateFlags : uint32_t {
    PSF_TextChanged = 0x02,
    PSF_ImageChanged = 0x04,
    PSF_StatisticsStale = 0x10,
    PSF_LayoutChanged = 0x20,
    PSF_WarningsChanged = 0x40,
};

// Session mode bits.
enum TSessionModes : uint32_t {
    SM_ConvertOldBatch = 0x20,
    SM_BackgroundProcesses = 0x40,
    SM_BatchMode = 0x80,
    SM_Deterministic = 0x800,
};

// Debug-support attribute bits.
enum TDebugEngineAttributes : uint32_t {
    DEA_DontExportLinks = 0x40,
    DEA_NotImageQuickLoad = 0x800,
    DEA_TestReader = 0x1000,
};

// Batch processing flags and modes.
enum TBatchProcessingFlags : uint32_t {
    BPF_MemoryBatch = 0x4 | 0x8,
    BPF_DontCacheRecognizerSession = 0x10,
    BPF_BlackAndWhiteProcessing = 0x20,
};
enum TBatchProcessingMode : int { BPM_Memory = 1, BPM_Folder = 3 };

// OCR option bits.
enum TOCROptionsAttributes : uint32_t {
    OOA_SeekBarcodes = 0x1,
    OOA_UserPatterns = 0x20,
    OOA_OneLineInTableCell = 0x40,
    OOA_SplitTablesBySeparators = 0x80,
    OOA_FastMode = 0x400 | 0x2000,
};
enum TTrainingMode : int { TM_None = 0, TM_Train = 1, TM_UserPatterns = 2 };

// Image-preprocess option bits.
enum TImagePreprocessAttributes : uint32_t {
    IPA_DetectOrientation = 0x1,
    IPA_BlackAndWhite = 0x2,
    IPA_InvertWhileAdding = 0x4,
    IPA_SplitFacingPages = 0x8,
    IPA_EnhanceImages = 0x770,
    IPA_DiscardColor = 0x80,
    IPA_CompressColorComponents = 0x800,
};

// Undo group information bits.
enum TUndoGroupAttributes : uint32_t { UGA_ImageEditing = 1 };

enum TAddedPageProcessingMode : int { APPM_None = 0, APPM_Preprocess = 1, APPM_Analyse = 2, APPM_Recognize = 3 };
enum TOpenedPageProcessMode : int { OPPM_Recognize = 0, OPPM_Analyze = 1, OPPM_Preprocess = 2, OPPM_None = 3 };

// Clipboard exporter formats.
enum TClipboartExportFormat : int { CEF_RTF = 0, CEF_UnicodeText = 1, CEF_Text = 2 };

// Picture options of the export formats: default (-1, -2, -1, true).
struct CExportFormatPictureOptions {
    int Kind = -1;
    int Resolution = -2;
    int Quality = -1;
    bool KeepPictures = true;

    CExportFormatPictureOptions() = default;
    CExportFormatPictureOptions(int kind, int resolution, int quality, bool keep)
        : Kind(kind), Resolution(resolution), Quality(quality), KeepPictures(keep)
    {
    }
    bool operator==(const CExportFormatPictureOptions& o) const
    {
        return Kind == o.Kind && Resolution == o.Resolution && Quality == o.Quality && KeepPictures == o.KeepPictures;
    }
};

// One author of an e-book.
struct CEbookAuthorInfo {
    PObj::CUnicodeString FirstName;
    PObj::CUnicodeString MiddleName;
    PObj::CUnicodeString LastName;
    PObj::CUnicodeString SingleName;
};

}  // namespace Engine

namespace DocumentProcessing {

// The identity of a block: a GUID, shared by copies; empty when null.
template <typename T>
class CGuidBasedIdentifier {
public:
    class CBody : public PObj::IObject {
    public:
        explicit CBody(const GUID& guid) : Guid(guid) {}
        GUID Guid;
    };

    bool IsEmpty() const { return body == nullptr; }
    GUID GetGuid() const
    {
        GUID guid{};
        if (body)
            guid = body->Guid;
        return guid;
    }
    void SetGuid(const GUID& guid)
    {
        static const GUID null{};
        body = memcmp(&guid, &null, sizeof(GUID)) == 0 ? nullptr : new CBody(guid);
    }
    // A text that parses as a GUID other than the null GUID sets it; anything else empties.
    void CreateFromString(const PObj::CUnicodeString& text)
    {
        GUID guid{};
        if (PObj::Value(text, guid))
            SetGuid(guid);
        else
            body = nullptr;
    }
    // "{...}"; empty for the empty identifier.
    PObj::CUnicodeString ToString() const { return body ? PObj::UnicodeStr(body->Guid) : PObj::CUnicodeString(); }
    bool operator==(const CGuidBasedIdentifier& other) const
    {
        if (!body || !other.body)
            return !body && !other.body;
        return memcmp(&body->Guid, &other.body->Guid, sizeof(GUID)) == 0;
    }
    bool operator!=(const CGuidBasedIdentifier& other) const { return !(*this == other); }

private:
    PObj::CCopyOnWritePtr<CBody> body;
};

class CBlockId : public CGuidBasedIdentifier<CBlockId> {};

// The identity of a page element of a page's text storage.
class CPageElementId : public CGuidBasedIdentifier<CPageElementId> {};

}  // namespace DocumentProcessing

namespace Export {

struct CTextBlockPosition {
    int32_t ElementIndex = 0;
    int32_t ParagraphIndex = 0;
    int32_t Offset = 0;
};

// One part of a block to export: a whole block, a text range or a cell range.
struct CBlockPartForExport {
    DocumentProcessing::CBlockId BlockId;
    CTextBlockPosition Start;
    CTextBlockPosition End;
    PObj::CRect Cells;
};

}  // namespace Export
