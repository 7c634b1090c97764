// The options' XML and archive forms and their copies.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObj/Archive.h"
#include "PObj/MemoryFile.h"
#include "PObjTesting.h"
#include "Toolset/Xml/XMLDataExchange.h"

namespace OptionsFormsTesting {

// Fills an options tree with values off their defaults, then sends it through XML, through an
// archive and through object copies, and compares the results by serialization. Writing and
// reading use the same exchange call with a different mode, and reading removes from the XML what
// it took. Archives are written to a memory file, whose bytes are then cut or overwritten to
// imitate damage and an older version. Where a load must fail, a fresh options object serves as
// the picture of the untouched target.
PObj::CPtr<IBatchOptions> NewOptions()
{
    return PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
}

// Every typed value off its default; passwords only when asked.
void MoveEverythingOffDefault(IBatchOptions* options, bool passwords)
{
    options->OCROptions()->ChangeAttributes(0, 0x41);
    options->OCROptions()->SetTrainingMode(2);
    options->OCROptions()->SetUserPatternName(L"Invoices");
    PObj::CPtr<IBatchRecognitionLanguage> language = PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    PObj::CArray<PObj::CUnicodeString> names;
    names.Add(L"English");
    names.Add(L"German");
    language->SetNames(names);
    // The copy test depends on this attribute being 1: it sets the copy's to 0 and expects to read
    // 1 here still.
    language->SetAttribute(0, 1);
    options->OCROptions()->SetRecognitionLanguage(language);
    options->ImagePreprocessOptions()->ChangeAttributes(0, 0x5);
    options->SynthesisParams()->ChangeAttributes(0, 0x100);
    // The angle brackets, ampersand and quotes are markup characters in XML, so the title reads
    // back equal only if the writer escapes them.
    options->DocumentInfo()->SetField(IDocumentInfo::DI_Title, L"Report <1> & \"2\"");
    options->DocumentInfo()->SetField(IDocumentInfo::DI_Company, L"Pelmark");
    options->DocumentInfo()->SetDate(1700000000);
    options->UserPatterns()->Add(L"Invoices");
    options->UserPatterns()->Add(L"Letters");
    IExportOptions* e = options->ExportOptions();
    const Engine::CExportFormatPictureOptions pictures(2, 150, 70, false);
    e->RTFExportOptions()->ChangeAttributes(0, 0x3);
    e->RTFExportOptions()->SetPageFormat(Engine::RPF_Exact);
    e->RTFExportOptions()->SetPaperSize(PObj::CSize(11906, 16838));
    e->RTFExportOptions()->SetMargins(PObj::CRect(720, 720, 1440, 1440));
    e->RTFExportOptions()->SetPictureOptions(pictures);
    e->RTFExportOptions()->SetHyperlinkColor(0x00FF00);
    e->XLExportOptions()->SetPictureOptions(pictures);
    // The cast gives both list entries one pointer type, so the PDF and PDF/A options go through
    // the same body and get the same values.
    for (IPDFExportOptions* pdf : {e->PDFExportOptions(), static_cast<IPDFExportOptions*>(e->PDFAExportOptions())}) {
        pdf->SetMode(Engine::PEM_ImageOnly);
        pdf->SetQuality(1);
        pdf->SetOutline(0);
        CPDFSecurity security;
        security.Enabled = true;
        // The two masks share no bits: 0x5A | 0x24 gives 0x7E.
        security.Permissions = 0x5A | 0x24;
        security.Further = 3;
        if (passwords) {
            // Both passwords contain the word that the XML test searches for, so one search finds
            // either of them. Keep that word in them if they change.
            security.OpenPassword = L"open-secret";
            security.PermissionPassword = L"owner-secret";
        }
        pdf->SetSecurity(security);
        pdf->SetPictureOptions(pictures);
        pdf->SetHyperlinkColor(0x123456);
    }
    e->HTMLExportOptions()->SetPageFormat(Engine::HPF_Flexible);
    e->HTMLExportOptions()->SetEncoding(1251);
    e->HTMLExportOptions()->SetTableContext(0);
    e->HTMLExportOptions()->SetPictureOptions(pictures);
    e->PPTExportOptions()->SetPictureOptions(pictures);
    e->TextExportOptions()->SetEncoding(1200);
    e->CSVExportOptions()->SetEncoding(1252);
    // The copy test compares against this tab after giving the copy a semicolon.
    e->CSVExportOptions()->SetSeparator('\t');
    e->EbookExportOptions()->SetTitle(L"Book");
    PObj::CArray<Engine::CEbookAuthorInfo> authors;
    // One author has separate name parts and an empty last field, the other has only the last
    // field, so both shapes must survive the round trip.
    authors.Add(Engine::CEbookAuthorInfo{L"Anna", L"M.", L"Smith", L""});
    authors.Add(Engine::CEbookAuthorInfo{L"", L"", L"", L"Collective"});
    e->EbookExportOptions()->SetAuthors(authors);
    PObj::CArray<PObj::CUnicodeString> keywords;
    keywords.Add(L"one");
    keywords.Add(L"two");
    e->EbookExportOptions()->SetKeywords(keywords);
    e->EbookExportOptions()->SetAnnotation(L"About");
    e->EbookExportOptions()->SetFontFormattingMode(Engine::BFFM_Plain);
    e->EbookExportOptions()->SetPreserveFonts(false);
    e->EbookExportOptions()->SetEmbedFonts(true);
    e->EbookExportOptions()->SetPictureOptions(pictures);
}

// A cast across to the exchange interface. It gives null when the object does not implement it,
// which is why the first test asserts the result before using it.
IXMLDDXObject* Ddx(PObj::IObject* object)
{
    return dynamic_cast<IXMLDDXObject*>(object);
}

TEST(OptionsForms, XmlWrittenReadsBackEqualAndReadingTakesAwayWhatItRead)
{
    PObj::CPtr<IBatchOptions> written = NewOptions();
    // Without passwords, because the XML leaves them out and the options read back could not
    // regain them.
    MoveEverythingOffDefault(written, false);
    ASSERT_TRUE(Ddx(written));
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"BatchOptions");
    Ddx(written)->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    // Unknown children from a later version are skipped.
    root.AppendChild(L"FutureOptions").SetAttribute(L"value", L"1");
    // This unknown element sits one level down, inside a known one, to show that nested leftovers
    // are skipped as well.
    root.SelectFirst(L"ExportSettings").AppendChild(L"FutureFormat");
    // Taken before the read below empties the tree, so that a failure message shows the whole
    // document.
    const std::string text = EngineTesting::Utf8Of(document.SaveToString());

    PObj::CPtr<IBatchOptions> read = NewOptions();
    Ddx(read)->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_TRUE(PObj::IsEqualBySerialization(written, read)) << text;
    // Guards the check above: if nothing had been written or read, the options would still equal
    // new ones.
    EXPECT_FALSE(PObj::IsEqualBySerialization(NewOptions(), read));
    // What is left is what nobody read.
    PObj::CArray<XML::CXmlElement> left;
    root.GetAllChildren(left);
    // The known children are gone once read. ExportSettings stays only because it still holds the
    // unknown FutureFormat, which is its one remaining child.
    ASSERT_EQ(2, left.Size()) << EngineTesting::Utf8Of(root.Getxml());
    EXPECT_EQ("ExportSettings", EngineTesting::Utf8Of(left[0].GetName()));
    EXPECT_EQ(1, left[0].GetChildrenCount());
    EXPECT_EQ("FutureOptions", EngineTesting::Utf8Of(left[1].GetName()));

    // The export options on their own, inside the system's element.
    PObj::CPtr<IExportOptions> exportOptions = PObj::CreateObject<IExportOptions>(L"Engine::IExportOptions");
    XML::CXmlDocument second;
    // Here the export element is itself the root, so the export options are exchanged directly
    // with it and not through the batch options.
    XML::CXmlElement settings = second.SetRootElement(L"ExportSettings");
    Ddx(written->ExportOptions())->DoDataExchage(settings.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    Ddx(exportOptions)->DoDataExchage(settings.GetInterfacePtr(), IXMLDDXObject::modeRead);
    EXPECT_TRUE(PObj::IsEqualBySerialization(written->ExportOptions(), exportOptions));

    // The batch support's writer writes the same form.
    XML::CXmlDocument third;
    XML::CXmlElement templateRoot = third.SetRootElement(L"root");
    PObj::CPtr<IBatchSupport> support = PObj::CreateObject<IBatchSupport>(L"Engine::IBatchSupport");
    support->WriteOptionsXml(templateRoot, written, 1, 82, 9);
    XML::CXmlDocument fourth;
    // Both roots have the same name, so the two XML texts can be compared whole.
    XML::CXmlElement direct = fourth.SetRootElement(L"root");
    Ddx(written)->DoDataExchage(direct.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    EXPECT_EQ(EngineTesting::Utf8Of(direct.Getxml()), EngineTesting::Utf8Of(templateRoot.Getxml()));
    // The same call with 8 in place of 9 as the last argument must raise an internal error.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { support->WriteOptionsXml(templateRoot, written, 1, 82, 8); }));
}

TEST(OptionsForms, PasswordsStayOutOfTheXmlButCopiesKeepThem)
{
    PObj::CPtr<IBatchOptions> options = NewOptions();
    MoveEverythingOffDefault(options, true);
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"BatchOptions");
    Ddx(options)->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    const std::string text = EngineTesting::Utf8Of(document.SaveToString());
    EXPECT_EQ(std::string::npos, text.find("secret")) << text;
    // The security settings themselves are written, so the passwords are not missing merely
    // because the whole part was left out.
    EXPECT_NE(std::string::npos, text.find("security=\"1\"")) << text;

    // Two ways of copying are checked alike: one makes a new object, the other fills an existing
    // one.
    PObj::CPtr<IBatchOptions> copy = PObj::DuplicateObject<IBatchOptions>(options);
    PObj::CPtr<IBatchOptions> target = NewOptions();
    PObj::CopyObject(options, target);
    for (IBatchOptions* o : {copy.Ptr(), target.Ptr()}) {
        // The open password is read from the PDF options and the permission password from the
        // PDF/A ones, so the two checks touch both passwords and both option objects.
        EXPECT_EQ(L"open-secret", PObjTesting::W(o->ExportOptions()->PDFExportOptions()->GetSecurity().OpenPassword));
        EXPECT_EQ(L"owner-secret", PObjTesting::W(o->ExportOptions()->PDFAExportOptions()->GetSecurity().PermissionPassword));
        EXPECT_TRUE(PObj::IsEqualBySerialization(options, o));
    }
    // Deep: the copy's parts are its own.
    copy->ExportOptions()->CSVExportOptions()->SetSeparator(';');
    copy->OCROptions()->GetRecognitionLanguage()->SetAttribute(0, 0);
    copy->UserPatterns()->Add(L"Third");
    EXPECT_EQ('\t', options->ExportOptions()->CSVExportOptions()->GetSeparator());
    EXPECT_EQ(1u, options->OCROptions()->GetRecognitionLanguage()->GetAttribute());
    EXPECT_EQ(2, options->UserPatterns()->GetCount());
}

// What a damaged archive raised: the check error's id, or "end of file" for the file exception of
// reading past the end of the data.
template <typename F>
std::wstring OptionsDamageOf(F&& statement, std::wstring* firstParam = nullptr)
{
    // A check error comes back as its id from CheckErrorOf. A file exception passes through it and
    // is caught here by pointer.
    try {
        return PObjTesting::CheckErrorOf(statement, firstParam);
    } catch (PObj::CFileException* e) {
        const bool end = e->ErrorType() == PObj::CFileException::endOfFile;
        // For a file exception the parameter is the file name. It is copied out here, and the
        // error type is read above, because Delete ends the exception's life.
        if (firstParam)
            *firstParam = e->FileName().Ptr();
        e->Delete();
        return end ? L"end of file" : L"file error";
    }
}

TEST(OptionsForms, ADamagedArchiveIsABadArchiveAndChangesNothing)
{
    PObj::CPtr<IBatchOptions> options = NewOptions();
    MoveEverythingOffDefault(options, false);
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        options->Serialize(archive);
        // The archive buffers its output, so it is closed before the file's bytes are taken.
        archive.Close();
    }
    // Copied while the file is still open, since its buffer is read directly.
    const std::vector<unsigned char> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    file.Close();
    // Halving the data makes the load run out of bytes. The other case overwrites bytes 1 to 8 and
    // leaves byte 0, the version, as it was, so the error comes from the value and not from the
    // version.
    struct {
        const char* what;
        std::function<void(std::vector<unsigned char>&)> damage;
        const wchar_t* error;  // data that ends early is the end of file
    } cases[] = {
        {"cut short", [](std::vector<unsigned char>& b) { b.resize(b.size() / 2); }, L"end of file"},
        {"a count past the end", [](std::vector<unsigned char>& b) {
             // The first value after the version is the OCR attribute word; make the word huge.
             for (size_t i = 1; i < 9; i++)
                 b[i] = 0xFF;
         },
         L"ERR_BAD_ARCHIVE"},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy, and the whole bytes stay intact for the final load.
        std::vector<unsigned char> damaged = bytes;
        c.damage(damaged);
        PObj::CPtr<IBatchOptions> target = NewOptions();
        // A second new object stands for the target's state before the load. Equality after the
        // error shows that no value read before the damage was kept.
        PObj::CPtr<IBatchOptions> before = NewOptions();
        PObj::CMemoryFile in;
        in.Write(damaged.data(), static_cast<int>(damaged.size()));
        // Writing leaves the position at the end, so without the seek the load would find no data.
        in.Seek(0, PObj::CBaseFile::begin);
        PObj::CArchive archive(&in, PObj::CArchive::load, PObj::CArchive::defaultBufferSize, L"options.bin");
        std::wstring param;
        EXPECT_EQ(c.error, OptionsDamageOf([&] { target->Serialize(archive); }, &param)) << c.what;
        EXPECT_TRUE(PObj::IsEqualBySerialization(before, target)) << c.what;
        archive.Close();
        in.Close();
    }
    // Whole, it reads back equal.
    PObj::CPtr<IBatchOptions> target = NewOptions();
    // The same steps on undamaged bytes must succeed, which shows that the errors above come from
    // the damage and not from the way the file is set up.
    PObj::CMemoryFile in;
    in.Write(bytes.data(), static_cast<int>(bytes.size()));
    in.Seek(0, PObj::CBaseFile::begin);
    PObj::CArchive archive(&in, PObj::CArchive::load);
    target->Serialize(archive);
    archive.Close();
    in.Close();
    EXPECT_TRUE(PObj::IsEqualBySerialization(options, target));
}

// Compares the four fields one by one, so a difference in any of them counts.
bool SamePictures(const Engine::CExportFormatPictureOptions& a, const Engine::CExportFormatPictureOptions& b)
{
    return a.Kind == b.Kind && a.Resolution == b.Resolution && a.Quality == b.Quality && a.KeepPictures == b.KeepPictures;
}

// The e-books' picture options are stored from archive version 2 on; an archive of version 1 reads
// with the default ones and every other value as stored.
TEST(OptionsForms, EbookPicturesAreStoredAndOlderArchivesReadWithTheDefault)
{
    PObj::CPtr<IExportOptions> options = PObj::CreateObject<IExportOptions>(L"Engine::IExportOptions");
    const Engine::CExportFormatPictureOptions pictures(4, 96, 50, true);
    options->EbookExportOptions()->SetPictureOptions(pictures);
    options->EbookExportOptions()->SetEmbedFonts(true);
    options->CSVExportOptions()->SetSeparator(';');
    PObj::CMemoryFile file;
    {
        PObj::CArchive archive(&file, PObj::CArchive::store);
        options->Serialize(archive);
        archive.Close();
    }
    const std::vector<unsigned char> bytes(file.GetBuffer(), file.GetBuffer() + file.GetLength());
    file.Close();
    // Stops the test before the end of the data is cut: with fewer than 32 bytes, end() - 32 would
    // point before the start of the vector.
    ASSERT_GT(bytes.size(), 32u);
    ASSERT_EQ(2, bytes[0]) << "the version comes first";
    // Version 1: the same values without the e-books' picture options, the last four (eight bytes
    // each).
    std::vector<unsigned char> older(bytes.begin(), bytes.end() - 32);
    // The first byte is the version, so the shortened data now declares itself as version 1 and
    // the load does not expect the missing values.
    older[0] = 1;
    const struct {
        const char* what;
        const std::vector<unsigned char>* stored;
        Engine::CExportFormatPictureOptions expected;
    } cases[] = {
        {"version 2", &bytes, pictures},
        {"version 1", &older, Engine::CExportFormatPictureOptions()},
    };
    for (const auto& c : cases) {
        PObj::CPtr<IExportOptions> target = PObj::CreateObject<IExportOptions>(L"Engine::IExportOptions");
        // The target starts with values that match neither expected result. A version 1 load must
        // therefore put the defaults in place, since leaving the old values would fail.
        target->EbookExportOptions()->SetPictureOptions(Engine::CExportFormatPictureOptions(2, 300, 90, false));
        PObj::CMemoryFile in;
        in.Write(c.stored->data(), static_cast<int>(c.stored->size()));
        in.Seek(0, PObj::CBaseFile::begin);
        PObj::CArchive archive(&in, PObj::CArchive::load);
        target->Serialize(archive);
        archive.Close();
        in.Close();
        EXPECT_TRUE(SamePictures(c.expected, target->EbookExportOptions()->GetPictureOptions())) << c.what;
        // These two values were stored in both forms, so they show that the shorter archive is
        // still read in step.
        EXPECT_TRUE(target->EbookExportOptions()->GetEmbedFonts()) << c.what;
        EXPECT_EQ(';', target->CSVExportOptions()->GetSeparator()) << c.what;
    }
}

// A stored options file with a value of the wrong type is a data error that names the attribute;
// the options read into keep what they held.
TEST(OptionsForms, AValueThatDoesNotConvertIsADataErrorNamingTheAttribute)
{
    // Each row is an element, an attribute and a bad value. The word "train" is no number, while
    // "7" is one and is still refused for this attribute, so the range matters as well as the
    // type.
    const wchar_t* bad[][3] = {
        {L"OCROptions", L"trainingMode", L"train"},
        {L"OCROptions", L"trainingMode", L"7"},
        {L"DocumentInfo", L"date", L"yesterday"},
    };
    for (const auto& c : bad) {
        XML::CXmlDocument document;
        XML::CXmlElement root = document.SetRootElement(L"BatchOptions");
        // The document holds one element with one attribute, so the error can come only from that
        // value.
        root.AppendChild(c[0]).SetAttribute(c[1], c[2]);
        PObj::CPtr<IBatchOptions> options = NewOptions();
        PObj::CPtr<IBatchOptions> before = NewOptions();
        std::wstring name;
        EXPECT_EQ(L"ERR_XML_BAD_VALUE",
                  PObjTesting::CheckErrorOf(
                      [&] { Ddx(options)->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeRead); }, &name))
            << EngineTesting::Utf8Of(c[2]);
        // The first parameter of the error is the attribute's name, for example trainingMode, and
        // not its value.
        EXPECT_EQ(c[1], name);
        EXPECT_TRUE(PObj::IsEqualBySerialization(before, options)) << EngineTesting::Utf8Of(c[2]);
    }
}

}  // namespace OptionsFormsTesting
