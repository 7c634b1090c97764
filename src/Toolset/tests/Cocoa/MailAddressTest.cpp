// Recipient fields and address checks.
#include <gtest/gtest.h>

#include "PObjTesting.h"
#include "Toolset/Cocoa/MailAddress.h"

namespace {

// The address check and the splitting of a recipient field both report a bad address through this
// one message id. The tests compare the id, and an empty string stands for no error; the readable
// text is checked once, in the last test.
const std::wstring wrongAddress = L"ERR_TOOLS_WRONG_EMAIL_ADDRESS_PATTERN";

TEST(MailAddress, CheckEmailAddress)
{
    // The domain carries most of the rules: it needs a dot, and no dot may come first, last or
    // next to another. There must be exactly one at sign with something before it, and white space
    // or angle brackets make the address invalid.
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"john@example.com", true},
        {L"j..d@example.com", true},  // dots before the at sign are not examined
        {L"a@b.c.d", true},
        {L"john@examplecom", false},
        {L"john@.example.com", false},
        {L"john@example..com", false},
        {L"john@example.com.", false},
        {L"john@example.", false},
        {L"@example.com", false},
        {L"john@ex@ample.com", false},
        {L"john", false},
        {L"john doe@example.com", false},
        {L"<john@example.com>", false},
        {L"john\t@example.com", false},
        {L"", false},
    };
    for (const auto& [address, valid] : cases) {
        const auto& checked = address;  // a lambda of clang 14 cannot capture a structured binding
        const std::wstring error = PObjTesting::CheckErrorOf([&] { Mapi::CheckEmailAddress(checked); });
        EXPECT_EQ(error, valid ? L"" : wrongAddress) << address;
    }
}

TEST(MailAddress, SplitAddressStringIntoRecipients)
{
    struct Case {
        const wchar_t* text;
        std::vector<std::pair<std::wstring, std::wstring>> recipients;
    } cases[] = {
        {L"\"John Smith\" <john@example.com>; jane@example.org",
         {{L"John Smith", L"john@example.com"}, {L"", L"jane@example.org"}}},
        {L"John <john@example.com>", {{L"John ", L"john@example.com"}}},
        {L"a@b.cd,,  ;b@c.de ,", {{L"", L"a@b.cd"}, {L"", L"b@c.de"}}},
        {L"(Team) [team@example.com]", {{L"(Team) ", L"team@example.com"}}},
        {L"\"\"Quoted\" rest\" <q@example.com>", {{L"Quoted", L"q@example.com"}}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        PObj::CArray<Mapi::CRecipient> recipients;
        // The list starts with an old entry to show that splitting replaces the contents. Even the
        // empty text must leave a size of 0.
        recipients.Add(Mapi::CRecipient(L"stale", L"stale@example.com"));
        Mapi::SplitAddressString(c.text, recipients);
        ASSERT_EQ(recipients.Size(), static_cast<int>(c.recipients.size())) << c.text;
        for (int i = 0; i < recipients.Size(); i++) {
            EXPECT_EQ(std::wstring(recipients[i].Name.Ptr()), c.recipients[i].first) << c.text;
            EXPECT_EQ(std::wstring(recipients[i].Address.Ptr()), c.recipients[i].second) << c.text;
        }
    }
}

TEST(MailAddress, BadEntriesRaiseTheMessage)
{
    // One bad entry fails the whole call, even after a good one. "John <john@example>" fails
    // because the address inside the brackets goes through the same check and has no dot in its
    // domain.
    for (const wchar_t* text : {L"John Smith", L"john@example.com; nobody", L"John <john@example>"}) {
        PObj::CArray<Mapi::CRecipient> recipients;
        EXPECT_EQ(PObjTesting::CheckErrorOf([&] { Mapi::SplitAddressString(text, recipients); }), wrongAddress)
            << text;
    }
    try {
        Mapi::CheckEmailAddress(L"bad");
    } catch (PObj::CCheckException* e) {
        EXPECT_STREQ(e->MessageText().Ptr(), L"Invalid e-mail address.");
        // The exception is thrown as a pointer, so whoever catches it has to dispose of it, after
        // reading its text.
        e->Delete();
    }
}

}  // namespace
