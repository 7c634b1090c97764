// Functions on XML trees and files, and the subtree copier and flusher.
#include "Toolset/Xml/XMLFunctions.h"

#include <xercesc/dom/DOM.hpp>

#include <vector>

#include "PObj/FileSystem.h"
#include "Toolset/Files/BusyFileAccess.h"
#include "Toolset/Tools/ComGuid.h"
#include "Toolset/TextFiles/TextFiles.h"

// Copies, creates, appends and saves parts of XML trees, and keeps one subtree up to date inside a
// file shared with other content. The free functions work on raw DOM elements through short-lived
// wrappers and leave it to the insertion to import nodes that come from another document. The
// subtree copier marks its element with a unique id and later finds its earlier copy in a target
// by that id, so copying again replaces instead of adding. The flusher uses the copier to merge
// its subtree into the file, and does so only when the subtree's text has changed.
XERCES_CPP_NAMESPACE_USE

using PObj::CUnicodeString;

namespace XMLFunctions {

namespace {

void Error(int line)
{
    PObj::GenerateInternalError(0, "Src/XMLFunctions", line, 0);
}

// Removes the line breaks and indentation that writing put between elements: text children made of
// white space alone, of elements that have element children. Text of elements without element
// children is data and stays. Works without recursion, so deep files cannot exhaust the stack.
void RemoveLayoutWhiteSpace(DOMElement* root)
{
    std::vector<DOMElement*> pending{root};
    while (!pending.empty()) {
        DOMElement* element = pending.back();
        pending.pop_back();
        // Element children are collected for later and also decide whether blank text here is
        // layout. A leaf such as an element holding a single space keeps it.
        bool hasElements = false;
        for (DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
            if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
                hasElements = true;
                pending.push_back(static_cast<DOMElement*>(child));
            }
        }
        if (!hasElements)
            continue;
        for (DOMNode* child = element->getFirstChild(); child;) {
            // The next sibling is fetched first, because the current node may be removed and
            // released below.
            DOMNode* next = child->getNextSibling();
            // CDATA sections have a node type of their own, so blank ones are kept.
            if (child->getNodeType() == DOMNode::TEXT_NODE) {
                const XMLCh* text = child->getNodeValue();
                bool blank = true;
                for (const XMLCh* c = text; c && *c && blank; c++)
                    blank = *c == u' ' || *c == u'\t' || *c == u'\r' || *c == u'\n';
                if (blank)
                    element->removeChild(child)->release();
            }
            child = next;
        }
    }
}

// An XPath string literal that compares as exactly the text.
CUnicodeString Literal(const CUnicodeString& text)
{
    CUnicodeString quoted = L"\"";
    for (int i = 0; i < text.Length(); i++) {
        // XPath 2 writes a quote inside a literal by doubling it: a"b becomes "a""b". Without this
        // a quote in the value would end the literal early and change the expression.
        if (text[i] == L'"')
            quoted += L'"';
        quoted += text[i];
    }
    return quoted + L"\"";
}

// A deep copy of the element in its own document.
XML::CXmlElement DeepCopy(const XML::CXmlElement& element)
{
    return XML::CXmlElement(element.GetInterfacePtr()->cloneNode(true));
}

const wchar_t IdAttribute[] = L"id";

}  // namespace

void CopyElement(DOMElement* source, DOMElement* target)
{
    XML::CXmlElement from(source), to(target);
    // Attributes of the same name are overwritten in the target; its other attributes stay, as do
    // its existing children.
    const int attributes = from.GetAttributesCount();
    for (int i = 0; i < attributes; i++) {
        const XML::CXmlAttribute attribute = from.GetAttribute(i);
        to.SetAttribute(attribute.GetName(), attribute.GetText());
    }
    // Every child node in order (text, CDATA, comments and processing instructions as well as
    // elements), all copied before any is appended, so that a target inside the source does not
    // copy its own copies.
    DOMDocument* document = target->getOwnerDocument();
    std::vector<DOMNode*> copies;
    for (DOMNode* child = source->getFirstChild(); child; child = child->getNextSibling())
        copies.push_back(document->importNode(child, true));
    for (DOMNode* copy : copies)
        target->appendChild(copy);
}

DOMElement* GetFirstOrCreateChild(DOMElement* parent, const CUnicodeString& name)
{
    XML::CXmlElement element(parent);
    XML::CXmlElement child = element.SelectFirst(name);
    // Only the first match is returned when several children have the name.
    if (child.IsNull())
        child = element.AppendChild(name);
    return child.GetInterfacePtr();
}

DOMElement* GetFirstOrCreateChildWithAttribute(DOMElement* parent, const CUnicodeString& name,
                                               const CUnicodeString& attributeName, const CUnicodeString& value)
{
    XML::CXmlElement element(parent);
    // For name item, attribute key and value x the expression is item[@key = "x"]. The value goes
    // through Literal; the name and attribute name go in as they are and have to be valid in
    // XPath.
    XML::CXmlElement child = element.SelectFirst(name + L"[@" + attributeName + L" = " + Literal(value) + L"]");
    if (child.IsNull()) {
        child = element.AppendChild(name);
        child.SetAttribute(attributeName, value);
    }
    return child.GetInterfacePtr();
}

void AppendXML(DOMElement* parent, const CUnicodeString& text)
{
    XML::CXmlDocument document;
    document.LoadFromString(text);
    // The root of the text itself becomes the last child of the parent, with its attributes and
    // content.
    XML::CXmlElement(parent).InsertLast(DeepCopy(document.GetRootElement()));
}

void AppendChilds(DOMElement* parent, const CUnicodeString& text)
{
    XML::CXmlDocument document;
    document.LoadFromString(text);
    PObj::CArray<XML::CXmlElement> children;
    // Only the element children of the root are taken over; its attributes, direct text and
    // comments are not. They come from another document, so each insertion imports a copy and the
    // local document can go away at the end.
    document.GetRootElement().Select(L"*", children);
    XML::CXmlElement target(parent);
    for (int i = 0; i < children.Size(); i++)
        target.InsertLast(children[i]);
}

CUnicodeString SaveToString(const IXMLDDXObject* object, const CUnicodeString& rootName)
{
    XML::CXmlDocument document;
    XML::CXmlElement root = document.SetRootElement(rootName);
    // Writing leaves the object unchanged.
    const_cast<IXMLDDXObject*>(object)->DoDataExchage(root.GetInterfacePtr(), IXMLDDXObject::modeWrite);
    return document.SaveToString();
}

void LoadFromString(IXMLDDXObject* object, const CUnicodeString& text)
{
    if (text.IsEmpty()) {
        Error(101);
        return;
    }
    XML::CXmlDocument document;
    document.LoadFromString(text);
    object->DoDataExchage(document.GetRootElement().GetInterfacePtr(), IXMLDDXObject::modeRead);
}

void AppendToFile(DOMElement* element, const CUnicodeString& path, const CUnicodeString& rootName, int waitBudget)
{
    XML::CXmlDocument document;
    // An existing file keeps its own root, and rootName matters only when the file is new. The
    // file is loaded and written as a whole at each call.
    if (PObj::FileSystem::AccessFile(path, 0))
        document.LoadFromString(SharedToolset::LoadTextSync(path, waitBudget));
    else
        document.SetRootElement(rootName);
    document.GetRootElement().InsertLast(XML::CXmlElement(element));
    SharedToolset::SaveTextSync(path, document.SaveToString(), 0);
}

bool PrettifyXMLOutput(DOMDocument*)
{
    return true;
}

// --- the subtree copier -------------------------------------------------------------------------

CXMLSubtreeCopyer::CXMLSubtreeCopyer() : id(COM::CGuid::CreateNewUniqueGuid().ToString()) {}

void CXMLSubtreeCopyer::Set(DOMElement* newElement)
{
    element = XML::CXmlElement(newElement);
    // The mark stands in the element itself, so each deep copy carries it. That is how CopyTo and
    // Empty recognise an earlier copy.
    if (!element.IsNull())
        element.SetAttribute(IdAttribute, id);
}

void CXMLSubtreeCopyer::CopyTo(DOMElement* target) const
{
    XML::CXmlElement parent(target);
    XML::CXmlElement earlier =
        parent.SelectFirst(element.GetName() + L"[@" + IdAttribute + L" = " + Literal(id) + L"]");
    XML::CXmlElement copy = DeepCopy(element);
    if (earlier.IsNull()) {
        parent.InsertLast(copy);
        return;
    }
    // The new copy goes in next to the old one before the old one is removed, because the old one
    // marks the place. The subtree so keeps its position among its siblings.
    earlier.InsertNext(copy);
    earlier.DetachFromParent();
}

void CXMLSubtreeCopyer::Empty(DOMElement* target) const
{
    // Here any element name matches, and the id alone decides.
    XML::CXmlElement copy = XML::CXmlElement(target).SelectFirst(L"*[@" + CUnicodeString(IdAttribute) + L" = " +
                                                                  Literal(id) + L"]");
    if (!copy.IsNull())
        copy.DetachFromParent();
}

// --- the subtree flusher ------------------------------------------------------------------------

CXMLSubtreeFlusher::CXMLSubtreeFlusher(const CUnicodeString& path, int waitBudget)
    : waitBudget(waitBudget), path(path)
{
}

CXMLSubtreeFlusher::~CXMLSubtreeFlusher()
{
    // The last state is written on destruction. An exception leaving a destructor would end the
    // program, so a PObj exception is turned into a warning and deleted, as it is thrown by
    // pointer.
    try {
        Flush();
    } catch (PObj::CException* e) {
        PObj::Warning(e);
        e->Delete();
    }
}

void CXMLSubtreeFlusher::Flush()
{
    XML::CXmlElement subtree(copier.GetElement());
    if (subtree.IsNull()) {
        Error(264);
        return;
    }
    const CUnicodeString text = subtree.Getxml();
    // Getxml writes without indentation, so equal trees give equal text and an unchanged subtree
    // costs no file access.
    if (text == lastText)
        return;
    lastText = text;

    PObj::CFile file;
    // One open file serves both reading and writing, with other writers shut out, so nobody can
    // change the content between the merge and the write. It is opened without truncation because
    // the old content is still needed.
    File::CBusyFileAccess(waitBudget, nullptr)
        .Open(file, path, PObj::CFile::modeReadWrite | PObj::CFile::modeCreate | PObj::CFile::modeNoTruncate,
              PObj::CFile::shareDenyWrite);
    CUnicodeString content;
    if (file.GetLength() > 0) {
        XML::CXmlDocument document;
        document.LoadFromString(SharedToolset::ReadText(&file, PObj::CP_UTF8));
        // The file was written indented; its layout must not come back as text at every flush.
        RemoveLayoutWhiteSpace(document.GetRootElement().GetInterfacePtr());
        copier.CopyTo(document.GetRootElement().GetInterfacePtr());
        content = document.SaveToString();
    } else {
        // An empty or newly created file receives the whole document the subtree belongs to,
        // starting at its root, and not only the subtree.
        content = subtree.GetDocument().GetRootElement().Getxml();
    }
    file.Seek(0, PObj::CBaseFile::begin);
    SharedToolset::WriteText(&file, content);
    file.Flush();
    file.Close();
}

}  // namespace XMLFunctions
