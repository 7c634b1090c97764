// Printing: the paper of a job (NSPrintInfo) and the job that hands each page's Core Graphics
// context to a drawing block (NSPrintOperation). A job with a file is saved to it, in the format its
// extension names (".pdf" or ".ps"); without one it goes through the display's print dialog.
#pragma once

#include <functional>
#include <map>
#include <string>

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
    // The print dialog's settings by the desktop's keys ("printer", "output-uri",
    // "output-file-format"…): the dialog starts from them, and a job printed through it leaves the
    // user's choices here for the next. An empty value removes the key.
    const std::map<std::string, std::string>& printSettings() const { return settings; }
    void setPrintSetting(const std::string& key, const std::string& value);
    void setPrintSettings(std::map<std::string, std::string> values) { settings = std::move(values); }

private:
    NSSize paper = NSMakeSize(595, 842);
    CGFloat left = 72, right = 72, top = 90, bottom = 90;
    NSRef<NSString> name;
    NSRef<NSString> path;
    std::map<std::string, std::string> settings;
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
    // Saves the pages to the info's file. False, with no file left behind, when it cannot be
    // written or its extension names no format this layer writes; a drawing block that raises
    // leaves no file either, and its exception passes on.
    // Without a file, on a display: shows the print dialog (an application-modal run on the main
    // thread) and prints the pages as the user chooses there; true when the job was printed or
    // exported, false when the user cancelled or it failed; a drawing block's exception stops the
    // job and passes on. Without a file and without a display, or without pages: false.
    bool runOperation();
    // For the display's print dialog: draws the page through the dialog's cairo context, whose user
    // space is in points with the origin at the top left of a page of the size given.
    void drawPageThroughCairo(cairo_t* cr, NSSize page, NSInteger index);

private:
    bool runDialog();
    void drawPage(CGContextRef context, NSInteger index);

    NSRef<NSPrintInfo> info;
    NSInteger pages = 0;
    DrawingBlock draw;
    CGFloat dotsPerInch = 300;
};
