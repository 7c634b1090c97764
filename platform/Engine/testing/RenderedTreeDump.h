// The rendered tree as text, a line per node (kind, rectangle in twips; lines with their first
// character, count, direction and glyph groups), for golden comparisons.
#pragma once

#include <string>

#include "TextRendering/Renderer.h"

namespace EngineTesting {

std::string DumpRenderedText(const TextRendering::IRenderedText* text, const std::string& indent = "");
// Any node with its children: exact pages, blocks (input type), cells and their texts.
std::string DumpRenderedItem(const TextRendering::IRenderedItem* item, const std::string& indent = "");

// Compares the dump with the golden file tests/golden/renderer/<name>.txt; with
// PELM_REWRITE_GOLDEN=1 in the environment the file is written instead (never in CI).
// Answers an empty string when equal, else what differs.
std::string CompareWithGolden(const std::string& name, const std::string& dump);

}  // namespace EngineTesting
