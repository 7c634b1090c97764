// Recipients of a mail hand-off: parsing the recipient field and checking addresses.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"
#include "PObj/Strings.h"

namespace Mapi {

// One recipient: the display name (may be empty) and the address.
class CRecipient {
public:
    CRecipient() = default;
    CRecipient(const PObj::CUnicodeString& name, const PObj::CUnicodeString& address) : Name(name), Address(address) {}

    PObj::CUnicodeString Name;
    PObj::CUnicodeString Address;
};

// "Invalid e-mail address."
extern const PObj::CError ERR_TOOLS_WRONG_EMAIL_ADDRESS_PATTERN;

// Raises ERR_TOOLS_WRONG_EMAIL_ADDRESS_PATTERN when the address is not well formed: no brackets,
// blanks or tabs; one at sign, not first; after it a point that neither follows the at sign nor ends
// the address; no two points in a row after the at sign and no point at the end.
void CheckEmailAddress(const PObj::CUnicodeString& address);

// Splits a recipient field at ',' and ';' into recipients, in order; empty pieces are skipped. The
// array is emptied first. A piece without a valid address raises the message above.
void SplitAddressString(const PObj::CUnicodeString& text, PObj::CArray<CRecipient>& recipients);

// Appends the recipient of one entry such as "\"Name\" <address>", "Name <address>" or "address".
void splitNameAndAddress(const PObj::CUnicodeString& entry, PObj::CArray<CRecipient>& recipients);

}  // namespace Mapi

template <>
struct PObj::CArrayRelocation<Mapi::CRecipient> {
    static constexpr ::PObj::TArrayRelocation Kind = ::PObj::AR_Bitwise;
};
