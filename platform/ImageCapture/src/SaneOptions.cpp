/*
 * Finds SANE options by name and carries their values between SANE's words or strings and doubles
 * or std::string. The setters look the option up, check its descriptor, fit or test the value
 * against the constraint and only then hand it to the backend. Nothing is cached: each call asks
 * the open handle again, so the calls belong on the thread that owns the handle. SetFromText
 * chooses SetNumber or SetString by the option's type.
 */
#include "SaneOptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace ImageCaptureImpl {

namespace {

// Option 0 is SANE's option count and -1 is FindOption's "not found"; both give null here, so
// callers have one pointer to test.
const SANE_Option_Descriptor* descriptor(SANE_Handle handle, int option)
{
    return option > 0 ? sane_get_option_descriptor(handle, option) : nullptr;
}

// Arrays of numbers, such as a gamma table, fail the size test: reading one into a single
// SANE_Word would write past it.
bool isWord(const SANE_Option_Descriptor* d)
{
    return (d->type == SANE_TYPE_BOOL || d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) &&
           d->size == SANE_Int(sizeof(SANE_Word));
}

double fromWord(const SANE_Option_Descriptor* d, SANE_Word w)
{
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

SANE_Word toWord(const SANE_Option_Descriptor* d, double v)
{
    // Fixed values are 16.16, so 2.5 becomes 163840. Whole numbers are rounded: 299.6 becomes 300.
    if (d->type == SANE_TYPE_FIXED)
        return SANE_FIX(v);
    return SANE_Word(std::lround(v));
}

bool settable(const SANE_Option_Descriptor* d)
{
    return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

}  // namespace

int FindOption(SANE_Handle handle, const char* name)
{
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    // The count includes option 0, so the last index is count - 1. Inactive options are passed
    // over, and setting one option can switch others on or off, so an index is looked up again
    // after such a change.
    for (int i = 1; i < count; i++) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap))
            return i;
    }
    return -1;
}

std::vector<std::string> OptionStrings(SANE_Handle handle, int option)
{
    std::vector<std::string> strings;
    const SANE_Option_Descriptor* d = descriptor(handle, option);
    if (d && d->type == SANE_TYPE_STRING && d->constraint_type == SANE_CONSTRAINT_STRING_LIST)
        for (const SANE_String_Const* s = d->constraint.string_list; s && *s; s++)
            strings.emplace_back(*s);
    return strings;
}

bool OptionRange(SANE_Handle handle, int option, double& min, double& max)
{
    const SANE_Option_Descriptor* d = descriptor(handle, option);
    if (!d || !isWord(d) || d->constraint_type != SANE_CONSTRAINT_RANGE || !d->constraint.range)
        return false;
    min = fromWord(d, d->constraint.range->min);
    max = fromWord(d, d->constraint.range->max);
    return true;
}

std::vector<double> OptionWords(SANE_Handle handle, int option)
{
    std::vector<double> words;
    const SANE_Option_Descriptor* d = descriptor(handle, option);
    // Element 0 of a SANE word list holds the number of values that follow it.
    if (d && isWord(d) && d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list)
        for (SANE_Int i = 1; i <= d->constraint.word_list[0]; i++)
            words.push_back(fromWord(d, d->constraint.word_list[i]));
    return words;
}

bool GetNumber(SANE_Handle handle, int option, double& value)
{
    const SANE_Option_Descriptor* d = descriptor(handle, option);
    SANE_Word w = 0;
    if (!d || !isWord(d) || sane_control_option(handle, option, SANE_ACTION_GET_VALUE, &w, nullptr) != SANE_STATUS_GOOD)
        return false;
    value = fromWord(d, w);
    return true;
}

bool SetNumber(SANE_Handle handle, const char* name, double value)
{
    const int option = FindOption(handle, name);
    const SANE_Option_Descriptor* d = descriptor(handle, option);
    if (!settable(d) || !isWord(d) || !std::isfinite(value))
        return false;
    if (d->type == SANE_TYPE_BOOL)
        value = value != 0 ? 1 : 0;
    double min = 0, max = 0;
    if (OptionRange(handle, option, min, max)) {
        value = std::min(std::max(value, min), max);
        // On the device's steps from the minimum.
        const double quant = d->type == SANE_TYPE_FIXED ? SANE_UNFIX(d->constraint.range->quant) : d->constraint.range->quant;
        // Snapping can step past the maximum: in a range of 0 to 100 with steps of 40, 100 snaps
        // to 120 and is capped at 100 again.
        if (quant > 0)
            value = std::min(min + std::round((value - min) / quant) * quant, max);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const std::vector<double> words = OptionWords(handle, option);
        if (words.empty())
            return false;
        double nearest = words.front();
        // The strict comparison keeps the earlier of two equally near words: from {100, 200}, 150
        // takes 100.
        for (double w : words)
            if (std::fabs(w - value) < std::fabs(nearest - value))
                nearest = w;
        value = nearest;
    }
    SANE_Word w = toWord(d, value);
    return sane_control_option(handle, option, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
}

bool SetString(SANE_Handle handle, const char* name, const std::string& value)
{
    const int option = FindOption(handle, name);
    const SANE_Option_Descriptor* d = descriptor(handle, option);
    // The option's size counts the terminating null, so a size of 5 takes four characters at most.
    if (!settable(d) || d->type != SANE_TYPE_STRING || d->size <= 0 || value.size() >= size_t(d->size))
        return false;
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        bool listed = false;
        for (const std::string& s : OptionStrings(handle, option))
            listed = listed || s == value;
        if (!listed)
            return false;
    }
    // The backend may use the option's full size, so the buffer has that size and not just the
    // text's.
    std::vector<char> buffer(size_t(d->size), '\0');
    std::memcpy(buffer.data(), value.data(), value.size());
    return sane_control_option(handle, option, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
}

bool SetFromText(SANE_Handle handle, const char* name, const std::string& value)
{
    const SANE_Option_Descriptor* d = descriptor(handle, FindOption(handle, name));
    if (!d)
        return false;
    switch (d->type) {
    case SANE_TYPE_BOOL:
        return SetNumber(handle, name, value == "yes" || value == "true" || value == "1" ? 1 : 0);
    case SANE_TYPE_INT:
    case SANE_TYPE_FIXED: {
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        // The whole text must be a number: "300dpi" stops at the "d" and is refused. "inf" gets
        // through strtod, but SetNumber turns it away.
        return end && *end == '\0' && !value.empty() && SetNumber(handle, name, number);
    }
    case SANE_TYPE_STRING: return SetString(handle, name, value);
    default: return false;
    }
}

}  // namespace ImageCaptureImpl
