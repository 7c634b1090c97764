// The settings wrapper: values by key, picture options, paper size and margins, the PDF options
// with their security, the recognition languages and the read-back dispatch.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSGeometryStrings.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Engine/Options.h"
#include "PObj/Base.h"
#include "PObj/Ptr.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/ExportInfo.h"
#include "VQSharedLib/PaperFormats.h"
#include "SettingsWrapperTools.h"
#include "VQSharedLib/SharedNames.h"

using Engine::CExportFormatPictureOptions;

// The sides are left, top, right, bottom, in twips of 1/1440 inch: here the left margin is 1700 /
// 1440, about 1.18 inches, twice the right one.
const PObj::CRect NormalMarginsInTwips(1700, 1135, 850, 1135);
const PObj::CRect NarrowMarginsInTwips(720, 720, 720, 720);
const PObj::CRect ModerateMarginsInTwips(1081, 1440, 1081, 1440);
const PObj::CRect WideMarginsInTwips(2880, 1440, 2880, 1440);
// A mark for automatic margins, not a measure. A rectangle read from text cannot produce it, since
// getMargins raises negative sides to zero.
const PObj::CRect AutoMarginsInTwips(-1, -1, -1, -1);

namespace {

const int TwipsPerInch = 1440;

NSRef<NSString> cocoaKey(const PObj::CUnicodeString& key)
{
    return NSString::stringWithUnicodeString(key);
}

void logText(const PObj::CUnicodeString& text)
{
    DebugTools::GetLog() << text << L"\r\n";
}

// The checked cast of a settings value: null stays null, another class is logged and is an
// internal error.
template <class T>
NSRef<T> castValue(const NSRef<NSObject>& value, const PObj::CUnicodeString& key, const wchar_t* className)
{
    if (!value)
        return nullptr;
    NSRef<T> typed = NSDynamicCast<T>(value);
    if (!typed) {
        logText(L"Error obj-c type cast of the setting " + key + L" to " + className);
        POBJ_INTERNAL_ERROR();
    }
    return typed;
}

// Cuts the fraction off: 8.5 inches give 12240, and 8.27 give 11908 from 11908.8. The range test
// guards the cast, which is undefined for a double that does not fit an int, and is written so
// that NaN fails it too; both cases give 0.
int toTwips(double inches)
{
    const double twips = inches * TwipsPerInch;
    if (!(twips > -2147483648.0 && twips < 2147483647.0))
        return 0;
    return static_cast<int>(twips);
}

PObj::CUnicodeString Unicode(const NSString* text)
{
    return text->unicodeString();
}

struct CMarginsPreset {
    // The text stored in the settings in place of a rectangle.
    const wchar_t* key;
    const PObj::CRect* margins;
};

// In the order a rectangle is compared with them.
const CMarginsPreset MarginsPresets[] = {
    {ExportAutoMargins, &AutoMarginsInTwips},     {ExportModerateMargins, &ModerateMarginsInTwips},
    {ExportNarrowMargins, &NarrowMarginsInTwips}, {ExportNormalMargins, &NormalMarginsInTwips},
    {ExportWideMargins, &WideMarginsInTwips},
};

// An exact comparison: margins one twip away from a preset are not that preset and are stored as a
// rectangle in inches.
bool sameRect(const PObj::CRect& a, const PObj::CRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// PDF and PDF/A have separate options objects in the engine. The flag picks one, so a push and a
// read-back must pass the same choice to meet the same values.
IPDFExportOptions* pdfOptions(IBatchOptions* options, bool pdfA)
{
    if (!options)
        POBJ_INTERNAL_ERROR();
    IExportOptions* exportOptions = options->ExportOptions();
    return pdfA ? exportOptions->PDFAExportOptions() : exportOptions->PDFExportOptions();
}

}  // namespace

// After this call an attribute is on only if the caller sets it again, so it belongs before the
// first SetAttribute of a push.
void SettingsWrapperTools::CleanAttributes(IBinaryAttributes* attributes)
{
    // The unsigned 1u keeps the shift to the top bit, 31, well defined.
    for (int bit = 0; bit < 32; bit++)
        attributes->SetAttribute(1u << bit, false);
}

// Drops empty pieces and does not trim: "English,,German" gives two names, while "English, German"
// gives a second one with a leading space. Lists meant for it are joined by a bare comma.
void SettingsWrapperTools::SplitList(const PObj::CUnicodeString& text, wchar_t separator,
                                     PObj::CArray<PObj::CUnicodeString>& pieces)
{
    pieces.DeleteAll();
    int start = 0;
    // A start equal to the length is let in on purpose: for an empty text or one ending in the
    // separator, that round adds nothing and moves start past the end.
    while (start <= text.Length()) {
        int end = text.Find(separator, start);
        if (end < 0)
            end = text.Length();
        if (end > start)
            pieces.Add(text.Mid(start, end - start));
        start = end + 1;
    }
}

// Undoes the ", " join of GetArrayInStringValue. Unlike SplitList it keeps empty pieces, so "a, ,
// b" gives "a", "" and "b", and an empty entry holds its place.
void SettingsWrapperTools::SplitJoined(const PObj::CUnicodeString& text, PObj::CArray<PObj::CUnicodeString>& pieces)
{
    pieces.DeleteAll();
    if (text.IsEmpty())
        return;
    int start = 0;
    for (;;) {
        const int comma = text.Find(L',', start);
        const int end = comma < 0 ? text.Length() : comma;
        pieces.Add(text.Mid(start, end - start));
        if (comma < 0)
            break;
        start = comma + 1;
        // Skips just the one space that the join puts in; further spaces belong to the piece.
        if (start < text.Length() && text[start] == L' ')
            start++;
    }
}

namespace {

// Builds a new engine language object from the stored list. With no languages stored it gets an
// empty name list, which the caller has to check for before using it.
PObj::CPtr<IBatchRecognitionLanguage> recognitionLanguageOf(const VQDocumentSettingsWrapper& wrapper)
{
    PObj::CPtr<IBatchRecognitionLanguage> language =
        PObj::CreateObject<IBatchRecognitionLanguage>(L"BatchRecognitionLanguage");
    PObj::CArray<PObj::CUnicodeString> names;
    SettingsWrapperTools::SplitList(wrapper.GetStringValue(L"preferencesRecognitionLanguages"), L',', names);
    language->SetNames(names);
    return language;
}

}  // namespace

// A wrapper made this way has no settings object: any read or write by key is an internal error
// until SetShellSettings is called.
VQDocumentSettingsWrapper::VQDocumentSettingsWrapper() = default;

// Holds its own reference, so the caller may pass an object it lets go of right after, as
// GetGlobalSettingsWrapper does.
VQDocumentSettingsWrapper::VQDocumentSettingsWrapper(NSObject* object) : settings(NSRef<NSObject>::retain(object)) {}

void VQDocumentSettingsWrapper::SetShellSettings(NSObject* object)
{
    settings = NSRef<NSObject>::retain(object);
}

// All typed getters come through here, whether the wrapper stands on a plain dictionary or on an
// object that answers by key, such as the live document settings.
NSRef<NSObject> VQDocumentSettingsWrapper::value(const PObj::CUnicodeString& key) const
{
    if (!settings)
        POBJ_INTERNAL_ERROR();
    // A dictionary answers its entries by key, as in key-value coding.
    if (NSRef<NSDictionary> dictionary = NSDynamicCast<NSDictionary>(settings))
        return NSRef<NSObject>::retain(dictionary->objectForKey(cocoaKey(key).get()));
    return settings->valueForKey(cocoaKey(key).get());
}

// The counterpart of value for all typed setters. On the live document settings a write can do
// more than store: one to the recognition languages also pushes them into the engine.
void VQDocumentSettingsWrapper::setValue(NSObject* object, const PObj::CUnicodeString& key)
{
    if (!settings)
        POBJ_INTERNAL_ERROR();
    if (NSRef<NSMutableDictionary> dictionary = NSDynamicCast<NSMutableDictionary>(settings)) {
        // A Cocoa dictionary cannot hold a null, so writing null removes the entry.
        if (object)
            dictionary->setObject(object, cocoaKey(key).get());
        else
            dictionary->removeObjectForKey(cocoaKey(key).get());
        return;
    }
    settings->setValueForKey(object, cocoaKey(key).get());
}

// A missing value reads as false.
bool VQDocumentSettingsWrapper::GetBoolValue(const PObj::CUnicodeString& key) const
{
    NSRef<NSNumber> number = castValue<NSNumber>(value(key), key, L"NSNumber");
    return number && number->boolValue();
}

void VQDocumentSettingsWrapper::SetBoolValue(const PObj::CUnicodeString& key, bool flag)
{
    setValue(NSNumber::numberWithBool(flag).get(), key);
}

// A missing value reads as 0, which a caller cannot tell from a stored 0.
int VQDocumentSettingsWrapper::GetIntValue(const PObj::CUnicodeString& key) const
{
    NSRef<NSNumber> number = castValue<NSNumber>(value(key), key, L"NSNumber");
    return number ? number->intValue() : 0;
}

void VQDocumentSettingsWrapper::SetIntValue(const PObj::CUnicodeString& key, int number)
{
    setValue(NSNumber::numberWithInt(number).get(), key);
}

PObj::CUnicodeString VQDocumentSettingsWrapper::GetStringValue(const PObj::CUnicodeString& key) const
{
    NSRef<NSString> text = castValue<NSString>(value(key), key, L"NSString");
    return text ? text->unicodeString() : PObj::CUnicodeString();
}

void VQDocumentSettingsWrapper::SetStringValue(const PObj::CUnicodeString& key, const PObj::CUnicodeString& text)
{
    setValue(NSString::stringWithUnicodeString(text).get(), key);
}

PObj::CUnicodeString VQDocumentSettingsWrapper::GetArrayInStringValue(const PObj::CUnicodeString& key) const
{
    NSRef<NSArray> list = castValue<NSArray>(value(key), key, L"NSArray");
    PObj::CUnicodeString joined;
    if (!list)
        return joined;
    for (NSUInteger i = 0; i < list->count(); i++) {
        // A null item adds no text but keeps its separator, so the items after it keep their
        // positions.
        NSRef<NSString> item = castValue<NSString>(NSRef<NSObject>::retain(list->objectAtIndex(i)), key, L"NSString");
        if (i > 0)
            joined += L", ";
        if (item)
            joined += item->unicodeString();
    }
    return joined;
}

// The text is split by the rules of SplitJoined. An empty text stores an empty array and does not
// remove the key.
void VQDocumentSettingsWrapper::SetArrayInStringValue(const PObj::CUnicodeString& key, const PObj::CUnicodeString& text)
{
    NSRef<NSMutableArray> list = NSMutableArray::array();
    PObj::CArray<PObj::CUnicodeString> pieces;
    SettingsWrapperTools::SplitJoined(text, pieces);
    for (int i = 0; i < pieces.Size(); i++)
        list->addObject(NSString::stringWithUnicodeString(pieces[i]).get());
    setValue(list.get(), key);
}

bool VQDocumentSettingsWrapper::IsPdfA() const
{
    return GetBoolValue(ExportPdfMakePdfACompliant);
}

// The second number is the resolution, and it alone identifies the quality on the way back: 0
// gives 96 and 2 gives -1, while 1 gives 150, which the reverse takes by its default. A changed
// resolution here needs the same change in the reverse function.
CExportFormatPictureOptions VQDocumentSettingsWrapper::exportFormatPicture(int quality)
{
    switch (quality) {
    case 0: return CExportFormatPictureOptions(4, 96, 50, true);
    case 1: return CExportFormatPictureOptions(4, 150, 80, true);
    case 2: return CExportFormatPictureOptions(4, -1, 80, true);
    default: return CExportFormatPictureOptions();
    }
}

int VQDocumentSettingsWrapper::exportFormatPicture(const CExportFormatPictureOptions& options)
{
    switch (options.Resolution) {
    case 96: return 0;
    case -1: return 2;
    // Options that did not come from a quality setting read as balanced.
    default: return 1;
    }
}

// Answers false for an automatic size and then leaves size and margins untouched, so the caller
// has to supply its own values. The stored size is in inches, either as a paper format object or
// as text: "{8.5, 11}" gives 12240 by 15840 twips.
bool VQDocumentSettingsWrapper::getSizeAndMargins(PObj::CSize& size, PObj::CRect& margins,
                                                  const PObj::CUnicodeString& sizeKey,
                                                  const PObj::CUnicodeString& marginsKey) const
{
    NSRef<NSObject> stored = value(sizeKey);
    // A missing value, or one of another class, leaves both at zero and so counts as automatic.
    double width = 0, height = 0;
    if (NSRef<CPaperFormat> format = NSDynamicCast<CPaperFormat>(stored)) {
        width = format->size().width;
        height = format->size().height;
    } else if (NSRef<NSString> text = NSDynamicCast<NSString>(stored)) {
        const NSSize read = NSSizeFromString(text.get());
        width = read.width;
        height = read.height;
    }
    // A side of zero or less is the automatic size.
    if (!(width > 0) || !(height > 0))
        return false;
    size = PObj::CSize(toTwips(width), toTwips(height));
    // Margins are read only for a fixed size; with an automatic one the stored margins have no
    // effect.
    margins = getMargins(GetStringValue(marginsKey));
    return true;
}

// Takes twips and stores text in inches. For an automatic size the passed size and margins are
// ignored.
void VQDocumentSettingsWrapper::setSizeAndMargins(bool automatic, const PObj::CSize& size, const PObj::CRect& margins,
                                                  const PObj::CUnicodeString& sizeKey,
                                                  const PObj::CUnicodeString& marginsKey)
{
    if (automatic) {
        // Zero sides are what getSizeAndMargins recognises as automatic, so the two functions have
        // to agree on this mark.
        SetStringValue(sizeKey, L"{0, 0}");
        SetStringValue(marginsKey, L"{{0, 0}, {0, 0}}");
        return;
    }
    SetStringValue(sizeKey, Unicode(NSStringFromSize(NSMakeSize(double(size.cx) / TwipsPerInch,
                                                                 double(size.cy) / TwipsPerInch))
                                        .get()));
    SetStringValue(marginsKey, getMargins(margins));
}

// A preset key is tried before the text is parsed as a rectangle. "{{1, 0.5}, {0.75, 1}}" gives
// left 1440, top 1440, right 1080 and bottom 720.
PObj::CRect VQDocumentSettingsWrapper::getMargins(const PObj::CUnicodeString& text)
{
    for (const CMarginsPreset& preset : MarginsPresets)
        if (text == preset.key)
            return *preset.margins;
    // Origin (left, bottom), size (right, top), in inches; negative margins count as none.
    const NSRect read = NSRectFromString(NSString::stringWithUnicodeString(text).get());
    // The clamp also keeps parsed margins from ever matching the automatic mark of -1 on all
    // sides.
    auto side = [](double inches) { return std::max(0, toTwips(inches)); };
    return PObj::CRect(side(read.origin.x), side(read.size.height), side(read.size.width), side(read.origin.y));
}

// The reverse of the function above: a rectangle equal to a preset is stored under the preset's
// key, any other as inches. The sides must go into origin and size in the same places as they are
// read from, or top and bottom would change places.
PObj::CUnicodeString VQDocumentSettingsWrapper::getMargins(const PObj::CRect& margins)
{
    for (const CMarginsPreset& preset : MarginsPresets)
        if (sameRect(margins, *preset.margins))
            return preset.key;
    auto inches = [](int twips) { return double(twips) / TwipsPerInch; };
    return Unicode(NSStringFromRect(NSMakeRect(inches(margins.left), inches(margins.bottom), inches(margins.right),
                                               inches(margins.top)))
                       .get());
}

void VQDocumentSettingsWrapper::ExportPdfOptionsSetToBatchOptions(IBatchOptions* options)
{
    // The security settings are left as the user set them: the push ends with them.
    IPDFExportOptions* pdf = pdfOptions(options, IsPdfA());
    // Has to come before the attributes below, since it clears all of them; a bit not set again in
    // this function stays off.
    SettingsWrapperTools::CleanAttributes(pdf);
    pdf->SetMode(GetIntValue(ExportPdfExportMode));
    pdf->SetAttribute(1u << 9, GetBoolValue(ExportPdfKeepPageNumbersHeadersAndFooters));
    pdf->SetAttribute(1u << 11, GetBoolValue(ExportPdfKeepPictures));
    pdf->SetAttribute(1u << 7, GetBoolValue(ExportPdfUseMRC));
    // The engine numbers the qualities differently: the settings' 0, 1, 2 become 1, 2, 0.
    // ExportBatchOptionsToPdfOptions holds the reverse mapping, and both must change together.
    switch (GetIntValue(ExportPdfImageQuality)) {
    case 0: pdf->SetQuality(1); break;
    case 1: pdf->SetQuality(2); break;
    case 2: pdf->SetQuality(0); break;
    default: POBJ_INTERNAL_ERROR();
    }
    PObj::CSize size;
    PObj::CRect margins;
    // When this is false, size and margins hold nothing from the settings, so each use below
    // chooses a replacement.
    const bool fixed = getSizeAndMargins(size, margins, ExportPdfPaperSize, ExportPdfPaperMargins);
    // Bit 8 means an automatic paper size, hence the negation; the read-back tests the same bit.
    pdf->SetAttribute(1u << 8, !fixed);
    pdf->SetPaperSize(fixed ? size : PObj::CSize(0, 0));
    pdf->SetMargins(fixed ? margins : AutoMarginsInTwips);
    pdf->SetAttribute(1u << 1, GetBoolValue(ExportPdfKeepTextAndBackgroundColor));
    pdf->SetOutline(GetBoolValue(ExportPdfCreateOutline) ? 1 : 0);
    pdf->SetAttribute(1u << 2, GetBoolValue(ExportPdfEnabledTaggedPDF));
    pdf->SetAttribute(1u << 4, GetBoolValue(ExportPdfEmbedFonts));
    // Changes nothing for PDF/A, where it returns at once.
    SyncPdfSequrityToBatchOptions(options);
}

// Uses the same attribute bits as the push, so a bit changed in one must change in the other. The
// security options are not read back: the passwords and locks in the settings stay as they are.
void VQDocumentSettingsWrapper::ExportBatchOptionsToPdfOptions(IBatchOptions* options)
{
    // The PDF/A switch is the user's: a read-back never changes it, only chooses the options read.
    IPDFExportOptions* pdf = pdfOptions(options, IsPdfA());
    SetIntValue(ExportPdfExportMode, pdf->GetMode());
    SetBoolValue(ExportPdfKeepPageNumbersHeadersAndFooters, pdf->HasAttribute(1u << 9));
    SetBoolValue(ExportPdfKeepPictures, pdf->HasAttribute(1u << 11));
    SetBoolValue(ExportPdfUseMRC, pdf->HasAttribute(1u << 7));
    // The reverse of the push: the engine's 1, 2, 0 become 0, 1, 2 again.
    switch (pdf->GetQuality()) {
    case 2: SetIntValue(ExportPdfImageQuality, 1); break;
    case 1: SetIntValue(ExportPdfImageQuality, 0); break;
    case 0: SetIntValue(ExportPdfImageQuality, 2); break;
    default: POBJ_INTERNAL_ERROR();
    }
    const PObj::CSize paper = pdf->GetPaperSize();
    // A side of zero or less counts as automatic even when the bit is off, so no unusable size
    // reaches the settings as a fixed one.
    setSizeAndMargins(pdf->HasAttribute(1u << 8) || paper.cx <= 0 || paper.cy <= 0, paper, pdf->GetMargins(),
                      ExportPdfPaperSize, ExportPdfPaperMargins);
    SetBoolValue(ExportPdfKeepTextAndBackgroundColor, pdf->HasAttribute(1u << 1));
    // The push writes only 0 or 1; an outline value other than 1 reads as off.
    SetBoolValue(ExportPdfCreateOutline, pdf->GetOutline() == 1);
    SetBoolValue(ExportPdfEnabledTaggedPDF, pdf->HasAttribute(1u << 2));
    SetBoolValue(ExportPdfEmbedFonts, pdf->HasAttribute(1u << 4));
}

// Builds the whole security record anew on each call, so a lock or password turned off in the
// settings also goes from the engine. It runs at the end of a PDF push and alone through
// SyncPdfSequrity.
void VQDocumentSettingsWrapper::SyncPdfSequrityToBatchOptions(IBatchOptions* options)
{
    // With PDF/A chosen, the security held by the plain PDF options is left as it was.
    if (IsPdfA())
        return;
    IPDFExportOptions* pdf = pdfOptions(options, false);
    CPDFSecurity security;
    security.Enabled = false;
    security.Permissions = 0xFFFF;
    security.Further = 2;
    // The password is copied only while its switch is on; a stored password with the switch off
    // stays out of the engine.
    if (GetBoolValue(ExportPdfOpenDocumentSequrity)) {
        security.Enabled = true;
        security.OpenPassword = GetStringValue(ExportPdfOpenDocumentSequrityPassword);
    }
    const bool copyLocked = GetBoolValue(ExportPdfCopyDocumentSequrity);
    const bool printLocked = GetBoolValue(ExportPdfPrintDocumentSequrity);
    // Both locks share one permission password, stored under the copy key, so it is needed for a
    // print lock alone as well.
    if (copyLocked || printLocked) {
        security.Enabled = true;
        security.PermissionPassword = GetStringValue(ExportPdfCopyDocumentSequrityPassword);
        // The three parts have no bit in common, so adding them equals combining their bits. A
        // copy lock alone gives 0x5A + 0x81 = 0xDB, a print lock alone 0x5A + 0x24 = 0x7E, and
        // both together 0x5A.
        security.Permissions = 0x5A + (copyLocked ? 0 : 0x24) + (printLocked ? 0 : 0x81);
    }
    pdf->SetSecurity(security);
}

void VQDocumentSettingsWrapper::SetRecognitionLangugesToBatchOptions(IBatchOptions* options)
{
    if (!options)
        POBJ_INTERNAL_ERROR();
    // Settings without languages leave the engine's as they are.
    PObj::CPtr<IBatchRecognitionLanguage> language = recognitionLanguageOf(*this);
    if (language->IsEmpty())
        return;
    options->OCROptions()->SetRecognitionLanguage(language.Ptr());
}

// The reverse of the language push. If the engine has no names, an empty list is stored.
void VQDocumentSettingsWrapper::SetBatchOptionsToRecognitionLanguges(IBatchOptions* options)
{
    if (!options)
        POBJ_INTERNAL_ERROR();
    PObj::CArray<PObj::CUnicodeString> names;
    options->OCROptions()->GetRecognitionLanguage()->GetNames(names);
    PObj::CUnicodeString list;
    for (int i = 0; i < names.Size(); i++) {
        if (i > 0)
            list += L",";
        // No space after the comma: SplitList would leave it at the front of the next name.
        list += names[i];
    }
    // On the live document settings this write ends in setRecognitionLanguges, which stores the
    // list and pushes it to the engine again.
    SetStringValue(L"preferencesRecognitionLanguages", list);
}

// Both lists are turned into engine objects and the engine compares them, so texts that differ
// only in empty pieces, such as a trailing comma, yield the same names.
bool VQDocumentSettingsWrapper::IsEqualLanguageSet(const VQDocumentSettingsWrapper& other) const
{
    return recognitionLanguageOf(*this)->IsEqual(recognitionLanguageOf(other).Ptr());
}

// Answers false for a format without a push here and leaves it to the caller to treat that as an
// error, as SetExportOptionsToEngineForCurrentMode does.
bool VQDocumentSettingsWrapper::SetShellSettingToBatchOptions(Engine::TBatchExportFormat format, IBatchOptions* options)
{
    switch (format) {
    case Engine::BEF_RTF:
    case Engine::BEF_DOC: ExportRtfOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_DOCX: ExportDocXOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_XLSX: ExportXlsXOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_PDF:
    // Both formats run the same push, which chooses the options object by the PDF/A setting and
    // not by the format passed.
    case Engine::BEF_PDFA: ExportPdfOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_TXT: ExportTxtOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_CSV: ExportCsvOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_HTML: ExportHtmlOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_PPTX: ExportPptXOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_ODT: ExportOdtOptionsSetToBatchOptions(options); return true;
    case Engine::BEF_FB2: ExportFb2OptionsSetToBatchOptions(options); return true;
    case Engine::BEF_EPUB: ExportEpubOptionsSetToBatchOptions(options); return true;
    default: return false;
    }
}

void VQDocumentSettingsWrapper::SetBatchOptionsToShellSetting(IBatchOptions* options)
{
    // The languages do not depend on the format, so they are read back before the returns below.
    SetBatchOptionsToRecognitionLanguges(options);
    const int command = GetIntValue(ExportFormat);
    // Page images, XLS and DjVu have no export options of their own to read back.
    if (command == 40720)
        return;
    const Engine::TBatchExportFormat format = ExportInfo::GetFormat(command);
    // Guards against a command that gives a value beyond the formats handled here.
    if (format > Engine::BEF_XPS)
        POBJ_INTERNAL_ERROR();
    if (format == Engine::BEF_XLS || format == Engine::BEF_DjVu)
        return;
    // Only the format now chosen in the settings is read back; those of the others stay as stored.
    SetBatchOptionsToShellSetting(format, options);
}

void VQDocumentSettingsWrapper::SetBatchOptionsToShellSetting(Engine::TBatchExportFormat format, IBatchOptions* options)
{
    switch (format) {
    case Engine::BEF_RTF: ExportBatchOptionsSetToRtfOptions(options); break;
    case Engine::BEF_DOCX: ExportBatchOptionsSetToDocXOptions(options); break;
    case Engine::BEF_XLSX: ExportBatchOptionsSetToXlsXOptions(options); break;
    case Engine::BEF_PDF:
    case Engine::BEF_PDFA: ExportBatchOptionsToPdfOptions(options); break;
    case Engine::BEF_TXT: ExportBatchOptionsSetToTxtOptions(options); break;
    case Engine::BEF_CSV: ExportBatchOptionsSetToCsvOptions(options); break;
    case Engine::BEF_HTML: ExportBatchOptionsSetToHtmlOptions(options); break;
    case Engine::BEF_PPTX: ExportBatchOptionsSetToPptXOptions(options); break;
    case Engine::BEF_ODT: ExportBatchOptionsSetToOdtOptions(options); break;
    case Engine::BEF_FB2: ExportBatchOptionsSetToFb2Options(options); break;
    case Engine::BEF_EPUB: ExportBatchOptionsSetToEpubOptions(options); break;
    // Unlike the push, which answers false, a format without a read-back is an internal error
    // right here.
    default: POBJ_INTERNAL_ERROR();
    }
}
