// Class-checked casts, size and rectangle strings, keyed archives and XML documents.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Cocoa/CastObjCType.h"
#include "Cocoa/NSGeometryStrings.h"
#include "Cocoa/NSKeyedArchiver.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSXMLDocument.h"
#include "PObjTesting.h"

namespace ArchiveXmlTests {

// A null string becomes "(null)", so a missing value shows up as a readable failed comparison
// instead of a crash.
std::string Utf8(const NSString* s)
{
    return s ? s->utf8() : "(null)";
}

// Builds the copy from pointer and length, so zero bytes inside the data do not cut it short. The
// copy also lets callers pass the get() of a temporary NSRef, which is released at the end of the
// calling statement.
std::string Text(const NSData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length()) : "(null)";
}

// --- casts ---------------------------------------------------------------------------------------

TEST(CocoaCast, WrongClassLogsBothLinesAndRaises)
{
    std::vector<std::string> lines;
    // The hook holds a reference to the local vector, so it has to be removed before this function
    // returns.
    NSLogSetHook([&lines](const std::string& line) { lines.push_back(line); });
    NSRef<NSString> text = NSStr("a text");
    NSRef<NSMutableArray> list = NSMutableArray::array();
    // Null passes through as null and does not raise. Together with the two good casts below, it
    // must also log nothing, which the line count at the end confirms.
    EXPECT_EQ(nullptr, CastObjCType<NSString>(nullptr));
    EXPECT_EQ(text.get(), CastObjCType<NSString>(text.get()));
    EXPECT_EQ(list.get(), CastObjCType<NSArray>(list.get()));  // a subclass passes
    // A plain try block is used because both the name and the reason of the exception are checked.
    // ADD_FAILURE does not return, so the hook is still removed when nothing is thrown.
    try {
        CastObjCType<NSNumber>(text.get());
        ADD_FAILURE() << "no exception";
    } catch (const NSException& e) {
        EXPECT_EQ("Cast exception", Utf8(e.name()));
        EXPECT_EQ("wrong cast", Utf8(e.reason()));
    }
    // This comes before the ASSERT, which returns from the function on failure and would otherwise
    // leave the hook pointing at a dead vector.
    NSLogSetHook(nullptr);
    // Exactly two lines: both from the failed cast, none from the three casts that passed.
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("Error obj-c type cast from NSString to NSNumber"));
    EXPECT_NE(std::string::npos, lines[1].find("Error argument description a text"));
}

// --- size and rectangle strings ------------------------------------------------------------------

TEST(CocoaGeometryStrings, WrittenShortAndReadByTheFirstNumbers)
{
    EXPECT_EQ("{8.27, 11.69}", Utf8(NSStringFromSize(NSMakeSize(8.27, 11.69)).get()));
    EXPECT_EQ("{0, 0}", Utf8(NSStringFromSize(NSZeroSize).get()));
    // Large numbers take the short exponent form, as printf's %g does: 1e6 has seven digits and is
    // written as 1e+06.
    EXPECT_EQ("{{1, 0.5}, {-1, 1e+06}}", Utf8(NSStringFromRect(NSMakeRect(1, 0.5, -1, 1e6)).get()));

    // The reader picks numbers out of the text and ignores braces and words, so "width 2 x 7.5"
    // gives 2 and 7.5. A number that is not there counts as 0, so "{3}" gives 3 and 0. The words
    // nan and inf are not taken as numbers either and give 0.
    struct Case {
        const char* text;
        double w, h;
    } sizes[] = {
        {"{8.5, 11}", 8.5, 11},  {"0,0", 0, 0},         {"{3}", 3, 0},    {"", 0, 0},
        {"width 2 x 7.5", 2, 7.5}, {"{-1, .5}", -1, 0.5}, {"{nan, inf}", 0, 0}, {"{a, b}", 0, 0},
    };
    for (const Case& c : sizes) {
        SCOPED_TRACE(c.text);
        const NSSize size = NSSizeFromString(NSStr(c.text).get());
        // Exact comparison of doubles works here because the expected values, such as 8.5 and -1,
        // have exact binary forms.
        EXPECT_EQ(c.w, size.width);
        EXPECT_EQ(c.h, size.height);
    }
    EXPECT_EQ(0, NSSizeFromString(nullptr).width);

    const NSRect rect = NSRectFromString(NSStr("{{1.25, 0.5}, {1, 0.75}}").get());
    EXPECT_TRUE(NSEqualRects(NSMakeRect(1.25, 0.5, 1, 0.75), rect));
    // The numbers fill x, y, width and height in that order. With just two of them the origin is
    // set and the size stays zero.
    EXPECT_TRUE(NSEqualRects(NSMakeRect(1, 2, 0, 0), NSRectFromString(NSStr("{{1, 2}}").get())));
    // Round trip.
    const NSRect back = NSRectFromString(NSStringFromRect(NSMakeRect(0.1, 2.5, 3, 4.75)).get());
    // 0.1 has no exact binary form. It still compares equal because the written text "0.1" parses
    // to the same double as the literal.
    EXPECT_TRUE(NSEqualRects(NSMakeRect(0.1, 2.5, 3, 4.75), back));
}

// --- keyed archives ------------------------------------------------------------------------------

class CArchivedNote : public NSObject, public NSCoding {
    // A note with one field of each kind the coder handles: string, integer, bool, array and
    // dictionary. The class name given here is the one an archive stores under $class, and reading
    // looks the class up by that name.
    NS_DECLARE_CLASS(CArchivedNote)

public:
    NSRef<NSString> title;
    NSInteger pages = 0;
    bool flagged = false;
    // Elements may be of different classes, here notes and plain strings, so users must cast each
    // one. Notes inside notes make encoding and decoding recursive.
    NSRef<NSArray> children;
    NSRef<NSDictionary> tags;

    // The order of these calls becomes the order of the keys in the archive, which a test below
    // compares exactly. Null objects write no key at all, so a note without children or tags has
    // neither entry.
    void encodeWithCoder(NSKeyedArchiver* coder) const override
    {
        coder->encodeObject(title.get(), NSStr("title").get());
        coder->encodeInteger(pages, NSStr("pages").get());
        coder->encodeBool(flagged, NSStr("flagged").get());
        coder->encodeObject(children.get(), NSStr("children").get());
        coder->encodeObject(tags.get(), NSStr("tags").get());
    }
    // Returning false makes the whole read fail. The keys must match those in encodeWithCoder
    // letter for letter, since a misspelt one just reads as absent.
    bool initWithCoder(NSKeyedUnarchiver* coder) override
    {
        title = NSDynamicCast<NSString>(coder->decodeObjectForKey(NSStr("title").get()));
        // The title is the one required field. The cast gives null both for an absent title and
        // for one that is not a string, so either case refuses the object.
        if (!title)
            return false;
        pages = coder->decodeIntegerForKey(NSStr("pages").get());
        flagged = coder->decodeBoolForKey(NSStr("flagged").get());
        children = NSDynamicCast<NSArray>(coder->decodeObjectForKey(NSStr("children").get()));
        tags = NSDynamicCast<NSDictionary>(coder->decodeObjectForKey(NSStr("tags").get()));
        // Children and tags may be absent and then stay null, so a null alone does not tell a
        // failed nested object from a missing one. The coder's error does.
        return !coder->error();
    }
};
NS_IMPLEMENT_CLASS(CArchivedNote, NSObject)

// Archivable but never on a reader's list.
class CForeignNote : public CArchivedNote {
    // Both coding methods are inherited unchanged, so an archive of this class differs from a base
    // note's in the class name alone. A refusal therefore comes from the class check and not from
    // the keys.
    NS_DECLARE_CLASS(CForeignNote)
};
NS_IMPLEMENT_CLASS(CForeignNote, CArchivedNote)

std::vector<std::string> KeysOf(const NSDictionary* dictionary)
{
    // The keys are listed in the dictionary's own order, not sorted, because the callers check
    // that order. A key that is not a string appears as "(null)".
    std::vector<std::string> keys;
    for (const NSDictionary::Entry& entry : *dictionary)
        keys.push_back(Utf8(NSDynamicCast<NSString>(entry.key).get()));
    return keys;
}

// Sets the required title and the page count. The flag stays false and children and tags stay null
// until the caller fills them.
NSRef<CArchivedNote> Note(const char* title, NSInteger pages)
{
    NSRef<CArchivedNote> note = NSMake<CArchivedNote>();
    note->title = NSStr(title);
    note->pages = pages;
    return note;
}

TEST(CocoaKeyedArchive, ObjectsNameTheirClassAndKeepTheirKeyOrder)
{
    NSRef<CArchivedNote> root = Note("root", 3);
    root->flagged = true;
    NSRef<CArchivedNote> child = Note("child", 1);
    // One note and one plain string, so the array covers both an object stored with its class and
    // a simple value.
    root->children = NSArray::arrayWithObjects({child.get(), NSStr("plain").get()});
    // The object comes first and the key second: the number 7 is stored under "seven".
    root->tags = NSDictionary::dictionaryWithObject(NSNumber::numberWithInt(7).get(), NSStr("seven").get());

    NSRef<NSKeyedArchiver> archiver = NSMake<NSKeyedArchiver>();
    archiver->encodeInteger(2, NSStr("ClassVersion").get());
    archiver->encodeObject(root.get(), NSStr("note").get());
    const NSDictionary* plist = archiver->propertyList();
    EXPECT_EQ((std::vector<std::string>{"ClassVersion", "note"}), KeysOf(plist));
    // objectForKey returns a plain pointer, while the cast works on an NSRef, hence the retain.
    // That reference ends with the statement, but the form stays valid because the property list
    // still holds it.
    const auto* form = NSDynamicCast<NSDictionary>(NSRef<NSObject>::retain(plist->objectForKey(NSStr("note").get()))).get();
    ASSERT_TRUE(form);
    // The archiver writes $class first, then the fields in the order encodeWithCoder sent them.
    EXPECT_EQ((std::vector<std::string>{"$class", "title", "pages", "flagged", "children", "tags"}), KeysOf(form));
    EXPECT_EQ("CArchivedNote", Utf8(NSDynamicCast<NSString>(NSRef<NSObject>::retain(form->objectForKey(NSStr("$class").get()))).get()));

    // Through the bytes and back.
    NSRef<NSData> bytes = archiver->encodedData();
    // Only the custom class is listed. The arrays, dictionaries, strings and numbers inside the
    // note are read without being named.
    NSRef<NSKeyedUnarchiver> reader =
        NSKeyedUnarchiver::unarchiverForReadingFromData(bytes.get(), {CArchivedNote::staticClass()});
    ASSERT_TRUE(reader);
    EXPECT_EQ(2, reader->decodeIntegerForKey(NSStr("ClassVersion").get()));
    // An absent integer reads as 0, the same as a stored 0. containsValueForKey is the way to tell
    // them apart.
    EXPECT_EQ(0, reader->decodeIntegerForKey(NSStr("missing").get()));
    EXPECT_FALSE(reader->containsValueForKey(NSStr("missing").get()));
    NSRef<CArchivedNote> back = NSDynamicCast<CArchivedNote>(reader->decodeObjectForKey(NSStr("note").get()));
    ASSERT_TRUE(back);
    EXPECT_NE(root.get(), back.get());
    EXPECT_EQ("root", Utf8(back->title.get()));
    EXPECT_EQ(3, back->pages);
    EXPECT_TRUE(back->flagged);
    // ASSERT rather than EXPECT, because the lines below index into the array.
    ASSERT_EQ(2u, back->children->count());
    auto* backChild = dynamic_cast<CArchivedNote*>(back->children->objectAtIndex(0));
    ASSERT_TRUE(backChild);
    EXPECT_EQ("child", Utf8(backChild->title.get()));
    EXPECT_FALSE(backChild->flagged);
    EXPECT_EQ("plain", Utf8(dynamic_cast<NSString*>(back->children->objectAtIndex(1))));
    EXPECT_EQ(7, dynamic_cast<NSNumber*>(back->tags->objectForKey(NSStr("seven").get()))->intValue());

    // The root-object form.
    NSRef<NSData> rooted = NSKeyedArchiver::archivedDataWithRootObject(child.get());
    NSRef<NSObject> again = NSKeyedUnarchiver::unarchivedObjectOfClasses({CArchivedNote::staticClass()}, rooted.get());
    ASSERT_TRUE(NSDynamicCast<CArchivedNote>(again));
    EXPECT_EQ("child", Utf8(NSDynamicCast<CArchivedNote>(again)->title.get()));
}

TEST(CocoaKeyedArchive, ReadingBuildsOnlyTheClassesAsked)
{
    NSRef<CForeignNote> foreign = NSMake<CForeignNote>();
    foreign->title = NSStr("foreign");
    NSRef<NSData> archived = NSKeyedArchiver::archivedDataWithRootObject(foreign.get());

    // Each row fails for a reason of its own, named in its first field. Apart from the first row,
    // the property lists are written by hand to reach forms the archiver would not produce.
    struct Case {
        const char* what;
        std::string plist;
        // The damaged dictionary needs no entry here, as standard collections are read without
        // being listed; it is refused because it has one key and no objects. NSURL is listed and
        // still refused, so being on the list is not enough: the class must also support coding.
        std::vector<const NSClass*> classes;
    } refused[] = {
        {"a class not asked for", Text(archived.get()), {CArchivedNote::staticClass()}},
        {"a class the runtime does not know",
         "<plist><dict><key>root</key><dict><key>$class</key><string>NoSuchClass</string></dict></dict></plist>",
         {CArchivedNote::staticClass()}},
        {"an object that names no class",
         "<plist><dict><key>root</key><dict><key>title</key><string>x</string></dict></dict></plist>",
         {CArchivedNote::staticClass()}},
        {"a damaged dictionary",
         "<plist><dict><key>root</key><dict><key>$class</key><string>NSDictionary</string><key>NS.keys</key>"
         "<array><string>a</string></array><key>NS.objects</key><array/></dict></dict></plist>",
         {}},
        {"an object that refuses its keys",
         "<plist><dict><key>root</key><dict><key>$class</key><string>CArchivedNote</string></dict></dict></plist>",
         {CArchivedNote::staticClass()}},
        {"a class that cannot be archived",
         "<plist><dict><key>root</key><dict><key>$class</key><string>NSURL</string></dict></dict></plist>",
         {NSURL::staticClass()}},
        {"no property list", "<plist><dict>", {CArchivedNote::staticClass()}},
        {"a property list that is no archive", "<plist><array/></plist>", {CArchivedNote::staticClass()}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        // A fresh reference for each case, so an error left by an earlier row cannot satisfy the
        // check below.
        NSRef<NSError> error;
        NSRef<NSData> data = NSData::dataWithBytes(c.plist.data(), c.plist.size());
        EXPECT_FALSE(NSKeyedUnarchiver::unarchivedObjectOfClasses(c.classes, data.get(), &error));
        EXPECT_TRUE(error);
    }
    // The subclass is read when it is asked for.
    EXPECT_TRUE(NSKeyedUnarchiver::unarchivedObjectOfClasses({CForeignNote::staticClass()}, archived.get()));
}

TEST(CocoaKeyedArchive, ObjectsThatCannotBeArchivedAndReservedKeysRaise)
{
    NSRef<NSKeyedArchiver> archiver = NSMake<NSKeyedArchiver>();
    EXPECT_THROW(archiver->encodeObject(NSURL::fileURLWithPath(NSStr("/tmp").get(), true).get(), NSStr("url").get()),
                 NSException);
    // $class is reserved because the archiver keeps the class name in the same dictionary as an
    // object's own keys.
    EXPECT_THROW(archiver->encodeInteger(1, NSStr("$class").get()), NSException);
    archiver->encodeObject(nullptr, NSStr("nothing").get());
    // Zero entries shows that the two calls that raised left nothing behind and that the null
    // object was skipped.
    EXPECT_EQ(0u, archiver->propertyList()->count());
    // Asking for the property list closes the archiver, so this check has to come after the count
    // above. Encode everything before reading the result.
    EXPECT_THROW(archiver->encodeInteger(1, NSStr("late").get()), NSException);
}

// --- XML documents -------------------------------------------------------------------------------

TEST(CocoaXml, BuiltTreeWritesCompactUtf8WithEscapes)
{
    NSRef<NSXMLElement> root = NSXMLElement::elementWithName(NSStr("product").get());
    // The newline and tab must be written as &#10; and &#9;. An XML parser turns literal ones
    // inside an attribute value into spaces, so they would not survive reading back.
    root->addAttribute(NSXMLNode::attributeWithName(NSStr("name").get(), NSStr("a<b>&\"c'\n\td").get()).get());
    root->addAttribute(NSXMLNode::attributeWithName(NSStr("version").get(), NSStr("1.0").get()).get());
    NSRef<NSXMLElement> group = NSXMLElement::elementWithName(NSStr("group").get());
    root->addChild(group.get());
    // The bytes C3 BC are one UTF-8 character. It is written as it stands, not as a numeric
    // reference.
    root->addChild(NSXMLElement::elementWithName(NSStr("note").get(), NSStr("x < y & \xC3\xBC").get()).get());
    NSRef<NSXMLDocument> document = NSXMLDocument::documentWithRootElement(root.get());
    EXPECT_EQ("<product name=\"a&lt;b&gt;&amp;&quot;c&apos;&#10;&#9;d\" version=\"1.0\"><group/>"
              "<note>x &lt; y &amp; \xC3\xBC</note></product>",
              Text(document->XMLData().get()));
    // Until a version is set the output has no XML declaration, as the comparison above shows.
    document->setVersion(NSStr("1.0").get());
    EXPECT_EQ(0u, Text(document->XMLData().get()).find("<?xml version=\"1.0\" encoding=\"UTF-8\"?><product "));

    // An attribute of the same name replaces the old one in its place.
    root->addAttribute(NSXMLNode::attributeWithName(NSStr("name").get(), NSStr("n").get()).get());
    EXPECT_EQ(0u, Utf8(root->XMLString().get()).find("<product name=\"n\" version=\"1.0\">"));
    // A node that has a parent cannot be added again; nor can an element be put inside itself, nor
    // text or a second element at the top of a document.
    EXPECT_THROW(root->addChild(group.get()), NSException);
    NSRef<NSXMLNode> detachedGroup = NSRef<NSXMLNode>::retain(group.get());
    group->detach();
    // Detaching the group leaves the note as the only child.
    EXPECT_EQ(1u, root->childCount());
    group->addChild(NSXMLElement::elementWithName(NSStr("inner").get()).get());
    // The group has no parent at this point, so the parent check cannot be what raises. The call
    // is refused because the group would become a child of its own child.
    EXPECT_THROW(static_cast<NSXMLElement*>(group->childAtIndex(0))->addChild(group.get()), NSException);
    // Puts the group back in front of the note, its original place.
    root->insertChild(group.get(), 0);
    EXPECT_THROW(document->addChild(NSXMLNode::textWithStringValue(NSStr("loose").get()).get()), NSException);
    EXPECT_THROW(document->addChild(NSXMLElement::elementWithName(NSStr("second").get()).get()), NSException);
    // Removes the inner element added above, so the group is empty again.
    group->setChildren(nullptr);

    // Written text reads back to the same tree.
    NSRef<NSError> error;
    NSRef<NSXMLDocument> back = NSXMLDocument::documentWithData(document->XMLData().get(), 0, &error);
    ASSERT_TRUE(back) << Utf8(error ? error->localizedDescription().get() : nullptr);
    // The trees are compared through their written form, which covers names, attributes, text and
    // order at once.
    EXPECT_EQ(Text(document->XMLData().get()), Text(back->XMLData().get()));
    EXPECT_EQ("n", Utf8(back->rootElement()->attributeForName(NSStr("name").get())->stringValue().get()));
}

TEST(CocoaXml, ReadingTakesOneElementAndMovesChildren)
{
    NSRef<NSError> error;
    NSRef<NSXMLElement> suite = NSXMLElement::elementWithXMLString(
        NSStr("<suite name=\"S\" code=\"abcd\">\n  <class name=\"c\"/>\n  <!-- note -->\n  <command name=\"go\"/>\n</suite>")
            .get(),
        &error);
    ASSERT_TRUE(suite);
    // The element comes back without a parent, so it can be added to another tree directly.
    EXPECT_EQ(nullptr, suite->parent());
    // The line breaks and indentation between the elements are dropped on reading, while the
    // comment is kept.
    EXPECT_EQ("<suite name=\"S\" code=\"abcd\"><class name=\"c\"/><!-- note --><command name=\"go\"/></suite>",
              Utf8(suite->XMLString().get()));
    EXPECT_EQ(1u, suite->elementsForName(NSStr("command").get())->count());

    // The document type is kept as written, never loaded.
    NSRef<NSXMLDocument> dictionary = NSMake<NSXMLDocument>();
    NSRef<NSXMLDTD> dtd = NSMake<NSXMLDTD>();
    dtd->setName(NSStr("dictionary").get());
    dtd->setSystemID(NSStr("file://localhost/System/Library/DTDs/sdef.dtd").get());
    dictionary->setDTD(dtd.get());
    dictionary->setRootElement(NSXMLElement::elementWithName(NSStr("dictionary").get()).get());
    // Setting the encoding is enough to get an XML declaration. The expected text carries version
    // 1.0 although no version was set here.
    dictionary->setCharacterEncoding(NSStr("UTF-8").get());
    // Every child of the suite moves to the dictionary, in order.
    while (suite->childCount() > 0) {
        // The retain keeps the child alive between detach, when the old parent lets go of it, and
        // addChild, when the new one takes it. Index 0 is right on each pass because detaching
        // shortens the list: class, then comment, then command.
        NSRef<NSXMLNode> child = NSRef<NSXMLNode>::retain(suite->childAtIndex(0));
        child->detach();
        dictionary->rootElement()->addChild(child.get());
    }
    const std::string written = Text(dictionary->XMLDataWithOptions(NSXMLNodeCompactEmptyElement).get());
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
              "<!DOCTYPE dictionary SYSTEM \"file://localhost/System/Library/DTDs/sdef.dtd\">"
              "<dictionary><class name=\"c\"/><!-- note --><command name=\"go\"/></dictionary>",
              written);
    NSRef<NSXMLDocument> back = NSXMLDocument::documentWithXMLString(NSStr(written.c_str()).get(), 0, &error);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->DTD());
    EXPECT_EQ("dictionary", Utf8(back->DTD()->name()));
    // Plain XMLData gives the same text as the compact option used above, so empty elements are
    // written short by default too.
    EXPECT_EQ(written, Text(back->XMLData().get()));

    // Bad text: no element, two elements, not well-formed.
    for (const char* bad : {"", "plain text", "<a/><b/>", "<a><b></a>", "<a x=\"1\" x=\"2\"/>"}) {
        SCOPED_TRACE(bad);
        NSRef<NSError> failure;
        EXPECT_FALSE(NSXMLElement::elementWithXMLString(NSStr(bad).get(), &failure));
        EXPECT_TRUE(failure);
    }
}

TEST(CocoaXml, OutsideEntitiesAreNeverLoaded)
{
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/cocoa-xml-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path folder = pattern;
    const std::filesystem::path secret = folder / "secret.txt";
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the parser runs.
    std::ofstream(secret) << "SECRET-CONTENT";
    const std::string outside = "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file://" + secret.string() +
                                "\">]><a>&x;</a>";
    NSRef<NSXMLDocument> document = NSXMLDocument::documentWithXMLString(NSStr(outside.c_str()).get(), 0);
    // Both outcomes are accepted: the parser may refuse the document or return it with the entity
    // left out. What must not appear is the content of the file.
    if (document) {
        EXPECT_EQ(std::string::npos, Text(document->XMLData().get()).find("SECRET-CONTENT"));
    }
    // The file named as the document type holds plain text and no declarations. The document must
    // parse all the same.
    const std::string dtd = "<!DOCTYPE a SYSTEM \"file://" + secret.string() + "\"><a/>";
    NSRef<NSXMLDocument> typed = NSXMLDocument::documentWithXMLString(NSStr(dtd.c_str()).get(), 0);
    ASSERT_TRUE(typed);  // the outside DTD is named, not read
    // Entity expansion is bounded.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"ha\">";
    // Each entity refers four times to the one before it, so &l9; stands for 4^9 = 262144 copies
    // of "ha", about half a million characters, from a text of a few hundred.
    for (int i = 1; i < 10; i++)
        laughs += "<!ENTITY l" + std::to_string(i) + " \"" + std::string() + "&l" + std::to_string(i - 1) + ";&l" +
                  std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";&l" + std::to_string(i - 1) + ";\">";
    laughs += "]><a>&l9;</a>";
    // The document is refused as a whole and not returned with cut-off text.
    EXPECT_FALSE(NSXMLDocument::documentWithXMLString(NSStr(laughs.c_str()).get(), 0));
    // Web addresses are not fetched.
    NSRef<NSError> error;
    EXPECT_FALSE(NSXMLDocument::documentWithContentsOfURL(NSURL::URLWithString(NSStr("http://127.0.0.1:9/x.xml").get()).get(),
                                                          0, &error));
    EXPECT_TRUE(error);
    std::filesystem::remove_all(folder);
}

TEST(CocoaXml, FoldersAndMissingFilesReadAsNothing)
{
    char pattern[] = "/tmp/cocoa-read-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string folder = pattern;
    std::ofstream(folder + "/a.xml") << "<a x=\"1\"/>";
    // Returns an owning reference. The callers use its get() within the same statement, while the
    // temporary still holds the string.
    auto path = [](const std::string& p) { return NSString::stringWithUTF8String(p.c_str()); };
    EXPECT_EQ("<a x=\"1\"/>", Text(NSData::dataWithContentsOfFile(path(folder + "/a.xml").get()).get()));
    NSRef<NSXMLDocument> read =
        NSXMLDocument::documentWithContentsOfURL(NSURL::fileURLWithPath(path(folder + "/a.xml").get(), false).get(), 0);
    ASSERT_TRUE(read);
    EXPECT_EQ("1", Utf8(read->rootElement()->attributeForName(NSStr("x").get())->stringValue().get()));
    // A folder, or nothing, in the file's place: no bytes, no document, no property list, no exception.
    for (const std::string& bad : {folder, folder + "/missing.xml"}) {
        SCOPED_TRACE(bad);
        // On POSIX systems opening a folder for reading can succeed and only the read itself
        // fails, so a successful open does not prove there are bytes to return.
        EXPECT_FALSE(NSData::dataWithContentsOfFile(path(bad).get()));
        NSRef<NSError> error;
        // The false says the path is not a folder, even on the pass where it is one, so the
        // failure has to be found when reading and not from the form of the URL.
        EXPECT_FALSE(NSXMLDocument::documentWithContentsOfURL(NSURL::fileURLWithPath(path(bad).get(), false).get(), 0,
                                                              &error));
        EXPECT_TRUE(error);
        EXPECT_FALSE(NSPropertyListReadFile(path(bad).get()));
    }
    std::filesystem::remove_all(folder);
}

}  // namespace ArchiveXmlTests
