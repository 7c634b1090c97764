// Batch options in memory: the parts, their attribute words and typed values, and the change
// notifications (each part tells its own sinks, then the options tell theirs).
#include <climits>
#include <cstdint>
#include <vector>

#include "EngineInternal.h"
#include "Languages.h"

namespace EngineImpl {

namespace {

// A part of the options: an attribute word of the interface I and a change hook.
template <typename I>
class CPart : public I {
public:
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override
    {
        word = (word & ~clear) | set;
        Changed();
    }
    void Changed()
    {
        if (onChange)
            onChange();
    }
    std::function<void()> onChange;

protected:
    template <typename T>
    void assign(T& field, const T& value)
    {
        field = value;
        Changed();
    }
    uint32_t word = 0;
};

#define PART_VALUE(Type, Get, Set, field) \
    Type Get() const override { return field; } \
    void Set(Type value) override { assign(field, value); }
#define PART_REF(Type, Get, Set, field) \
    Type Get() const override { return field; } \
    void Set(const Type& value) override { assign(field, value); }

const uint32_t DefaultHyperlinkColor = 0x0000FF;

class CRTFExportOptions : public CPart<IRTFExportOptions> {
public:
    PART_VALUE(int, GetPageFormat, SetPageFormat, pageFormat)
    PART_REF(PObj::CSize, GetPaperSize, SetPaperSize, paperSize)
    PART_REF(PObj::CRect, GetMargins, SetMargins, margins)
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)
    PART_VALUE(uint32_t, GetHyperlinkColor, SetHyperlinkColor, hyperlinkColor)

private:
    int pageFormat = Engine::RPF_Formatted;
    PObj::CSize paperSize{0, 0};
    PObj::CRect margins{-1, -1, -1, -1};
    Engine::CExportFormatPictureOptions pictures;
    uint32_t hyperlinkColor = DefaultHyperlinkColor;
};

class CXLExportOptions : public CPart<IXLExportOptions> {
public:
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)

private:
    Engine::CExportFormatPictureOptions pictures;
};

template <typename I>
class CPDFOptionsOf : public CPart<I> {
public:
    int GetMode() const override { return mode; }
    void SetMode(int value) override { this->assign(mode, value); }
    int GetQuality() const override { return quality; }
    void SetQuality(int value) override { this->assign(quality, value); }
    int GetOutline() const override { return outline; }
    void SetOutline(int value) override { this->assign(outline, value); }
    CPDFSecurity GetSecurity() const override { return security; }
    void SetSecurity(const CPDFSecurity& value) override
    {
        security = value;
        this->Changed();
    }
    Engine::CExportFormatPictureOptions GetPictureOptions() const override { return pictures; }
    void SetPictureOptions(const Engine::CExportFormatPictureOptions& value) override { this->assign(pictures, value); }
    uint32_t GetHyperlinkColor() const override { return hyperlinkColor; }
    void SetHyperlinkColor(uint32_t value) override { this->assign(hyperlinkColor, value); }

private:
    int mode = Engine::PEM_TextUnderImage;
    int quality = 2;
    int outline = 1;
    CPDFSecurity security;
    Engine::CExportFormatPictureOptions pictures;
    uint32_t hyperlinkColor = DefaultHyperlinkColor;
};

class CHTMLExportOptions : public CPart<IHTMLExportOptions> {
public:
    PART_VALUE(int, GetPageFormat, SetPageFormat, pageFormat)
    PART_VALUE(int, GetEncoding, SetEncoding, encoding)
    PART_VALUE(int, GetTableContext, SetTableContext, tableContext)
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)

private:
    int pageFormat = Engine::HPF_Formatted;
    int encoding = 65001;
    int tableContext = 3;
    Engine::CExportFormatPictureOptions pictures;
};

class CPPTExportOptions : public CPart<IPPTExportOptions> {
public:
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)

private:
    Engine::CExportFormatPictureOptions pictures;
};

class CTextExportOptions : public CPart<ITextExportOptions> {
public:
    PART_VALUE(int, GetEncoding, SetEncoding, encoding)

private:
    int encoding = 65001;
};

class CCSVExportOptions : public CPart<ICSVExportOptions> {
public:
    PART_VALUE(int, GetEncoding, SetEncoding, encoding)
    PART_VALUE(char, GetSeparator, SetSeparator, separator)

private:
    int encoding = 65001;
    char separator = ',';
};

class CEbookExportOptions : public CPart<IEbookExportOptions> {
public:
    PART_REF(PObj::CUnicodeString, GetTitle, SetTitle, title)
    void GetAuthors(PObj::CArray<Engine::CEbookAuthorInfo>& out) const override
    {
        out.DeleteAll();
        for (const Engine::CEbookAuthorInfo& a : authors)
            out.Add(a);
    }
    void SetAuthors(const PObj::CArray<Engine::CEbookAuthorInfo>& in) override
    {
        authors.clear();
        for (int i = 0; i < in.Size(); i++)
            authors.push_back(in[i]);
        Changed();
    }
    void GetKeywords(PObj::CArray<PObj::CUnicodeString>& out) const override
    {
        out.DeleteAll();
        for (const PObj::CUnicodeString& k : keywords)
            out.Add(k);
    }
    void SetKeywords(const PObj::CArray<PObj::CUnicodeString>& in) override
    {
        keywords.clear();
        for (int i = 0; i < in.Size(); i++)
            keywords.push_back(in[i]);
        Changed();
    }
    PART_REF(PObj::CUnicodeString, GetAnnotation, SetAnnotation, annotation)
    PART_VALUE(int, GetFontFormattingMode, SetFontFormattingMode, fontFormatting)
    PART_VALUE(bool, GetPreserveFonts, SetPreserveFonts, preserveFonts)
    PART_VALUE(bool, GetEmbedFonts, SetEmbedFonts, embedFonts)

private:
    PObj::CUnicodeString title, annotation;
    std::vector<Engine::CEbookAuthorInfo> authors;
    std::vector<PObj::CUnicodeString> keywords;
    int fontFormatting = Engine::BFFM_Formatted;
    bool preserveFonts = true;
    bool embedFonts = false;
};

}  // namespace

class CExportOptions : public IExportOptions {
public:
    CExportOptions()
    {
        for (auto* part : std::initializer_list<std::function<void()>*>{
                 &rtf->onChange, &xl->onChange, &pdf->onChange, &pdfa->onChange, &html->onChange, &ppt->onChange,
                 &text->onChange, &csv->onChange, &ebook->onChange})
            *part = [this] {
                if (onChange)
                    onChange();
            };
    }
    IRTFExportOptions* RTFExportOptions() const override { return rtf; }
    IXLExportOptions* XLExportOptions() const override { return xl; }
    IPDFExportOptions* PDFExportOptions() const override { return pdf; }
    IPDFAExportOptions* PDFAExportOptions() const override { return pdfa; }
    IHTMLExportOptions* HTMLExportOptions() const override { return html; }
    IPPTExportOptions* PPTExportOptions() const override { return ppt; }
    ITextExportOptions* TextExportOptions() const override { return text; }
    ICSVExportOptions* CSVExportOptions() const override { return csv; }
    IEbookExportOptions* EbookExportOptions() const override { return ebook; }

    std::function<void()> onChange;

private:
    PObj::CPtr<CRTFExportOptions> rtf{new CRTFExportOptions};
    PObj::CPtr<CXLExportOptions> xl{new CXLExportOptions};
    PObj::CPtr<CPDFOptionsOf<IPDFExportOptions>> pdf{new CPDFOptionsOf<IPDFExportOptions>};
    PObj::CPtr<CPDFOptionsOf<IPDFAExportOptions>> pdfa{new CPDFOptionsOf<IPDFAExportOptions>};
    PObj::CPtr<CHTMLExportOptions> html{new CHTMLExportOptions};
    PObj::CPtr<CPPTExportOptions> ppt{new CPPTExportOptions};
    PObj::CPtr<CTextExportOptions> text{new CTextExportOptions};
    PObj::CPtr<CCSVExportOptions> csv{new CCSVExportOptions};
    PObj::CPtr<CEbookExportOptions> ebook{new CEbookExportOptions};
};

namespace {

class COCROptions : public CPart<IOCROptions>, public CGenericNotifySourceImpl {
public:
    COCROptions()
    {
        PObj::CPtr<IBatchRecognitionLanguage> made =
            PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
        language = made;
    }
    PObj::CPtr<IBatchRecognitionLanguage> GetRecognitionLanguage() const override { return language; }
    void SetRecognitionLanguage(const IBatchRecognitionLanguage* value) override
    {
        if (!value) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        PObj::CopyObject(value, language.Ptr());
        Changed();
    }
    PART_VALUE(int, GetTrainingMode, SetTrainingMode, trainingMode)
    PART_REF(PObj::CUnicodeString, GetUserPatternName, SetUserPatternName, userPatternName)

private:
    PObj::CPtr<IBatchRecognitionLanguage> language;
    int trainingMode = Engine::TM_None;
    PObj::CUnicodeString userPatternName;
};

class CImagePreprocessOptions : public CPart<IImagePreprocessOptions>, public CGenericNotifySourceImpl {};
class CSynthesisParams : public CPart<ISynthesisParams> {};

class CDocumentInfo : public IDocumentInfo {
public:
    PObj::CUnicodeString GetField(int field) const override
    {
        if (field < 0 || field >= DI_FieldsCount) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        return fields[field];
    }
    void SetField(int field, const PObj::CUnicodeString& text) override
    {
        if (field < 0 || field >= DI_FieldsCount) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        fields[field] = text;
        changed();
    }
    int64_t GetDate() const override { return date; }
    void SetDate(int64_t value) override
    {
        date = value;
        changed();
    }
    std::function<void()> onChange;

private:
    void changed()
    {
        if (onChange)
            onChange();
    }
    PObj::CUnicodeString fields[DI_FieldsCount];
    int64_t date = 0;
};

class CUserPatterns : public IUserPatterns {
public:
    int GetCount() const override { return static_cast<int>(names.size()); }
    PObj::CUnicodeString GetName(int index) const override
    {
        if (index < 0 || index >= GetCount()) {
            POBJ_INTERNAL_ERROR();
            return PObj::CUnicodeString();
        }
        return names[static_cast<size_t>(index)];
    }
    int GetIndex(const PObj::CUnicodeString& name) const override
    {
        for (size_t i = 0; i < names.size(); i++)
            if (names[i] == name)
                return static_cast<int>(i);
        return -1;
    }
    int Add(const PObj::CUnicodeString& name) override
    {
        int index = GetIndex(name);
        if (index != -1)
            return index;
        names.push_back(name);
        if (onChange)
            onChange();
        return GetCount() - 1;
    }
    std::function<void()> onChange;

private:
    std::vector<PObj::CUnicodeString> names;
};

}  // namespace

class CBatchOptions : public IBatchOptions, public CGenericNotifySourceImpl, public IGenericNotifySink {
public:
    CBatchOptions()
    {
        auto notifyAll = [this] { SendGenericAfterChangeNotify(); };
        ocr->onChange = [this] {
            ocr->SendGenericAfterChangeNotify();
            SendGenericAfterChangeNotify();
        };
        preprocess->onChange = [this] {
            preprocess->SendGenericAfterChangeNotify();
            SendGenericAfterChangeNotify();
        };
        exportOptions->onChange = notifyAll;
        synthesis->onChange = notifyAll;
        documentInfo->onChange = notifyAll;
        userPatterns->onChange = notifyAll;
        // Last, so that the database's own sinks hear of a change before the options' sinks.
        database->GenericAdvise(this, INT32_MIN);
    }
    ~CBatchOptions() override { database->GenericUnadvise(this); }

    IOCROptions* OCROptions() const override { return ocr; }
    IImagePreprocessOptions* ImagePreprocessOptions() const override { return preprocess; }
    IBinaryAttributes* PageAnalysisOptions() const override { return ocr; }
    IExportOptions* ExportOptions() const override { return exportOptions; }
    ISynthesisParams* SynthesisParams() const override { return synthesis; }
    IDocumentInfo* DocumentInfo() const override { return documentInfo; }
    IUserPatterns* UserPatterns() const override { return userPatterns; }
    ILanguageDatabase* GetLanguageDatabase() const override { return database; }
    // Subscribers of the options' database stay subscribed: the object is kept, its content
    // replaced (which notifies the database's sinks and, through them, the options' sinks).
    void SetLanguageDatabase(const ILanguageDatabase* given) override
    {
        if (!given) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        if (given == static_cast<const ILanguageDatabase*>(database.Ptr())) {
            database->SendGenericAfterChangeNotify();
            return;
        }
        PObj::CopyObject(given, database.Ptr());
    }

    void NotifyAfterChange(PObj::IObject* source) override { SendGenericAfterChangeNotify(); }

private:
    PObj::CPtr<COCROptions> ocr{new COCROptions};
    PObj::CPtr<CImagePreprocessOptions> preprocess{new CImagePreprocessOptions};
    PObj::CPtr<CExportOptions> exportOptions{new CExportOptions};
    PObj::CPtr<CSynthesisParams> synthesis{new CSynthesisParams};
    PObj::CPtr<CDocumentInfo> documentInfo{new CDocumentInfo};
    PObj::CPtr<CUserPatterns> userPatterns{new CUserPatterns};
    PObj::CPtr<CLanguageDatabase> database{new CLanguageDatabase};
};

namespace {
PObj::CClassRegistrar<CBatchOptions> optionsRegistrar(L"Engine::IBatchOptions");
PObj::CClassRegistrar<CExportOptions> exportOptionsRegistrar(L"Engine::IExportOptions");
}  // namespace

}  // namespace EngineImpl
