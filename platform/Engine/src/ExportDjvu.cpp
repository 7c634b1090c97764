// DjVu through the DjVu utilities: each page is encoded on its own (cjb2 for black and white and for
// pages of text, c44 for photographs, both for text with photographs), its recognised words become
// the page's hidden text (djvused set-txt, at the places where the PDF writer sets them), and djvm
// bundles the pages into one file. The tools
// are started with an argument vector, never through a shell, in a private work folder inside the
// batch's temporary folder, which is removed with everything in it when the writer goes.
#include "ExportPaged.h"

#include <cstdlib>
#include <string>

#include <leptonica/allheaders.h>
#include <unistd.h>

#include "PObj/Archive.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/PortProcess.h"
#include "PObj/TempFile.h"

namespace EngineImpl {
namespace Exporting {

namespace {

PObj::CError RegisteredDjvuError(const wchar_t* id, const wchar_t* text)
{
    PObj::RegisterMessageText(id, text);
    return PObj::CError(id);
}

const PObj::CError ERR_EN_DJVU_TOOL_MISSING = RegisteredDjvuError(
    L"ERR_EN_DJVU_TOOL_MISSING", L"The DjVu tool %0 was not found: install the DjVu utilities (djvulibre).");
const PObj::CError ERR_EN_DJVU_TOOL_FAILED =
    RegisteredDjvuError(L"ERR_EN_DJVU_TOOL_FAILED", L"The DjVu tool %0 failed with exit code %1.");

// The program's full path from PATH; empty when it is not there.
std::string FindOnPath(const std::string& tool)
{
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {  // relative entries would depend on the current folder
            const std::string candidate = folder + "/" + tool;
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return std::string();
}

// Runs the tool with the arguments in the folder and waits for it; a missing tool or a failure
// raises the check error naming it.
void RunTool(const char* tool, const std::vector<PObj::CUnicodeString>& arguments, const PObj::CUnicodeString& folder)
{
    const std::string program = FindOnPath(tool);
    const PObj::CUnicodeString name(tool);
    if (program.empty())
        PObj::GenerateCheck(ERR_EN_DJVU_TOOL_MISSING, name);
    // Each argument quoted so that the port layer's splitting gives it back unchanged.
    PObj::CUnicodeString line = PObj::QuoteCommandLineArgument(name);
    for (const PObj::CUnicodeString& argument : arguments)
        line += PObj::CUnicodeString(L" ") + PObj::QuoteCommandLineArgument(argument);
    std::vector<wchar_t> buffer(line.Ptr(), line.Ptr() + line.Length() + 1);
    const PObj::CUnicodeString application(program.c_str());
    STARTUPINFOW startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{nullptr, nullptr, 0, 0};
    if (!CreateProcessW(application.Ptr(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.Ptr(), &startup,
                        &info))
        PObj::GenerateCheck(ERR_EN_DJVU_TOOL_MISSING, name);
    DWORD code = 1;
    const bool ended = PortLayer::WaitForProcess(info.hProcess, INFINITE) == WAIT_OBJECT_0;
    if (!ended || !GetExitCodeProcess(info.hProcess, &code))
        code = 1;
    PortLayer::CloseProcessHandle(info.hThread);
    PortLayer::CloseProcessHandle(info.hProcess);
    if (code != 0)
        PObj::GenerateCheck(ERR_EN_DJVU_TOOL_FAILED, name, PObj::CUnicodeString::Formatted(L"%u", code));
}

// A string of the text layer: UTF-8 in double quotes, quotes, backslashes and controls escaped.
std::string Quoted(const std::wstring& text)
{
    std::string utf8;
    {
        PObj::CUnicodeString wide(text.c_str(), static_cast<int>(text.size()));
        utf8 = Utf8(wide);
    }
    std::string out = "\"";
    for (unsigned char c : utf8) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            char octal[8];
            snprintf(octal, sizeof octal, "\\%03o", c);
            out += octal;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out + "\"";
}

// The djvused script that sets the page's hidden text: the page, its text areas as paragraphs,
// their lines and words, each with its box (DjVu's origin is the bottom-left corner); empty for a
// page without text.
std::string TextScript(const CExportPage& page)
{
    const std::vector<CPlacedArea> areas = PlaceText(page);
    // djvused takes no page without words or text: a page without text gets no text layer.
    if (areas.empty())
        return std::string();
    const int height = page.Height;
    auto box = [height](double left, double top, double right, double bottom) {
        const int x0 = static_cast<int>(left), x1 = std::max(x0 + 1, static_cast<int>(right));
        const int y0 = std::max(0, height - static_cast<int>(bottom)), y1 = std::max(y0 + 1, height - static_cast<int>(top));
        return std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " + std::to_string(y1);
    };
    std::string script = "select 1\nset-txt\n(page 0 0 " + std::to_string(page.Width) + " " + std::to_string(height);
    for (const CPlacedArea& area : areas) {
        script += "\n (para " + box(area.Box.left, area.Box.top, area.Box.right, area.Box.bottom);
        for (const CPlacedLine& line : area.Lines) {
            script += "\n  (line " + box(line.Left, line.Top, line.Right, line.Bottom);
            for (const CPlacedWord& word : line.Words)
                script += "\n   (word " + box(word.Left, word.Top, word.Right, word.Bottom) + " " + Quoted(word.Text) + ")";
            script += ")";
        }
        script += ")";
    }
    script += ")\n.\nsave\n";
    return script;
}

// The areas of grey or colour pixels that hold photographs: mid-tones (64..191) over areas wider and
// taller than text strokes, whose edges are the only mid-tones text has. Image pixels.
std::vector<PObj::CRect> PhotoAreas(Pix* source)
{
    std::vector<PObj::CRect> areas;
    Pix* grey = pixGetDepth(source) == 8 && !pixGetColormap(source) ? nullptr : pixConvertTo8(source, 0);
    Pix* tones = grey ? grey : source;
    Pix* darkerThanLight = pixThresholdToBinary(tones, 192);
    Pix* dark = pixThresholdToBinary(tones, 64);
    pixDestroy(&grey);
    Pix* middle = darkerThanLight && dark ? pixXor(nullptr, darkerThanLight, dark) : nullptr;
    pixDestroy(&darkerThanLight);
    pixDestroy(&dark);
    Pix* solid = middle ? pixOpenBrick(nullptr, middle, 9, 9) : nullptr;
    pixDestroy(&middle);
    Pix* joined = solid ? pixCloseBrick(nullptr, solid, 25, 25) : nullptr;
    pixDestroy(&solid);
    BOXA* boxes = joined ? pixConnCompBB(joined, 8) : nullptr;
    pixDestroy(&joined);
    if (!boxes)
        return areas;
    const int width = pixGetWidth(source), height = pixGetHeight(source);
    for (int i = 0; i < boxaGetCount(boxes); i++) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        if (w < 64 || h < 64)
            continue;
        const int margin = 8;
        areas.push_back(PObj::CRect(std::max(0, x - margin), std::max(0, y - margin), std::min(width, x + w + margin),
                                    std::min(height, y + h + margin)));
    }
    boxaDestroy(&boxes);
    return areas;
}

int64_t AreaOf(const std::vector<PObj::CRect>& areas)
{
    int64_t total = 0;
    for (const PObj::CRect& area : areas)
        total += static_cast<int64_t>(area.Width()) * area.Height();
    return total;
}

void WriteBytes(const PObj::CUnicodeString& path, const std::string& bytes)
{
    PObj::CFile file(path, PObj::CFile::modeWrite | PObj::CFile::modeCreate);
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<int>(bytes.size()));
    file.Close();
}

class CDjvuWriter : public CPagedWriter {
public:
    CDjvuWriter(IBatch* batch, int colorKind, bool withText) : colorKind(colorKind), withText(withText)
    {
        folder = PObj::TempFile::NewDirInDir(batch->GetTempPath(), L"djvu");
    }
    ~CDjvuWriter() override
    {
        try {
            PObj::TempFile::DeleteDir(folder);
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    CDjvuWriter(const CDjvuWriter&) = delete;
    CDjvuWriter& operator=(const CDjvuWriter&) = delete;

    bool NeedsImage() const override { return true; }
    bool NeedsPictures() const override { return false; }

    void AddPage(const CExportPage& page, const CPixels* image) override
    {
        if (!image || !image->Get()) {
            POBJ_INTERNAL_ERROR();  // the exporter hands every page's image over
            return;
        }
        Pix* source = image->Get();
        const std::wstring stem = L"p" + std::to_wstring(++pages);
        const PObj::CUnicodeString output = path(stem + L".djvu");
        const int dpi = std::max(25, std::min(1200, page.Resolution > 0 ? page.Resolution : 300));
        // Black-and-white pages and pages of text go to cjb2; c44 is for photographs. A page of
        // text with photographs is both: the text a cjb2 mask, the photographs a c44 background.
        int kind = colorKind;
        std::vector<PObj::CRect> photos;
        if (kind < 0 && pixGetDepth(source) == 1) {
            kind = 0;
        } else if (kind < 0) {
            photos = PhotoAreas(source);
            const int64_t whole = static_cast<int64_t>(pixGetWidth(source)) * pixGetHeight(source);
            if (photos.empty())
                kind = 0;
            else if (AreaOf(photos) * 2 > whole)
                kind = pixGetDepth(source) == 32 ? 2 : 1;
        }
        if (kind < 0)
            encodeCompound(source, photos, dpi, stem, output);
        else
            encode(source, kind, dpi, stem, output);
        const std::string text = withText ? TextScript(page) : std::string();
        if (!text.empty()) {
            const PObj::CUnicodeString script = path(stem + L".dsed");
            WriteBytes(script, text);
            RunTool("djvused", {L"-f", script, output}, folder);
            PObj::FileSystem::RemoveIgnoreErrors(script);
        }
        outputs.push_back(output);
    }

    // The tools run in the scratch folder: a relative name is taken from the current folder now.
    void Start(const PObj::CUnicodeString& path) override
    {
        target = PObj::FileSystem::GetRoot(path).IsEmpty() ? PObj::FileSystem::CanonicalizePath(path) : path;
    }


    // The pages bundled into the file.
    void Finish() override
    {
        if (outputs.empty()) {
            POBJ_INTERNAL_ERROR();  // a file always has a page
            return;
        }
        std::vector<PObj::CUnicodeString> arguments{L"-c", target};
        arguments.insert(arguments.end(), outputs.begin(), outputs.end());
        RunTool("djvm", arguments, folder);
    }

private:
    // Writes the pixels as a PNM file of the folder.
    void writePnm(Pix* pixels, const PObj::CUnicodeString& file) const
    {
        if (!pixels) {
            POBJ_INTERNAL_ERROR();  // the engine's pixels always convert
            return;
        }
        if (pixWrite(Utf8(file).c_str(), pixels, IFF_PNM))
            PObj::ThrowFileException(29, file);  // ERROR_WRITE_FAULT
    }

    // The whole page by one tool: 0 black and white (cjb2), 1 grey and 2 colour (c44).
    void encode(Pix* source, int kind, int dpi, const std::wstring& stem, const PObj::CUnicodeString& output)
    {
        const PObj::CUnicodeString input = path(stem + (kind == 0 ? L".pbm" : kind == 1 ? L".pgm" : L".ppm"));
        Pix* converted = nullptr;
        switch (kind) {
        case 0:
            converted = pixGetDepth(source) == 1 ? pixClone(source) : pixConvertTo1(source, 128);
            break;
        case 1:
            converted = pixConvertTo8(source, 0);
            break;
        default:
            converted = pixConvertTo32(source);
            break;
        }
        try {
            writePnm(converted, input);
        } catch (...) {
            pixDestroy(&converted);
            throw;
        }
        pixDestroy(&converted);
        const PObj::CUnicodeString resolution = PObj::CUnicodeString::Formatted(L"%d", dpi);
        RunTool(kind == 0 ? "cjb2" : "c44", {L"-dpi", resolution, input, output}, folder);
        PObj::FileSystem::RemoveIgnoreErrors(input);
    }

    // A compound page: the page without its photographs as the cjb2 mask (black marks), the
    // photographs on white at a third of the resolution as the c44 background, put together by
    // djvumake.
    void encodeCompound(Pix* source, const std::vector<PObj::CRect>& photos, int dpi, const std::wstring& stem,
                        const PObj::CUnicodeString& output)
    {
        const int width = pixGetWidth(source), height = pixGetHeight(source);
        const int ratio = 3;
        Pix* mask = pixConvertTo1(source, 128);
        // DjVu takes a background of exactly the page's size divided by the ratio, rounded up.
        Pix* scaled = pixScaleToSize(source, (width + ratio - 1) / ratio, (height + ratio - 1) / ratio);
        Pix* background = scaled ? pixCreateTemplate(scaled) : nullptr;
        if (mask && scaled && background) {
            pixSetAll(background);  // white
            for (const PObj::CRect& photo : photos) {
                BOX* box = boxCreate(photo.left, photo.top, photo.Width(), photo.Height());
                pixClearInRect(mask, box);
                boxDestroy(&box);
                const int x = photo.left / ratio, y = photo.top / ratio;
                pixRasterop(background, x, y, (photo.right + ratio - 1) / ratio - x, (photo.bottom + ratio - 1) / ratio - y,
                            PIX_SRC, scaled, x, y);
            }
        }
        pixDestroy(&scaled);
        const PObj::CUnicodeString maskFile = path(stem + L"m.pbm"), maskDjvu = path(stem + L"m.djvu");
        const PObj::CUnicodeString backgroundFile = path(stem + (pixGetDepth(source) == 32 ? L"b.ppm" : L"b.pgm"));
        const PObj::CUnicodeString backgroundDjvu = path(stem + L"b.djvu"), backgroundChunk = path(stem + L"b.iw44");
        try {
            writePnm(mask, maskFile);
            writePnm(background, backgroundFile);
        } catch (...) {
            pixDestroy(&mask);
            pixDestroy(&background);
            throw;
        }
        pixDestroy(&mask);
        pixDestroy(&background);
        RunTool("cjb2", {L"-dpi", PObj::CUnicodeString::Formatted(L"%d", dpi), maskFile, maskDjvu}, folder);
        RunTool("c44", {L"-dpi", PObj::CUnicodeString::Formatted(L"%d", std::max(25, dpi / ratio)), backgroundFile, backgroundDjvu},
                folder);
        RunTool("djvuextract", {backgroundDjvu, L"BG44=" + backgroundChunk}, folder);
        RunTool("djvumake", {output, PObj::CUnicodeString::Formatted(L"INFO=%d,%d,%d", width, height, dpi), L"Sjbz=" + maskDjvu,
                             L"FGbz=#000000", L"BG44=" + backgroundChunk},
                folder);
        for (const PObj::CUnicodeString& file : {maskFile, maskDjvu, backgroundFile, backgroundDjvu, backgroundChunk})
            PObj::FileSystem::RemoveIgnoreErrors(file);
    }

    PObj::CUnicodeString path(const std::wstring& name) const
    {
        return PObj::FileSystem::Merge(folder, PObj::CUnicodeString(name.c_str(), static_cast<int>(name.size())));
    }

    int colorKind;
    bool withText;
    PObj::CUnicodeString folder, target;
    std::vector<PObj::CUnicodeString> outputs;
    int pages = 0;
};

}  // namespace

std::unique_ptr<CPagedWriter> NewDjvuWriter(IBatch* batch, int colorKind, bool withText)
{
    return std::make_unique<CDjvuWriter>(batch, colorKind, withText);
}

}  // namespace Exporting
}  // namespace EngineImpl
