// The named paper formats every paper-size setting offers, in inches, and the size strings the
// settings keep them in.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSObject.h"
#include "Cocoa/NSString.h"
#include "PObj/Base.h"
#include "PObj/Strings.h"

#define VQSHAREDLIB_API PELM_EXPORT

// One named format: its name as shown and its size in inches (portrait but for "Business Card").
class VQSHAREDLIB_API CPaperFormat : public NSObject {
    NS_DECLARE_CLASS(CPaperFormat)

    CPaperFormat() = default;
    static NSRef<CPaperFormat> initWithName(NSString* name, NSSize size);
    NSString* name() const { return formatName.get(); }
    NSSize size() const { return formatSize; }
    // True only for a size string ("{8.27, 11.69}") of exactly this size, so the index of a stored
    // size string in the table is its row; another format is never equal.
    bool isEqual(const NSObject* other) const override;

private:
    NSRef<NSString> formatName;
    NSSize formatSize{0, 0};
};

class VQSHAREDLIB_API CPaperFormatHolder : public NSObject {
    NS_DECLARE_CLASS(CPaperFormatHolder)

public:
    // The 64 formats in their order; built once, never changed.
    static NSArray* supportedPaperFormats();
};
