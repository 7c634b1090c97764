// PDF pages that can mark nothing but greys are rendered as grey pages; a page that may mark a
// colour anywhere (its content, an image, a form, a shading) is rendered in colour.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/PdfInput.h"
#include "HostilePdfs.h"
#include "MinimalPdf.h"

namespace PdfGreyPagesTesting {
namespace {

// A one-page PDF of 72 x 72 points whose page draws the content with the resources (a dictionary's
// inside) and the further objects (numbered from 5 on).
EngineImpl::CBytes Pdf(const std::string& content, const std::string& resources = "",
                       const std::vector<std::string>& objects = {})
{
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << " + resources + " >> /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
    };
    bodies.insert(bodies.end(), objects.begin(), objects.end());
    const std::string pdf = PObjTesting::PdfOfObjects(bodies);
    return EngineImpl::CBytes(pdf.begin(), pdf.end());
}

// A 2 x 1 image of the colour space with the samples (as hex).
std::string Image(const std::string& space, const std::string& hex)
{
    return "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace " + space +
           " /BitsPerComponent 8 /Filter /ASCIIHexDecode /Length " + std::to_string(hex.size() + 1) +
           " >>\nstream\n" + hex + ">\nendstream";
}

// A form drawing the content.
std::string Form(const std::string& content)
{
    return "<< /Type /XObject /Subtype /Form /BBox [0 0 72 72] /Length " + std::to_string(content.size()) +
           " >>\nstream\n" + content + "\nendstream";
}

TEST(PdfGreyPages, PagesOfGreysAloneRenderGreyAndAnyColourRendersColour)
{
    const std::string square = " 10 10 52 52 re f";
    const std::string drawImage = "q 52 0 0 52 10 10 cm /Im Do Q";
    const struct {
        const char* what;
        EngineImpl::CBytes pdf;
        bool grey;
        l_uint32 red, green, blue;  // in the middle of the page
    } cases[] = {
        {"grey fill", Pdf("0.5 g" + square), true, 128, 128, 128},
        {"grey stroke and default black text colour", Pdf("0 G 2 w 10 10 52 52 re S" + square), true, 0, 0, 0},
        {"RGB fill of equal parts", Pdf("0.25 0.25 0.25 rg" + square), true, 64, 64, 64},
        {"CMYK fill of black alone", Pdf("0 0 0 1 k" + square), true, 0, 0, 0},
        {"grey colour space by name", Pdf("/Cs cs 0.5 sc" + square, "/ColorSpace << /Cs /DeviceGray >>"), true, 128, 128, 128},
        {"grey image", Pdf(drawImage, "/XObject << /Im 5 0 R >>", {Image("/DeviceGray", "8080")}), true, 128, 128, 128},
        {"image mask in grey", Pdf("0.5 g " + drawImage, "/XObject << /Im 5 0 R >>",
                                   {"<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true "
                                    "/Filter /ASCIIHexDecode /Length 3 >>\nstream\n00>\nendstream"}),
         true, 128, 128, 128},
        {"form of greys", Pdf("/Fm Do", "/XObject << /Fm 5 0 R >>", {Form("0.5 g" + square)}), true, 128, 128, 128},
        {"RGB fill", Pdf("0.8 0 0 rg" + square), false, 204, 0, 0},
        {"CMYK fill of a colour", Pdf("0 1 0 0 k" + square), false, 236, 0, 140},
        {"RGB colour space", Pdf("/DeviceRGB cs 0 0 1 sc" + square), false, 0, 0, 255},
        {"colour image", Pdf(drawImage, "/XObject << /Im 5 0 R >>", {Image("/DeviceRGB", "FF0000FF0000")}), false, 255, 0, 0},
        {"form with a colour", Pdf("/Fm Do", "/XObject << /Fm 5 0 R >>", {Form("0 0.5 0 rg" + square)}), false, 0, 128, 0},
        {"grey outside, colour in a form", Pdf("0.5 g 0 0 10 10 re f /Fm Do", "/XObject << /Fm 5 0 R >>",
                                               {Form("0 0 1 RG 4 w 10 10 52 52 re S 0 0 1 rg" + square)}),
         false, 0, 0, 255},
        {"shading", Pdf("q 10 10 52 52 re W n /Sh sh Q", "/Shading << /Sh 5 0 R >>",
                        {"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 72 0] "
                         "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [1 0 0] /N 1 >> >>"}),
         false, 255, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineImpl::CPdfInput pdf(c.pdf, PObj::CUnicodeString(L"case.pdf"));
        EXPECT_EQ(c.grey, pdf.PageHasGreysOnly(0));
        EngineImpl::CPixelsPtr pixels = pdf.RenderPage(0, 100);
        Pix* pix = pixels->Get();
        ASSERT_EQ(c.grey ? 8 : 32, pixGetDepth(pix));
        EXPECT_EQ(100, pixGetWidth(pix));
        EXPECT_EQ(100, pixGetHeight(pix));
        EXPECT_EQ(100, pixGetXRes(pix));
        l_uint32 value = 0;
        pixGetPixel(pix, 50, 50, &value);
        l_int32 red = static_cast<l_int32>(value), green = red, blue = red;
        if (!c.grey)
            extractRGBValues(value, &red, &green, &blue);
        EXPECT_NEAR(static_cast<double>(c.red), red, 2);
        EXPECT_NEAR(static_cast<double>(c.green), green, 2);
        EXPECT_NEAR(static_cast<double>(c.blue), blue, 2);
        // The page's margin is white paper.
        pixGetPixel(pix, 2, 2, &value);
        EXPECT_EQ(c.grey ? 255u : 0xFFFFFF00u, value);
    }
}

// Forms drawing themselves or one another many times over, and damaged files: the look ends soon,
// colour where it cannot be sure.
TEST(PdfGreyPages, FormsInCirclesOrDrawnOverAndOverAndDamagedFilesEndTheLookSoon)
{
    // Forms 5 to 12, each drawing the next twenty times (the last draws a grey square): 20^7 draws
    // were each one looked at anew.
    std::vector<std::string> chain;
    for (int form = 5; form <= 12; form++) {
        std::string content = "0.5 g 10 10 5 5 re f";
        if (form < 12)
            for (int i = 0; i < 20; i++)
                content += " /Fm Do";
        const std::string next = form < 12 ? "/XObject << /Fm " + std::to_string(form + 1) + " 0 R >>" : "";
        chain.push_back("<< /Type /XObject /Subtype /Form /BBox [0 0 72 72] /Resources << " + next + " >> /Length " +
                        std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    const std::string selfDrawing = "0.5 g 10 10 5 5 re f /Fm Do";
    const EngineImpl::CBytes good = Pdf("0.5 g 10 10 52 52 re f");
    const struct {
        const char* what;
        EngineImpl::CBytes pdf;
        bool grey;
    } cases[] = {
        {"forms drawn over and over", Pdf("/Fm Do /Fm Do", "/XObject << /Fm 5 0 R >>", chain), true},
        {"a form drawing itself", Pdf("/Fm Do", "/XObject << /Fm 5 0 R >>",
                                      {"<< /Type /XObject /Subtype /Form /BBox [0 0 72 72] /Resources << /XObject << "
                                       "/Fm 5 0 R >> >> /Length " +
                                       std::to_string(selfDrawing.size()) + " >>\nstream\n" + selfDrawing +
                                       "\nendstream"}),
         false},
        {"a content stream cut short", Pdf("0.5 g 10 10 52 52 re f 0 0 1 rg 10 10 (unended"), false},
        {"no content at all", Pdf(""), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EngineImpl::CPdfInput pdf(c.pdf, PObj::CUnicodeString(L"case.pdf"));
        EXPECT_EQ(c.grey, pdf.PageHasGreysOnly(0));
    }
    // A file cut in half is read as far as it goes; nothing it holds is taken for grey.
    EngineImpl::CBytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(good.size() / 2));
    try {
        EngineImpl::CPdfInput pdf(cut, PObj::CUnicodeString(L"cut.pdf"));
        EXPECT_FALSE(pdf.PageCount() > 0 && pdf.PageHasGreysOnly(0));
    } catch (PObj::CCheckException* e) {
        e->Delete();  // refused as a damaged file: as good
    }
}

// The process's peak resident memory in MB since the peak was last reset (Linux's clear_refs 5).
long PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

// Contents that cost much to look at (millions of operands before one operator, an array of
// millions of numbers, a stream inflating to 256 MB) count as colour, soon and in little
// memory.
TEST(PdfGreyPages, ContentPastWhatAPageMayCostCountsAsColourSoonAndInLittleMemory)
{
    const struct {
        const char* what;
        std::string pdf;
    } cases[] = {
        {"25 million numbers before one operator", EngineTesting::OperandFloodPdf(25000000)},
        {"an array of 25 million numbers", EngineTesting::ArrayFloodPdf(25000000)},
        {"256 MB of comments", EngineTesting::InflatingPdf(256)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.pdf.size(), size_t(2) << 20);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = PeakMegabytes();
        const auto start = std::chrono::steady_clock::now();
        EngineImpl::CPdfInput pdf(EngineImpl::CBytes(c.pdf.begin(), c.pdf.end()), PObj::CUnicodeString(L"hostile.pdf"));
        EXPECT_FALSE(pdf.PageHasGreysOnly(0));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));  // a few on an idle machine
        EXPECT_LT(PeakMegabytes() - before, 300);
    }
    // Within the bounds the look is as before: a few thousand numbers on their operators.
    std::string content;
    for (int i = 0; i < 5000; i++)
        content += "0.5 0.5 0.5 rg 1 1 1 1 re f ";
    EngineImpl::CPdfInput pdf(Pdf(content), PObj::CUnicodeString(L"many.pdf"));
    EXPECT_TRUE(pdf.PageHasGreysOnly(0));
}

}  // namespace
}  // namespace PdfGreyPagesTesting
