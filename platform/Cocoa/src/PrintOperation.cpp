// Print jobs saved to a PDF or PostScript file.
#include "Cocoa/NSPrintOperation.h"

#include <cstdio>
#include <string>

NS_IMPLEMENT_CLASS(NSPrintInfo, NSObject)
NS_IMPLEMENT_CLASS(NSPrintOperation, NSObject)

NSRect NSPrintInfo::imageablePageBounds() const
{
    return NSMakeRect(left, bottom, paper.width - left - right, paper.height - top - bottom);
}

void NSPrintInfo::setJobName(const NSString* value) { name = value ? NSString::stringWithString(value) : nullptr; }

void NSPrintInfo::setSavingPath(const NSString* value) { path = value ? NSString::stringWithString(value) : nullptr; }

NSRef<NSPrintOperation> NSPrintOperation::printOperation(NSPrintInfo* info, NSInteger pages, DrawingBlock draw)
{
    NSRef<NSPrintOperation> operation = NSMake<NSPrintOperation>();
    operation->info = NSRef<NSPrintInfo>::retain(info);
    operation->pages = pages;
    operation->draw = std::move(draw);
    return operation;
}

bool NSPrintOperation::runOperation()
{
    if (!info || !info->savingPath() || !draw)
        return false;
    const std::string file = info->savingPath()->UTF8String();
    auto endsWith = [&](const char* suffix) {
        const std::string end(suffix);
        if (file.size() < end.size())
            return false;
        std::string tail = file.substr(file.size() - end.size());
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
        remove(file.c_str());
        return false;
    }
    CGContextSetImageableArea(context, info->imageablePageBounds());
    try {
        for (NSInteger page = 0; page < pages; page++) {
            if (page > 0)
                CGPDFContextBeginPage(context);
            CGContextSaveGState(context);
            draw(context, page);
            CGContextRestoreGState(context);
            CGPDFContextEndPage(context);
        }
    } catch (...) {
        CGContextRelease(context);
        remove(file.c_str());
        throw;
    }
    CGPDFContextClose(context);
    CGContextRelease(context);
    return true;
}
