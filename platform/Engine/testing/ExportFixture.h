// The exporters' shared fixture: a folder batch of three pages read by the test reader from the
// text files beside their images, and a runner for the outside programs that check exported files.
//
//   page 1: two text columns side by side and a picture under them;
//   page 2: a ruled table of 3 x 3 cells (a header row, then words and numbers);
//   page 3: a running title (a text block of role 1 heading the page) over a text block.
//
// The batch's document information is set (title, author, subject, keywords, comments).
#pragma once

#include <string>
#include <vector>

#include "Engine/Engine.h"

namespace EngineTesting {

class CExportFixture {
public:
    // Writes the page images ("<folder>/images/page1.png"...) with their text files, makes the
    // batch "<folder>/batch", adds the images, reads and synthesises them, marks the running title
    // and sets the document information. The folder must exist.
    explicit CExportFixture(const PObj::CUnicodeString& folder);
    // Closes the batch.
    ~CExportFixture();
    CExportFixture(const CExportFixture&) = delete;
    CExportFixture& operator=(const CExportFixture&) = delete;

    IBatch* Batch() const { return batch.Ptr(); }
    // The three pages in order.
    const CBatchPagesArray& Pages() const { return pages; }
    // The path of a page's source image (pages from 1), UTF-8.
    std::string ImagePath(int page) const;

    // The words of a page (from 1), or of every page (0), in reading order, UTF-8; the running
    // title first on page 3. Words are the text split at blanks with their punctuation dropped.
    static std::vector<std::string> Words(int page = 0);
    // The table's cells, row by row.
    static std::vector<std::vector<std::string>> TableCells();
    // The running title of page 3.
    static std::string RunningTitle();
    // Pictures on every page together.
    static int PictureCount() { return 1; }
    // The page where the picture is.
    static int PicturePage() { return 1; }
    static int TablePage() { return 2; }
    // The document information set on the batch's options.
    static const wchar_t* Title() { return L"Harbour Report"; }
    static const wchar_t* Author() { return L"Ada Tester"; }
    static const wchar_t* Subject() { return L"Export fixture"; }
    static const wchar_t* Keywords() { return L"harbour, ledger"; }

    // Image size and resolution of every page.
    static int Width() { return 1200; }
    static int Height() { return 1600; }
    static int Resolution() { return 150; }

private:
    PObj::CUnicodeString folder;
    PObj::CPtr<IBatch> batch;
    CBatchPagesArray pages;
};

// Splits text into words at blanks and line breaks, dropping the punctuation around each word
// (".,;:!?()\"'"); empty words are left out, and so is a leading UTF-8 byte-order mark.
std::vector<std::string> SplitWords(const std::string& text);

// Whether the expected words appear in the text's words in the same order (others may come
// between them). On failure the first word not found in order goes to the missing word.
bool WordsInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& words,
                  std::string* missing = nullptr);

// Runs a program from an argument vector (never a shell) in the working folder (the current one
// when empty); its standard output and error go to the output file (discarded when empty). The
// program is looked up in PATH. Answers the exit code; -1 when it could not start or did not exit
// normally.
int RunTool(const std::vector<std::string>& arguments, const std::string& output = std::string(),
            const std::string& workingFolder = std::string());

// Whether a program is found in PATH.
bool HasTool(const std::string& name);

// The whole content of a file; empty when it cannot be read.
std::string FileBytes(const std::string& path);

// The width in a PNG's header; -1 when the bytes are no PNG.
int PngWidth(const std::string& png);

}  // namespace EngineTesting
