/*
 * Turns a tree of rendered items into indented text and compares it with a stored file.
 * DumpRenderedItem finds a node's kind by trying casts, writes its rectangle and calls itself for
 * the children with one more blank of indent; text nodes go to DumpRenderedText, which writes
 * paragraphs, lines and glyph groups. CompareWithGolden compares the strings exactly, so a changed
 * label, blank or order of fields here means that the stored files must be written anew.
 */
#include "RenderedTreeDump.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace EngineTesting {

namespace {

std::string RectOf(const PObj::CRect& rect)
{
    std::ostringstream out;
    out << rect.left << ' ' << rect.top << ' ' << rect.right << ' ' << rect.bottom;
    return out.str();
}

}  // namespace

std::string DumpRenderedText(const TextRendering::IRenderedText* text, const std::string& indent)
{
    std::ostringstream out;
    out << indent << "text " << RectOf(text->GetRect()) << " length " << text->GetLength() << '\n';
    for (int p = 0; p < text->GetParagraphsCount(); p++) {
        PObj::CPtr<TextRendering::IRenderedParagraph> paragraph = text->GetParagraph(p);
        out << indent << " paragraph " << RectOf(paragraph->GetRect()) << " length " << paragraph->GetLength() << '\n';
        for (int l = 0; l < paragraph->GetLinesCount(); l++) {
            PObj::CPtr<TextRendering::IRenderedParagraphLine> line = paragraph->GetLine(l);
            out << indent << "  line " << RectOf(line->GetRect()) << " first " << line->GetFirst() << " count "
                << line->GetCount() << " direction " << line->GetDirection() << " groups";
            for (int g = 0; g < line->GetGlyphGroupsCount(); g++) {
                TextRendering::CGlyphGroup group = line->GetGlyphGroup(g);
                // A group of kind 0 with first 3, count 5, x 120 and width 400 reads
                // 0:3+5@120/400.
                out << ' ' << group.Kind << ':' << group.First << '+' << group.Count << '@' << group.X << '/'
                    << group.Width;
                // Flags appear only when set. The stream keeps its number base, so without the
                // return to decimal the groups and lines after this one would be written in
                // hexadecimal.
                if (group.Flags)
                    out << ":0x" << std::hex << group.Flags << std::dec;
            }
            out << '\n';
        }
    }
    return out.str();
}

std::string DumpRenderedItem(const TextRendering::IRenderedItem* item, const std::string& indent)
{
    using namespace TextRendering;
    std::ostringstream out;
    // A text ends here: its paragraphs and lines stand in for the walk over children below.
    if (auto* text = dynamic_cast<const IRenderedText*>(item))
        return DumpRenderedText(text, indent);
    out << indent;
    // Kept outside the chain that follows because a node can be a block and something more; such a
    // line reads "block", the type's number and then the second label.
    if (auto* block = dynamic_cast<const IRenderedBlock*>(item))
        out << "block " << block->GetBlock()->GetType() << ' ';
    // The first cast that succeeds names the node, so the order matters for an object with several
    // of these interfaces; moving a branch can change existing dumps.
    if (auto* table = dynamic_cast<const IRenderedTable*>(item)) {
        out << "table x";
        for (int i = 0; i < table->GetVertLinesCount(); i++)
            out << ' ' << table->GetLineX(i);
        out << " y";
        for (int i = 0; i < table->GetHorzLinesCount(); i++)
            out << ' ' << table->GetLineY(i);
        out << ' ';
    } else if (auto* cell = dynamic_cast<const IRenderedTableCell*>(item)) {
        out << "cell " << RectOf(cell->GetGridRect()) << ' ';
    } else if (dynamic_cast<const IRenderedPicture*>(item)) {
        out << (dynamic_cast<const IRenderedPageBackgroundItem*>(item) ? "background " : "picture ");
    } else if (auto* caption = dynamic_cast<const IRenderedCaption*>(item)) {
        out << "caption " << caption->GetPlacement() << ' ';
    } else if (dynamic_cast<const IRenderedCaptionedPageElement*>(item)) {
        out << "captioned ";
    } else if (auto* separator = dynamic_cast<const IRenderedBlackSeparator*>(item)) {
        out << "separator " << separator->GetStart().x << ',' << separator->GetStart().y << ' ' << separator->GetEnd().x
            << ',' << separator->GetEnd().y << " width " << separator->GetWidth() << ' ';
    } else if (dynamic_cast<const IRenderedBlackSeparators*>(item)) {
        out << "separators ";
    } else if (dynamic_cast<const IRenderedLayout*>(item)) {
        out << "layout ";
    } else if (dynamic_cast<const IRenderedExactPage*>(item)) {
        out << "exact page ";
    } else if (dynamic_cast<const IRenderedPageStructure*>(item)) {
        out << "page structure ";
    } else if (auto* title = dynamic_cast<const IRenderedRunningTitle*>(item)) {
        out << (title->IsHeader() ? "header " : "footer ");
    } else if (dynamic_cast<const IRenderedRunningTitleText*>(item)) {
        out << "title text ";
    } else if (dynamic_cast<const IRenderedPageStructureText*>(item)) {
        out << "page text ";
    } else if (dynamic_cast<const IRenderedPageSection*>(item)) {
        out << "section ";
    } else if (dynamic_cast<const IRenderedMainText*>(item)) {
        out << "main text ";
    } else if (dynamic_cast<const IRenderedIncut*>(item)) {
        out << "incut ";
    } else if (dynamic_cast<const IRenderedFootnote*>(item)) {
        out << "footnote ";
    } else if (dynamic_cast<const IRenderedPageStream*>(item)) {
        out << "stream ";
    } else if (!dynamic_cast<const IRenderedBlock*>(item)) {
        // For a node that matched nothing; a plain block already has its label and gets no second
        // one.
        out << "item ";
    }
    out << RectOf(item->GetRect()) << '\n';
    for (int i = 0; i < item->GetChildrenCount(); i++)
        out << DumpRenderedItem(item->GetChild(i), indent + " ");
    return out.str();
}

std::string CompareWithGolden(const std::string& name, const std::string& dump)
{
    const std::string path = std::string(PELM_RENDERER_GOLDEN_DIR) + "/" + name + ".txt";
    const char* rewrite = std::getenv("PELM_REWRITE_GOLDEN");
    // Only the exact value 1 rewrites. The answer is then empty, so the comparison passes with
    // whatever was dumped.
    if (rewrite && std::string(rewrite) == "1") {
        // Binary mode here and in the reading below keeps line ends as they are, so the comparison
        // does not depend on the platform's translation.
        std::ofstream(path, std::ios::binary) << dump;
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened counts as a difference, so a new test does not pass before its
    // golden file exists.
    if (!in)
        return "no golden file " + path;
    std::ostringstream golden;
    golden << in.rdbuf();
    if (golden.str() == dump)
        return {};
    return "golden " + path + ":\n" + golden.str() + "rendered:\n" + dump;
}

}  // namespace EngineTesting
