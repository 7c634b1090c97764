// Batches in folders: files, reopening in another process, locks held by other processes, versions,
// damaged files and the page order.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <leptonica/allheaders.h>

#include "../src/FileLocks.h"
#include "EngineTesting.h"
#include "Image/ImagePix.h"
#include "PObj/Archive.h"
#include "PObj/FileSystem.h"
#include "PObj/MemoryFile.h"
#include "PObj/TempFile.h"
#include "PObjTesting.h"
#include "Toolset/Tools/TempFolder.h"
#include "Toolset/Xml/XmlTools.h"

namespace FolderBatchTesting {

// The length goes in explicitly, so the conversion takes the string's whole byte count and does
// not depend on a terminator. The input has to be UTF-8, which is what the test literals and the
// paths from Utf8Of hold.
PObj::CUnicodeString WideText(const std::string& text)
{
    return PObj::CUnicodeString(text.data(), static_cast<int>(text.size()), PObj::CP_UTF8);
}

// Runs the function in a child process; its result is the child's exit code.
int InChild(const std::function<int()>& run)
{
    return EngineTesting::RunInChild(run);
}

// Returns the file's bytes unconverted, so tests can compare two states of a file exactly, down to
// white space and the encoding declaration.
std::string FileText(const PObj::CUnicodeString& path)
{
    PObj::CFile file(path, PObj::CFile::modeRead);
    std::string text(static_cast<size_t>(file.GetLength()), '\0');
    // An empty file gives an empty string without a read call.
    if (!text.empty())
        file.ReadRecord(text.data(), static_cast<int>(text.size()));
    return text;
}

// Replaces whatever the file held. Tests write short texts over a longer engine.xml and then
// expect FileText to return exactly the short one, so no tail of the old content may remain.
void WriteText(const PObj::CUnicodeString& path, const std::string& text)
{
    PObj::CFile file(path, PObj::CFile::modeWrite | PObj::CFile::modeCreate);
    file.Write(text.data(), static_cast<int>(text.size()));
}

// Lists the regular files under the folder, at any depth, as paths relative to it. An entry keeps
// the leading "./" of find and the newline of fgets, as in "./pages/x.xml\n", and callers that
// build a path have to cut off both. The sorting makes two listings of an unchanged folder compare
// equal.
std::vector<std::string> FilesIn(const PObj::CUnicodeString& folder)
{
    std::vector<std::string> names;
    // The && matters: when the folder is missing, cd fails and find does not run, so the list is
    // empty instead of showing the current directory. The single quotes let folder names contain
    // spaces, as many test folders do, but a name with a single quote in it would break the
    // command.
    std::string command = "cd '" + EngineTesting::Utf8Of(folder) + "' && find . -type f | sort";
    FILE* pipe = popen(command.c_str(), "r");
    char line[512];
    while (pipe && fgets(line, sizeof(line), pipe))
        names.push_back(line);
    if (pipe)
        pclose(pipe);
    return names;
}

// Shared ground for the batch tests. googletest constructs a new fixture object for each test, so
// scratch is constructed anew as well, and two tests can both use a folder name such as "damaged".
// A page is recognised by its comment, which lets a whole page order be written as a short string.
class FolderBatch : public ::testing::Test {
protected:
    // The new batch is not open yet: a test has to call Create or Open on it before it uses the
    // pages.
    PObj::CPtr<IBatch> NewBatch() { return PObj::CreateObject<IBatch>(L"Engine::IBatch"); }
    PObj::CUnicodeString Folder(const wchar_t* name) { return PObj::FileSystem::Merge(scratch.GetName(), name); }
    // A batch with pages whose comments are the letters, in order.
    PObj::CPtr<IBatch> BatchOfPages(const PObj::CUnicodeString& folder, const std::string& letters)
    {
        // The batch is returned still open. Tests that damage its files or look at them from a
        // fresh opening call Close on it first; tests about sharing keep it open on purpose.
        PObj::CPtr<IBatch> batch = NewBatch();
        batch->Create(folder);
        for (char letter : letters) {
            EngineTesting::CPageFixture fixture;
            // The 40 by 30 size is relied on elsewhere: the copy test expects a width of 40 for
            // pages made here and 20 for those of its memory batch.
            fixture.Width = 40;
            fixture.Height = 30;
            PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
            page->SetComment(WideText(std::string(1, letter)));
        }
        return batch;
    }
    // Joins the page comments in page order, so a batch whose pages are commented c and a gives
    // "ca". Numbering is checked on the way, which means a comparison with the expected letters
    // also proves that the numbers run from 1 without gaps.
    static std::string Order(IBatch* batch)
    {
        std::string order;
        IBatchPages* pages = batch->GetPages();
        for (int i = 0; i < pages->GetCount(); i++) {
            PObj::CPtr<IBatchPage> page = pages->GetItem(i);
            // Items are indexed from 0 and page numbers start at 1, so item 0 has to bear number
            // 1. The text returned otherwise equals no order that a test expects, so the
            // comparison fails and shows the cause.
            if (page->GetNumber() != i + 1)
                return "bad number";
            order += EngineTesting::Utf8Of(page->GetComment());
        }
        return order;
    }

    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
};

// Builds a batch with varied content, closes it, and lets a child process open the folder with a
// new batch object. The child can find the content only through what was stored, not through
// objects this process still has in memory.
TEST_F(FolderBatch, AnotherProcessReopensTheSamePagesEventsAndPixels)
{
    const PObj::CUnicodeString folder = Folder(L"restart");
    PObj::CPtr<IBatch> batch = NewBatch();
    batch->Create(folder);  // a missing folder is made
    // One page for each of the three pixel formats, so that the stored image of each is read back
    // and its format compared.
    struct {
        Image::TImageInternalFormat format;
        const wchar_t* comment;
    } kinds[] = {{Image::IIF_BlackWhite, L"bw"}, {Image::IIF_Gray, L"grey"}, {Image::IIF_Color, L"colour"}};
    for (const auto& kind : kinds) {
        EngineTesting::CPageFixture fixture;
        fixture.Width = 64;
        fixture.Height = 32;
        fixture.ColorType = kind.format;
        fixture.Events.push_back({IBatchPageEditor::E_Recognized, L"Ann", L"Read", L"", 1700000000});
        fixture.Warnings.push_back({L"Low resolution", Engine::BPWT_Text, Engine::WS_Warning});
        fixture.Source.Kind = 1;
        // The characters <, > and & have to be escaped in XML, and the child compares the path
        // exactly. The text block further down uses them for the same reason.
        fixture.Source.Path = L"/scans/a <&> b.tif";
        fixture.Symbols = 12;
        fixture.UncertainSymbols = 3;
        PObj::CPtr<IBatchPage> page = EngineTesting::AddPage(batch, fixture);
        page->SetComment(kind.comment);
    }
    // This is the fourth page, at index 3. It exists to be deleted before the batch is closed.
    EngineTesting::AddPage(batch)->SetComment(L"gone");
    IBatchPages* pages = batch->GetPages();
    // The colour page gets a text block and a container with a picture.
    std::vector<std::wstring> blockIds;
    {
        PObj::CPtr<IBatchPage> colour = pages->GetItem(2);
        // The inner braces end the scope of this object before the pages are renumbered and the
        // batch is closed, so the layout is edited only while it lives.
        EngineTesting::CPageLocked locked(colour);
        IBlock* root = colour->GetLayout()->GetBlock();
        IBlock* text = EngineTesting::AddBlock(root, Engine::BT_Text, PObj::CRect(1, 2, 30, 12));
        EngineTesting::AddText(colour, text, {L"First <line> & more", L"Second"});
        IBlock* container = EngineTesting::AddBlock(root, Engine::BT_Container, PObj::CRect(0, 14, 60, 30));
        EngineTesting::AddBlock(container, Engine::BT_Picture, PObj::CRect(2, 16, 20, 28));
        CBlocksArray all;
        root->CollectBlocks(0xFF, all);
        // The ids are kept in the order CollectBlocks gives them. The child compares the whole
        // list and also takes the entry at index 1 as the text block, with the root before it.
        blockIds = EngineTesting::IdsOf(all);
    }
    // Colour first, then the others; the fourth page is deleted.
    PObj::CArray<CBatchPageRenumberReq> requests;
    // A single request is enough: the colour page gets number 1 and the others move up behind it.
    // The order bw, grey, colour, gone becomes colour, bw, grey, gone, so index 3 is still the
    // page to delete.
    requests.Add(CBatchPageRenumberReq{pages->GetItem(2).Ptr(), 1});
    pages->Renumber(requests);
    CBatchPagesArray deleted;
    deleted.Add(pages->GetItem(3));
    pages->DeletePages(deleted);
    pages->Commit();
    EXPECT_EQ("colourbwgrey", Order(batch));
    batch->Close();
    // A page has two files here, its image and its XML, so three pages left give 6 / 2 = 3. The
    // files of the deleted page have to be gone.
    EXPECT_EQ(3u, FilesIn(PObj::FileSystem::Merge(folder, L"pages")).size() / 2);

    const int failures = InChild([&] {
        PObj::CPtr<IBatch> reopened = NewBatch();
        reopened->Open(folder);
        // Each check has a bit of its own, because the exit code is all that comes back from the
        // child. A result of 10 is 2 + 8: the event check failed, and so did the check of symbol
        // counts or source path. All seven bits add up to 127, which fits an exit code.
        int bad = 0;
        if (Order(reopened) != "colourbwgrey")
            bad |= 1;
        // Listed in the order after the renumbering, colour first, not in the order in which the
        // pages were added.
        const int depths[] = {Image::IIF_Color, Image::IIF_BlackWhite, Image::IIF_Gray};
        for (int i = 0; i < 3; i++) {
            PObj::CPtr<IBatchPage> page = reopened->GetPages()->GetItem(i);
            PObj::CPtr<IBatchPageEvent> event = page->GetRecognizedEvent();
            if (!event || event->GetText(0) != PObj::CUnicodeString(L"Ann") || event->GetTime() != 1700000000)
                bad |= 2;
            if (page->GetWarningsCount() != 1 || page->GetWarning(0).Severity != Engine::WS_Warning)
                bad |= 4;
            int total = 0, uncertain = 0;
            page->GetSymbolCounts(total, uncertain);
            if (total != 12 || uncertain != 3 ||
                page->GetImageSource().Path != PObj::CUnicodeString(L"/scans/a <&> b.tif"))
                bad |= 8;
            // The page is held while its pixels, layout and text are read, and released at the end
            // of each round, before the batch is closed.
            reopened->GetPages()->LockPage(page);
            PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
            if (image->GetWidth() != 64 || image->GetHeight() != 32 || image->GetInternalFormat() != depths[i])
                bad |= 16;
            if (i == 0) {
                CBlocksArray all;
                page->GetLayout()->GetBlock()->CollectBlocks(0xFF, all);
                if (EngineTesting::IdsOf(all) != blockIds)
                    bad |= 32;
                DocumentProcessing::CBlockId textId;
                // With fewer than two ids the index would run past the end of the vector. The
                // fallback lets the child go on and report the failure through its bits instead of
                // crashing.
                textId.CreateFromString(blockIds.size() > 1 ? blockIds[1].c_str() : L"");
                PObj::CPtr<IPageElement> element = page->GetTextStorage()->GetPageElementByBlock(textId);
                // A missing element leaves text null, and the condition below tests that first, so
                // a lost text block sets bit 64 without a null pointer being used.
                IText* text = element ? element->GetAsText() : nullptr;
                if (!text || text->GetParagraphsCount() != 2 ||
                    EngineTesting::TextOf(text->GetParagraph(0)) != L"First <line> & more" ||
                    EngineTesting::TextOf(text->GetParagraph(1)) != L"Second")
                    bad |= 64;
            }
            reopened->GetPages()->UnlockPage(page);
        }
        reopened->Close();
        return bad;
    });
    EXPECT_EQ(0, failures);
}

// A child holds the first page while this process, which has the same batch open, looks at it and
// tries to lock it. Then the child is killed and the same questions are asked again. InChild does
// not fit here, since the child has to stay alive while the parent checks.
TEST_F(FolderBatch, APageAnotherProcessHoldsRefusesTheLockUntilThatProcessDies)
{
    const PObj::CUnicodeString folder = Folder(L"shared");
    PObj::CPtr<IBatch> batch = BatchOfPages(folder, "ab");
    // The pipe tells the parent when the child has the lock. Without it the checks could run
    // before the child had even opened the batch.
    int ready[2];
    ASSERT_EQ(0, pipe(ready));
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        PObj::CPtr<IBatch> other = NewBatch();
        other->Open(folder);
        other->GetPages()->LockPage(other->GetPages()->GetItem(0));
        char byte = 1;
        // Sent after LockPage has returned, so the byte arriving means that the page is held. The
        // child then sleeps in pause until it is killed, and _exit keeps it from running on into
        // the parent's half of the test.
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char byte = 0;
    // Blocks until the child's byte arrives; the checks below depend on that.
    ASSERT_EQ(1, read(ready[0], &byte, 1));
    PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(0);
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    EXPECT_TRUE(page->IsLocked());
    EXPECT_FALSE(page->IsOpened());
    // The assertion guards the next line, which uses the event. The event's first text has to say
    // something about who uses the page.
    ASSERT_TRUE(page->GetUsedByEvent());
    EXPECT_FALSE(page->GetUsedByEvent()->GetText(0).IsEmpty());
    // The refusal must leave the page as it was, not half opened, which the next line checks. The
    // second page is free, so the lock concerns one page and not the batch.
    EXPECT_EQ(L"ERR_EN_PAGE_IN_USE", PObjTesting::CheckErrorOf([&] { batch->GetPages()->LockPage(page); }));
    EXPECT_FALSE(page->IsOpened());
    EXPECT_FALSE(batch->GetPages()->GetItem(1)->IsLocked());
    // One user is the batch opened here and the other is the child's.
    EXPECT_EQ(2, support->GetUsersCount(batch));

    // SIGKILL cannot be caught, so the child runs no code that could release the page or remove
    // its files. waitpid returns once the child has ended, so the checks below do not race with
    // its death.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // The dead process's lock and user files are still there and count for nothing.
    EXPECT_FALSE(page->IsLocked());
    EXPECT_EQ(1, support->GetUsersCount(batch));
    // Being reported as unlocked is not enough: the page must really be obtainable after its
    // holder died.
    batch->GetPages()->LockPage(page);
    EXPECT_TRUE(page->IsOpened());
    batch->GetPages()->UnlockPage(page);
}

TEST_F(FolderBatch, ACopiedFolderWithItsLockAndUserFilesIsNeitherLockedNorInUse)
{
    const PObj::CUnicodeString folder = Folder(L"original");
    PObj::CPtr<IBatch> batch = BatchOfPages(folder, "ab");
    batch->GetPages()->LockPage(batch->GetPages()->GetItem(0));
    const PObj::CUnicodeString copy = Folder(L"copy");
    // The copy is made while the batch is open and holds its first page, so the lock and user
    // files are in the folder when cp runs. Closing the batch first would leave nothing to test.
    // The -a option also keeps the files' times and modes.
    ASSERT_EQ(0, system(("cp -a '" + EngineTesting::Utf8Of(folder) + "' '" + EngineTesting::Utf8Of(copy) + "'").c_str()));
    batch->Close();
    PObj::CPtr<IBatch> copied = NewBatch();
    copied->Open(copy);
    EXPECT_FALSE(copied->GetPages()->GetItem(0)->IsLocked());
    // The one user is the batch just opened on the copy. The user file that came along with the
    // copy must not be counted.
    EXPECT_EQ(1, PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport")->GetUsersCount(copied));
    // There is no expectation around this call: an exception from it would fail the test by
    // itself.
    copied->GetPages()->LockPage(copied->GetPages()->GetItem(0));
}

TEST_F(FolderBatch, CreateTakesAFolderWithOtherFilesButNotOneWithABatch)
{
    const PObj::CUnicodeString folder = Folder(L"withLock");
    PObj::FileSystem::MakeDir(folder);
    // The folder exists and holds a foreign file before the batch is created in it. Create has to
    // accept that and refuse only when a batch is already there.
    WriteText(PObj::FileSystem::Merge(folder, L"document.lock"), "held");
    PObj::CPtr<IBatch> batch = BatchOfPages(folder, "a");
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    EXPECT_TRUE(support->IsBatchFolderPath(folder));
    // The parent folder contains a batch folder but is not one itself, so the answer must not come
    // from looking into subfolders.
    EXPECT_FALSE(support->IsBatchFolderPath(scratch.GetName()));
    PObj::CPtr<IBatch> second = NewBatch();
    std::wstring param;
    EXPECT_EQ(L"ERR_EN_BATCH_EXISTS", PObjTesting::CheckErrorOf([&] { second->Create(folder); }, &param));
    // The error carries the folder's path as its parameter, so that a message can name it.
    EXPECT_EQ(PObjTesting::W(folder), param);
    EXPECT_FALSE(second->IsOpened());
    // Temporary folders and lock files are private.
    struct stat info;
    // The mask 0777 keeps just the permission bits, as st_mode also holds the file type. 0700
    // gives the owner full access and others none.
    ASSERT_EQ(0, stat(EngineTesting::Utf8Of(batch->GetTempPath()).c_str(), &info));
    EXPECT_EQ(0700u, info.st_mode & 0777);
    batch->GetPages()->LockPage(batch->GetPages()->GetItem(0));
    const std::vector<std::string> locks = FilesIn(PObj::FileSystem::Merge(folder, L"locks"));
    ASSERT_EQ(1u, locks.size());
    // Cuts the two characters "./" and the final newline from the listed name. For "./a.lock\n",
    // which has 9 characters, substr(2, 6) gives "a.lock".
    ASSERT_EQ(0, stat((EngineTesting::Utf8Of(folder) + "/locks/" + locks[0].substr(2, locks[0].size() - 3)).c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777);
    // Deleting the batch removes the folder itself, although a file that is not the batch's was
    // put there at the start.
    batch->Delete();
    EXPECT_FALSE(PObj::FileSystem::AccessDir(folder));
}

// What a statement prints on the standard output and the standard error, together.
std::string PrintedBy(const std::function<void()>& statement)
{
    // Text buffered before the redirection belongs to the real output. Without these two flushes
    // it would end up in the captured text.
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* sink = std::tmpfile();
    // Redirecting the descriptors, and not just the stdio streams, also catches a library that
    // writes to descriptor 1 or 2 directly. The duplicates keep the real targets for the way back.
    const int out = dup(1), err = dup(2);
    dup2(fileno(sink), 1);
    dup2(fileno(sink), 2);
    // The statement has to deal with its own exceptions. One that left it would skip the lines
    // that put the descriptors back, and the rest of the test program would print into the sink.
    statement();
    // Has to come before the descriptors are put back: text still in the buffers would otherwise
    // go to the real output and be missing from the result.
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    std::string printed;
    // The duplicated descriptors share one file position with the sink, and the writes have moved
    // it to the end. Without the rewind, reading would find nothing.
    std::rewind(sink);
    for (int c = std::fgetc(sink); c != EOF; c = std::fgetc(sink))
        printed += static_cast<char>(c);
    std::fclose(sink);
    return printed;
}

// A damaged engine.xml prints nothing: the parser's words go into the error the opening raises.
TEST_F(FolderBatch, ADamagedBatchFileIsReportedInTheErrorAndPrintsNothing)
{
    const PObj::CUnicodeString folder = Folder(L"damaged");
    BatchOfPages(folder, "a")->Close();
    const PObj::CUnicodeString file = PObj::FileSystem::Merge(folder, L"engine.xml");
    const struct {
        const char* what;
        std::string text;
        const char* said;  // the start of what the error says after the folder
    } cases[] = {
        {"cut", "<pelmEngineBatch version=\"2\"", " engine.xml, line 1, character "},
        {"crossed", "<pelmEngineBatch version=\"2\"><page></pelmEngineBatch>", " engine.xml, line 1, character "},
        {"garbage", std::string("\x01\x02PNG\xff\xfe", 7), " engine.xml, line 1, character "},
        {"unknown entity", "<pelmEngineBatch version=\"2\">&nope;</pelmEngineBatch>", " engine.xml, line 1, character "},
        {"second line", "<pelmEngineBatch version=\"2\">\n<page id=\"x\"\n</pelmEngineBatch>",
         " engine.xml, line 3, character "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(file, c.text);
        PObj::CPtr<IBatch> batch = NewBatch();
        std::wstring id, said;
        // The exception is caught inside the captured statement, which keeps PrintedBy's rule. The
        // expectations stand outside it, so that their failure messages reach the real output.
        const std::string printed = PrintedBy([&] {
            try {
                batch->Open(folder);
            } catch (PObj::CCheckException* e) {
                // If the opening raised nothing, both strings would stay empty and the comparison
                // of the id below would fail. The texts are copied before Delete ends the
                // exception's life.
                id = e->Error().Id().Ptr();
                said = e->Param(1).Ptr();
                e->Delete();
            }
        });
        EXPECT_EQ("", printed);
        EXPECT_EQ(L"ERR_EN_NOT_A_BATCH", id);
        const std::string saidText = EngineTesting::Utf8Of(PObj::CUnicodeString(said.c_str()));
        // rfind with position 0 can match only at the start, so this tests that the text begins
        // with the expected words.
        EXPECT_EQ(0u, saidText.rfind(c.said, 0)) << saidText;
        EXPECT_EQ(std::string::npos, saidText.find('\n')) << saidText;
        // At least four characters have to follow the fixed start, which takes more than a short
        // position number. The parser's own words have to be there as well, on the same single
        // line.
        EXPECT_GT(saidText.size(), std::string(c.said).size() + 3) << saidText;
    }
}

TEST_F(FolderBatch, BadFoldersOpenNothingAndChangeNoFile)
{
    const PObj::CUnicodeString folder = Folder(L"bad");
    BatchOfPages(folder, "ab")->Close();
    const PObj::CUnicodeString file = PObj::FileSystem::Merge(folder, L"engine.xml");
    const std::string good = FileText(file);
    // Skips the four characters of id=" and takes 38, the length of a GUID written with its
    // braces. A real id from this folder lets the cases below differ from a good file in just the
    // point they test.
    const std::string id = good.substr(good.find("id=\"") + 4, 38);
    // Each text has one thing wrong. The id that looks like a path must be refused because page
    // ids become file names under "pages". The older and newer cases name a real page, so the
    // version number alone decides. The conversion at the end takes its text from this table by
    // position.
    struct {
        const char* what;
        std::string text;
        const wchar_t* error;
    } cases[] = {
        {"not XML", "<pelmEngineBatch version=\"2\"", L"ERR_EN_NOT_A_BATCH"},
        {"another root", "<batch version=\"2\"/>", L"ERR_EN_NOT_A_BATCH"},
        {"no GUID", "<pelmEngineBatch version=\"2\"><page id=\"../../etc/passwd\"/></pelmEngineBatch>", L"ERR_EN_NOT_A_BATCH"},
        {"GUID twice", "<pelmEngineBatch version=\"2\"><page id=\"" + id + "\"/><page id=\"" + id + "\"/></pelmEngineBatch>",
         L"ERR_EN_NOT_A_BATCH"},
        {"older", "<pelmEngineBatch version=\"1\"><page id=\"" + id + "\"/></pelmEngineBatch>", L"ERR_EN_OLD_BATCH_VERSION"},
        {"newer", "<pelmEngineBatch version=\"3\"><page id=\"" + id + "\"/></pelmEngineBatch>", L"ERR_EN_NEWER_BATCH_VERSION"},
    };
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    for (const auto& c : cases) {
        WriteText(file, c.text);
        // Listed after the bad text is written and before the opening, so a lock or user file left
        // behind by the failed opening would show as a difference.
        const std::vector<std::string> before = FilesIn(folder);
        PObj::CPtr<IBatch> batch = NewBatch();
        std::wstring param;
        bool old = false;
        try {
            batch->Open(folder);
        } catch (PObj::CCheckException* e) {
            param = e->Error().Id().Ptr();
            // The support object has to recognise the old version error, and no other from this
            // table, since that answer is what the conversion further down builds on.
            old = support->IsOldVersionException(e);
            EXPECT_EQ(PObjTesting::W(folder), std::wstring(e->Param(0).Ptr())) << c.what;
            e->Delete();
        }
        EXPECT_EQ(c.error, param) << c.what;
        EXPECT_EQ(param == L"ERR_EN_OLD_BATCH_VERSION", old) << c.what;
        EXPECT_FALSE(batch->IsOpened()) << c.what;
        // A refused folder keeps its bytes: the opening may neither repair nor convert it.
        EXPECT_EQ(c.text, FileText(file)) << c.what;
        EXPECT_EQ(before, FilesIn(folder)) << c.what;
    }
    // Once the user agreed, the older folder opens under mode 0x20 and is converted.
    WriteText(file, cases[4].text);
    PObj::CPtr<IUserSession> session = PObj::CreateObject<IUserSession>(L"Engine.UserSession");
    const uint32_t modes = session->GetModes();
    // The bit is added to the modes already set, and the earlier value is put back right after the
    // opening, so that the last opening of this test runs without it.
    session->SetModes(modes | 0x20);
    PObj::CPtr<IBatch> batch = NewBatch();
    batch->Open(folder);
    session->SetModes(modes);
    EXPECT_EQ(1, batch->GetPages()->GetCount());
    // Read while the batch is still open, so the conversion has to be written by the opening
    // itself and not left to Close.
    EXPECT_NE(std::string::npos, FileText(file).find("version=\"2\""));
    batch->Close();
    // Runs without the extra mode. It would raise the old version error, and so fail the test, if
    // the conversion had not been stored.
    NewBatch()->Open(folder);
}

TEST_F(FolderBatch, ADamagedPageCostsOnlyThatPageAndIsNeverOverwritten)
{
    const PObj::CUnicodeString folder = Folder(L"damaged");
    PObj::CPtr<IBatch> batch = BatchOfPages(folder, "abc");
    batch->Close();
    const std::string engine = FileText(PObj::FileSystem::Merge(folder, L"engine.xml"));
    std::vector<std::string> ids;
    // Collects the page ids in file order, and each search starts one character past the last
    // match so that it moves on. It takes for granted that pages alone have an id attribute in
    // engine.xml, which the count of 3 below confirms.
    for (size_t at = engine.find("id=\""); at != std::string::npos; at = engine.find("id=\"", at + 1))
        ids.push_back(engine.substr(at + 4, 38));
    ASSERT_EQ(3u, ids.size());
    const PObj::CUnicodeString pageB = PObj::FileSystem::Merge(folder, WideText("pages/" + ids[1] + ".xml"));
    // Sixty bytes end in the middle of the document, so the page file is no longer well-formed
    // XML.
    const std::string damaged = FileText(pageB).substr(0, 60);
    WriteText(pageB, damaged);
    // The third page loses its image only.
    remove((EngineTesting::Utf8Of(folder) + "/pages/" + ids[2] + ".png").c_str());

    batch = NewBatch();
    batch->Open(folder);
    IBatchPages* pages = batch->GetPages();
    ASSERT_EQ(3, pages->GetCount());
    EXPECT_FALSE(pages->GetItem(0)->HasError());
    EXPECT_TRUE(pages->GetItem(1)->HasError());
    // The two kinds of damage show differently. A broken page file marks the page when the batch
    // is opened and gives an engine error on locking. A missing image shows as a file error when
    // the page is locked.
    EXPECT_EQ(L"ERR_EN_PAGE_DAMAGED", PObjTesting::CheckErrorOf([&] { pages->LockPage(pages->GetItem(1)); }));
    bool fileError = false;
    try {
        pages->LockPage(pages->GetItem(2));
    } catch (PObj::CFileException* e) {
        // The engine throws exceptions as pointers, so whoever catches one has to end its life
        // with Delete.
        e->Delete();
        fileError = true;
    }
    EXPECT_TRUE(fileError);
    EXPECT_FALSE(pages->GetItem(2)->IsOpened());
    // A real change on the undamaged page makes the batch write files before and during Close.
    // That gives the damaged page a chance to be written over, which the comparison with pageB
    // rules out.
    pages->LockPage(pages->GetItem(0));
    pages->GetItem(0)->SetComment(L"changed");
    pages->UnlockPage(pages->GetItem(0));
    batch->Close();
    EXPECT_EQ(damaged, FileText(pageB));
    batch = NewBatch();
    batch->Open(folder);
    EXPECT_EQ("changed", EngineTesting::Utf8Of(batch->GetPages()->GetItem(0)->GetComment()));
}

// The batch's XML files (engine.xml and each page's) declare the encoding their bytes have, UTF-8,
// so that a parser that honours the declaration (Xerces reading the file, xmllint) takes them with
// their texts; files that declared UTF-16 over the same bytes, as older versions wrote them, open
// as before.
TEST_F(FolderBatch, TheBatchsXmlFilesDeclareTheEncodingOfTheirBytes)
{
    const PObj::CUnicodeString folder = Folder(L"encoded");
    PObj::CPtr<IBatch> batch = BatchOfPages(folder, "ab");
    // Characters of two and three bytes, from two scripts. Pure ASCII would look the same under
    // many encodings and prove nothing.
    const std::string comments[] = {"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\xD0\xB6\xD0\xB8\xD0\xB2"};  // été €, жив
    for (int i = 0; i < 2; i++) {
        PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(i);
        batch->GetPages()->LockPage(page);
        page->SetComment(WideText(comments[i]));
        batch->GetPages()->UnlockPage(page);
    }
    batch->Close();
    const std::string root = EngineTesting::Utf8Of(folder);
    std::vector<std::string> files{root + "/engine.xml"};
    // Picks the page files from the listing. The substr call drops the leading dot and the final
    // newline, so "./pages/x.xml\n" becomes "/pages/x.xml" and can be joined to the root.
    for (const std::string& name : FilesIn(folder))
        if (name.rfind("./pages/", 0) == 0 && name.find(".xml\n") != std::string::npos)
            files.push_back(root + name.substr(1, name.size() - 2));
    ASSERT_EQ(3u, files.size());
    // xmllint is an extra check by an independent parser. It is left out where the program is not
    // installed, so the test does not depend on it.
    const bool xmllint = access("/usr/bin/xmllint", X_OK) == 0;
    std::string allText;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string text = FileText(WideText(path));
        allText += text;
        // The declaration has to be the very first thing in the file; a found position of 0 also
        // rules out a byte order mark before it.
        EXPECT_EQ(0u, text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"")) << text.substr(0, 80);
        std::string failure;
        try {
            XML::CXmlDocument document;
            document.LoadFromFile(WideText(path));
        } catch (XML::CXmlParseException* e) {
            failure = EngineTesting::Utf8Of(e->MessageText());
            e->Delete();
        }
        EXPECT_EQ("", failure);
        if (xmllint) {
            EXPECT_EQ(0, system(("xmllint --noout '" + path + "' 2>/dev/null").c_str()));
        }
    }
    // Searches the raw bytes, so the comments have to be stored as plain UTF-8 and not as numeric
    // character references.
    for (const std::string& comment : comments)
        EXPECT_NE(std::string::npos, allText.find(comment));

    // As older versions wrote them: the same bytes declared UTF-16.
    for (const std::string& path : files) {
        std::string text = FileText(WideText(path));
        const size_t at = text.find("encoding=\"UTF-8\"");
        ASSERT_NE(std::string::npos, at);
        // The text encoding="UTF-8" has 16 characters. The bytes after it stay UTF-8, so the
        // declaration is now wrong on purpose, and the reader still has to get both comments
        // right.
        text.replace(at, 16, "encoding=\"UTF-16\"");
        WriteText(WideText(path), text);
    }
    batch = NewBatch();
    batch->Open(folder);
    ASSERT_EQ(2, batch->GetPages()->GetCount());
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(comments[i], EngineTesting::Utf8Of(batch->GetPages()->GetItem(i)->GetComment()));
        EXPECT_FALSE(batch->GetPages()->GetItem(i)->HasError());
    }
}

// A page file is written again only when its page changed: a file of the same content in another
// form (as another writer may leave it) is kept through locks, unlocks and commits.
TEST_F(FolderBatch, OnlyAChangedPageIsWrittenAgain)
{
    const PObj::CUnicodeString folder = Folder(L"unchanged");
    PObj::CPtr<IBatch> batch = BatchOfPages(folder, "ab");
    batch->Close();
    const std::string engine = FileText(PObj::FileSystem::Merge(folder, L"engine.xml"));
    const size_t at = engine.find("id=\"");
    ASSERT_NE(std::string::npos, at);
    const PObj::CUnicodeString pageA =
        PObj::FileSystem::Merge(folder, WideText("pages/" + engine.substr(at + 4, 38) + ".xml"));
    std::string other = FileText(pageA);
    const size_t body = other.find("<source");
    ASSERT_NE(std::string::npos, body);
    // White space between two elements changes the bytes but not the page's content. If the page
    // were written again in the engine's own form, this addition would vanish and the comparison
    // would notice.
    other.insert(body, "\n  ");
    WriteText(pageA, other);

    struct {
        const char* what;
        std::function<void(IBatchPages*)> step;
    } steps[] = {
        {"lock and unlock",
         [](IBatchPages* pages) {
             pages->LockPage(pages->GetItem(0));
             pages->UnlockPage(pages->GetItem(0));
         }},
        {"commit", [](IBatchPages* pages) { pages->Commit(); }},
    };
    // Each step runs on a fresh opening and is followed by Close, so the closing too is shown to
    // leave the file alone.
    for (const auto& step : steps) {
        batch = NewBatch();
        batch->Open(folder);
        step.step(batch->GetPages());
        batch->Close();
        EXPECT_EQ(other, FileText(pageA)) << step.what;
    }
    batch = NewBatch();
    batch->Open(folder);
    IBatchPages* pages = batch->GetPages();
    EXPECT_EQ("ab", Order(batch));
    pages->LockPage(pages->GetItem(0));
    pages->GetItem(0)->SetComment(L"changed");
    pages->UnlockPage(pages->GetItem(0));
    batch->Close();
    // The counterpart to the steps above: a real change has to reach the file, so that writing
    // nothing at all would not pass the test.
    EXPECT_NE(other, FileText(pageA));
    batch = NewBatch();
    batch->Open(folder);
    EXPECT_EQ("changedb", Order(batch));
}

// Gives the pages in the new order the numbers the range's pages bear now, in one request list,
// as the page renumberer does for book orders and undo.
void RenumberAs(IBatchPages* pages, const std::vector<int>& range, const std::vector<int>& newOrder)
{
    // The i-th request gives the page at position newOrder[i] the number that the page at range[i]
    // has now. With range {2, 3, 4} and new order {2, 4, 3}, the numbers 3, 4 and 5 go to c, e and
    // d, and abcdef becomes abcedf.
    PObj::CArray<CBatchPageRenumberReq> requests;
    for (size_t i = 0; i < range.size(); i++)
        requests.Add(CBatchPageRenumberReq{pages->GetItem(newOrder[i]).Ptr(), pages->GetItem(range[i])->GetNumber()});
    // Sent as one list after the loop, because the positions refer to the order before the change.
    // Renumbering page by page would shift them under the loop.
    pages->Renumber(requests);
}

TEST_F(FolderBatch, MovesAndRenumberingKeepNumbersOneToN)
{
    // Each change is applied to a fresh batch of pages a to f. The expected order can be worked
    // out by hand: taking a and c out leaves bdef, and putting them after f gives bdefac.
    struct {
        const char* what;
        std::function<void(IBatchPages*)> change;
        const char* order;
    } cases[] = {
        {"move two after the last", [](IBatchPages* p) {
             CBatchPagesArray moved;
             moved.Add(p->GetItem(0));
             moved.Add(p->GetItem(2));
             p->MovePages(moved, p->GetItem(5).Ptr());
         }, "bdefac"},
        {"move one after page 2", [](IBatchPages* p) {
             CBatchPagesArray moved;
             moved.Add(p->GetItem(4));
             p->MovePages(moved, p->GetItem(1).Ptr());
         }, "abecdf"},
        {"move to the front", [](IBatchPages* p) {
             CBatchPagesArray moved;
             moved.Add(p->GetItem(3));
             // A null target means the place before the first page.
             p->MovePages(moved, nullptr);
         }, "dabcef"},
        {"book order of six", [](IBatchPages* p) { RenumberAs(p, {0, 1, 2, 3, 4, 5}, {0, 3, 1, 4, 2, 5}); }, "adbecf"},
        {"reverse book order of six", [](IBatchPages* p) { RenumberAs(p, {0, 1, 2, 3, 4, 5}, {0, 5, 1, 4, 2, 3}); },
         "afbecd"},
        {"book order of pages 3 to 5", [](IBatchPages* p) { RenumberAs(p, {2, 3, 4}, {2, 4, 3}); }, "abcedf"},
        {"undo of a book order after a deletion", [](IBatchPages* p) {
             // Holds the pages themselves in their first order. Positions are of no use for the
             // undo, since both the renumbering and the deletion change them.
             std::vector<PObj::CPtr<IBatchPage>> before;
             for (int i = 0; i < 6; i++)
                 before.push_back(p->GetItem(i));
             RenumberAs(p, {0, 1, 2, 3, 4, 5}, {0, 3, 1, 4, 2, 5});
             CBatchPagesArray deleted;
             deleted.Add(before[1]);
             p->DeletePages(deleted);
             // The pages left, in their order before the renumbering, from the smallest number.
             PObj::CArray<CBatchPageRenumberReq> requests;
             // A start value above any page number in this batch. After the book order adbecf and
             // the deletion of b, the smallest number left is 1.
             int first = 1000;
             for (auto& page : before)
                 if (!page->IsDeleted())
                     first = std::min(first, page->GetNumber());
             // The five is the number of pages left. The requests then give 1 to 5 to a, c, d, e
             // and f, skipping the deleted page, and the order becomes acdef.
             p->PrepareRenumberUndo(first, 5);
             int next = first;
             for (auto& page : before)
                 if (!page->IsDeleted())
                     requests.Add(CBatchPageRenumberReq{page.Ptr(), next++});
             p->Renumber(requests);
         }, "acdef"},
    };
    for (const auto& c : cases) {
        const PObj::CUnicodeString folder = Folder(WideText(c.what));
        PObj::CPtr<IBatch> batch = BatchOfPages(folder, "abcdef");
        c.change(batch->GetPages());
        // The order is checked twice: here on the live pages, and below after the same batch
        // object was closed and opened again, when it comes from the folder.
        batch->GetPages()->Commit();
        EXPECT_EQ(c.order, Order(batch)) << c.what;
        batch->Close();
        batch->Open(folder);
        EXPECT_EQ(c.order, Order(batch)) << c.what << " reopened";
    }
    // Requests that repeat a number or leave 1...n change nothing.
    PObj::CPtr<IBatch> batch = BatchOfPages(Folder(L"bad requests"), "abc");
    IBatchPages* pages = batch->GetPages();
    // For three pages the numbers have to be distinct and lie from 1 to 3. The pairs break this by
    // a repetition, by a 0 and by a 4.
    const int badNumbers[][2] = {{2, 2}, {0, 1}, {1, 4}};
    for (const auto& numbers : badNumbers) {
        PObj::CArray<CBatchPageRenumberReq> requests;
        requests.Add(CBatchPageRenumberReq{pages->GetItem(0).Ptr(), numbers[0]});
        requests.Add(CBatchPageRenumberReq{pages->GetItem(1).Ptr(), numbers[1]});
        EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { pages->Renumber(requests); }));
        // The list is refused as a whole. In the pair {0, 1} the second request alone would be
        // valid and would put b first, so an unchanged abc shows that no part was applied.
        EXPECT_EQ("abc", Order(batch));
    }
}

TEST_F(FolderBatch, AFolderTheUserCannotWriteIsAFileErrorOfTypeFive)
{
    // The private temporary folder keeps "nobody" out: this one lies in /tmp, readable by all.
    CTempFolder open(L"/tmp");
    // Another user has to be able to pass through this folder, or the opening would fail for a
    // different reason than the missing write permission.
    ASSERT_EQ(0, chmod(EngineTesting::Utf8Of(open.GetName()).c_str(), 0755));
    const PObj::CUnicodeString folder = PObj::FileSystem::Merge(open.GetName(), L"readonly");
    BatchOfPages(folder, "a")->Close();
    // Everybody may read, and a capital X adds the right to enter folders without making plain
    // files executable. Group and others lose the right to write, so what is left to fail is
    // writing.
    ASSERT_EQ(0, system(("chmod -R a+rX,go-w '" + EngineTesting::Utf8Of(folder) + "'").c_str()));
    // Giving up root cannot be undone within a process, so it happens in a child. The codes tell
    // the endings apart: 90 the user could not be changed, 91 the folder is writable, 92 the wrong
    // error or a batch left open, 93 the opening raised no file error.
    const int result = InChild([&] {
        // The group has to change first: after setuid the process no longer has the right to call
        // setgid for another group.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 90;
        if (access(EngineTesting::Utf8Of(folder).c_str(), W_OK) == 0)
            return 91;  // the user can write: nothing to show
        PObj::CPtr<IBatch> batch = NewBatch();
        try {
            batch->Open(folder);
        } catch (PObj::CFileException* e) {
            // Read before Delete, after which the exception must not be touched.
            const int type = e->ErrorType();
            e->Delete();
            return type == 5 && !batch->IsOpened() ? 0 : 92;
        }
        return 93;
    });
    EXPECT_EQ(0, result);
}

// A memory batch goes through the same folder code: it has a path, passes the folder check, can be
// closed and opened by another batch object, and is deleted like the others.
TEST_F(FolderBatch, AMemoryBatchIsAFolderBatchUnderTheVirtualRoot)
{
    PObj::CPtr<IBatch> batch = EngineTesting::CreateMemoryBatch();
    const PObj::CUnicodeString folder = batch->GetPath();
    EXPECT_TRUE(PObj::FileSystem::IsVirtualObject(folder));
    EngineTesting::AddPage(batch)->SetComment(L"kept");
    EXPECT_TRUE(PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport")->IsBatchFolderPath(folder));
    // Two files for the one page, its image and its XML. FilesIn lists them through a shell, so
    // the virtual folder is visible to other processes as ordinary files.
    EXPECT_EQ(2u, FilesIn(PObj::FileSystem::Merge(folder, L"pages")).size());
    batch->Close();
    PObj::CPtr<IBatch> reopened = NewBatch();
    reopened->SetProcessingParams(batch->GetProcessingParams());
    reopened->Open(folder);
    EXPECT_EQ("kept", Order(reopened));
    // Unlike Close, which kept the folder so that it could be opened again, Delete removes it.
    reopened->Delete();
    EXPECT_FALSE(PObj::FileSystem::AccessDir(folder));
}

TEST_F(FolderBatch, CopiesHoldThePagesAndNoLocks)
{
    // The expected order of the last case, "ca", follows the order of the chosen array and not the
    // order of the source pages.
    struct {
        const char* what;
        bool memory;
        bool chosen;  // CreateBatchFromPages of pages 3 and 1
        const char* order;
    } cases[] = {
        {"copy of a folder batch", false, false, "abc"},
        {"copy of a memory batch", true, false, "abc"},
        {"batch from pages", false, true, "ca"},
    };
    for (const auto& c : cases) {
        PObj::CPtr<IBatch> batch;
        if (c.memory) {
            batch = EngineTesting::CreateMemoryBatch();
            for (char letter : std::string("abc")) {
                EngineTesting::CPageFixture fixture;
                fixture.Width = 20;
                fixture.Height = 10;
                EngineTesting::AddPage(batch, fixture)->SetComment(WideText(std::string(1, letter)));
            }
        } else {
            batch = BatchOfPages(Folder(WideText(std::string("source ") + c.what)), "abc");
        }
        // The source page stays locked while the copy is made, so a copy that took the lock along
        // would show it.
        batch->GetPages()->LockPage(batch->GetPages()->GetItem(0));
        const PObj::CUnicodeString target = Folder(WideText(c.what));
        if (c.chosen) {
            CBatchPagesArray chosen;
            chosen.Add(batch->GetPages()->GetItem(2));
            chosen.Add(batch->GetPages()->GetItem(0));
            EXPECT_EQ(0u, batch->CreateBatchFromPages(target, chosen, nullptr, nullptr)) << c.what;
        } else {
            EXPECT_EQ(0u, batch->SaveCopy(target, nullptr, nullptr)) << c.what;
        }
        PObj::CPtr<IBatch> copy = NewBatch();
        copy->Open(target);
        EXPECT_EQ(c.order, Order(copy)) << c.what;
        EXPECT_FALSE(copy->GetPages()->GetItem(0)->IsLocked()) << c.what;
        copy->GetPages()->LockPage(copy->GetPages()->GetItem(0));
        // Reading the pixels proves that the image was copied and not just the page list. The
        // widths are those the pages were made with, 20 in the memory batch and 40 from
        // BatchOfPages.
        EXPECT_EQ(c.memory ? 20 : 40, copy->GetPages()->GetItem(0)->GetImage()->GetImage()->GetWidth()) << c.what;
        copy->Close();
    }
}

TEST_F(FolderBatch, AProcessKilledWhileLockingLeavesEveryFileWhole)
{
    const PObj::CUnicodeString folder = Folder(L"crash");
    BatchOfPages(folder, "abcd")->Close();
    fflush(nullptr);
    pid_t child = fork();
    // The child's loop has no end, so it cannot return into the rest of the test; the kill below
    // is the one way out.
    if (child == 0) {
        PObj::CPtr<IBatch> batch = NewBatch();
        batch->Open(folder);
        for (int round = 0;; round++) {
            for (int i = 0; i < 4; i++) {
                PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(i);
                batch->GetPages()->LockPage(page);
                // The text changes from round to round and its length varies, so the page files
                // are really rewritten with different sizes. Page 1 in round 2 gets "b round 2
                // with a longer comment 15838".
                page->SetComment(PObj::CUnicodeString::Formatted(L"%c round %d with a longer comment %d", L'a' + i, round,
                                                                 round * 7919));
                batch->GetPages()->UnlockPage(page);
            }
        }
    }
    // Gives the child time for many rounds. The kill then comes at a point nobody chose, possibly
    // in the middle of a write.
    usleep(300000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    PObj::CPtr<IBatch> batch = NewBatch();
    batch->Open(folder);
    ASSERT_EQ(4, batch->GetPages()->GetCount());
    for (int i = 0; i < 4; i++) {
        PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(i);
        // Which round was saved last is unknown, so just the first letter is compared: it is the
        // same in all rounds and in the comment the page was created with.
        EXPECT_FALSE(page->HasError()) << i;
        EXPECT_EQ(static_cast<wchar_t>(L'a' + i), page->GetComment()[0]) << i;
        // The killed process may have left a lock behind, and that must not keep the pages from
        // being locked.
        batch->GetPages()->LockPage(page);
        batch->GetPages()->UnlockPage(page);
    }
}

// Two processes that have one batch open both add pages: neither write of engine.xml loses the
// other's pages. The writers take turns under the batch's lock; each keeps, after its own, the
// pages it never knew.
TEST_F(FolderBatch, TwoProcessesAddingPagesToOneBatchKeepEachOthersPages)
{
    struct CCase {
        const char* name;
        std::string childAdds;   // added by another process while this one has the batch open
        std::string parentAdds;  // then added by this process
        int parentDeletes;       // then this many of this process's first pages deleted (-1: none)
        std::string expected;    // the order a third opening finds
    };
    // The order expected is this process's own pages followed by those it did not know. With a and
    // b at the start and e added here, the pages c and d of the other process come last: abecd.
    // When a is deleted here, b, c and d remain.
    const CCase cases[] = {
        {"this process adds after the other", "cd", "e", -1, "abecd"},
        {"this process deletes one of its own", "cd", "", 1, "bcd"},
        {"this process adds nothing", "cd", "", -1, "abcd"},
    };
    int index = 0;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PObj::CUnicodeString folder = Folder(PObj::CUnicodeString::Formatted(L"shared%d", index++).Ptr());
        // Stays open while the child adds its pages, so this object's page list is out of date by
        // the time it writes.
        PObj::CPtr<IBatch> mine = BatchOfPages(folder, "ab");
        ASSERT_EQ(0, InChild([&]() {
            PObj::CPtr<IBatch> other = NewBatch();
            other->Open(folder);
            for (char letter : c.childAdds) {
                EngineTesting::CPageFixture fixture;
                fixture.Width = 40;
                fixture.Height = 30;
                EngineTesting::AddPage(other, fixture)->SetComment(WideText(std::string(1, letter)));
            }
            other->Close();
            return 0;
        }));
        for (char letter : c.parentAdds) {
            EngineTesting::CPageFixture fixture;
            fixture.Width = 40;
            fixture.Height = 30;
            EngineTesting::AddPage(mine, fixture)->SetComment(WideText(std::string(1, letter)));
        }
        if (c.parentDeletes > 0) {
            CBatchPagesArray deleted;
            for (int i = 0; i < c.parentDeletes; i++)
                deleted.Add(mine->GetPages()->GetItem(i));
            mine->GetPages()->DeletePages(deleted);
        }
        // Without additions or deletions this process has nothing new to store, and closing must
        // not put its old list of two pages back.
        mine->Close();
        PObj::CPtr<IBatch> third = NewBatch();
        third->Open(folder);
        EXPECT_EQ(c.expected, Order(third));
        third->Close();
    }
}

// A process never writes a page it does not hold over what another process wrote there since it
// read the page: the other process's recognised page stays recognised, whatever this process
// changed meanwhile without holding it, and a third opening sees it so.
TEST_F(FolderBatch, APageAnotherProcessWroteIsNotOverwrittenWithAnOlderCopy)
{
    // The three ways in which the process with the older copy may end. The first two try to store
    // a change made without holding the page; the last one takes the lock first.
    enum TEnd { Commits, Closes, LocksAndEdits };
    for (TEnd end : {Commits, Closes, LocksAndEdits}) {
        SCOPED_TRACE(end == Commits ? "commit" : end == Closes ? "close" : "lock and edit");
        const PObj::CUnicodeString folder =
            Folder(end == Commits ? L"crossed-commit" : end == Closes ? L"crossed-close" : L"crossed-lock");
        PObj::CPtr<IBatch> mine = BatchOfPages(folder, "ab");
        mine->GetPages()->Commit();
        ASSERT_EQ(0, InChild([&]() {
            // The other process reads the pages, then changes one without holding it.
            PObj::CPtr<IBatch> other = NewBatch();
            other->Open(folder);
            // This process recognises the page meanwhile: here, its child does it.
            const int recognised = InChild([&]() {
                PObj::CPtr<IBatch> reader = NewBatch();
                reader->Open(folder);
                PObj::CPtr<IBatchPage> page = reader->GetPages()->GetItem(0);
                reader->GetPages()->LockPage(page);
                IBlock* block = EngineTesting::AddBlock(page->GetLayout()->GetBlock(), Engine::BT_Text, PObj::CRect(1, 1, 9, 9));
                EngineTesting::AddText(page, block, {L"read"});
                PObj::CheckCast<IBatchPageEditor>(page.Ptr())->SetEvent(IBatchPageEditor::E_Recognized, L"Ann", L"Read", L"", 5);
                PObj::CheckCast<IBatchPageEditor>(page.Ptr())->SetEvent(IBatchPageEditor::E_Structure, L"Ann", L"Read", L"", 5);
                reader->GetPages()->UnlockPage(page);
                reader->Close();
                return 0;
            });
            // Codes 11 and 12 separate a failure of the inner child from a page that was not
            // brought up to date by its lock.
            if (recognised != 0)
                return 11;
            PObj::CPtr<IBatchPage> page = other->GetPages()->GetItem(0);
            if (end == LocksAndEdits) {
                // Holding the page, the other process works on the recognised page, not on its
                // older copy.
                other->GetPages()->LockPage(page);
                if (!page->IsPageRecognized() || !page->HasBlocks())
                    return 12;
                page->SetComment(L"changed while held");
                other->GetPages()->UnlockPage(page);
            } else {
                page->SetComment(L"changed while not held");
            }
            if (end == Commits)
                other->GetPages()->Commit();
            other->Close();
            return 0;
        }));
        // This batch was also opened before the recognition, so its closing is a further chance
        // for an older copy to overwrite the page.
        mine->Close();
        PObj::CPtr<IBatch> third = NewBatch();
        third->Open(folder);
        PObj::CPtr<IBatchPage> page = third->GetPages()->GetItem(0);
        EXPECT_TRUE(page->IsPageRecognized());
        EXPECT_FALSE(page->IsLocked());
        EXPECT_TRUE(page->HasBlocks());
        // Just the change made under the lock is promised to last. What becomes of a comment set
        // without holding the page is left open.
        if (end == LocksAndEdits) {
            EXPECT_EQ("changed while held", EngineTesting::Utf8Of(page->GetComment()));
        }
        third->Close();
    }
}

// A page another process deleted while this one has the batch open stays deleted: this process's
// next write of engine.xml does not name it again (which left a page without files that opened
// damaged), the page is deleted here too, and no file of it is left behind.
TEST_F(FolderBatch, APageAnotherProcessDeletedIsNotWrittenBack)
{
    enum TThen { Adds, Moves, EditedIt, Nothing };
    struct CCase {
        const char* name;
        TThen then;            // what this process does after the other deleted "b"
        std::string expected;  // the order a third opening finds
    };
    // Page b is deleted by the child in each case. Adding a page then gives ace, and moving c to
    // the front gives ca.
    const CCase cases[] = {
        {"this process adds a page", Adds, "ace"},
        {"this process moves its pages", Moves, "ca"},
        {"this process had the page open and changed it", EditedIt, "ac"},
        {"this process only closes", Nothing, "ac"},
    };
    int index = 0;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PObj::CUnicodeString folder = Folder(PObj::CUnicodeString::Formatted(L"deleted%d", index++).Ptr());
        PObj::CPtr<IBatch> mine = BatchOfPages(folder, "abc");
        IBatchPages* pages = mine->GetPages();
        // This pointer keeps the page object at hand after the deletion, so that the test can ask
        // it whether it knows that it was deleted.
        PObj::CPtr<IBatchPage> b = pages->GetItem(1);
        // Held before the child deletes the page. The deletion wins all the same, and the change
        // made below must not bring the page back.
        if (c.then == EditedIt)
            pages->LockPage(b);
        ASSERT_EQ(0, InChild([&]() {
            PObj::CPtr<IBatch> other = NewBatch();
            other->Open(folder);
            CBatchPagesArray deleted;
            deleted.Add(other->GetPages()->GetItem(1));
            other->GetPages()->DeletePages(deleted);
            other->Close();
            return 0;
        }));
        switch (c.then) {
        case Adds: {
            EngineTesting::CPageFixture fixture;
            fixture.Width = 40;
            fixture.Height = 30;
            EngineTesting::AddPage(mine, fixture)->SetComment(L"e");
            break;
        }
        case Moves: {
            CBatchPagesArray moved;
            moved.Add(pages->GetItem(2));
            pages->MovePages(moved, nullptr);
            break;
        }
        case EditedIt:
            b->SetComment(L"b changed here");
            pages->UnlockPage(b);
            break;
        case Nothing:
            break;
        }
        // In the case that does nothing else, this is the step after which the deletion has to be
        // known here.
        pages->Commit();
        EXPECT_TRUE(b->IsDeleted());
        EXPECT_EQ(c.expected, Order(mine));
        mine->Close();
        PObj::CPtr<IBatch> third = NewBatch();
        third->Open(folder);
        EXPECT_EQ(c.expected, Order(third));
        for (int i = 0; i < third->GetPages()->GetCount(); i++)
            EXPECT_FALSE(third->GetPages()->GetItem(i)->HasError()) << i;
        // Each page left has its image and its XML; nothing of "b" is left.
        EXPECT_EQ(2 * c.expected.size(), FilesIn(PObj::FileSystem::Merge(folder, L"pages")).size());
        third->Close();
    }
}

// Adding many image files in one call writes engine.xml once, not once per page: each write names
// every page, so writes per page would grow with the square of the pages. A file that cannot be
// read costs no write; the pages added before an error are in the file all the same.
TEST_F(FolderBatch, AddingImagesWritesTheBatchFileOncePerCall)
{
    const PObj::CUnicodeString images = Folder(L"images");
    PObj::FileSystem::MakeDir(images);
    std::vector<PObj::CUnicodeString> names;
    for (int i = 0; i < 30; i++) {
        // Each image has its own width, from 40 to 69 pixels, so no two files are alike.
        Pix* pix = pixCreate(40 + i, 30, 8);
        pixSetAll(pix);
        pixSetResolution(pix, 300, 300);
        const PObj::CUnicodeString name = PObj::FileSystem::Merge(images, PObj::CUnicodeString::Formatted(L"p%02d.png", i));
        pixWrite(EngineTesting::Utf8Of(name).c_str(), pix, IFF_PNG);
        pixDestroy(&pix);
        names.push_back(name);
    }
    WriteText(PObj::FileSystem::Merge(images, L"torn.png"), "not an image");
    struct CCase {
        const char* name;
        int count;          // files from the start of the list
        bool torn;          // a file that cannot be read in the middle
        int expectedPages;
    };
    // In the last case the torn file is put in after the sixth good one, so the list has 11
    // entries. Ten pages are expected, which means that the four files after it are still added.
    const CCase cases[] = {{"one file", 1, false, 1}, {"thirty files", 30, false, 30}, {"with a torn file", 10, true, 10}};
    int index = 0;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PObj::CUnicodeString folder = Folder(PObj::CUnicodeString::Formatted(L"added%d", index++).Ptr());
        PObj::CPtr<IBatch> batch = NewBatch();
        batch->Create(folder);
        PObj::CArray<PObj::CUnicodeString> paths;
        for (int i = 0; i < c.count; i++) {
            paths.Add(names[static_cast<size_t>(i)]);
            if (c.torn && i == c.count / 2)
                paths.Add(PObj::FileSystem::Merge(images, L"torn.png"));
        }
        // Creating the batch, and the cases before, may have written the file too. Taking the
        // difference counts just the writes of the one AddImages call.
        const size_t before = EngineImpl::BatchFileWritesCount();
        CBatchPagesArray added;
        // An exception is accepted here, since the torn file may raise one. The checks after it
        // have to hold either way, including that added lists the pages that were made.
        try {
            batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        } catch (PObj::CException* e) {
            e->Delete();
        }
        EXPECT_EQ(1u, EngineImpl::BatchFileWritesCount() - before);
        EXPECT_EQ(c.expectedPages, added.Size());
        batch->Close();
        PObj::CPtr<IBatch> reopened = NewBatch();
        reopened->Open(folder);
        // Shows that the single write named every page, not just those added before it.
        EXPECT_EQ(c.expectedPages, reopened->GetPages()->GetCount());
        reopened->Close();
    }
}

// A page added from a JPEG file it keeps as it is has that file for its image: no PNG is written
// for it on the way to its levelling. However the import ended (the program gone before it
// levelled or even closed the batch, the batch closed unread, a copy saved), the folder opens with
// every page, the JPEG page's pixels those of its file as it came.
TEST_F(FolderBatch, APageKeptAsItsJpegOpensFromItHoweverTheImportEnded)
{
    const PObj::CUnicodeString images = Folder(L"jpeg images");
    PObj::FileSystem::MakeDir(images);
    // A light page with a dark bar, so that the comparison of pixels has edges to fail on. A blank
    // page would hide a shift or a changed contrast.
    Pix* grey = pixCreate(120, 90, 8);
    pixSetAllArbitrary(grey, 230);
    Box* bar = boxCreate(10, 20, 90, 14);
    pixClearInRect(grey, bar);
    boxDestroy(&bar);
    Pix* colour = pixConvertTo32(grey);
    pixSetResolution(colour, 300, 300);
    pixSetResolution(grey, 300, 300);
    const std::string jpeg = EngineTesting::Utf8Of(PObj::FileSystem::Merge(images, L"photo.jpg"));
    const std::string png = EngineTesting::Utf8Of(PObj::FileSystem::Merge(images, L"scan.png"));
    ASSERT_EQ(0, pixWrite(jpeg.c_str(), colour, IFF_JFIF_JPEG));
    ASSERT_EQ(0, pixWrite(png.c_str(), grey, IFF_PNG));
    pixDestroy(&colour);
    // JPEG loses detail, so the pixels to expect are those read back from the file and not those
    // of the image it was made from. PNG loses nothing, and the grey image itself serves for that
    // page.
    Pix* fromJpeg = pixRead(jpeg.c_str());
    PObj::CArray<PObj::CUnicodeString> paths;
    paths.Add(WideText(jpeg));
    paths.Add(WideText(png));
    // Returns the batch still open, so that each case decides how the import ends. The JPEG is
    // added first and is therefore page 0.
    auto import = [&](const PObj::CUnicodeString& folder) {
        PObj::CPtr<IBatch> batch = NewBatch();
        batch->Create(folder);
        CBatchPagesArray added;
        batch->GetProcessor()->AddImages(paths, false, nullptr, nullptr, nullptr, added);
        return batch;
    };
    auto filesOf = [](const PObj::CUnicodeString& folder, const char* extension) {
        int count = 0;
        for (const std::string& name : FilesIn(PObj::FileSystem::Merge(folder, L"pages")))
            count += name.find(extension) != std::string::npos;
        return count;
    };
    // Each function runs an import, ends it in its own way and returns the folder to examine,
    // which for the saved copy is not the folder of the import.
    const struct {
        const char* name;
        std::function<PObj::CUnicodeString(const PObj::CUnicodeString&)> leave;  // the folder to open
    } cases[] = {
        {"the program gone after the import",
         [&](const PObj::CUnicodeString& folder) {
             EXPECT_EQ(0, InChild([&] {
                 import(folder);
                 return 0;  // ends without closing the batch
             }));
             return folder;
         }},
        {"closed unread",
         [&](const PObj::CUnicodeString& folder) {
             import(folder)->Close();
             return folder;
         }},
        {"a copy saved",
         [&](const PObj::CUnicodeString& folder) {
             PObj::CPtr<IBatch> batch = import(folder);
             const PObj::CUnicodeString copy = folder + L" copy";
             EXPECT_EQ(0u, batch->SaveCopy(copy, nullptr, nullptr));
             batch->Close();
             return copy;
         }},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PObj::CUnicodeString folder = c.leave(Folder(PObj::CUnicodeString::Formatted(L"imported%d", index++).Ptr()));
        EXPECT_EQ(1, filesOf(folder, ".png"));  // the PNG page's own file
        // In the copy case this also shows that SaveCopy keeps the JPEG as a JPEG.
        EXPECT_EQ(1, filesOf(folder, ".jpg"));
        PObj::CPtr<IBatch> batch = NewBatch();
        batch->Open(folder);
        ASSERT_EQ(2, batch->GetPages()->GetCount());
        for (int i = 0; i < 2; i++) {
            PObj::CPtr<IBatchPage> page = batch->GetPages()->GetItem(i);
            SCOPED_TRACE(i);
            EXPECT_FALSE(page->HasError());
            // The image's path comes from a separate interface of the page, so the cast can give
            // null and is asserted before use.
            const auto* file = dynamic_cast<const IBatchPageImageFile*>(page.Ptr());
            ASSERT_NE(file, nullptr);
            const std::string path = EngineTesting::Utf8Of(file->GetImageFilePath());
            EXPECT_EQ(i == 0 ? ".jpg" : ".png", path.substr(path.size() - 4));
            EngineTesting::CPageLocked locked(page);
            Pix* got = Image::PixFromImage(page->GetImage()->GetImage().Ptr());
            Pix* want = i == 0 ? fromJpeg : grey;
            // pixEqual returns 0 when the comparison could be made and puts its answer in same, so
            // both have to be tested. The null check comes first, as the conversion may give no
            // image.
            l_int32 same = 0;
            EXPECT_TRUE(got && pixEqual(got, want, &same) == 0 && same);
            EXPECT_EQ(300, page->GetImage()->GetImage()->GetXResolution());
            // The converted image belongs to this loop and is released in each round, while
            // fromJpeg and grey serve all cases and are released at the end.
            pixDestroy(&got);
        }
        batch->Close();
    }
    pixDestroy(&fromJpeg);
    pixDestroy(&grey);
}

TEST(ScanSupport, ResetAndTheArchiveRecord)
{
    // Writes the state through a newly created support object and returns the bytes. The data read
    // by one object has to show up in another, so the state must outlive the single object.
    auto store = [] {
        PObj::CMemoryFile file;
        PObj::CArchive archive(&file, PObj::CArchive::store);
        PObj::CreateObject<IScanSupport>(L"Engine.ScanSourcesSupport")->Serialize(archive);
        archive.Close();
        // The archive is closed first so that its data is in the file, and the bytes are copied
        // before the file is closed and its buffer can no longer be relied on.
        std::vector<unsigned char> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
        file.Close();
        return bytes;
    };
    // Starts from a known state, whatever ran earlier in this process, so that the record stored
    // next really is the empty one.
    PObj::CreateObject<IScanSupport>(L"Engine.ScanSourcesSupport")->Reset();
    const std::vector<unsigned char> empty = store();
    // A record of another object: version 1, a source name, a word.
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        archive.SerializeVersion(1);
        archive << PObj::CUnicodeString(L"Flatbed A") << 7u;
        archive.Close();
    }
    const std::vector<unsigned char> record(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    // Storing left the position at the end, and loading has to start from the first byte.
    file.Seek(0, PObj::CBaseFile::begin);
    {
        PObj::CArchive archive(&file, PObj::CArchive::load);
        PObj::CreateObject<IScanSupport>(L"Engine.ScanSourcesSupport")->Serialize(archive);
        archive.Close();
    }
    file.Close();
    EXPECT_EQ(record, store());  // a new object writes what was read
    // Besides being tested, this second reset keeps the made-up record from reaching later tests
    // in the same process.
    PObj::CreateObject<IScanSupport>(L"Engine.ScanSourcesSupport")->Reset();
    EXPECT_EQ(empty, store());
}

}  // namespace FolderBatchTesting

namespace FolderBatchDibTesting {

// A bottom-up DIB: header, palette, rows; pixel (1, 0) of the top row is dark.
std::vector<unsigned char> MakeDib(int width, int height, int bits, const std::vector<uint32_t>& palette)
{
    // Rows of a DIB are padded to a multiple of four bytes. Nine pixels of 1 bit give (9 + 31) /
    // 32 * 4 = 4, five of 8 bits give 8, and four of 24 bits give 12.
    const int rowSize = (width * bits + 31) / 32 * 4;
    // Forty bytes of header, four for each palette entry, then the rows. Filling with zeros also
    // sets the fields not written below, such as the compression at offset 16, where 0 means
    // uncompressed.
    std::vector<unsigned char> dib(40 + palette.size() * 4 + static_cast<size_t>(rowSize * height), 0);
    // Stores the value with its lowest byte first, as the format asks, whatever the byte order of
    // the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++)
            dib[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    put32(8, static_cast<uint32_t>(height));
    dib[12] = 1;
    dib[14] = static_cast<unsigned char>(bits);
    put32(24, 11811);  // 300 dpi
    put32(32, static_cast<uint32_t>(palette.size()));
    for (size_t i = 0; i < palette.size(); i++)
        put32(40 + i * 4, palette[i]);
    const size_t rows = 40 + palette.size() * 4;
    // The rows are stored from the bottom up, so the top row is the last one. For the 9 by 3 image
    // the rows begin at 48 and the top one at 48 + 4 * 2 = 56.
    const size_t top = rows + static_cast<size_t>(rowSize) * static_cast<size_t>(height - 1);
    // Everything light, then one dark pixel.
    for (size_t i = rows; i < dib.size(); i++)
        dib[i] = bits == 1 ? 0xFF : bits == 8 ? 1 : 0xFF;
    // The place of pixel 1 depends on the depth. With 1 bit it is the second highest bit of the
    // first byte, and 0xBF clears just that one. With 8 bits it is byte 1, and with 24 bits it is
    // bytes 3 to 5.
    if (bits == 1)
        dib[top] = 0xBF;  // palette[0] (black) at x = 1
    else if (bits == 8)
        dib[top + 1] = 0;
    else
        dib[top + 3] = dib[top + 4] = dib[top + 5] = 0;
    return dib;
}

TEST(PagesFromBitmaps, AddPageFromDibChecksTheHeaderAgainstTheLength)
{
    CTempFolder scratch{PObj::TempFile::GetTemporaryDir()};
    PObj::CPtr<IBatch> batch = PObj::CreateObject<IBatch>(L"Engine::IBatch");
    batch->Create(PObj::FileSystem::Merge(scratch.GetName(), L"dib"));
    struct {
        const char* what;
        std::vector<unsigned char> dib;
        Image::TImageInternalFormat format;
    } good[] = {
        {"black and white", MakeDib(9, 3, 1, {0x000000, 0xFFFFFF}), Image::IIF_BlackWhite},
        {"grey palette", MakeDib(5, 2, 8, {0x000000, 0xFFFFFF}), Image::IIF_Gray},
        {"colour", MakeDib(4, 2, 24, {}), Image::IIF_Color},
    };
    for (auto& c : good) {
        PObj::CPtr<IBatchPage> page = batch->GetProcessor()->AddPageFromDib(c.dib.data(), static_cast<int>(c.dib.size()), 0, 0);
        ASSERT_TRUE(page) << c.what;
        // The page has to be held while its image is read; it is released at the end of the round.
        batch->GetPages()->LockPage(page);
        PObj::CPtr<const Image::IImage> image = page->GetImage()->GetImage();
        EXPECT_EQ(c.format, image->GetInternalFormat()) << c.what;
        EXPECT_EQ(300, image->GetXResolution()) << c.what;
        PObj::CMemoryFile file;
        // The image is written as PNG and read back with Leptonica, so the pixels are judged by a
        // second library and not by the engine's own access functions.
        PObj::CreateObject<Image::IImageServices>(L"Image.ImageServices")
            ->GetCodecCollection()
            ->GetCodec(Image::IFF_PNG)
            ->CreateWriter(&file)
            ->Write(image, 0);
        Pix* pix = pixReadMem(file.GetBuffer(), static_cast<size_t>(file.GetLength()));
        ASSERT_TRUE(pix);
        l_uint32 dark = 0, light = 0;
        // The dark pixel lies in the top row alone, so finding it at y = 0 also proves that the
        // bottom-up rows were turned over.
        pixGetPixel(pix, 1, 0, &dark);
        pixGetPixel(pix, 0, 0, &light);
        // In Leptonica a 1-bit pixel of 1 is black, the reverse of grey and colour, where 0 is
        // dark.
        if (pixGetDepth(pix) == 1) {
            EXPECT_EQ(1u, dark) << c.what;
            EXPECT_EQ(0u, light) << c.what;
        } else {
            const int shift = pixGetDepth(pix) == 8 ? 0 : 16;  // grey, or the green of RGBA
            EXPECT_EQ(0u, (dark >> shift) & 0xFF) << c.what;
            EXPECT_EQ(255u, (light >> shift) & 0xFF) << c.what;
        }
        pixDestroy(&pix);
        file.Close();
        batch->GetPages()->UnlockPage(page);
    }
    std::vector<unsigned char> base = MakeDib(9, 3, 1, {0x000000, 0xFFFFFF});
    // Each entry changes a valid DIB of 60 bytes in one respect. The first two write the header
    // size that is there already and just shorten the buffer: to 20 bytes, less than a header, and
    // to 59, one byte short of the last row. The huge height times 4 bytes a row exceeds 32 bits,
    // so a size computed in int could wrap and seem to fit.
    struct {
        const char* what;
        size_t at;
        uint32_t value;
        int trim;
    } bad[] = {
        {"short buffer", 0, 40, static_cast<int>(base.size()) - 20},
        {"rows past the end", 0, 40, 1},
        {"header larger than the buffer", 0, 100000, 0},
        {"huge height", 8, 0x7FFFFFF0, 0},
        {"zero width", 4, 0, 0},
        {"bit count 5", 14, 5, 0},
        {"run-length compression", 16, 1, 0},
        {"palette larger than the bits allow", 32, 3, 0},
    };
    const int before = batch->GetPages()->GetCount();
    for (const auto& c : bad) {
        std::vector<unsigned char> dib = base;
        for (int i = 0; i < 4; i++)
            dib[c.at + static_cast<size_t>(i)] = static_cast<unsigned char>(c.value >> (8 * i));
        if (c.at == 14)
            dib[15] = 0;
        // Shortened after the field was changed, so the offsets above are valid while they are
        // written.
        dib.resize(dib.size() - static_cast<size_t>(c.trim));
        EXPECT_EQ(L"ERR_EN_BAD_PAGE_IMAGE", PObjTesting::CheckErrorOf([&] {
                      batch->GetProcessor()->AddPageFromDib(dib.data(), static_cast<int>(dib.size()), 0, 0);
                  })) << c.what;
    }
    // A refused bitmap must leave no page behind, so the count stays at the three good ones.
    EXPECT_EQ(before, batch->GetPages()->GetCount());
}

}  // namespace FolderBatchDibTesting
