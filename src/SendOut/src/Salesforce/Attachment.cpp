/*
 * Moves an attachment record between its SOAP XML element, its fields in memory and an archive. In
 * XML the body is Base64 text; in memory and in the archive it is raw bytes, so Create decodes it
 * and CreateXmlNode encodes it again. Reading requires the Body and ParentId nodes and treats the
 * other attachment fields as optional. BodyLength and OwnerId are read and archived but not
 * written to XML. The base class handles the common part and runs first in each direction.
 */
#include "Salesforce/Attachment.h"

#include <climits>

#include "PObj/MemoryFile.h"
#include "PObj/TextForms.h"
#include "Toolset/Tools/Base64Coder.h"

namespace Salesforce {

namespace {

// Names without the namespace prefix, as GetParameterNames hands them out; Prefixed adds the
// prefix when a node is read or written.
const wchar_t* const Parameters[] = {L"Body",           L"BodyLength",  L"ConnectionReceivedId", L"ConnectionSentId",
                                     L"ContentType",    L"Description", L"IsPartnerShared",      L"IsPrivate",
                                     L"OwnerId",        L"ParentId"};

PObj::CUnicodeString Prefixed(const wchar_t* name)
{
    return CSalesForceObjectImpl::CreateParamWithSfNameSpace(name);
}

// Reads a node that must exist and raises a SOAP error naming the full path when it does not. The
// message goes in as an argument of "%s", so a percent sign in it is not taken as formatting.
void RequireText(const CXMLNode* element, const wchar_t* name, PObj::CUnicodeString& value)
{
    const PObj::CUnicodeString path = Prefixed(name);
    if (!CSoapMessage::TryGetParameter(path, value, element))
        CSoapMessage::ThrowSoapException(nullptr, L"%s", (PObj::CUnicodeString(L"Missing parameter node: ") + path).Ptr());
}

// The body's Base64 text is well-formed: a multiple of four characters of the alphabet with at most
// two "=" at the end only.
bool IsWellFormedBase64(const PObj::CString& text)
{
    // Empty text passes, since its length 0 is a multiple of four, and gives an empty body.
    const int length = text.Length();
    if (length % 4 != 0)
        return false;
    int padding = 0;
    for (int i = 0; i < length; i++) {
        const char c = text[i];
        if (c == '=') {
            padding++;
            continue;
        }
        // Once a "=" was seen, any other character fails. "QQ==" passes with a padding of 2,
        // "Q=Q=" fails at the second Q, and "Q===" gets through the loop but fails the final limit
        // with 3.
        if (padding > 0 || PObjExt::CBase64Coder::mimeBase64Alphabet.Find(c) < 0)
            return false;
    }
    return padding <= 2;
}

}  // namespace

CAttachment::CAttachment()
{
    // The call is qualified because this class's own Create hides the base overloads.
    CSalesForceObjectImpl::Create(GetTypeName(), PObj::CUnicodeString(), PObj::CUnicodeString());
}

PObj::CUnicodeString CAttachment::GetTypeName()
{
    return L"Attachment";
}

// Old entries are removed first, so the caller gets exactly this list even when the array is
// reused.
void CAttachment::GetParameterNames(PObj::CArray<PObj::CUnicodeString>& names)
{
    names.DeleteAt(0, names.Size());
    for (const wchar_t* name : Parameters)
        names.Add(name);
}

PObj::CUnicodeString CAttachment::GetObjectNameForErrorMessage() const
{
    POBJ_INTERNAL_ERROR();
    return PObj::CUnicodeString();
}

// Expects text that IsWellFormedBase64 has accepted. For example, "QUJD" becomes the three bytes
// of "ABC".
void CAttachment::createBodyFromString(const PObj::CUnicodeString& text)
{
    PObj::CMemoryFile file(1024);
    PObjExt::CBase64Coder coder(PObjExt::CBase64Coder::mimeBase64Alphabet, '=');
    coder.Decode(text.CreateString(0), file);
    // Decoding leaves the file position behind the last byte written, so it must go back to the
    // start before the read.
    file.Seek(0, 0);
    const int64_t length = file.GetLength();
    // The array takes an int size; a greater length would be cut by the cast below.
    if (length > INT_MAX) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    body.SetSize(static_cast<int>(length));
    // An empty body has no element 0 to take the address of, so the length is tested first.
    if (length > 0 && file.Read(&body[0], static_cast<int>(length)) != static_cast<int>(length))
        POBJ_INTERNAL_ERROR();
}

// The reverse of createBodyFromString, with the same alphabet and padding character; the two must
// stay in step for a body to survive the round trip.
PObj::CUnicodeString CAttachment::createBodyString() const
{
    if (body.Size() == 0)
        return PObj::CUnicodeString();
    PObj::CMemoryFile file(1024);
    file.Write(&body[0], body.Size());
    file.Seek(0, 0);
    PObjExt::CBase64Coder coder(PObjExt::CBase64Coder::mimeBase64Alphabet, '=');
    const PObj::CString text = coder.Encode(file);
    return PObj::CUnicodeString(text.Ptr(), text.Length(), 0);
}

void CAttachment::Create(const CXMLNode* element)
{
    if (!element) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CSalesForceObjectImpl::Create(element);
    PObj::CUnicodeString text;
    RequireText(element, L"Body", text);
    // A broken text would load part of the body silently: it is refused as a whole.
    if (!IsWellFormedBase64(text.CreateString(0)))
        CSoapMessage::ThrowSoapException(CSoapMessage::FindParameter(Prefixed(L"Body"), element),
                                         L"Invalid parameter node value: %s", text.Ptr());
    createBodyFromString(text);
    // The results are ignored on purpose of being optional: a missing node here is no error.
    CSoapMessage::TryGetParameter(Prefixed(L"BodyLength"), bodyLength, element);
    CSoapMessage::TryGetParameter(Prefixed(L"ConnectionReceivedId"), connectionReceivedId, element);
    CSoapMessage::TryGetParameter(Prefixed(L"ConnectionSentId"), connectionSentId, element);
    CSoapMessage::TryGetParameter(Prefixed(L"ContentType"), contentType, element);
    CSoapMessage::TryGetParameter(Prefixed(L"Description"), description, element);
    CSoapMessage::TryGetParameter(Prefixed(L"IsPartnerShared"), partnerShared, element);
    CSoapMessage::TryGetParameter(Prefixed(L"IsPrivate"), isPrivate, element);
    CSoapMessage::TryGetParameter(Prefixed(L"OwnerId"), ownerId, element);
    // Checked last, so when this raises its error the fields above have already been filled.
    RequireText(element, L"ParentId", parentId);
}

// Adds one record under the parent. Body and ParentId are written even when empty; the other texts
// appear only when they have content and the flags only when true, so a missing flag node stands
// for false.
void CAttachment::CreateXmlNode(CXMLNode* parent) const
{
    if (!parent) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    CXMLNode* record = CreateBaseXmlNodeWithName(parent);
    CSoapMessage::SetStringParameter(Prefixed(L"Body"), createBodyString(), record);
    const std::pair<const wchar_t*, const PObj::CUnicodeString*> texts[] = {
        {L"ConnectionReceivedId", &connectionReceivedId},
        {L"ConnectionSentId", &connectionSentId},
        {L"ContentType", &contentType},
        {L"Description", &description}};
    for (const auto& [name, value] : texts) {
        if (!value->IsEmpty())
            CSoapMessage::SetStringParameter(Prefixed(name), *value, record);
    }
    if (partnerShared)
        CSoapMessage::SetStringParameter(Prefixed(L"IsPartnerShared"), PObj::UnicodeStr(true), record);
    if (isPrivate)
        CSoapMessage::SetStringParameter(Prefixed(L"IsPrivate"), PObj::UnicodeStr(true), record);
    CSoapMessage::SetStringParameter(Prefixed(L"ParentId"), parentId, record);
}

// The body serializes itself in both directions, so it stays outside the branch. The two field
// lists must keep the same order, because the archive is read back in the sequence it was written;
// a new field belongs at the same place in both.
void CAttachment::Serialize(PObj::CArchive& archive)
{
    CSalesForceObjectImpl::Serialize(archive);
    body.Serialize(archive);
    if (archive.IsStoring()) {
        archive << bodyLength << connectionReceivedId << connectionSentId << contentType << description << partnerShared
                << isPrivate << ownerId << parentId;
    } else {
        archive >> bodyLength >> connectionReceivedId >> connectionSentId >> contentType >> description >>
            partnerShared >> isPrivate >> ownerId >> parentId;
    }
}

}  // namespace Salesforce
