// Batch options and their live parts. Every part that is an attribute word is IBinaryAttributes;
// the options, the OCR options, the image-preprocess options and the language database are also
// IGenericNotifySource and send NotifyAfterChange after every setter (the options pass on the
// changes of their parts).
#pragma once

#include "Engine/EngineTypes.h"
#include "Engine/Languages.h"
#include "PObj/Array.h"

// Recognition options: attribute bits TOCROptionsAttributes.
class PELM_EXPORT IOCROptions : public IBinaryAttributes {
public:
    // The options' own language object (never null).
    virtual PObj::CPtr<IBatchRecognitionLanguage> GetRecognitionLanguage() const = 0;
    // Takes a copy of the language.
    virtual void SetRecognitionLanguage(const IBatchRecognitionLanguage* language) = 0;
    virtual int GetTrainingMode() const = 0;  // TTrainingMode
    virtual void SetTrainingMode(int mode) = 0;
    virtual PObj::CUnicodeString GetUserPatternName() const = 0;
    virtual void SetUserPatternName(const PObj::CUnicodeString& name) = 0;
    ~IOCROptions() override {}
};

// Image preprocessing: attribute bits TImagePreprocessAttributes.
class PELM_EXPORT IImagePreprocessOptions : public IBinaryAttributes {
public:
    ~IImagePreprocessOptions() override {}
};

// Page synthesis.
class PELM_EXPORT ISynthesisParams : public IBinaryAttributes {
public:
    bool HasPageSizeDetectionAttribute(uint32_t mask) const { return HasAttribute(mask); }
    ~ISynthesisParams() override {}
};

// The document's information.
class PELM_EXPORT IDocumentInfo : public virtual PObj::IObject {
public:
    enum TField { DI_Title = 0, DI_Author = 1, DI_Subject = 2, DI_Keywords = 3, DI_Comments = 4, DI_Company = 5,
                  DI_FieldsCount = 6 };
    virtual PObj::CUnicodeString GetField(int field) const = 0;
    virtual void SetField(int field, const PObj::CUnicodeString& text) = 0;
    // Seconds since 1970 (UTC); 0 is no date.
    virtual int64_t GetDate() const = 0;
    virtual void SetDate(int64_t date) = 0;
    ~IDocumentInfo() override {}
};

// The user's pattern sets.
class PELM_EXPORT IUserPatterns : public virtual PObj::IObject {
public:
    virtual int GetCount() const = 0;
    virtual PObj::CUnicodeString GetName(int index) const = 0;
    // -1 when absent.
    virtual int GetIndex(const PObj::CUnicodeString& name) const = 0;
    virtual int Add(const PObj::CUnicodeString& name) = 0;
    ~IUserPatterns() override {}
};

// RTF, DOC, DOCX and ODT.
class PELM_EXPORT IRTFExportOptions : public IBinaryAttributes {
public:
    virtual int GetPageFormat() const = 0;  // TRTFExportPageFormat
    virtual void SetPageFormat(int format) = 0;
    // Twips; 0 x 0 is automatic.
    virtual PObj::CSize GetPaperSize() const = 0;
    virtual void SetPaperSize(const PObj::CSize& size) = 0;
    // Twips; -1 on all four sides is automatic.
    virtual PObj::CRect GetMargins() const = 0;
    virtual void SetMargins(const PObj::CRect& margins) = 0;
    virtual Engine::CExportFormatPictureOptions GetPictureOptions() const = 0;
    virtual void SetPictureOptions(const Engine::CExportFormatPictureOptions& options) = 0;
    // RGB.
    virtual uint32_t GetHyperlinkColor() const = 0;
    virtual void SetHyperlinkColor(uint32_t color) = 0;
    ~IRTFExportOptions() override {}
};

class PELM_EXPORT IXLExportOptions : public IBinaryAttributes {
public:
    virtual Engine::CExportFormatPictureOptions GetPictureOptions() const = 0;
    virtual void SetPictureOptions(const Engine::CExportFormatPictureOptions& options) = 0;
    ~IXLExportOptions() override {}
};

// The security of a PDF file. Passwords are never written to options XML nor logged.
struct CPDFSecurity {
    bool Enabled = false;
    PObj::CUnicodeString OpenPassword;
    PObj::CUnicodeString PermissionPassword;
    uint32_t Permissions = 0xFFFF;
    int Further = 2;
};

class PELM_EXPORT IPDFExportOptions : public IBinaryAttributes {
public:
    virtual int GetMode() const = 0;  // TPDFExportMode
    virtual void SetMode(int mode) = 0;
    // Low 1, balanced 2, high 0.
    virtual int GetQuality() const = 0;
    virtual void SetQuality(int quality) = 0;
    virtual int GetOutline() const = 0;
    virtual void SetOutline(int outline) = 0;
    virtual CPDFSecurity GetSecurity() const = 0;
    virtual void SetSecurity(const CPDFSecurity& security) = 0;
    virtual Engine::CExportFormatPictureOptions GetPictureOptions() const = 0;
    virtual void SetPictureOptions(const Engine::CExportFormatPictureOptions& options) = 0;
    virtual uint32_t GetHyperlinkColor() const = 0;
    virtual void SetHyperlinkColor(uint32_t color) = 0;
    // Twips; 0 x 0 is automatic (every page the size of its image). The attribute bit 0x100 says
    // which one the writer uses.
    virtual PObj::CSize GetPaperSize() const = 0;
    virtual void SetPaperSize(const PObj::CSize& size) = 0;
    // Twips (left, top, right, bottom); -1 on all four sides is automatic.
    virtual PObj::CRect GetMargins() const = 0;
    virtual void SetMargins(const PObj::CRect& margins) = 0;
    ~IPDFExportOptions() override {}
};

class PELM_EXPORT IPDFAExportOptions : public IPDFExportOptions {
public:
    ~IPDFAExportOptions() override {}
};

class PELM_EXPORT IHTMLExportOptions : public IBinaryAttributes {
public:
    virtual int GetPageFormat() const = 0;  // THTMLExportPageFormat
    virtual void SetPageFormat(int format) = 0;
    // A code page; 65001 UTF-8.
    virtual int GetEncoding() const = 0;
    virtual void SetEncoding(int codePage) = 0;
    // 0 off, 3 automatic.
    virtual int GetTableContext() const = 0;
    virtual void SetTableContext(int context) = 0;
    virtual Engine::CExportFormatPictureOptions GetPictureOptions() const = 0;
    virtual void SetPictureOptions(const Engine::CExportFormatPictureOptions& options) = 0;
    ~IHTMLExportOptions() override {}
};

class PELM_EXPORT IPPTExportOptions : public IBinaryAttributes {
public:
    virtual Engine::CExportFormatPictureOptions GetPictureOptions() const = 0;
    virtual void SetPictureOptions(const Engine::CExportFormatPictureOptions& options) = 0;
    ~IPPTExportOptions() override {}
};

class PELM_EXPORT ITextExportOptions : public IBinaryAttributes {
public:
    virtual int GetEncoding() const = 0;
    virtual void SetEncoding(int codePage) = 0;
    ~ITextExportOptions() override {}
};

class PELM_EXPORT ICSVExportOptions : public IBinaryAttributes {
public:
    virtual int GetEncoding() const = 0;
    virtual void SetEncoding(int codePage) = 0;
    // One 8-bit character; tab allowed.
    virtual char GetSeparator() const = 0;
    virtual void SetSeparator(char separator) = 0;
    ~ICSVExportOptions() override {}
};

// FB2 and EPUB.
class PELM_EXPORT IEbookExportOptions : public IBinaryAttributes {
public:
    virtual PObj::CUnicodeString GetTitle() const = 0;
    virtual void SetTitle(const PObj::CUnicodeString& title) = 0;
    virtual void GetAuthors(PObj::CArray<Engine::CEbookAuthorInfo>& authors) const = 0;
    virtual void SetAuthors(const PObj::CArray<Engine::CEbookAuthorInfo>& authors) = 0;
    virtual void GetKeywords(PObj::CArray<PObj::CUnicodeString>& keywords) const = 0;
    virtual void SetKeywords(const PObj::CArray<PObj::CUnicodeString>& keywords) = 0;
    virtual PObj::CUnicodeString GetAnnotation() const = 0;
    virtual void SetAnnotation(const PObj::CUnicodeString& annotation) = 0;
    virtual int GetFontFormattingMode() const = 0;  // TBatchFontFormattingMode
    virtual void SetFontFormattingMode(int mode) = 0;
    virtual bool GetPreserveFonts() const = 0;
    virtual void SetPreserveFonts(bool preserve) = 0;
    virtual bool GetEmbedFonts() const = 0;
    virtual void SetEmbedFonts(bool embed) = 0;
    // The pictures of EPUB and FB2 books.
    virtual Engine::CExportFormatPictureOptions GetPictureOptions() const = 0;
    virtual void SetPictureOptions(const Engine::CExportFormatPictureOptions& options) = 0;
    ~IEbookExportOptions() override {}
};

// The export options of every format, "Engine::IExportOptions" too.
class PELM_EXPORT IExportOptions : public virtual PObj::IObject {
public:
    virtual IRTFExportOptions* RTFExportOptions() const = 0;
    virtual IXLExportOptions* XLExportOptions() const = 0;
    virtual IPDFExportOptions* PDFExportOptions() const = 0;
    virtual IPDFAExportOptions* PDFAExportOptions() const = 0;
    virtual IHTMLExportOptions* HTMLExportOptions() const = 0;
    virtual IPPTExportOptions* PPTExportOptions() const = 0;
    virtual ITextExportOptions* TextExportOptions() const = 0;
    virtual ICSVExportOptions* CSVExportOptions() const = 0;
    virtual IEbookExportOptions* EbookExportOptions() const = 0;
    ~IExportOptions() override {}
};

// "Engine::IBatchOptions". Every accessor answers a live part owned by the options.
class PELM_EXPORT IBatchOptions : public virtual PObj::IObject {
public:
    virtual IOCROptions* OCROptions() const = 0;
    virtual IImagePreprocessOptions* ImagePreprocessOptions() const = 0;
    // The same word as the OCR options.
    virtual IBinaryAttributes* PageAnalysisOptions() const = 0;
    virtual IExportOptions* ExportOptions() const = 0;
    virtual ISynthesisParams* SynthesisParams() const = 0;
    virtual IDocumentInfo* DocumentInfo() const = 0;
    virtual IUserPatterns* UserPatterns() const = 0;
    // The options keep their own database object for life.
    virtual ILanguageDatabase* GetLanguageDatabase() const = 0;
    // Takes the content of the given database into the options' own one, then notifies.
    virtual void SetLanguageDatabase(const ILanguageDatabase* database) = 0;
    ~IBatchOptions() override {}
};
