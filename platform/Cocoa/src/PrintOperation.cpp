// Print jobs saved to a PDF or PostScript file, or printed through the display's print dialog.
#include "Cocoa/NSPrintOperation.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "Cocoa/NSDate.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Base.h"

// Runs a print job whose pages are drawn by the caller's block, into a file or through the
// display's print dialog. The saving path in the print info decides: with one, runOperation makes
// the context and draws the pages in order; without one, it opens the dialog and turns the main
// run loop until an answer comes. Pages asked for through Cairo get a context wrapped around the
// one passed in, and both routes end in drawPage.
NS_IMPLEMENT_CLASS(NSPrintInfo, NSObject)
NS_IMPLEMENT_CLASS(NSPrintOperation, NSObject)

NSRect NSPrintInfo::imageablePageBounds() const
{
    // Paper of 612 by 792 with margins of 72 gives a 468 by 648 area at (72, 72).
    return NSMakeRect(left, bottom, paper.width - left - right, paper.height - top - bottom);
}

void NSPrintInfo::setJobName(const NSString* value) { name = value ? NSString::stringWithString(value) : nullptr; }

void NSPrintInfo::setSavingPath(const NSString* value) { path = value ? NSString::stringWithString(value) : nullptr; }

void NSPrintInfo::setPrintSetting(const std::string& key, const std::string& value)
{
    // An empty value removes the setting, so this setter stores no empty strings.
    if (value.empty())
        settings.erase(key);
    else
        settings[key] = value;
}

NSRef<NSPrintOperation> NSPrintOperation::printOperation(NSPrintInfo* info, NSInteger pages, DrawingBlock draw)
{
    NSRef<NSPrintOperation> operation = NSMake<NSPrintOperation>();
    operation->info = NSRef<NSPrintInfo>::retain(info);
    operation->pages = pages;
    operation->draw = std::move(draw);
    return operation;
}

void NSPrintOperation::drawPage(CGContextRef context, NSInteger index)
{
    // State that one page's drawing sets, such as a clip or transform, must not reach the next
    // page.
    CGContextSaveGState(context);
    draw(context, index);
    CGContextRestoreGState(context);
}

void NSPrintOperation::drawPageThroughCairo(cairo_t* cr, NSSize page, NSInteger index)
{
    if (!draw || !info) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    // The dialog's context goes back as it came, whatever the drawing did.
    struct Page {
        CGContextRef context;
        ~Page()
        {
            if (context)
                CGContextRelease(context);
        }
    } wrapped{CGContextCreateWithCairoPage(cr, page, dotsPerInch)};
    if (!wrapped.context)
        return;
    CGContextSetImageableArea(wrapped.context, info->imageablePageBounds());
    drawPage(wrapped.context, index);
}

bool NSPrintOperation::runDialog()
{
    if (!NSRunLoop::isMainThread())
        POBJ_INTERNAL_ERROR();  // the dialog runs on the main thread
    NSRef<NSPrintOperation> self = NSRef<NSPrintOperation>::retain(this);
    // An empty optional means no answer yet, which differs from an answer of false. The callback
    // shares ownership, so its target lives on even if this frame is left early by an exception.
    auto result = std::make_shared<std::optional<std::pair<bool, std::exception_ptr>>>();
    NSCurrentDisplay()->showPrintDialog(this, [result](bool printed, std::exception_ptr raised) {
        *result = std::make_pair(printed, raised);
    });
    // The modal mode leaves out timers added for the default mode alone.
    while (!*result)
        NSRunLoop::mainRunLoop()->runMode(NSModalPanelRunLoopMode, NSDate::distantFuture());
    // An exception handed over by the dialog is raised here, in the caller's own stack.
    if ((*result)->second)
        std::rethrow_exception((*result)->second);
    return (*result)->first;
}

bool NSPrintOperation::runOperation()
{
    if (!info || !draw)
        return false;
    if (!info->savingPath())
        return NSCurrentDisplay() && pages > 0 && runDialog();
    const std::string file = info->savingPath()->UTF8String();
    auto endsWith = [&](const char* suffix) {
        const std::string end(suffix);
        // Without this check the subtraction below would wrap for a path shorter than the suffix.
        if (file.size() < end.size())
            return false;
        std::string tail = file.substr(file.size() - end.size());
        // Case is ignored, so "Report.PDF" counts as a PDF. The cast matters because tolower is
        // undefined for negative values other than EOF.
        for (char& c : tail)
            c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        return tail == end;
    };
    const bool postScript = endsWith(".ps");
    if (!postScript && !endsWith(".pdf"))
        return false;
    // A file that cannot be made is answered, not raised: the user chose it.
    if (FILE* probe = fopen(file.c_str(), "wb"))
        fclose(probe);
    else
        return false;
    const NSSize paper = info->paperSize();
    const CGRect media = CGRectMake(0, 0, paper.width, paper.height);
    CGContextRef context = postScript ? CGPSContextCreateWithPath(file.c_str(), media, dotsPerInch)
                                      : CGPDFContextCreateWithPath(file.c_str(), media, dotsPerInch);
    if (!context) {
        // The probe above has already created the file, so a failure here must remove it.
        remove(file.c_str());
        return false;
    }
    CGContextSetImageableArea(context, info->imageablePageBounds());
    try {
        for (NSInteger page = 0; page < pages; page++) {
            // The first page is drawn without a begin call; later ones are begun explicitly.
            if (page > 0)
                CGPDFContextBeginPage(context);
            drawPage(context, page);
            CGPDFContextEndPage(context);
        }
    } catch (...) {
        // A page that throws leaves no partial file behind, and the exception still reaches the
        // caller.
        CGContextRelease(context);
        remove(file.c_str());
        throw;
    }
    CGPDFContextClose(context);
    CGContextRelease(context);
    return true;
}
