// Passages of real English prose (public-domain writing of the nineteenth century and earlier) for
// the reading tests and benchmarks: pages set from them read like the pages users scan, with real
// word lengths, punctuation, capitals and numbers. Every passage is different, so a table of pages
// never repeats a text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace PageGenerator {

// All passages, in a fixed order; each is one or more paragraphs separated by "\n\n".
const std::vector<std::string>& ProsePassages();
// Passage index % count.
const std::string& ProsePassage(size_t index);
// The paragraphs of a passage.
std::vector<std::string> ParagraphsOf(const std::string& passage);

}  // namespace PageGenerator
