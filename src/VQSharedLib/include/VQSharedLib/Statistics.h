// The local usage-statistics store: a statistics document of named groups, a group of named
// counters, a counter of parameter items. Counting builds a one-group, one-counter tree and merges
// it into the live document; writing adds the live document to the running total in the statistics
// file and empties it. Nothing here sends anything anywhere.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSKeyedArchiver.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Cocoa/NSURL.h"
#include "Cocoa/NSXMLDocument.h"
#include "VQSharedLib/PaperFormats.h"

// --- parameters and counters --------------------------------------------------------------------

// How often one counter was hit with one value of a parameter. Type codes: 0 boolean number,
// 1 string, 2 array of strings (compared as a multiset); they are stored in the file.
class VQSHAREDLIB_API CVQParameterContainer : public NSObject, public NSCoding {
    NS_DECLARE_CLASS(CVQParameterContainer)

    CVQParameterContainer() = default;
    static NSInteger version() { return 1; }
    static NSRef<CVQParameterContainer> parameterContainerWithName(const NSString* name, uint64_t type,
                                                                   NSObject* value);
    NSString* name() const { return parameterName.get(); }
    uint64_t type() const { return parameterType; }
    NSObject* value() const { return parameterValue.get(); }
    uint64_t count() const { return parameterCount; }
    void setCount(uint64_t count) { parameterCount = count; }

    bool isEqual(const NSObject* other) const override;
    static bool cmpValue(const NSObject* first, const NSObject* second, uint64_t type);
    // The written form of the value; null for an unknown type code.
    NSRef<NSString> stringValue() const;
    void mergeWithParam(const CVQParameterContainer* other) { parameterCount += other->parameterCount; }
    NSRef<NSXMLElement> xmlElement() const;

    // The keyed archive: "ClassVersion", "name", "type", "value", "count" in this order. Reading
    // refuses an archive that lacks any of them but "value".
    void encodeWithCoder(NSKeyedArchiver* coder) const override;
    bool initWithCoder(NSKeyedUnarchiver* coder) override;
    NSRef<CVQParameterContainer> copy() const;
    NSRef<NSString> description() const override;

private:
    NSRef<NSString> parameterName;
    uint64_t parameterType = 0;
    NSRef<NSObject> parameterValue;
    uint64_t parameterCount = 1;
};

// Plain hits of one counter and its parameter items in the order they came.
class VQSHAREDLIB_API CVQCounterContainer : public NSObject, public NSCoding {
    NS_DECLARE_CLASS(CVQCounterContainer)

    CVQCounterContainer() = default;
    static NSInteger version() { return 1; }
    static NSRef<CVQCounterContainer> counterContainerWithName(const NSString* name);
    NSString* name() const { return counterName.get(); }
    uint64_t count() const { return counterCount; }
    void setCount(uint64_t count) { counterCount = count; }
    NSMutableArray* parameters() const { return counterParameters.get(); }

    // The counter stands for hits with a parameter only: its plain count becomes 0.
    void addNewParameterWithName(const NSString* name, uint64_t type, NSObject* value, int32_t count);
    void updateParametersWithParameter(CVQParameterContainer* parameter);
    void mergeWithCounter(const CVQCounterContainer* other);
    bool isEqual(const NSObject* other) const override;
    NSRef<NSXMLElement> xmlElement() const;

    // "ClassVersion", "Counter name", "Parameters", "CounterCount".
    void encodeWithCoder(NSKeyedArchiver* coder) const override;
    bool initWithCoder(NSKeyedUnarchiver* coder) override;
    NSRef<CVQCounterContainer> copy() const;
    NSRef<NSString> description() const override;

private:
    NSRef<NSString> counterName;
    uint64_t counterCount = 1;
    NSRef<NSMutableArray> counterParameters = NSMutableArray::array();
};

// --- groups and the statistics document ---------------------------------------------------------

class VQSHAREDLIB_API CVQGroupContainer : public NSObject, public NSCoding {
    NS_DECLARE_CLASS(CVQGroupContainer)

    CVQGroupContainer() = default;
    static NSInteger version() { return 1; }
    static NSRef<CVQGroupContainer> groupContainerWithName(const NSString* name);
    NSString* name() const { return groupName.get(); }
    NSMutableArray* counters() const { return groupCounters.get(); }

    void addNewCounterWithName(const NSString* name) { addNewCounterWithNameCount(name, 1); }
    void addNewCounterWithNameCount(const NSString* name, int64_t count);
    void addNewCounterWithNameParameter(const NSString* name, const NSString* parameterName, uint64_t parameterType,
                                        NSObject* parameterValue, int32_t count);
    void updateCountersWithCounter(CVQCounterContainer* counter);
    void mergeWithGroup(const CVQGroupContainer* other);
    CVQCounterContainer* getCounterByName(const NSString* name) const;
    bool isEqual(const NSObject* other) const override;
    NSRef<NSXMLElement> xmlElement() const;

    // "ClassVersion", "Group name", "Counters".
    void encodeWithCoder(NSKeyedArchiver* coder) const override;
    bool initWithCoder(NSKeyedUnarchiver* coder) override;
    NSRef<CVQGroupContainer> copy() const;
    NSRef<NSString> description() const override;

private:
    NSRef<NSString> groupName;
    NSRef<NSMutableArray> groupCounters = NSMutableArray::array();
};

// The counts of this process since the last write, and the file that holds the running total.
// Writes hold an exclusive lock on "<file>.lock" beside the file while they read, merge and write,
// so that processes told to write at the same moment add up instead of losing each other's counts.
class VQSHAREDLIB_API CVQStatisticContainer : public NSObject, public NSCoding {
    NS_DECLARE_CLASS(CVQStatisticContainer)

    CVQStatisticContainer() = default;
    static NSInteger version() { return 0; }
    // The main bundle's identifier.
    static NSRef<NSString> productName();
    // "<data folder>/Zarvo/<bundle identifier>/statistic.plist", the data folder being
    // $XDG_DATA_HOME (else ~/.local/share).
    static NSRef<NSURL> defaultStatisticFileUrl();

    static NSRef<CVQStatisticContainer> createStatisticContainerWithURL(const NSURL* url);
    static NSRef<CVQStatisticContainer> createDefaultStatisticContainer();
    // The document the file holds; null when it is missing, damaged or of a newer version. Reading
    // never deletes the file.
    static NSRef<CVQStatisticContainer> createStatisticContainerFromURL(const NSURL* url);

    NSURL* statisticFileUrl() const { return fileUrl.get(); }
    NSString* applicationId() const { return product.get(); }
    NSMutableArray* groups() const { return statisticGroups.get(); }

    void addNewCounterWithName(const NSString* counter, const NSString* group);
    void addNewCounterWithNameCount(const NSString* counter, int32_t count, const NSString* group);
    void addNewCounterWithNameParameter(const NSString* counter, const NSString* parameterName, uint64_t parameterType,
                                        NSObject* parameterValue, int32_t count, const NSString* group);
    void updateGroupsWithGroup(CVQGroupContainer* group);
    void mergeWithStatistic(const CVQStatisticContainer* other);
    void reset();

    // Writes the live document to the file (beside it, then renamed; folder 0700, file 0600).
    bool dropToFile(const NSURL* url) const;
    // Adds the live counts to the file's running total; the live counts are emptied only when the
    // write succeeded. A file that is there but refused is kept as "<file>.bak" first.
    bool dropStatisticToFile();
    void switchToNewStatisticFileUrl(const NSURL* url);
    void clear();
    void removeFileStatistic() const;
    static void removeFileStatistic(const NSURL* url);
    // Writes the live counts and answers the report of the file's total; null when there is none.
    NSRef<NSXMLDocument> allStatisticData();
    NSRef<NSXMLDocument> xmlDocument() const;

    // "ClassVersion", "applicationId", "coderGroups" at the top level. Reading refuses a newer
    // version and makes no objects but groups, counters and parameter items.
    void encodeWithCoder(NSKeyedArchiver* coder) const override;
    bool initWithCoder(NSKeyedUnarchiver* coder) override;
    // The classes a statistics archive may hold.
    static std::vector<const NSClass*> archivedClasses();
    NSRef<CVQStatisticContainer> copy() const;
    NSRef<NSString> description() const override;

private:
    enum TReadResult { RR_Missing, RR_Read, RR_Refused };
    static TReadResult read(const NSURL* url, NSRef<CVQStatisticContainer>& document);
    bool dropStatisticToFileLocked();

    NSRef<NSURL> fileUrl;
    NSRef<NSString> product;
    NSRef<NSMutableArray> statisticGroups = NSMutableArray::array();
    mutable std::recursive_mutex mutex;
};

// --- the controller -----------------------------------------------------------------------------

extern VQSHAREDLIB_API const wchar_t* const StatsticFile;  // "StatsticFile", a user-default key
extern VQSHAREDLIB_API const wchar_t* const dropStatEvent;  // "com.zarvo.dropStatEvent"

// The one counting object of the process: the live document from beginCollectStaistic to
// finishCollectStatistic; counts outside that span are lost.
class VQSHAREDLIB_API CVQStatisticController : public NSObject {
    NS_DECLARE_CLASS(CVQStatisticController)

    CVQStatisticController() = default;
    static CVQStatisticController* instance();
    CVQStatisticContainer* statisticContainer() const { return container.get(); }

    // A new live document; observes dropStatEvent. Its file, the path of the user default
    // "StatsticFile" or else the default file, is chosen at the first write, so that loading the
    // library reads no user defaults.
    void beginCollectStaistic();
    void finishCollectStatistic();
    void dropStatisticNotification();
    void dropAllApplicationStatistic();
    void clear();
    void clearSavedStatistic();
    void switchToNewFile(const NSURL* url, bool andSaveOld);
    NSRef<NSXMLDocument> allStatisticData();
    NSRef<NSXMLDocument> allStatisticDataFromURL(const NSURL* url);
    void increaseCounterWithName(const NSString* counter, int64_t count, const NSString* group);
    void increaseCounterWithNameParameter(const NSString* counter, const NSString* parameter, NSObject* value,
                                          int64_t count, const NSString* group);
    // The type code of a parameter value: string 1, boolean number 0, array 2, else all ones.
    static uint64_t typeCodeOf(const NSObject* value);

private:
    NSRef<CVQStatisticContainer> container;
    bool observing = false;
};

// --- the C interface ----------------------------------------------------------------------------

extern "C" {
VQSHAREDLIB_API void IncreaseStatisticCounter(const NSString* group, const NSString* counter, int64_t count);
VQSHAREDLIB_API void IncreaseStatisticCounterParameter(const NSString* group, const NSString* counter,
                                                       const NSString* parameter, NSObject* value, int64_t count);
// "XmlData=" and the Base64 form of the report (UTF-8 bytes), or null. The caller owns the result.
VQSHAREDLIB_API NSData* GetStatisticData();
// The report of the file, or null when it cannot be reached. The caller owns the result.
VQSHAREDLIB_API NSXMLDocument* GetStatisticXmlFromURL(const NSURL* url);
VQSHAREDLIB_API void ClearSavedStatistic();
VQSHAREDLIB_API void ClearStatisic();
VQSHAREDLIB_API void DropAllApplicationStatistic();

// Import, quick-task and export events.
VQSHAREDLIB_API void StatImportEvent(int32_t kind);
VQSHAREDLIB_API void StatFinishImportEvent();
VQSHAREDLIB_API void StatBeginImport(int32_t kind);
VQSHAREDLIB_API void StatFinishImport();
// extensions: lower-case extension string to number.
VQSHAREDLIB_API void StatAddPage(const NSDictionary* extensions, int32_t autoRead, int32_t photos, int32_t splits,
                                 int32_t turned, int32_t total);
VQSHAREDLIB_API void StatAddFiles(int32_t files);
VQSHAREDLIB_API void StatBeginQT(const NSString* source, const NSString* format);
VQSHAREDLIB_API void StatFinishQT();
VQSHAREDLIB_API void StatProcessCanceling();
VQSHAREDLIB_API void StatRead(const NSArray* languages, bool isDefault);
VQSHAREDLIB_API void StatExport(bool sent, const NSString* range, const NSString* format, const NSString* formatGroup,
                                int32_t pages);
VQSHAREDLIB_API void StatExportImage(bool sent, bool allInOne, const NSString* format, int32_t pages);
VQSHAREDLIB_API void StatExportWord(const NSString* layout, bool headers, bool pictures, int32_t pages);
VQSHAREDLIB_API void StatExportPdf(const NSString* mode, const NSString* imageSettings, bool outlines, int32_t pages);
VQSHAREDLIB_API void StatExportExcel(const NSString* layout, bool pictures, bool flag, int32_t pages);
VQSHAREDLIB_API void StatExportHTML(const NSString* layout, int32_t pages);
}

// One plain hit (not exported to C).
VQSHAREDLIB_API void IncreaseStatisticCounter(const NSString* group, const NSString* counter);
