// The document settings over the user defaults' "packetOptions" dictionary, with the defaults of
// every export setting.
#include "VQAppCore/DocumentSettings.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Cocoa/CredentialStore.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/Core.h"
#include "PObj/FileSystem.h"
#include "Toolset/Diagnostics/Log.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQSharedLib/SharedNames.h"

// The methods below that read and write a document's file spell this name out as a wide literal,
// so a new name has to be entered there as well.
const char* const VQDocumentSettings::PropertyFileName = "packetOptions.plist";
// The key in the user defaults under which the whole settings dictionary is stored; options reads
// it and synchronizeLocked writes it.
const char* const VQDocumentSettings::PropertyDictionaryName = "packetOptions";

namespace {

NSRef<NSString> cocoaKey(const PObj::CUnicodeString& key)
{
    return NSString::stringWithUnicodeString(key);
}

NSRef<NSString> cocoaText(const char* text)
{
    return NSString::stringWithUTF8String(text);
}

// The credential store is addressed with texts made here, from the key and the document folder. A
// different conversion would look for stored passwords under other names.
std::string utf8Text(const PObj::CUnicodeString& text)
{
    const PObj::CString bytes = PObj::WideToUtf8(text.Ptr(), text.Length());
    return std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length()));
}

// The passwords of PDF exports live in the credential store (one item per key and per document
// folder or "global") and in memory: they never reach a property list or the user defaults.
const wchar_t* const PasswordKeys[] = {ExportPdfOpenDocumentSequrityPassword, ExportPdfCopyDocumentSequrityPassword};

// One text for the PDF, DOCX, RTF and ODT defaults, so a change here reaches all four formats.
const char* const NormalMargins = "1.180555, 0.7881944, 0.59027777, 0.7881944";

// Writes typed defaults into a dictionary it does not own, which must outlive the writer. The kind
// written here also matters later: dropValuesOfTheWrongKind compares stored values with it. A
// setting that no reset function writes has no default, and setValueForKey refuses it.
class CDefaultsWriter {
public:
    explicit CDefaultsWriter(NSMutableDictionary* target) : target(target) {}
    void Bool(const wchar_t* key, bool value) { Set(key, NSNumber::numberWithBool(value).get()); }
    void Int(const wchar_t* key, int value) { Set(key, NSNumber::numberWithInt(value).get()); }
    void Text(const wchar_t* key, const char* value) { Set(key, cocoaText(value).get()); }
    void EmptyList(const wchar_t* key) { Set(key, NSArray::array().get()); }

private:
    void Set(const wchar_t* key, NSObject* value) { target->setObject(value, cocoaKey(key).get()); }
    NSMutableDictionary* target;
};

void resetAdditionalOptions(CDefaultsWriter& w)
{
    w.Int(ExportFormat, 40612);  // PDF
    w.Int(ExportSaveOption, 0);  // one file for all pages
    w.Bool(ExportOpenAfterExport, true);
    w.Bool(ExportExitAfterExport, false);
    w.Bool(ExportSaveMultyPageImage, false);
}

void resetPdfOptions(CDefaultsWriter& w)
{
    w.Int(ExportPdfExportMode, 2);  // text under the page image
    w.Bool(ExportPdfKeepPageNumbersHeadersAndFooters, true);
    w.Bool(ExportPdfKeepPictures, true);
    w.Int(ExportPdfImageQuality, 1);
    w.Text(ExportPdfPaperSize, "0,0");
    w.Text(ExportPdfPaperMargins, NormalMargins);
    w.Bool(ExportPdfKeepTextAndBackgroundColor, true);
    w.Bool(ExportPdfMakePdfACompliant, false);
    w.Bool(ExportPdfUseMRC, false);
    w.Bool(ExportPdfCreateOutline, false);
    w.Bool(ExportPdfEnabledTaggedPDF, true);
    w.Bool(ExportPdfEmbedFonts, true);
    // Off: on with the empty password, every PDF export would be refused.
    w.Bool(ExportPdfOpenDocumentSequrity, false);
    w.Text(ExportPdfOpenDocumentSequrityPassword, "");
    w.Bool(ExportPdfPrintDocumentSequrity, false);
    w.Bool(ExportPdfCopyDocumentSequrity, false);
    w.Text(ExportPdfCopyDocumentSequrityPassword, "");
}

// The keys of one word-processor format: DOCX, RTF and ODT share their settings and defaults.
struct CWordProcessorKeys {
    // The tables below fill these fields by position, so a new or moved field needs the same
    // change in all three tables; the compiler cannot notice two keys that have changed places.
    const wchar_t *layout, *keepPageNumbersHeadersAndFooters, *keepLineBreaksAndHyphens, *keepPageBreaks,
        *keepPictures, *imageQuality, *paperSize, *paperMargins, *increasePaperSizeFitToContent,
        *keepTextAndBackgroundColor, *highlightUncertainCharacter, *keepLineNumbers;
};
const CWordProcessorKeys DocXKeys = {
    ExportDocXLayout, ExportDocXKeepPageNumbersHeadersAndFooters, ExportDocXKeepLineBreaksAndHyphens,
    ExportDocXKeepPageBreaks, ExportDocXKeepPictures, ExportDocXImageQuality, ExportDocXPaperSize,
    ExportDocXPaperMargins, ExportDocXIncreasePaperSizeFitToContent, ExportDocXKeepTextAndBackgroundColor,
    ExportDocXHighlightUncertainCharacter, ExportDocXKeepLineNumbers
};
const CWordProcessorKeys RtfKeys = {
    ExportRtfLayout, ExportRtfKeepPageNumbersHeadersAndFooters, ExportRtfKeepLineBreaksAndHyphens,
    ExportRtfKeepPageBreaks, ExportRtfKeepPictures, ExportRtfImageQuality, ExportRtfPaperSize, ExportRtfPaperMargins,
    ExportRtfIncreasePaperSizeFitToContent, ExportRtfKeepTextAndBackgroundColor, ExportRtfHighlightUncertainCharacter,
    ExportRtfKeepLineNumbers
};
const CWordProcessorKeys OdtKeys = {
    ExportOdtLayout, ExportOdtKeepPageNumbersHeadersAndFooters, ExportOdtKeepLineBreaksAndHyphens,
    ExportOdtKeepPageBreaks, ExportOdtKeepPictures, ExportOdtImageQuality, ExportOdtPaperSize, ExportOdtPaperMargins,
    ExportOdtIncreasePaperSizeFitToContent, ExportOdtKeepTextAndBackgroundColor, ExportOdtHighlightUncertainCharacter,
    ExportOdtKeepLineNumbers
};

// Writes the same values for whichever format's keys it is given. A default that should differ
// between DOCX, RTF and ODT cannot be changed here without touching all three.
void resetWordProcessorOptions(CDefaultsWriter& w, const CWordProcessorKeys& k)
{
    w.Int(k.layout, 1);  // editable copy
    w.Bool(k.keepPageNumbersHeadersAndFooters, true);
    w.Bool(k.keepLineBreaksAndHyphens, false);
    w.Bool(k.keepPageBreaks, true);
    w.Bool(k.keepPictures, true);
    w.Int(k.imageQuality, 1);
    w.Text(k.paperSize, "0,0");
    w.Text(k.paperMargins, NormalMargins);
    w.Bool(k.increasePaperSizeFitToContent, true);
    w.Bool(k.keepTextAndBackgroundColor, true);
    w.Bool(k.highlightUncertainCharacter, false);
    w.Bool(k.keepLineNumbers, true);
}

void resetXlsXOptions(CDefaultsWriter& w)
{
    w.Bool(ExportXlsXKeepPageNumbersHeadersAndFooters, true);
    w.Bool(ExportXlsXIgnoreTextOutsideTables, false);
    w.Bool(ExportXlsXKeepPictures, true);
    w.Int(ExportXlsXImageQuality, 1);
    w.Bool(ExportXlsXConvertNumericalValuesToNumbers, false);
}

void resetPptXOptions(CDefaultsWriter& w)
{
    w.Bool(ExportPptXKeepPageNumbersHeadersAndFooters, true);
    w.Bool(ExportPptXTextLineBreaksAndHyphens, false);
    w.Bool(ExportPptXKeepPictures, true);
    w.Int(ExportPptXImageQuality, 1);
    w.Bool(ExportPptXWrapText, false);
}

// The keys of one book format: EPUB and FB2 share their settings and defaults.
struct CBookKeys {
    // Filled by position as well: the order here and in the EPUB and FB2 tables must stay the
    // same.
    const wchar_t *bookTitle, *author, *keywords, *annotation, *layout, *keepPictures, *imageQuality,
        *useFirstPageAsBookCover, *preserveFontsAndFontsSize, *embedFonts;
};
const CBookKeys EpubKeys = {
    ExportEpubBookTitle, ExportEpubAuthor, ExportEpubKeywords, ExportEpubAnnotation, ExportEpubLayout,
    ExportEpubKeepPictures, ExportEpubImageQuality, ExportEpubUseFirstPageAsBookCover,
    ExportEpubPreserveFontsAndFontsSize, ExportEpubEmbedFonts
};
const CBookKeys Fb2Keys = {
    ExportFb2BookTitle, ExportFb2Author, ExportFb2Keywords, ExportFb2Annotation, ExportFb2Layout,
    ExportFb2KeepPictures, ExportFb2ImageQuality, ExportFb2UseFirstPageAsBookCover, ExportFb2PreserveFontsAndFontsSize,
    ExportFb2EmbedFonts
};

void resetBookOptions(CDefaultsWriter& w, const CBookKeys& k)
{
    w.Text(k.bookTitle, "");
    w.Text(k.author, "");
    // An empty array rather than an empty text: it marks the setting as a list, so a stored list
    // of strings passes the check of kinds.
    w.EmptyList(k.keywords);
    w.Text(k.annotation, "");
    w.Int(k.layout, 1);  // formatted text
    w.Bool(k.keepPictures, true);
    w.Int(k.imageQuality, 1);
    w.Bool(k.useFirstPageAsBookCover, true);
    w.Bool(k.preserveFontsAndFontsSize, false);
    w.Bool(k.embedFonts, false);
}

void resetImageOptions(CDefaultsWriter& w)
{
    w.Int(ExportImageFormat, 2);           // JPEG
    w.Int(ExportImageColorMode, 0);        // full colour
    w.Int(ExportImageCompressionType, 2);  // zip
    w.Int(ExportImageQuality, 50);
}

void resetTxtOptions(CDefaultsWriter& w)
{
    w.Int(ExportTxtLayout, 0);  // plain text
    w.Bool(ExportTxtKeepPageNumbersHeadersAndFooters, true);
    w.Bool(ExportTxtKeepLineBreaksAndHyphens, false);
    w.Bool(ExportTxtUseBlankLineParagraphSeparator, false);
    w.Bool(ExportTxtInsertPageBreakCharacter, false);
    w.Int(ExportTxtTextEncoding, 1);  // UTF-8
    w.Int(ExportTxtCodePage, 1251);
}

void resetHtmlOptions(CDefaultsWriter& w)
{
    w.Int(ExportHtmlLayout, 1);  // formatted text
    w.Bool(ExportHtmlKeepPageNumbersHeadersAndFooters, true);
    w.Bool(ExportHtmlKeepTextLineBreaksAndHyphens, false);
    w.Bool(ExportHtmlKeepPictures, true);
    w.Int(ExportHtmlImageQuality, 1);
    w.Int(ExportHtmlTextEncoding, 1);  // UTF-8
    w.Bool(ExportHtmlKeepTextAndBackgroundColor, false);
    w.Bool(ExportHtmlUseCSS, true);
    w.Bool(ExportHtmlCreateNavigation, true);
    w.Bool(ExportHtmlCreateFileBasedOnTableContext, false);
    w.Int(ExportHtmlTableContext, 3);  // automatic
}

void resetCsvOptions(CDefaultsWriter& w)
{
    w.Int(ExportCsvIgnoreTextOutsideTables, 0);  // an integer, not a boolean
    w.Bool(ExportCsvInsertPageBreakCharacterAsPageSeparator, false);
    w.Int(ExportCsvTextEncoding, 1);  // UTF-8
    w.Int(ExportCsvTextCodePage, 1251);
    w.Text(ExportCsvFieldSeparator, ";");
}

void logText(const PObj::CUnicodeString& text)
{
    DebugTools::GetLog() << text << L"\r\n";
}

}  // namespace

VQDocumentSettings* VQDocumentSettings::instance()
{
    // Lives for the process, like the user defaults it stands on.
    static VQDocumentSettings* settings = new VQDocumentSettings();
    return settings;
}

// The defaults are built once and are not changed afterwards, which is why they can be read
// without taking the mutex.
VQDocumentSettings::VQDocumentSettings() : defaults(getDefaults()) {}

namespace {

// Serves two callers: getDefaults collects the groups into one dictionary, and resetOptions takes
// a single group to write it over the current settings.
void resetGroup(CDefaultsWriter& w, VQDocumentSettings::TOptionsGroup group)
{
    switch (group) {
    case VQDocumentSettings::OG_Additional: resetAdditionalOptions(w); break;
    case VQDocumentSettings::OG_Pdf: resetPdfOptions(w); break;
    case VQDocumentSettings::OG_DocX: resetWordProcessorOptions(w, DocXKeys); break;
    case VQDocumentSettings::OG_XlsX: resetXlsXOptions(w); break;
    case VQDocumentSettings::OG_PptX: resetPptXOptions(w); break;
    case VQDocumentSettings::OG_Epub: resetBookOptions(w, EpubKeys); break;
    case VQDocumentSettings::OG_Fb2: resetBookOptions(w, Fb2Keys); break;
    case VQDocumentSettings::OG_Image: resetImageOptions(w); break;
    case VQDocumentSettings::OG_Rtf: resetWordProcessorOptions(w, RtfKeys); break;
    case VQDocumentSettings::OG_Odt: resetWordProcessorOptions(w, OdtKeys); break;
    case VQDocumentSettings::OG_Txt: resetTxtOptions(w); break;
    case VQDocumentSettings::OG_Html: resetHtmlOptions(w); break;
    case VQDocumentSettings::OG_Csv: resetCsvOptions(w); break;
    // A group without a case ends here. As getDefaults walks through the groups in the
    // constructor, a forgotten case shows as soon as the settings object is first made.
    default: POBJ_INTERNAL_ERROR();
    }
}

}  // namespace

NSRef<NSDictionary> VQDocumentSettings::getDefaults()
{
    NSRef<NSMutableDictionary> result = NSMutableDictionary::dictionary();
    CDefaultsWriter w(result.get());
    // Counts through the enumeration, so the groups must have consecutive values with
    // OG_Additional first and OG_Csv last. A group outside that range would get no defaults.
    for (int group = OG_Additional; group <= OG_Csv; group++)
        resetGroup(w, static_cast<TOptionsGroup>(group));
    return NSDictionary::dictionaryWithDictionary(result.get());
}

void VQDocumentSettings::resetOptions(TOptionsGroup group)
{
    NSRef<NSMutableDictionary> values = NSMutableDictionary::dictionary();
    CDefaultsWriter w(values.get());
    // The defaults go into a dictionary of their own first, so the loop below can pass them one by
    // one through setValueForKey, with its check and its handling of the PDF security keys.
    resetGroup(w, group);
    // One write for the group.
    setStopSynchronization(true);
    try {
        NSRef<NSArray> keys = values->allKeys();
        for (NSUInteger i = 0; i < keys->count(); i++) {
            NSRef<NSString> key = NSDynamicCast<NSString>(NSRef<NSObject>::retain(keys->objectAtIndex(i)));
            setValueForKey(values->objectForKey(key.get()), key->unicodeString());
        }
    } catch (...) {
        // The count must go back down on failure too. The settings object is shared by the whole
        // process, so a count left raised would hold back later writes for good.
        setStopSynchronization(false);
        throw;
    }
    setStopSynchronization(false);
}

void VQDocumentSettings::resetAllOptions()
{
    // The stops nest: this one raises the count to 1 and each resetOptions to 2 and back to 1, so
    // the groups lead to one write at the end and not one per group.
    setStopSynchronization(true);
    try {
        // Starts at OG_Pdf, unlike getDefaults, which starts at OG_Additional. The general export
        // options of that group are reset by a resetOptions call of their own.
        for (int group = OG_Pdf; group <= OG_Csv; group++)
            resetOptions(static_cast<TOptionsGroup>(group));
    } catch (...) {
        setStopSynchronization(false);
        throw;
    }
    setStopSynchronization(false);
}

bool VQDocumentSettings::isPasswordKey(const PObj::CUnicodeString& key)
{
    for (const wchar_t* password : PasswordKeys)
        if (key == PObj::CUnicodeString(password))
            return true;
    return false;
}

NSRef<NSArray> VQDocumentSettings::allKeys() const
{
    NSRef<NSMutableArray> keys = NSMutableArray::array();
    keys->addObjectsFromArray(defaults->allKeys().get());
    // This key has no default, so it would be missing from a list made of the defaults alone.
    keys->addObject(cocoaText("preferencesRecognitionLanguages").get());
    return keys;
}

// Gives the current settings and loads them on first use. It takes no lock itself, so callers hold
// the mutex. The result is the live dictionary: a change to it goes into the next write.
NSMutableDictionary* VQDocumentSettings::options()
{
    if (!loaded) {
        // A named document keeps its settings in its folder; the untitled one and the application
        // without a document use the user defaults.
        NSRef<NSDictionary> stored;
        // Forgets a damaged file noted by an earlier load, which may have belonged to another
        // document.
        damagedFile.Empty();
        if (HasBatch() && !GetPacketDoc()->IsUntitledBatch()) {
            const PObj::CUnicodeString path = PObj::FileSystem::Merge(GetPacketDoc()->GetBatchPath(), L"packetOptions.plist");
            stored = NSDynamicCast<NSDictionary>(NSPropertyListReadFile(NSString::stringWithUnicodeString(path).get()));
            // A file that is there but cannot be read is kept aside before a write replaces it.
            const PObj::CString bytes = PObj::WideToUtf8(path.Ptr(), path.Length());
            std::error_code error;
            // The error code keeps exists() from throwing; a path that cannot be examined counts
            // as absent. A missing file is the normal case of a document without settings of its
            // own and is not logged.
            if (!stored && std::filesystem::exists(std::string(bytes.Ptr(), static_cast<size_t>(bytes.Length())), error)) {
                logText(L"Error the document settings " + path + L" cannot be read: the user's settings are used");
                damagedFile = path;
            }
        }
        // The passwords must come from the same place as the settings: the document's folder if
        // its file was read, otherwise the global scope. This has to be decided before the
        // fallback below fills stored.
        const PObj::CUnicodeString scope = stored ? GetPacketDoc()->GetBatchPath() : PObj::CUnicodeString();
        if (!stored)
            stored = NSUserDefaults::standardUserDefaults()->dictionaryForKey(cocoaText(PropertyDictionaryName).get());
        // A mutable copy, so that later changes stay in this object until a write. Without any
        // stored settings it starts empty and valueForKey fills in defaults as they are asked for.
        loaded = stored ? stored->mutableCopy() : NSMutableDictionary::dictionary();
        dropValuesOfTheWrongKind();
        readPasswords(scope);
    }
    return loaded.get();
}

namespace {

// Numbers, strings and arrays of strings are the kinds of settings values.
int kindOf(NSObject* value)
{
    if (NSDynamicCast<NSNumber>(NSRef<NSObject>::retain(value)))
        return 0;
    if (NSDynamicCast<NSString>(NSRef<NSObject>::retain(value)))
        return 1;
    // An empty array counts as a list of strings and so matches the empty keywords default. One
    // element of another class makes the whole array unusable.
    if (NSRef<NSArray> list = NSDynamicCast<NSArray>(NSRef<NSObject>::retain(value))) {
        for (NSUInteger i = 0; i < list->count(); i++)
            if (!NSDynamicCast<NSString>(NSRef<NSObject>::retain(list->objectAtIndex(i))))
                return 3;
        return 2;
    }
    return 3;
}

}  // namespace

// Stored settings that another program, an older version or a damaged file left with a value of
// the wrong kind lose that value alone: its default is read in its place.
void VQDocumentSettings::dropValuesOfTheWrongKind()
{
    // The keys are collected before the loop, so removing a value does not disturb the walk.
    NSRef<NSArray> keys = loaded->allKeys();
    for (NSUInteger i = 0; i < keys->count(); i++) {
        NSObject* key = keys->objectAtIndex(i);
        NSRef<NSString> name = NSDynamicCast<NSString>(NSRef<NSObject>::retain(key));
        if (!name)
            continue;
        NSObject* value = loaded->objectForKey(key);
        NSObject* standard = defaults->objectForKey(key);
        // The two language lists have no default: they are strings.
        const bool languages = name->unicodeString() == L"preferencesRecognitionLanguages" ||
                               name->unicodeString() == L"DefaultLanguagesList";
        // A key that has no default and is no language list gets -1 and is left alone, so settings
        // unknown to this code survive a load and the next write.
        const int wanted = standard ? kindOf(standard) : languages ? 1 : -1;
        if (wanted < 0 || kindOf(value) == wanted)
            continue;
        logText(L"Error the setting " + name->unicodeString() + L" holds a value of the wrong kind: its default is used");
        loaded->removeObjectForKey(key);
    }
}

// Gives null for a key without a default; setValueForKey uses that to recognise unknown keys.
NSRef<NSObject> VQDocumentSettings::defaultValueForKey(const PObj::CUnicodeString& key) const
{
    return NSRef<NSObject>::retain(defaults->objectForKey(cocoaKey(key).get()));
}

NSRef<NSObject> VQDocumentSettings::valueForKey(const PObj::CUnicodeString& key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    NSRef<NSObject> value = NSRef<NSObject>::retain(options()->objectForKey(cocoaKey(key).get()));
    if (value)
        return value;
    // The default is kept so that the next write holds it; a read alone writes nothing.
    value = defaultValueForKey(key);
    if (value)
        options()->setObject(value.get(), cocoaKey(key).get());
    else
        logText(L"Error unknown value for key " + key);
    return value;
}

void VQDocumentSettings::setValueForKey(NSObject* value, const PObj::CUnicodeString& key)
{
    // Only settings with a default may be set this way. Keys without one, such as the language
    // lists, have to go through addValueForKey.
    if (!defaultValueForKey(key))
        POBJ_INTERNAL_ERROR();
    // Stores the value before the security step below, so that step finds the new value in place.
    // A null value removes the stored one, and the next read falls back to the default.
    addValueForKey(value, key);
    static const wchar_t* const SecurityKeys[] = {
        ExportPdfOpenDocumentSequrity, ExportPdfOpenDocumentSequrityPassword, ExportPdfPrintDocumentSequrity,
        ExportPdfCopyDocumentSequrity, ExportPdfCopyDocumentSequrityPassword};
    for (const wchar_t* securityKey : SecurityKeys)
        if (key == securityKey) {
            // Runs once per security key that is set. A reset of the PDF group sets all five and
            // so comes through here five times.
            VQDocumentGlobalSettingsWrapper::SyncPdfSequrity();
            break;
        }
}

CPacketOptions* VQDocumentSettings::packetOptions()
{
    // An open document brings its own options. The object made below serves just the time without
    // a document.
    if (HasBatch())
        return GetPacketDoc()->PacketOptions();
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (!untitledOptions) {
        // Kept for the process, like the settings object.
        untitledOptions = new CPacketOptions();
        // Loaded once, when the object is made; later calls return the same object with whatever
        // was changed in it since.
        untitledOptions->LoadUntitledOptions(PObj::CUnicodeString(), false);
    }
    return untitledOptions;
}

// Sets a value without asking for a default, under the lock, and writes the settings at once
// unless writing is stopped. With writing stopped the value stays in memory until the last stop is
// lifted.
void VQDocumentSettings::addValueForKey(NSObject* value, const PObj::CUnicodeString& key)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    if (value)
        options()->setObject(value, cocoaKey(key).get());
    else
        options()->removeObjectForKey(cocoaKey(key).get());
    synchronizeLocked();
}

int VQDocumentSettings::intValueForKey(const PObj::CUnicodeString& key)
{
    NSRef<NSObject> value = valueForKey(key);
    // An unknown key was already logged by valueForKey and reads as 0, so boolValueForKey gives
    // false for it.
    if (!value)
        return 0;
    NSRef<NSNumber> number = NSDynamicCast<NSNumber>(value);
    // The check of kinds at load time covers stored values; this catches a key whose value is text
    // or a list, which is an error of the calling code.
    if (!number) {
        logText(L"Cast exception: the setting " + key + L" is not a number");
        POBJ_INTERNAL_ERROR();
    }
    return number->intValue();
}

bool VQDocumentSettings::boolValueForKey(const PObj::CUnicodeString& key)
{
    return intValueForKey(key) != 0;
}

int VQDocumentSettings::exportMode()
{
    return intValueForKey(ExportSaveOption);
}

bool VQDocumentSettings::isMultyPageImage()
{
    // Other formats cannot hold several pages, so the flag has no effect on them. With the default
    // format 2 the answer is false even when the flag is set.
    const int format = intValueForKey(ExportImageFormat);
    return (format == 1 || format == 5) && boolValueForKey(ExportSaveMultyPageImage);  // DCX, TIFF
}

bool VQDocumentSettings::isDefaultLanguageList(const PObj::CArray<PObj::CUnicodeString>& names)
{
    // The string is retained under the lock and split after it, so a change of the settings
    // meanwhile cannot take it away.
    NSRef<NSString> stored;
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        stored = NSRef<NSString>::retain(
            dynamic_cast<NSString*>(options()->objectForKey(cocoaText("DefaultLanguagesList").get())));
    }
    if (!stored)
        return false;
    const PObj::CUnicodeString text = stored->unicodeString();
    const std::wstring list(text.Ptr(), static_cast<size_t>(text.Length()));
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (;;) {
        const size_t comma = list.find(L',', start);
        // The pieces are compared exactly, without trimming: "English,German" gives "English" and
        // "German", but "English, German" would give " German" with its space, which matches no
        // plain name.
        pieces.push_back(list.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
        if (comma == std::wstring::npos)
            break;
        start = comma + 1;
    }
    // The counts must agree first, so a list that merely contains the default languages is not
    // taken for the default list. An empty string still makes one empty piece.
    if (static_cast<int>(pieces.size()) != names.Size())
        return false;
    // The order does not matter: with "English,German" stored, the names German and English are
    // both found and the answer is true.
    int found = 0;
    for (const std::wstring& piece : pieces) {
        for (int i = 0; i < names.Size(); i++) {
            if (piece == names[i].Ptr()) {
                found++;
                break;
            }
        }
    }
    return found == names.Size();
}

void VQDocumentSettings::reload()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Drops the settings in memory so that the next use chooses their source again from the
    // current document. Values not yet written, as when writing is stopped, are lost with them.
    loaded = nullptr;
}

std::string VQDocumentSettings::passwordScope(const PObj::CUnicodeString& folder)
{
    // An empty folder means the global scope; otherwise the folder's path is the scope. A document
    // moved to another folder therefore has another scope.
    return folder.IsEmpty() ? std::string(CCredentialStore::GlobalScope) : utf8Text(folder);
}

// The passwords of the scope replace whatever a stored dictionary held under their keys.
void VQDocumentSettings::readPasswords(const PObj::CUnicodeString& folder)
{
    const std::string scope = passwordScope(folder);
    for (const wchar_t* key : PasswordKeys) {
        // Removed first, so a password left in a property list is not used even when the
        // credential store has none. The key is then absent and reads as its empty default.
        loaded->removeObjectForKey(cocoaKey(key).get());
        if (std::optional<std::string> password = CCredentialStore::passwordForKey(utf8Text(key), scope))
            loaded->setObject(cocoaText(password->c_str()).get(), cocoaKey(key).get());
    }
}

// Copies the passwords from memory to the credential store. It works on the loaded dictionary
// directly, so callers make sure that it is loaded. A missing password is stored as an empty text.
void VQDocumentSettings::storePasswords(const PObj::CUnicodeString& folder)
{
    const std::string scope = passwordScope(folder);
    for (const wchar_t* key : PasswordKeys) {
        NSString* value = dynamic_cast<NSString*>(loaded->objectForKey(cocoaKey(key).get()));
        CCredentialStore::storePassword(utf8Text(key), scope, value ? utf8Text(value->unicodeString()) : std::string());
    }
}

NSRef<NSDictionary> VQDocumentSettings::optionsWithoutPasswords()
{
    // The passwords are taken out of a copy, so the settings in memory keep them for the exports
    // that follow.
    NSRef<NSMutableDictionary> copy = options()->mutableCopy();
    for (const wchar_t* key : PasswordKeys)
        copy->removeObjectForKey(cocoaKey(key).get());
    return copy;
}

bool VQDocumentSettings::save(const PObj::CUnicodeString& folder)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    const PObj::CUnicodeString path = PObj::FileSystem::Merge(folder, L"packetOptions.plist");
    // Called for its effect: it loads the settings if needed, because storePasswords works on the
    // loaded dictionary without a test.
    options();
    storePasswords(folder);
    // The mode lets just the file's owner read and write it. The result tells whether the file was
    // written; the passwords have been stored by then either way, and a stop of synchronization
    // does not hold this write back.
    return NSPropertyListWriteFile(optionsWithoutPasswords().get(), NSString::stringWithUnicodeString(path).get(),
                                   0600);
}

void VQDocumentSettings::synchronize()
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    synchronizeLocked();
}

// Writes the settings to the place they belong to. The caller must hold the mutex.
void VQDocumentSettings::synchronizeLocked()
{
    // With nothing loaded there is nothing that could have changed, so a write is not needed and
    // would not have a dictionary to take.
    if (stopCount > 0 || !loaded)
        return;
    const bool batch = HasBatch();
    // An untitled document normally shares the user defaults. With noSyncToGlobal set it writes to
    // its own folder, as a named document does, and leaves the user defaults alone.
    if (batch && (!GetPacketDoc()->IsUntitledBatch() || noSyncToGlobal)) {
        // The document's own settings. A failed write keeps the settings in memory; the next
        // write tries again.
        const PObj::CUnicodeString path = PObj::FileSystem::Merge(GetPacketDoc()->GetBatchPath(), L"packetOptions.plist");
        // The paths are compared because the note may be about another document's file than the
        // one being written now.
        if (!damagedFile.IsEmpty() && damagedFile == path) {
            const PObj::CUnicodeString backup = path + L".bak";
            const PObj::CString from = PObj::WideToUtf8(path.Ptr(), path.Length());
            const PObj::CString to = PObj::WideToUtf8(backup.Ptr(), backup.Length());
            // Cleared after a successful rename, so the next write does not move the newly written
            // good file over the backup.
            if (std::rename(from.Ptr(), to.Ptr()) == 0)
                damagedFile.Empty();
        }
        storePasswords(GetPacketDoc()->GetBatchPath());
        if (!NSPropertyListWriteFile(optionsWithoutPasswords().get(), NSString::stringWithUnicodeString(path).get(), 0600))
            logText(L"Error the document settings could not be written to " + path);
        return;
    }
    // The empty folder stands for the global scope, which options reads again when it falls back
    // to the user defaults.
    storePasswords(PObj::CUnicodeString());
    NSUserDefaults* userDefaults = NSUserDefaults::standardUserDefaults();
    userDefaults->setObject(optionsWithoutPasswords().get(), cocoaText(PropertyDictionaryName).get());
    userDefaults->synchronize();
    // The untitled document's options go with them.
    if (batch)
        GetPacketDoc()->PacketOptions()->SaveUntitledOptions(PObj::CUnicodeString());
    else if (untitledOptions)
        untitledOptions->SaveUntitledOptions(PObj::CUnicodeString());
}

// Counts stops instead of keeping a flag, so resets can nest. Each call with true needs one with
// false, on the failure path too.
void VQDocumentSettings::setStopSynchronization(bool stop)
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    stopCount += stop ? 1 : -1;
    // The count is back at zero when the outermost stop is lifted, and whatever was held back is
    // then written in one go.
    if (stopCount == 0)
        synchronizeLocked();
}

bool VQDocumentSettings::stopSynchronization() const
{
    std::lock_guard<std::recursive_mutex> lock(mutex);
    // Answers true under the same condition that makes synchronizeLocked return early, so it also
    // reports a stop while no settings are loaded.
    return stopCount > 0 || !loaded;
}
