// Attributed string drawing and measuring over the Core Graphics layer's text.
#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSStringDrawing.h"
#include "PObj/Base.h"

NSString* const NSFontAttributeName = NSStr("NSFont").detach();
NSString* const NSForegroundColorAttributeName = NSStr("NSColor").detach();

namespace {

// The attributes' font and colour; a value of another class under a key is an internal error.
CGTextAttributes TextAttributesOf(const NSDictionary* attributes)
{
    CGTextAttributes text{nullptr, 0, 0, 0, 1};
    if (!attributes)
        return text;
    if (NSObject* font = attributes->objectForKey(NSFontAttributeName)) {
        if (!font->isKindOfClass(NSFont::staticClass()))
            POBJ_INTERNAL_ERROR();  // the font attribute holds no font
        text.font = static_cast<NSFont*>(font)->CTFont();
    }
    if (NSObject* color = attributes->objectForKey(NSForegroundColorAttributeName)) {
        if (!color->isKindOfClass(NSColor::staticClass()))
            POBJ_INTERNAL_ERROR();  // the colour attribute holds no colour
        const NSColor* c = static_cast<NSColor*>(color);
        text.red = c->redComponent();
        text.green = c->greenComponent();
        text.blue = c->blueComponent();
        text.alpha = c->alphaComponent();
    }
    return text;
}

}  // namespace

NSSize NSStringSizeWithAttributes(const NSString* text, const NSDictionary* attributes)
{
    const CGTextAttributes a = TextAttributesOf(attributes);
    return text ? CGTextGetSize(text->UTF8String(), &a) : NSZeroSize;
}

NSRect NSStringBoundingRect(const NSString* text, NSSize size, NSUInteger options, const NSDictionary* attributes)
{
    const CGTextAttributes a = TextAttributesOf(attributes);
    return text ? CGTextGetBoundingRect(text->UTF8String(), size, static_cast<uint32_t>(options), &a) : NSZeroRect;
}

void NSStringDrawAtPoint(const NSString* text, NSPoint point, const NSDictionary* attributes)
{
    const CGTextAttributes a = TextAttributesOf(attributes);
    NSGraphicsContext* context = NSGraphicsContext::currentContext();
    if (!text || !context || !context->graphicsPort())
        return;
    CGContextDrawTextAtPoint(context->graphicsPort(), text->UTF8String(), point, &a, context->isFlipped());
}
