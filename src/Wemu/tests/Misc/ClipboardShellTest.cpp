// The clipboard calls on the general pasteboard, and opening files through the workspace.
#include <cstring>
#include <fstream>

#include "Cocoa/NSException.h"
#include "Cocoa/NSImage.h"
#include "Cocoa/NSPasteboard.h"
#include "Cocoa/NSWorkspace.h"
#include "MiscTesting.h"
#include "PObj/PortGdi.h"
#include "Wemu/Clipboard.h"
#include "Wemu/Shell.h"

namespace {

NSPasteboard* Board()
{
    return NSPasteboard::generalPasteboard();
}

std::string PastedText()
{
    NSRef<NSString> text = Board()->stringForType(NSStringPboardType);
    return text ? text->utf8() : std::string("(none)");
}

// A memory block of the port layer holding the bytes, as the clipboard exporter hands them over.
HGLOBAL Block(const void* bytes, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
    return block;
}

class ClipboardTest : public testing::Test {
protected:
    void SetUp() override { Board()->clearContents(); }
};

TEST_F(ClipboardTest, TextFormatsBecomeTheStringType)
{
    const char cyrillic[] = "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0";  // Windows-1251
    const char16_t astral[] = u"a\U0001F600b";                            // a surrogate pair inside
    const char16_t empty[] = u"";
    const char16_t unterminated[] = {u'o', u'k'};  // a block without terminator: read to its end

    const struct {
        UINT format;
        HANDLE data;
        const char* pasted;
    } cases[] = {
        {CF_TEXT, const_cast<char*>(cyrillic), "Привет, мир"},
        {CF_TEXT, Block(cyrillic, sizeof cyrillic), "Привет, мир"},
        {CF_UNICODETEXT, const_cast<char16_t*>(astral), "a\xF0\x9F\x98\x80" "b"},
        {CF_UNICODETEXT, Block(astral, sizeof astral), "a\xF0\x9F\x98\x80" "b"},
        {CF_UNICODETEXT, const_cast<char16_t*>(empty), ""},
        {CF_UNICODETEXT, Block(unterminated, sizeof unterminated), "ok"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nullptr, SetClipboardData(c.format, c.data));
        EXPECT_EQ(c.pasted, PastedText()) << "format " << c.format;
        if (GlobalSize(c.data))
            GlobalFree(c.data);
    }
    // The pair stays one character: two UTF-16 units, as any text outside the basic plane.
    SetClipboardData(CF_UNICODETEXT, const_cast<char16_t*>(astral));
    EXPECT_EQ(4u, Board()->stringForType(NSStringPboardType)->length());
}

TEST_F(ClipboardTest, RtfAndTiffFormatsAndTheOthers)
{
    const char rtf[] = "{\\rtf1 Hello}\0trailing";
    SetClipboardData(CF_RTF_BYTES, const_cast<char*>(rtf));
    NSRef<NSData> pastedRtf = Board()->dataForType(NSRTFPboardType);
    ASSERT_TRUE(pastedRtf);
    EXPECT_EQ(std::string("{\\rtf1 Hello}"),
              std::string(static_cast<const char*>(pastedRtf->bytes()), pastedRtf->length()));

    NSRef<NSData> tiff = NSData::dataWithBytes("II*\0", 4);
    SetClipboardData(CF_TIFF_DATA, tiff.get());
    EXPECT_TRUE(tiff->isEqual(Board()->dataForType(NSTIFFPboardType).get()));
    // Bytes that hold no picture go as they are, without a PNG.
    EXPECT_FALSE(Board()->dataForType(NSPasteboardTypePNG));

    // A real picture goes as TIFF and as PNG of the same pixels.
    NSBitmapPixels pixels;
    pixels.width = 3;
    pixels.height = 2;
    pixels.rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    NSRef<NSData> picture = NSTIFFDataWithPixels(pixels);
    ASSERT_TRUE(picture);
    SetClipboardData(CF_TIFF_DATA, picture.get());
    EXPECT_TRUE(picture->isEqual(Board()->dataForType(NSTIFFPboardType).get()));
    NSRef<NSData> png = Board()->dataForType(NSPasteboardTypePNG);
    ASSERT_TRUE(png);
    CGImageRef decoded = CGImageCreateWithPNGData(png->bytes(), png->length());
    ASSERT_TRUE(decoded);
    NSBitmapPixels pasted;
    EXPECT_TRUE(NSReadCGImagePixels(decoded, pasted));
    CGImageRelease(decoded);
    EXPECT_EQ(pixels.rgba, pasted.rgba);

    // A TIFF that is no data object is refused with the cast exception.
    NSRef<NSString> notData = NSStr("picture");
    try {
        SetClipboardData(CF_TIFF_DATA, static_cast<NSObject*>(notData.get()));
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ("Cast exception", e.name()->utf8());
        EXPECT_EQ("wrong cast", e.reason()->utf8());
    }

    const NSInteger changes = Board()->changeCount();
    EXPECT_EQ(nullptr, SetClipboardData(2, const_cast<char*>(rtf)));
    EXPECT_EQ(changes, Board()->changeCount());
    const UINT registered = RegisterClipboardFormatW(L"Rich Text Format");
    EXPECT_GE(registered, 0xC000u);
    EXPECT_EQ(registered, RegisterClipboardFormatW(L"rich text format"));
    EXPECT_EQ(0u, RegisterClipboardFormatW(L""));
    EXPECT_EQ(0u, GetQueueStatus(0xFF));
    EXPECT_EQ(FALSE, PostMessageW(nullptr, 0, 0, 0));
}

TEST_F(ClipboardTest, OpeningAndClosingOnlyMarkTheClipboard)
{
    MiscTesting::ReportAndReturn errors;
    SetClipboardData(CF_TEXT, const_cast<char*>("kept"));
    EXPECT_EQ(TRUE, EmptyClipboard());  // closed: the pasteboard is cleared all the same
    EXPECT_EQ("(none)", PastedText());

    EXPECT_EQ(TRUE, OpenClipboard(nullptr));
    EXPECT_EQ(TRUE, OpenClipboard(nullptr));
    EXPECT_EQ(1u, errors.Count());
    EXPECT_EQ(TRUE, CloseClipboard());
    EXPECT_EQ(TRUE, CloseClipboard());
    EXPECT_EQ(2u, errors.Count());
}

// ShellExecuteExW hands an existing file to xdg-open as one file:// URI (a recorded launcher starts
// nothing); a missing file opens nothing.
TEST(ShellExecuteTest, ExistingFilesOpenAsOneFileUri)
{
    std::vector<std::vector<std::string>> launched;
    NSWorkspace::Launcher previous = NSWorkspace::setLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    MiscTesting::TempFolder folder;
    const std::filesystem::path file = folder.path / "Report $(id); #1.txt";
    std::ofstream(file) << "text";
    const PObj::CUnicodeString wide(file.string().c_str());
    const PObj::CUnicodeString missing((folder.path / "missing.txt").string().c_str());

    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.lpFile = wide.Ptr();
    EXPECT_EQ(TRUE, ShellExecuteExW(&info));
    info.lpFile = missing.Ptr();
    EXPECT_EQ(FALSE, ShellExecuteExW(&info));
    NSWorkspace::setLauncher(previous);

    ASSERT_EQ(1u, launched.size());
    EXPECT_EQ((std::vector<std::string>{"xdg-open", "file://" + folder.path.string() + "/Report%20$(id);%20%231.txt"}),
              launched[0]);
}

}  // namespace
