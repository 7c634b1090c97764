// The send-to service through its interface and its parts: destinations, work files, lookups,
// mail through real xdg-email runs, the clipboard and the desktop applications of a private desktop.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "Cocoa/NSPasteboard.h"
#include "EngineTesting.h"
#include "ExportFixture.h"
#include "PObj/Setup.h"
#include "PObjTesting.h"
#include "SendOut/SendOut.h"
#include "SendOutTesting.h"
#include "SendToDestinations.h"
#include "SendToTools.h"

namespace {

using namespace SendOutTesting;
using PObjTesting::CheckErrorOf;
using PObjTesting::RaisesInternalError;

// Creates the service by class name through the object library, so a test holds just the ISendOut
// interface. Tests either keep the pointer for several calls or chain a single call on the result.
PObj::CPtr<ISendOut> Service()
{
    return PObj::CreateObject<ISendOut>(L"SendOutClass");
}

std::string Utf8(const PObj::CUnicodeString& text)
{
    return EngineTesting::Utf8Of(text);
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path)
{
    return EngineTesting::ReadFileBytes(path);
}

// The attachment path of a recorded "mailto:?attach=..." URL.
std::string AttachmentOf(const std::string& url)
{
    const std::string prefix = "mailto:?attach=";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // Any other argument yields an empty path, which the callers' checks on folder, name or
    // content then fail on.
    if (url.rfind(prefix, 0) != 0)
        return std::string();
    std::string out;
    for (size_t i = prefix.size(); i < url.size(); i++) {
        // Turns "%28" into "(": two hex digits are read, and i moves past them before the loop
        // adds its own step. A percent sign with fewer than two characters after it is copied as
        // it stands.
        if (url[i] == '%' && i + 2 < url.size()) {
            out += static_cast<char>(std::stoi(url.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += url[i];
        }
    }
    return out;
}

// Returns what the command writes to standard output. The exit status is dropped and a pipe that
// cannot be opened gives an empty string, so callers must judge the text itself. Paths have to be
// quoted by the caller, since the shell parses the command.
std::string Shell(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    // The pipe is tested before fread touches it, and n is the number of bytes really read, so
    // binary output with zero bytes survives the append.
    for (size_t n; pipe && (n = fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        out.append(buffer, n);
    if (pipe)
        pclose(pipe);
    return out;
}

// Writes one registration below Software\Classes; an empty value name is how the tests set a key's
// unnamed value. The lookups read the same store, so a test that registers a current version
// clears it again before later checks expect the unregistered answer.
void SetClassesRoot(const std::wstring& key, const std::wstring& value, const std::wstring& text)
{
    PObj::WriteSetupValue(true, PObj::CUnicodeString((L"Software\\Classes\\" + key).c_str()),
                          PObj::CUnicodeString(value.c_str()), PObj::CUnicodeString(text.c_str()));
}

// The default for value matches the empty name that the tests pass to SetClassesRoot for CurVer
// keys, so such an entry is removed by its key alone.
void ClearClassesRoot(const std::wstring& key, const std::wstring& value = L"")
{
    PObj::DeleteSetupValue(true, PObj::CUnicodeString((L"Software\\Classes\\" + key).c_str()),
                           PObj::CUnicodeString(value.c_str()));
}

// A recognised three-page document of the engine with its exporter, shared by the tests.
class SendOutDocument : public testing::Test {
protected:
    // Runs once per suite, so the tests of one suite share a single recognised document instead of
    // preparing it each time. SendOutMail inherits this but counts as its own suite, so it builds
    // a fixture of its own.
    static void SetUpTestSuite()
    {
        folder = NewFolder("document");
        fixture = new EngineTesting::CExportFixture(Wide(folder));
    }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    // Runs before each test: directs the exported files to workFolder and empties the handlers'
    // record, so that a test counts only its own hand-overs.
    void SetUp() override
    {
        workFolder = NewFolder("sendto-work");
        SendTo::SetSendToWorkFolder(Wide(workFolder));
        ClearRecorded();
    }
    IBatchExporter* Exporter() const { return fixture->Batch()->GetExporter(); }
    const CBatchPagesArray& Pages() const { return fixture->Pages(); }

    static std::string folder;
    static EngineTesting::CExportFixture* fixture;
    // Kept so that a test can compare where an exported file landed with the folder the send-to
    // code was given.
    std::string workFolder;
};
std::string SendOutDocument::folder;
EngineTesting::CExportFixture* SendOutDocument::fixture = nullptr;

// --- destinations --------------------------------------------------------------------------------

TEST(SendOutDestinations, AvailabilityFollowsTheDesktopsHandlers)
{
    PObj::CPtr<ISendOut> service = Service();
    ASSERT_NE(nullptr, service.Ptr());
    // Word writes ".doc" until a version above 11 is registered; the desktop offers DOCX only.
    const bool full = !EmptyDesktop();
    // Pairs of destination number and expected answer. The clipboard (0) needs no handler, while 4
    // (PDF) and 6 (OpenDocument) are available only when the desktop has handlers.
    const std::vector<std::pair<int, bool>> expected = {{0, true},  {1, false}, {2, false}, {3, false}, {4, full},
                                                        {5, false}, {6, full},  {7, false}, {8, false}, {9, false}};
    for (const auto& [destination, available] : expected)
        EXPECT_EQ(available, service->IsDestinationAvailable(destination)) << destination;
    // Version 12 is above 11, so destination 1 changes to DOCX. On the full desktop its answer
    // turns from false to true; on the empty one it stays false because no handler takes DOCX
    // either.
    SetClassesRoot(L"Word.Document\\CurVer", L"", L"Word.Document.12");
    EXPECT_EQ(full, service->IsDestinationAvailable(1));
    EXPECT_EQ(Engine::BEF_DOCX, service->FormatFromDestination(1));
    ClearClassesRoot(L"Word.Document\\CurVer");
    // Valid destinations run from 0 to 9. A number just outside either end raises an internal
    // error and is not merely reported as unavailable.
    EXPECT_TRUE(RaisesInternalError([&] { service->IsDestinationAvailable(10); }));
    EXPECT_TRUE(RaisesInternalError([&] { service->IsDestinationAvailable(-1); }));
}

TEST(SendOutDestinations, FormatsAndVersions)
{
    PObj::CPtr<ISendOut> service = Service();
    // Pairs of destination and export format with no Office version registered. Destinations 1 and
    // 2 depend on the registered version: 1 becomes DOCX in the test above, and 2 goes from 4 to 5
    // below.
    const std::vector<std::pair<int, int>> formats = {{0, 1}, {1, 1},  {2, 4}, {3, 17}, {4, 6},
                                                      {5, 14}, {6, 21}, {7, 0}, {8, 0},  {9, 0}};
    for (const auto& [destination, format] : formats)
        EXPECT_EQ(format, service->FormatFromDestination(destination)) << destination;
    SetClassesRoot(L"Excel.Sheet\\CurVer", L"", L"Excel.Sheet.14");
    EXPECT_EQ(5, service->FormatFromDestination(2));
    EXPECT_EQ(14, service->GetApplicationVersion(2));
    ClearClassesRoot(L"Excel.Sheet\\CurVer");
    EXPECT_TRUE(RaisesInternalError([&] { service->FormatFromDestination(10); }));
    // Destinations 0, 4, 5 and 9 have a format above but no version to look up, so the question
    // itself is an error, just as it is for 10, which lies out of range.
    for (int destination : {0, 4, 5, 9, 10})
        EXPECT_TRUE(RaisesInternalError([&] { service->GetApplicationVersion(destination); })) << destination;

    // Without registrations the Office version is 0. With Word at 11 and PowerPoint at 15 it is
    // the higher one, 15, whereas destination 3 reports PowerPoint's own number.
    EXPECT_EQ(0, service->GetOfficeVersion());
    SetClassesRoot(L"Word.Application\\CurVer", L"", L"Word.Application.11");
    SetClassesRoot(L"PowerPoint.Application\\CurVer", L"", L"PowerPoint.Application.15");
    EXPECT_EQ(15, service->GetOfficeVersion());
    EXPECT_EQ(15, service->GetApplicationVersion(3));
    ClearClassesRoot(L"Word.Application\\CurVer");
    ClearClassesRoot(L"PowerPoint.Application\\CurVer");

    // OpenOffice: -1 without keys, else the highest major "ProductVersion" below the key.
    EXPECT_EQ(-1, service->GetApplicationVersion(6));
    // The values lie in different subkeys, two levels below this one, so the search has to
    // descend. "3.2.1" counts as 3 and "4.1" as 4, while "beta" has no leading number and must not
    // disturb the result, 4.
    const std::wstring base = L"SOFTWARE\\OpenOffice.org\\OpenOffice.org";
    PObj::WriteSetupValue(false, (base + L"\\Layers\\URE").c_str(), L"ProductVersion", L"3.2.1");
    PObj::WriteSetupValue(false, (base + L"\\Layers\\Basis").c_str(), L"ProductVersion", L"4.1");
    PObj::WriteSetupValue(false, (base + L"\\Other\\X").c_str(), L"ProductVersion", L"beta");
    EXPECT_EQ(4, service->GetApplicationVersion(6));
    EXPECT_TRUE(RaisesInternalError([&] { service->InsertIntoCurrentWordDocument(nullptr, L"/tmp/x.doc"); }));
    EXPECT_TRUE(service->IsSendByMailAvailable());
    // The texts come from the library's own message table.
    EXPECT_EQ("Opening the document in the PDF viewer...", Utf8(SendTo::CSendToApplication::GetStartingApplicationMessage(4)));
    EXPECT_EQ("Handing the document to the mail application...", Utf8(SendTo::CSendToMail::GetStartingApplicationMessage()));
    EXPECT_EQ("The application to send the document to is not available.",
              Utf8(PObj::CMessage(L"ERR_ST_SEND_TARGET_NOT_AVAILABLE").Text()));
}

TEST_F(SendOutDocument, AnUnavailableDestinationIsRefusedBeforeAnyExport)
{
    PObj::CPtr<ISendOut> service = Service();
    // Wraps the real exporter and notes the formats asked of it. The list being empty at the end
    // is what proves that the refusal came before any export.
    PObj::CPtr<CRecordingExporter> exporter = new CRecordingExporter(Exporter());
    for (int destination : {2, 3, 5, 7, 8, 9}) {
        EXPECT_EQ(L"ERR_ST_SEND_TARGET_NOT_AVAILABLE",
                  CheckErrorOf([&] { service->ExportAndSend(destination, exporter.Ptr(), Pages(), nullptr, nullptr); }))
            << destination;
        // No x.rtf is written in this test, yet the error names the target and not the file: the
        // destination is judged first.
        EXPECT_EQ(L"ERR_ST_SEND_TARGET_NOT_AVAILABLE",
                  CheckErrorOf([&] { service->Send(destination, Wide(folder + "/x.rtf"), nullptr); }));
    }
    EXPECT_TRUE(exporter->formats.empty());
    EXPECT_TRUE(Recorded().empty());
    // A null exporter breaks the destinations' contract.
    EXPECT_TRUE(RaisesInternalError([&] { service->ExportAndSend(0, nullptr, Pages(), nullptr, nullptr); }));
}

TEST_F(SendOutDocument, PdfAndOpenDocumentOpenInTheDesktopsApplications)
{
    if (EmptyDesktop())
        GTEST_SKIP() << "no handlers on the empty desktop";
    PObj::CPtr<ISendOut> service = Service();
    ASSERT_EQ(0u, service->ExportAndSend(4, Exporter(), Pages(), nullptr, nullptr));
    // The handler runs as a separate process, so its record may not exist yet when ExportAndSend
    // returns. The three lines awaited are the "--" separator, the kind of handler and the
    // argument it received.
    std::vector<std::string> lines = WaitForRecorded(3);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("pdf", lines[1]);
    // The exported file has to outlive the call in the work folder, because the application opens
    // it in its own time.
    EXPECT_EQ(workFolder, std::filesystem::path(lines[2]).parent_path().string());
    EXPECT_EQ(".pdf", std::filesystem::path(lines[2]).extension().string());
    EXPECT_EQ("%PDF", ReadFile(lines[2]).substr(0, 4));

    // The record grows with every hand-over. Left uncleared, the next wait for three lines would
    // be satisfied at once by those of the PDF.
    ClearRecorded();
    ASSERT_EQ(0u, service->ExportAndSend(6, Exporter(), Pages(), nullptr, nullptr));
    lines = WaitForRecorded(3);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("office", lines[1]);
    ASSERT_EQ(0u, lines[2].rfind("--file=" + workFolder + "/", 0)) << lines[2];
    // Dropping the seven characters of "--file=" leaves the path. An OpenDocument file is a ZIP
    // archive and therefore begins with "PK".
    EXPECT_EQ("PK", ReadFile(lines[2].substr(7)).substr(0, 2));

    // An existing file; a missing one is not handed over.
    ClearRecorded();
    const std::string existing = folder + "/given.pdf";
    WriteFile(existing, "%PDF-1.4\n");
    // Send hands over the given path itself: the record must name given.pdf in the document
    // folder, not a copy in the work folder.
    EXPECT_TRUE(service->Send(4, Wide(existing), nullptr));
    EXPECT_EQ((std::vector<std::string>{"--", "pdf", existing}), WaitForRecorded(3));
    EXPECT_EQ(L"ERR_ST_SENDING_TO_ACROBAT", CheckErrorOf([&] { service->Send(4, Wide(folder + "/none.pdf"), nullptr); }));

    // A failed export starts nothing.
    ClearRecorded();
    PObj::CPtr<CRecordingExporter> failing = new CRecordingExporter(Exporter());
    // Format 6 is the one destination 4 exports to, so the wrapper fails exactly this export. Its
    // result, 2, has to come back to the caller unchanged.
    failing->failFormat = 6;
    failing->failResult = 2;
    EXPECT_EQ(2u, service->ExportAndSend(4, failing.Ptr(), Pages(), nullptr, nullptr));
    // There is no event to wait for when nothing should happen, so a fixed pause gives a handler
    // started by mistake time to write its record.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(Recorded().empty());
}

// --- work files and lookups -----------------------------------------------------------------------

TEST(SendOutWorkFiles, NamesInTheWorkFolder)
{
    const std::string work = NewFolder("names");
    SendTo::SetSendToWorkFolder(Wide(work));
    // Given only an extension, the function leaves a file behind under the new name. The form with
    // a name, tested further down, returns a free path and creates nothing.
    const std::string first = Utf8(SendTo::NewFileInSendToWorkFolder(L".pdf"));
    const std::string second = Utf8(SendTo::NewFileInSendToWorkFolder(L".pdf"));
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        EXPECT_EQ(work, std::filesystem::path(path).parent_path().string());
        EXPECT_EQ(".pdf", std::filesystem::path(path).extension().string());
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << "the name is reserved";
    }

    // Reduces the result to its file name, which keeps the cases below short; the folder is
    // checked separately in the last one.
    auto named = [&](const wchar_t* name, const wchar_t* ext) {
        return std::filesystem::path(Utf8(SendTo::NewFileInSendToWorkFolder(name, ext))).filename().string();
    };
    // A removable file of the name goes; a name that is held is numbered.
    WriteFile(work + "/Report.pdf", "old");
    EXPECT_EQ("Report.pdf", named(L"Report", L".pdf"));
    EXPECT_FALSE(std::filesystem::exists(work + "/Report.pdf"));
    // A directory, even an empty one, counts as held and not as removable. The counter starts at 0
    // and goes before the extension: Report0.pdf, then Report1.pdf once that name is held too.
    std::filesystem::create_directory(work + "/Report.pdf");
    EXPECT_EQ("Report0.pdf", named(L"Report", L".pdf"));
    std::filesystem::create_directory(work + "/Report0.pdf");
    EXPECT_EQ("Report1.pdf", named(L"Report", L".pdf"));
    std::filesystem::create_symlink(work + "/Report0.pdf", work + "/Report1.pdf");
    // Two rules in one case: an extension already in the name is dropped whatever its case, so
    // there is no "Report.PDF.pdf", and the link at Report1.pdf is neither followed nor deleted,
    // which makes 2 the next number.
    EXPECT_EQ("Report2.pdf", named(L"Report.PDF", L".pdf"));
    EXPECT_TRUE(std::filesystem::is_symlink(work + "/Report1.pdf"));
    // Only one plain name component stays.
    EXPECT_EQ("passwd.pdf", named(L"../../etc/passwd", L".pdf"));
    // Backslashes separate folders here as slashes do, so "a\b\x" keeps only its last component.
    EXPECT_EQ("x.pdf", named(L"a\\b\\x", L".pdf"));
    // ".." leaves no usable component, so the name falls back to "tmp" and the result cannot climb
    // out of the work folder.
    EXPECT_EQ("tmp.pdf", named(L"..", L".pdf"));
    EXPECT_EQ("-n.pdf", named(L"-n", L".pdf"));
    EXPECT_EQ(work, std::filesystem::path(Utf8(SendTo::NewFileInSendToWorkFolder(L"../x", L".pdf"))).parent_path().string());
}

TEST(SendOutLookups, VersionsAndPathsFromAFilledStore)
{
    const struct {
        const wchar_t* versioned;
        // The number counts only when it follows the asked name and a dot, with case ignored:
        // "word.document.8" gives 8. A missing or non-numeric suffix, another application's name
        // and an empty value all give 0.
        int number;
    } versions[] = {{L"word.document.8", 8},   {L"Word.Document", 0}, {L"Word.Document.", 0},
                    {L"Word.Application.12", 0}, {L"Word.Document.x", 0}, {L"", 0}};
    for (const auto& row : versions) {
        SetClassesRoot(L"Word.Document\\CurVer", L"", row.versioned);
        EXPECT_EQ(row.number, SendTo::GetApplicationVersionNumber(L"Word.Document")) << Utf8(row.versioned);
    }
    ClearClassesRoot(L"Word.Document\\CurVer");

    const std::string folder = NewFolder("programs");
    const std::string spaced = folder + "/My Office/word.bin";
    std::filesystem::create_directories(folder + "/My Office");
    // Empty files are enough, because the lookup tests whether the path names a file and does not
    // look inside it.
    WriteFile(spaced, "");
    WriteFile(folder + "/plain.bin", "");
    // Each command line is paired with the program path expected from it. A quoted path ends at
    // its closing quote and so may contain a space; an unquoted one loses leading blanks and its
    // arguments; a path that names no file gives an empty result.
    const struct {
        std::string command;
        std::string path;
    } commands[] = {{"\"" + spaced + "\" /n \"%1\"", spaced},
                    {"  " + folder + "/plain.bin /dde", folder + "/plain.bin"},
                    {folder + "/plain.bin", folder + "/plain.bin"},
                    {"/nowhere/app.bin %1", ""}};
    for (const auto& row : commands) {
        SetClassesRoot(L"Test.App\\shell\\open\\command", L"", Wide(row.command).Ptr());
        EXPECT_EQ(row.path, Utf8(SendTo::GetApplicationPath(L"Test.App"))) << row.command;
    }
    // The class id's local server when the command names no file; quotes go only around a longer value.
    SetClassesRoot(L"Test.App", L"CLSID", L"{1234}");
    // The last row above left "/nowhere/app.bin %1" as the open command, so the lookup now falls
    // back to the class id. The server's value is returned whole, space included, although this
    // test creates no such file.
    PObj::WriteSetupValue(true, L"Software\\Classes\\CLSID\\{1234}\\LocalServer32", L"", L"\"/opt/server bin\"");
    EXPECT_EQ("/opt/server bin", Utf8(SendTo::GetApplicationPath(L"Test.App")));
    PObj::WriteSetupValue(true, L"Software\\Classes\\CLSID\\{1234}\\LocalServer32", L"", L"\"\"");
    EXPECT_EQ("\"\"", Utf8(SendTo::GetApplicationPath(L"Test.App")));
    ClearClassesRoot(L"Test.App", L"CLSID");
    // The class id may also be the unnamed value of a CLSID subkey. The CLSID value was cleared
    // just before, so this answer can come only from the subkey, which leads to the same server
    // entry, still two quotes.
    SetClassesRoot(L"Test.App\\CLSID", L"", L"{1234}");
    EXPECT_EQ("\"\"", Utf8(SendTo::GetApplicationPath(L"Test.App")));
    EXPECT_EQ("", Utf8(SendTo::GetApplicationPath(L"")));
}

// --- mail -----------------------------------------------------------------------------------------

class SendOutMail : public SendOutDocument {};

TEST_F(SendOutMail, OneFileReachesTheMailProgramUnderAFreeName)
{
    if (EmptyDesktop()) {
        // No mail program: nothing is started and the hand-over answers 1.
        const std::string file = folder + "/Scan.pdf";
        WriteFile(file, "%PDF-1.4\n");
        PObj::CArray<PObj::CUnicodeString> files;
        files.Add(Wide(file));
        // The hand-over reports the absence of a mail program through its result, 1, and raises
        // nothing.
        EXPECT_EQ(1u, Service()->SendByMail(files, nullptr, L"", true));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(Recorded().empty());
        return;
    }
    const std::string mailFolder = Utf8(SendTo::CSendToMail::MailFolder());

    // The space and the brackets make the URL escape characters, so the checks below cover the
    // encoding and its decoding in AttachmentOf.
    const std::string file = folder + "/Scan (1).pdf";
    WriteFile(file, "%PDF-1.4 scan\n");
    PObj::CArray<PObj::CUnicodeString> files;
    files.Add(Wide(file));
    std::vector<std::string> attachments;
    // Sends the same file three times. The first copy keeps its name; the later two find that name
    // taken in the mail folder and have to take another.
    for (int round = 0; round < 3; round++) {
        ClearRecorded();
        ASSERT_EQ(0u, Service()->SendByMail(files, nullptr, L"someone@example.org", true));
        const std::vector<std::string> lines = WaitForRecorded(3);
        ASSERT_EQ(3u, lines.size());
        EXPECT_EQ("mail", lines[1]);
        attachments.push_back(AttachmentOf(lines[2]));
        // The mail program gets a copy in the mail folder, not the caller's file, and the copy
        // must hold the same bytes.
        EXPECT_EQ(mailFolder, std::filesystem::path(attachments.back()).parent_path().string()) << lines[2];
        EXPECT_EQ("%PDF-1.4 scan\n", ReadFile(attachments.back()));
    }
    struct stat info;
    // lstat does not follow links, so a link standing in for the mail folder would fail the
    // directory check. Mode 0700 keeps the attachments closed to other users.
    ASSERT_EQ(0, lstat(mailFolder.c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(0700u, info.st_mode & 0777);
    EXPECT_EQ("Scan (1).pdf", std::filesystem::path(attachments[0]).filename().string());
    const std::string second = std::filesystem::path(attachments[1]).filename().string();
    const std::string third = std::filesystem::path(attachments[2]).filename().string();
    // "Scan (1)" + "%Y-%m-%d(%H:%M:%S)" + ".pdf"; in the same second a counter follows.
    EXPECT_EQ(8u + 20u + 4u, second.size()) << second;
    // Position size - 5 is the character just before ".pdf". In the 32 characters of the second
    // name it is index 27, the bracket that closes the time.
    EXPECT_EQ(')', second[second.size() - 5]);
    EXPECT_NE(second, third);
    // The clock may or may not tick between the last two rounds. Within one second the third name
    // gains "-1" and grows from 32 to 34 characters; otherwise it differs in its time and the
    // lengths match.
    if (third.size() == second.size() + 2) {
        EXPECT_EQ(second.substr(0, second.size() - 4) + "-1.pdf", third);
    }

    // A name that begins with "-" travels as a file.
    ClearRecorded();
    const std::string dashed = folder + "/-dashed.pdf";
    WriteFile(dashed, "%PDF-1.4 dash\n");
    files.DeleteAt(0, files.Size());
    files.Add(Wide(dashed));
    ASSERT_EQ(0u, Service()->SendByMail(files, nullptr, L"", false));
    const std::vector<std::string> lines = WaitForRecorded(3);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("%PDF-1.4 dash\n", ReadFile(AttachmentOf(lines[2])));

    // A missing file raises before anything starts.
    files.Add(Wide(folder + "/missing.pdf"));
    ClearRecorded();
    // The list still holds the existing dashed file, so this also shows that one missing file
    // stops the whole hand-over and not just its own part.
    EXPECT_TRUE(RaisesInternalError([&] { Service()->SendByMail(files, nullptr, L"", false); }));
    EXPECT_TRUE(Recorded().empty());
}

TEST_F(SendOutMail, PagesExportedFilePerPageTravelAsOneArchive)
{
    if (EmptyDesktop())
        GTEST_SKIP() << "no mail program on the empty desktop";
    PObj::CPtr<ISendOut> service = Service();
    // The second round runs with the first archive already in the mail folder and must again
    // deliver a complete archive.
    for (int round = 0; round < 2; round++) {
        ClearRecorded();
        ASSERT_EQ(0u, service->ExportAndSendByMail(Engine::BEF_PDF, Engine::FEM_FilePerPage, L"Pages", Exporter(),
                                                   Pages(), nullptr, nullptr, L"", true));
        const std::vector<std::string> lines = WaitForRecorded(3);
        ASSERT_EQ(3u, lines.size());
        const std::string archive = AttachmentOf(lines[2]);
        const std::string name = std::filesystem::path(archive).filename().string();
        EXPECT_EQ(0u, name.rfind("VQArchive-", 0)) << name;
        EXPECT_EQ(".zip", std::filesystem::path(archive).extension().string());
        // "unzip -Z1" prints one entry name per line, so the three pages must come out as three
        // lines. The quotes protect the path from the shell.
        const std::string listing = Shell("unzip -Z1 '" + archive + "'");
        std::vector<std::string> entries;
        std::istringstream in(listing);
        for (std::string line; std::getline(in, line);)
            entries.push_back(line);
        ASSERT_EQ(3u, entries.size()) << listing;
        for (const std::string& entry : entries) {
            // Entries carry bare file names, so unpacking does not recreate the folders the pages
            // were exported to.
            EXPECT_EQ(std::string::npos, entry.find('/')) << entry;
            EXPECT_EQ(".pdf", std::filesystem::path(entry).extension().string());
        }
        EXPECT_EQ("%PDF", Shell("unzip -p '" + archive + "' '" + entries[0] + "' | head -c 4"));
    }
    // No partial archive is left behind.
    for (const std::string& name : FilesIn(Utf8(SendTo::CSendToMail::MailFolder())))
        EXPECT_EQ(std::string::npos, name.find(".part")) << name;

    // A whole document under its name; a refused format raises before the exporter runs.
    ClearRecorded();
    ASSERT_EQ(0u, service->ExportAndSendByMail(Engine::BEF_DOCX, Engine::FEM_SingleFile, L"Invoice", Exporter(), Pages(),
                                               nullptr, nullptr, L"", true));
    const std::vector<std::string> lines = WaitForRecorded(3);
    ASSERT_EQ(3u, lines.size());
    EXPECT_EQ("Invoice.docx", std::filesystem::path(AttachmentOf(lines[2])).filename().string());
    EXPECT_NE(std::string::npos, Shell("unzip -Z1 '" + AttachmentOf(lines[2]) + "'").find("word/document.xml"));
    // The export goes through the work folder under the document's name, and the file is still
    // there after the mail was handed over.
    EXPECT_TRUE(std::filesystem::exists(workFolder + "/Invoice.docx"));
    PObj::CPtr<CRecordingExporter> exporter = new CRecordingExporter(Exporter());
    EXPECT_TRUE(RaisesInternalError([&] {
        service->ExportAndSendByMail(Engine::BEF_HTML, Engine::FEM_SingleFile, L"", exporter.Ptr(), Pages(), nullptr,
                                     nullptr, L"", true);
    }));
    EXPECT_TRUE(exporter->formats.empty());
    EXPECT_EQ(L".csv", SendTo::CSendToMail::getExtensionByExportFormat(12));
}

// --- clipboard ------------------------------------------------------------------------------------

TEST_F(SendOutDocument, TheClipboardReceivesTextRtfAndSpreadsheet)
{
    NSPasteboard* board = NSPasteboard::generalPasteboard();
    // The pasteboard outlives a single test, so it is emptied first; otherwise older contents
    // could satisfy the checks below.
    board->clearContents();
    PObj::CPtr<CRecordingExporter> exporter = new CRecordingExporter(Exporter());
    ASSERT_EQ(0u, Service()->ExportAndSend(0, exporter.Ptr(), Pages(), nullptr, nullptr));
    // One send to the clipboard runs three exports in a fixed order: text (8), RTF (0) and
    // spreadsheet (4).
    EXPECT_EQ((std::vector<int>{8, 0, 4}), exporter->formats);
    NSRef<NSString> text = board->stringForType(NSPasteboardTypeString);
    ASSERT_TRUE(text);
    const std::vector<std::string> words = EngineTesting::CExportFixture::Words(1);
    EXPECT_NE(std::string::npos, text->utf8().find(words.front())) << text->utf8();
    NSRef<NSData> rtf = board->dataForType(NSPasteboardTypeRTF);
    ASSERT_TRUE(rtf);
    // The data is not a terminated string, so exactly the five bytes of the RTF signature are
    // taken.
    EXPECT_EQ("{\\rtf", std::string(static_cast<const char*>(rtf->bytes()), 5));
    NSRef<NSData> sheet = board->dataForType(NSStr("application/vnd.ms-excel"));
    ASSERT_TRUE(sheet);
    EXPECT_NE(std::string::npos, std::string(static_cast<const char*>(sheet->bytes()), sheet->length()).find("Workbook"));
    // The work files are gone.
    EXPECT_TRUE(FilesIn(workFolder).empty());

    // An RTF export that does not complete stops the run before the spreadsheet.
    board->clearContents();
    PObj::CPtr<CRecordingExporter> failing = new CRecordingExporter(Exporter());
    failing->failFormat = 0;
    EXPECT_EQ(1u, Service()->ExportAndSend(0, failing.Ptr(), Pages(), nullptr, nullptr));
    EXPECT_EQ((std::vector<int>{8, 0}), failing->formats);
    // The text export had already succeeded when RTF failed, yet no text is on the pasteboard: a
    // run that breaks off must not leave part of its result there.
    EXPECT_FALSE(board->stringForType(NSPasteboardTypeString));
}

// A caller's callback that keeps the reported percentages in order and never cancels; the other
// notifications are ignored.
class CPercentages : public IProcessingCallback {
public:
    void PumpMessages() override {}
    bool IsCancelled() override { return false; }
    void ReportPercentage(int percent) override { reported.push_back(percent); }
    void NotifyProcessingMessage(const PObj::CUnicodeString&, Engine::TWarningSeverity) override {}
    void NotifyProcessingStart() override {}
    void NotifyProcessingEnd() override {}
    std::vector<int> reported;
};

TEST(SendOutClipboard, TheRelayMapsEachExportIntoItsShare)
{
    PObj::CPtr<CPercentages> caller = new CPercentages;
    PObj::CPtr<SendTo::CExportForClipboardCallback> relay = new SendTo::CExportForClipboardCallback(caller.Ptr());
    // Before a range is set, the relay passes values through unchanged, so 70 arrives as 70.
    relay->ReportPercentage(70);
    relay->SetPersentageRange(33, 66);
    relay->ReportPercentage(0);
    // Within 33 to 66, half way is 33 + 50 * 33 / 100 = 49.5, which is cut to 49. The ends map to
    // 33 and 66, and the next range starts at 66, so the caller's progress does not jump back
    // between exports.
    relay->ReportPercentage(50);
    relay->ReportPercentage(100);
    relay->SetPersentageRange(66, 99);
    relay->ReportPercentage(100);
    EXPECT_EQ((std::vector<int>{70, 33, 49, 66, 99}), caller->reported);
    // A range may neither start below 0 nor run backwards; both raise an internal error.
    EXPECT_TRUE(RaisesInternalError([&] { relay->SetPersentageRange(-1, 5); }));
    EXPECT_TRUE(RaisesInternalError([&] { relay->SetPersentageRange(50, 10); }));
}

}  // namespace
