/*
 * Translates between D-Bus values and Apple event descriptors for both the server and the client.
 * DescriptorOfArgument checks an incoming value against a declared parameter and hands the types
 * without special rules to DescriptorOfVariant, which converts by the value's own type.
 * VariantOfDescriptor goes the other way, for results and for the client's arguments. SignatureOf
 * names the announced D-Bus types, and EmptyVariant fills in when a command gives no result. A
 * value that cannot be converted comes back as an empty reference or null.
 */
#include "VariantMapping.h"

#include <climits>

#include "Cocoa/NSURL.h"

using namespace ScriptingCodes;

namespace ScriptingVariants {

// Arguments and results differ for two types. An enumeration argument is "v" because it can be a
// name, a code or an internal value, while a result is the code, "u". A list is taken as "as" and
// returned as "av". The result side has to agree with VariantOfDescriptor and EmptyVariant,
// because the server compares the type strings before it replies.
std::string SignatureOf(ScriptValueType type, bool isResult)
{
    switch (type) {
    case ScriptValueType::None: return "";
    case ScriptValueType::Text:
    case ScriptValueType::File: return "s";
    case ScriptValueType::Integer: return "i";
    case ScriptValueType::Boolean: return "b";
    case ScriptValueType::Enumeration: return isResult ? "u" : "v";
    case ScriptValueType::Record: return "a{sv}";
    case ScriptValueType::List: return isResult ? "av" : "as";
    case ScriptValueType::Any: return "v";
    }
    return "";
}

namespace {
// Keys and values alternate in one flat list: {"a": 1, "b": true} becomes "a", 1, "b", true,
// stored under keyASUserRecordFields. VariantOfDescriptor reads the same layout. One value that
// cannot be converted makes the whole record empty.
NSRef<NSAppleEventDescriptor> RecordOfDictionary(GVariant* value)
{
    auto fields = NSAppleEventDescriptor::listDescriptor();
    GVariantIter iter;
    g_variant_iter_init(&iter, value);
    const char* key = nullptr;
    GVariant* item = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &key, &item)) {
        auto descriptor = DescriptorOfVariant(item);
        g_variant_unref(item);
        if (!descriptor)
            return {};
        // Descriptor lists count from 1, so inserting at numberOfItems() + 1 appends.
        fields->insertDescriptor(NSAppleEventDescriptor::descriptorWithString(key).get(), fields->numberOfItems() + 1);
        fields->insertDescriptor(descriptor.get(), fields->numberOfItems() + 1);
    }
    auto record = NSAppleEventDescriptor::recordDescriptor();
    record->setDescriptor(fields.get(), keyASUserRecordFields);
    return record;
}

// Widens an integer of any D-Bus width to long long; callers check the 32-bit range themselves.
// Doubles, strings and booleans are refused, and *out is then left alone.
bool IntegerOf(GVariant* value, long long* out)
{
    const GVariantType* type = g_variant_get_type(value);
    if (g_variant_type_equal(type, G_VARIANT_TYPE_INT32))
        *out = g_variant_get_int32(value);
    else if (g_variant_type_equal(type, G_VARIANT_TYPE_INT16))
        *out = g_variant_get_int16(value);
    else if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT16))
        *out = g_variant_get_uint16(value);
    else if (g_variant_type_equal(type, G_VARIANT_TYPE_BYTE))
        *out = g_variant_get_byte(value);
    else if (g_variant_type_equal(type, G_VARIANT_TYPE_INT64))
        *out = g_variant_get_int64(value);
    else if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT32))
        *out = g_variant_get_uint32(value);
    else if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT64)) {
        const guint64 big = g_variant_get_uint64(value);
        // Larger values would not fit into long long, so they are refused before the cast.
        if (big > guint64(LLONG_MAX))
            return false;
        *out = static_cast<long long>(big);
    } else
        return false;
    return true;
}
}  // namespace

NSRef<NSAppleEventDescriptor> DescriptorOfVariant(GVariant* value)
{
    const GVariantType* type = g_variant_get_type(value);
    // Variant layers are peeled off by recursion, however many there are.
    if (g_variant_type_equal(type, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(value);
        auto descriptor = DescriptorOfVariant(inner);
        g_variant_unref(inner);
        return descriptor;
    }
    if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING))
        return NSAppleEventDescriptor::descriptorWithString(g_variant_get_string(value, nullptr));
    if (g_variant_type_equal(type, G_VARIANT_TYPE_BOOLEAN))
        return NSAppleEventDescriptor::descriptorWithBoolean(g_variant_get_boolean(value));
    // Has to come before IntegerOf, which would also accept this type and make a plain number of
    // it. Enumeration codes travel as "u", so a code sent by VariantOfDescriptor comes back as an
    // enumeration here.
    if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT32))
        return NSAppleEventDescriptor::descriptorWithEnumCode(g_variant_get_uint32(value));
    long long integer = 0;
    // An integer outside 32 bits, such as 3000000000 sent as "x", gives an empty reference instead
    // of a truncated number.
    if (IntegerOf(value, &integer))
        return integer >= INT32_MIN && integer <= INT32_MAX ? NSAppleEventDescriptor::descriptorWithInt32(int32_t(integer))
                                                            : NSRef<NSAppleEventDescriptor>();
    // "a{sv}" is itself an array type, so it has to be tested before the general array branch.
    if (g_variant_type_equal(type, G_VARIANT_TYPE_VARDICT))
        return RecordOfDictionary(value);
    if (g_variant_type_is_array(type)) {
        auto list = NSAppleEventDescriptor::listDescriptor();
        const gsize count = g_variant_n_children(value);
        for (gsize i = 0; i < count; ++i) {
            GVariant* item = g_variant_get_child_value(value, i);
            auto descriptor = DescriptorOfVariant(item);
            g_variant_unref(item);
            // One item without a descriptor fails the whole list, so a caller never gets a
            // silently shortened one.
            if (!descriptor)
                return {};
            list->insertDescriptor(descriptor.get(), list->numberOfItems() + 1);
        }
        return list;
    }
    return {};
}

// Takes off one variant layer, then accepts only what the declared type allows. On refusal it
// returns an empty reference and, when reason is not null, names the parameter there.
NSRef<NSAppleEventDescriptor> DescriptorOfArgument(GVariant* value, const ScriptParameterDefinition& parameter,
                                                   std::string* reason)
{
    // Both branches yield a reference of their own, which the single unref at the end balances.
    // The type pointer below belongs to plain and must not be used after that.
    GVariant* plain = g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT) ? g_variant_get_variant(value)
                                                                           : g_variant_ref(value);
    const GVariantType* type = g_variant_get_type(plain);
    NSRef<NSAppleEventDescriptor> descriptor;
    long long integer = 0;
    switch (parameter.type) {
    case ScriptValueType::None: break;
    case ScriptValueType::Text:
        if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING))
            descriptor = DescriptorOfVariant(plain);
        break;
    case ScriptValueType::File:
        if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING)) {
            const char* path = g_variant_get_string(plain, nullptr);
            // Only absolute paths are taken: "/tmp/a" passes, "a" and the empty string are
            // refused.
            if (path[0] == '/')
                descriptor = NSAppleEventDescriptor::descriptorWithFileURL(NSURL::fileURLWithPath(NSStr(path).get()).get());
        }
        break;
    case ScriptValueType::Integer:
        // Calls IntegerOf directly because DescriptorOfVariant would turn a "u" value into an
        // enumeration; here 7 sent as "u" is simply the integer 7.
        if (IntegerOf(plain, &integer) && integer >= INT32_MIN && integer <= INT32_MAX)
            descriptor = NSAppleEventDescriptor::descriptorWithInt32(int32_t(integer));
        break;
    case ScriptValueType::Boolean:
        if (g_variant_type_equal(type, G_VARIANT_TYPE_BOOLEAN))
            descriptor = DescriptorOfVariant(plain);
        break;
    // A string is looked up by name, a "u" value by code and then by internal value, other
    // integers by internal value only. A parameter without enumerators refuses whatever is sent.
    case ScriptValueType::Enumeration:
        if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING)) {
            const std::string name = g_variant_get_string(plain, nullptr);
            for (const ScriptEnumerator& enumerator : parameter.enumerators)
                if (enumerator.name == name) {
                    descriptor = NSAppleEventDescriptor::descriptorWithEnumCode(enumerator.code);
                    break;
                }
        } else if (g_variant_type_equal(type, G_VARIANT_TYPE_UINT32) && !parameter.enumerators.empty()) {
            // An enumerated value as the bus hands it out: its code; else an internal value.
            const guint32 number = g_variant_get_uint32(plain);
            // Codes are tried for all enumerators before any internal value. With one enumerator
            // of code 100 and value 0 and another of code 101 and value 100, a "u" 100 picks the
            // first, while an "i" 100 picks the second.
            for (const ScriptEnumerator& enumerator : parameter.enumerators)
                if (enumerator.code == number)
                    descriptor = NSAppleEventDescriptor::descriptorWithEnumCode(enumerator.code);
            for (const ScriptEnumerator& enumerator : parameter.enumerators)
                if (!descriptor && enumerator.value == number)
                    descriptor = NSAppleEventDescriptor::descriptorWithEnumCode(enumerator.code);
        } else if (IntegerOf(plain, &integer)) {
            for (const ScriptEnumerator& enumerator : parameter.enumerators)
                if (enumerator.value == integer) {
                    descriptor = NSAppleEventDescriptor::descriptorWithEnumCode(enumerator.code);
                    break;
                }
        }
        break;
    case ScriptValueType::Record:
        if (g_variant_type_equal(type, G_VARIANT_TYPE_VARDICT))
            descriptor = DescriptorOfVariant(plain);
        break;
    case ScriptValueType::List:
        // The dictionary is an array too and would become a record, so it is excluded here.
        if (g_variant_type_is_array(type) && !g_variant_type_equal(type, G_VARIANT_TYPE_VARDICT))
            descriptor = DescriptorOfVariant(plain);
        break;
    case ScriptValueType::Any: descriptor = DescriptorOfVariant(plain); break;
    }
    g_variant_unref(plain);
    if (!descriptor && reason)
        *reason = "bad value for parameter \"" + parameter.cocoaKey + "\"";
    return descriptor;
}

// Returns a floating value, or null when the descriptor is null or has no bus form. The caller has
// to pass it to something that takes it over, such as a tuple or a builder, or sink and drop it.
GVariant* VariantOfDescriptor(const NSAppleEventDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    switch (descriptor->descriptorType()) {
    case typeUnicodeText:
    case typeUTF8Text: return g_variant_new_string(descriptor->utf8Value().c_str());
    case typeSInt16:
    case typeUInt16:
    case typeSInt32:
    case typeUInt32:
    case typeSInt64:
    case typeUInt64: return g_variant_new_int32(descriptor->int32Value());
    case typeBoolean:
    case typeTrue:
    case typeFalse: return g_variant_new_boolean(descriptor->booleanValue());
    case typeEnumerated:
    case typeType: return g_variant_new_uint32(descriptor->enumCodeValue());
    case typeFileURL: {
        // The descriptor holds the URL as text; the bus gets its path, the form
        // DescriptorOfArgument takes for a File. Text that does not parse as a URL gives null.
        const auto& bytes = descriptor->bytes();
        auto url = NSURL::URLWithString(NSStr(std::string(bytes.begin(), bytes.end())).get());
        auto path = url ? url->path() : NSRef<NSString>();
        return path ? g_variant_new_string(path->UTF8String()) : nullptr;
    }
    case typeAEList: {
        GVariantBuilder builder;
        // The element type is fixed up front, so an empty list still ends as a valid "av". An item
        // without a bus value is left out.
        g_variant_builder_init(&builder, G_VARIANT_TYPE("av"));
        for (NSInteger i = 1; i <= descriptor->numberOfItems(); ++i)
            if (GVariant* item = VariantOfDescriptor(descriptor->descriptorAtIndex(i)))
                g_variant_builder_add(&builder, "v", item);
        return g_variant_builder_end(&builder);
    }
    case typeAERecord: {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
        if (const NSAppleEventDescriptor* fields = descriptor->descriptorForKeyword(keyASUserRecordFields))
            for (NSInteger i = 1; i + 1 <= fields->numberOfItems(); i += 2) {
                const NSAppleEventDescriptor* key = fields->descriptorAtIndex(i);
                if (key->descriptorType() != typeUnicodeText && key->descriptorType() != typeUTF8Text)
                    continue;
                if (GVariant* item = VariantOfDescriptor(fields->descriptorAtIndex(i + 1)))
                    g_variant_builder_add(&builder, "{sv}", key->utf8Value().c_str(), item);
            }
        return g_variant_builder_end(&builder);
    }
    default: return nullptr;
    }
}

// The types equal SignatureOf(type, true), which lets the server send these in place of a missing
// result. None has no value and gives null. As with VariantOfDescriptor, the value is floating.
GVariant* EmptyVariant(ScriptValueType type)
{
    switch (type) {
    case ScriptValueType::Text:
    case ScriptValueType::File: return g_variant_new_string("");
    case ScriptValueType::Integer: return g_variant_new_int32(0);
    case ScriptValueType::Boolean: return g_variant_new_boolean(FALSE);
    case ScriptValueType::Enumeration: return g_variant_new_uint32(0);
    // An array without children cannot tell its element type, so it is passed explicitly here and
    // for the list.
    case ScriptValueType::Record: return g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0);
    case ScriptValueType::List: return g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0);
    case ScriptValueType::Any: return g_variant_new_variant(g_variant_new_string(""));
    case ScriptValueType::None: return nullptr;
    }
    return nullptr;
}

}  // namespace ScriptingVariants
