// Batch options in memory: typed values, attribute words, and the change notifications.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineTesting.h"
#include "PObjTesting.h"

namespace OptionsTesting {

using Log = std::vector<std::string>;
using EngineTesting::CGenericSinkRecorder;

// The tests hold the options and their parts by their own interfaces. This cast reaches the advise
// calls of the very object passed in, so a sink sits on that part and not on the options around
// it.
IGenericNotifySource* SourceOf(PObj::IObject* object)
{
    return PObj::CheckCast<IGenericNotifySource>(object);
}

// Each row makes one change and compares the whole log with the expected list, so a missing call,
// a repeated one or a wrong order fails. All rows work on the same options object and their
// effects stay, so a row starts from what the rows before it left behind.
TEST(Options, EverySetterNotifiesEachSinkOnceInPriorityOrder)
{
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    Log log;
    // All recorders write their names into the one log, which makes the order of calls visible
    // across different objects.
    CGenericSinkRecorder optionsLow(log, "options 0"), optionsHigh(log, "options 7");
    CGenericSinkRecorder ocrLow(log, "ocr 5"), ocrHigh(log, "ocr 10"), ocrSame(log, "ocr 5 later");
    CGenericSinkRecorder preprocess(log, "preprocess"), database(log, "database");
    // The lower priority is advised first on purpose. The expected lists have "options 7" before
    // "options 0", which the order of advising alone would not give.
    SourceOf(options)->GenericAdvise(&optionsLow, 0);
    SourceOf(options)->GenericAdvise(&optionsHigh, 7);
    SourceOf(options->OCROptions())->GenericAdvise(&ocrLow, 5);
    SourceOf(options->OCROptions())->GenericAdvise(&ocrHigh, 10);
    // It has the same priority as ocrLow but is advised after it: sinks of equal priority are
    // called in the order they were advised.
    SourceOf(options->OCROptions())->GenericAdvise(&ocrSame, 5);
    SourceOf(options->ImagePreprocessOptions())->GenericAdvise(&preprocess, 0);
    SourceOf(options->GetLanguageDatabase())->GenericAdvise(&database, 0);

    // A change in the OCR options calls their own sinks first and then travels up to the batch
    // options. Priorities count only within one object, so "ocr 5" still comes before "options 7".
    // The page analysis row expects this list too, because that word is the OCR one.
    const Log ocr = {"ocr 10", "ocr 5", "ocr 5 later", "options 7", "options 0"};
    // For rows that change a part with no sink of its own here: only the sinks of the batch
    // options are heard.
    const Log plain = {"options 7", "options 0"};
    PObj::CPtr<IBatchRecognitionLanguage> german = EngineTesting::MakeRecognitionLanguage({L"German"});
    PObj::CPtr<ILanguageDatabase> other = EngineTesting::CreateLanguageDatabase({{L"Mine", L"Mine", {L"German"}}});
    Engine::CExportFormatPictureOptions high(4, -1, 80, true);
    // The setters that capture by reference use german, other and high from above, so those must
    // outlive the loop that runs the rows.
    struct {
        const char* what;
        std::function<void(IBatchOptions*)> set;
        Log expected;
    } cases[] = {
        {"OCR attributes", [](IBatchOptions* o) { o->OCROptions()->SetAttribute(Engine::OOA_SeekBarcodes, true); }, ocr},
        {"page analysis word", [](IBatchOptions* o) { o->PageAnalysisOptions()->SetAttribute(0x80, true); }, ocr},
        {"recognition language", [&](IBatchOptions* o) { o->OCROptions()->SetRecognitionLanguage(german); }, ocr},
        {"training mode", [](IBatchOptions* o) { o->OCROptions()->SetTrainingMode(Engine::TM_UserPatterns); }, ocr},
        {"pattern name", [](IBatchOptions* o) { o->OCROptions()->SetUserPatternName(L"Mine"); }, ocr},
        {"preprocess word",
         [](IBatchOptions* o) { o->ImagePreprocessOptions()->SetAttribute(Engine::IPA_CompressColorComponents, true); },
         {"preprocess", "options 7", "options 0"}},
        {"RTF attributes", [](IBatchOptions* o) { o->ExportOptions()->RTFExportOptions()->SetAttribute(0x80000, true); },
         plain},
        {"RTF hyperlink colour", [](IBatchOptions* o) { o->ExportOptions()->RTFExportOptions()->SetHyperlinkColor(0x123456); },
         plain},
        {"PDF hyperlink colour", [](IBatchOptions* o) { o->ExportOptions()->PDFExportOptions()->SetHyperlinkColor(0x1); },
         plain},
        {"PDF/A hyperlink colour",
         [](IBatchOptions* o) { o->ExportOptions()->PDFAExportOptions()->SetHyperlinkColor(0x2); }, plain},
        {"PDF pictures", [&](IBatchOptions* o) { o->ExportOptions()->PDFExportOptions()->SetPictureOptions(high); }, plain},
        {"CSV separator", [](IBatchOptions* o) { o->ExportOptions()->CSVExportOptions()->SetSeparator('\t'); }, plain},
        {"e-book title", [](IBatchOptions* o) { o->ExportOptions()->EbookExportOptions()->SetTitle(L"Book"); }, plain},
        {"document title", [](IBatchOptions* o) { o->DocumentInfo()->SetField(IDocumentInfo::DI_Title, L"T"); }, plain},
        {"synthesis word", [](IBatchOptions* o) { o->SynthesisParams()->SetAttribute(0x4, true); }, plain},
        {"user pattern", [](IBatchOptions* o) { o->UserPatterns()->Add(L"Pattern"); }, plain},
        {"language database", [&](IBatchOptions* o) { o->SetLanguageDatabase(other); },
         {"database", "options 7", "options 0"}},
    };
    for (const auto& c : cases) {
        // The setup and the row before may have written to the log; only the calls of this row may
        // count.
        log.clear();
        c.set(options);
        EXPECT_EQ(c.expected, log) << c.what;
    }

    // The sinks are locals declared after the options, so they are destroyed first and must be
    // detached while they still exist. Asking for the database again finds the advised object even
    // after the last row, since SetLanguageDatabase keeps it.
    SourceOf(options->GetLanguageDatabase())->GenericUnadvise(&database);
    SourceOf(options->ImagePreprocessOptions())->GenericUnadvise(&preprocess);
    for (auto* sink : {&ocrLow, &ocrHigh, &ocrSame})
        SourceOf(options->OCROptions())->GenericUnadvise(sink);
    SourceOf(options)->GenericUnadvise(&optionsLow);
    SourceOf(options)->GenericUnadvise(&optionsHigh);
}

TEST(Options, ValuesReadBackAsSetAndPageAnalysisIsTheOCRWord)
{
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    // Written through one interface and read through the other: both must work on the same word,
    // not on two copies.
    options->PageAnalysisOptions()->SetAttribute(Engine::OOA_SplitTablesBySeparators, true);
    EXPECT_TRUE(options->OCROptions()->HasAttribute(Engine::OOA_SplitTablesBySeparators));

    // The second argument is the language's attribute word, read back below as 1. The names must
    // come back in the order given.
    options->OCROptions()->SetRecognitionLanguage(EngineTesting::MakeRecognitionLanguage({L"German", L"English"}, 1));
    PObj::CPtr<IBatchRecognitionLanguage> held = options->OCROptions()->GetRecognitionLanguage();
    EXPECT_EQ((std::vector<std::wstring>{L"German", L"English"}), EngineTesting::NamesOf(held));
    EXPECT_EQ(1u, held->GetAttribute());

    IExportOptions* e = options->ExportOptions();
    e->RTFExportOptions()->SetPaperSize(PObj::CSize(11906, 16838));
    e->RTFExportOptions()->SetMargins(PObj::CRect(1, 2, 3, 4));
    e->RTFExportOptions()->SetPageFormat(Engine::RPF_Plain);
    EXPECT_EQ(PObj::CSize(11906, 16838), e->RTFExportOptions()->GetPaperSize());
    EXPECT_EQ(PObj::CRect(1, 2, 3, 4), e->RTFExportOptions()->GetMargins());
    EXPECT_EQ(static_cast<int>(Engine::RPF_Plain), e->RTFExportOptions()->GetPageFormat());
    CPDFSecurity security;
    security.Enabled = true;
    // The two values share no bit, so the union is their sum: 0x5A | 0x24 = 0x7E, the number
    // expected below.
    security.Permissions = 0x5A | 0x24;
    e->PDFAExportOptions()->SetSecurity(security);
    EXPECT_EQ(0x7Eu, e->PDFAExportOptions()->GetSecurity().Permissions);
    EXPECT_FALSE(e->PDFExportOptions()->GetSecurity().Enabled);  // PDF and PDF/A are two objects
    // Nothing has touched the HTML options, so they still equal a default-constructed value.
    EXPECT_EQ(Engine::CExportFormatPictureOptions(), e->HTMLExportOptions()->GetPictureOptions());
    options->DocumentInfo()->SetDate(1700000000);
    EXPECT_EQ(1700000000, options->DocumentInfo()->GetDate());
    // Add returns the index of the new entry, 0 for the first one, and GetIndex answers -1 for a
    // name that is not in the list.
    EXPECT_EQ(0, options->UserPatterns()->Add(L"A"));
    EXPECT_EQ(-1, options->UserPatterns()->GetIndex(L"B"));
    // A field number that does not exist raises the internal error; it is not silently ignored.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { options->DocumentInfo()->SetField(6, L"x"); }));
}

// The options keep their own database for life: who subscribed to it before the options were
// handed another database still hears of changes, and finds the new content in it.
TEST(Options, SettingADatabaseKeepsTheOptionsOwnObjectAndTakesTheContent)
{
    PObj::CPtr<IBatchOptions> options = PObj::CreateObject<IBatchOptions>(L"Engine::IBatchOptions");
    // A plain pointer is enough, because the options own this object and do not exchange it. The
    // comparison after the set relies on that.
    ILanguageDatabase* own = options->GetLanguageDatabase();
    Log log;
    CGenericSinkRecorder subscriber(log, "subscriber");
    SourceOf(own)->GenericAdvise(&subscriber, 0);

    PObj::CPtr<ILanguageDatabase> loaded = EngineTesting::CreateLanguageDatabase({{L"Mine", L"Mine", {L"German"}}});
    options->SetLanguageDatabase(loaded);
    EXPECT_EQ(own, options->GetLanguageDatabase());
    // Exactly one entry: taking over a whole database is one change to the subscriber, however
    // much content comes with it.
    EXPECT_EQ(Log{"subscriber"}, log);
    EXPECT_GE(own->Languages()->Find(L"Mine"), 0);
    // The two are different objects, so they are compared by their serialized content and not by
    // address.
    EXPECT_TRUE(PObj::IsEqualBySerialization(own, loaded));

    // Later changes of the options' database still reach the subscriber; the given one stays apart.
    log.clear();
    PObj::CArray<PObj::CUnicodeString> bases;
    own->AddUserLanguage(L"Second", L"Second", bases);
    EXPECT_EQ(Log{"subscriber"}, log);
    // The content was copied, not shared: a language added to the options' database does not show
    // up in the one that was handed over.
    EXPECT_EQ(-1, loaded->Languages()->Find(L"Second"));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { options->SetLanguageDatabase(nullptr); }));
    SourceOf(own)->GenericUnadvise(&subscriber);
}

// A minimal word that implements just the two virtual methods, so the helpers under test are the
// ones inherited from the interface. Every change is kept as a pair of clear and set masks.
class CRecordedWord : public IBinaryAttributes {
public:
    uint32_t GetAllAttributes() const override { return word; }
    void ChangeAttributes(uint32_t clear, uint32_t set) override
    {
        calls.push_back({clear, set});
        // Clearing comes before setting, so a bit in both masks ends up set. From 0x6, clear 0x2
        // and set 0 gives 0x4.
        word = (word & ~clear) | set;
    }
    uint32_t word = 0;
    std::vector<std::pair<uint32_t, uint32_t>> calls;
};

TEST(AttributeWords, TheInlineHelpersGoThroughChangeAttributes)
{
    CRecordedWord word;
    word.SetAttribute(0x6, true);
    word.SetAttribute(0x2, false);
    // Setting passes the bits in the set mask with nothing to clear, and unsetting does the
    // reverse. The word goes 0, 0x6, 0x4.
    EXPECT_EQ((std::vector<std::pair<uint32_t, uint32_t>>{{0, 0x6}, {0x2, 0}}), word.calls);
    // With 0x4 left in the word, HasAttribute(0x6) is false because it wants all the bits asked
    // for, while HasAnyAttribute(0x6) is content with one of them.
    EXPECT_TRUE(word.HasAttribute(0x4));
    EXPECT_FALSE(word.HasAttribute(0x6));
    EXPECT_TRUE(word.HasAnyAttribute(0x6));
    EXPECT_FALSE(word.HasAnyAttribute(0x1));
}

}  // namespace OptionsTesting
