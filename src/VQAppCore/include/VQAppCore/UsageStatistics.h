// The usage-statistics records: counters of scans, exports, opened files, other usage, recognition
// and the options in force, each reset, merged, archived with its own version and written as
// statistics XML.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Engine/Batch.h"
#include "Engine/Languages.h"
#include "Engine/Options.h"
#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Ptr.h"
#include "PObj/Strings.h"
#include "ShellTools/StatisticXMLWriter.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace StatisticsDetail {
// A forward declaration is enough because the holder below keeps only a pointer; code that works
// on the result of operator* needs the full definition.
class CNamedCounters;
}

// A record's counters by name (a copyable holder of CNamedCounters).
class VQAPPCORE_API CStatisticCounters {
public:
    // The names arrive as a bare pointer, so count must be the number of entries in the array; it
    // cannot be worked out from the argument.
    CStatisticCounters(const wchar_t* const* names, int count);
    // Copying is written by hand because the member is a raw pointer: the implicit copy would
    // leave two records counting into the same object.
    CStatisticCounters(const CStatisticCounters& other);
    CStatisticCounters& operator=(const CStatisticCounters& other);
    ~CStatisticCounters();
    // A const holder still gives out a modifiable object, so const on a record's method does not
    // protect the counters from being changed.
    StatisticsDetail::CNamedCounters& operator*() const { return *counters; }

private:
    // Has no initialiser, so every constructor has to set it before operator* is used.
    StatisticsDetail::CNamedCounters* counters;
};

class VQAPPCORE_API CExportStatistic {
public:
    // Each record numbers its own stored form (5 here, 2 for COpenStatistic), so a change to what
    // this Serialize stores calls for a new number here alone.
    enum { CurrentVersion = 5 };
    CExportStatistic();

    void OnSaveToExport(const CBatchPagesArray& pages, int format);
    void OnMailExport(const CBatchPagesArray& pages, int format);
    void OnWebExport(const CBatchPagesArray& pages, int format);
    // Takes a destination where the three events above take a format. Both are plain int, so the
    // compiler does not notice when one is passed for the other.
    void OnSendToExport(const CBatchPagesArray& pages, int destination);
    void OnSendToKindle(const CBatchPagesArray& pages);

    void ResetData();
    void MergeStatistic(const CExportStatistic& other);
    void GenerateXML(CStatisticXMLWriter& writer) const;
    void Serialize(PObj::CArchive& archive);
    // The counter of the name (for tests and the aggregate).
    int Get(const wchar_t* name) const;

private:
    // format -1: no format is counted.
    void countExport(const CBatchPagesArray& pages, int format, const wchar_t* singleCounter,
                     const wchar_t* severalCounter);
    void countPdf(IPDFExportOptions* options, int n, bool pdfa);

    CStatisticCounters counters;
};

class VQAPPCORE_API COpenStatistic {
public:
    enum { CurrentVersion = 2 };

    // A fresh entry already counts the file it was made for; adding 1 straight after creating it
    // would count that file twice.
    struct CExtensionCounter {
        PObj::CUnicodeString Name;
        int Count = 1;
        // Only the names are compared, so an entry with Count 1 equals one of the same name with
        // Count 7. This suits a search by name but does not show that two records are alike.
        bool operator==(const CExtensionCounter& other) const { return Name.Compare(other.Name) == 0; }
    };
    class CExtensionInfo {
    public:
        CExtensionInfo(const PObj::CUnicodeString& name, const PObj::CArray<PObj::CUnicodeString>& extensions)
            : name(name)
        {
            // Copies the elements into a vector of its own, so later changes to the caller's array
            // do not reach this object. The "this->" is needed because the parameter hides the
            // member of the same name.
            for (int i = 0; i < extensions.Size(); i++)
                this->extensions.push_back(extensions[i]);
        }
        const PObj::CUnicodeString& GetFormatName() const { return name; }
        void GetExtensions(PObj::CArray<PObj::CUnicodeString>& out) const
        {
            // The result replaces what the array held: an array passed in with three entries, for
            // a format with two extensions, comes back with two.
            out.DeleteAll();
            for (const PObj::CUnicodeString& extension : extensions)
                out.Add(extension);
        }
        bool Has(const PObj::CUnicodeString& extension) const
        {
            // A linear search that compares the text as given, with no trimming or case folding of
            // its own; a format without extensions answers false.
            for (const PObj::CUnicodeString& known : extensions)
                if (known == extension)
                    return true;
            return false;
        }

    private:
        PObj::CUnicodeString name;
        std::vector<PObj::CUnicodeString> extensions;
    };

    COpenStatistic() {}
    void OnImageOpen(const CBatchPagesArray& pages, int splits, int photos, int orientationChanges);
    void ResetData();
    void MergeStatistic(const COpenStatistic& other);
    void GenerateXML(CStatisticXMLWriter& writer) const;
    void Serialize(PObj::CArchive& archive);

    int openFile = 0;
    int splits = 0;
    int photos = 0;
    int orientationChangedEvents = 0;
    std::vector<CExtensionCounter> extensionCounters;
    int otherFileType = 0;
    bool formatsKnown = false;
    std::vector<CExtensionInfo> formats;

private:
    void countExtension(const PObj::CUnicodeString& extension);
    void serializeFields(PObj::CArchive& archive);
};

// Keeps three stores side by side: counters by name, the bands, and the image operations by
// number. A new store has to be carried through reset, merge, XML and archive alike.
class VQAPPCORE_API COtherStatistic {
public:
    enum { CurrentVersion = 8 };
    COtherStatistic();

    void ReceiveBatchSize(int pages);
    void OnQTScenario(int type);
    void OnMultiOpenPacket(int count);
    // The single counter events, by counter name ("cancelEvents" for OnCancel and so on).
    void OnCancel() { raise(L"cancelEvents"); }
    void OnOpenOldBatch() { raise(L"oldPacketConvertationEvents"); }
    void OnLoadOptionsFromFile() { raise(L"loadOptionsFromFileEvents"); }
    void OnOpenBatchWithLangDB() { raise(L"packetWithLangDbOpenEvents"); }
    void OnManualSetLangDB() { raise(L"manualSetLangDbEvents"); }
    void OnRenumberToolSelected() { raise(L"renumberBlocksEvents"); }
    void OnSplitDocument() { raise(L"splitDocument"); }
    void OnReductionMode() { raise(L"reductionModeCount"); }
    void OnTaskManagerFromQT() { raise(L"taskManagerFromQTCount"); }
    void OnTaskManagerFromMenu() { raise(L"taskManagerFromMenuCount"); }
    void OnTaskManagerWithAccelerator() { raise(L"taskManagerWithAccelerator"); }
    void OnImageEditor() { raise(L"imageEditorCount"); }
    void OnVerificationTool() { raise(L"verificationToolCount"); }
    void OnStyleEditor() { raise(L"styleEditorCount"); }
    // The literal is the counter's key, so a reader using Get must spell it exactly as it stands
    // here.
    void OnViewDidtionaries() { raise(L"viewDidtionariesCount"); }
    void OnLanguageEditor() { raise(L"languageEditorCount"); }
    void OnBWDocumentProcessed() { raise(L"black_white_document"); }
    void OnFullColorDocumentProcessed() { raise(L"full_color_document"); }
    void OnStartCommandLineWithOpenImages() { raise(L"start_command_line_open_image"); }
    void OnStartCommandLineWithScanImages() { raise(L"start_command_line_scan_image"); }
    void OnStartVQ() { raise(L"startVQCount"); }
    void OnStartShowMainFrame();
    void OnImageModify(const CBatchPagesArray& pages, int operation);

    void ResetData();
    void MergeStatistic(const COtherStatistic& other);
    void GenerateXML(CStatisticXMLWriter& writer) const;
    void Serialize(PObj::CArchive& archive);
    int Get(const wchar_t* name) const;
    // Refers to the live member: later events show through it, and it must not outlive the record.
    const std::vector<int>& GetBands() const { return bands; }
    const std::map<int, int>& GetImageOperations() const { return imageOperations; }
    // The name of an image operation; an unknown value is an internal error.
    static PObj::CUnicodeString ImageOperationName(int operation);

private:
    // The name is ordinary text, so a misspelt literal still compiles. Inside the class this
    // member also hides the C library function raise.
    void raise(const wchar_t* name);

    CStatisticCounters counters;
    std::vector<int> bands;
    // Being a map, it is walked in ascending order of operation number, and an operation that
    // never occurred needs no entry.
    std::map<int, int> imageOperations;
};

class VQAPPCORE_API CRecognitionLanguagesStatistic {
public:
    enum { CurrentVersion = 0 };
    class VQAPPCORE_API CMruLanguage {
    public:
        CMruLanguage();
        PObj::CPtr<IBatchRecognitionLanguage> Language;
        // Starts at 0, unlike CExtensionCounter with its 1, so a new entry counts nothing until an
        // amount is added.
        int Count = 0;
    };

    CRecognitionLanguagesStatistic() {}
    // One use goes in as an amount of 1. Because insert takes the amount, an entry already
    // standing at 5 can be added in one call instead of five.
    void OnLanguage(const IBatchRecognitionLanguage* language) { insert(language, 1); }
    void MergeStatistic(const CRecognitionLanguagesStatistic& other);
    // Drops the entries themselves, not just their counts. The other records call this step
    // ResetData.
    void Reset() { entries.clear(); }
    void GenerateXML(CStatisticXMLWriter& writer) const;
    void Serialize(PObj::CArchive& archive);
    // Do not keep references to elements across OnLanguage or Reset: a growing or cleared vector
    // invalidates them.
    const std::vector<CMruLanguage>& GetEntries() const { return entries; }

private:
    void insert(const IBatchRecognitionLanguage* language, int count);
    std::vector<CMruLanguage> entries;
};

class VQAPPCORE_API CRecognitionStatistic {
public:
    enum { CurrentVersion = 3 };
    CRecognitionStatistic();

    void OnRecognition(const IOCROptions* options);
    void OnAddingPagesToBatch(int mode);
    void ResetData();
    void MergeStatistic(const CRecognitionStatistic& other);
    void GenerateXML(CStatisticXMLWriter& writer) const;
    void Serialize(PObj::CArchive& archive);
    int Get(const wchar_t* name) const;
    // Read-only access: the languages can be changed only through this record's own methods.
    const CRecognitionLanguagesStatistic& GetLanguages() const { return languages; }

private:
    CStatisticCounters counters;
    // A complete record with its own version (0), separate from the 3 of the record that holds it.
    CRecognitionLanguagesStatistic languages;
};

// Scans: seven counters (element "scan").
class VQAPPCORE_API CScanStatistic {
public:
    enum { CurrentVersion = 1, CounterCount = 7 };
    // The array has no initialiser, so without this reset the first increments would start from
    // indeterminate values.
    CScanStatistic() { ResetData(); }

    // Nothing for an empty page list.
    void OnScan(bool native, const CBatchPagesArray& pages, int splits, int photos, int orientationChanges);
    void ResetData();
    void MergeStatistic(const CScanStatistic& other);
    void GenerateXML(CStatisticXMLWriter& writer) const;
    // A record stored with version 0 leaves the counters at zero; a newer version raises the
    // archive's version error.
    void Serialize(PObj::CArchive& archive);

    // In order: nativeScan, pelmScan, nativeScannedImages, pelmScannedImages, splits, photos,
    // orientationChangedEvents.
    int32_t Counters[CounterCount];
};

// Options in force at scans, opens, reads, exports and the start (element "registryOptions").
class VQAPPCORE_API CRegistryOptionsStatistic {
public:
    // CounterCount must stay one more than the last TCounter value: RO_LightHyperLink is 10, hence
    // 11.
    enum { CurrentVersion = 1, CounterCount = 11 };
    // The values are numbered from 0 by position and match the places in Counters. Inserting a
    // name before RO_BwInImageWindow would move it from 5 to 6 and shift all those after it, so
    // counts stored under the old order would be read as other options.
    enum TCounter {
        RO_InvertColors,
        RO_ConvertToBw,
        RO_FindTablesWithForcedSeparator,
        RO_OneLineInCell,
        RO_ReplaceUncertainWordsWithImage,
        RO_BwInImageWindow,
        RO_BwInZoomWindow,
        RO_SwitchOffScrollbarsInZoom,
        RO_DontSeekForBarCodes,
        RO_DontExportLinks,
        RO_LightHyperLink,
    };
    // Needed for the same reason as in CScanStatistic: Counters is a plain array that nothing else
    // sets to zero.
    CRegistryOptionsStatistic() { ResetData(); }

    // A null options pointer is an internal error.
    void OnScanAndOpen(const IImagePreprocessOptions* options);
    void OnRead(const IOCROptions* options);
    void OnExport(int format, const IExportOptions* options);
    // The clipboard (destination 0) counts as RTF; other destinations as the format the send-to
    // library assigns them.
    void OnExportToDestination(int destination, const IExportOptions* options);
    void OnStartShowMainWindow();

    void ResetData();
    void MergeStatistic(const CRegistryOptionsStatistic& other);
    void GenerateXML(CStatisticXMLWriter& writer) const;
    void Serialize(PObj::CArchive& archive);

    // Public and without a bounds check; the valid indexes are 0 to 10, the TCounter values.
    int32_t Counters[CounterCount];
};
