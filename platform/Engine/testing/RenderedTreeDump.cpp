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
                out << ' ' << group.Kind << ':' << group.First << '+' << group.Count << '@' << group.X << '/'
                    << group.Width;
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
    std::ostringstream out;
    if (auto* text = dynamic_cast<const TextRendering::IRenderedText*>(item))
        return DumpRenderedText(text, indent);
    if (auto* block = dynamic_cast<const TextRendering::IRenderedBlock*>(item)) {
        out << indent << "block " << block->GetBlock()->GetType() << ' ' << RectOf(item->GetRect()) << '\n';
        if (PObj::CPtr<TextRendering::IRenderedText> text = block->GetRenderedText())
            out << DumpRenderedText(text, indent + " ");
    } else if (dynamic_cast<const TextRendering::IRenderedExactPage*>(item)) {
        out << indent << "exact page " << RectOf(item->GetRect()) << '\n';
    } else {
        out << indent << "item " << RectOf(item->GetRect()) << '\n';
    }
    for (int i = 0; i < item->GetChildrenCount(); i++)
        out << DumpRenderedItem(item->GetChild(i), indent + " ");
    return out.str();
}

std::string CompareWithGolden(const std::string& name, const std::string& dump)
{
    const std::string path = std::string(PELM_RENDERER_GOLDEN_DIR) + "/" + name + ".txt";
    const char* rewrite = std::getenv("PELM_REWRITE_GOLDEN");
    if (rewrite && std::string(rewrite) == "1") {
        std::ofstream(path, std::ios::binary) << dump;
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "no golden file " + path;
    std::ostringstream golden;
    golden << in.rdbuf();
    if (golden.str() == dump)
        return {};
    return "golden " + path + ":\n" + golden.str() + "rendered:\n" + dump;
}

}  // namespace EngineTesting
