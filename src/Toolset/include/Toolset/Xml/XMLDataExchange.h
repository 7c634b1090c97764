// The data exchange of objects with XML: an object implements one function, DoDataExchage, that
// writes its fields into an element or reads them back, depending on the mode, through a
// CXMLDataExchange over that element.
//
// Reading consumes the XML: an attribute that is read is removed and a child element that is read
// is detached, so the next element of a name is always the first remaining one. Missing data
// answers false and leaves the value as it was, so a reader's defaults are the values held before.
// Names that find elements are XPath 2 expressions on the exchange's element.
#pragma once

#include "Toolset/Xml/XMLDataConversion.h"
#include "Toolset/Xml/XmlTools.h"

class IXMLDDXObject {
public:
    // A fixed underlying type: a mode read from outside may hold any int, which callers refuse.
    enum TMode : int { modeRead = 0, modeWrite = 1 };
    virtual void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, TMode mode) = 0;

protected:
    ~IXMLDDXObject() = default;
};

// An element together with a holder of its document, so that collection items keep it alive.
class CSafeArrayComPtr {
public:
    CSafeArrayComPtr() : element(nullptr) {}
    explicit CSafeArrayComPtr(XERCES_CPP_NAMESPACE::DOMElement* element)
        : element(element), document(element ? element->getOwnerDocument() : nullptr)
    {
    }
    XERCES_CPP_NAMESPACE::DOMElement* Get() const { return element; }
    operator XERCES_CPP_NAMESPACE::DOMElement*() const { return element; }

private:
    XERCES_CPP_NAMESPACE::DOMElement* element;
    CDocumentAutoRelease document;
};

class CXMLDataExchange {
public:
    CXMLDataExchange(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
        : mode(mode), element(element)
    {
    }

    IXMLDDXObject::TMode GetMode() const { return mode; }
    bool IsWriting() const { return mode == IXMLDDXObject::modeWrite; }
    bool IsReading() const { return mode == IXMLDDXObject::modeRead; }
    XML::CXmlElement GetElement() const { return element; }

    // An attribute of the element.
    bool DDX_Attribute(const PObj::CUnicodeString& name, PObj::CUnicodeString& value);
    // A child element with text; reading joins its text nodes with "\r\n".
    bool DDX_Element(const PObj::CUnicodeString& name, const PObj::CUnicodeString& prefix,
                     const PObj::CUnicodeString& uri, PObj::CUnicodeString& value);
    bool DDX_Element(const PObj::CUnicodeString& name, PObj::CUnicodeString& value)
    {
        return DDX_Element(name, PObj::CUnicodeString(), PObj::CUnicodeString(), value);
    }
    // A child element holding one CDATA section; reading joins its CDATA sections.
    bool DDX_CData(const PObj::CUnicodeString& name, PObj::CUnicodeString& value);
    // A child element filled by the nested object.
    bool DDX_XMLDDEObject(const PObj::CUnicodeString& name, const PObj::CUnicodeString& prefix,
                          const PObj::CUnicodeString& uri, IXMLDDXObject* object);
    bool DDX_XMLDDEObject(const PObj::CUnicodeString& name, IXMLDDXObject* object)
    {
        return DDX_XMLDDEObject(name, PObj::CUnicodeString(), PObj::CUnicodeString(), object);
    }
    // Writing: a new child of the name. Reading: the first child of the name (not detached), or null.
    XERCES_CPP_NAMESPACE::DOMElement* GetChild(const PObj::CUnicodeString& name);
    XML::CXmlElement GetNextElement(const PObj::CUnicodeString& name) const;
    // The prefix and the URI are both empty or both given; the name has no colon.
    XML::CXmlElement GetNextElement(const PObj::CUnicodeString& name, const PObj::CUnicodeString& prefix,
                                    const PObj::CUnicodeString& uri) const;
    // A collection element with count item elements, which the caller exchanges itself.
    bool GetCollectionItems(const PObj::CUnicodeString& collectionName, const PObj::CUnicodeString& itemName,
                            int& count, PObj::CArray<CSafeArrayComPtr>& items);

    // A child element filled by the serializer: static void S::DoDataExchage(DOMElement*, T&, TMode).
    template <typename T, typename S>
    bool DDX_XMLStructure(const PObj::CUnicodeString& name, const PObj::CUnicodeString& prefix,
                          const PObj::CUnicodeString& uri, T& value);
    template <typename T, typename S>
    bool DDX_XMLStructure(const PObj::CUnicodeString& name, T& value)
    {
        return DDX_XMLStructure<T, S>(name, PObj::CUnicodeString(), PObj::CUnicodeString(), value);
    }

private:
    XML::CXmlElement appendChild(const PObj::CUnicodeString& name, const PObj::CUnicodeString& prefix,
                                 const PObj::CUnicodeString& uri);

    IXMLDDXObject::TMode mode;
    XML::CXmlElement element;
};

namespace XMLFunctions {
// A new last child of the parent; with a prefix its name is "prefix:name" in the URI's namespace.
XML::CXmlElement AppendChild(XML::CXmlElement& parent, const PObj::CUnicodeString& name,
                             const PObj::CUnicodeString& prefix, const PObj::CUnicodeString& uri);
}  // namespace XMLFunctions

// "The attribute %0 has a value that is not valid: "%1"."
extern const PObj::CError ERR_XML_BAD_VALUE;

namespace XmlDataExchangeDetail {
// A value met while reading that does not convert: the data error ERR_XML_BAD_VALUE, which names
// the attribute and shows the start of the text. The value read into stays as it was.
[[noreturn]] void ReportBadValue(const PObj::CUnicodeString& name, const PObj::CUnicodeString& text);
}  // namespace XmlDataExchangeDetail

template <typename T, typename S>
bool CXMLDataExchange::DDX_XMLStructure(const PObj::CUnicodeString& name, const PObj::CUnicodeString& prefix,
                                        const PObj::CUnicodeString& uri, T& value)
{
    if (IsWriting()) {
        XML::CXmlElement child = appendChild(name, prefix, uri);
        S::DoDataExchage(child.GetInterfacePtr(), value, IXMLDDXObject::modeWrite);
        return true;
    }
    XML::CXmlElement child = GetNextElement(name, prefix, uri);
    if (child.IsNull())
        return false;
    S::DoDataExchage(child.GetInterfacePtr(), value, IXMLDDXObject::modeRead);
    child.DetachFromParent();
    return true;
}

// An attribute in the value's text form. Reading a text that does not convert is a data error.
template <typename T>
bool XMLDDX_Attribute(CXMLDataExchange& ddx, const PObj::CUnicodeString& name, T& value)
{
    PObj::CUnicodeString text;
    if (ddx.IsWriting())
        text = XmlUnicodeStr(value);
    const bool present = ddx.DDX_Attribute(name, text);
    if (ddx.IsReading() && present && !XmlValue(text, value))
        XmlDataExchangeDetail::ReportBadValue(name, text);
    return present;
}

// An enumeration by the names of its table.
template <typename E>
bool XMLDDX_Attribute(CXMLDataExchange& ddx, const PObj::CUnicodeString& name, E& value,
                      const PObj::CEnumItem* table)
{
    PObj::CUnicodeString text;
    if (ddx.IsWriting())
        text = PObj::UnicodeStr(value, table);
    const bool present = ddx.DDX_Attribute(name, text);
    if (ddx.IsReading() && present && !PObj::Value(text, value, table))
        XmlDataExchangeDetail::ReportBadValue(name, text);
    return present;
}

// A value in the serializer's own text form: static UnicodeStr(const T&), static Value(text, T&).
template <typename T, typename S>
bool XMLDDX_TypeAttribute(CXMLDataExchange& ddx, const PObj::CUnicodeString& name, T& value)
{
    PObj::CUnicodeString text;
    if (ddx.IsWriting())
        text = S::UnicodeStr(value);
    const bool present = ddx.DDX_Attribute(name, text);
    if (ddx.IsReading() && present && !S::Value(text, value))
        XmlDataExchangeDetail::ReportBadValue(name, text);
    return present;
}

// A collection element with one item element per array element, in array order. Reading replaces
// the array's contents; the one value read into is not reset between items, so an item that lacks
// an attribute inherits it from the item before.
template <typename T, typename S, typename TArray>
bool XMLDDX_Collection(CXMLDataExchange& ddx, const PObj::CUnicodeString& collectionName,
                       const PObj::CUnicodeString& prefix, const PObj::CUnicodeString& uri,
                       const PObj::CUnicodeString& itemName, const PObj::CUnicodeString& itemPrefix,
                       const PObj::CUnicodeString& itemUri, TArray& array)
{
    if (ddx.IsReading()) {
        XML::CXmlElement collection = ddx.GetNextElement(collectionName, prefix, uri);
        if (collection.IsNull())
            return false;
        array.DeleteAll();
        CXMLDataExchange items(collection.GetInterfacePtr(), ddx.GetMode());
        T value = T();
        TArray read;
        while (items.DDX_XMLStructure<T, S>(itemName, itemPrefix, itemUri, value))
            read.Add(value);
        read.MoveTo(array);
        collection.DetachFromParent();
        return true;
    }
    XML::CXmlElement parent = ddx.GetElement();
    XML::CXmlElement collection = XMLFunctions::AppendChild(parent, collectionName, prefix, uri);
    CXMLDataExchange items(collection.GetInterfacePtr(), ddx.GetMode());
    for (int i = 0; i < array.Size(); i++)
        items.DDX_XMLStructure<T, S>(itemName, itemPrefix, itemUri, array[i]);
    return true;
}

template <typename T, typename S, typename TArray>
bool XMLDDX_Collection(CXMLDataExchange& ddx, const PObj::CUnicodeString& collectionName,
                       const PObj::CUnicodeString& itemName, TArray& array)
{
    const PObj::CUnicodeString none;
    return XMLDDX_Collection<T, S, TArray>(ddx, collectionName, none, none, itemName, none, none, array);
}

// A child element holding the Base64 text of the object's archive in a CDATA section.
bool XMLDDX_Serialize(CXMLDataExchange& ddx, const PObj::CUnicodeString& name, PObj::IObject* object);

// The object in an archive: the small value 0, then the text of a document "root" whose child
// "object" the object fills. A newer record raises ERR_BAD_ARCHIVE_VERSION.
void SerializeXMLDDXObject(PObj::CArchive& archive, IXMLDDXObject* object);
// Copies what the source writes and the target reads.
void CopyXMLDDXObject(const IXMLDDXObject* source, IXMLDDXObject* target);
