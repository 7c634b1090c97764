// Small controls of the capture panes: a static text whose colour follows its enabled state, and the
// formatters of the scan-area fields (float, bounded integer) and of file sizes.
#pragma once

#include "Cocoa/NSColor.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSFormatter.h"
#include "PelmCapture/LocalizedMessages.h"

class PELMCAPTURE_API CExtendedStaticText : public NSTextField {
    NS_DECLARE_CLASS(CExtendedStaticText)

    CExtendedStaticText() = default;
    explicit CExtendedStaticText(NSRect frame) : NSTextField(frame) {}
    // Also the text colour: the control text colour when enabled, the disabled one when not.
    void setEnabled(bool flag);
    NSColor* textColor() const { return colour.get(); }
    static NSRef<NSColor> controlTextColor();
    static NSRef<NSColor> disabledControlTextColor();

private:
    NSRef<NSColor> colour = controlTextColor();
};

// "%0.2f"; any text reads as its float value; partial input: empty, or one number and nothing more.
class PELMCAPTURE_API CFloatValueFormatter : public NSFormatter {
    NS_DECLARE_CLASS(CFloatValueFormatter)

    NSRef<NSString> stringForObjectValue(const NSObject* value) const override;
    bool getObjectValue(NSRef<NSObject>* value, const NSString* text, NSRef<NSString>* error) const override;
    bool isPartialStringValid(const NSString* partial, NSRef<NSString>* replacement, NSRef<NSString>* error) const override;
};

// "%d"; partial input: empty, or one integer alone, kept within the minimum and maximum (the text
// is replaced by the bound, with a beep).
class PELMCAPTURE_API CIntegerValueFormatter : public NSNumberFormatter {
    NS_DECLARE_CLASS(CIntegerValueFormatter)

    NSRef<NSString> stringForObjectValue(const NSObject* value) const override;
    bool getObjectValue(NSRef<NSObject>* value, const NSString* text, NSRef<NSString>* error) const override;
    bool isPartialStringValid(const NSString* partial, NSRef<NSString>* replacement, NSRef<NSString>* error) const override;
};

// Byte counts for display: "1022 bytes", "1.5 KB", "1.0 MB", "1.0 GB".
class PELMCAPTURE_API CFileSizeFormatter : public NSFormatter {
    NS_DECLARE_CLASS(CFileSizeFormatter)

    NSRef<NSString> stringForObjectValue(const NSObject* value) const override;
};
