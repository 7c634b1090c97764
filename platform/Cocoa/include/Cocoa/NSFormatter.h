// Formatters: the text a field shows for a value, the value its text stands for, and whether an
// edit in progress may stand. A number formatter reads and writes numbers between an optional
// minimum and maximum.
#pragma once

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"

class COCOA_API NSFormatter : public NSObject {
    NS_DECLARE_CLASS(NSFormatter)

    // The text for the value (null when the formatter does not know it).
    virtual NSRef<NSString> stringForObjectValue(const NSObject* value) const;
    // The value the text stands for; false (with a message in 'error' when given) when it stands
    // for none.
    virtual bool getObjectValue(NSRef<NSObject>* value, const NSString* text, NSRef<NSString>* error) const;
    // Whether the text being typed may stand; a refusal may offer the text to show instead
    // ('replacement', null keeps the text before the edit). Every edit may stand by default.
    virtual bool isPartialStringValid(const NSString* partial, NSRef<NSString>* replacement,
                                      NSRef<NSString>* error) const;
};

// Numbers in plain decimal form ("12", "2.5"); a text outside the minimum and maximum, or one that is
// no number (or has a fraction where floats are not allowed), stands for no value.
class COCOA_API NSNumberFormatter : public NSFormatter {
    NS_DECLARE_CLASS(NSNumberFormatter)

    // Null: no bound.
    NSNumber* minimum() const { return lowest.get(); }
    void setMinimum(const NSNumber* value) { lowest = NSRef<NSNumber>::retain(const_cast<NSNumber*>(value)); }
    NSNumber* maximum() const { return highest.get(); }
    void setMaximum(const NSNumber* value) { highest = NSRef<NSNumber>::retain(const_cast<NSNumber*>(value)); }
    bool allowsFloats() const { return floats; }
    void setAllowsFloats(bool flag) { floats = flag; }

    NSRef<NSString> stringForObjectValue(const NSObject* value) const override;
    NSRef<NSString> stringFromNumber(const NSNumber* number) const { return stringForObjectValue(number); }
    // Null for a text that stands for no number.
    NSRef<NSNumber> numberFromString(const NSString* text) const;
    bool getObjectValue(NSRef<NSObject>* value, const NSString* text, NSRef<NSString>* error) const override;

private:
    NSRef<NSNumber> lowest;
    NSRef<NSNumber> highest;
    bool floats = true;
};
