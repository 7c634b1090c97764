// Printing: the paper of a job (NSPrintInfo) and the job that hands each page's Core Graphics
// context to a drawing block (NSPrintOperation). Without a display a job is saved to its file, in the
// format its extension names (".pdf" or ".ps").
#pragma once

#include <functional>

#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSObject.h"
#include "Cocoa/NSString.h"
#include "CoreGraphics/CGContext.h"

// The paper in points (A4 by default) with its margins (72 points left and right, 90 top and
// bottom), the job's name and the file a saved job goes to.
class COCOA_API NSPrintInfo : public NSObject {
    NS_DECLARE_CLASS(NSPrintInfo)

    NSPrintInfo() = default;
    NSSize paperSize() const { return paper; }
    void setPaperSize(NSSize size) { paper = size; }
    CGFloat leftMargin() const { return left; }
    CGFloat rightMargin() const { return right; }
    CGFloat topMargin() const { return top; }
    CGFloat bottomMargin() const { return bottom; }
    void setLeftMargin(CGFloat value) { left = value; }
    void setRightMargin(CGFloat value) { right = value; }
    void setTopMargin(CGFloat value) { top = value; }
    void setBottomMargin(CGFloat value) { bottom = value; }
    // The part of the paper inside the margins, origin at the bottom left.
    NSRect imageablePageBounds() const;
    NSString* jobName() const { return name.get(); }
    void setJobName(const NSString* value);
    // The file a saved job is written to; null for none.
    NSString* savingPath() const { return path.get(); }
    void setSavingPath(const NSString* value);

private:
    NSSize paper = NSMakeSize(595, 842);
    CGFloat left = 72, right = 72, top = 90, bottom = 90;
    NSRef<NSString> name;
    NSRef<NSString> path;
};

class COCOA_API NSPrintOperation : public NSObject {
    NS_DECLARE_CLASS(NSPrintOperation)

    // Draws one page (from 0) into the context: device dots at the job's resolution, origin at the
    // paper's bottom left; the context's imageable area is the paper's.
    typedef std::function<void(CGContextRef context, NSInteger page)> DrawingBlock;

    NSPrintOperation() = default;
    static NSRef<NSPrintOperation> printOperation(NSPrintInfo* info, NSInteger pages, DrawingBlock draw);
    NSPrintInfo* printInfo() const { return info.get(); }
    NSInteger pageCount() const { return pages; }
    // Dots per inch of the pages' contexts (300 by default).
    CGFloat resolution() const { return dotsPerInch; }
    void setResolution(CGFloat value) { dotsPerInch = value; }
    // Saves the pages to the info's file. False, with no file left behind, when there is no file or
    // it cannot be written, or its extension names no format this layer writes; a drawing block
    // that raises leaves no file either, and its exception passes on.
    bool runOperation();

private:
    NSRef<NSPrintInfo> info;
    NSInteger pages = 0;
    DrawingBlock draw;
    CGFloat dotsPerInch = 300;
};
