// Batch options in memory: the parts, their attribute words and typed values, and the change
// notifications (each part tells its own sinks, then the options tell theirs).
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cwchar>
#include <cstdint>
#include <vector>

#include "EngineInternal.h"
#include "Languages.h"
#include "PObj/Archive.h"
#include "PObj/MemoryFile.h"
#include "Toolset/Xml/XMLDataExchange.h"

namespace EngineImpl {

namespace {

// Visits the typed values of an options part by name: the archive form, the XML form and copies
// all go through it, so they hold the same values.
class CFieldVisitor {
public:
    virtual ~CFieldVisitor() = default;
    // The archive version the values come from (what is read of an older archive has fewer).
    int Version() const { return version; }
    void SetVersion(int value) { version = value; }
    // The value goes both ways: a writer reads it and leaves it as it is, a reader replaces it.
    // The bounds matter to readers; the two writers ignore them.
    virtual void Value(const wchar_t* name, int64_t& value, int64_t low, int64_t high) = 0;
    // Secret texts (passwords) stay out of the XML form.
    virtual void Text(const wchar_t* name, PObj::CUnicodeString& value, bool secret) = 0;
    // A reader that finds a list replaces the old content and does not append to it.
    virtual void Texts(const wchar_t* name, std::vector<PObj::CUnicodeString>& values) = 0;

    // One virtual serves fields of different widths by passing them through a 64-bit copy. A
    // uint32_t of 0xFFFFFFFF travels as 4294967295 and not as -1. The cast back loses nothing as
    // long as the bounds given fit T, so keep them within the field's type.
    template <typename T>
    void Number(const wchar_t* name, T& value, int64_t low, int64_t high)
    {
        int64_t wide = static_cast<int64_t>(value);
        Value(name, wide, low, high);
        value = static_cast<T>(wide);
    }
    void Flag(const wchar_t* name, bool& value)
    {
        // Travels as 0 or 1; a reader refuses other numbers, so 2 is an error and not "true".
        int64_t wide = value ? 1 : 0;
        Value(name, wide, 0, 1);
        value = wide != 0;
    }
    void Word(const wchar_t* name, uint32_t& value) { Number(name, value, 0, UINT32_MAX); }
    // Shared by the parts that have picture options. A change of the order or the names here
    // changes the stored form of each of them at once.
    void Pictures(Engine::CExportFormatPictureOptions& value)
    {
        Number(L"pictureKind", value.Kind, INT32_MIN, INT32_MAX);
        Number(L"pictureResolution", value.Resolution, INT32_MIN, INT32_MAX);
        Number(L"pictureQuality", value.Quality, INT32_MIN, INT32_MAX);
        Flag(L"keepPictures", value.KeepPictures);
    }

private:
    // Stays at the maximum unless SetVersion is called, so writers and XML readers pass a test
    // such as Version() >= 2 and visit the newer values too. CExportOptions::load sets the real
    // version.
    int version = INT_MAX;
};

// Names are not stored: a value is known by its place alone. The order of the calls in the Fields
// methods is therefore the archive format, and CArchiveReader has to meet the same calls in the
// same order.
class CArchiveWriter : public CFieldVisitor {
public:
    explicit CArchiveWriter(PObj::CArchive& archive) : archive(archive) {}
    // Numbers are stored as long long whatever the field's width, and the reader takes the same
    // type back. Widening a field later does not move the values that follow it.
    void Value(const wchar_t*, int64_t& value, int64_t, int64_t) override { archive << static_cast<long long>(value); }
    // The secret flag is ignored here, so passwords are part of the archive form. Transfer depends
    // on that: a copy made through an archive keeps them.
    void Text(const wchar_t*, PObj::CUnicodeString& value, bool) override { archive << value; }
    void Texts(const wchar_t*, std::vector<PObj::CUnicodeString>& values) override
    {
        // The count goes first, because the reader has to know how many texts follow.
        archive << static_cast<int>(values.size());
        for (const PObj::CUnicodeString& value : values)
            archive << value;
    }

private:
    PObj::CArchive& archive;
};

// Values out of their range are a damaged archive.
class CArchiveReader : public CFieldVisitor {
public:
    explicit CArchiveReader(PObj::CArchive& archive) : archive(archive) {}
    void Value(const wchar_t*, int64_t& value, int64_t low, int64_t high) override
    {
        // Read into a local first, so that the range is tested before the field is assigned.
        long long read = 0;
        archive >> read;
        if (read < low || read > high)
            PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE, archive.Name());
        value = read;
    }
    void Text(const wchar_t*, PObj::CUnicodeString& value, bool) override { archive >> value; }
    void Texts(const wchar_t*, std::vector<PObj::CUnicodeString>& values) override
    {
        int count = 0;
        archive >> count;
        // The count comes from the archive, so it is checked before the loop relies on it.
        archive.CheckCount(count, 1);
        values.clear();
        for (int i = 0; i < count; i++) {
            PObj::CUnicodeString value;
            archive >> value;
            values.push_back(value);
        }
    }

private:
    PObj::CArchive& archive;
};

// Numbers and single texts become attributes of the element; a list becomes one child for each
// text, the children sharing the list's name.
class CXmlWriter : public CFieldVisitor {
public:
    explicit CXmlWriter(XML::CXmlElement element) : element(element) {}
    void Value(const wchar_t* name, int64_t& value, int64_t, int64_t) override
    {
        // The cast makes the argument match %lld: int64_t is plain long on some platforms.
        element.SetAttribute(name, PObj::CUnicodeString::Formatted(L"%lld", static_cast<long long>(value)));
    }
    void Text(const wchar_t* name, PObj::CUnicodeString& value, bool secret) override
    {
        if (!secret)
            element.SetAttribute(name, value);
    }
    void Texts(const wchar_t* name, std::vector<PObj::CUnicodeString>& values) override
    {
        // An empty list adds no child, which CXmlReader cannot tell from a missing list.
        for (const PObj::CUnicodeString& value : values)
            element.AppendChild(name).SetText(value);
    }

private:
    XML::CXmlElement element;
};

// Reading takes away what it read; what is missing keeps its value; a value that does not convert
// is the data exchange's data error, which names the attribute.
class CXmlReader : public CFieldVisitor {
public:
    explicit CXmlReader(XML::CXmlElement element) : element(element) {}
    void Value(const wchar_t* name, int64_t& value, int64_t low, int64_t high) override
    {
        XML::CXmlAttribute attribute = element.GetAttribute(name);
        if (attribute.IsNull())
            return;
        const PObj::CUnicodeString text = attribute.GetText();
        wchar_t* end = nullptr;
        // wcstoll reports overflow through errno but does not reset it on success, so an older
        // error would make a good number look bad.
        errno = 0;
        const long long read = text.IsEmpty() ? 0 : std::wcstoll(text.Ptr(), &end, 10);
        // The whole text has to be one number in range. "12" leaves end at the terminating zero
        // and passes; "12x" stops at the x, "abc" stops at its first character, and a number too
        // long for 64 bits sets errno. Empty text is tested first, as end is still null then.
        if (text.IsEmpty() || errno != 0 || !end || *end != 0 || read < low || read > high)
            XmlDataExchangeDetail::ReportBadValue(name, text);
        value = read;
        // Taking the attribute away shows that it was understood; what stays in the element was
        // not read.
        element.RemoveAttribute(name);
    }
    void Text(const wchar_t* name, PObj::CUnicodeString& value, bool secret) override
    {
        // A password found in the XML is neither taken nor removed, and the field keeps the value
        // it had.
        if (secret)
            return;
        XML::CXmlAttribute attribute = element.GetAttribute(name);
        if (attribute.IsNull())
            return;
        value = attribute.GetText();
        element.RemoveAttribute(name);
    }
    void Texts(const wchar_t* name, std::vector<PObj::CUnicodeString>& values) override
    {
        // The children are collected before the loop, so detaching them one by one does not
        // disturb the walk over them.
        PObj::CArray<XML::CXmlElement> children;
        element.GetChildrenByName(name, children);
        // No child of the name counts as a missing list, and the present texts stay.
        if (!children.Size())
            return;
        values.clear();
        for (int i = 0; i < children.Size(); i++) {
            values.push_back(children[i].GetText(PObj::CUnicodeString()));
            XML::CXmlElement child = children[i];
            child.DetachFromParent();
        }
    }

private:
    XML::CXmlElement element;
};

// The archive version of the options' forms.
const int OptionsArchiveVersion = 1;
// The archive version of the export options: 2 adds the e-books' picture options.
const int ExportOptionsArchiveVersion = 2;

// Loads the target from what the source stores: reading happens into a fresh object first, so a
// damaged archive changes nothing.
template <typename T>
void Transfer(T& source, T& target)
{
    // The copy lives in memory: the source is stored, the archive closed, the file rewound and the
    // target loaded from it. The target reads what the present code has just written, so it meets
    // the current version whatever version the source itself was loaded from. T needs store and
    // load with matching order.
    PObj::CMemoryFile file;
    {
        PObj::CArchive out(&file, PObj::CArchive::store);
        source.store(out);
        out.Close();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive in(&file, PObj::CArchive::load);
    target.load(in);
    in.Close();
    file.Close();
}

// The first child of the name, or null.
XML::CXmlElement ChildNamed(const XML::CXmlElement& element, const wchar_t* name)
{
    PObj::CArray<XML::CXmlElement> children;
    element.GetChildrenByName(name, children);
    return children.Size() ? children[0] : XML::CXmlElement();
}

// Writes the part into a new child, or reads it from the first child of the name and takes the
// child away.
template <typename P>
void ExchangePart(XML::CXmlElement element, const wchar_t* name, P& part, IXMLDDXObject::TMode mode)
{
    // P needs no common base, just a Fields method taking a visitor. That is how CDocumentInfo and
    // CUserPatterns, which are not CPart, go through here as well.
    if (mode == IXMLDDXObject::modeWrite) {
        CXmlWriter writer(element.AppendChild(name));
        part.Fields(writer);
        return;
    }
    // Without the child the whole part keeps its values. With it, the child is detached after
    // reading together with whatever the reader left in it.
    XML::CXmlElement child = ChildNamed(element, name);
    if (child.IsNull())
        return;
    CXmlReader reader(child);
    part.Fields(reader);
    child.DetachFromParent();
}

// A part of the options: an attribute word of the interface I and a change hook.
template <typename I>
class CPart : public I {
public:
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override
    {
        // Clearing comes before setting, so a bit given in both ends up set. With word 0110, clear
        // 0011 and set 0001, the clearing leaves 0100 and the result is 0101.
        word = (word & ~clear) | set;
        Changed();
    }
    void Changed()
    {
        // The hook is empty until an owner installs one, and calling an empty std::function
        // throws.
        if (onChange)
            onChange();
    }
    // Holds a single listener, the owner of the part. Assigning it again replaces the owner's hook
    // and cuts the chain of notifications; outside listeners belong to the notify sources instead.
    std::function<void()> onChange;
    // The derived parts call this before they visit their own values, so the attribute word comes
    // first in a part's archive form. Fields writes the members directly and does not call
    // Changed; whoever reads a part notifies afterwards.
    virtual void Fields(CFieldVisitor& visitor) { visitor.Word(L"attributes", word); }

protected:
    // There is no comparison with the old value: setting the same value again notifies too.
    template <typename T>
    void assign(T& field, const T& value)
    {
        field = value;
        Changed();
    }
    uint32_t word = 0;
};

// Defines a getter and setter pair over a member, with assign making the notification. PART_VALUE
// takes the new value by value, PART_REF by reference for larger types; both getters return a
// copy, so changing the result does not change the part.
#define PART_VALUE(Type, Get, Set, field) \
    Type Get() const override { return field; } \
    void Set(Type value) override { assign(field, value); }
#define PART_REF(Type, Get, Set, field) \
    Type Get() const override { return field; } \
    void Set(const Type& value) override { assign(field, value); }

const uint32_t DefaultHyperlinkColor = 0x0000FF;

// The paper size and margins of a part, in twips.
void PaperFields(CFieldVisitor& v, PObj::CSize& paperSize, PObj::CRect& margins)
{
        // The calls are in archive order, and both the RTF part and the PDF parts use them. The
        // bounds are the full range of int, so negative values such as the default margins of -1
        // are read back.
        v.Number(L"paperWidth", paperSize.cx, INT32_MIN, INT32_MAX);
        v.Number(L"paperHeight", paperSize.cy, INT32_MIN, INT32_MAX);
        v.Number(L"marginLeft", margins.left, INT32_MIN, INT32_MAX);
        v.Number(L"marginTop", margins.top, INT32_MIN, INT32_MAX);
        v.Number(L"marginRight", margins.right, INT32_MIN, INT32_MAX);
        v.Number(L"marginBottom", margins.bottom, INT32_MIN, INT32_MAX);
}

class CRTFExportOptions : public CPart<IRTFExportOptions> {
public:
    PART_VALUE(int, GetPageFormat, SetPageFormat, pageFormat)
    PART_REF(PObj::CSize, GetPaperSize, SetPaperSize, paperSize)
    PART_REF(PObj::CRect, GetMargins, SetMargins, margins)
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)
    PART_VALUE(uint32_t, GetHyperlinkColor, SetHyperlinkColor, hyperlinkColor)

    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        // The bounds have to follow the values of the page format: a new one above 3 would be
        // stored but refused on reading.
        v.Number(L"pageFormat", pageFormat, 0, 3);
        PaperFields(v, paperSize, margins);
        v.Pictures(pictures);
        v.Word(L"hyperlinkColor", hyperlinkColor);
    }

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

    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        v.Pictures(pictures);
    }

private:
    Engine::CExportFormatPictureOptions pictures;
};

// One body for the two interfaces, IPDFExportOptions and IPDFAExportOptions. CPart<I> is a
// dependent base here, so its members need "this->" to be found. The PART_ macros call assign
// without it and cannot be used in this template.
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
    PObj::CSize GetPaperSize() const override { return paperSize; }
    void SetPaperSize(const PObj::CSize& value) override { this->assign(paperSize, value); }
    PObj::CRect GetMargins() const override { return margins; }
    void SetMargins(const PObj::CRect& value) override { this->assign(margins, value); }

    void Fields(CFieldVisitor& v) override
    {
        CPart<I>::Fields(v);
        v.Number(L"mode", mode, 0, 3);
        v.Number(L"quality", quality, 0, 2);
        v.Number(L"outline", outline, 0, 1);
        v.Flag(L"security", security.Enabled);
        // The flag true marks the passwords as secret: they go through archives and copies but are
        // skipped in XML. After an XML read the part has the Enabled flag from the XML with the
        // passwords it held before.
        v.Text(L"openPassword", security.OpenPassword, true);
        v.Text(L"permissionPassword", security.PermissionPassword, true);
        v.Word(L"permissions", security.Permissions);
        v.Number(L"securityFurther", security.Further, INT32_MIN, INT32_MAX);
        v.Pictures(pictures);
        v.Word(L"hyperlinkColor", hyperlinkColor);
        PaperFields(v, paperSize, margins);
    }

private:
    int mode = Engine::PEM_TextUnderImage;
    int quality = 2;
    int outline = 1;
    CPDFSecurity security;
    Engine::CExportFormatPictureOptions pictures;
    uint32_t hyperlinkColor = DefaultHyperlinkColor;
    PObj::CSize paperSize{0, 0};
    PObj::CRect margins{-1, -1, -1, -1};
};

class CHTMLExportOptions : public CPart<IHTMLExportOptions> {
public:
    PART_VALUE(int, GetPageFormat, SetPageFormat, pageFormat)
    PART_VALUE(int, GetEncoding, SetEncoding, encoding)
    PART_VALUE(int, GetTableContext, SetTableContext, tableContext)
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)

    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        v.Number(L"pageFormat", pageFormat, 0, 2);
        v.Number(L"encoding", encoding, 0, 65535);
        v.Number(L"tableContext", tableContext, 0, 3);
        v.Pictures(pictures);
    }

private:
    int pageFormat = Engine::HPF_Formatted;
    int encoding = 65001;
    int tableContext = 3;
    Engine::CExportFormatPictureOptions pictures;
};

class CPPTExportOptions : public CPart<IPPTExportOptions> {
public:
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)

    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        v.Pictures(pictures);
    }

private:
    Engine::CExportFormatPictureOptions pictures;
};

class CTextExportOptions : public CPart<ITextExportOptions> {
public:
    PART_VALUE(int, GetEncoding, SetEncoding, encoding)

    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        v.Number(L"encoding", encoding, 0, 65535);
    }

private:
    int encoding = 65001;
};

class CCSVExportOptions : public CPart<ICSVExportOptions> {
public:
    PART_VALUE(int, GetEncoding, SetEncoding, encoding)
    PART_VALUE(char, GetSeparator, SetSeparator, separator)

    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        v.Number(L"encoding", encoding, 0, 65535);
        // The character travels as its number, so the default comma is 44 in the XML form. The
        // limits CHAR_MIN and CHAR_MAX follow the platform's char, signed or not, so any separator
        // that can be set can also be read back.
        v.Number(L"separator", separator, CHAR_MIN, CHAR_MAX);
    }

private:
    int encoding = 65001;
    char separator = ',';
};

// Authors and keywords are kept in vectors, while the interface passes PObj::CArray. Their getters
// and setters copy item by item instead of using the macros.
class CEbookExportOptions : public CPart<IEbookExportOptions> {
public:
    PART_REF(PObj::CUnicodeString, GetTitle, SetTitle, title)
    void GetAuthors(PObj::CArray<Engine::CEbookAuthorInfo>& out) const override
    {
        // The caller's array is emptied first, so the result replaces what it held.
        out.DeleteAll();
        for (const Engine::CEbookAuthorInfo& a : authors)
            out.Add(a);
    }
    void SetAuthors(const PObj::CArray<Engine::CEbookAuthorInfo>& in) override
    {
        // The list is rebuilt in full and then reported once, not once for each author.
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
    PART_REF(Engine::CExportFormatPictureOptions, GetPictureOptions, SetPictureOptions, pictures)

    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        v.Text(L"title", title, false);
        v.Text(L"annotation", annotation, false);
        // Four names an author: first, middle, last, single.
        std::vector<PObj::CUnicodeString> names;
        // The same lines serve both directions. The names are laid out flat, four to an author:
        // two authors make eight texts, and the second one starts at index 4. A writer leaves the
        // list alone, so the authors are rebuilt as they were; a reader replaces it.
        for (const Engine::CEbookAuthorInfo& a : authors)
            names.insert(names.end(), {a.FirstName, a.MiddleName, a.LastName, a.SingleName});
        v.Texts(L"authorName", names);
        // The loop below takes four names at a time and would run past the end otherwise: six
        // names leave a remainder of 2 and are refused. An empty list passes and gives no authors.
        if (names.size() % 4 != 0)
            XmlDataExchangeDetail::ReportBadValue(L"authorName", PObj::UnicodeStr(static_cast<int>(names.size())));
        authors.clear();
        for (size_t i = 0; i < names.size(); i += 4)
            authors.push_back(Engine::CEbookAuthorInfo{names[i], names[i + 1], names[i + 2], names[i + 3]});
        v.Texts(L"keyword", keywords);
        v.Number(L"fontFormatting", fontFormatting, 0, 1);
        v.Flag(L"preserveFonts", preserveFonts);
        v.Flag(L"embedFonts", embedFonts);
        // Archives before version 2 hold no picture options: the books keep the default ones.
        if (v.Version() >= 2)
            v.Pictures(pictures);
    }

private:
    PObj::CUnicodeString title, annotation;
    std::vector<Engine::CEbookAuthorInfo> authors;
    std::vector<PObj::CUnicodeString> keywords;
    int fontFormatting = Engine::BFFM_Formatted;
    bool preserveFonts = true;
    bool embedFonts = false;
    Engine::CExportFormatPictureOptions pictures;
};

}  // namespace

// Owns the parts for the export formats and joins their change hooks into one. It is a registered
// class of its own, with its own archive version, and also serves as a part of CBatchOptions.
class CExportOptions : public IExportOptions, public IXMLDDXObject {
public:
    CExportOptions()
    {
        // The list holds the addresses of the parts' hooks, so the same lambda can be assigned to
        // each. The parts exist already, as their member initialisers run before this body. A new
        // part has to be added both here and in ForParts, or its changes go unheard.
        for (auto* part : std::initializer_list<std::function<void()>*>{
                 &rtf->onChange, &xl->onChange, &pdf->onChange, &pdfa->onChange, &html->onChange, &ppt->onChange,
                 &text->onChange, &csv->onChange, &ebook->onChange})
            *part = [this] {
                // The hook is looked up at the time of the call, so the owner may install it after
                // construction.
                if (onChange)
                    onChange();
            };
    }
    // These getters hand out the parts themselves. The parts are not replaced during the object's
    // life, since reading changes their content, so a pointer to one stays valid after a load.
    IRTFExportOptions* RTFExportOptions() const override { return rtf; }
    IXLExportOptions* XLExportOptions() const override { return xl; }
    IPDFExportOptions* PDFExportOptions() const override { return pdf; }
    IPDFAExportOptions* PDFAExportOptions() const override { return pdfa; }
    IHTMLExportOptions* HTMLExportOptions() const override { return html; }
    IPPTExportOptions* PPTExportOptions() const override { return ppt; }
    ITextExportOptions* TextExportOptions() const override { return text; }
    ICSVExportOptions* CSVExportOptions() const override { return csv; }
    IEbookExportOptions* EbookExportOptions() const override { return ebook; }

    // The parts have different types, so the callable must be generic. The names are the XML child
    // names and the order is the archive order: moving a line makes existing archives unreadable.
    template <typename F>
    void ForParts(F&& f)
    {
        f(L"RTF", *rtf);
        f(L"XL", *xl);
        f(L"PDF", *pdf);
        f(L"PDFA", *pdfa);
        f(L"HTML", *html);
        f(L"PPT", *ppt);
        f(L"Text", *text);
        f(L"CSV", *csv);
        f(L"Ebook", *ebook);
    }
    // The parts as children of the element (the system's "ExportSettings").
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, TMode mode) override
    {
        if (!element) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        ForParts([&](const wchar_t* name, auto& part) { ExchangePart(XML::CXmlElement(element), name, part, mode); });
        // The parts' Fields methods do not notify, so one call after the last part reports the
        // whole read. Writing changes nothing and stays silent.
        if (mode == modeRead && onChange)
            onChange();
    }
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsStoring()) {
            store(archive);
            return;
        }
        // The fresh object takes the read and the possible failure; this one changes only after
        // the archive was read to its end. An archive of version 1 leaves the fresh books with
        // default picture options, and Transfer then copies those defaults over the ones held
        // here.
        CExportOptions fresh;
        fresh.load(archive);
        Transfer(fresh, *this);
        if (onChange)
            onChange();
    }
    void store(PObj::CArchive& archive)
    {
        archive.SerializeVersion(ExportOptionsArchiveVersion);
        // The writer keeps the highest version, so the values added in version 2 are written.
        CArchiveWriter writer(archive);
        ForParts([&](const wchar_t*, auto& part) { part.Fields(writer); });
    }
    void load(PObj::CArchive& archive)
    {
        // When loading, the call gives the version found in the archive. It has to reach the
        // reader before the parts are visited, because the e-book part decides by it whether
        // picture options follow; a wrong answer there would shift the values read after it.
        const int version = archive.SerializeVersion(ExportOptionsArchiveVersion);
        CArchiveReader reader(archive);
        reader.SetVersion(version);
        ForParts([&](const wchar_t*, auto& part) { part.Fields(reader); });
    }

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

// Besides being a part, this is a notify source with its own sinks. Changed does not reach those
// sinks by itself: the hook that CBatchOptions installs sends the notification.
class COCROptions : public CPart<IOCROptions>, public CGenericNotifySourceImpl {
public:
    COCROptions()
    {
        PObj::CPtr<IBatchRecognitionLanguage> made =
            PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
        language = made;
    }
    // Gives the part's own language object, not a copy.
    PObj::CPtr<IBatchRecognitionLanguage> GetRecognitionLanguage() const override { return language; }
    void SetRecognitionLanguage(const IBatchRecognitionLanguage* value) override
    {
        if (!value) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // The content is copied into the existing object, so pointers obtained earlier from
        // GetRecognitionLanguage go on showing the current language.
        PObj::CopyObject(value, language.Ptr());
        Changed();
    }
    PART_VALUE(int, GetTrainingMode, SetTrainingMode, trainingMode)
    PART_REF(PObj::CUnicodeString, GetUserPatternName, SetUserPatternName, userPatternName)
    void Fields(CFieldVisitor& v) override
    {
        CPart::Fields(v);
        v.Number(L"trainingMode", trainingMode, 0, 2);
        v.Text(L"userPatternName", userPatternName, false);
        // The language has no members to visit here, so its word and names go through locals and
        // are set again afterwards. This happens when writing too, where the locals come back
        // unchanged.
        uint32_t languageWord = language->GetAttribute();
        v.Word(L"languageAttribute", languageWord);
        PObj::CArray<PObj::CUnicodeString> names;
        language->GetNames(names);
        std::vector<PObj::CUnicodeString> list = VectorOf(names);
        v.Texts(L"language", list);
        FillArray(names, list);
        language->SetNames(names);
        language->SetAttribute(0, languageWord);
    }

private:
    PObj::CPtr<IBatchRecognitionLanguage> language;
    int trainingMode = Engine::TM_None;
    PObj::CUnicodeString userPatternName;
};

// Has no values beyond the attribute word. Being a notify source, it has sinks of its own; the
// synthesis part below is not one, so its changes are heard through the options' sinks alone.
class CImagePreprocessOptions : public CPart<IImagePreprocessOptions>, public CGenericNotifySourceImpl {};
class CSynthesisParams : public CPart<ISynthesisParams> {};

// Not a CPart, as it has no attribute word; it has its own hook and a Fields method that is not
// virtual. The visitor code reaches it through templates or by its exact type.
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
    void Fields(CFieldVisitor& v)
    {
        // Indexed by the field's number. A field added to the enumeration needs its name at the
        // same place: a missing entry would be a null pointer and not a compile error. The order
        // is also the order in the archive.
        static const wchar_t* const names[DI_FieldsCount] = {L"title", L"author", L"subject", L"keywords", L"comments",
                                                              L"company"};
        for (int i = 0; i < DI_FieldsCount; i++)
            v.Text(names[i], fields[i], false);
        v.Number(L"date", date, INT64_MIN, INT64_MAX);
    }

private:
    void changed()
    {
        if (onChange)
            onChange();
    }
    PObj::CUnicodeString fields[DI_FieldsCount];
    int64_t date = 0;
};

// A list of unique names in the order they were added. Patterns can be added but not removed one
// by one, so an index stays good until the list is read anew.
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
        // Add relies on -1 for an unknown name.
        return -1;
    }
    int Add(const PObj::CUnicodeString& name) override
    {
        // A known name gives its present index and no notification. With "a" and "b" in the list,
        // adding "a" returns 0 and changes nothing, while adding "c" returns 2 and notifies.
        int index = GetIndex(name);
        if (index != -1)
            return index;
        names.push_back(name);
        if (onChange)
            onChange();
        return GetCount() - 1;
    }
    std::function<void()> onChange;
    void Fields(CFieldVisitor& v)
    {
        v.Texts(L"pattern", names);
        // Names are unique: a repeated one is dropped.
        std::vector<PObj::CUnicodeString> unique;
        // The first of equal names stays and the order is kept: a, b, a, c becomes a, b, c, so c
        // moves from index 3 to 2. When writing, the names are unique already and the list stays
        // the same.
        for (const PObj::CUnicodeString& name : names)
            if (std::find(unique.begin(), unique.end(), name) == unique.end())
                unique.push_back(name);
        names.swap(unique);
    }

private:
    std::vector<PObj::CUnicodeString> names;
};

}  // namespace

// Joins the parts, the export options and the language database, and is the one source that hears
// of changes in each of them. Part hooks call it directly; the database reaches it as a sink
// through NotifyAfterChange.
class CBatchOptions : public IBatchOptions, public CGenericNotifySourceImpl, public IGenericNotifySink,
                      public IXMLDDXObject {
public:
    CBatchOptions()
    {
        auto notifyAll = [this] { SendGenericAfterChangeNotify(); };
        // This part has sinks of its own, and they are told before the options' sinks. The reading
        // methods below notify in the same order.
        ocr->onChange = [this] {
            ocr->SendGenericAfterChangeNotify();
            SendGenericAfterChangeNotify();
        };
        preprocess->onChange = [this] {
            preprocess->SendGenericAfterChangeNotify();
            SendGenericAfterChangeNotify();
        };
        // These parts have no sinks of their own, so their changes go straight to the options'
        // sinks.
        exportOptions->onChange = notifyAll;
        synthesis->onChange = notifyAll;
        documentInfo->onChange = notifyAll;
        userPatterns->onChange = notifyAll;
        // Last, so that the database's own sinks hear of a change before the options' sinks.
        database->GenericAdvise(this, INT32_MIN);
    }
    // The database may still be held by someone else after the options are gone, and it would then
    // notify a destroyed sink.
    ~CBatchOptions() override { database->GenericUnadvise(this); }

    IOCROptions* OCROptions() const override { return ocr; }
    IImagePreprocessOptions* ImagePreprocessOptions() const override { return preprocess; }
    // The same object as OCROptions: page analysis and recognition share one attribute word, and a
    // change through either interface is seen through the other.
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
        // Given its own database, the method has nothing to copy but still notifies, so a caller
        // that edited the object in place can report it this way. The cast compares both pointers
        // as the same base type.
        if (given == static_cast<const ILanguageDatabase*>(database.Ptr())) {
            database->SendGenericAfterChangeNotify();
            return;
        }
        PObj::CopyObject(given, database.Ptr());
    }

    // The source is not looked at: the database is what this object subscribes to.
    void NotifyAfterChange(PObj::IObject* source) override { SendGenericAfterChangeNotify(); }

    // Children "OCROptions", "ImagePreprocessOptions", "SynthesisParams", "DocumentInfo",
    // "UserPatterns" and "ExportSettings"; the language database's user languages travel in the
    // archive form only.
    void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, TMode mode) override
    {
        if (!element) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        XML::CXmlElement root(element);
        ExchangePart(root, L"OCROptions", *ocr, mode);
        ExchangePart(root, L"ImagePreprocessOptions", *preprocess, mode);
        ExchangePart(root, L"SynthesisParams", *synthesis, mode);
        ExchangePart(root, L"DocumentInfo", *documentInfo, mode);
        ExchangePart(root, L"UserPatterns", *userPatterns, mode);
        if (mode == modeWrite) {
            // The export options have parts of their own, so they get an element and call their
            // own exchange in place of ExchangePart.
            exportOptions->DoDataExchage(root.AppendChild(L"ExportSettings").GetInterfacePtr(), mode);
        } else {
            XML::CXmlElement settings = ChildNamed(root, L"ExportSettings");
            if (!settings.IsNull()) {
                exportOptions->DoDataExchage(settings.GetInterfacePtr(), mode);
                // ExchangePart detaches the children it reads, so an element left empty was fully
                // used and goes. If something remains, the element stays with it.
                if (!settings.GetChildrenCount() && !settings.GetAttributesCount())
                    settings.DetachFromParent();
            }
            // Reading wrote the members without calling the hooks, so the sinks are told here, the
            // parts' before the options'. The export options have already reported their own read,
            // so a sink of the options can be called more than once for one exchange.
            ocr->SendGenericAfterChangeNotify();
            preprocess->SendGenericAfterChangeNotify();
            SendGenericAfterChangeNotify();
        }
    }
    void Serialize(PObj::CArchive& archive) override
    {
        if (archive.IsStoring()) {
            store(archive);
            return;
        }
        // A complete second options object takes the read, with its own parts and database; an
        // archive that fails midway ends with that object and leaves this one as it was.
        PObj::CPtr<CBatchOptions> fresh(new CBatchOptions);
        fresh->load(archive);
        Transfer(*fresh, *this);
        // Sent after Transfer, when the parts and the database are consistent again and a sink may
        // read any of them.
        ocr->SendGenericAfterChangeNotify();
        preprocess->SendGenericAfterChangeNotify();
        SendGenericAfterChangeNotify();
    }
    void store(PObj::CArchive& archive)
    {
        // The layout is the version, the simple parts, the export options with a version of their
        // own, then the database. load repeats these steps in the same order, and a step added to
        // one belongs in the other.
        archive.SerializeVersion(OptionsArchiveVersion);
        CArchiveWriter writer(archive);
        fields(writer);
        exportOptions->store(archive);
        database->Serialize(archive);
    }
    void load(PObj::CArchive& archive)
    {
        // The version returned is not needed, as no part read here depends on it; the reader keeps
        // its default. The export options read their own version and use a separate reader.
        archive.SerializeVersion(OptionsArchiveVersion);
        CArchiveReader reader(archive);
        fields(reader);
        exportOptions->load(archive);
        database->Serialize(archive);
    }

private:
    // The order is part of the archive format. The XML form lists the same parts by name in
    // DoDataExchage, so a new part has to be added in both places.
    void fields(CFieldVisitor& v)
    {
        ocr->Fields(v);
        preprocess->Fields(v);
        synthesis->Fields(v);
        documentInfo->Fields(v);
        userPatterns->Fields(v);
    }

    // Created by initialisers, so the constructor body can install hooks on them at once. The
    // pointers are not reassigned later; loads and copies replace the content of the objects.
    PObj::CPtr<COCROptions> ocr{new COCROptions};
    PObj::CPtr<CImagePreprocessOptions> preprocess{new CImagePreprocessOptions};
    PObj::CPtr<CExportOptions> exportOptions{new CExportOptions};
    PObj::CPtr<CSynthesisParams> synthesis{new CSynthesisParams};
    PObj::CPtr<CDocumentInfo> documentInfo{new CDocumentInfo};
    PObj::CPtr<CUserPatterns> userPatterns{new CUserPatterns};
    PObj::CPtr<CLanguageDatabase> database{new CLanguageDatabase};
};

namespace {
// Static objects that register the two classes under their interface names while the module's
// statics are constructed.
PObj::CClassRegistrar<CBatchOptions> optionsRegistrar(L"Engine::IBatchOptions");
PObj::CClassRegistrar<CExportOptions> exportOptionsRegistrar(L"Engine::IExportOptions");
}  // namespace

}  // namespace EngineImpl
