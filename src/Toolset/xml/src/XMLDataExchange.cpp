// The data exchange of objects with XML elements.
#include "Toolset/Xml/XMLDataExchange.h"

#include <xercesc/dom/DOM.hpp>

// Moves values between objects and XML elements, in a direction fixed by the mode of the
// CXMLDataExchange, so one exchange routine serves both saving and loading. Writing appends
// attributes and child elements. Reading mostly consumes: a value that was read is taken out of
// the element, so a further call with the same name reaches the next child of that name. The free
// functions at the end build on this to put archived objects into CDATA sections, store an object
// as XML inside an archive, and copy one object to another through a temporary document.
XERCES_CPP_NAMESPACE_USE

using PObj::CUnicodeString;

namespace {

const char* const SourcePath = "Src/XMLDataExchange";

void Error(int line)
{
    PObj::GenerateInternalError(0, SourcePath, line, 0);
}

const wchar_t SelectionNamespaces[] = L"SelectionNamespaces";

const PObj::CError& Registered(const PObj::CError& error, const wchar_t* text)
{
    // The text is registered while the constant below is being initialised, so both are ready
    // together. The returned reference is to the caller's temporary, which lives until the end of
    // that initialisation; the constant must stay a copy and not become a reference.
    PObj::RegisterMessageText(error.Id().Ptr(), text);
    return error;
}

}  // namespace

const PObj::CError ERR_XML_BAD_VALUE =
    Registered(PObj::CError(L"ERR_XML_BAD_VALUE"), L"The attribute %0 has a value that is not valid: \"%1\".");

namespace XmlDataExchangeDetail {

void ReportBadValue(const CUnicodeString& name, const CUnicodeString& text)
{
    // A stored file may hold anything: the message shows no more than the start of the value.
    const int Shown = 40;
    // A value of 40 characters is shown whole; one of 41 is shown as its first 40 followed by
    // "...".
    PObj::GenerateCheck(ERR_XML_BAD_VALUE, name, text.Length() > Shown ? text.Left(Shown) + L"..." : text);
}

}  // namespace XmlDataExchangeDetail

XML::CXmlElement CXMLDataExchange::appendChild(const CUnicodeString& name, const CUnicodeString& prefix,
                                               const CUnicodeString& uri)
{
    return XMLFunctions::AppendChild(element, name, prefix, uri);
}

bool CXMLDataExchange::DDX_Attribute(const CUnicodeString& name, CUnicodeString& value)
{
    if (IsWriting()) {
        element.SetAttribute(name, value);
        return true;
    }
    // When the attribute is absent, value is left alone and false is returned, so a default set by
    // the caller survives.
    XML::CXmlAttribute attribute = element.GetAttribute(name);
    if (attribute.IsNull())
        return false;
    value = attribute.GetText();
    // Removing what was read leaves in the element only those attributes that nobody asked for.
    element.RemoveAttribute(name);
    return true;
}

bool CXMLDataExchange::DDX_Element(const CUnicodeString& name, const CUnicodeString& prefix,
                                   const CUnicodeString& uri, CUnicodeString& value)
{
    if (IsWriting()) {
        appendChild(name, prefix, uri).SetText(value);
        return true;
    }
    XML::CXmlElement child = GetNextElement(name, prefix, uri);
    if (child.IsNull())
        return false;
    // Text that is split into several nodes, for example around a child element, is joined with
    // line breaks.
    value = child.GetText(L"\r\n");
    // GetNextElement looks for the first match each time. Without this step a second call with the
    // same name would return the same child again.
    child.DetachFromParent();
    return true;
}

bool CXMLDataExchange::DDX_CData(const CUnicodeString& name, CUnicodeString& value)
{
    if (IsWriting()) {
        XML::CXmlElement child = appendChild(name, CUnicodeString(), CUnicodeString());
        DOMElement* node = child.GetInterfacePtr();
        // A section cannot hold "]]>": it is split between "]]" and ">" into sections of their own
        // (the writer of Xerces-C 3.2 would drop the "]]>" when it splits a section itself).
        int start = 0;
        for (;;) {
            // For "a]]>b" the first search finds position 1, so the first section is "a]]" and
            // start moves to 3; the second section is ">b". An empty value still makes one empty
            // section, so it reads back as present and empty.
            const int end = value.Find(L"]]>", start);
            const CUnicodeString part = end < 0 ? value.Mid(start) : value.Mid(start, end + 2 - start);
            node->appendChild(node->getOwnerDocument()->createCDATASection(CBSTR2XmlCh(part).Ptr()));
            if (end < 0)
                break;
            start = end + 2;
        }
        return true;
    }
    XML::CXmlElement child = GetNextElement(name);
    if (child.IsNull())
        return false;
    CUnicodeString text;
    // Only CDATA nodes count, which restores the sections split in writing and ignores line breaks
    // and indentation that a pretty-printed file has around them.
    for (DOMNode* node = child.GetInterfacePtr()->getFirstChild(); node; node = node->getNextSibling())
        if (node->getNodeType() == DOMNode::CDATA_SECTION_NODE)
            text += CXmlCh2BSTR(node->getNodeValue()).String();
    value = text;
    child.DetachFromParent();
    return true;
}

bool CXMLDataExchange::DDX_XMLDDEObject(const CUnicodeString& name, const CUnicodeString& prefix,
                                        const CUnicodeString& uri, IXMLDDXObject* object)
{
    if (!object) {
        Error(117);
        return false;
    }
    if (!IsReading()) {
        XML::CXmlElement child = appendChild(name, prefix, uri);
        object->DoDataExchage(child.GetInterfacePtr(), IXMLDDXObject::modeWrite);
        return true;
    }
    XML::CXmlElement child = GetNextElement(name, prefix, uri);
    if (child.IsNull())
        return false;
    // The object reads from the child while it is still in the tree; it is detached only
    // afterwards.
    object->DoDataExchage(child.GetInterfacePtr(), IXMLDDXObject::modeRead);
    child.DetachFromParent();
    return true;
}

DOMElement* CXMLDataExchange::GetChild(const CUnicodeString& name)
{
    // Writing adds a new child at each call. Reading returns the first match and leaves it in
    // place, unlike the DDX methods, so repeated calls return the same child.
    if (IsWriting())
        return element.AppendChild(name).GetInterfacePtr();
    return element.SelectFirst(name).GetInterfacePtr();
}

XML::CXmlElement CXMLDataExchange::GetNextElement(const CUnicodeString& name) const
{
    return element.SelectFirst(name);
}

XML::CXmlElement CXMLDataExchange::GetNextElement(const CUnicodeString& name, const CUnicodeString& prefix,
                                                  const CUnicodeString& uri) const
{
    // Prefix and URI belong together: both are given or neither. The name must come without a
    // prefix, because it is joined to the prefix further down.
    if (prefix.IsEmpty() != uri.IsEmpty()) {
        Error(26);
        return XML::CXmlElement();
    }
    if (name.Find(L':') >= 0) {
        Error(27);
        return XML::CXmlElement();
    }
    if (prefix.IsEmpty())
        return GetNextElement(name);
    XML::CXmlDocument document = element.GetDocument();
    // The property belongs to the DOM document and is seen through every wrapper of it, so the old
    // value is remembered and put back on the normal path and on an exception alike. For prefix p,
    // URI u and name item, the binding is xmlns:p="u" and the expression is p:item.
    const CUnicodeString remembered = document.GetProperty(SelectionNamespaces);
    const CUnicodeString params[2] = {prefix, uri};
    document.SetProperty(SelectionNamespaces, PObj::SubstParam(L"xmlns:%0=\"%1\"", params, 2));
    XML::CXmlElement found;
    try {
        const CUnicodeString nameParams[2] = {prefix, name};
        found = GetNextElement(PObj::SubstParam(L"%0:%1", nameParams, 2));
    } catch (...) {
        document.SetProperty(SelectionNamespaces, remembered);
        throw;
    }
    document.SetProperty(SelectionNamespaces, remembered);
    return found;
}

bool CXMLDataExchange::GetCollectionItems(const CUnicodeString& collectionName, const CUnicodeString& itemName,
                                          int& count, PObj::CArray<CSafeArrayComPtr>& items)
{
    PObj::CArray<XML::CXmlElement> elements;
    // When writing, count is an input and that many empty items are created; when reading, it is
    // an output. In both cases items receives the elements in document order, and a collection
    // that was read stays in the tree.
    if (IsWriting()) {
        XML::CXmlElement collection = element.AppendChild(collectionName);
        collection.RemoveChildrenByName(itemName);
        for (int i = 0; i < count; i++)
            collection.AppendChild(itemName);
        collection.GetChildrenByName(itemName, elements);
        // Items are selected again after they were appended, and a different number means the name
        // does not select what it created.
        if (elements.Size() != count) {
            Error(178);
            return false;
        }
    } else {
        XML::CXmlElement collection = GetNextElement(collectionName);
        if (collection.IsNull())
            return false;
        collection.GetChildrenByName(itemName, elements);
        count = elements.Size();
    }
    items.DeleteAll();
    for (int i = 0; i < elements.Size(); i++)
        items.Add(CSafeArrayComPtr(elements[i].GetInterfacePtr()));
    return true;
}

namespace XMLFunctions {

XML::CXmlElement AppendChild(XML::CXmlElement& parent, const CUnicodeString& name, const CUnicodeString& prefix,
                             const CUnicodeString& uri)
{
    const char* const functionsPath = "Src/XMLFunctions";
    if (name.Find(L':') >= 0) {
        PObj::GenerateInternalError(0, functionsPath, 128, 0);
        return XML::CXmlElement();
    }
    if (prefix.IsEmpty() != uri.IsEmpty()) {
        PObj::GenerateInternalError(0, functionsPath, 129, 0);
        return XML::CXmlElement();
    }
    // The parent is tested before its interface pointer is used in the next check.
    if (parent.IsNull()) {
        PObj::GenerateInternalError(0, functionsPath, 130, 0);
        return XML::CXmlElement();
    }
    if (!parent.GetInterfacePtr()->getOwnerDocument()) {
        PObj::GenerateInternalError(0, functionsPath, 133, 0);
        return XML::CXmlElement();
    }
    const CUnicodeString params[2] = {prefix, name};
    // Without a prefix the name stands alone and the URI is empty too, so the element is created
    // in no namespace.
    const CUnicodeString qualifiedName = prefix.IsEmpty() ? name : PObj::SubstParam(L"%0:%1", params, 2);
    XML::CXmlElement child = parent.GetDocument().CreateElementNS(qualifiedName, uri);
    if (child.IsNull()) {
        PObj::GenerateInternalError(0, functionsPath, 141, 0);
        return XML::CXmlElement();
    }
    return parent.InsertLast(child);
}

}  // namespace XMLFunctions

bool XMLDDX_Serialize(CXMLDataExchange& ddx, const CUnicodeString& name, PObj::IObject* object)
{
    CUnicodeString text;
    if (ddx.IsWriting())
        text = XmlUnicodeStr<const PObj::IObject*>(object);
    const bool present = ddx.DDX_CData(name, text);
    // Text that is present but cannot be decoded is reported, and the result is still true: it
    // tells whether the element was there, not whether the object was loaded.
    if (ddx.IsReading() && present && !XmlValue<PObj::IObject* const>(text, object))
        Error(196);
    return present;
}

void SerializeXMLDDXObject(PObj::CArchive& archive, IXMLDDXObject* object)
{
    if (archive.IsStoring()) {
        // The version goes before the text, and loading reads the two in the same order. A stored
        // version above 0 is rejected before the text is read.
        archive.WriteSmallValue(0);
        XML::CXmlDocument document;
        XML::CXmlElement root = document.SetRootElement(L"root");
        CXMLDataExchange(root.GetInterfacePtr(), IXMLDDXObject::modeWrite).DDX_XMLDDEObject(L"object", object);
        archive << document.SaveToString();
        return;
    }
    if (archive.ReadSmallValue() > 0)
        PObj::GenerateCheck(PObj::ERR_BAD_ARCHIVE_VERSION, archive.Name());
    CUnicodeString text;
    archive >> text;
    XML::CXmlDocument document;
    document.LoadFromString(text);
    CXMLDataExchange(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead)
        .DDX_XMLDDEObject(L"object", object);
}

void CopyXMLDDXObject(const IXMLDDXObject* source, IXMLDDXObject* target)
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(L"root");
    // Writing leaves the source unchanged.
    CXMLDataExchange(root.GetInterfacePtr(), IXMLDDXObject::modeWrite)
        .DDX_XMLDDEObject(L"object", const_cast<IXMLDDXObject*>(source));
    // The target reads from the tree the source has just written, without a detour through text.
    // Only what DoDataExchage exchanges is carried over.
    CXMLDataExchange(root.GetInterfacePtr(), IXMLDDXObject::modeRead).DDX_XMLDDEObject(L"object", target);
}
