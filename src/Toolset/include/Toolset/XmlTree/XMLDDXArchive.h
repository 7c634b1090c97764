// Archive-style exchange of objects with XML: an object opens a tag for each part of itself,
// exchanges attributes and text of the open element and closes the tag again. Reading consumes:
// attributes read are removed and closed elements leave the document, so that a second tag of the
// same name finds the next element.
#pragma once

#include "Toolset/Xml/XmlTools.h"
#include "Toolset/XmlTree/XMLNamespaces.h"

namespace XML {

class IDDXArchive;

// An object exchanged through an archive.
class IDDXObject {
public:
    virtual void DoDataExchange(IDDXArchive& archive) = 0;
    // The object's namespaces, or null for an object without namespaces.
    virtual INamespaces* GetNamespaces() = 0;

protected:
    ~IDDXObject() {}
};

class IDDXArchive {
public:
    enum TMode { M_Read = 0, M_Write = 1 };

    virtual ~IDDXArchive() {}
    virtual TMode GetMode() const = 0;
    // Opens the element of that name for the object (a plain element when the object is null);
    // answers whether it exists, always true when writing.
    virtual bool OpenTag(const wchar_t* tagName, IDDXObject* object) = 0;
    // Closes the innermost element; an element left without attributes and child nodes is removed.
    virtual void Close() = 0;
    // Writing sets the attribute, true. Reading: false and the value kept when it is absent; else
    // the value, the attribute removed, true.
    virtual bool DDX_Attribute(const wchar_t* name, PObj::CUnicodeString& value) = 0;
    // Writing sets the element's text; reading gives its text nodes joined.
    virtual void DDX_Text(PObj::CUnicodeString& value) = 0;
};

class CXMLDDEArchive : public IDDXArchive {
public:
    // An archive inside the element: the first tag is one of its children.
    CXMLDDEArchive(const CXmlElement& element, TMode mode);
    // An archive on the document: the first tag is its document element, created when writing.
    CXMLDDEArchive(const CXmlDocument& document, TMode mode);
    ~CXMLDDEArchive() override {}

    TMode GetMode() const override { return mode; }
    bool OpenTag(const wchar_t* tagName, IDDXObject* object) override;
    void Close() override;
    bool DDX_Attribute(const wchar_t* name, PObj::CUnicodeString& value) override;
    void DDX_Text(PObj::CUnicodeString& value) override;

private:
    // A namespace in force and the index of the element at which it took effect.
    struct CSwitch {
        PObj::CUnicodeString URI;
        int Index;
    };

    bool isTagOpened() const { return namespaces.Size() > 0; }
    bool isEmpty() const { return !isTagOpened() || elements.Size() == 0 || elements.Last().IsNull(); }
    PObj::CUnicodeString currentNamespace() const;
    void pushxmlns(const PObj::CUnicodeString& uri);
    void writeFirst(const wchar_t* tagName, INamespaces* objectNamespaces);
    void putFirst(const wchar_t* tagName, INamespaces* objectNamespaces);
    void writeNext(const wchar_t* tagName, INamespaces* objectNamespaces, bool hasObject);
    void putNext(const wchar_t* tagName, INamespaces* objectNamespaces, bool hasObject);
    void putConverted(const CXmlElement& element, INamespaces* objectNamespaces);
    CXmlElement transform(const CXmlElement& element, const PObj::CArray<PObj::CUnicodeString>& transformations);

    TMode mode;
    CXmlDocument document;
    PObj::CArray<CXmlElement> elements;
    PObj::CArray<CSwitch> namespaces;
};

}  // namespace XML
