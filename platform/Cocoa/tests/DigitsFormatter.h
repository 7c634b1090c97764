// A formatter for the tests of formatted fields: digits only, at most 50, as the capture panes'
// integer fields: a larger number is replaced by 50, other text refused; every refusal beeps.
#pragma once

#include <string>

#include "Cocoa/NSFormatter.h"
#include "Cocoa/NSKitSupport.h"

class DigitsUpTo50 : public NSNumberFormatter {
public:
    bool isPartialStringValid(const NSString* partial, NSRef<NSString>* replacement, NSRef<NSString>*) const override
    {
        *replacement = {};
        const std::string text = partial->UTF8String();
        if (text.empty())
            return true;
        if (text.find_first_not_of("0123456789") != std::string::npos || text.size() > 3) {
            NSBeep();
            return false;
        }
        if (std::stoi(text) > 50) {
            NSBeep();
            *replacement = NSStr("50");
            return false;
        }
        return true;
    }
};
