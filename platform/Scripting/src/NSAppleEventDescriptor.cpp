#include "Scripting/NSAppleEventDescriptor.h"

#include <cstring>

#include "PObj/Base.h"

using namespace ScriptingCodes;

FourCharCode ScriptingFourCharCode(std::string_view text)
{
    if (text.size() != 4)
        POBJ_INTERNAL_ERROR();
    FourCharCode code = 0;
    for (char c : text)
        code = (code << 8) | uint8_t(c);
    return code;
}

std::string ScriptingFourCharText(FourCharCode code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

NS_IMPLEMENT_CLASS(NSAppleEventDescriptor, NSObject)

namespace {
template <class T>
std::vector<uint8_t> BytesOf(T value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

template <class T>
T ValueOf(const std::vector<uint8_t>& bytes)
{
    T value{};
    if (bytes.size() == sizeof(T))
        std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}
}  // namespace

NSAppleEventDescriptor::NSAppleEventDescriptor(DescType type, std::vector<uint8_t> bytes) : type(type), data(std::move(bytes))
{
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::nullDescriptor()
{
    return NSMake<NSAppleEventDescriptor>();
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithString(const NSString* text)
{
    return text ? descriptorWithString(text->utf8()) : NSRef<NSAppleEventDescriptor>();
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithString(std::string_view utf8)
{
    return NSMake<NSAppleEventDescriptor>(typeUnicodeText, std::vector<uint8_t>(utf8.begin(), utf8.end()));
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithInt32(int32_t value)
{
    return NSMake<NSAppleEventDescriptor>(typeSInt32, BytesOf(value));
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithBoolean(bool value)
{
    return NSMake<NSAppleEventDescriptor>(typeBoolean, std::vector<uint8_t>{uint8_t(value ? 1 : 0)});
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithEnumCode(FourCharCode code)
{
    return NSMake<NSAppleEventDescriptor>(typeEnumerated, BytesOf(code));
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithTypeCode(FourCharCode code)
{
    return NSMake<NSAppleEventDescriptor>(typeType, BytesOf(code));
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithDescriptorType(DescType type, const void* bytes,
                                                                                 size_t length)
{
    const auto* first = static_cast<const uint8_t*>(bytes);
    return NSMake<NSAppleEventDescriptor>(type, first ? std::vector<uint8_t>(first, first + length) : std::vector<uint8_t>());
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::descriptorWithFileURL(const NSURL* url)
{
    if (!url || !url->absoluteString())
        return {};
    return descriptorWithDescriptorType(typeFileURL, url->absoluteString()->UTF8String(),
                                        std::strlen(url->absoluteString()->UTF8String()));
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::listDescriptor()
{
    return NSMake<NSAppleEventDescriptor>(typeAEList, std::vector<uint8_t>());
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::recordDescriptor()
{
    return NSMake<NSAppleEventDescriptor>(typeAERecord, std::vector<uint8_t>());
}

NSRef<NSAppleEventDescriptor> NSAppleEventDescriptor::appleEventWithEventClass(AEEventClass eventClass, AEEventID eventID,
                                                                             const NSAppleEventDescriptor* target,
                                                                             int16_t returnID, int32_t transactionID)
{
    auto event = NSMake<NSAppleEventDescriptor>(typeAppleEvent, std::vector<uint8_t>());
    event->eventClassCode = eventClass;
    event->eventIDCode = eventID;
    event->returnIdentifier = returnID;
    event->transactionIdentifier = transactionID;
    event->target = NSRef<NSAppleEventDescriptor>::retain(const_cast<NSAppleEventDescriptor*>(target));
    return event;
}

NSRef<NSData> NSAppleEventDescriptor::dataValue() const
{
    return NSData::dataWithBytes(data.data(), data.size());
}

int32_t NSAppleEventDescriptor::int32Value() const
{
    switch (type) {
    case typeSInt16: return ValueOf<int16_t>(data);
    case typeUInt16: return ValueOf<uint16_t>(data);
    case typeSInt32: return ValueOf<int32_t>(data);
    case typeUInt32: return int32_t(ValueOf<uint32_t>(data));
    case typeSInt64: return int32_t(ValueOf<int64_t>(data));
    case typeUInt64: return int32_t(ValueOf<uint64_t>(data));
    case typeTrue: return 1;
    case typeFalse: return 0;
    case typeBoolean: return data.size() == 1 && data[0] != 0 ? 1 : 0;
    case typeUnicodeText:
    case typeUTF8Text: {
        const std::string text = utf8Value();
        char* end = nullptr;
        const long long value = std::strtoll(text.c_str(), &end, 10);
        return !text.empty() && end && *end == '\0' ? int32_t(value) : 0;
    }
    default: return 0;
    }
}

bool NSAppleEventDescriptor::booleanValue() const
{
    return int32Value() != 0 && type != typeUnicodeText && type != typeUTF8Text;
}

FourCharCode NSAppleEventDescriptor::enumCodeValue() const
{
    return data.size() == 4 ? ValueOf<FourCharCode>(data) : 0;
}

NSRef<NSString> NSAppleEventDescriptor::stringValue() const
{
    if (type != typeUnicodeText && type != typeUTF8Text)
        return {};
    return NSStr(utf8Value());
}

std::string NSAppleEventDescriptor::utf8Value() const
{
    if (type != typeUnicodeText && type != typeUTF8Text)
        return {};
    return std::string(data.begin(), data.end());
}

NSInteger NSAppleEventDescriptor::numberOfItems() const
{
    return type == typeAEList || type == typeAERecord || type == typeAppleEvent ? NSInteger(items.size()) : 0;
}

void NSAppleEventDescriptor::insertDescriptor(NSAppleEventDescriptor* descriptor, NSInteger index)
{
    if (!descriptor)
        return;
    if (type != typeAEList) {
        if (!items.empty() || !data.empty())
            POBJ_INTERNAL_ERROR();
        type = typeAEList;
    }
    auto ref = NSRef<NSAppleEventDescriptor>::retain(descriptor);
    if (index < 1 || index > NSInteger(items.size()))
        items.emplace_back(0, ref);
    else
        items.insert(items.begin() + (index - 1), {0, ref});
}

NSAppleEventDescriptor* NSAppleEventDescriptor::descriptorAtIndex(NSInteger index) const
{
    if (index < 1 || index > NSInteger(items.size()))
        return nullptr;
    return items[size_t(index - 1)].second.get();
}

void NSAppleEventDescriptor::removeDescriptorAtIndex(NSInteger index)
{
    if (index >= 1 && index <= NSInteger(items.size()))
        items.erase(items.begin() + (index - 1));
}

void NSAppleEventDescriptor::setDescriptor(NSAppleEventDescriptor* descriptor, AEKeyword keyword)
{
    if (type != typeAERecord && type != typeAppleEvent)
        POBJ_INTERNAL_ERROR();
    if (!descriptor) {
        removeDescriptorWithKeyword(keyword);
        return;
    }
    auto ref = NSRef<NSAppleEventDescriptor>::retain(descriptor);
    for (auto& field : items)
        if (field.first == keyword) {
            field.second = ref;
            return;
        }
    items.emplace_back(keyword, ref);
}

NSAppleEventDescriptor* NSAppleEventDescriptor::descriptorForKeyword(AEKeyword keyword) const
{
    if (type != typeAERecord && type != typeAppleEvent)
        return nullptr;
    for (const auto& field : items)
        if (field.first == keyword)
            return field.second.get();
    return nullptr;
}

void NSAppleEventDescriptor::removeDescriptorWithKeyword(AEKeyword keyword)
{
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it->first == keyword) {
            items.erase(it);
            return;
        }
}

AEKeyword NSAppleEventDescriptor::keywordForDescriptorAtIndex(NSInteger index) const
{
    if (type == typeAEList || index < 1 || index > NSInteger(items.size()))
        return 0;
    return items[size_t(index - 1)].first;
}

bool NSAppleEventDescriptor::isEqual(const NSObject* other) const
{
    const auto* that = dynamic_cast<const NSAppleEventDescriptor*>(other);
    if (!that)
        return false;
    if (that == this)
        return true;
    if (type != that->type || data != that->data || items.size() != that->items.size() ||
        eventClassCode != that->eventClassCode || eventIDCode != that->eventIDCode)
        return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].first != that->items[i].first || !items[i].second->isEqual(that->items[i].second.get()))
            return false;
    return true;
}

NSRef<NSString> NSAppleEventDescriptor::description() const
{
    std::string text = "'" + ScriptingFourCharText(type) + "'";
    if (type == typeUnicodeText || type == typeUTF8Text)
        text += "(\"" + utf8Value() + "\")";
    else if (type == typeEnumerated || type == typeType)
        text += "('" + ScriptingFourCharText(enumCodeValue()) + "')";
    else if (type == typeAEList || type == typeAERecord || type == typeAppleEvent) {
        text += "{";
        for (size_t i = 0; i < items.size(); ++i) {
            if (i)
                text += ", ";
            if (type != typeAEList)
                text += "'" + ScriptingFourCharText(items[i].first) + "':";
            text += items[i].second->description()->utf8();
        }
        text += "}";
    } else if (!data.empty() && type != typeFileURL)
        text += "(" + std::to_string(int32Value()) + ")";
    else if (type == typeFileURL)
        text += "(" + std::string(data.begin(), data.end()) + ")";
    return NSStr(text);
}
