// Import, quick-task and export events turned into counts. One record remembers what kind of
// import event is under way and where its pages come from, so that page counts made later land
// under the right counters. Called from the application's main thread.
#include "PObj/Core.h"
#include "VQSharedLib/SharedNames.h"
#include "VQSharedLib/Statistics.h"

namespace {

// The reference returned owns the string. Callers take .get() from it inside one full expression,
// so the temporary lives until the call has ended; a pointer stored from it would dangle.
NSRef<NSString> Name(const wchar_t* text)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(text));
}

// The number has to be made with numberWithBool: typeCodeOf in the controller knows a truth value
// by its "c" type, and another kind of number would get the code that has no written form.
NSRef<NSNumber> Truth(bool value)
{
    return NSNumber::numberWithBool(value);
}

// Every count with a parameter goes through here. The value's class decides later how it is
// compared and written, so the caller must pass a string, a boolean number or an array.
void Count(const wchar_t* group, const wchar_t* counter, const wchar_t* parameter, NSObject* value, int64_t count)
{
    IncreaseStatisticCounterParameter(Name(group).get(), Name(counter).get(), Name(parameter).get(), value, count);
}

// Chosen when the value is one of the wide constants; it wraps the text and hands on to the
// overload above.
void Count(const wchar_t* group, const wchar_t* counter, const wchar_t* parameter, const wchar_t* value, int64_t count)
{
    Count(group, counter, parameter, Name(value).get(), count);
}

// The record of the import under way.
struct CImportingPagesStruct {
    // 4 means that no import event is begun. 0 and 2 create a document, 2 being the quick task, 3
    // adds pages, and 1 counts neither an import nor its pages.
    int32_t eventKind = 4;
    // 5 means that no import is under way. 0 is opened files, 1 drag and drop, 2 scanner, 3
    // camera; with 4, exports are counted under the automator group as well.
    int32_t importKind = 5;
    // Set by StatProcessCanceling and read by StatFinishQT, which then counts no scenario.
    bool cancelled = false;
    // Null when the quick task named no format; StatFinishQT then has nothing to count.
    NSRef<NSString> quickTaskFormat;
    NSRef<NSString> sourceName;  // kept, not read

    // Has to give the same values as the initialisers above, because StatBeginImport takes 4 for
    // "no event" and the import steps take 5 for "no import".
    void Clear()
    {
        eventKind = 4;
        importKind = 5;
        cancelled = false;
        quickTaskFormat = nullptr;
        sourceName = nullptr;
    }
};

// The record is built at the first call and lives to the end of the process. It has no lock, so
// calls from several threads would mix their events.
CImportingPagesStruct& Importing()
{
    static CImportingPagesStruct record;
    return record;
}

// The "Source" value of an import event: scanner "scan", camera "camera", files "open".
const wchar_t* SourceOfEvent(int32_t importKind)
{
    switch (importKind) {
    case 0:
        return VQParameterSourceOpen;
    case 1:
        return VQParameterSourceDragAndDrop;
    case 2:
        return VQParameterSourceScan;
    case 3:
        return VQParameterSourceCamera;
    // Both callers pass only 0 to 3, so this branch just closes the switch.
    default:
        return VQParameterSourceOpen;
    }
}

// Runs after StatBeginImport has stored the kind, and counts the import once, whatever the number
// of pages; those come later through StatAddPage.
void StatBeginImportCreateDocument()
{
    CImportingPagesStruct& r = Importing();
    switch (r.importKind) {
    case 0:
    case 2:
    case 3:
        // A quick task is counted twice: event kind 2 with import kind 2 adds 1 to "scan" in the
        // quick-task scenarios and 1 to "scan" in the import events.
        if (r.eventKind == 2)
            Count(VQGroupQT, VQCounterQTScenarios, VQParameterSource, SourceOfEvent(r.importKind), 1);
        Count(VQGroupImport, VQCounterImportEvents, VQParameterSource, SourceOfEvent(r.importKind), 1);
        break;
    case 1:
        Count(VQGroupImport, VQCounterImportEvents, VQParameterSource, VQParameterSourceDragAndDrop, 1);
        break;
    case 4:
        Count(VQGroupImport, VQCounterImportEvents, VQParameterSource, VQParameterSourceOpen, 1);
        break;
    case 5:
        POBJ_INTERNAL_ERROR();  // no import under way
        break;
    default:
        break;
    }
}

// Counterpart of the function above for pages added to an existing document. Import kind 4 adds no
// event here, though StatAddPage still counts its pages.
void StatBeginImportAddPages()
{
    const int32_t kind = Importing().importKind;
    if (kind == 5) {
        POBJ_INTERNAL_ERROR();  // no import under way
        return;
    }
    if (kind >= 0 && kind <= 3)
        Count(VQGroupImport, VQCounterAddPagesEvents, VQParameterSource, SourceOfEvent(kind), 1);
}

// A YES/NO split of the pages, each part counted only when above 0.
void CountSplit(const wchar_t* group, const wchar_t* counter, const wchar_t* parameter, int32_t yes, int32_t total)
{
    // With yes = 3 and total = 10, 3 go under true and 7 under false. With yes = 10 the false part
    // is 0 and gets no item, so the store holds no empty entries.
    if (yes > 0)
        Count(group, counter, parameter, Truth(true).get(), yes);
    if (total - yes > 0)
        Count(group, counter, parameter, Truth(false).get(), total - yes);
}

}  // namespace

// Clears first, so that a cancel flag or a format from the event before cannot leak in.
// StatBeginQT must therefore come after this call, or its format is lost.
void StatImportEvent(int32_t kind)
{
    Importing().Clear();
    Importing().eventKind = kind;
}

// StatFinishQT has to run before this, since clearing drops the format and the cancel flag it
// reads.
void StatFinishImportEvent()
{
    Importing().Clear();
}

// Needs a StatImportEvent before it. The kind is stored first, because the two counting functions
// read it from the record and not from an argument.
void StatBeginImport(int32_t kind)
{
    CImportingPagesStruct& r = Importing();
    if (r.eventKind == 4) {
        POBJ_INTERNAL_ERROR();  // no import event begun
        return;
    }
    // A drag-and-drop import that starts while kind 4 is under way does not replace it: after 4
    // and then 1 the record still says 4, and the switch below counts it as 4.
    if (!(kind == 1 && r.importKind == 4))
        r.importKind = kind;
    switch (r.eventKind) {
    case 0:
    case 2:
        StatBeginImportCreateDocument();
        break;
    case 3:
        StatBeginImportAddPages();
        break;
    default:
        break;
    }
}

// Only the import kind goes back to 5. The event kind stays, so one event can hold several
// imports. An export made after this is no longer counted for the automator.
void StatFinishImport()
{
    Importing().importKind = 5;
}

// Counts one batch of pages several ways: by source, by file extension and by four yes/no splits.
// It reads the kinds from the record, so it belongs between StatBeginImport and StatFinishImport.
void StatAddPage(const NSDictionary* extensions, int32_t autoRead, int32_t photos, int32_t splits, int32_t turned,
                 int32_t total)
{
    const CImportingPagesStruct& r = Importing();
    if (r.eventKind == 1 || total == 0)
        return;
    // Events that create a document count their pages as imported, the others as added.
    const wchar_t* counter = r.eventKind == 0 || r.eventKind == 2 ? VQCounterImportPages : VQCounterAddPages;
    const wchar_t* source = VQParameterSourceDragAndDrop;
    switch (r.importKind) {
    case 0:
        source = VQParameterSourceOpen;
        break;
    case 2:
    case 3:
        // The photo count decides here, not the import kind: a batch of kind 2 with photos = 3 is
        // counted as "camera", one of kind 3 with photos = 0 as "scan".
        source = photos != 0 ? VQParameterSourceCamera : VQParameterSourceScan;
        break;
    case 4:
        source = VQParameterSourceOpen;
        // Kind 4 counts as imported pages even when the event adds pages. Setting autoRead to
        // total leaves nothing for the false part of the split below.
        counter = VQCounterImportPages;
        autoRead = total;
        break;
    default:
        // Import kinds above 5 count as opened files.
        break;
    }
    // Scanner and camera pages of a quick task all count as read automatically, whatever the
    // caller passed. This has to come before the split that uses autoRead.
    if (r.eventKind == 2 && (r.importKind == 2 || r.importKind == 3))
        autoRead = total;
    Count(VQGroupImport, counter, VQParameterSource, source, total);
    // Extensions matter only for files, opened or dropped. Each key is an extension and each
    // number its pages; an entry without a number is passed over.
    if ((r.importKind == 0 || r.importKind == 1) && extensions) {
        // The parameter is "Source" here too, as the stored statistics have it.
        for (const NSDictionary::Entry& entry : *extensions) {
            const NSNumber* number = dynamic_cast<const NSNumber*>(entry.object.get());
            if (number)
                IncreaseStatisticCounterParameter(Name(VQGroupImport).get(), Name(VQCounterImportPagesFormat).get(),
                                                  Name(VQParameterSource).get(), entry.key.get(), number->longLongValue());
        }
    }
    // Each split covers the same total on its own. With total = 10, photos = 4 and turned = 1, the
    // photo split gives 4 and 6 and the orientation split 1 and 9.
    CountSplit(VQGroupImport, VQCounterImportPagesAutoRead, VQParameterAutoReadBoolean, autoRead, total);
    CountSplit(VQGroupPreprocessing, VQCounterPreprocessedPagesPhoto, VQParameterIsPhotoPagesBoolean, photos, total);
    CountSplit(VQGroupPreprocessing, VQCounterPreprocessedPagesSplitted, VQParameterSplittedPagesBoolean, splits, total);
    CountSplit(VQGroupPreprocessing, VQCounterPreprocessedPagesOrientation, VQParameterOrientationChangedPagesBoolean,
               turned, total);
}

void StatAddFiles(int32_t files)
{
    if (Importing().eventKind != 2) {
        POBJ_INTERNAL_ERROR();  // files are counted for quick tasks only
        return;
    }
    IncreaseStatisticCounter(Name(VQGroupQT).get(), Name(VQCounterQTOpen).get(), files);
}

void StatBeginQT(const NSString* source, const NSString* format)
{
    // The record keeps strings of its own, because they are read only when the quick task ends.
    Importing().quickTaskFormat = format ? NSString::stringWithString(format) : nullptr;
    Importing().sourceName = source ? NSString::stringWithString(source) : nullptr;
}

// Nothing is cleared here, so a second call before the event ends would count the scenario again.
void StatFinishQT()
{
    const CImportingPagesStruct& r = Importing();
    if (!r.cancelled && r.quickTaskFormat)
        Count(VQGroupQT, VQCounterQTScenariosEvents, VQParameterExportFormat, r.quickTaskFormat.get(), 1);
}

void StatProcessCanceling()
{
    // The flag stays until the next StatImportEvent or StatFinishImportEvent clears the record.
    Importing().cancelled = true;
}

void StatRead(const NSArray* languages, bool isDefault)
{
    IncreaseStatisticCounter(Name(VQGroupRecognition).get(), Name(VQCounterOCREvents).get(), 1);
    // The store retains the value it is given, so it gets a fresh array that the caller cannot
    // change later. Null languages become an empty list.
    NSRef<NSArray> list = languages ? NSArray::arrayWithArray(languages) : NSArray::array();
    // The whole list is one value. Lists are compared without regard to order, so English with
    // French and French with English fall under the same item.
    Count(VQGroupRecognition, VQCounterOCREventsLanguageExport, VQParameterLanguage, list.get(), 1);
    Count(VQGroupRecognition, VQCounterOCREventsLanguage, VQParameterIsLanguageAutoselectBoolean,
          Truth(isDefault).get(), 1);
}

// Events rise by 1 and pages by the page count: an export of 12 pages adds 1 to its format's
// events and 12 to its format's pages. A null range, format or group leaves out its own counters
// only.
void StatExport(bool sent, const NSString* range, const NSString* format, const NSString* formatGroup, int32_t pages)
{
    Count(VQGroupExportEvents, VQCounterExportEventsMode, VQParameterExportMode,
          sent ? VQParameterExportModeSend : VQParameterExportModeSave, 1);
    if (range)
        Count(VQGroupExportEvents, VQCounterExportEventsPageRange, VQParameterExportRange, const_cast<NSString*>(range), 1);
    if (format) {
        NSString* value = const_cast<NSString*>(format);
        Count(VQGroupExportEvents, VQCounterExportEventsFormat, VQParameterExportFormat, value, 1);
        Count(VQGroupExportPages, VQCounterExportPagesFormat, VQParameterExportFormat, value, pages);
        // Works only while the kind 4 import is still under way, that is before StatFinishImport.
        if (Importing().importKind == 4) {
            Count(VQGroupAutomator, VQCounterAutomatorExportEvents, VQParameterExportFormat, value, 1);
            Count(VQGroupAutomator, VQCounterAutomatorExportPages, VQParameterExportFormat, value, pages);
        }
    }
    if (formatGroup)
        Count(VQGroupExportPages, VQCounterExportPagesFormatGroup, VQParameterExportFormatGroup,
              const_cast<NSString*>(formatGroup), pages);
}

// The range comes from allInOne, and the format is counted in pages only, without an event of its
// own.
void StatExportImage(bool sent, bool allInOne, const NSString* format, int32_t pages)
{
    Count(VQGroupExportEvents, VQCounterExportEventsMode, VQParameterExportMode,
          sent ? VQParameterExportModeSend : VQParameterExportModeSave, 1);
    Count(VQGroupExportEvents, VQCounterExportEventsPageRange, VQParameterExportRange,
          allInOne ? VQParameterExportRangeAllPages : VQParameterExportRangeSinglePage, 1);
    if (format)
        Count(VQGroupExportPages, VQCounterExportPagesFormatImage, VQParameterExportFormat, const_cast<NSString*>(format),
              pages);
}

namespace {

// A value the caller has none for is counted as the empty text.
NSRef<NSString> ValueOrEmpty(const NSString* value)
{
    return value ? NSString::stringWithString(value) : NSString::string();
}

}  // namespace

// All three counters rise by the same pages, and a null layout is counted under the empty text, so
// the layouts still add up to the pages exported.
void StatExportWord(const NSString* layout, bool headers, bool pictures, int32_t pages)
{
    Count(VQGroupExportPages, VQCounterExportWordPagesLayout, VQParameterWordLayout, ValueOrEmpty(layout).get(), pages);
    Count(VQGroupExportPages, VQCounterExportWordPagesHeaders, VQParameterIsHeadersOnBoolean, Truth(headers).get(),
          pages);
    Count(VQGroupExportPages, VQCounterExportWordPagesPictures, VQParameterIsPicturesOnBoolean, Truth(pictures).get(),
          pages);
}

void StatExportPdf(const NSString* mode, const NSString* imageSettings, bool outlines, int32_t pages)
{
    Count(VQGroupExportPages, VQCounterExportPDFmode, VQParameterMode, ValueOrEmpty(mode).get(), pages);
    // Unlike the mode, missing image settings are left out, so this counter may add up to fewer
    // pages than the other two.
    if (imageSettings)
        Count(VQGroupExportPages, VQCounterExportPdfImage, VQParameterImageSettings,
              const_cast<NSString*>(imageSettings), pages);
    Count(VQGroupExportPages, VQCounterExportPdfOutlines, VQParameterOutlinesBoolean, Truth(outlines).get(), pages);
}

// Only the pictures flag is counted; the two unnamed arguments have no effect.
void StatExportExcel(const NSString*, bool pictures, bool, int32_t pages)
{
    Count(VQGroupExportExcel, VQCounterExportExcelPictures, VQParameterIsPicturesOnBoolean, Truth(pictures).get(), pages);
}

void StatExportHTML(const NSString* layout, int32_t pages)
{
    Count(VQGroupExportHTML, VQCounterExportHtmlLayout, VQParameterHtmlLayout, ValueOrEmpty(layout).get(), pages);
}
