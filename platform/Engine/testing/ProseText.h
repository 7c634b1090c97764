// Prose as the text of a long document: paragraphs of real English prose, about 3,000 characters a
// page, for measuring edits in texts of a given length.
#pragma once

#include <string>
#include <vector>

namespace PageGenerator {

// The paragraphs of as many passages, in order, as make the pages (passages start over when they
// run out), as wide strings.
std::vector<std::wstring> ProseTextPages(int pages);

}  // namespace PageGenerator
