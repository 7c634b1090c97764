// The attachment name of a mailed document, from titles as outside data may set them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PObj/Strings.h"
#include "VQAppCore/MailAttachment.h"

namespace {

// Pins down how a document title becomes an attachment name and then a full path, comparing the
// results as UTF-8 bytes. The first test feeds titles to the name maker alone. The second works in
// a new temporary folder, where files and a link planted between calls force later calls onto
// other names, so its steps depend on their order.
std::string utf8Text(const PObj::CUnicodeString& text)
{
    return PObj::WideToUtf8(text.Ptr(), text.Length()).Ptr();
}

PObj::CUnicodeString wideText(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

TEST(MailAttachmentName, TitlesBecomeOneNameComponent)
{
    // Slashes and an embedded null become underscores, other control characters vanish, and a
    // title that ends up empty, "." or ".." becomes "Untitled".
    const struct {
        std::wstring title;
        const char* name;
    } cases[] = {
        {L"Report 2026", "Report 2026"},
        {L"../../etc/passwd", ".._.._etc_passwd"},
        {L"/abs/path", "_abs_path"},
        {std::wstring(L"a\0b", 3), "a_b"},
        {L"tab\there\nnew\x7F", "tabherenew"},
        {L"", "Untitled"},
        {L".", "Untitled"},
        {L"..", "Untitled"},
        {L"\x01\x02", "Untitled"},
        {L"Größe ü", "Größe ü"},
    };
    for (const auto& c : cases) {
        // The explicit length carries the embedded null: "a\0b" arrives as 3 characters, where a
        // bare pointer would end after "a".
        PObj::CUnicodeString title(c.title.c_str(), static_cast<int>(c.title.size()));
        EXPECT_EQ(c.name, utf8Text(MailAttachment::MakeFileNameComponent(title, L"pdf")));
    }
    // Long titles are cut between characters so that the name with ".pdf" fits in 255 bytes.
    std::wstring longTitle(300, L'ü');
    PObj::CUnicodeString cut = MailAttachment::MakeFileNameComponent(longTitle.c_str(), L"pdf");
    // Each "ü" takes 2 bytes in UTF-8. 255 less 4 for ".pdf" leaves 251, which holds 125 whole
    // characters (250 bytes).
    EXPECT_EQ(125, cut.Length());
    EXPECT_LE(utf8Text(cut).size() + 4, 255u);
}

TEST(MailAttachmentName, PathStaysInTheFolderAndNeverReplacesAFile)
{
    char pattern[] = "/tmp/pelm-mail-XXXXXX";
    // mkdtemp writes the final name into the array, so it must be writable and is read only
    // afterwards.
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string folder = pattern;
    const PObj::CUnicodeString wideFolder = wideText(folder);

    EXPECT_EQ(folder + "/Report.pdf", utf8Text(MailAttachment::MakeAttachmentPath(wideFolder, L"Report", L"pdf")));
    // The unnamed stream closes at the end of the statement, so the file exists before the next
    // path is made.
    std::ofstream(folder + "/Report.pdf") << "earlier";
    std::ofstream(folder + "/Report (2).pdf") << "earlier";
    EXPECT_EQ(folder + "/Report (3).pdf", utf8Text(MailAttachment::MakeAttachmentPath(wideFolder, L"Report", L"pdf")));
    // A dangling link counts as taken.
    std::filesystem::create_symlink(folder + "/nowhere", folder + "/Link.pdf");
    // A test that followed the link would find no target and take the name for free.
    EXPECT_EQ(folder + "/Link (2).pdf", utf8Text(MailAttachment::MakeAttachmentPath(wideFolder, L"Link", L"pdf")));
    // Escaping titles stay inside.
    EXPECT_EQ(folder + "/.._x.pdf", utf8Text(MailAttachment::MakeAttachmentPath(wideFolder, L"../x", L"pdf")));
    // A long title with a number still fits.
    std::ofstream(folder + "/" + utf8Text(MailAttachment::MakeFileNameComponent(std::wstring(300, L'a').c_str(), L"pdf")) + ".pdf");
    PObj::CUnicodeString numbered = MailAttachment::MakeAttachmentPath(wideFolder, std::wstring(300, L'a').c_str(), L"pdf");
    // " (2).pdf" is exactly 8 characters.
    EXPECT_EQ(" (2).pdf", utf8Text(numbered.Right(8)));
    // Leaves the file name alone: the whole path less the folder and one slash.
    EXPECT_LE(utf8Text(numbered).size() - folder.size() - 1, 255u);
    // No folder: no path.
    EXPECT_TRUE(MailAttachment::MakeAttachmentPath(wideText(folder + "/missing"), L"Report", L"pdf").IsEmpty());
    EXPECT_TRUE(MailAttachment::MakeAttachmentPath(L"", L"Report", L"pdf").IsEmpty());
    // Nothing was overwritten.
    std::ifstream earlier(folder + "/Report.pdf");
    std::string content;
    earlier >> content;
    EXPECT_EQ("earlier", content);
    std::filesystem::remove_all(folder);
}

}  // namespace
