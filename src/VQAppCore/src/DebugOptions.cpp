// The debug options.
#include "VQAppCore/DebugOptions.h"

#include <memory>
#include <vector>

#include "Engine/Options.h"
#include "PObj/Core.h"
#include "PObj/FileShare.h"
#include "PObj/FileSystem.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/SyncSetup.h"
#include "Wemu/Gdi.h"

namespace {

// Keeps the debug options in two places: a settings store under this section, reached through
// setup objects, and a working copy in CPelmDebugSupport made of two bit words and some strings.
// LoadSettings copies the store into the working copy, StoreSettings writes it back, and
// ResetSettings puts the defaults into the working copy without storing them. The static attribute
// queries read the working copy, so before the first load they see all bits clear, whatever the
// defaults are. A few values, such as the process count and the statistics addresses, have no
// working copy and are read from their setups on request. SynchronizeOptionsWithDebug carries the
// technical options over into a batch's own options.
const wchar_t* const Section = L"Shell/DebugOptions_Final";

// A word of attribute bits held in memory.
class CAttributeSet : public IBinaryAttributes {
public:
    uint32_t GetAllAttributes() const override { return bits; }
    // Clearing comes first, so a bit named in both arguments ends up set. With bits 0x5, clear 0x1
    // and set 0x2 the result is 0x6.
    void ChangeAttributes(uint32_t clear, uint32_t set) override { bits = (bits & ~clear) | set; }

private:
    uint32_t bits = 0;
};

// Ties a bit of the working copy to its key in the store and to the value used when nothing is
// stored.
struct CBoolSetting {
    uint32_t bit;
    const wchar_t* key;
    bool defaultValue;
};

// The row number links a bit to its setup object, which is created from the same row. Values
// without a row here, 0x200 and 0x1000000, are neither loaded nor stored. Changing a key leaves
// the value stored under the old key unread.
const CBoolSetting shellUISettings[] = {
    {0x1, L"ShowDebugMenuInMainbar", false},
    {0x2, L"EnableLogs", false},
    {0x4, L"DisableCarefulUIQuestions", false},
    {0x8, L"OpenLastPage", false},
    {0x10, L"OpenOldBatchImmediately", false},
    {0x20, L"DoNotCacheClosedPages", false},
    {0x40, L"WriteTAReport", false},
    {0x80, L"ShowParagraphParams", false},
    {0x100, L"LoadOnlyVisibleImage", false},
    {0x400, L"DontSwitchPageInEditor", false},
    {0x800, L"BlackAndWhiteZoom", false},
    {0x1000, L"BlackAndWhiteImage", false},
    {0x2000, L"HideScrollersInZoom", false},
    {0x4000, L"ShowScrollDeadZones", false},
    {0x8000, L"NeedDetachPelmarkAfterUse", false},
    {0x10000, L"ShowOriginalWebError", false},
    {0x20000, L"DontCorrectWebPath", false},
    {0x40000, L"ShowImageEditorDebugPane", false},
    {0x80000, L"DontUseUseSmartMousePageScroll", false},
    {0x100000, L"UseMousePageScrollInEditor", false},
    {0x200000, L"UseRTLLayout", false},
    {0x400000, L"ShowFacebookLike", false},
    {0x800000, L"DontWaitToShowPane", false},
    {0x2000000, L"UseDebugHelp", false},
    {0x4000000, L"OnlyModalScenarios", true},
};

// These bits belong to a word of their own, so a value may repeat one from the table above: 0x8 is
// DisableParallelOperations here and OpenLastPage there. UseWarmUp is the one row that defaults to
// true.
const CBoolSetting techSettings[] = {
    {0x1, L"UseWarmUp", true},
    {0x2, L"NotIncrementalRead", false},
    {0x4, L"KeepPartiallyReadResults", false},
    {0x8, L"DisableParallelOperations", false},
    {0x10, L"UseSemaphoreInParallelProcessing", false},
    {0x20, L"CompressColorComponents", false},
    {0x40, L"DiscardColorWhileAdd", false},
    {0x80, L"InvertWhileAdd", false},
    {0x100, L"DontDetectBarcode", false},
    {0x200, L"SinglelineTables", false},
    {0x400, L"SplitTablesBySeparators", false},
    {0x800, L"HighlightHyperlinks", false},
    {0x1000, L"ReplaceUncertainWordsWithImage", false},
    {0x2000, L"DontCacheRecognizerSession", false},
    {0x4000, L"UntitledInMemory", false},
    {0x8000, L"ImageQuickLoad", false},
};

typedef PObj::CSyncSetup<bool> CBoolSetup;
typedef PObj::CSyncSetup<int> CIntSetup;
typedef PObj::CSyncSetup<PObj::CUnicodeString> CStringSetup;

// The settings, made on first use: a setting stores its default when it is made and finds no
// stored value of its kind.
struct CDebugSettings {
    // Both vectors run parallel to their tables: element i belongs to row i.
    std::vector<std::unique_ptr<CBoolSetup>> shellUI;
    std::vector<std::unique_ptr<CBoolSetup>> tech;
    CBoolSetup doImageProcessingInParallel{Section, L"DoImageProcessingInParallel", false};
    // The default is the largest 32-bit signed integer, so in practice it sets no limit.
    CIntSetup parallelProcessCount{Section, L"ParallelProcessCount", 2147483647};
    CStringSetup untitledBatchFolder{Section, L"UntitledBatchFolder", PObj::CUnicodeString()};
    CStringSetup reportTestFile{Section, L"ReportTestFile", createDbgPath(L"report.xml")};
    CStringSetup testFile{Section, L"TestFile",
                          PObj::FileSystem::Merge(PObj::FileSystem::GetEXEDir(), L"Pelmark.Test.xml")};
    CStringSetup testHelp{Section, L"TestHelp", PObj::FileSystem::MergePath(PObj::FileSystem::GetEXEDir(), L"Help")};
    CStringSetup testHelpTag{Section, L"TestHelpTag", PObj::CUnicodeString(L"quick")};
    CStringSetup testConvert{Section, L"TestConvert",
                             PObj::FileSystem::Merge(PObj::FileSystem::GetEXEDir(), L"help.convert.xml")};
    // Kept in the object library's settings store, written only with its default.
    PObj::CSetupColor hyperlinksColor{Section, L"HyperlinksColor", GetSysColor(26)};
    CStringSetup statisticsURL{Section, L"StatisticsURL", PObj::CUnicodeString()};
    CStringSetup tipsURL{Section, L"TipsURL", PObj::CUnicodeString()};
    CStringSetup statisticFileName{Section, L"StatisticFileName", PObj::CUnicodeString()};
    CIntSetup statisticSentInterval{Section, L"StatisticSentInterval", 30};

    CDebugSettings()
    {
        // The setups must be added in table order, because loadBits and storeBits use one index
        // for both.
        for (const CBoolSetting& s : shellUISettings)
            shellUI.emplace_back(new CBoolSetup(Section, s.key, s.defaultValue));
        for (const CBoolSetting& s : techSettings)
            tech.emplace_back(new CBoolSetup(Section, s.key, s.defaultValue));
    }

};

// Built on the first call and not at program load, since the member defaults already ask the file
// system layer for folders and the setups reach for the settings store.
CDebugSettings& settings()
{
    static CDebugSettings theSettings;
    return theSettings;
}

// Copies one table's options into the bit word, from the stored values or, with defaults set, from
// the built-in ones. The table and the setups must be a matching pair, as the loop takes its
// length from the setups and indexes the table with it. Bits without a row keep their state.
void loadBits(IBinaryAttributes* set, const CBoolSetting* table, std::vector<std::unique_ptr<CBoolSetup>>& setups,
              bool defaults)
{
    for (size_t i = 0; i < setups.size(); i++)
        set->SetAttribute(table[i].bit, defaults ? setups[i]->GetDefault() : setups[i]->Get());
}

// Writes every row back, including those that did not change since loading.
void storeBits(IBinaryAttributes* set, const CBoolSetting* table, std::vector<std::unique_ptr<CBoolSetup>>& setups)
{
    for (size_t i = 0; i < setups.size(); i++)
        setups[i]->Set(set->HasAttribute(table[i].bit));
}

}  // namespace

// Places the file beside the application support folder, not in it: with a support folder
// "/data/app/support", the name "report.xml" gives "/data/app/report.xml". Canonicalizing removes
// the ".." step from the result.
PObj::CUnicodeString createDbgPath(const PObj::CUnicodeString& fileName)
{
    PObj::CUnicodeString parent = PObj::FileSystem::MergePath(PObj::FileSystem::GetAplictionSupportDir(), L"..");
    return PObj::FileSystem::CanonicalizePath(PObj::FileSystem::Merge(parent, fileName));
}

CPelmDebugSupport::CPelmDebugSupport() : shellUIOptions(new CAttributeSet()), techOptions(new CAttributeSet()) {}

CPelmDebugSupport& CPelmDebugSupport::GetInstance()
{
    static CPelmDebugSupport instance;
    return instance;
}

// Replaces the whole working copy, so changes made in memory since the last StoreSettings are
// lost.
void CPelmDebugSupport::LoadSettings()
{
    CDebugSettings& s = settings();
    loadBits(shellUIOptions.Ptr(), shellUISettings, s.shellUI, false);
    loadBits(techOptions.Ptr(), techSettings, s.tech, false);
    untitledBatchFolder = s.untitledBatchFolder.Get();
    testReportFile = s.reportTestFile.Get();
    testsFile = s.testFile.Get();
    helpPath = s.testHelp.Get();
    helpTag = s.testHelpTag.Get();
    converter = s.testConvert.Get();
}

// Writes just the values that LoadSettings reads. The process count, colour, addresses and
// statistics values are not touched.
void CPelmDebugSupport::StoreSettings()
{
    CDebugSettings& s = settings();
    storeBits(shellUIOptions.Ptr(), shellUISettings, s.shellUI);
    storeBits(techOptions.Ptr(), techSettings, s.tech);
    s.untitledBatchFolder.Set(untitledBatchFolder);
    s.reportTestFile.Set(testReportFile);
    s.testFile.Set(testsFile);
    s.testHelp.Set(helpPath);
    s.testHelpTag.Set(helpTag);
    s.testConvert.Set(converter);
}

// Changes the working copy alone. The defaults reach the store with the next StoreSettings, and a
// LoadSettings before that brings the stored values back.
void CPelmDebugSupport::ResetSettings()
{
    CDebugSettings& s = settings();
    loadBits(shellUIOptions.Ptr(), shellUISettings, s.shellUI, true);
    loadBits(techOptions.Ptr(), techSettings, s.tech, true);
    untitledBatchFolder = s.untitledBatchFolder.GetDefault();
    testReportFile = s.reportTestFile.GetDefault();
    testsFile = s.testFile.GetDefault();
    helpPath = s.testHelp.GetDefault();
    helpTag = s.testHelpTag.GetDefault();
    converter = s.testConvert.GetDefault();
}

// Reads the bit word in memory, so a change made there shows at once, stored or not.
bool CPelmDebugSupport::HasShellUIDebugAttribute(uint32_t bits)
{
    return GetInstance().shellUIOptions->HasAttribute(bits);
}

bool CPelmDebugSupport::HasTechOptionsDebugAttribute(uint32_t bits)
{
    return GetInstance().techOptions->HasAttribute(bits);
}

// Reads the setup directly; LoadSettings and ResetSettings have no effect on this value.
int CPelmDebugSupport::GetParallelProcessMaxCount()
{
    return settings().parallelProcessCount.Get();
}

PObj::CUnicodeString CPelmDebugSupport::GetDebugStatisticsURL() const
{
    return settings().statisticsURL.Get();
}

PObj::CUnicodeString CPelmDebugSupport::GetDebugTipsURL() const
{
    return settings().tipsURL.Get();
}

PObj::CUnicodeString CPelmDebugSupport::GetStatisticFileName() const
{
    return settings().statisticFileName.Get();
}

int CPelmDebugSupport::GetStatisticSentInterval() const
{
    return settings().statisticSentInterval.Get();
}

uint32_t CPelmDebugSupport::GetHyperlinksColor() const
{
    // The hyperlink colour is not kept on this platform.
    POBJ_INTERNAL_ERROR();
    return 0;
}

void CPelmDebugSupport::SetHyperlinksColor(uint32_t color)
{
    POBJ_INTERNAL_ERROR();
}

// Overwrites the matching attributes in both directions: a debug option that is off clears the
// batch's attribute as well, whatever it was before.
void CPelmDebugSupport::SynchronizeOptionsWithDebug(IBatchOptions* options) const
{
    if (options == nullptr)
        POBJ_INTERNAL_ERROR();
    IBinaryAttributes* tech = techOptions.Ptr();
    IImagePreprocessOptions* image = options->ImagePreprocessOptions();
    // The target words have their own numbering, so bits can't be copied across as a block:
    // CompressColorComponents is 0x20 in the debug table and 0x800 in the image options.
    image->SetAttribute(0x800, tech->HasAttribute(TO_CompressColorComponents));
    image->SetAttribute(0x80, tech->HasAttribute(TO_DiscardColorWhileAdd));
    image->SetAttribute(0x4, tech->HasAttribute(TO_InvertWhileAdd));
    IBinaryAttributes* analysis = options->PageAnalysisOptions();
    // The sense is reversed here: the debug option forbids barcode detection, while the batch
    // attribute allows it.
    analysis->SetAttribute(0x1, !tech->HasAttribute(TO_DontDetectBarcode));
    analysis->SetAttribute(0x80, tech->HasAttribute(TO_SplitTablesBySeparators));
    analysis->SetAttribute(0x40, tech->HasAttribute(TO_SinglelineTables));
    IExportOptions* exportOptions = options->ExportOptions();
    exportOptions->PDFExportOptions()->SetAttribute(0x1, tech->HasAttribute(TO_ReplaceUncertainWordsWithImage));
    // One debug option drives three export formats, and the bit differs: 0x80000 for RTF, 0x400
    // for PDF and PDF/A.
    exportOptions->RTFExportOptions()->SetAttribute(0x80000, tech->HasAttribute(TO_HighlightHyperlinks));
    exportOptions->PDFExportOptions()->SetAttribute(0x400, tech->HasAttribute(TO_HighlightHyperlinks));
    exportOptions->PDFAExportOptions()->SetAttribute(0x400, tech->HasAttribute(TO_HighlightHyperlinks));
    exportOptions->RTFExportOptions()->SetHyperlinkColor(GetHyperlinksColor());
    exportOptions->PDFExportOptions()->SetHyperlinkColor(GetHyperlinksColor());
    exportOptions->PDFAExportOptions()->SetHyperlinkColor(GetHyperlinksColor());
}
