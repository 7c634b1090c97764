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
#include "Toolset/XmlTree/XMLNode.h"

NS_IMPLEMENT_CLASS(CVQXmlElement, NSObject)
NS_IMPLEMENT_CLASS(CVQXmlDocument, NSObject)
NS_IMPLEMENT_CLASS(CVQParameterContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQCounterContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQGroupContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQStatisticContainer, NSObject)
NS_IMPLEMENT_CLASS(CVQStatisticController, NSObject)

const wchar_t* const StatsticFile = L"StatsticFile";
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
// An object is archived as a dictionary whose first key "$class" names its class, followed by the
// keys the object writes; the document writes its keys at the top level.

const char* const ClassKey = "$class";

template <class T>
NSRef<NSMutableDictionary> ArchiveOf(const T* object)
{
    NSRef<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
    archive->setObject(NSStringFromClass(T::staticClass()).get(), Str(ClassKey).get());
    object->encodeWithCoder(archive.get());
    return archive;
}

// The archived object of class T, or null when the archive holds another class or is damaged.
template <class T>
NSRef<T> UnarchiveOf(const NSObject* archive)
{
    const NSDictionary* coder = dynamic_cast<const NSDictionary*>(archive);
    if (!coder)
        return nullptr;
    const NSString* name = dynamic_cast<const NSString*>(coder->objectForKey(Str(ClassKey).get()));
    if (!name || !name->isEqualToString(NSStringFromClass(T::staticClass()).get()))
        return nullptr;
    return T::initWithCoder(coder);
}

template <class T>
NSRef<NSMutableArray> ArchiveArray(const NSArray* items)
{
    NSRef<NSMutableArray> archive = NSMutableArray::array();
    for (const NSRef<NSObject>& item : *items)
        archive->addObject(ArchiveOf(static_cast<const T*>(item.get())).get());
    return archive;
}

// Null when any item is refused.
template <class T>
NSRef<NSMutableArray> UnarchiveArray(const NSObject* archive)
{
    const NSArray* items = dynamic_cast<const NSArray*>(archive);
    if (!items)
        return nullptr;
    NSRef<NSMutableArray> result = NSMutableArray::array();
    for (const NSRef<NSObject>& item : *items) {
        NSRef<T> object = UnarchiveOf<T>(item.get());
        if (!object)
            return nullptr;
        result->addObject(object.get());
    }
    return result;
}

void SetInteger(NSMutableDictionary* coder, const char* key, long long value)
{
    coder->setObject(NSNumber::numberWithLongLong(value).get(), Str(key).get());
}

bool GetInteger(const NSDictionary* coder, const char* key, long long& value)
{
    const NSNumber* number = dynamic_cast<const NSNumber*>(coder->objectForKey(Str(key).get()));
    if (!number)
        return false;
    value = number->longLongValue();
    return true;
}

NSString* GetString(const NSDictionary* coder, const char* key)
{
    return dynamic_cast<NSString*>(coder->objectForKey(Str(key).get()));
}

// A plist value of a parameter: a string, a number or an array of them.
bool IsArchivableValue(const NSObject* value)
{
    if (dynamic_cast<const NSString*>(value) || dynamic_cast<const NSNumber*>(value))
        return true;
    if (const NSArray* items = dynamic_cast<const NSArray*>(value)) {
        for (const NSRef<NSObject>& item : *items)
            if (!IsArchivableValue(item.get()))
                return false;
        return true;
    }
    return false;
}

// A copy through the archive tree: it shares only the values, which are never changed.
template <class T>
NSRef<T> CopyByArchive(const T* object)
{
    return UnarchiveOf<T>(ArchiveOf(object).get());
}

std::string Decimal(uint64_t value)
{
    return std::to_string(value);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[1024];
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

std::string Utf8(const NSObject* object)
{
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
    for (std::filesystem::path p = path; !p.empty() && !std::filesystem::exists(p, code); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) {
            error = it->string() + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!std::filesystem::is_directory(path, code)) {
        error = folder + ": not a folder";
        return false;
    }
    return true;
}

// An exclusive lock on "<file>.lock" beside the file, held while it lives.
class CFileLock {
public:
    explicit CFileLock(const std::string& file)
    {
        std::string error;
        if (!MakeFolder(std::filesystem::path(file).parent_path().string(), error)) {
            NSLog("Get error while create statistic directory.\n%s", error.c_str());
            return;
        }
        handle = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

private:
    int handle = -1;
};

bool FileExists(const NSURL* url)
{
    return url && url->checkResourceIsReachableAndReturnError(nullptr);
}

}  // namespace

// --- the XML report ------------------------------------------------------------------------------

NSRef<CVQXmlElement> CVQXmlElement::elementWithName(const char* name)
{
    NSRef<CVQXmlElement> element = NSMake<CVQXmlElement>();
    element->elementName = name;
    return element;
}

void CVQXmlElement::addAttribute(const char* name, const NSString* value)
{
    elementAttributes.emplace_back(name, value ? value->utf8() : std::string());
}

void CVQXmlElement::appendXml(std::string& out) const
{
    out += '<';
    out += elementName;
    for (const auto& [name, value] : elementAttributes) {
        out += ' ';
        out += name;
        out += "=\"";
        const PObj::CUnicodeString escaped = XML::ReplaceXMLSpecialSymbols(
            PObj::Utf8ToWide(value.c_str(), static_cast<int>(value.size())));
        for (const char c : std::string(PObj::WideToUtf8(escaped.Ptr(), escaped.Length()).Ptr())) {
            // Line breaks and tabs keep their place in an attribute; other control characters have
            // no place in XML 1.0.
            if (c == '\n' || c == '\r' || c == '\t')
                out += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else if (static_cast<unsigned char>(c) >= 0x20)
                out += c;
        }
        out += '"';
    }
    if (children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const NSRef<CVQXmlElement>& child : children)
        child->appendXml(out);
    out += "</" + elementName + ">";
}

NSRef<CVQXmlDocument> CVQXmlDocument::documentWithRootElement(CVQXmlElement* root)
{
    NSRef<CVQXmlDocument> document = NSMake<CVQXmlDocument>();
    document->root = NSRef<CVQXmlElement>::retain(root);
    return document;
}

NSRef<NSData> CVQXmlDocument::XMLData() const
{
    std::string text;
    if (!xmlVersion.empty())
        text = "<?xml version=\"" + xmlVersion + "\" encoding=\"UTF-8\"?>";
    if (root)
        root->appendXml(text);
    return NSData::dataWithBytes(text.data(), text.size());
}

// --- parameter items -----------------------------------------------------------------------------

NSRef<CVQParameterContainer> CVQParameterContainer::parameterContainerWithName(const NSString* name, uint64_t type,
                                                                               NSObject* value)
{
    NSRef<CVQParameterContainer> item = NSMake<CVQParameterContainer>();
    item->parameterName = NSString::stringWithString(name);
    item->parameterType = type;
    item->parameterValue = NSRef<NSObject>::retain(value);
    item->parameterCount = 1;
    return item;
}

bool CVQParameterContainer::isEqual(const NSObject* other) const
{
    const CVQParameterContainer* item = dynamic_cast<const CVQParameterContainer*>(other);
    return item && item->parameterName && parameterName && parameterName->isEqualToString(item->parameterName.get()) &&
           parameterType == item->parameterType && cmpValue(parameterValue.get(), item->parameterValue.get(), parameterType);
}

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

NSRef<CVQXmlElement> CVQParameterContainer::xmlElement() const
{
    NSRef<CVQXmlElement> item = CVQXmlElement::elementWithName("item");
    item->addAttribute("count", Str(Decimal(parameterCount).c_str()).get());
    NSRef<CVQXmlElement> param = CVQXmlElement::elementWithName("param");
    param->addAttribute("name", parameterName.get());
    param->addAttribute("value", stringValue().get());
    item->addChild(param.get());
    return item;
}

void CVQParameterContainer::encodeWithCoder(NSMutableDictionary* coder) const
{
    SetInteger(coder, "ClassVersion", version());
    coder->setObject(parameterName.get(), Str("name").get());
    SetInteger(coder, "type", static_cast<long long>(parameterType));
    if (parameterValue && IsArchivableValue(parameterValue.get()))
        coder->setObject(parameterValue.get(), Str("value").get());
    SetInteger(coder, "count", static_cast<long long>(parameterCount));
}

NSRef<CVQParameterContainer> CVQParameterContainer::initWithCoder(const NSDictionary* coder)
{
    long long classVersion = 0, type = 0, count = 0;
    NSString* name = GetString(coder, "name");
    if (!GetInteger(coder, "ClassVersion", classVersion) || !name || !GetInteger(coder, "type", type) ||
        !GetInteger(coder, "count", count))
        return nullptr;
    NSRef<CVQParameterContainer> item =
        parameterContainerWithName(name, static_cast<uint64_t>(type), coder->objectForKey(Str("value").get()));
    item->parameterCount = static_cast<uint64_t>(count);
    return item;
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
    counterCount = 0;
    NSRef<CVQParameterContainer> item = CVQParameterContainer::parameterContainerWithName(name, type, value);
    item->setCount(static_cast<uint64_t>(static_cast<int64_t>(count)));
    updateParametersWithParameter(item.get());
}

void CVQCounterContainer::updateParametersWithParameter(CVQParameterContainer* parameter)
{
    const NSUInteger at = counterParameters->indexOfObject(parameter);
    if (at != NSNotFound)
        static_cast<CVQParameterContainer*>(counterParameters->objectAtIndex(at))->mergeWithParam(parameter);
    else
        counterParameters->addObject(parameter);
}

void CVQCounterContainer::mergeWithCounter(const CVQCounterContainer* other)
{
    counterCount += other->counterCount;
    for (const NSRef<NSObject>& item : *other->counterParameters)
        updateParametersWithParameter(static_cast<CVQParameterContainer*>(item.get()));
}

bool CVQCounterContainer::isEqual(const NSObject* other) const
{
    const CVQCounterContainer* counter = dynamic_cast<const CVQCounterContainer*>(other);
    return counter && counterName && counter->counterName && counterName->isEqualToString(counter->counterName.get());
}

NSRef<CVQXmlElement> CVQCounterContainer::xmlElement() const
{
    NSRef<CVQXmlElement> element = CVQXmlElement::elementWithName("counter");
    element->addAttribute("name", counterName.get());
    if (counterParameters->count() == 0)
        element->addAttribute("count", Str(Decimal(counterCount).c_str()).get());
    for (const NSRef<NSObject>& item : *counterParameters)
        element->addChild(static_cast<CVQParameterContainer*>(item.get())->xmlElement().get());
    return element;
}

void CVQCounterContainer::encodeWithCoder(NSMutableDictionary* coder) const
{
    SetInteger(coder, "ClassVersion", version());
    coder->setObject(counterName.get(), Str("Counter name").get());
    coder->setObject(ArchiveArray<CVQParameterContainer>(counterParameters.get()).get(), Str("Parameters").get());
    SetInteger(coder, "CounterCount", static_cast<long long>(counterCount));
}

NSRef<CVQCounterContainer> CVQCounterContainer::initWithCoder(const NSDictionary* coder)
{
    long long classVersion = 0, count = 0;
    NSString* name = GetString(coder, "Counter name");
    NSRef<NSMutableArray> parameters = UnarchiveArray<CVQParameterContainer>(coder->objectForKey(Str("Parameters").get()));
    if (!GetInteger(coder, "ClassVersion", classVersion) || !name || !parameters ||
        !GetInteger(coder, "CounterCount", count))
        return nullptr;
    NSRef<CVQCounterContainer> counter = counterContainerWithName(name);
    counter->counterCount = static_cast<uint64_t>(count);
    counter->counterParameters = parameters;
    return counter;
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

void CVQGroupContainer::addNewCounterWithNameCount(const NSString* name, int64_t count)
{
    NSRef<CVQCounterContainer> counter = CVQCounterContainer::counterContainerWithName(name);
    counter->setCount(static_cast<uint64_t>(count));
    updateCountersWithCounter(counter.get());
}

void CVQGroupContainer::addNewCounterWithNameParameter(const NSString* name, const NSString* parameterName,
                                                       uint64_t parameterType, NSObject* parameterValue, int32_t count)
{
    NSRef<CVQCounterContainer> counter = CVQCounterContainer::counterContainerWithName(name);
    counter->addNewParameterWithName(parameterName, parameterType, parameterValue, count);
    updateCountersWithCounter(counter.get());
}

void CVQGroupContainer::updateCountersWithCounter(CVQCounterContainer* counter)
{
    const NSUInteger at = groupCounters->indexOfObject(counter);
    if (at != NSNotFound)
        static_cast<CVQCounterContainer*>(groupCounters->objectAtIndex(at))->mergeWithCounter(counter);
    else
        groupCounters->addObject(counter);
}

void CVQGroupContainer::mergeWithGroup(const CVQGroupContainer* other)
{
    for (const NSRef<NSObject>& counter : *other->groupCounters)
        updateCountersWithCounter(static_cast<CVQCounterContainer*>(counter.get()));
}

CVQCounterContainer* CVQGroupContainer::getCounterByName(const NSString* name) const
{
    for (const NSRef<NSObject>& item : *groupCounters) {
        auto* counter = static_cast<CVQCounterContainer*>(item.get());
        if (name && counter->name()->isEqualToString(name))
            return counter;
    }
    return nullptr;
}

bool CVQGroupContainer::isEqual(const NSObject* other) const
{
    const CVQGroupContainer* group = dynamic_cast<const CVQGroupContainer*>(other);
    return group && groupName && group->groupName && groupName->isEqualToString(group->groupName.get());
}

NSRef<CVQXmlElement> CVQGroupContainer::xmlElement() const
{
    NSRef<CVQXmlElement> element = CVQXmlElement::elementWithName("group");
    element->addAttribute("name", groupName.get());
    for (const NSRef<NSObject>& counter : *groupCounters)
        element->addChild(static_cast<CVQCounterContainer*>(counter.get())->xmlElement().get());
    return element;
}

void CVQGroupContainer::encodeWithCoder(NSMutableDictionary* coder) const
{
    SetInteger(coder, "ClassVersion", version());
    coder->setObject(groupName.get(), Str("Group name").get());
    coder->setObject(ArchiveArray<CVQCounterContainer>(groupCounters.get()).get(), Str("Counters").get());
}

NSRef<CVQGroupContainer> CVQGroupContainer::initWithCoder(const NSDictionary* coder)
{
    long long classVersion = 0;
    NSString* name = GetString(coder, "Group name");
    NSRef<NSMutableArray> counters = UnarchiveArray<CVQCounterContainer>(coder->objectForKey(Str("Counters").get()));
    if (!GetInteger(coder, "ClassVersion", classVersion) || !name || !counters)
        return nullptr;
    NSRef<CVQGroupContainer> group = groupContainerWithName(name);
    group->groupCounters = counters;
    return group;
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

CVQStatisticContainer::TReadResult CVQStatisticContainer::read(const NSURL* url, NSRef<CVQStatisticContainer>& document)
{
    document = nullptr;
    if (!FileExists(url))
        return RR_Missing;
    NSRef<NSObject> tree = NSPropertyListReadFile(url->path().get());
    const NSDictionary* coder = dynamic_cast<const NSDictionary*>(tree.get());
    document = coder ? initWithCoder(coder) : nullptr;
    if (!document) {
        NSLog("Statistic file %s is refused: it is kept and not read", url->path()->utf8().c_str());
        return RR_Refused;
    }
    return RR_Read;
}

NSRef<CVQStatisticContainer> CVQStatisticContainer::createStatisticContainerFromURL(const NSURL* url)
{
    NSRef<CVQStatisticContainer> document;
    read(url, document);
    return document;
}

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
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const NSUInteger at = statisticGroups->indexOfObject(group);
    if (at != NSNotFound)
        static_cast<CVQGroupContainer*>(statisticGroups->objectAtIndex(at))->mergeWithGroup(group);
    else
        statisticGroups->addObject(group);
}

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

bool CVQStatisticContainer::dropToFile(const NSURL* url) const
{
    if (!url)
        return false;
    NSRef<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        encodeWithCoder(archive.get());
    }
    const std::string path = url->path()->utf8();
    std::string error;
    if (!MakeFolder(std::filesystem::path(path).parent_path().string(), error))
        NSLog("Get error while create statistic directory.\n%s", error.c_str());
    if (!NSPropertyListWriteFile(archive.get(), url->path().get(), 0600)) {
        NSLog("Statistic file %s was not written", path.c_str());
        return false;
    }
    return true;
}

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
        sum = copy();
    }
    if (!sum)
        return false;
    sum->mergeWithStatistic(saved.get());
    if (!sum->dropToFile(fileUrl.get()))
        return false;
    reset();
    return true;
}

bool CVQStatisticContainer::dropStatisticToFile()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!fileUrl)
        return false;
    CFileLock fileLock(fileUrl->path()->utf8());
    return dropStatisticToFileLocked();
}

void CVQStatisticContainer::switchToNewStatisticFileUrl(const NSURL* url)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!url || (fileUrl && fileUrl->isEqual(url)))
        return;
    if (fileUrl) {
        CFileLock fileLock(fileUrl->path()->utf8());
        NSRef<CVQStatisticContainer> saved;
        read(fileUrl.get(), saved);
        mergeWithStatistic(saved.get());
        removeFileStatistic(fileUrl.get());
    }
    {
        CFileLock fileLock(url->path()->utf8());
        if (dropToFile(url))
            reset();
    }
    fileUrl = NSRef<NSURL>::retain(const_cast<NSURL*>(url));
}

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

NSRef<CVQXmlDocument> CVQStatisticContainer::allStatisticData()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!fileUrl)
        return nullptr;
    CFileLock fileLock(fileUrl->path()->utf8());
    dropStatisticToFileLocked();
    NSRef<CVQStatisticContainer> saved = createStatisticContainerFromURL(fileUrl.get());
    return saved ? saved->xmlDocument() : nullptr;
}

NSRef<CVQXmlDocument> CVQStatisticContainer::xmlDocument() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    NSRef<CVQXmlElement> root = CVQXmlElement::elementWithName("product");
    root->addAttribute("name", product.get());
    root->addAttribute("version", Str(Format("%i.%li", 1, static_cast<long>(version())).c_str()).get());
    for (const NSRef<NSObject>& group : *statisticGroups)
        root->addChild(static_cast<CVQGroupContainer*>(group.get())->xmlElement().get());
    return CVQXmlDocument::documentWithRootElement(root.get());
}

void CVQStatisticContainer::encodeWithCoder(NSMutableDictionary* coder) const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    SetInteger(coder, "ClassVersion", version());
    coder->setObject(product ? product.get() : NSString::string().get(), Str("applicationId").get());
    coder->setObject(ArchiveArray<CVQGroupContainer>(statisticGroups.get()).get(), Str("coderGroups").get());
}

NSRef<CVQStatisticContainer> CVQStatisticContainer::initWithCoder(const NSDictionary* coder)
{
    long long classVersion = 0;
    NSString* application = GetString(coder, "applicationId");
    if (!GetInteger(coder, "ClassVersion", classVersion) || !application)
        return nullptr;
    if (classVersion > version()) {
        NSLog("Version or appName is wrong %s %li", application->utf8().c_str(), static_cast<long>(classVersion));
        return nullptr;
    }
    NSRef<NSMutableArray> groups = UnarchiveArray<CVQGroupContainer>(coder->objectForKey(Str("coderGroups").get()));
    if (!groups)
        return nullptr;
    NSRef<CVQStatisticContainer> document = NSMake<CVQStatisticContainer>();
    document->product = NSString::stringWithString(application);
    document->statisticGroups = groups;
    return document;
}

NSRef<CVQStatisticContainer> CVQStatisticContainer::copy() const
{
    NSRef<NSMutableDictionary> archive = NSMutableDictionary::dictionary();
    encodeWithCoder(archive.get());
    return initWithCoder(archive.get());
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

void CVQStatisticController::beginCollectStaistic()
{
    if (container)
        return;
    // The file is chosen at the first write: the user defaults are not read while the library loads.
    container = NSMake<CVQStatisticContainer>();
    container->reset();
    observing = NSDistributedNotificationCenter::defaultCenter()->addObserver(
        this, [this](NSNotification*) { dropStatisticNotification(); }, WStr(dropStatEvent).get(), nullptr);
}

namespace {

// The live document with its file: the user default "StatsticFile", else the default file.
CVQStatisticContainer* WithFile(NSRef<CVQStatisticContainer>& container)
{
    if (!container)
        return nullptr;
    if (!container->statisticFileUrl()) {
        NSRef<NSString> path = NSUserDefaults::standardUserDefaults()->stringForKey(WStr(StatsticFile).get());
        NSRef<CVQStatisticContainer> placed =
            path && path->length() ? CVQStatisticContainer::createStatisticContainerWithURL(
                                         NSURL::fileURLWithPath(path.get(), false).get())
                                   : CVQStatisticContainer::createDefaultStatisticContainer();
        placed->mergeWithStatistic(container.get());
        container = placed;
    }
    return container.get();
}

}  // namespace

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

void CVQStatisticController::dropAllApplicationStatistic()
{
    NSDistributedNotificationCenter::defaultCenter()->postNotificationName(WStr(dropStatEvent).get(), nullptr, nullptr,
                                                                           true);
}

void CVQStatisticController::clear()
{
    if (CVQStatisticContainer* live = WithFile(container))
        live->clear();
}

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
    if (!andSaveOld)
        live->clear();
    live->switchToNewStatisticFileUrl(url);
}

NSRef<CVQXmlDocument> CVQStatisticController::allStatisticData()
{
    CVQStatisticContainer* live = WithFile(container);
    return live ? live->allStatisticData() : nullptr;
}

NSRef<CVQXmlDocument> CVQStatisticController::allStatisticDataFromURL(const NSURL* url)
{
    NSRef<CVQStatisticContainer> saved = CVQStatisticContainer::createStatisticContainerFromURL(url);
    return saved ? saved->xmlDocument() : nullptr;
}

void CVQStatisticController::increaseCounterWithName(const NSString* counter, int64_t count, const NSString* group)
{
    if (container)
        container->addNewCounterWithNameCount(counter, static_cast<int32_t>(count), group);
}

void CVQStatisticController::increaseCounterWithNameParameter(const NSString* counter, const NSString* parameter,
                                                              NSObject* value, int64_t count, const NSString* group)
{
    if (container)
        container->addNewCounterWithNameParameter(counter, parameter, typeCodeOf(value), value,
                                                  static_cast<int32_t>(count), group);
}

uint64_t CVQStatisticController::typeCodeOf(const NSObject* value)
{
    if (dynamic_cast<const NSString*>(value))
        return 1;
    if (const NSNumber* number = dynamic_cast<const NSNumber*>(value); number && std::strcmp(number->objCType(), "c") == 0)
        return 0;
    if (dynamic_cast<const NSArray*>(value))
        return 2;
    return ~uint64_t(0);
}

// --- the C interface -----------------------------------------------------------------------------

void IncreaseStatisticCounter(const NSString* group, const NSString* counter, int64_t count)
{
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

NSData* GetStatisticData()
{
    NSRef<CVQXmlDocument> document = CVQStatisticController::instance()->allStatisticData();
    if (!document)
        return nullptr;
    document->setVersion(Str(Format("%i.%i", 1, 0).c_str()).get());
    NSRef<NSData> bytes = document->XMLData();
    const std::string form = "XmlData=" + bytes->base64EncodedString()->utf8();
    return NSData::dataWithBytes(form.data(), form.size()).detach();
}

CVQXmlDocument* GetStatisticXmlFromURL(const NSURL* url)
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

void DropAllApplicationStatistic()
{
    CVQStatisticController::instance()->dropAllApplicationStatistic();
}
