// PelmCursorGen folder: draws the named cursors of the block views as 32 x 32 PDF pictures into the
// folder and describes them, with their hot spots, in "Cursors.plist" there.
//
// Every picture is made of a few strokes and fills: black lines with a white edge, so that the
// cursor shows on dark and light pages alike.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The drawing of one picture, in a 32 x 32 grid with y going down.
class Picture {
public:
    // Each line starts a subpath of its own, so lines that touch are not joined; the text collects
    // in strokes and is painted only by Content.
    void Line(double x0, double y0, double x1, double y1) { strokes << Move(x0, y0) << LineTo(x1, y1); }
    // The first point becomes a move and the others line segments, so a list of n points gives n -
    // 1 segments, plus the closing one if closed is set.
    void Polyline(std::initializer_list<std::pair<double, double>> points, bool closed = false)
    {
        bool first = true;
        for (const auto& [x, y] : points) {
            strokes << (first ? Move(x, y) : LineTo(x, y));
            first = false;
        }
        // The h operator closes the subpath, which gives the start corner a proper join instead of
        // two line ends lying on each other.
        if (closed)
            strokes << "h\n";
    }
    void Box(double x0, double y0, double x1, double y1) { Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true); }
    // Starts at the rightmost point and goes round in four curves, each beginning where the last
    // one ended. A control point at 0.5523 of the radius from the end of a quarter makes the curve
    // follow a circle closely: for r = 5, k is about 2.76.
    void Circle(double cx, double cy, double r)
    {
        // Four Bezier quarters.
        const double k = 0.5523 * r;
        strokes << Move(cx + r, cy) << Curve(cx + r, cy + k, cx + k, cy + r, cx, cy + r)
                << Curve(cx - k, cy + r, cx - r, cy + k, cx - r, cy) << Curve(cx - r, cy - k, cx - k, cy - r, cx, cy - r)
                << Curve(cx + k, cy - r, cx + r, cy - k, cx + r, cy) << "h\n";
    }
    // The outline goes to fills instead of strokes, so Content paints its inside black. It is
    // always closed, whatever the last point is.
    void Fill(std::initializer_list<std::pair<double, double>> points)
    {
        bool first = true;
        for (const auto& [x, y] : points) {
            fills << (first ? Move(x, y) : LineTo(x, y));
            first = false;
        }
        fills << "h\n";
    }
    // Arrow heads at both ends of a line.
    void DoubleArrow(double x0, double y0, double x1, double y1)
    {
        Line(x0, y0, x1, y1);
        Head(x0, y0, x1, y1);
        // The swapped ends make the second head point the other way, out of the line at (x1, y1).
        Head(x1, y1, x0, y0);
    }
    // An arrow head at the end (x1, y1) only.
    void SingleArrow(double x0, double y0, double x1, double y1)
    {
        Line(x0, y0, x1, y1);
        Head(x1, y1, x0, y0);
    }
    // The page description: white edges first, then the black lines and fills.
    std::string Content() const
    {
        std::ostringstream out;
        // The matrix turns y over, as PDF counts it upwards: y = 3 in the grid lands at 29 on the
        // page. The 1 J and 1 j give round line ends and corners.
        out << "1 0 0 -1 0 32 cm 1 J 1 j\n";
        // The white pass is 4 wide and the black one 1.5, which leaves an edge of 1.25 on each
        // side. All the white is painted before any black, so the edge of one stroke never cuts
        // through the black of another where they cross.
        out << "1 1 1 RG 4 w\n" << strokes.str() << "S\n";
        // Half of the 3 wide outline lies outside the shape, so a fill keeps a white edge of 1.5.
        out << "1 1 1 RG 3 w\n" << fills.str() << "S\n";
        // Colours and width are set before the path text, since PDF does not allow these operators
        // between building a path and painting it.
        out << "0 0 0 RG 0 0 0 rg 1.5 w\n" << strokes.str() << "S\n" << fills.str() << "f\n";
        return out.str();
    }

private:
    void Head(double x0, double y0, double x1, double y1)
    {
        // A head at (x0, y0) pointing away from (x1, y1).
        double dx = x0 - x1, dy = y0 - y1;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Without a direction there is no head to draw, and the division below would be by zero.
        if (length == 0)
            return;
        dx /= length;
        dy /= length;
        // The base lies 5 behind the tip and reaches 3 to each side, along the perpendicular (-dy,
        // dx). For Head(26, 16, 6, 16) the direction is (1, 0) and the corners are (26, 16), (21,
        // 19) and (21, 13).
        Fill({{x0, y0}, {x0 - 5 * dx - 3 * dy, y0 - 5 * dy + 3 * dx}, {x0 - 5 * dx + 3 * dy, y0 - 5 * dy - 3 * dx}});
    }
    static std::string Number(double v)
    {
        char text[32];
        // Fixed notation is needed because PDF numbers have no exponent form.
        std::snprintf(text, sizeof text, "%.2f", v);
        return text;
    }
    static std::string Move(double x, double y) { return Number(x) + " " + Number(y) + " m\n"; }
    static std::string LineTo(double x, double y) { return Number(x) + " " + Number(y) + " l\n"; }
    // Two control points and then the end point; the curve starts at the current point, so a Move
    // or another segment must come before it.
    static std::string Curve(double a, double b, double c, double d, double e, double f)
    {
        return Number(a) + " " + Number(b) + " " + Number(c) + " " + Number(d) + " " + Number(e) + " " + Number(f) + " c\n";
    }

    // Path text only, without painting operators, because Content writes both streams twice: once
    // for the white edge and once for the black.
    std::ostringstream strokes;
    std::ostringstream fills;
};

// The tip is at (1, 1). The SelectLine branch of Draw has the same outline mirrored, with 32 - x
// for x, so a change of shape belongs in both.
void Arrow(Picture& p)
{
    p.Fill({{1, 1}, {1, 22}, {6, 17}, {10, 26}, {13, 25}, {9, 16}, {16, 16}});
}

// The arms meet at (16, 16). Their white edge ends at 18, just where the edge of a sign starting
// at 20 begins, so the small signs stay clear of the cross.
void Cross(Picture& p)
{
    p.Line(16, 3, 16, 29);
    p.Line(3, 16, 29, 16);
}

// A small sign in the lower right quarter.
void StopSign(Picture& p)
{
    p.Circle(25, 25, 5);
    p.Line(21.5, 21.5, 28.5, 28.5);
}

void TextSign(Picture& p)
{
    p.Line(20, 20, 30, 20);
    p.Line(25, 20, 25, 30);
}

void TableSign(Picture& p)
{
    p.Box(20, 20, 30, 30);
    p.Line(25, 20, 25, 30);
    p.Line(20, 25, 30, 25);
}

void PictureSign(Picture& p)
{
    p.Box(20, 20, 30, 30);
    p.Polyline({{20, 30}, {24, 24}, {27, 28}, {30, 25}});
}

void BarcodeSign(Picture& p)
{
    // The bars are all equally thick; the uneven gaps of 2.5, 1.5, 3 and 2.5 make the pattern.
    for (double x : {20.0, 22.5, 24.0, 27.0, 29.5})
        p.Line(x, 20, x, 30);
}

void ReadSign(Picture& p)
{
    p.Polyline({{21, 30}, {21, 20}, {26, 20}, {28, 22}, {26, 25}, {21, 25}});
    p.Line(25, 25, 29, 30);
}

void Plus(Picture& p)
{
    p.Line(25, 20, 25, 30);
    p.Line(20, 25, 30, 25);
}

void Minus(Picture& p)
{
    p.Line(20, 25, 30, 25);
}

void Hand(Picture& p, bool fist)
{
    p.Polyline({{9, 15}, {9, 26}, {13, 30}, {22, 30}, {25, 25}, {25, 14}}, false);
    const double top = fist ? 12 : 4;
    // Each finger is 4 wide and shares its side with the next one. The outer two end 3 lower: at 7
    // against 4 for the open hand. For the fist that is 15, the height they start from, so they
    // shrink to a flat line and only the middle two stand out.
    for (double x : {11.0, 15.0, 19.0, 23.0})
        p.Polyline({{x - 2, 15}, {x - 2, top + (x == 11.0 || x == 23.0 ? 3 : 0)}, {x + 2, top + (x == 11.0 || x == 23.0 ? 3 : 0)}, {x + 2, 15}});
    if (!fist)
        p.Polyline({{9, 20}, {4, 14}, {6, 12}, {9, 15}});
}

// The arrows run across the line, in the direction a separator of that kind moves.
void Separator(Picture& p, bool vertical)
{
    if (vertical) {
        p.Line(16, 3, 16, 29);
        p.DoubleArrow(6, 16, 26, 16);
    } else {
        p.Line(3, 16, 29, 16);
        p.DoubleArrow(16, 6, 16, 26);
    }
}

// Chooses the drawing by the picture name, which is case-sensitive, and appends it to p. A name
// may be a base word alone, a base word with a sign or direction behind it, and either of these
// with "Stop" at the end.
void Draw(const std::string& kind, Picture& p)
{
    auto ends = [&](const std::string& tail) {
        // The size test comes first, as the subtraction would wrap round for a name shorter than
        // the tail.
        return kind.size() >= tail.size() && kind.compare(kind.size() - tail.size(), tail.size(), tail) == 0;
    };
    // "Stop" alone is a drawing of its own and not a suffix; cutting it would leave an empty base.
    // "CrossTextStop" gives the base "CrossText", and the small stop sign is added at the end.
    const bool stop = ends("Stop") && kind != "Stop";
    const std::string base = stop ? kind.substr(0, kind.size() - 4) : kind;
    if (base.rfind("Cross", 0) == 0) {
        Cross(p);
        // What follows "Cross" names the sign: "CrossText" gives "Text". "Cross" itself gives an
        // empty sign, matches nothing below and stays a plain cross.
        const std::string sign = base.substr(5);
        if (sign == "Plus")
            Plus(p);
        else if (sign == "Minus")
            Minus(p);
        else if (sign == "Text")
            TextSign(p);
        else if (sign == "Table")
            TableSign(p);
        else if (sign == "Picture")
            PictureSign(p);
        else if (sign == "Barcode")
            BarcodeSign(p);
        else if (sign == "Read")
            ReadSign(p);
    } else if (base == "ArrowPlus" || base == "ArrowMinus" || base == "DragDelete" || base == "Number") {
        Arrow(p);
        if (base == "ArrowPlus")
            Plus(p);
        else if (base == "ArrowMinus")
            Minus(p);
        else if (base == "DragDelete") {
            p.Box(19, 19, 30, 30);
            p.Line(21, 21, 28, 28);
            p.Line(28, 21, 21, 28);
        } else {
            p.Line(22, 19, 21, 30);
            p.Line(27, 19, 26, 30);
            p.Line(19, 22.5, 30, 22.5);
            p.Line(19, 26.5, 30, 26.5);
        }
    } else if (base == "Hand" || base == "Fist") {
        Hand(p, base == "Fist");
    } else if (base == "Stop") {
        p.Circle(16, 16, 11);
        p.Line(8.5, 8.5, 23.5, 23.5);
    } else if (base == "SizeNS") {
        p.DoubleArrow(16, 3, 16, 29);
    } else if (base == "SizeWE") {
        p.DoubleArrow(3, 16, 29, 16);
    } else if (base == "SizeNWSE") {
        p.DoubleArrow(5, 5, 27, 27);
    } else if (base == "SizeNESW") {
        p.DoubleArrow(27, 5, 5, 27);
    } else if (base == "Move" || base == "MoveMode") {
        p.DoubleArrow(16, 3, 16, 29);
        p.DoubleArrow(3, 16, 29, 16);
        if (base == "MoveMode")
            p.Box(12, 12, 20, 20);
    } else if (base == "KillBox" || base == "Delete") {
        if (base == "KillBox")
            p.Box(6, 6, 26, 26);
        p.Line(9, 9, 23, 23);
        p.Line(23, 9, 9, 23);
    } else if (base == "Crop") {
        p.Polyline({{8, 2}, {8, 24}, {30, 24}});
        p.Polyline({{2, 8}, {24, 8}, {24, 30}});
    } else if (base == "Eraser") {
        p.Polyline({{4, 28}, {18, 14}, {26, 22}, {12, 36 - 8}}, true);
        p.Line(11, 21, 19, 29);
    } else if (base == "Beam") {
        p.Line(16, 4, 16, 28);
        p.Line(11, 4, 21, 4);
        p.Line(11, 28, 21, 28);
    } else if (base == "VertSeparator" || base == "HorzSeparator") {
        Separator(p, base == "VertSeparator");
    } else if (base == "DeleteSeparator") {
        p.Line(16, 3, 16, 29);
        p.Line(9, 9, 23, 23);
        p.Line(23, 9, 9, 23);
    } else if (base == "HorzSplitBar" || base == "VertSplitBar") {
        if (base == "HorzSplitBar") {
            p.Line(3, 14, 29, 14);
            p.Line(3, 18, 29, 18);
            p.DoubleArrow(16, 3, 16, 29);
        } else {
            p.Line(14, 3, 14, 29);
            p.Line(18, 3, 18, 29);
            p.DoubleArrow(3, 16, 29, 16);
        }
    } else if (base == "Split") {
        // Dashes of 3 with gaps of 3 start at y = 3, 9, 15, 21 and 27; the crossbar passes through
        // the middle one.
        for (double y = 3; y < 29; y += 6)
            p.Line(16, y, 16, y + 3);
        p.Line(10, 16, 22, 16);
    } else if (base == "Merge") {
        p.DoubleArrow(3, 16, 13, 16);
        p.DoubleArrow(29, 16, 19, 16);
        p.Line(16, 6, 16, 26);
    } else if (base == "Redaction") {
        p.Fill({{6, 11}, {26, 11}, {26, 21}, {6, 21}});
    } else if (base.rfind("Redaction", 0) == 0) {
        // A small bar with the direction the redaction runs in.
        p.Fill({{12, 12}, {20, 12}, {20, 20}, {12, 20}});
        // The bare "Redaction" was taken by the branch before, so some text is left here after the
        // 9 letters are cut off.
        const std::string direction = base.substr(9);
        if (direction == "LeftToRight")
            p.SingleArrow(3, 26, 29, 26);
        else if (direction == "RightToLeft")
            p.SingleArrow(29, 26, 3, 26);
        else if (direction == "TopToBottom")
            p.SingleArrow(26, 3, 26, 29);
        else if (direction == "BottomToTop")
            p.SingleArrow(26, 29, 26, 3);
        else {
            std::cerr << "no drawing for " << kind << "\n";
            std::exit(1);
        }
    } else if (base == "SelectLine") {
        // The arrow of the left margin, pointing up and to the right.
        p.Fill({{31, 1}, {31, 22}, {26, 17}, {22, 26}, {19, 25}, {23, 16}, {16, 16}});
    } else if (base == "OutOfRangeHorz") {
        p.Line(28, 4, 28, 28);
        p.DoubleArrow(4, 16, 24, 16);
    } else if (base == "OutOfRangeVert") {
        p.Line(4, 28, 28, 28);
        p.DoubleArrow(16, 4, 16, 24);
    } else {
        // Ends the whole run, so a list entry without a drawing is noticed at once. Pictures
        // already written stay in the folder, but the plist is not written.
        std::cerr << "no drawing for " << kind << "\n";
        std::exit(1);
    }
    if (stop)
        StopSign(p);
}

// A one-page PDF of 32 x 32 points with the content.
std::string Pdf(const std::string& content)
{
    // The position in this list fixes the object number, index 0 being object 1. The references 2
    // 0 R, 3 0 R and 4 0 R and the /Root of the trailer depend on this order.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 32 32] /Contents 4 0 R /Resources << >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    std::string out = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objects.size(); i++) {
        // The offset is taken before the object is appended, since the cross-reference table must
        // point at the first byte of "1 0 obj" and so on.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // The count is one more than the objects, as entry 0 is the head of the free list: four
    // objects give "0 5".
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        // An entry must be exactly 20 bytes long, because readers compute its position; the space
        // before the line break is part of that.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// One cursor: name is the file name and the plist key, picture the name passed to Draw, and x, y
// the hot spot. Keeping name and picture apart lets several cursors share one drawing.
struct Entry {
    const char* name;
    const char* picture;
    int x, y;
};

// Every PELM_BOX_CURSOR line of the list turns into one entry here, with name and picture made
// into strings. The include stands inside the braces, so the list must expand to initializers
// only.
const Entry entries[] = {
#define PELM_BOX_CURSOR(name, picture, x, y) {#name, #picture, x, y},
#include "BoxCursorList.h"
#undef PELM_BOX_CURSOR
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: PelmCursorGen folder\n";
        return 2;
    }
    const std::string folder = argv[1];
    std::ostringstream plist;
    plist << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    for (const Entry& entry : entries) {
        // A new picture for each entry, as the drawing functions only append and would otherwise
        // add to the previous cursor.
        Picture picture;
        Draw(entry.picture, picture);
        // Binary mode keeps line breaks as single bytes; translating them would shift the offsets
        // stored in the PDF.
        std::ofstream file(folder + "/" + entry.name + ".pdf", std::ios::binary);
        file << Pdf(picture.Content());
        // Also catches a file that could not be opened, for instance because the folder does not
        // exist; the program does not create it.
        if (!file) {
            std::cerr << "cannot write " << entry.name << "\n";
            return 1;
        }
        plist << "<key>" << entry.name << "</key><dict><key>Name</key><string>" << entry.name
              << "</string><key>HotPointX</key><integer>" << entry.x << "</integer><key>HotPointY</key><integer>"
              << entry.y << "</integer></dict>\n";
    }
    plist << "</dict></plist>\n";
    // Written last, so the plist appears only after the loop has gone through all the entries
    // without an error.
    std::ofstream(folder + "/Cursors.plist") << plist.str();
    return 0;
}
