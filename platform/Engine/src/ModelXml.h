// The XML form of a page's model: blocks with their values, table grids and cells, and the texts
// of the blocks with paragraph parameters and runs of character parameters.
#pragma once

#include "Model.h"
#include "Toolset/Xml/XmlTools.h"

namespace EngineImpl {

class CTextStorage;

// Writes the blocks of the container and their texts as "block" children of the element.
void WriteBlocksXml(XML::CXmlElement parent, const CBlock* container, const CTextStorage* storage);
// Reads "block" children into the empty container, without notification or undo; false when the
// XML is damaged (bad numbers, duplicate ids, inconsistent grids, nesting deeper than 64).
bool ReadBlocksXml(const XML::CXmlElement& parent, CContainerBlock* container, CTextStorage* storage);

// A page's structure (its undo records go to the page's stack), and its XML form: a
// "structure" child, none while the structure is empty.
PObj::CPtr<IPageStructure> NewPageStructure(const IUndoable* page);
void DetachPageStructure(IPageStructure* structure);
void WritePageStructureXml(XML::CXmlElement parent, const IPageStructure* structure);
bool ReadPageStructureXml(const XML::CXmlElement& parent, IPageStructure* structure);

class CStyleStorage;
// The styles the user made and the ids of deleted ones, as a "styles" child of the element
// (engine.xml); reading checks ids and numbers and changes nothing when they are bad.
void WriteStylesXml(XML::CXmlElement parent, const CStyleStorage* styles);
bool ReadStylesXml(const XML::CXmlElement& parent, CStyleStorage* styles);

}  // namespace EngineImpl
