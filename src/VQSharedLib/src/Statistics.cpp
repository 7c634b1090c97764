// The usage-statistics store: parameter items, counters, groups, the statistics document and its
// file, the controller and the C interface over it.
#include "VQSharedLib/Statistics.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSDistributedNotificationCenter.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/ApplicationFolders.h"

NS_IMPLEMENT_CLASS(CVQParameterContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQCounterContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQGroupContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQStatisticContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQStatisticController, NSObject)

const wchar_t* const StatsticFile = L"StatsticFile";
// The observer and the sender both use this name, and it has to be the same in every collecting
// process: one built with another text would not hear the request to save.
const wchar_t* const dropStatEvent = L"com.zarvo.dropStatEvent";

namespace {

NSRef<NSString> Str(const char* text)
{
    return NSString::stringWithUTF8String(text);
}

NSRef<NSString> WStr(const wchar_t* text)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(text));
}

// --- the keyed archive ---------------------------------------------------------------------------

NSRef<NSString> K(const char* key)
{
    return Str(key);
}

// The integer under the key; false when the key holds no number.
bool ReadInteger(NSKeyedUnarchiver* coder, const char* key, long long& value)
{
    // A missing key and a value of another class both end as null after the cast, so the caller
    // sees one kind of failure and value stays as it was.
    NSRef<NSNumber> number = NSDynamicCast<NSNumber>(coder->decodeObjectForKey(K(key).get()));
    if (!number)
        return false;
    value = number->longLongValue();
    return true;
}

// The array under the key when every item is a T; null otherwise.
template <class T>
NSRef<NSMutableArray> ReadArrayOf(NSKeyedUnarchiver* coder, const char* key)
{
    NSRef<NSMutableArray> items = NSDynamicCast<NSMutableArray>(coder->decodeObjectForKey(K(key).get()));
    if (!items)
        return nullptr;
    // Checking each item here is what lets the rest of the file use static_cast on the items of
    // these arrays. One foreign item refuses the whole array, and with it the object being read.
    for (const NSRef<NSObject>& item : *items)
        if (!dynamic_cast<T*>(item.get()))
            return nullptr;
    return items;
}

// A deep copy through a keyed archive in memory.
template <class T>
NSRef<T> CopyByArchive(const T* object)
{
    // The copy shares no items with the original, so merging into it leaves the original's counts
    // alone. It holds only what encodeWithCoder writes: a parameter value with no archived form is
    // missing from it.
    NSRef<NSKeyedArchiver> archiver = NSMake<NSKeyedArchiver>();
    archiver->encodeObject(object, NSKeyedArchiveRootObjectKey);
    NSRef<NSKeyedUnarchiver> reader = NSKeyedUnarchiver::unarchiverWithPropertyList(
        archiver->propertyList(), CVQStatisticContainer::archivedClasses());
    return NSDynamicCast<T>(reader->decodeObjectForKey(NSKeyedArchiveRootObjectKey));
}

void AddAttribute(NSXMLElement* element, const char* name, const NSString* value)
{
    element->addAttribute(NSXMLNode::attributeWithName(Str(name).get(), value).get());
}

// A plist value of a parameter: a string, a number or an array of them.
bool IsArchivableValue(const NSObject* value)
{
    if (dynamic_cast<const NSString*>(value) || dynamic_cast<const NSNumber*>(value))
        return true;
    // Arrays are checked to any depth, and one item of another class refuses the whole array. An
    // empty array passes.
    if (const NSArray* items = dynamic_cast<const NSArray*>(value)) {
        for (const NSRef<NSObject>& item : *items)
            if (!IsArchivableValue(item.get()))
                return false;
        return true;
    }
    return false;
}

std::string Decimal(uint64_t value)
{
    return std::to_string(value);
}

// The attribute lets the compiler check the arguments against the format text. It stands on a
// declaration of its own because GCC does not take it in this place on a definition.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[1024];
    // The write is bounded by the buffer, so a longer text is cut to 1023 bytes and the
    // terminator.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string Utf8(const NSObject* object)
{
    // Gives "%s" something to print for a name or value that was never set.
    if (!object)
        return "(null)";
    return object->description()->utf8();
}

// Makes the folder and its missing parents, the ones made private to the user.
bool MakeFolder(const std::string& folder, std::string& error)
{
    std::error_code code;
    std::filesystem::path path(folder);
    std::vector<std::filesystem::path> missing;
    // Walks up from the folder to the first parent that exists, deepest first. For /a/b/c with
    // only /a present it collects /a/b/c and then /a/b. The root is its own parent, hence the
    // break.
    for (std::filesystem::path p = path; !p.empty() && !std::filesystem::exists(p, code); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    // Goes backwards, since a parent must exist before its child: /a/b is made first, then /a/b/c.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is no failure, because another process may have made the same folder since the
        // walk above.
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            error = it->string() + ": " + std::strerror(errno);
            return false;
        }
    }
    // Also catches a plain file under that name, which mkdir reports as EEXIST, and an empty
    // folder text.
    if (!std::filesystem::is_directory(path, code)) {
        error = folder + ": not a folder";
        return false;
    }
    return true;
}

// An exclusive lock on "<file>.lock" beside the file, held while it lives.
class CFileLock {
public:
    // The lock sits on a file of its own because the statistics file itself is renamed and
    // unlinked; a lock on that would stay with the old file while another process locked a new
    // one. It is advisory and holds back only those who take it too.
    explicit CFileLock(const std::string& file)
    {
        std::string error;
        if (!MakeFolder(std::filesystem::path(file).parent_path().string(), error)) {
            NSLog("Get error while create statistic directory.\n%s", error.c_str());
            return;
        }
        // O_CLOEXEC keeps a started program from inheriting the descriptor and holding the lock
        // on. O_NOFOLLOW makes the open fail when the lock's name is a symbolic link.
        handle = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Waits until the present holder lets go. The lock belongs to this opening of the file, so
        // a second CFileLock on the same path in the same process would wait for the first without
        // end.
        if (handle >= 0 && ::flock(handle, LOCK_EX) != 0) {
            ::close(handle);
            handle = -1;
        }
    }
    ~CFileLock()
    {
        if (handle >= 0)
            ::close(handle);  // closing gives the lock up
    }
    // A copy would close the same descriptor a second time and give the lock up early.
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    // -1 when no lock is held; the destructor then has nothing to close.
    int handle = -1;
};

bool FileExists(const NSURL* url)
{
    // A null URL counts as a missing file, which read and removeFileStatistic rely on.
    return url && url->checkResourceIsReachableAndReturnError(nullptr);
}

}  // namespace

// --- parameter items -----------------------------------------------------------------------------

NSRef<CVQParameterContainer> CVQParameterContainer::parameterContainerWithName(const NSString* name, uint64_t type,
                                                                               NSObject* value)
{
    NSRef<CVQParameterContainer> item = NSMake<CVQParameterContainer>();
    item->parameterName = NSString::stringWithString(name);
    item->parameterType = type;
    // The value is retained and not copied, so it must not change once it is counted: it takes
    // part in isEqual, by which items are found.
    item->parameterValue = NSRef<NSObject>::retain(value);
    // Stands for one occurrence until addNewParameterWithName sets the real count.
    item->parameterCount = 1;
    return item;
}

// Decides which items are counted together: name, type and value have to agree, while the count
// plays no part. updateParametersWithParameter looks items up by this.
bool CVQParameterContainer::isEqual(const NSObject* other) const
{
    const CVQParameterContainer* item = dynamic_cast<const CVQParameterContainer*>(other);
    return item && item->parameterName && parameterName && parameterName->isEqualToString(item->parameterName.get()) &&
           parameterType == item->parameterType && cmpValue(parameterValue.get(), item->parameterValue.get(), parameterType);
}

// The values are compared by type code, so both sides must be of the class that goes with it; a
// null or foreign value in types 0 to 2 equals nothing, itself included.
bool CVQParameterContainer::cmpValue(const NSObject* first, const NSObject* second, uint64_t type)
{
    switch (type) {
    case 0: {
        const NSNumber* a = dynamic_cast<const NSNumber*>(first);
        const NSNumber* b = dynamic_cast<const NSNumber*>(second);
        return a && b && a->boolValue() == b->boolValue();
    }
    case 1: {
        const NSString* a = dynamic_cast<const NSString*>(first);
        const NSString* b = dynamic_cast<const NSString*>(second);
        return a && b && a->isEqualToString(b);
    }
    case 2: {
        const NSArray* a = dynamic_cast<const NSArray*>(first);
        const NSArray* b = dynamic_cast<const NSArray*>(second);
        if (!a || !b)
            return false;
        // Compares the lists as bags. Each item of b takes one equal item out of a copy of a:
        // en,fr,fr equals fr,en,fr. For en against en,en the second en is not found, and for en,fr
        // against en the fr is left over, so both differ.
        NSRef<NSMutableArray> rest = a->mutableCopy();
        for (const NSRef<NSObject>& item : *b) {
            const NSUInteger at = rest->indexOfObject(item.get());
            if (at == NSNotFound)
                return false;
            rest->removeObjectAtIndex(at);
        }
        return rest->count() == 0;
    }
    default:
        // No written form: such values are the same only when they are the same object.
        return first == second;
    }
}

// The text for the XML: "true" or "false" for type 0, the text itself for type 1, the items joined
// by commas for type 2, such as "en,fr". An unknown type gives null.
NSRef<NSString> CVQParameterContainer::stringValue() const
{
    switch (parameterType) {
    case 0: {
        const NSNumber* number = dynamic_cast<const NSNumber*>(parameterValue.get());
        return Str(number && number->boolValue() ? "true" : "false");
    }
    case 1: {
        const NSString* text = dynamic_cast<const NSString*>(parameterValue.get());
        return text ? NSString::stringWithString(text) : NSString::string();
    }
    case 2: {
        std::string joined;
        if (const NSArray* items = dynamic_cast<const NSArray*>(parameterValue.get())) {
            bool first = true;
            for (const NSRef<NSObject>& item : *items) {
                if (!first)
                    joined += ",";
                first = false;
                joined += item->description()->utf8();
            }
        }
        return Str(joined.c_str());
    }
    default:
        return nullptr;
    }
}

// Builds an item element that carries the count, with one param child for the name and value.
NSRef<NSXMLElement> CVQParameterContainer::xmlElement() const
{
    NSRef<NSXMLElement> item = NSXMLElement::elementWithName(Str("item").get());
    AddAttribute(item.get(), "count", Str(Decimal(parameterCount).c_str()).get());
    NSRef<NSXMLElement> param = NSXMLElement::elementWithName(Str("param").get());
    AddAttribute(param.get(), "name", parameterName.get());
    AddAttribute(param.get(), "value", stringValue().get());
    item->addChild(param.get());
    return item;
}

// The key texts are part of the saved file's format. A changed one makes initWithCoder refuse the
// files already written, except for "value", which may be absent.
void CVQParameterContainer::encodeWithCoder(NSKeyedArchiver* coder) const
{
    coder->encodeInteger(version(), K("ClassVersion").get());
    coder->encodeObject(parameterName.get(), K("name").get());
    coder->encodeInteger(static_cast<NSInteger>(parameterType), K("type").get());
    // A value with no archived form is left out and the item is still written, so its count
    // survives without the value.
    if (parameterValue && IsArchivableValue(parameterValue.get()))
        coder->encodeObject(parameterValue.get(), K("value").get());
    coder->encodeInteger(static_cast<NSInteger>(parameterCount), K("count").get());
}

bool CVQParameterContainer::initWithCoder(NSKeyedUnarchiver* coder)
{
    long long classVersion = 0, type = 0, count = 0;
    NSRef<NSString> name = NSDynamicCast<NSString>(coder->decodeObjectForKey(K("name").get()));
    // ClassVersion must be there but is not compared here; only the document checks its version.
    if (!ReadInteger(coder, "ClassVersion", classVersion) || !name || !ReadInteger(coder, "type", type) ||
        !ReadInteger(coder, "count", count))
        return false;
    parameterName = name;
    parameterType = static_cast<uint64_t>(type);
    parameterValue = coder->decodeObjectForKey(K("value").get());
    parameterCount = static_cast<uint64_t>(count);
    // The value may rightly be absent, so a null there says nothing. The reader's error is asked
    // instead, to tell a value that was refused from one never written.
    return !coder->error();
}

NSRef<CVQParameterContainer> CVQParameterContainer::copy() const
{
    return CopyByArchive(this);
}

NSRef<NSString> CVQParameterContainer::description() const
{
    return Str(Format("parameter (%s) name=%s type=%lu value=%s count=%lu", NSObject::description()->utf8().c_str(),
                      Utf8(parameterName.get()).c_str(), static_cast<unsigned long>(parameterType),
                      Utf8(parameterValue.get()).c_str(), static_cast<unsigned long>(parameterCount))
                   .c_str());
}

// --- counters ------------------------------------------------------------------------------------

NSRef<CVQCounterContainer> CVQCounterContainer::counterContainerWithName(const NSString* name)
{
    NSRef<CVQCounterContainer> counter = NSMake<CVQCounterContainer>();
    counter->counterName = NSString::stringWithString(name);
    return counter;
}

void CVQCounterContainer::addNewParameterWithName(const NSString* name, uint64_t type, NSObject* value, int32_t count)
{
    // A counter with parameters keeps no total of its own; its numbers are in the items.
    counterCount = 0;
    NSRef<CVQParameterContainer> item = CVQParameterContainer::parameterContainerWithName(name, type, value);
    item->setCount(static_cast<uint64_t>(static_cast<int64_t>(count)));
    // The item gets its count before it is merged in, since an equal item already present takes
    // the count over and the new one is then dropped.
    updateParametersWithParameter(item.get());
}

// Keeps the items free of duplicates: an equal item takes the new one in, otherwise the object
// itself is added. In that case the caller's object becomes part of this counter and should not be
// changed on its own.
void CVQCounterContainer::updateParametersWithParameter(CVQParameterContainer* parameter)
{
    const NSUInteger at = counterParameters->indexOfObject(parameter);
    if (at != NSNotFound)
        static_cast<CVQParameterContainer*>(counterParameters->objectAtIndex(at))->mergeWithParam(parameter);
    else
        counterParameters->addObject(parameter);
}

// Both kinds of number are carried over: the plain total is added, and the items are matched one
// by one. Counts of 4 and 3 give 7.
void CVQCounterContainer::mergeWithCounter(const CVQCounterContainer* other)
{
    counterCount += other->counterCount;
    for (const NSRef<NSObject>& item : *other->counterParameters)
        updateParametersWithParameter(static_cast<CVQParameterContainer*>(item.get()));
}

// Equal by name alone, so that indexOfObject finds the counter to merge with whatever its numbers
// are. A counter without a name equals none.
bool CVQCounterContainer::isEqual(const NSObject* other) const
{
    const CVQCounterContainer* counter = dynamic_cast<const CVQCounterContainer*>(other);
    return counter && counterName && counter->counterName && counterName->isEqualToString(counter->counterName.get());
}

NSRef<NSXMLElement> CVQCounterContainer::xmlElement() const
{
    NSRef<NSXMLElement> element = NSXMLElement::elementWithName(Str("counter").get());
    AddAttribute(element.get(), "name", counterName.get());
    // The plain total is written only when there are no items; otherwise each item carries its own
    // count. A total of 4 on a counter that later gets parameters stays in the archive but is not
    // in the XML.
    if (counterParameters->count() == 0)
        AddAttribute(element.get(), "count", Str(Decimal(counterCount).c_str()).get());
    for (const NSRef<NSObject>& item : *counterParameters)
        element->addChild(static_cast<CVQParameterContainer*>(item.get())->xmlElement().get());
    return element;
}

void CVQCounterContainer::encodeWithCoder(NSKeyedArchiver* coder) const
{
    coder->encodeInteger(version(), K("ClassVersion").get());
    coder->encodeObject(counterName.get(), K("Counter name").get());
    coder->encodeObject(counterParameters.get(), K("Parameters").get());
    coder->encodeInteger(static_cast<NSInteger>(counterCount), K("CounterCount").get());
}

bool CVQCounterContainer::initWithCoder(NSKeyedUnarchiver* coder)
{
    long long classVersion = 0, count = 0;
    NSRef<NSString> name = NSDynamicCast<NSString>(coder->decodeObjectForKey(K("Counter name").get()));
    NSRef<NSMutableArray> parameters = ReadArrayOf<CVQParameterContainer>(coder, "Parameters");
    if (!ReadInteger(coder, "ClassVersion", classVersion) || !name || !parameters ||
        !ReadInteger(coder, "CounterCount", count))
        return false;
    // The fields are set only after all checks have passed, so a refused archive leaves the
    // counter as it was.
    counterName = name;
    counterCount = static_cast<uint64_t>(count);
    counterParameters = parameters;
    return true;
}

NSRef<CVQCounterContainer> CVQCounterContainer::copy() const
{
    return CopyByArchive(this);
}

NSRef<NSString> CVQCounterContainer::description() const
{
    std::string text = Format("Container (%s) name=%s count=%lu\n", NSObject::description()->utf8().c_str(),
                              Utf8(counterName.get()).c_str(), static_cast<unsigned long>(counterCount));
    int index = 0;
    for (const NSRef<NSObject>& item : *counterParameters)
        text += Format("\t\t\tParameter [%i]: %s\n", index++, Utf8(item.get()).c_str());
    return Str(text.c_str());
}

// --- groups --------------------------------------------------------------------------------------

NSRef<CVQGroupContainer> CVQGroupContainer::groupContainerWithName(const NSString* name)
{
    NSRef<CVQGroupContainer> group = NSMake<CVQGroupContainer>();
    group->groupName = NSString::stringWithString(name);
    return group;
}

// Builds a counter with the count and merges it in, so the first count and later ones take the
// same path.
void CVQGroupContainer::addNewCounterWithNameCount(const NSString* name, int64_t count)
{
    NSRef<CVQCounterContainer> counter = CVQCounterContainer::counterContainerWithName(name);
    counter->setCount(static_cast<uint64_t>(count));
    updateCountersWithCounter(counter.get());
}

// Wraps the single parameter in a counter of its own. The merge then finds the counter by name
// and, inside it, the item by name, type and value.
void CVQGroupContainer::addNewCounterWithNameParameter(const NSString* name, const NSString* parameterName,
                                                       uint64_t parameterType, NSObject* parameterValue, int32_t count)
{
    NSRef<CVQCounterContainer> counter = CVQCounterContainer::counterContainerWithName(name);
    counter->addNewParameterWithName(parameterName, parameterType, parameterValue, count);
    updateCountersWithCounter(counter.get());
}

// Holds each counter name once per group; a counter not seen before is added as the object itself.
void CVQGroupContainer::updateCountersWithCounter(CVQCounterContainer* counter)
{
    const NSUInteger at = groupCounters->indexOfObject(counter);
    if (at != NSNotFound)
        static_cast<CVQCounterContainer*>(groupCounters->objectAtIndex(at))->mergeWithCounter(counter);
    else
        groupCounters->addObject(counter);
}

// Matches counters by name and adds those this group lacks. They are then shared with the other
// group, which should be dropped after the merge.
void CVQGroupContainer::mergeWithGroup(const CVQGroupContainer* other)
{
    for (const NSRef<NSObject>& counter : *other->groupCounters)
        updateCountersWithCounter(static_cast<CVQCounterContainer*>(counter.get()));
}

// The pointer is borrowed: the group owns the counter, and the caller must not release it. A null
// or unknown name gives null.
CVQCounterContainer* CVQGroupContainer::getCounterByName(const NSString* name) const
{
    for (const NSRef<NSObject>& item : *groupCounters) {
        auto* counter = static_cast<CVQCounterContainer*>(item.get());
        if (name && counter->name()->isEqualToString(name))
            return counter;
    }
    return nullptr;
}

// Compares the name only, for the same reason as in the counters: updateGroupsWithGroup looks for
// the group to merge into.
bool CVQGroupContainer::isEqual(const NSObject* other) const
{
    const CVQGroupContainer* group = dynamic_cast<const CVQGroupContainer*>(other);
    return group && groupName && group->groupName && groupName->isEqualToString(group->groupName.get());
}

NSRef<NSXMLElement> CVQGroupContainer::xmlElement() const
{
    NSRef<NSXMLElement> element = NSXMLElement::elementWithName(Str("group").get());
    AddAttribute(element.get(), "name", groupName.get());
    for (const NSRef<NSObject>& counter : *groupCounters)
        element->addChild(static_cast<CVQCounterContainer*>(counter.get())->xmlElement().get());
    return element;
}

void CVQGroupContainer::encodeWithCoder(NSKeyedArchiver* coder) const
{
    coder->encodeInteger(version(), K("ClassVersion").get());
    coder->encodeObject(groupName.get(), K("Group name").get());
    coder->encodeObject(groupCounters.get(), K("Counters").get());
}

bool CVQGroupContainer::initWithCoder(NSKeyedUnarchiver* coder)
{
    long long classVersion = 0;
    NSRef<NSString> name = NSDynamicCast<NSString>(coder->decodeObjectForKey(K("Group name").get()));
    // ReadArrayOf gives null for a missing array, so a group without its "Counters" key is
    // refused, while an empty array is accepted.
    NSRef<NSMutableArray> counters = ReadArrayOf<CVQCounterContainer>(coder, "Counters");
    if (!ReadInteger(coder, "ClassVersion", classVersion) || !name || !counters)
        return false;
    groupName = name;
    groupCounters = counters;
    return true;
}

NSRef<CVQGroupContainer> CVQGroupContainer::copy() const
{
    return CopyByArchive(this);
}

NSRef<NSString> CVQGroupContainer::description() const
{
    std::string text =
        Format("Group (%s) name=%s\n", NSObject::description()->utf8().c_str(), Utf8(groupName.get()).c_str());
    int index = 0;
    for (const NSRef<NSObject>& counter : *groupCounters)
        text += Format("\t\tCounter [%i]: %s\n", index++, Utf8(counter.get()).c_str());
    return Str(text.c_str());
}

// --- the statistics document ---------------------------------------------------------------------

NSRef<NSString> CVQStatisticContainer::productName()
{
    NSRef<NSString> identifier = NSBundle::mainBundle()->bundleIdentifier();
    return identifier ? identifier : NSString::string();
}

NSRef<NSURL> CVQStatisticContainer::defaultStatisticFileUrl()
{
    const PObj::CUnicodeString data = PObj::FileSystem::GetSpecialFolder(PObj::FileSystem::SF_UserData, false);
    // The parts are joined as they stand, so the user data folder must end with a slash. Each
    // product has a subfolder named by its identifier, and so its own file and its own lock.
    const std::string path = std::string(PObj::WideToUtf8(data.Ptr(), data.Length()).Ptr()) + "Zarvo/" +
                             productName()->utf8() + "/statistic.plist";
    return NSURL::fileURLWithPath(Str(path.c_str()).get(), false);
}

NSRef<CVQStatisticContainer> CVQStatisticContainer::createStatisticContainerWithURL(const NSURL* url)
{
    NSRef<CVQStatisticContainer> document = NSMake<CVQStatisticContainer>();
    document->fileUrl = NSRef<NSURL>::retain(const_cast<NSURL*>(url));
    document->product = productName();
    return document;
}

NSRef<CVQStatisticContainer> CVQStatisticContainer::createDefaultStatisticContainer()
{
    return createStatisticContainerWithURL(defaultStatisticFileUrl().get());
}

// Tells apart two failures the caller treats differently: a missing file, or a null URL, is a
// normal start from nothing, while a refused one exists but cannot be used. The document is
// non-null only with RR_Read.
CVQStatisticContainer::TReadResult CVQStatisticContainer::read(const NSURL* url, NSRef<CVQStatisticContainer>& document)
{
    document = nullptr;
    if (!FileExists(url))
        return RR_Missing;
    NSRef<NSObject> tree = NSPropertyListReadFile(url->path().get());
    NSRef<NSKeyedUnarchiver> coder = NSKeyedUnarchiver::unarchiverWithPropertyList(tree.get(), archivedClasses());
    // Made before the checks so that initWithCoder has an object to fill; without a reader, or
    // when filling fails, it is dropped again.
    document = NSMake<CVQStatisticContainer>();
    if (!coder || !document->initWithCoder(coder.get()))
        document = nullptr;
    if (!document) {
        NSLog("Statistic file %s is refused: it is kept and not read", url->path()->utf8().c_str());
        return RR_Refused;
    }
    return RR_Read;
}

NSRef<CVQStatisticContainer> CVQStatisticContainer::createStatisticContainerFromURL(const NSURL* url)
{
    NSRef<CVQStatisticContainer> document;
    // The result is left aside: missing and refused both give null here.
    read(url, document);
    return document;
}

// This and the two functions below build a group holding just the new count and merge it in. That
// work needs no lock; only the merge touches shared data.
void CVQStatisticContainer::addNewCounterWithName(const NSString* counter, const NSString* group)
{
    NSRef<CVQGroupContainer> one = CVQGroupContainer::groupContainerWithName(group);
    one->addNewCounterWithName(counter);
    updateGroupsWithGroup(one.get());
}

void CVQStatisticContainer::addNewCounterWithNameCount(const NSString* counter, int32_t count, const NSString* group)
{
    NSRef<CVQGroupContainer> one = CVQGroupContainer::groupContainerWithName(group);
    one->addNewCounterWithNameCount(counter, count);
    updateGroupsWithGroup(one.get());
}

void CVQStatisticContainer::addNewCounterWithNameParameter(const NSString* counter, const NSString* parameterName,
                                                           uint64_t parameterType, NSObject* parameterValue,
                                                           int32_t count, const NSString* group)
{
    NSRef<CVQGroupContainer> one = CVQGroupContainer::groupContainerWithName(group);
    one->addNewCounterWithNameParameter(counter, parameterName, parameterType, parameterValue, count);
    updateGroupsWithGroup(one.get());
}

void CVQStatisticContainer::updateGroupsWithGroup(CVQGroupContainer* group)
{
    // The search and the change are under one lock; otherwise two threads could both miss a new
    // group and add it twice.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const NSUInteger at = statisticGroups->indexOfObject(group);
    if (at != NSNotFound)
        static_cast<CVQGroupContainer*>(statisticGroups->objectAtIndex(at))->mergeWithGroup(group);
    else
        statisticGroups->addObject(group);
}

// Takes in the groups only; the product name and the file stay those of this document. Groups that
// are new here become shared with the other document, so the callers drop that one afterwards.
// Null adds nothing.
void CVQStatisticContainer::mergeWithStatistic(const CVQStatisticContainer* other)
{
    if (!other)
        return;
    for (const NSRef<NSObject>& group : *other->statisticGroups)
        updateGroupsWithGroup(static_cast<CVQGroupContainer*>(group.get()));
}

void CVQStatisticContainer::reset()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    statisticGroups->removeAllObjects();
}

// Writes this document alone, without adding what the file holds, so the caller must have merged
// that in if it is to last. Both callers hold the file's lock.
bool CVQStatisticContainer::dropToFile(const NSURL* url) const
{
    if (!url)
        return false;
    NSRef<NSKeyedArchiver> archive = NSMake<NSKeyedArchiver>();
    encodeWithCoder(archive.get());
    const std::string path = url->path()->utf8();
    std::string error;
    // A folder that cannot be made is only logged; the write after it decides the result.
    if (!MakeFolder(std::filesystem::path(path).parent_path().string(), error))
        NSLog("Get error while create statistic directory.\n%s", error.c_str());
    // Mode 0600 keeps the counts readable by their user alone.
    if (!NSPropertyListWriteFile(archive->propertyList(), url->path().get(), 0600)) {
        NSLog("Statistic file %s was not written", path.c_str());
        return false;
    }
    return true;
}

// The mutex and the file lock must both be held already. Adds the live counts to the file's and
// empties the live document: with 5 in the file and 3 live, the file gets 8 and the live count
// starts from nothing, so a next drop of 2 gives 10.
bool CVQStatisticContainer::dropStatisticToFileLocked()
{
    NSRef<CVQStatisticContainer> saved;
    if (read(fileUrl.get(), saved) == RR_Refused) {
        // Kept for whoever wants to look at it; the running total starts again.
        const std::string path = fileUrl->path()->utf8();
        if (std::rename(path.c_str(), (path + ".bak").c_str()) != 0)
            NSLog("Error: %s.bak: %s", path.c_str(), std::strerror(errno));
    }
    // The sum is made apart, so that a failed write leaves the live counts as they were.
    NSRef<CVQStatisticContainer> sum;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        // The copy goes through the archive, so merging the saved counts into it does not touch
        // the live groups. It has no file URL of its own, hence the URL passed to dropToFile.
        sum = copy();
    }
    if (!sum)
        return false;
    sum->mergeWithStatistic(saved.get());
    if (!sum->dropToFile(fileUrl.get()))
        return false;
    // Must follow the successful write. Without it the counts just saved would be added to the
    // file again at the next drop.
    reset();
    return true;
}

bool CVQStatisticContainer::dropStatisticToFile()
{
    // The mutex is taken before the file lock, here as in the other functions that need both; the
    // opposite order in one of them could leave two threads waiting for each other. It is held
    // during the write, so no count slips in between the copy and the reset.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!fileUrl)
        return false;
    CFileLock fileLock(fileUrl->path()->utf8());
    // The work is split off because allStatisticData already holds the file lock and would wait
    // for itself if it came through here.
    return dropStatisticToFileLocked();
}

void CVQStatisticContainer::switchToNewStatisticFileUrl(const NSURL* url)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Switching to the file in use must stop here, since the steps below would remove it and write
    // it anew.
    if (!url || (fileUrl && fileUrl->isEqual(url)))
        return;
    // The saved counts move into the live document before the old file goes, so they travel on to
    // the new one. The lock keeps another process from writing the old file between the read and
    // the removal.
    if (fileUrl) {
        CFileLock fileLock(fileUrl->path()->utf8());
        NSRef<CVQStatisticContainer> saved;
        read(fileUrl.get(), saved);
        mergeWithStatistic(saved.get());
        removeFileStatistic(fileUrl.get());
    }
    {
        // Taken after the first lock has been given up. As the two are never held together, two
        // processes switching in opposite directions cannot block each other.
        CFileLock fileLock(url->path()->utf8());
        // When the write fails the live counts stay, and go with the next drop to the new file.
        if (dropToFile(url))
            reset();
    }
    fileUrl = NSRef<NSURL>::retain(const_cast<NSURL*>(url));
}

// Both parts are needed: the file holds what was saved, the live groups what was counted since.
void CVQStatisticContainer::clear()
{
    removeFileStatistic();
    reset();
}

void CVQStatisticContainer::removeFileStatistic() const
{
    removeFileStatistic(fileUrl.get());
}

void CVQStatisticContainer::removeFileStatistic(const NSURL* url)
{
    if (!FileExists(url))
        return;
    if (::unlink(url->path()->utf8().c_str()) != 0)
        NSLog("Error: %s: %s", url->path()->utf8().c_str(), std::strerror(errno));
}

// Saves first and then reads the file back, because the total of all runs exists only there; after
// the save the live document is empty. Both steps are under one lock, so no other process can
// write in between. Null without a file URL or a readable file.
NSRef<NSXMLDocument> CVQStatisticContainer::allStatisticData()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!fileUrl)
        return nullptr;
    CFileLock fileLock(fileUrl->path()->utf8());
    dropStatisticToFileLocked();
    NSRef<CVQStatisticContainer> saved = createStatisticContainerFromURL(fileUrl.get());
    return saved ? saved->xmlDocument() : nullptr;
}

NSRef<NSXMLDocument> CVQStatisticContainer::xmlDocument() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    NSRef<NSXMLElement> root = NSXMLElement::elementWithName(Str("product").get());
    AddAttribute(root.get(), "name", product.get());
    // The class version becomes the second part: version 2 would give "1.2".
    AddAttribute(root.get(), "version", Str(Format("%i.%li", 1, static_cast<long>(version())).c_str()).get());
    for (const NSRef<NSObject>& group : *statisticGroups)
        root->addChild(static_cast<CVQGroupContainer*>(group.get())->xmlElement().get());
    return NSXMLDocument::documentWithRootElement(root.get());
}

void CVQStatisticContainer::encodeWithCoder(NSKeyedArchiver* coder) const
{
    // The mutex is recursive because this is reached through copy while dropStatisticToFile
    // already holds it.
    std::lock_guard<std::recursive_mutex> lock(mutex);
    coder->encodeInteger(version(), K("ClassVersion").get());
    // A document that has no file yet may have no product either; an empty text is written then,
    // as a missing one would be refused on reading. The temporary string lives until the call
    // ends.
    coder->encodeObject(product ? product.get() : NSString::string().get(), K("applicationId").get());
    coder->encodeObject(statisticGroups.get(), K("coderGroups").get());
}

bool CVQStatisticContainer::initWithCoder(NSKeyedUnarchiver* coder)
{
    long long classVersion = 0;
    NSRef<NSString> application = NSDynamicCast<NSString>(coder->decodeObjectForKey(K("applicationId").get()));
    if (!ReadInteger(coder, "ClassVersion", classVersion) || !application)
        return false;
    // A file from a newer version is refused, since it may hold what this code would lose on
    // writing back. The same version and older ones are read.
    if (classVersion > version()) {
        NSLog("Version or appName is wrong %s %li", application->utf8().c_str(), static_cast<long>(classVersion));
        return false;
    }
    NSRef<NSMutableArray> groups = ReadArrayOf<CVQGroupContainer>(coder, "coderGroups");
    if (!groups)
        return false;
    product = application;
    statisticGroups = groups;
    return true;
}

// The classes the reader may create. A new archived class has to be added here, or copies and
// files that contain it will be refused. The document is not in the list because it writes its
// keys at the top level and is never itself an object in the archive.
std::vector<const NSClass*> CVQStatisticContainer::archivedClasses()
{
    return {CVQGroupContainer::staticClass(), CVQCounterContainer::staticClass(),
            CVQParameterContainer::staticClass()};
}

// Unlike CopyByArchive it encodes straight into the archiver, in the same layout as the file. The
// file URL is not archived, so the copy has none. Null when the copy cannot be read back.
NSRef<CVQStatisticContainer> CVQStatisticContainer::copy() const
{
    NSRef<NSKeyedArchiver> archiver = NSMake<NSKeyedArchiver>();
    encodeWithCoder(archiver.get());
    NSRef<NSKeyedUnarchiver> reader =
        NSKeyedUnarchiver::unarchiverWithPropertyList(archiver->propertyList(), archivedClasses());
    NSRef<CVQStatisticContainer> document = NSMake<CVQStatisticContainer>();
    return document->initWithCoder(reader.get()) ? document : nullptr;
}

NSRef<NSString> CVQStatisticContainer::description() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    std::string text = Format("Statistic (%s) for product  %s\n", NSObject::description()->utf8().c_str(),
                              Utf8(product.get()).c_str());
    int index = 0;
    for (const NSRef<NSObject>& group : *statisticGroups)
        text += Format(" * Group [%i]: %s\n", index++, Utf8(group.get()).c_str());
    return Str(text.c_str());
}

// --- the controller ------------------------------------------------------------------------------

CVQStatisticController* CVQStatisticController::instance()
{
    static CVQStatisticController* controller = new CVQStatisticController;  // kept for the process
    return controller;
}

// Counting starts with this call; counts made before it are dropped. A second call does nothing
// and keeps the counts already made.
void CVQStatisticController::beginCollectStaistic()
{
    if (container)
        return;
    // The file is chosen at the first write: the user defaults are not read while the library loads.
    container = NSMake<CVQStatisticContainer>();
    container->reset();
    // The callback holds a bare pointer to the controller, which works because the controller is
    // never destroyed. The result tells finishCollectStatistic whether there is an observer to
    // remove.
    observing = NSDistributedNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification*) { dropStatisticNotification(); }, WStr(dropStatEvent).get(), nullptr);
}

namespace {

// The live document with its file: the user default "StatsticFile", else the default file.
CVQStatisticContainer* WithFile(NSRef<CVQStatisticContainer>& container)
{
    if (!container)
        return nullptr;
    // Runs once per document, as the replacement has a URL.
    if (!container->statisticFileUrl()) {
        NSRef<NSString> path = NSUserDefaults::standardUserDefaults()->stringForKey(WStr(StatsticFile).get());
        NSRef<CVQStatisticContainer> placed =
            path && path->length() ? CVQStatisticContainer::createStatisticContainerWithURL(
                                         NSURL::fileURLWithPath(path.get(), false).get())
                                   : CVQStatisticContainer::createDefaultStatisticContainer();
        // Counts made before the file was chosen are carried over, and only then is the old
        // document let go. The pointer returned is borrowed from the container and ends with it.
        placed->mergeWithStatistic(container.get());
        container = placed;
    }
    return container.get();
}

}  // namespace

// The observer goes first, so that no request to save arrives for a document about to be dropped.
// Afterwards the controller ignores counts until beginCollectStaistic is called again.
void CVQStatisticController::finishCollectStatistic()
{
    if (!container)
        return;
    if (observing)
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(this);
    observing = false;
    // A process that counted nothing since the last write leaves the file (or its absence) alone.
    if (container->groups()->count() != 0)
        WithFile(container)->dropStatisticToFile();
    container = nullptr;
}

void CVQStatisticController::dropStatisticNotification()
{
    // Every collecting process of the user hears the request: one that counted nothing since its
    // last write has nothing to add and touches no file.
    if (container && container->groups()->count() != 0)
        WithFile(container)->dropStatisticToFile();
}

// Only sends the request, so the files are written later, as each process receives it. This
// process is served by its own observer too, if it is collecting. The last argument asks for
// delivery at once.
void CVQStatisticController::dropAllApplicationStatistic()
{
    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(WStr(dropStatEvent).get(), nullptr, nullptr,
                                                                           true);
}

// Removes the saved file and the live counts. Does nothing while nothing is being collected.
void CVQStatisticController::clear()
{
    if (CVQStatisticContainer* live = WithFile(container))
        live->clear();
}

// Removes the file only; counts not yet saved stay and are written with the next drop.
void CVQStatisticController::clearSavedStatistic()
{
    if (CVQStatisticContainer* live = WithFile(container))
        live->removeFileStatistic();
}

void CVQStatisticController::switchToNewFile(const NSURL* url, bool andSaveOld)
{
    CVQStatisticContainer* live = WithFile(container);
    if (!live)
        return;
    // Clearing first removes the old file and the live counts, so the switch finds nothing to
    // carry over. With andSaveOld set, both move to the new file.
    if (!andSaveOld)
        live->clear();
    live->switchToNewStatisticFileUrl(url);
}

NSRef<NSXMLDocument> CVQStatisticController::allStatisticData()
{
    CVQStatisticContainer* live = WithFile(container);
    return live ? live->allStatisticData() : nullptr;
}

// Reads any statistics file without touching the live counts, so it works without collection
// having begun.
NSRef<NSXMLDocument> CVQStatisticController::allStatisticDataFromURL(const NSURL* url)
{
    NSRef<CVQStatisticContainer> saved = CVQStatisticContainer::createStatisticContainerFromURL(url);
    return saved ? saved->xmlDocument() : nullptr;
}

void CVQStatisticController::increaseCounterWithName(const NSString* counter, int64_t count, const NSString* group)
{
    // Without a container the count is silently dropped, so callers need not know whether
    // statistics are being collected.
    if (container)
        container->addNewCounterWithNameCount(counter, static_cast<int32_t>(count), group);
}

void CVQStatisticController::increaseCounterWithNameParameter(const NSString* counter, const NSString* parameter,
                                                              NSObject* value, int64_t count, const NSString* group)
{
    // The type code is fixed here from the value's class and stored with it; comparison and
    // writing go by the code from then on.
    if (container)
        container->addNewCounterWithNameParameter(counter, parameter, typeCodeOf(value), value,
                                                  static_cast<int32_t>(count), group);
}

// 0 is a boolean number, 1 a string, 2 an array. The codes are saved in the file, so they must
// keep their meaning.
uint64_t CVQStatisticController::typeCodeOf(const NSObject* value)
{
    if (dynamic_cast<const NSString*>(value))
        return 1;
    // Booleans are numbers with the type "c". A number of another type matches nothing below
    // either and ends with the last code, which has no written form.
    if (const NSNumber* number = dynamic_cast<const NSNumber*>(value); number && std::strcmp(number->objCType(), "c") == 0)
        return 0;
    if (dynamic_cast<const NSArray*>(value))
        return 2;
    return ~uint64_t(0);
}

// --- the C interface -----------------------------------------------------------------------------

void IncreaseStatisticCounter(const NSString* group, const NSString* counter, int64_t count)
{
    // The order changes here: the C functions take the group first, the controller takes it last.
    // Both are strings, so a mix-up would compile.
    CVQStatisticController::instance()->increaseCounterWithName(counter, count, group);
}

void IncreaseStatisticCounter(const NSString* group, const NSString* counter)
{
    IncreaseStatisticCounter(group, counter, 1);
}

void IncreaseStatisticCounterParameter(const NSString* group, const NSString* counter, const NSString* parameter,
                                       NSObject* value, int64_t count)
{
    CVQStatisticController::instance()->increaseCounterWithNameParameter(counter, parameter, value, count, group);
}

// Saves the live counts as a side effect, since allStatisticData writes the file first. The result
// is the text "XmlData=" followed by the XML in base64. detach hands the reference to the caller,
// who must release it.
NSData* GetStatisticData()
{
    NSRef<NSXMLDocument> document = CVQStatisticController::instance()->allStatisticData();
    if (!document)
        return nullptr;
    document->setVersion(Str(Format("%i.%i", 1, 0).c_str()).get());
    NSRef<NSData> bytes = document->XMLData();
    const std::string form = "XmlData=" + bytes->base64EncodedString()->utf8();
    return NSData::dataWithBytes(form.data(), form.size()).detach();
}

// The caller owns the document returned and must release it. A missing file gives null without a
// log line, a refused one is logged and gives null too.
NSXMLDocument* GetStatisticXmlFromURL(const NSURL* url)
{
    if (!FileExists(url))
        return nullptr;
    return CVQStatisticController::instance()->allStatisticDataFromURL(url).detach();
}

void ClearSavedStatistic()
{
    CVQStatisticController::instance()->clearSavedStatistic();
}

void ClearStatisic()
{
    CVQStatisticController::instance()->clear();
}

// Reaches all collecting processes that listen for the event, unlike the two calls above, which
// act on this process's document and its file.
void DropAllApplicationStatistic()
{
    CVQStatisticController::instance()->dropAllApplicationStatistic();
}
