// The user's languages from the environment, and the main bundle's localisations.
#include <cstdlib>
#include <string>
#include <vector>

#include "Cocoa/NSLocale.h"

// Builds the list of preferred languages from the environment: the entries of LANGUAGE come first,
// then the one locale that LC_ALL, LC_MESSAGES or LANG yields. Each value is reduced to a
// lower-case tag, so a language spelt in two ways is kept once, at its first place. Nothing is
// cached; the variables are read anew on every call.
NS_IMPLEMENT_CLASS(NSLocale, NSObject)

namespace {

// "de_DE.UTF-8@euro" -> "de-de"; empty for "C", "POSIX" and empty values.
std::string TagOfLocale(std::string value)
{
    const size_t cut = value.find_first_of(".@");
    if (cut != std::string::npos)
        value.erase(cut);
    if (value.empty() || value == "C" || value == "POSIX")
        return std::string();
    for (char& c : value) {
        if (c == '_')
            c = '-';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return value;
}

const char* Variable(const char* name)
{
    const char* value = getenv(name);
    // Empty counts as unset, so an empty LC_ALL still lets LC_MESSAGES or LANG decide.
    return value && *value ? value : nullptr;
}

}  // namespace

NSRef<NSArray> NSLocale::preferredLanguages()
{
    std::vector<std::string> tags;
    auto add = [&tags](const std::string& value) {
        std::string tag = TagOfLocale(value);
        if (tag.empty())
            return;
        for (const std::string& known : tags)
            if (known == tag)
                return;
        tags.push_back(tag);
    };
    if (const char* list = Variable("LANGUAGE")) {
        std::string entries(list);
        size_t start = 0;
        // "de_DE:en" has 8 characters: the colon at 5 gives "de_DE", then start 6 gives "en" and
        // start 9 ends the loop.
        while (start <= entries.size()) {
            size_t colon = entries.find(':', start);
            if (colon == std::string::npos)
                colon = entries.size();
            add(entries.substr(start, colon - start));
            start = colon + 1;
        }
    }
    const char* messages = Variable("LC_ALL");
    if (!messages)
        messages = Variable("LC_MESSAGES");
    if (!messages)
        messages = Variable("LANG");
    if (messages)
        add(messages);

    NSRef<NSMutableArray> result = NSMutableArray::array();
    for (const std::string& tag : tags)
        result->addObject(NSStr(tag));
    return result;
}
