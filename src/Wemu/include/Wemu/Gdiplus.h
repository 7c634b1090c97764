// A subset of GDI+ for outlines, lines and filled rectangles. Every drawing call draws at once in a
// saved graphics state and neither reads nor changes the process-wide GDI selection.
#pragma once

#include "Wemu/Gdi.h"

namespace Gdiplus {

enum Status { Ok = 0, GenericError = 1, InvalidParameter = 2, Win32Error = 7 };
enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
                     SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };

// An ARGB colour: blue in bits 0-7, green 8-15, red 16-23, alpha 24-31 (the alpha is not used).
class WEMU_API Color {
public:
    Color() = default;
    explicit Color(uint32_t argb) : argb(argb) {}
    Color(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
        : argb(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
               static_cast<uint32_t>(green) << 8 | blue)
    {
    }
    Color(uint8_t red, uint8_t green, uint8_t blue) : Color(255, red, green, blue) {}
    uint32_t GetValue() const { return argb; }
    uint8_t GetAlpha() const { return static_cast<uint8_t>(argb >> 24); }
    uint8_t GetRed() const { return static_cast<uint8_t>(argb >> 16); }
    uint8_t GetGreen() const { return static_cast<uint8_t>(argb >> 8); }
    uint8_t GetBlue() const { return static_cast<uint8_t>(argb); }
    uint8_t GetA() const { return GetAlpha(); }
    uint8_t GetR() const { return GetRed(); }
    uint8_t GetG() const { return GetGreen(); }
    uint8_t GetB() const { return GetBlue(); }
    // Red in the low byte.
    COLORREF ToCOLORREF() const { return RGB(GetRed(), GetGreen(), GetBlue()); }

private:
    uint32_t argb = 0xFF000000u;
};

struct Point {
    Point() = default;
    Point(int32_t x, int32_t y) : X(x), Y(y) {}
    int32_t X = 0;
    int32_t Y = 0;
};

struct Rect {
    Rect() = default;
    Rect(int32_t x, int32_t y, int32_t width, int32_t height) : X(x), Y(y), Width(width), Height(height) {}
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Width truncated toward zero.
class WEMU_API Pen : public PEN {
public:
    Pen(const Color& color, float width = 1.0f);
};

class WEMU_API Brush : public BRUSH {
public:
    Brush() = default;

protected:
    int32_t lastStatus = Ok;
    int32_t brushType = 0;
};

class WEMU_API SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color);
};

class WEMU_API Graphics {
public:
    explicit Graphics(CGContextRef context) : context(context) {}
    Status SetSmoothingMode(int mode);
    int GetSmoothingMode() const { return smoothingMode; }
    // Ok, or Win32Error without a context.
    Status DrawLine(const Pen* pen, const Point& from, const Point& to);
    Status DrawRectangle(const Pen* pen, const Rect& rect);
    Status FillRectangle(const Brush* brush, const Rect& rect);

    bool beginDraw();
    Status endDraw();
    void setPen(const Pen* pen);
    void setBrush(const Brush* brush);

private:
    CGContextRef context;
    int32_t smoothingMode = SmoothingModeDefault;
    bool drawing = false;
    CGPathRef keptPath = nullptr;
};

}  // namespace Gdiplus
