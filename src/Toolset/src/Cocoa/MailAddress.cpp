// Recipient fields of mail hand-offs.
#include "Toolset/Cocoa/MailAddress.h"

namespace Mapi {

namespace {

const wchar_t separators[] = L"<>()[] \t";

bool IsSeparator(wchar_t ch)
{
    return ch != 0 && wcschr(separators, ch) != nullptr;
}

const PObj::CError& RegisteredMessage()
{
    static const bool registered = [] {
        PObj::RegisterMessageText(L"ERR_TOOLS_WRONG_EMAIL_ADDRESS_PATTERN", L"Invalid e-mail address.");
        return true;
    }();
    (void)registered;
    return ERR_TOOLS_WRONG_EMAIL_ADDRESS_PATTERN;
}

[[noreturn]] void WrongAddress()
{
    PObj::GenerateCheck(RegisteredMessage());
}

}  // namespace

const PObj::CError ERR_TOOLS_WRONG_EMAIL_ADDRESS_PATTERN(L"ERR_TOOLS_WRONG_EMAIL_ADDRESS_PATTERN");

// Built with the module, so that the text is known before the first address is checked.
[[maybe_unused]] static const PObj::CError& messageAtStart = RegisteredMessage();

void CheckEmailAddress(const PObj::CUnicodeString& address)
{
    if (address.FindOneOf(separators) >= 0)
        WrongAddress();
    const int at = address.Find(L'@');
    if (at <= 0 || address.Find(L'@', at + 1) >= 0)
        WrongAddress();
    const int length = address.Length();
    const int dot = address.Find(L'.', at + 1);
    if (dot < 0 || dot == at + 1 || dot == length - 1)
        WrongAddress();
    for (int next = address.Find(L'.', dot + 1); next >= 0; next = address.Find(L'.', next + 1)) {
        if (address[next - 1] == L'.' || next == length - 1)
            WrongAddress();
    }
}

void splitNameAndAddress(const PObj::CUnicodeString& entry, PObj::CArray<CRecipient>& recipients)
{
    const int at = entry.ReverseFind(L'@');
    if (at < 0)
        WrongAddress();
    int separator = -1;
    for (int i = at - 1; i >= 0; i--) {
        if (IsSeparator(entry[i])) {
            separator = i;
            break;
        }
    }
    PObj::CUnicodeString name;
    PObj::CUnicodeString address = entry;
    if (separator >= 0) {
        name = entry.Left(separator);
        address = entry.Mid(separator);
    }

    int start = 0;
    while (start < address.Length() && IsSeparator(address[start]))
        start++;
    address = address.Mid(start);
    address = address.Left(address.SpanExcludingLength(separators));
    CheckEmailAddress(address);

    start = 0;
    while (start < name.Length() && name[start] == L'"')
        start++;
    name = name.Mid(start);
    const int quote = name.Find(L'"');
    if (quote >= 0)
        name = name.Left(quote);

    recipients.Add(CRecipient(name, address));
}

void SplitAddressString(const PObj::CUnicodeString& text, PObj::CArray<CRecipient>& recipients)
{
    recipients.DeleteAll();
    int start = 0;
    while (start <= text.Length()) {
        int end = text.FindOneOf(L",;", start);
        if (end < 0)
            end = text.Length();
        PObj::CUnicodeString piece = text.Mid(start, end - start);
        piece.Trim();
        if (!piece.IsEmpty())
            splitNameAndAddress(piece, recipients);
        start = end + 1;
    }
}

}  // namespace Mapi
