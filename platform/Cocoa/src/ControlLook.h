// The look of the controls, shared by the display backend's style sheet and the controls' own
// drawing in pictures (and without a display), so that both show the same: measures in points,
// colours as 0xRRGGBB.
#pragma once

#include <cstdint>

namespace ControlLook {

// The system font, 13 points.
constexpr const char* FontFamily = "DejaVu Sans";
constexpr double FontSize = 13;

constexpr uint32_t Text = 0x2e3436;
constexpr uint32_t DisabledText = 0x929595;
constexpr uint32_t Placeholder = 0x929595;
constexpr uint32_t Border = 0xb6b6b3;
constexpr uint32_t DisabledBorder = 0xd5d3cf;
constexpr uint32_t Field = 0xffffff;
constexpr uint32_t DisabledField = 0xfafafa;
constexpr uint32_t Face = 0xf6f5f4;
constexpr uint32_t DisabledFace = 0xfafafa;
// A check box that is on: its fill and border, and the mark.
constexpr uint32_t CheckOn = 0x3584e4;
constexpr uint32_t CheckOnBorder = 0x1c71d8;
constexpr uint32_t DisabledCheckOn = 0x9ac1f2;
constexpr uint32_t Mark = 0xffffff;

constexpr double Radius = 4;
constexpr double BorderWidth = 1;
// Room between the border and the text of fields, buttons and pop-ups.
constexpr double FieldPadding = 6;
constexpr double ButtonPadding = 6;
// The box of a check box or radio button, and the room between it and the title.
constexpr double CheckSize = 14;
constexpr double CheckRadius = 3;
constexpr double CheckSpacing = 4;
// Between a button's image and its title.
constexpr double ImageSpacing = 4;
// The pop-up's arrow: its square, and the room between the title and it.
constexpr double ArrowSize = 16;
constexpr double ArrowSpacing = 4;
// The disclosure triangle fills this square, centred in its button (13 points: the button's size).
constexpr double DisclosureSize = 13;

struct Point {
    double x, y;
};
// The corners of the disclosure triangle in a button of the size, y down from the top: pointing
// right while closed, down while open.
struct Triangle {
    Point corners[3];
};
inline Triangle DisclosureTriangle(double width, double height, bool open)
{
    const double left = (width - DisclosureSize) / 2, top = (height - DisclosureSize) / 2;
    const Triangle closed{{{3, 2}, {10.5, 6.5}, {3, 11}}};
    const Triangle opened{{{2, 3}, {11, 3}, {6.5, 10.5}}};
    Triangle t = open ? opened : closed;
    for (Point& p : t.corners) {
        p.x += left;
        p.y += top;
    }
    return t;
}

}  // namespace ControlLook

// Whether views draw now into a picture of their own (displayRectIgnoringOpacity) rather than a
// window's store. (View.cpp)
bool NSViewDrawsPicture();
