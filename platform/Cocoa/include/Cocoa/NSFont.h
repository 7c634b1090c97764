// Fonts by name over the Core Graphics layer's fonts: the family asked for, or the substitute the
// font configuration gives for it, at a size in points.
#pragma once

#include "Cocoa/NSString.h"
#include "CoreGraphics/CGText.h"

class COCOA_API NSFont : public NSObject {
    NS_DECLARE_CLASS(NSFont)

    NSFont() = default;
    explicit NSFont(CTFontRef font);  // takes a reference of its own
    ~NSFont() override;

    // fontWithName:size:; null for an empty name or a size that is not positive.
    static NSRef<NSFont> fontWithName(const NSString* name, CGFloat size);
    // The system font; size 0 gives its usual size.
    static NSRef<NSFont> systemFontOfSize(CGFloat size);

    // The name asked for (text is drawn with the font configuration's substitute where it is missing).
    NSRef<NSString> fontName() const;
    CGFloat pointSize() const;
    // The family of the font the text is drawn with.
    NSRef<NSString> familyName() const;
    // The Core Text font, owned by the object.
    CTFontRef CTFont() const { return font; }

private:
    std::string name;
    CTFontRef font = nullptr;
};
