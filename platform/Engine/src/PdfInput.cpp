// PDF files as page images, through Poppler.
#include "PdfInput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <leptonica/allheaders.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page.h>
// qpdf's smart pointers are the standard ones.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFWriter.hh>

#include "ImageOperations.h"

namespace EngineImpl {

namespace {

// Poppler's complaints about damaged files are reported by the callers, not on the standard error.
void Quiet(const std::string&, void*) {}
const bool quietPoppler = [] {
    poppler::set_debug_error_function(Quiet, nullptr);
    return true;
}();

// A password as UTF-8 bytes that are wiped when it goes.
class CSecretBytes {
public:
    explicit CSecretBytes(const PObj::CUnicodeString& text)
    {
        PObj::CString utf8 = text.CreateString(PObj::CP_UTF8);
        bytes.assign(utf8.Ptr(), static_cast<size_t>(utf8.Length()));
    }
    ~CSecretBytes()
    {
        volatile char* p = bytes.data();
        for (size_t i = 0; i < bytes.size(); i++)
            p[i] = 0;
    }
    CSecretBytes(const CSecretBytes&) = delete;
    CSecretBytes& operator=(const CSecretBytes&) = delete;
    const std::string& Get() const { return bytes; }

private:
    std::string bytes;
};

}  // namespace

bool CPdfInput::IsPdf(const CBytes& bytes)
{
    return bytes.size() >= 5 && std::memcmp(bytes.data(), "%PDF-", 5) == 0;
}

CPdfInput::CPdfInput(CBytes given, const PObj::CUnicodeString& name) : bytes(std::move(given)), name(name)
{
    (void)quietPoppler;
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    document.reset(poppler::document::load_from_raw_data(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<int>(bytes.size())));
    if (!document)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    if (!document->is_locked())
        renderer = std::make_unique<CPdfPageRenderer>(bytes, std::string());
}

CPdfInput::~CPdfInput() = default;

bool CPdfInput::IsLocked() const
{
    return document->is_locked();
}

bool CPdfInput::Unlock(const PObj::CUnicodeString& password)
{
    CSecretBytes secret(password);
    if (document->unlock(secret.Get(), secret.Get()))
        return false;
    renderer = std::make_unique<CPdfPageRenderer>(bytes, secret.Get());
    return true;
}

int CPdfInput::PageCount() const
{
    if (IsLocked()) {  // Poppler must not be asked for pages of a locked file
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return document->pages();
}

namespace {

// The page's size in pixels at the resolution, as it is rendered (turned pages turned); false when
// it is not within the pixel limit.
bool SizeOf(poppler::page& page, int resolution, int64_t& width, int64_t& height)
{
    const poppler::rectf box = page.page_rect();
    double w = std::ceil(box.width() * resolution / 72.0), h = std::ceil(box.height() * resolution / 72.0);
    if (page.orientation() == poppler::page::landscape || page.orientation() == poppler::page::seascape)
        std::swap(w, h);
    if (!(w >= 1 && h >= 1))
        return false;
    width = static_cast<int64_t>(std::min(w, 1e9));
    height = static_cast<int64_t>(std::min(h, 1e9));
    return IsImageSizeAllowed(width, height);
}

}  // namespace

bool CPdfInput::PageSize(int index, int resolution, int64_t& width, int64_t& height) const
{
    if (index < 0 || index >= PageCount())
        return false;
    std::unique_ptr<poppler::page> page(document->create_page(index));
    return page && SizeOf(*page, resolution, width, height);
}

namespace {

// Whether a colour space is a grey one: DeviceGray, CalGray or its abbreviation, by name or as an
// array, looked up in the resources when it is a resource's name.
bool IsGreySpace(QPDFObjectHandle space, QPDFObjectHandle resources)
{
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/DeviceGray" || name == "/G" || name == "/CalGray")
            return true;
        QPDFObjectHandle spaces = resources.isDictionary() ? resources.getKey("/ColorSpace") : QPDFObjectHandle();
        if (!spaces.isDictionary() || !spaces.hasKey(name))
            return false;
        space = spaces.getKey(name);
        if (space.isName())
            return space.getName() == "/DeviceGray" || space.getName() == "/CalGray";
    }
    return space.isArray() && space.getArrayNItems() >= 1 && space.getArrayItem(0).isName() &&
           space.getArrayItem(0).getName() == "/CalGray";
}

// What the look at one page's content may hold and spend, forms included: the content's bytes
// (decoded), its tokens (some ten MB of content, looked at in about a second), a token's length and
// the operands before one operator (an operator takes a handful; a colour of many components some
// dozens). A page past any of them counts as colour, and so does one whose look is stopped.
struct CContentBudget {
    static constexpr size_t MaxOperands = 64;
    static constexpr size_t MaxTokenBytes = 1 << 20;
    size_t Bytes = size_t(64) << 20;
    size_t Tokens = 2000000;
    const std::atomic<bool>* Stop = nullptr;
};

// The decoded bytes of a content stream, within the budget's bytes (past them it throws).
class CBoundedContent : public Pipeline {
public:
    CBoundedContent(std::string& text, CContentBudget& budget) : Pipeline("page content", nullptr), text(text), budget(budget)
    {
    }
    void write(unsigned char const* data, size_t length) override
    {
        if (length > budget.Bytes)
            throw std::length_error("the page's content is too large to look at");
        budget.Bytes -= length;
        text.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}

private:
    std::string& text;
    CContentBudget& budget;
};

// Whether a page's content (or a form's) can mark nothing but greys, looked at token by token:
// colours set by grey operators or with equal parts, grey images and masks, forms of the same.
// Anything it does not know (shadings, patterns, colour spaces other than grey, Type 3 fonts,
// transfer functions) counts as colour. The operands are kept as the few facts the look needs, an
// array or dictionary as one operand of no value, so that no object is made of what the content
// holds.
class CGreyContent {
public:
    // The forms looked at, each with the resources it was drawn with, and whether it is grey; a form
    // still being looked at counts as colour, so one that draws itself ends the look.
    using CForms = std::map<std::pair<QPDFObjGen, QPDFObjGen>, bool>;

    static bool Check(QPDFObjectHandle contents, QPDFObjectHandle resources, int depth, CForms& forms,
                      CContentBudget& budget)
    {
        if (depth > 8 || !FontsAreGrey(resources))
            return false;
        std::string text;
        CBoundedContent pipeline(text, budget);
        std::vector<QPDFObjectHandle> streams;
        if (contents.isArray())
            streams = contents.getArrayAsVector();
        else if (contents.isStream())
            streams.push_back(contents);
        else if (!contents.isNull())
            return false;
        for (QPDFObjectHandle& stream : streams) {
            if (!stream.isStream() || !stream.pipeStreamData(&pipeline, 0, qpdf_dl_all, true))
                return false;
            text += '\n';  // the streams of a page are one content, parted by white space
        }
        CGreyContent content(resources, depth, forms, budget);
        return content.look(text);
    }

private:
    struct COperand {
        enum { Number, Name, True, Other } Kind = Other;
        double Value = 0;
        std::string Text;  // a name's, with its slash
    };

    CGreyContent(QPDFObjectHandle resources, int depth, CForms& forms, CContentBudget& budget)
        : resources(resources), depth(depth), forms(forms), budget(budget)
    {
    }

    bool look(std::string& text)
    {
        Buffer buffer(reinterpret_cast<unsigned char*>(text.data()), text.size());
        auto input = std::make_shared<BufferInputSource>("page content", &buffer);
        QPDFTokenizer tokenizer;
        tokenizer.allowEOF();
        int nesting = 0;  // arrays and dictionaries open
        for (;;) {
            if (budget.Tokens == 0 || (budget.Tokens % 4096 == 0 && budget.Stop && budget.Stop->load()))
                return false;
            budget.Tokens--;
            const QPDFTokenizer::Token token =
                tokenizer.readToken(input, "page content", true, CContentBudget::MaxTokenBytes);
            const QPDFTokenizer::token_type_e type = token.getType();
            if (type == QPDFTokenizer::tt_eof)
                return nesting == 0;
            if (type == QPDFTokenizer::tt_bad || type == QPDFTokenizer::tt_brace_open ||
                type == QPDFTokenizer::tt_brace_close)
                return false;
            if (type == QPDFTokenizer::tt_array_open || type == QPDFTokenizer::tt_dict_open) {
                if (++nesting > 32)
                    return false;
                continue;
            }
            if (type == QPDFTokenizer::tt_array_close || type == QPDFTokenizer::tt_dict_close) {
                if (nesting == 0)
                    return false;
                if (--nesting == 0 && !push(COperand()))
                    return false;
                continue;
            }
            if (nesting > 0)
                continue;  // inside an array or dictionary: nothing the look needs
            COperand operand;
            switch (type) {
            case QPDFTokenizer::tt_integer:
            case QPDFTokenizer::tt_real:
                operand.Kind = COperand::Number;
                operand.Value = std::strtod(token.getValue().c_str(), nullptr);
                break;
            case QPDFTokenizer::tt_name:
                operand.Kind = COperand::Name;
                operand.Text = token.getValue();
                break;
            case QPDFTokenizer::tt_bool:
                operand.Kind = token.getValue() == "true" ? COperand::True : COperand::Other;
                break;
            case QPDFTokenizer::tt_word:
                if (!handleOperator(token.getValue(), *input, tokenizer))
                    return false;
                continue;
            default:  // strings, null
                break;
            }
            if (!push(std::move(operand)))
                return false;
        }
    }

    bool push(COperand operand)
    {
        if (operands.size() >= CContentBudget::MaxOperands)
            return false;
        operands.push_back(std::move(operand));
        return true;
    }

    // False where the operator may mark a colour, or the inline image it begins cannot be read.
    bool handleOperator(const std::string& op, InputSource& input, QPDFTokenizer& tokenizer)
    {
        bool grey = true;
        if (op == "rg" || op == "RG")
            grey = Equal(3, {});
        else if (op == "k" || op == "K")
            grey = Equal(4, {0, 1, 2});
        else if (op == "cs" || op == "CS")
            grey = operands.size() == 1 && operands[0].Kind == COperand::Name &&
                   IsGreySpace(QPDFObjectHandle::newName(operands[0].Text), resources);
        else if (op == "sh")
            grey = false;
        else if (op == "gs")
            grey = StateIsGrey();
        else if (op == "Do")
            grey = XObjectIsGrey();
        else if (op == "ID")
            grey = InlineImageIsGrey() && SkipInlineImage(input, tokenizer);
        // g, G, sc, scn, SC and SCN set a colour in the space chosen, which is grey here (a
        // pattern's name is not a grey space, so scn with one never comes this far).
        operands.clear();
        return grey;
    }

    // The image's data after ID, up to its EI.
    static bool SkipInlineImage(InputSource& input, QPDFTokenizer& tokenizer)
    {
        char space = 0;
        input.read(&space, 1);  // the white space after ID
        std::shared_ptr<InputSource> source(&input, [](InputSource*) {});
        tokenizer.expectInlineImage(source);
        return tokenizer.readToken(source, "inline image", true).getType() == QPDFTokenizer::tt_inline_image;
    }

    // Whether the operands are the count of numbers, the ones at the places given all equal (none
    // given: all of them), the others 0.
    bool Equal(size_t count, std::vector<size_t> zeros) const
    {
        if (operands.size() != count)
            return false;
        for (const COperand& operand : operands)
            if (operand.Kind != COperand::Number)
                return false;
        if (zeros.empty())
            return operands[0].Value == operands[1].Value && operands[1].Value == operands[2].Value;
        for (size_t place : zeros)
            if (operands[place].Value != 0)
                return false;
        return true;
    }
    static bool FontsAreGrey(QPDFObjectHandle resources)
    {
        QPDFObjectHandle fonts = resources.isDictionary() ? resources.getKey("/Font") : QPDFObjectHandle();
        if (!fonts.isDictionary())
            return true;
        for (const std::string& key : fonts.getKeys()) {
            QPDFObjectHandle font = fonts.getKey(key);
            if (font.isDictionary() && font.getKey("/Subtype").isName() && font.getKey("/Subtype").getName() == "/Type3")
                return false;  // its glyphs may paint in colours of their own
        }
        return true;
    }
    QPDFObjectHandle Named(const char* kind)
    {
        if (operands.size() != 1 || operands[0].Kind != COperand::Name || !resources.isDictionary())
            return QPDFObjectHandle();
        QPDFObjectHandle dictionary = resources.getKey(kind);
        return dictionary.isDictionary() ? dictionary.getKey(operands[0].Text) : QPDFObjectHandle();
    }
    bool StateIsGrey()
    {
        QPDFObjectHandle state = Named("/ExtGState");
        if (!state.isDictionary())
            return false;
        for (const char* key : {"/TR", "/TR2"})
            if (state.hasKey(key) && !(state.getKey(key).isName() && state.getKey(key).getName() == "/Identity"))
                return false;
        return true;
    }
    bool XObjectIsGrey()
    {
        QPDFObjectHandle object = Named("/XObject");
        if (!object.isStream())
            return false;
        QPDFObjectHandle dictionary = object.getDict();
        QPDFObjectHandle subtype = dictionary.getKey("/Subtype");
        if (!subtype.isName())
            return false;
        if (subtype.getName() == "/Image") {
            QPDFObjectHandle mask = dictionary.getKey("/ImageMask");
            if (mask.isBool() && mask.getBoolValue())
                return true;  // painted in the fill colour
            return IsGreySpace(dictionary.getKey("/ColorSpace"), QPDFObjectHandle());
        }
        if (subtype.getName() != "/Form")
            return false;
        QPDFObjectHandle own = dictionary.getKey("/Resources");
        QPDFObjectHandle drawnWith = own.isDictionary() ? own : resources;
        // Each form is looked at once however often it is drawn.
        const auto key = std::make_pair(object.getObjGen(), drawnWith.getObjGen());
        const auto known = forms.find(key);
        if (known != forms.end())
            return known->second;
        forms[key] = false;
        const bool formIsGrey = Check(object, drawnWith, depth + 1, forms, budget);
        forms[key] = formIsGrey;
        return formIsGrey;
    }
    // The operands before ID are the inline image's keys and values: a mask is painted in the fill
    // colour, an image in its colour space (an array of one counts as colour).
    bool InlineImageIsGrey() const
    {
        const COperand* space = nullptr;
        for (size_t i = 0; i + 1 < operands.size(); i += 2) {
            const std::string& key = operands[i].Text;
            if (operands[i].Kind != COperand::Name)
                continue;
            if ((key == "/IM" || key == "/ImageMask") && operands[i + 1].Kind == COperand::True)
                return true;
            if (key == "/CS" || key == "/ColorSpace")
                space = &operands[i + 1];
        }
        return space && space->Kind == COperand::Name && IsGreySpace(QPDFObjectHandle::newName(space->Text), resources);
    }

    QPDFObjectHandle resources;
    int depth;
    CForms& forms;
    CContentBudget& budget;
    std::vector<COperand> operands;
};

}  // namespace

std::unique_ptr<QPDFPageObjectHelper> CPdfInput::PlainPage(int index) const
{
    if (document->is_encrypted())
        return nullptr;
    std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Source()).getAllPages();
    if (index < 0 || static_cast<size_t>(index) >= pages.size())
        return nullptr;
    return std::make_unique<QPDFPageObjectHelper>(pages[static_cast<size_t>(index)]);
}

bool CPdfInput::PageHasGreysOnly(int index, const std::atomic<bool>* stop) const
{
    try {
        std::unique_ptr<QPDFPageObjectHelper> plain = PlainPage(index);
        if (!plain)
            return false;
        QPDFPageObjectHelper& page = *plain;
        QPDFObjectHandle annotations = page.getObjectHandle().getKey("/Annots");
        if (annotations.isArray() && annotations.getArrayNItems() > 0)
            return false;  // their appearances are drawn too
        CGreyContent::CForms forms;
        CContentBudget budget;
        budget.Stop = stop;
        return CGreyContent::Check(page.getObjectHandle().getKey("/Contents"), page.getAttribute("/Resources", false), 0,
                                   forms, budget);
    } catch (std::exception&) {
        return false;
    }
}

QPDF& CPdfInput::Source() const
{
    if (!source) {
        auto read = std::make_unique<QPDF>();
        read->setSuppressWarnings(true);
        read->processMemoryFile("page.pdf", reinterpret_cast<const char*>(bytes.data()), bytes.size());
        source = std::move(read);
    }
    return *source;
}

namespace {

// 8-bit pixels of the rows, each byte the grey of a pixel (the bytes taken as each pixel's
// lowest byte, of a stride of one or four bytes a pixel), or none when no memory is left.
CPixelsPtr GreyOfRows(const char* rows, int width, int height, int bytesPerRow, int stride = 1)
{
    Pix* pix = pixCreateNoInit(width, height, 8);
    if (!pix)
        return CPixelsPtr();
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const unsigned char*>(rows + static_cast<ptrdiff_t>(y) * bytesPerRow);
        l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        auto at = [&](int x) { return static_cast<l_uint32>(row[static_cast<ptrdiff_t>(x) * stride]); };
        // Four pixels a word, the first the highest byte; the bytes past the width are zero.
        int x = 0;
        for (; x + 4 <= width; x += 4)
            line[x / 4] = at(x) << 24 | at(x + 1) << 16 | at(x + 2) << 8 | at(x + 3);
        if (x < width) {
            l_uint32 last = 0;
            for (int k = 0; x + k < width; k++)
                last |= at(x + k) << (24 - 8 * k);
            line[x / 4] = last;
        }
    }
    return std::make_shared<CPixels>(pix);
}

// The 8-bit grey pixels of opaque ARGB rows whose red, green and blue are equal everywhere, or
// none (at the first pixel of colour).
CPixelsPtr GreyOfNeutralArgb(const char* rows, int width, int height, int bytesPerRow)
{
    auto mixed = [](uint32_t p) { return (p ^ (p >> 8)) & 0x0000FFFFu; };
    for (int y = 0; y < height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(y) * bytesPerRow);
        uint32_t colours = 0;
        for (int x = 0; x < width; x++)
            colours |= mixed(row[x]);
        if (colours)
            return CPixelsPtr();
    }
    // Blue is the lowest byte of each pixel's word.
    return GreyOfRows(rows, width, height, bytesPerRow, 4);
}

}  // namespace

CPixelsPtr CPdfInput::RenderPage(int index, int resolution, const CRenderBounds& bounds) const
{
    if (index < 0 || index >= PageCount()) {
        POBJ_INTERNAL_ERROR();
        return CPixelsPtr();
    }
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page)
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    int64_t width = 0, height = 0;
    if (!SizeOf(*page, resolution, width, height))
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
    // A page that can only mark greys is rendered grey, a third quicker.
    const bool greyOnly = PageHasGreysOnly(index, bounds.Stop);
    CRenderedRows image;
    const TRenderResult result =
        renderer ? renderer->Render(index, resolution, greyOnly, bounds, image) : RR_Failed;
    const PObj::CUnicodeString number = PObj::CUnicodeString::Formatted(L"%d", index + 1);
    if (result == RR_TooSlow)
        PObj::GenerateCheck(ERR_EN_PAGE_TOO_SLOW, name, number);
    if (result == RR_Stopped)
        PObj::GenerateCheck(ERR_EN_PAGE_RENDER_STOPPED, name, number);
    if (result != RR_Done || !IsImageSizeAllowed(image.Width, image.Height))
        PObj::GenerateCheck(ERR_EN_BAD_IMAGE_FILE, name);
    if (greyOnly) {
        CPixelsPtr grey = GreyOfRows(reinterpret_cast<const char*>(image.Rows), image.Width, image.Height, image.BytesPerRow);
        if (!grey)
            PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
        pixSetResolution(grey->Get(), resolution, resolution);
        return grey;
    }
    const char* rows = reinterpret_cast<const char*>(image.Rows);
    // A page of greys alone (a scan, black text) becomes 8-bit grey pixels: nothing is lost, and
    // its file, its reading and its exports take a third of the bytes.
    if (CPixelsPtr grey = GreyOfNeutralArgb(rows, image.Width, image.Height, image.BytesPerRow)) {
        pixSetResolution(grey->Get(), resolution, resolution);
        return grey;
    }
    Pix* pix = pixCreate(image.Width, image.Height, 32);
    if (!pix)
        PObj::GenerateCheck(ERR_EN_IMAGE_TOO_LARGE, name);
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    for (int y = 0; y < image.Height; y++) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + static_cast<ptrdiff_t>(y) * image.BytesPerRow);
        l_uint32* line = data + static_cast<ptrdiff_t>(y) * wpl;
        // Premultiplied on white paper, so opaque: red, green and blue move up a byte to Leptonica's
        // places (as composeRGBPixel puts them), the alpha byte left 0.
        for (int x = 0; x < image.Width; x++)
            line[x] = row[x] << 8;
    }
    pixSetResolution(pix, resolution, resolution);
    return std::make_shared<CPixels>(pix);
}

namespace {

// A character a word is made of: anything but blanks and controls.
bool IsWordChar(wchar_t c)
{
    return c > L' ' && c != 0x7F && c != 0xA0 && c != 0xFEFF && !(c >= 0x2000 && c <= 0x200B) && c != 0x2028 &&
           c != 0x2029;
}

std::wstring WideOf(const poppler::ustring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); i++) {
        const uint32_t unit = text[i];
        // UTF-16 pairs are joined.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            const uint32_t code = 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            i++;
            if constexpr (sizeof(wchar_t) >= 4)
                out.push_back(static_cast<wchar_t>(code));
            continue;
        }
        out.push_back(static_cast<wchar_t>(unit));
    }
    return out;
}

std::vector<CPdfWord> WordsOf(poppler::page& page, int resolution)
{
    std::vector<CPdfWord> words;
    const double scale = resolution / 72.0;
    auto pixels = [scale](const poppler::rectf& r) {
        return PObj::CRect(static_cast<int>(std::floor(r.left() * scale)), static_cast<int>(std::floor(r.top() * scale)),
                           static_cast<int>(std::ceil(r.right() * scale)), static_cast<int>(std::ceil(r.bottom() * scale)));
    };
    for (const poppler::text_box& box : page.text_list()) {
        const std::wstring text = WideOf(box.text());
        CPdfWord word;
        const PObj::CRect whole = pixels(box.bbox());
        for (size_t i = 0; i < text.size(); i++) {
            if (!IsWordChar(text[i]))
                continue;
            PObj::CRect glyph = pixels(box.char_bbox(i));
            if (glyph.right <= glyph.left || glyph.bottom <= glyph.top)
                glyph = whole;
            word.Text.push_back(text[i]);
            word.Boxes.push_back(glyph);
        }
        if (word.Text.empty() || whole.right <= whole.left || whole.bottom <= whole.top)
            continue;
        word.Box = whole;
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace

bool CPdfInput::HasOwnText(int index) const
{
    if (index < 0 || index >= PageCount()) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    if (document->is_encrypted())
        return false;
    std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page || page->orientation() != poppler::page::portrait)
        return false;
    return !WordsOf(*page, kPdfResolution).empty();
}

namespace {

// The operators and operands of a short content, or false where it is not short.
class CShortContent : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle object) override
    {
        if (objects.size() >= 32) {
            tooLong = true;
            terminateParsing();
            return;
        }
        objects.push_back(object);
    }
    void handleEOF() override {}
    std::vector<QPDFObjectHandle> objects;
    bool tooLong = false;
};

// The number the object holds, or NaN.
double NumberOf(QPDFObjectHandle object)
{
    return object.isNumber() ? object.getNumericValue() : std::nan("");
}

}  // namespace

bool CPdfInput::PageAsJpeg(int index, CBytes& jpeg, int& resolution) const
{
    try {
        std::unique_ptr<QPDFPageObjectHelper> plain = PlainPage(index);
        if (!plain)
            return false;
        QPDFPageObjectHelper& page = *plain;
        QPDFObjectHandle object = page.getObjectHandle();
        QPDFObjectHandle annotations = object.getKey("/Annots");
        QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
        if ((annotations.isArray() && annotations.getArrayNItems() > 0) ||
            (rotate.isInteger() && rotate.getIntValue() % 360 != 0))
            return false;
        // The page is its media box (no other crop) from the origin.
        QPDFObjectHandle media = page.getAttribute("/MediaBox", false);
        QPDFObjectHandle crop = page.getAttribute("/CropBox", false);
        if (!media.isArray() || media.getArrayNItems() != 4 || (!crop.isNull() && !(crop.unparse() == media.unparse())))
            return false;
        double box[4];
        for (int i = 0; i < 4; i++)
            box[i] = NumberOf(media.getArrayItem(i));
        // The content: q, a matrix of the page's size, the image, Q.
        QPDFObjectHandle contents = object.getKey("/Contents");
        if (!contents.isStream() || contents.getDict().getKey("/Length").isInteger() == false ||
            contents.getDict().getKey("/Length").getIntValue() > 512)
            return false;
        CShortContent content;
        contents.parseAsContents(&content);
        std::vector<QPDFObjectHandle>& o = content.objects;
        auto isOperator = [&](size_t at, const char* name) {
            return at < o.size() && o[at].isOperator() && o[at].getOperatorValue() == name;
        };
        // q (or not), the six numbers of cm, the image's name and Do, Q (or not).
        const size_t at = isOperator(0, "q") ? 1 : 0;
        const size_t end = at + 9;
        if (content.tooLong || !isOperator(at + 6, "cm") || !(at + 7 < o.size() && o[at + 7].isName()) ||
            !isOperator(at + 8, "Do") || !(o.size() == end || (o.size() == end + 1 && isOperator(end, "Q"))))
            return false;
        const double a = NumberOf(o[at]), b = NumberOf(o[at + 1]), c = NumberOf(o[at + 2]), d = NumberOf(o[at + 3]),
                     e = NumberOf(o[at + 4]), f = NumberOf(o[at + 5]);
        const double width = box[2] - box[0], height = box[3] - box[1];
        auto near = [](double x, double y) { return std::fabs(x - y) <= 0.01; };
        if (!near(b, 0) || !near(c, 0) || !near(a, width) || !near(d, height) || !near(e, box[0]) || !near(f, box[1]) ||
            !(width > 0 && height > 0))
            return false;
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        QPDFObjectHandle images = resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle();
        QPDFObjectHandle image = images.isDictionary() ? images.getKey(o[at + 7].getName()) : QPDFObjectHandle();
        if (!image.isStream())
            return false;
        QPDFObjectHandle dictionary = image.getDict();
        QPDFObjectHandle filter = dictionary.getKey("/Filter");
        if (filter.isArray() && filter.getArrayNItems() == 1)
            filter = filter.getArrayItem(0);
        QPDFObjectHandle space = dictionary.getKey("/ColorSpace");
        const bool grey = space.isName() && space.getName() == "/DeviceGray";
        if (!dictionary.getKey("/Subtype").isNameAndEquals("/Image") || !filter.isNameAndEquals("/DCTDecode") ||
            !(grey || (space.isName() && space.getName() == "/DeviceRGB")) ||
            !dictionary.getKey("/BitsPerComponent").isInteger() ||
            dictionary.getKey("/BitsPerComponent").getIntValue() != 8)
            return false;
        for (const char* key : {"/Decode", "/SMask", "/Mask", "/ImageMask", "/DecodeParms", "/SMaskInData"})
            if (dictionary.hasKey(key))
                return false;
        const int columns = dictionary.getKey("/Width").isInteger() ? dictionary.getKey("/Width").getIntValueAsInt() : 0;
        const int rows = dictionary.getKey("/Height").isInteger() ? dictionary.getKey("/Height").getIntValueAsInt() : 0;
        // One resolution across and down, as the page's image has.
        const double across = columns * 72.0 / width, down = rows * 72.0 / height;
        const int dpi = static_cast<int>(std::lround(across));
        if (columns <= 0 || rows <= 0 || std::fabs(across - down) > across / 100 || dpi < 50 || dpi > 1200 ||
            !IsImageSizeAllowed(columns, rows))
            return false;
        std::shared_ptr<Buffer> raw = image.getRawStreamData();
        CBytes bytes(raw->getBuffer(), raw->getBuffer() + raw->getSize());
        // The file's own frame tells its components: one for a grey page, three for a colour one.
        if (!IsJpegKeptAsItIs(bytes, columns, rows, grey ? 8 : 32))
            return false;
        jpeg = std::move(bytes);
        resolution = dpi;
        return true;
    } catch (std::exception&) {
        return false;
    }
}

CBytes CPdfInput::PageAlone(int index) const
{
    try {
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(Source()).getAllPages();
        if (index < 0 || static_cast<size_t>(index) >= pages.size())
            return CBytes();
        QPDF alone;
        alone.emptyPDF();
        QPDFPageDocumentHelper(alone).addPage(pages[static_cast<size_t>(index)], false);
        QPDFWriter writer(alone);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        writer.setObjectStreamMode(qpdf_o_generate);
        writer.write();
        std::unique_ptr<Buffer> buffer(writer.getBuffer());
        return CBytes(buffer->getBuffer(), buffer->getBuffer() + buffer->getSize());
    } catch (std::exception&) {
        return CBytes();
    }
}

std::vector<CPdfWord> PdfPageWords(const PObj::CUnicodeString& file, int resolution)
{
    (void)quietPoppler;
    const PObj::CString path = file.CreateString(PObj::CP_UTF8);
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(std::string(path.Ptr(), path.Length())));
    if (!document || document->is_locked() || document->pages() < 1)
        return {};
    std::unique_ptr<poppler::page> page(document->create_page(0));
    return page ? WordsOf(*page, resolution) : std::vector<CPdfWord>();
}

}  // namespace EngineImpl
