// Bundles: resources, localisations and string tables.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Cocoa/NSBundle.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSLocale.h"

// Finds resources in a bundle folder, choosing among localised variants, and looks up translated
// texts in strings files. A lookup goes from localizedStringForKey() to table(), which finds the
// file through findResource(), parses it once and caches the result. Bundles opened by path are
// shared through a registry and never freed; the main bundle is kept apart from it and can be
// pointed at another folder. Each bundle's mutex guards its folder, identifier and tables. It is
// not recursive, so methods release it before calling others that lock it.
NS_IMPLEMENT_CLASS(NSBundle, NSObject)

namespace fs = std::filesystem;

namespace {

struct BundleRegistry {
    std::mutex mutex;
    std::map<std::string, NSBundle*> byPath;  // the bundles live as long as the process
};

BundleRegistry& Registry()
{
    static BundleRegistry* registry = new BundleRegistry;
    return *registry;
}

std::string ProgramFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // Falls back to the current directory when the link cannot be read.
    return error ? fs::current_path(error).string() : program.parent_path().string();
}

std::string Utf8(const NSString* text)
{
    return text ? text->utf8() : std::string();
}

// A relative name that stays inside its folder.
bool IsPlainRelative(const std::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    // Whole path components are compared, so "a..b" passes while "a/../b" is refused.
    for (const fs::path& part : fs::path(name))
        if (part == "..")
            return false;
    return true;
}

// The folder names a localisation of the language tag may have: "de-de" gives "de-de", "de-DE",
// "de_DE" and "de".
std::vector<std::string> LocalizationFolders(const std::string& tag)
{
    std::vector<std::string> names{tag};
    const size_t dash = tag.find_first_of("-_");
    if (dash != std::string::npos) {
        std::string region = tag.substr(dash + 1);
        for (char& c : region)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        // Only the part after the first separator is put in upper case. A tag without a separator,
        // such as "en", yields just itself.
        const std::string language = tag.substr(0, dash);
        names.push_back(language + "-" + region);
        names.push_back(language + "_" + region);
        names.push_back(language);
    }
    return names;
}

// --- strings files ---

std::u16string DecodeText(const std::vector<uint8_t>& bytes)
{
    // A byte order mark selects UTF-16: FF FE 41 00 and FE FF 00 41 both read as "A". An odd byte
    // at the end is dropped. Without such a mark the bytes go to NSStr() below, less a UTF-8 mark
    // of three bytes.
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        const bool little = bytes[0] == 0xFF;
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]);
        return text;
    }
    size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return NSStr(std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start))
        ->characters();
}

// Reads tokens from the text of a strings file, with pos as the next unread unit. The methods skip
// white space and comments before they look. A failed accept() stays at the unexpected character,
// so the caller can try something else or call recover().
class StringsScanner {
public:
    explicit StringsScanner(std::u16string text) : text(std::move(text)) {}

    // Skips white space and comments; false at the end.
    bool skip()
    {
        while (pos < text.size()) {
            const char16_t c = text[pos];
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++pos;
            } else if (text.compare(pos, 2, u"/*") == 0) {
                const size_t end = text.find(u"*/", pos + 2);
                // An unterminated comment takes up the rest of the text.
                pos = end == std::u16string::npos ? text.size() : end + 2;
            } else if (text.compare(pos, 2, u"//") == 0) {
                const size_t end = text.find(u'\n', pos);
                pos = end == std::u16string::npos ? text.size() : end + 1;
            } else {
                return true;
            }
        }
        return false;
    }
    bool accept(char16_t c)
    {
        if (skip() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // A quoted string with escapes, or a bare word; false when there is neither.
    bool token(std::u16string& out)
    {
        out.clear();
        if (!skip())
            return false;
        if (text[pos] != u'"') {
            // Units above 127 count as word characters. They are replaced by 0 for isalnum(),
            // which is only defined for unsigned char values and EOF.
            while (pos < text.size() && (isalnum(text[pos] < 128 ? text[pos] : 0) || text[pos] == u'_' ||
                                         text[pos] == u'.' || text[pos] == u'-' || text[pos] > 127))
                out += text[pos++];
            // Nothing is consumed when the first character fits no word, for example '='. The
            // caller must then move on by itself, or it would meet the same character for ever.
            return !out.empty();
        }
        for (++pos; pos < text.size(); ++pos) {
            char16_t c = text[pos];
            if (c == u'"') {
                ++pos;
                return true;
            }
            // A backslash as the very last character has nothing to escape and is taken literally;
            // the string then fails as unterminated.
            if (c == u'\\' && pos + 1 < text.size()) {
                c = text[++pos];
                switch (c) {
                case u'n': out += u'\n'; break;
                case u't': out += u'\t'; break;
                case u'r': out += u'\r'; break;
                case u'U':
                case u'u': {
                    unsigned value = 0;
                    int digits = 0;
                    // Takes at most four hex digits and stops early at any other character.
                    // "\U0041" yields 0x41, the letter A.
                    while (digits < 4 && pos + 1 < text.size() && isxdigit(text[pos + 1] < 128 ? text[pos + 1] : 0)) {
                        const char16_t h = text[++pos];
                        // Setting bit 0x20 turns an upper-case letter into lower case, so 'F' and
                        // 'f' both give 15.
                        value = value * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                        ++digits;
                    }
                    out += static_cast<char16_t>(value);
                    break;
                }
                // Any other escaped character stands for itself, which covers the quote and the
                // backslash.
                default: out += c;
                }
            } else {
                out += c;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    // Moves past the next ';' after a malformed entry.
    void recover()
    {
        const size_t end = text.find(u';', pos);
        pos = end == std::u16string::npos ? text.size() : end + 1;
    }
    bool atEnd() { return !skip(); }

private:
    std::u16string text;
    size_t pos = 0;
};

}  // namespace

std::map<std::u16string, std::u16string> NSReadStringsFile(const std::string& path)
{
    std::map<std::u16string, std::u16string> table;
    std::ifstream in(path, std::ios::binary);
    // An unreadable file gives an empty table, the same result as a file without entries.
    if (!in)
        return table;
    StringsScanner scanner(
        DecodeText(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())));
    std::u16string key, value;
    while (!scanner.atEnd()) {
        if (!scanner.token(key)) {
            // Guarantees progress, because a failed token() may have consumed nothing. One
            // malformed entry costs only the text up to the next ';', and the entries read before
            // it are kept.
            scanner.recover();
            continue;
        }
        // A key followed directly by ';' is its own text: "Save"; maps Save to Save.
        if (scanner.accept(u';')) {
            table[key] = key;
            continue;
        }
        if (!scanner.accept(u'=') || !scanner.token(value) || !scanner.accept(u';')) {
            scanner.recover();
            continue;
        }
        // When a key occurs twice, the later entry wins.
        table[key] = value;
    }
    return table;
}

// --- NSBundle ------------------------------------------------------------------------------------

NSBundle::NSBundle(std::string path)
{
    reset(std::move(path));
}

void NSBundle::reset(std::string path)
{
    // Takes no lock: on a bundle that others can already reach, the caller must hold its mutex, as
    // setMainBundlePath() does. The cached tables go too, since they belong to the old folder.
    folder = std::move(path);
    tables.clear();
    identifier.clear();
    NSRef<NSDictionary> info = NSDictionary::dictionaryWithContentsOfFile(NSStr(folder + "/Info.plist"));
    // A missing property list, or an identifier that is not a string, leaves the identifier empty.
    // The main bundle then gets a default from its callers.
    if (info)
        if (auto* name = dynamic_cast<NSString*>(info->objectForKey(NSStr("CFBundleIdentifier"))))
            identifier = name->utf8();
}

NSBundle* NSBundle::mainBundle()
{
    static NSBundle* bundle = [] {
        auto* made = new NSBundle(ProgramFolder());  // lives as long as the process
        // Keeps the main bundle's identifier non-empty, which bundleWithIdentifier() relies on
        // when it calls a method on the result of bundleIdentifier().
        if (made->identifier.empty())
            made->identifier = COCOA_APP_DOMAIN_PREFIX ".Pelmark";
        return made;
    }();
    return bundle;
}

void NSBundle::setMainBundlePath(const NSString* path)
{
    NSBundle* bundle = mainBundle();
    std::lock_guard<std::mutex> lock(bundle->mutex);
    // The object stays the same and only its contents change, so pointers from mainBundle() remain
    // valid. A null path goes back to the program's folder.
    bundle->reset(path ? path->utf8() : ProgramFolder());
    if (bundle->identifier.empty())
        bundle->identifier = COCOA_APP_DOMAIN_PREFIX ".Pelmark";
}

NSBundle* NSBundle::bundleWithPath(const NSString* path)
{
    std::error_code error;
    if (!path || !fs::is_directory(path->utf8(), error))
        return nullptr;
    // The absolute, normalised path is the registry key, so "/a/b/../c" and "/a/c" give the same
    // bundle.
    const std::string folder = fs::absolute(path->utf8(), error).lexically_normal().string();
    BundleRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // A new key starts with a null pointer in the map, and the reference lets the line below fill
    // that slot in place.
    NSBundle*& bundle = registry.byPath[folder];
    if (!bundle)
        bundle = new NSBundle(folder);
    return bundle;
}

NSBundle* NSBundle::bundleWithIdentifier(const NSString* identifier)
{
    if (!identifier)
        return nullptr;
    if (mainBundle()->bundleIdentifier()->isEqual(identifier))
        return mainBundle();
    const std::string wanted = identifier->utf8();
    BundleRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Searches only bundles already opened by path, in path order, so the first path wins when two
    // share an identifier. The registry is locked before the bundle; code that needs both must
    // keep that order to avoid a deadlock.
    for (const auto& [path, bundle] : registry.byPath) {
        std::lock_guard<std::mutex> bundleLock(bundle->mutex);
        if (bundle->identifier == wanted)
            return bundle;
    }
    return nullptr;
}

NSRef<NSString> NSBundle::bundlePath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return NSStr(folder);
}

NSRef<NSString> NSBundle::resourcePath() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return NSStr(folder + "/Resources");
}

NSRef<NSURL> NSBundle::resourceURL() const
{
    return NSURL::fileURLWithPath(resourcePath(), true);
}

NSRef<NSString> NSBundle::bundleIdentifier() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return identifier.empty() ? nullptr : NSStr(identifier);
}

NSRef<NSArray> NSBundle::preferredLocalizations() const
{
    NSRef<NSArray> languages = NSLocale::preferredLanguages();
    if (languages->count() > 0)
        return languages;
    return NSArray::arrayWithObjects({NSStr("en").get()});
}

NSRef<NSString> NSBundle::findResource(const std::string& file, const std::string& subpath) const
{
    if (!IsPlainRelative(file) || (!subpath.empty() && !IsPlainRelative(subpath)))
        return nullptr;
    std::string resources;
    {
        // The folder is copied under the lock, which is released before the file system is
        // searched.
        std::lock_guard<std::mutex> lock(mutex);
        resources = folder + "/Resources";
    }
    const std::string relative = subpath.empty() ? file : subpath + "/" + file;
    std::vector<std::string> places;
    NSRef<NSArray> languages = preferredLocalizations();
    // The user's languages come first, in order of preference. For "fr", subpath "icons" and file
    // "a.png" the places are fr.lproj/icons/a.png, en.lproj/icons/a.png and icons/a.png, all under
    // Resources. The first that exists is returned.
    for (const NSRef<NSObject>& language : *languages)
        for (const std::string& name : LocalizationFolders(static_cast<NSString*>(language.get())->utf8()))
            places.push_back(resources + "/" + name + ".lproj/" + relative);
    places.push_back(resources + "/en.lproj/" + relative);
    places.push_back(resources + "/" + relative);
    std::error_code error;
    for (const std::string& place : places)
        if (fs::exists(place, error))
            return NSStr(place);
    return nullptr;
}

NSRef<NSString> NSBundle::pathForResource(const NSString* name, const NSString* ext) const
{
    return pathForResource(name, ext, nullptr);
}

NSRef<NSString> NSBundle::pathForResource(const NSString* name, const NSString* ext, const NSString* subpath) const
{
    std::string file = Utf8(name);
    // The extension comes without its dot: "Main" and "nib" make "Main.nib". A null or empty one
    // adds nothing.
    if (ext && ext->length() > 0)
        file += "." + ext->utf8();
    return findResource(file, Utf8(subpath));
}

NSRef<NSURL> NSBundle::URLForResource(const NSString* name, const NSString* ext) const
{
    return URLForResource(name, ext, nullptr);
}

NSRef<NSURL> NSBundle::URLForResource(const NSString* name, const NSString* ext, const NSString* subpath) const
{
    NSRef<NSString> path = pathForResource(name, ext, subpath);
    return path ? NSURL::fileURLWithPath(path) : nullptr;
}

const std::map<std::u16string, std::u16string>& NSBundle::table(const std::string& name) const
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto found = tables.find(name);
        if (found != tables.end())
            return found->second;
    }
    // Runs unlocked because findResource() takes the same mutex. Two threads may therefore both
    // read the file.
    NSRef<NSString> path = findResource(name + ".strings", std::string());
    std::map<std::u16string, std::u16string> read = path ? NSReadStringsFile(path->utf8())
                                                          : std::map<std::u16string, std::u16string>();
    std::lock_guard<std::mutex> lock(mutex);
    // emplace() keeps an entry that another thread added in the meantime and drops this copy. A
    // missing file is cached as an empty table, so it is not searched for again until reset().
    return tables.emplace(name, std::move(read)).first->second;
}

NSRef<NSString> NSBundle::localizedStringForKey(const NSString* key, const NSString* value, const NSString* tableName) const
{
    if (!key)
        return value && value->length() ? NSRef<NSString>::retain(const_cast<NSString*>(value)) : NSStr("");
    const std::string name = tableName && tableName->length() ? tableName->utf8() : "Localizable";
    if (!IsPlainRelative(name))
        return NSRef<NSString>::retain(const_cast<NSString*>(key));
    const auto& texts = table(name);
    auto found = texts.find(key->characters());
    // A translation wins, even an empty one; then comes the caller's non-empty default, and last
    // the key itself.
    if (found != texts.end())
        return NSStr(std::u16string_view(found->second));
    if (value && value->length() > 0)
        return NSRef<NSString>::retain(const_cast<NSString*>(value));
    return NSRef<NSString>::retain(const_cast<NSString*>(key));
}
