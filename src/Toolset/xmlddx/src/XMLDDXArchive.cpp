// Archive-style exchange of objects with XML documents.
#include "Toolset/XmlTree/XMLDDXArchive.h"

using PObj::CUnicodeString;

namespace XML {

namespace {

// Misuse of an archive is reported against the archive's source.
void Error(int line)
{
    // Callers carry on with a fallback after this call, so they still keep both stacks consistent
    // if it returns. The number tells which check failed.
    PObj::GenerateInternalError(0, "Src/XML.DDXArchive", line, 0);
}

}  // namespace

CXMLDDEArchive::CXMLDDEArchive(const CXmlElement& element, TMode mode)
    : mode(mode), document(CXmlDocument::CEmpty{})
{
    // The given element fills level 0 of the stack at once, so tags opened later become its
    // children and the empty document is not used for them.
    elements.Add(element);
    // Index -1: the archive's own element is never closed by Close.
    namespaces.Add(CSwitch{CUnicodeString(), -1});
}

CXMLDDEArchive::CXMLDDEArchive(const CXmlDocument& document, TMode mode) : mode(mode), document(document) {}

CUnicodeString CXMLDDEArchive::currentNamespace() const
{
    if (namespaces.Size() == 0) {
        Error(213);
        return CUnicodeString();
    }
    return namespaces.Last().URI;
}

void CXMLDDEArchive::pushxmlns(const CUnicodeString& uri)
{
    // A repeated URI gets no entry of its own. Close then finds no entry with the closing
    // element's index and leaves the outer one in force.
    if (namespaces.Size() > 0 && namespaces.Last().URI == uri)
        return;
    // The index is that of the innermost element, so the element must be added before this call.
    // With three elements on the stack the entry gets index 2, and Close drops it together with
    // that element.
    namespaces.Add(CSwitch{uri, elements.Size() - 1});
}

bool CXMLDDEArchive::OpenTag(const wchar_t* tagName, IDDXObject* object)
{
    INamespaces* objectNamespaces = object ? object->GetNamespaces() : nullptr;
    const int depth = elements.Size();
    if (!isTagOpened()) {
        // The outermost tag needs an object. This is the one refusal that adds no level, so no
        // Close belongs to it.
        if (!object) {
            Error(91);
            return false;
        }
        if (mode == M_Write)
            writeFirst(tagName, objectNamespaces);
        else
            putFirst(tagName, objectNamespaces);
    } else if (mode == M_Write) {
        writeNext(tagName, objectNamespaces, object != nullptr);
    } else {
        putNext(tagName, objectNamespaces, object != nullptr);
    }
    if (!isTagOpened())
        Error(99);
    // Whatever path was taken, exactly one level is added, with a null element standing for a tag
    // that was not found. This keeps each later Close matched to its own level.
    if (elements.Size() != depth + 1)
        Error(100);
    // False means nothing usable was found, yet the null level stays on the stack until Close
    // removes it.
    return elements.Size() > 0 && !elements.Last().IsNull();
}

void CXMLDDEArchive::writeFirst(const wchar_t* tagName, INamespaces* objectNamespaces)
{
    if (mode != M_Write || isTagOpened())
        Error(170);
    if (!document.GetRootElement().IsNull())
        Error(172);
    CUnicodeString uri = objectNamespaces ? objectNamespaces->GetCurrent() : CUnicodeString();
    elements.Add(document.SetRootElement(tagName, uri));
    pushxmlns(uri);
}

void CXMLDDEArchive::putFirst(const wchar_t* tagName, INamespaces* objectNamespaces)
{
    if (mode != M_Read || isTagOpened())
        Error(182);
    CXmlElement root = document.GetRootElement();
    if (root.IsNull())
        Error(184);
    // An empty tagName accepts a root of any name. A wrong name drops the root, which leads to the
    // null level below.
    if (*tagName != 0 && !root.IsNull() && root.GetName() != tagName) {
        Error(187);
        root = CXmlElement();
    }
    if (root.IsNull()) {
        // Only when internal errors return: an archive that finds nothing.
        elements.Add(CXmlElement());
        pushxmlns(CUnicodeString());
        return;
    }
    putConverted(root, objectNamespaces);
}

void CXMLDDEArchive::writeNext(const wchar_t* tagName, INamespaces* objectNamespaces, bool hasObject)
{
    if (mode != M_Write)
        Error(106);
    CXmlElement parent = elements.Size() > 0 ? elements.Last() : CXmlElement();
    if (parent.IsNull()) {
        Error(108);
        elements.Add(CXmlElement());
        return;
    }
    // A tag without an object inherits the namespace in force, an object with namespaces uses its
    // current one, and an object without them writes into no namespace.
    CUnicodeString uri;
    if (!hasObject)
        uri = currentNamespace();
    else if (objectNamespaces)
        uri = objectNamespaces->GetCurrent();
    CXmlElement child = parent.GetDocument().CreateElementNS(tagName, uri);
    CXmlElement appended = parent.InsertLast(child);
    if (appended.GetInterfacePtr() != child.GetInterfacePtr())
        Error(247);
    elements.Add(appended);
    pushxmlns(uri);
}

void CXMLDDEArchive::putNext(const wchar_t* tagName, INamespaces* objectNamespaces, bool hasObject)
{
    if (mode != M_Read)
        Error(116);
    if (isEmpty()) {
        // Inside an element that was not found nothing is found either.
        elements.Add(CXmlElement());
        return;
    }
    const CXmlElement parent = elements.Last();
    if (hasObject && objectNamespaces) {
        PObj::CArray<CXmlElement> candidates;
        // Matching on local-name() finds children whatever their namespace. The loop then takes
        // the first one whose URI the object supports.
        parent.Select(CUnicodeString::Formatted(L"child::*[local-name()='%s']", tagName), candidates);
        CXmlElement accepted;
        for (int i = 0; i < candidates.Size() && accepted.IsNull(); i++)
            if (objectNamespaces->IsSuppported(candidates[i].GetnamespaceURI()))
                accepted = candidates[i];
        putConverted(accepted, objectNamespaces);
        return;
    }
    if (!hasObject && objectNamespaces)
        Error(122);
    // A plain tag pushes no namespace entry, so the enclosing one stays in force.
    elements.Add(parent.SelectFirst(CUnicodeString::Formatted(L"child::%s", tagName)));
    if (hasObject)
        pushxmlns(CUnicodeString());
}

void CXMLDDEArchive::putConverted(const CXmlElement& element, INamespaces* objectNamespaces)
{
    if (element.IsNull()) {
        elements.Add(element);
        return;
    }
    if (!objectNamespaces) {
        // An object without namespaces reads only elements without one.
        elements.Add(element.GetnamespaceURI().IsEmpty() ? element : CXmlElement());
        pushxmlns(CUnicodeString());
        return;
    }
    PObj::CArray<CUnicodeString> transformations;
    // The returned URI is the one in force after the transformations, so it is checked and pushed
    // instead of the element's own.
    CUnicodeString uri = objectNamespaces->GetTransformations(element.GetnamespaceURI(), transformations);
    if (!objectNamespaces->IsSuppported(uri))
        Error(157);
    elements.Add(transformations.IsEmpty() ? element : transform(element, transformations));
    pushxmlns(uri);
}

CXmlElement CXMLDDEArchive::transform(const CXmlElement& element, const PObj::CArray<CUnicodeString>& transformations)
{
    // Transformations are declared, not carried out: each is checked to be XML, then refused.
    for (int i = 0; i < transformations.Size(); i++) {
        CXmlDocument transformation;
        transformation.LoadFromString(transformations[i]);
        Error(296);
    }
    return element;
}

void CXMLDDEArchive::Close()
{
    // The marker index -1 shows that level 0 came from the constructor. With only that level left,
    // there is no opened tag to close.
    const bool ownElementOnly = namespaces.Size() > 0 && namespaces[0].Index == -1 && elements.Size() == 1;
    if (elements.Size() == 0 || ownElementOnly) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    const int n = elements.Size() - 1;
    CXmlElement innermost = elements.Last();
    if (isTagOpened() && !innermost.IsNull()) {
        // When writing, an element with neither attributes nor child nodes is dropped from the
        // document. A parent whose children were all dropped this way can then vanish at its own
        // Close. When reading, the element is always detached, so the next OpenTag with the same
        // name finds the following sibling instead of the same element again.
        bool keep = innermost.GetAttributesCount() > 0 || innermost.Select(L"child::node()").count() > 0;
        if (!keep || mode == M_Read)
            innermost.DetachFromParent();
    }
    elements.SetSize(n);
    // Here n is the index of the element just removed. An entry with a lower index belongs to an
    // outer element and must stay.
    if (namespaces.Size() > 0 && namespaces.Last().Index == n)
        namespaces.SetSize(namespaces.Size() - 1);
}

bool CXMLDDEArchive::DDX_Attribute(const wchar_t* name, CUnicodeString& value)
{
    if (isEmpty()) {
        Error(53);
        return false;
    }
    CXmlElement element = elements.Last();
    if (mode == M_Write) {
        element.SetAttribute(name, value);
        return true;
    }
    CXmlAttribute attribute = element.GetAttribute(name);
    // A missing attribute leaves value untouched, so a default set by the caller survives.
    if (attribute.IsNull())
        return false;
    value = attribute.GetText();
    // Reading consumes the attribute: a second read of the same name returns false.
    element.RemoveAttribute(name);
    return true;
}

void CXMLDDEArchive::DDX_Text(CUnicodeString& value)
{
    if (isEmpty()) {
        Error(70);
        return;
    }
    CXmlElement element = elements.Last();
    if (mode == M_Write)
        element.SetText(value);
    else
        value = element.GetText(CUnicodeString());
}

}  // namespace XML
