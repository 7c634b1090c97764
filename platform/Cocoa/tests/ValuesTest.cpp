// Strings, numbers, collections, URLs and errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSError.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSURL.h"
#include "PObjTesting.h"

namespace {

// Checks the value classes by building small objects and comparing what they report with literal
// expectations. Most string results pass through Utf8, so they compare as std::string and a
// mismatch prints readable text. The table-driven tests loop over cases under SCOPED_TRACE, which
// names the failing input. Within the collection tests the order of statements matters, since
// later expectations rest on earlier insertions and removals.
std::string Utf8(const NSString* s)
{
    // A null string becomes a visible marker, because building a std::string from a null pointer
    // is undefined and an empty result would look like an empty string.
    return s ? s->UTF8String() : "(null)";
}

TEST(CocoaStrings, TextSurvivesEveryConversion)
{
    struct Case {
        const char* utf8;
        // Length in UTF-16 units, not bytes or characters: the emoji between a and z takes four
        // bytes in UTF-8 but two units here, giving 4 in total.
        NSUInteger units;
    } cases[] = {
        {"", 0},
        {"plain", 5},
        {"Gr\xC3\xBC\xC3\x9F" "e", 5},                        // Grüße
        {"\xD0\x9F\xD1\x80\xD0\xB8", 3},                      // При
        {"a\xF0\x9F\x98\x80z", 4},                            // a U+1F600 z: one surrogate pair
        {"\xF0\x9D\x84\x9E\xF0\x9F\x98\x80", 4},              // two characters beyond U+FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        NSRef<NSString> s = NSString::stringWithUTF8String(c.utf8);
        EXPECT_EQ(s->length(), c.units);
        EXPECT_STREQ(s->UTF8String(), c.utf8);

        PObj::CUnicodeString wide = s->unicodeString();
        EXPECT_EQ(wide.Length(), static_cast<int>(c.units));
        NSRef<NSString> back = NSString::stringWithUnicodeString(wide);
        EXPECT_TRUE(back->isEqualToString(s));
        // Equal strings must hash alike, whichever conversion produced them.
        EXPECT_EQ(back->hash(), s->hash());
        // The converted temporary lives until the comparison has finished, so the pointer taken
        // from it stays valid.
        EXPECT_STREQ(PObj::WideToUtf8(wide.Ptr(), wide.Length()).Ptr(), c.utf8);

        // The count is passed explicitly, so the units need no terminator.
        NSRef<NSString> fromUnits = NSString::stringWithCharacters(
            reinterpret_cast<const unichar*>(s->characters().data()), s->length());
        EXPECT_TRUE(fromUnits->isEqual(s));
    }
    NSRef<NSString> emoji = NSStr("\xF0\x9F\x98\x80");
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00.
    EXPECT_EQ(emoji->characterAtIndex(0), 0xD83D);
    EXPECT_EQ(emoji->characterAtIndex(1), 0xDE00);
}

TEST(CocoaStrings, BytesAreCheckedAgainstTheirEncoding)
{
    EXPECT_EQ(Utf8(NSString::stringWithCString("caf\xC3\xA9", NSUTF8StringEncoding)), "caf\xC3\xA9");
    // In UTF-8 the byte E9 opens a three-byte sequence, and nothing follows it here. The result is
    // null, not a shortened string.
    EXPECT_EQ(NSString::stringWithCString("caf\xE9", NSUTF8StringEncoding).get(), nullptr);
    EXPECT_EQ(NSString::stringWithCString("\xED\xA0\x80", NSUTF8StringEncoding).get(), nullptr);  // surrogate
    // In Latin-1 each byte is its own code point, so E9 is U+00E9 and comes back as the two UTF-8
    // bytes C3 A9.
    EXPECT_EQ(Utf8(NSString::stringWithCString("caf\xE9", NSISOLatin1StringEncoding)), "caf\xC3\xA9");
    // ASCII ends at 7F.
    EXPECT_EQ(NSString::stringWithCString("caf\xE9", NSASCIIStringEncoding).get(), nullptr);
    EXPECT_EQ(NSString::stringWithUTF8String(nullptr).get(), nullptr);
}

TEST(CocoaStrings, NumbersAndTruthAreReadFromTheStart)
{
    struct Case {
        const char* text;
        int intValue;
        double doubleValue;
        // Truth is not simply a nonzero intValue: "YES" and "true" read as 0 yet are true. Numbers
        // skip leading spaces and stop at the first character that doesn't fit, so "  -7 apples"
        // gives -7.
        bool boolValue;
    } cases[] = {
        {"42", 42, 42.0, true},   {"  -7 apples", -7, -7.0, true}, {"2.5", 2, 2.5, true},
        {"YES", 0, 0.0, true},    {"NO", 0, 0.0, false},            {"true", 0, 0.0, true},
        {"", 0, 0.0, false},      {"007", 7, 7.0, true},            {"0", 0, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NSRef<NSString> s = NSStr(c.text);
        EXPECT_EQ(s->intValue(), c.intValue);
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.doubleValue);
        EXPECT_EQ(s->boolValue(), c.boolValue);
    }
}

TEST(CocoaStrings, PathHelpers)
{
    struct Case {
        const char* path;
        const char* last;
        // Only the text after the last dot counts, so "name.tar.gz" gives "gz". The leading dot of
        // ".hidden" starts a name, not an extension.
        const char* extension;
        // A trailing slash is ignored before the last component is cut, the root is its own
        // parent, and a bare name has an empty parent.
        const char* parent;
        const char* withoutExtension;
    } cases[] = {
        {"/tmp/scan.tif", "scan.tif", "tif", "/tmp", "/tmp/scan"},
        {"/tmp/folder/", "folder", "", "/tmp", "/tmp/folder"},
        {"/file", "file", "", "/", "/file"},
        {"/", "/", "", "/", "/"},
        {"name.tar.gz", "name.tar.gz", "gz", "", "name.tar"},
        {"/a.b/.hidden", ".hidden", "", "/a.b", "/a.b/.hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NSRef<NSString> s = NSStr(c.path);
        EXPECT_EQ(Utf8(s->lastPathComponent()), c.last);
        EXPECT_EQ(Utf8(s->pathExtension()), c.extension);
        EXPECT_EQ(Utf8(s->stringByDeletingLastPathComponent()), c.parent);
        EXPECT_EQ(Utf8(s->stringByDeletingPathExtension()), c.withoutExtension);
    }
    // The slash already present is not doubled.
    EXPECT_EQ(Utf8(NSStr("/tmp/")->stringByAppendingPathComponent(NSStr("a.txt"))), "/tmp/a.txt");
    // An empty receiver adds no slash, so a relative path doesn't turn into an absolute one.
    EXPECT_EQ(Utf8(NSStr("")->stringByAppendingPathComponent(NSStr("a"))), "a");
    EXPECT_TRUE(NSStr("prefix.rest")->hasPrefix(NSStr("prefix")));
    EXPECT_FALSE(NSStr("pre")->hasPrefix(NSStr("prefix")));
    EXPECT_TRUE(NSStr("a.plist")->hasSuffix(NSStr(".plist")));
    EXPECT_EQ(NSStr("abcabc")->rangeOfString(NSStr("ca")).location, 2u);
    EXPECT_EQ(NSStr("abc")->rangeOfString(NSStr("x")).location, NSNotFound);
}

TEST(CocoaNumbers, KeepTheirTypeAndPrintShortest)
{
    struct Case {
        NSRef<NSNumber> number;
        // Booleans and chars share the code "c", so the type alone can't tell them apart.
        const char* type;
        // The shortest text that identifies the value in its own type: 0.1f prints as "0.1",
        // without the extra digits it would show when widened to double.
        const char* text;
    } cases[] = {
        {NSNumber::numberWithBool(true), "c", "1"},
        {NSNumber::numberWithChar('A'), "c", "65"},
        {NSNumber::numberWithInt(-12), "i", "-12"},
        {NSNumber::numberWithInteger(NSIntegerMax), "q", "9223372036854775807"},
        {NSNumber::numberWithUnsignedInteger(18446744073709551615ull), "Q", "18446744073709551615"},
        {NSNumber::numberWithDouble(2.5), "d", "2.5"},
        {NSNumber::numberWithFloat(0.1f), "f", "0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.number->objCType(), c.type);
        EXPECT_EQ(Utf8(c.number->description()), c.text);
    }
    EXPECT_TRUE(NSNumber::numberWithInt(3)->isEqual(NSNumber::numberWithDouble(3.0)));
    // Numbers that compare equal across types must also hash alike, or hashed lookups would miss
    // them.
    EXPECT_EQ(NSNumber::numberWithInt(3)->hash(), NSNumber::numberWithDouble(3.0)->hash());
    // With a 64-bit long both sides hold the same bits, so the comparison has to go by value and
    // sign.
    EXPECT_FALSE(NSNumber::numberWithInt(-1)->isEqual(NSNumber::numberWithUnsignedInteger(~0ul)));
    EXPECT_FALSE(NSNumber::numberWithInt(3)->isEqual(NSStr("3")));
    // Conversion to int cuts the fraction off and does not round.
    EXPECT_EQ(NSNumber::numberWithDouble(2.9)->intValue(), 2);
}

TEST(CocoaCollections, ArraysKeepOrderAndReferences)
{
    NSRef<NSString> a = NSStr("a"), b = NSStr("b"), c = NSStr("c");
    NSRef<NSMutableArray> list = NSMutableArray::array();
    list->addObject(b);
    // Inserting at 0 moves b up; after the next two additions the list reads a, b, c, b.
    list->insertObject(a, 0);
    list->addObject(c);
    list->addObject(NSStr("b"));
    // One reference is the local variable and one is the list's. The fourth element is a separate
    // string with equal text and doesn't count towards b.
    EXPECT_EQ(b->retainCount(), 2u);
    ASSERT_EQ(list->count(), 4u);
    // Compares pointers: the array holds the very object it was given, while the searches below
    // find elements by equality.
    EXPECT_EQ(list->objectAtIndex(0), a.get());
    EXPECT_EQ(list->indexOfObject(NSStr("c")), 2u);
    EXPECT_TRUE(list->containsObject(NSStr("b")));

    // Taken before the removal, so the copy keeps all four elements. It shares them with the list,
    // which raises the count of b to 3 until the list lets go.
    NSRef<NSMutableArray> copy = list->mutableCopy();
    list->removeObject(NSStr("b"));  // every equal object
    EXPECT_EQ(list->count(), 2u);
    EXPECT_EQ(copy->count(), 4u);
    EXPECT_EQ(b->retainCount(), 2u);  // the copy still holds it
    EXPECT_TRUE(list->isEqual(NSArray::arrayWithObjects({NSStr("a"), NSStr("c")})));

    std::string joined;
    for (const NSRef<NSObject>& item : *copy)
        joined += Utf8(dynamic_cast<NSString*>(item.get()));
    EXPECT_EQ(joined, "abcb");

    // The list is down to two elements, so index 5 is past its end.
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { list->objectAtIndex(5); }));
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { list->addObject(nullptr); }));
}

TEST(CocoaCollections, DictionariesKeepInsertionOrder)
{
    NSRef<NSMutableDictionary> d = NSMutableDictionary::dictionary();
    d->setObject(NSNumber::numberWithInt(1), NSStr("zeta"));
    d->setObject(NSNumber::numberWithInt(2), NSStr("alpha"));
    d->setObject(NSNumber::numberWithInt(3), NSStr("mid"));
    d->setObject(NSNumber::numberWithInt(4), NSStr("zeta"));  // replaced in place
    EXPECT_EQ(d->count(), 3u);
    // A freshly made key finds the entry, so keys are matched by value, not by pointer.
    EXPECT_EQ(static_cast<NSNumber*>(d->objectForKey(NSStr("zeta")))->intValue(), 4);
    EXPECT_EQ(d->objectForKey(NSStr("none")), nullptr);

    auto keys = [](const NSDictionary* dict) {
        std::string text;
        // The named reference keeps the array alive for the whole loop; a temporary dereferenced
        // in the loop header could be gone before the first pass.
        NSRef<NSArray> all = dict->allKeys();
        for (const NSRef<NSObject>& k : *all)
            text += Utf8(static_cast<NSString*>(k.get())) + ",";
        return text;
    };
    EXPECT_EQ(keys(d), "zeta,alpha,mid,");
    // Unlike replacing a value, removing a key gives up its place, so adding it again puts it
    // last.
    d->removeObjectForKey(NSStr("zeta"));
    d->setObject(NSNumber::numberWithInt(5), NSStr("zeta"));
    EXPECT_EQ(keys(d), "alpha,mid,zeta,");
    // Entries behind a removed one must still be found under their own keys after the order has
    // closed up.
    EXPECT_EQ(static_cast<NSNumber*>(d->objectForKey(NSStr("mid")))->intValue(), 3);

    NSRef<NSMutableDictionary> copy = d->mutableCopy();
    copy->addEntriesFromDictionary(NSDictionary::dictionaryWithObject(NSStr("x"), NSStr("new")));
    // Merging a dictionary into itself must cope with reading and writing the same entries; as
    // every key already exists, nothing is added or moved.
    copy->addEntriesFromDictionary(copy);
    EXPECT_EQ(keys(copy), "alpha,mid,zeta,new,");
    // The additions went to the copy alone.
    EXPECT_EQ(d->count(), 3u);
    EXPECT_FALSE(copy->isEqual(d));
    copy->removeObjectForKey(NSStr("new"));
    EXPECT_TRUE(copy->isEqual(d));

    // Values come first and keys second, paired by index: "1" goes under "k1" and "2" under "k2".
    NSRef<NSDictionary> paired = NSDictionary::dictionaryWithObjects(
        NSArray::arrayWithObjects({NSStr("1"), NSStr("2")}), NSArray::arrayWithObjects({NSStr("k1"), NSStr("k2")}));
    EXPECT_EQ(keys(paired), "k1,k2,");
    EXPECT_TRUE(PObjTesting::RaisesInternalError([&] { d->setObject(nullptr, NSStr("k")); }));
}

TEST(CocoaURLs, FileURLsEncodeAndDecodeTheirPath)
{
    struct Case {
        const char* path;
        // Escapes work on UTF-8 bytes, so one accented letter yields two. The percent sign is
        // itself escaped as %25, or decoding could not tell it from the start of an escape.
        const char* url;
    } cases[] = {
        {"/tmp/a b/scan.tif", "file:///tmp/a%20b/scan.tif"},
        {"/tmp/\xC3\xBC.txt", "file:///tmp/%C3%BC.txt"},
        {"/tmp/100%", "file:///tmp/100%25"},
        {"/nonexistent/folder/", "file:///nonexistent/folder/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NSRef<NSURL> url = NSURL::fileURLWithPath(NSStr(c.path));
        EXPECT_EQ(Utf8(url->absoluteString()), c.url);
        EXPECT_EQ(Utf8(url->scheme()), "file");
        EXPECT_TRUE(url->isFileURL());
        // path() drops the trailing slash that the address keeps: "/nonexistent/folder/" is
        // expected back as "/nonexistent/folder". The size test would leave a lone "/" whole.
        std::string expected = c.path;
        if (expected.size() > 1 && expected.back() == '/')
            expected.pop_back();
        EXPECT_EQ(Utf8(url->path()), expected);
        NSRef<NSURL> parsed = NSURL::URLWithString(url->absoluteString());
        // Stops the test here, since the next line dereferences the result.
        ASSERT_NE(parsed.get(), nullptr);
        EXPECT_TRUE(parsed->isEqual(url));
    }
    EXPECT_TRUE(NSURL::fileURLWithPath(NSStr("/tmp"))->hasDirectoryPath());  // an existing folder
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // A relative path is resolved against the working directory.
    EXPECT_EQ(Utf8(NSURL::fileURLWithPath(NSStr("rel/x.png"))->path()), std::string(cwd) + "/rel/x.png");

    NSRef<NSURL> file = NSURL::fileURLWithPath(NSStr("/tmp/in/page.tif"));
    EXPECT_EQ(Utf8(file->lastPathComponent()), "page.tif");
    EXPECT_EQ(Utf8(file->pathExtension()), "tif");
    // The parent keeps its trailing slash, which marks it as a folder.
    EXPECT_EQ(Utf8(file->URLByDeletingLastPathComponent()->absoluteString()), "file:///tmp/in/");
    EXPECT_EQ(Utf8(file->URLByDeletingLastPathComponent()->URLByAppendingPathComponent(NSStr("x y.png"))->path()),
              "/tmp/in/x y.png");
}

TEST(CocoaURLs, WebAddresses)
{
    // The scheme is reported in lower case and the host without user or port, while absoluteString
    // returns the text as it was given.
    NSRef<NSURL> url = NSURL::URLWithString(NSStr("HTTPS://user@example.com:8443/docs/a%2Fb.html?q=1#top"));
    ASSERT_NE(url.get(), nullptr);
    EXPECT_EQ(Utf8(url->scheme()), "https");
    EXPECT_EQ(Utf8(url->host()), "example.com");
    // The escaped slash is decoded, so the path seems to have one folder more than the address. An
    // address rebuilt from this path would therefore differ.
    EXPECT_EQ(Utf8(url->path()), "/docs/a/b.html");
    EXPECT_FALSE(url->isFileURL());
    EXPECT_EQ(Utf8(url->absoluteString()), "HTTPS://user@example.com:8443/docs/a%2Fb.html?q=1#top");
    // With no slash after the host the path is empty, not "/".
    EXPECT_EQ(Utf8(NSURL::URLWithString(NSStr("http://example.com"))->path()), "");
    EXPECT_EQ(Utf8(NSURL::URLWithString(NSStr("http://example.com/a"))->URLByAppendingPathComponent(NSStr("b"))
                       ->absoluteString()),
              "http://example.com/a/b");

    // In turn: no text, a space in the host, an escape without hex digits, a raw non-ASCII host,
    // and a character that must be escaped. Each gives null instead of a repaired address.
    for (const char* bad : {"", "http://exa mple.com", "http://example.com/%zz", "http://\xC3\xBC.de", "a<b"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(NSURL::URLWithString(NSStr(bad)).get(), nullptr);
    }
}

TEST(CocoaURLs, ReachabilityReportsAnError)
{
    // The process id keeps test runs going on at the same time out of each other's folder.
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("cocoa-url-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is looked up.
    std::ofstream(folder / "there.txt") << "x";

    NSRef<NSError> error;
    EXPECT_TRUE(NSURL::fileURLWithPath(NSStr((folder / "there.txt").string()))->checkResourceIsReachableAndReturnError(&error));
    // Success leaves the error null, so the same variable can serve the failing call below.
    EXPECT_EQ(error.get(), nullptr);
    NSRef<NSURL> missing = NSURL::fileURLWithPath(NSStr((folder / "missing.txt").string()));
    EXPECT_FALSE(missing->checkResourceIsReachableAndReturnError(&error));
    ASSERT_NE(error.get(), nullptr);
    EXPECT_TRUE(error->domain()->isEqual(NSCocoaErrorDomain));
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
    // The error names the missing file, so a caller can report it without keeping the URL.
    EXPECT_EQ(Utf8(static_cast<NSString*>(error->userInfo()->objectForKey(NSFilePathErrorKey))),
              (folder / "missing.txt").string());
    // An address that isn't a file URL is reported as unreachable, and the caller may pass null
    // when it doesn't want the error.
    EXPECT_FALSE(NSURL::URLWithString(NSStr("https://example.com/"))->checkResourceIsReachableAndReturnError(nullptr));
    std::filesystem::remove_all(folder);
}

TEST(CocoaErrors, CarryDomainCodeAndDescription)
{
    // Adjacent literals are joined at compile time, so the prefix macro has to expand to a string
    // literal.
    NSRef<NSString> domain = NSStr(COCOA_APP_DOMAIN_PREFIX ".ErrorDomain");
    NSRef<NSError> plain = NSError::errorWithDomain(domain, -9925, nullptr);
    EXPECT_EQ(Utf8(plain->domain()), "com.zarvo.ErrorDomain");
    EXPECT_EQ(plain->code(), -9925);
    // Null user info is presented as an empty dictionary, so callers can query it without a null
    // check.
    EXPECT_EQ(plain->userInfo()->count(), 0u);
    // With no description supplied, the text is built from the domain and code. The escaped bytes
    // are the curly apostrophe U+2019, not the ASCII one.
    EXPECT_EQ(Utf8(plain->localizedDescription()),
              "The operation couldn\xE2\x80\x99t be completed. (com.zarvo.ErrorDomain error -9925.)");

    NSRef<NSMutableDictionary> info = NSMutableDictionary::dictionary();
    info->setObject(NSStr("Device in use"), NSLocalizedDescriptionKey);
    // A description in the user info takes the place of the generated sentence.
    NSRef<NSError> described = NSError::errorWithDomain(domain, 7, info);
    info->removeAllObjects();  // the error keeps its own copy
    EXPECT_EQ(Utf8(described->localizedDescription()), "Device in use");
}

}  // namespace
