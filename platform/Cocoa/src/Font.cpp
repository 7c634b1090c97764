// Fonts by name.
#include "Cocoa/NSFont.h"

// Wraps a Core Text font together with a name, and owns one reference to that font until
// destruction. The constructor adds a reference of its own, whereas creation by name hands over
// the one it already has.
NS_IMPLEMENT_CLASS(NSFont, NSObject)

NSFont::NSFont(CTFontRef font) : font(font ? CTFontRetain(font) : nullptr) {}

NSFont::~NSFont()
{
    if (font)
        CTFontRelease(font);
}

NSRef<NSFont> NSFont::fontWithName(const NSString* name, CGFloat size)
{
    // Written as a negated comparison so that a NaN size is refused too.
    if (!name || name->length() == 0 || !(size > 0))
        return nullptr;
    CTFontRef made = CTFontCreateWithName(name->UTF8String(), size);
    if (!made)
        return nullptr;
    NSRef<NSFont> font = NSMake<NSFont>();
    font->name = name->utf8();
    // The created reference moves into the object, so no retain or release belongs here.
    font->font = made;
    return font;
}

NSRef<NSString> NSFont::fontName() const
{
    return NSStr(name);
}

CGFloat NSFont::pointSize() const
{
    return font ? CTFontGetSize(font) : 0;
}

NSRef<NSFont> NSFont::systemFontOfSize(CGFloat size)
{
    CTFontRef made = CTFontCreateUIFontForLanguage(kCTFontUIFontSystem, size);
    NSRef<NSFont> result = NSMake<NSFont>(made);
    CTFontRelease(made);
    if (result->font)
        result->name = CTFontGetFamilyName(result->font);
    return result;
}

NSRef<NSString> NSFont::familyName() const
{
    return NSString::stringWithUTF8String(font ? CTFontGetFamilyName(font) : "");
}
