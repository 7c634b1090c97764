/*
 * Collects whole paragraphs, passage after passage, widening each byte by its unsigned value,
 * until 3,000 characters a page are reached; the passage that reaches the total is still added to
 * its end.
 */
#include "ProseText.h"

#include "Prose.h"

namespace PageGenerator {

std::vector<std::wstring> ProseTextPages(int pages)
{
    std::vector<std::wstring> out;
    size_t passage = 0, length = 0;
    while (length < static_cast<size_t>(pages) * 3000) {
        for (const std::string& paragraph : ParagraphsOf(ProsePassage(passage++ % ProsePassages().size()))) {
            std::wstring wide;
            for (unsigned char c : paragraph)
                wide += static_cast<wchar_t>(c);
            out.push_back(wide);
            length += paragraph.size();
        }
    }
    return out;
}

}  // namespace PageGenerator
