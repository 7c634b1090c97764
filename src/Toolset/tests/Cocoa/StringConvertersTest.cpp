// Wide strings to and from Cocoa strings, file URLs and errors.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "Toolset/Cocoa/MailAddress.h"
#include "Toolset/Cocoa/StringConverters.h"

namespace {

// Text, paths and exceptions are turned into Cocoa objects and, where possible, back again, and
// the results are compared with the originals. Each test opens an autorelease pool first, because
// the objects it receives as plain pointers are not released by the test. Null and empty input are
// covered as well.
TEST(StringConverters, StringsKeepTheirCodeUnits)
{
    NSAutoreleasePool pool;
    // A letter, a character above U+FFFF as its surrogate pair, and a non-Latin letter.
    const wchar_t units[] = {L'a', 0xD83D, 0xDE00, 0x0436, 0};
    const PObj::CUnicodeString text(units);
    NSString* string = UniStrToNSString(text);
    ASSERT_NE(string, nullptr);
    // The character above U+FFFF counts as two units, so three characters give a length of 4.
    EXPECT_EQ(string->length(), 4u);
    EXPECT_EQ(string->characterAtIndex(1), 0xD83D);
    EXPECT_EQ(string->characterAtIndex(2), 0xDE00);
    EXPECT_EQ(CUnicodeStringConverter::CUnicodeString(string), text);

    NSRef<NSString> owned = CUnicodeStringConverter::initWithCUnicodeString(&text);
    EXPECT_TRUE(owned->isEqualToString(string));
    const PObj::CUnicodeString empty;
    EXPECT_EQ(CUnicodeStringConverter::stringWithCUnicodeString(&empty)->length(), 0u);
    // A null string converts to an empty one. The cast is needed because a bare nullptr would not
    // tell the NSString overload from the one for NSURL.
    EXPECT_TRUE(CUnicodeStringConverter::CUnicodeString(static_cast<const NSString*>(nullptr)).IsEmpty());
}

TEST(StringConverters, FileURLsOfExistingPathsOnly)
{
    NSAutoreleasePool pool;
    std::string folder = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/conv-XXXXXX";
    // mkdtemp replaces the six X characters inside the string's own buffer. The length stays the
    // same, so folder is still valid and holds the real name afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // Accented letters and a space are escaped in a URL, so getting the same path back shows that
    // the escapes are decoded.
    const std::string file = folder + "/d\xC3\xA9j\xC3\xA0 vu.txt";
    // The file has to exist before the conversion, because a path that leads nowhere gives a null
    // URL.
    fclose(fopen(file.c_str(), "w"));
    const PObj::CUnicodeString path(file.c_str());

    NSURL* url = UniStrToNSURL(path);
    ASSERT_NE(url, nullptr);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(CUnicodeStringConverter::CUnicodeString(url), path);

    const PObj::CUnicodeString missing((folder + "/missing.txt").c_str());
    EXPECT_EQ(UniStrToNSURL(missing), nullptr);
    // The file goes first, since rmdir removes only empty folders.
    unlink(file.c_str());
    rmdir(folder.c_str());
}

TEST(StringConverters, ErrorsCarryTheExceptionText)
{
    NSAutoreleasePool pool;
    PObj::CCheckException* exception = nullptr;
    try {
        Mapi::CheckEmailAddress(L"no address");
    } catch (PObj::CCheckException* e) {
        exception = e;
    }
    ASSERT_NE(exception, nullptr);
    NSError* error = CExceptionErrorConverter::errorWithDomain(NSStr("com.zarvo.ErrorDomain"), 42, exception);
    // The exception is deleted before the error is read, so the checks below also prove that the
    // error keeps its own copy of the text.
    exception->Delete();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), 42);
    EXPECT_EQ(error->domain()->utf8(), "com.zarvo.ErrorDomain");
    EXPECT_EQ(error->localizedDescription()->utf8(), "Invalid e-mail address.");
}

}  // namespace
