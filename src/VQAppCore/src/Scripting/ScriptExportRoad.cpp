// The road of an export script command: its settings, the scenario, the wait for its end and the
// outputs moved where the script asked.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSDate.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/Dispatch.h"
#include "Cocoa/NSData.h"
#include "Cocoa/NSApplication.h"
#include "Cocoa/NSDisplay.h"
#include "Cocoa/NSWindow.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSRunLoop.h"
#include "Cocoa/NSURL.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/DocumentSettings.h"
#include "VQAppCore/ExportInfo.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/PacketOptions.h"
#include "VQAppCore/ScriptCommandArguments.h"
#include "VQAppCore/ScriptDocumentOperations.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/ScriptLanguage.h"
#include "VQAppCore/ScriptPreferences.h"
#include "VQAppCore/TAExportOperation.h"
#include "VQAppCore/TAOpenOperations.h"
#include "VQAppCore/TARecognitionOperations.h"
#include "VQAppCore/TaskAutomation.h"
#include "VQAppCore/UIController.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/Statistics.h"
#include "VQSharedLib/SharedNames.h"

// Runs a script's export command, from its arguments to the URL of the finished output.
// performDefaultImplementation in the base class drives it: processArguments settles the paths,
// prepareScenario turns the settings into a CTAScenario, and executeScenario runs that and moves
// the results out of the script output folder. The order is fixed, because each step reads members
// the one before has set, such as toPath, chosenFormat and wrapper. Format classes supply
// exportFormat, while VQExportToScriptCommand reads its settings from a record and swaps in its
// own arguments. Reasons for a failure gather in logs and become the script's error text.
NS_IMPLEMENT_CLASS(VQExportToBaseScriptCommad, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQExportToFormatScriptCommand, VQExportToBaseScriptCommad)
NS_IMPLEMENT_CLASS(VQExportToScriptCommand, VQExportToBaseScriptCommad)
NS_IMPLEMENT_CLASS(VQExportToCsvScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQEpubOutActionScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQExportToExcelScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQFb2OutActionScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQExportToHtmlScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQExportToOdtScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQExportToPdfScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQTxtOutActionScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQPptxOutActionScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQRtfOutActionScriptCommand, VQExportToFormatScriptCommand)
NS_IMPLEMENT_CLASS(VQDocxOutActionScriptCommand, VQExportToFormatScriptCommand)

namespace fs = std::filesystem;

namespace {
NSRef<NSString> Key(const wchar_t* key)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(key));
}

PObj::CUnicodeString Wide(const std::string& text)
{
    return PObj::CUnicodeString(text.c_str(), PObj::CP_UTF8);
}

// Null while there is no application or no packet document, so callers test the result before they
// use it.
CPacketDoc* Document()
{
    return HasPelmApp() && HasPacketDoc() ? GetPacketDoc() : nullptr;
}

// A file argument: a URL or a path.
std::string PathOf(NSObject* value)
{
    // An object that is neither a URL nor a string, a null one and a URL without a path all give
    // an empty string, which callers read as "not given".
    if (auto* url = dynamic_cast<NSURL*>(value))
        return url->path() ? url->path()->utf8() : std::string();
    if (auto* text = dynamic_cast<NSString*>(value))
        return text->utf8();
    return {};
}

// Whether a user can answer a question: a display with a window of the program shown on it.
bool SomeoneCanAnswer()
{
    // Hidden windows do not count. closeOpenDocument uses the answer to choose between asking the
    // user and refusing.
    if (!NSCurrentDisplay() || !NSApp)
        return false;
    for (NSWindow* window : NSApp->windows())
        if (window && window->isVisible())
            return true;
    return false;
}

// The texts of the document's operation issues of type 2 or severity 2.
std::vector<std::string> ProcessErrorLogs()
{
    std::vector<std::string> texts;
    VQDocument* document = GetVQDocument();
    NSArray* issues = document ? document->operationIssues() : nullptr;
    // No document or no issue list gives an empty result, and objects of another class are passed
    // over. An issue without text still adds an empty line.
    for (NSUInteger i = 0; issues && i < issues->count(); ++i)
        if (auto* issue = dynamic_cast<CMessageDelegate*>(issues->objectAtIndex(i)); issue && (issue->type() == 2 || issue->severity() == 2))
            texts.push_back(issue->text() ? issue->text()->utf8() : std::string());
    return texts;
}
// The internal names of the named languages joined by ","; false, with a log line saying why, when
// one cannot be used.
bool LanguageKeysOfNames(const NSArray* names, std::string* keys, std::vector<std::string>* logs)
{
    std::vector<PObj::CUnicodeString> wanted, found;
    for (NSUInteger i = 0; i < names->count(); ++i) {
        auto* name = dynamic_cast<NSString*>(names->objectAtIndex(i));
        // An element that is not a string goes on as an empty name instead of being dropped, so
        // the language check sees the whole list.
        wanted.push_back(name ? name->unicodeString() : PObj::CUnicodeString());
    }
    const std::string error = RecognitionLanguageError(wanted, &found);
    if (!error.empty()) {
        logs->push_back(error);
        NSLog("%s", error.c_str());
        return false;
    }
    // Cleared only once the names are accepted, so after a refusal the caller's string is
    // unchanged. Two names A and B give "A,B".
    keys->clear();
    for (const PObj::CUnicodeString& name : found)
        *keys += (keys->empty() ? "" : ",") + std::string(PObj::WideToUtf8(name.Ptr(), name.Length()).Ptr());
    return true;
}
// The shared settings hold back their writes to the user's settings for the time of a command's
// preparation and run, however it ends.
struct CHeldSettings {
    CHeldSettings() { VQDocumentSettings::instance()->setDontSyncToGlobal(true); }
    // The destructor passes false without looking at the earlier value, so holders should not be
    // nested. prepareScenario and executeScenario each have one, and they run one after the other.
    ~CHeldSettings() { VQDocumentSettings::instance()->setDontSyncToGlobal(false); }
    CHeldSettings(const CHeldSettings&) = delete;
    CHeldSettings& operator=(const CHeldSettings&) = delete;
};

// The document's status while a script exports it; idle again however the export ends.
struct CExportingStatus {
    CExportingStatus()
    {
        if (VQDocument* document = GetVQDocument())
            document->setDocumentStatusType(4);
    }
    ~CExportingStatus()
    {
        // The document is fetched again, as it may have changed during the export. Only a status
        // that is still 4 goes back to 0; one set by something else in the meantime stays.
        if (VQDocument* document = GetVQDocument(); document && document->documentStatusType() == 4)
            document->setDocumentStatusType(0);
    }
    CExportingStatus(const CExportingStatus&) = delete;
    CExportingStatus& operator=(const CExportingStatus&) = delete;
};

// The format a command leaves in the user's settings. PDF/A is stored as PDF: PDF/A is a setting
// of its own, and the format enumeration of the preferences record has no PDF/A, so the record
// could not be made any more.
void StoreChosenFormat(int chosenFormat)
{
    const int storedFormat = chosenFormat == ExportFormatPdfA ? ExportFormatPdf : chosenFormat;
    VQDocumentSettings::instance()->setValueForKey(NSNumber::numberWithInt(storedFormat).get(), ExportFormat);
}

// Moves a file or folder by rename(2); across file systems, by a copy beside the target that then
// takes its place, and the removal of the source. False with the reason in words.
bool MoveItem(const fs::path& source, const fs::path& target, std::string* failure)
{
    // rename replaces an existing file in one step but fails on a target folder that is not empty,
    // which is why replaceItem handles folder over folder itself.
    if (::rename(source.c_str(), target.c_str()) == 0)
        return true;
    // Only a move between file systems goes on to the copy; another error, such as a missing
    // permission, is reported as it is.
    if (errno != EXDEV) {
        *failure = std::strerror(errno);
        return false;
    }
    std::error_code error;
    // The copy lies next to the target so that the last rename stays within one file system. With
    // target /out/a.pdf and process 812 it is /out/a.pdf.copying-812; a leftover of that name is
    // removed first.
    const fs::path copy = target.string() + ".copying-" + std::to_string(getpid());
    fs::remove_all(copy, error);
    // Folders are copied with their contents, and symbolic links stay links instead of becoming
    // copies of what they point to.
    fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    // The rename is tried only after a complete copy, so half a copy never takes the target's
    // place. Its errno becomes an error_code so that both failures share the cleanup below.
    if (!error && ::rename(copy.c_str(), target.c_str()) != 0)
        error = std::error_code(errno, std::generic_category());
    if (error) {
        *failure = error.message();
        // The source has not been touched up to here, so a failure costs only the partial copy.
        std::error_code ignored;
        fs::remove_all(copy, ignored);
        return false;
    }
    // The target is complete by now, so the move counts as done whether or not the source could be
    // removed.
    fs::remove_all(source, error);
    return true;
}
}  // namespace

// prepareScenario appends to this scenario and does not clear it, so a command object is good for
// one run.
VQExportToBaseScriptCommad::VQExportToBaseScriptCommad() : scenario(std::make_unique<CTAScenario>()) {}
VQExportToBaseScriptCommad::~VQExportToBaseScriptCommad() = default;

// Gives the extension without its dot. PDF and PDF/A share "pdf", and HTML gives "htm", which is
// the form processArguments compares with and correctExtention appends. A format outside the table
// is an internal error.
std::string VQExportToBaseScriptCommad::fileExtensionForExportFormat(int format)
{
    const std::pair<int32_t, const char*> extensions[] = {
        {ExportFormatPdf, "pdf"},   {ExportFormatPdfA, "pdf"}, {ExportFormatHtml, "htm"}, {ExportFormatTxt, "txt"},
        {ExportFormatCsv, "csv"},   {ExportFormatPptX, "pptx"}, {ExportFormatDocX, "docx"}, {ExportFormatXlsX, "xlsx"},
        {ExportFormatOdt, "odt"},   {ExportFormatFb2, "fb2"},   {ExportFormatEpub, "epub"}, {ExportFormatRtf, "rtf"}};
    for (const auto& [value, extension] : extensions)
        if (value == format)
            return extension;
    POBJ_INTERNAL_ERROR();
    return {};
}

// Goes to the argument controller for reading the arguments. The base passes 0 for the format; the
// format commands override this and pass their own.
NSRef<NSDictionary> VQExportToBaseScriptCommad::transformation() const
{
    return ScriptExportTransformation(0);
}

// A concrete command has to override this; arriving here is an internal error, and -1 stands for
// no format.
int VQExportToBaseScriptCommad::exportFormat()
{
    POBJ_INTERNAL_ERROR();
    return -1;
}

// Translates the command's format into the number the batch options and the export operation take.
// A chosenFormat of 0 counts as not chosen yet, and then exportFormat is asked.
int VQExportToBaseScriptCommad::batchExportFormat()
{
    const int format = int(ExportInfo::GetFormat(chosenFormat ? chosenFormat : exportFormat()));
    if (format > 25)
        POBJ_INTERNAL_ERROR();
    return format;
}

NSRef<NSObject> VQExportToBaseScriptCommad::performDefaultImplementation()
{
    // Tested before anything is set up, so a command turned away here has not yet touched the
    // settings or the open document.
    if (VQSIsDocumentBusy::isDocumentBusy() || !VQScriptingHost::isReady()) {
        SODocumentOperations::reportBusy(this);
        return {};
    }
    // Lives until the function returns, by whichever return, and so spans preparation, run and
    // error handling.
    const VQSIsDocumentBusy::ExportRun running;
    // A sheet on the window gives way: the progress window closes.
    if (NSRef<IUIController> ui = CGlobalInstances::globalInstances()->uiController(); ui && ui->isSheetWindowShow())
        ui->closeProgressWindow();
    auto controller = NSMake<VQScriptCommandArgumentController>();
    controller->initWithScriptArgument(arguments(), VQDocumentSettings::instance());
    controller->setTransformations(transformation().get());
    // The wrapper below is built on the controller's bare pointer, and this member keeps that
    // controller alive. Whoever replaces the controller has to point the wrapper at the new one as
    // well, as VQExportToScriptCommand::processArguments does.
    argumentController = controller;
    wrapper = std::make_unique<VQDocumentSettingsWrapper>(controller.get());
    logs.clear();
    const std::string name = className();
    // The last log line, which is the most specific reason, becomes the error text; without one, a
    // general sentence with the class name stands in. A failed prepareScenario is answered the
    // same way.
    if (!processArguments()) {
        NSLog("Error processing required argument for command %s", name.c_str());
        setScriptErrorNumber(-1);
        setScriptErrorString(NSStr(logs.empty() ? "Error processing required argument for command " + name : logs.back()).get());
        return {};
    }
    if (!prepareScenario()) {
        NSLog("Error prepare scenario %s", name.c_str());
        setScriptErrorNumber(-1);
        setScriptErrorString(NSStr(logs.empty() ? "Error prepare scenario " + name : logs.back()).get());
        return {};
    }
    std::string result;
    // The block below ends the exporting status as soon as the outputs are moved, before the
    // statistics are finished and a quit is queued.
    bool exported = false;
    {
        // The document is being exported by a script.
        const CExportingStatus exporting;
        exported = executeScenario(&result);
    }
    StatFinishImport();
    StatFinishImportEvent();
    // Asked to quit when the conversion is complete: the application ends once this answer is out.
    if (wrapper->GetBoolValue(ExportExitAfterExport) && NSApp)
        dispatch_async(dispatch_get_main_queue(), [] {
            // This runs on a later turn of the main queue, when the application object may be
            // gone, so it is tested again.
            if (NSApp)
                NSApp->terminate(nullptr);
        });
    if (!exported) {
        // Here all lines are joined, not just the last one: two outputs that could not be moved
        // give two lines in the script's error.
        std::string text;
        for (const std::string& line : logs)
            text += (text.empty() ? "" : "\n") + line;
        setScriptErrorNumber(-1);
        setScriptErrorString(NSStr(text.empty() ? std::string("The export wrote no file") : text).get());
        return {};
    }
    return NSURL::fileURLWithPath(NSStr(result).get());
}

// A subclass must have set toPath to the absolute path the script asked for. On success toPath
// names a file inside the script output folder instead, and toDirectory holds the folder that was
// asked for.
bool VQExportToBaseScriptCommad::processArguments()
{
    auto* controller = dynamic_cast<VQScriptCommandArgumentController*>(argumentController.get());
    if (controller->hasValueForKey(Key(ExportToFromFileCocoaKey).get()))
        fromPath = PathOf(controller->valueForKey(Key(ExportToFromFileCocoaKey).get()).get());
    if (controller->hasValueForKey(Key(ExportToFromSourceCocoaKey).get()))
        fromSource = PathOf(controller->valueForKey(Key(ExportToFromSourceCocoaKey).get()).get());
    // Checked before the open document is closed, so a mistyped path does not cost the user that
    // document. A source is not looked up on disk, since prepareScenario passes it on as a scanner
    // name.
    if (!fromPath.empty()) {
        std::error_code error;
        if (!fs::exists(fs::path(fromPath), error)) {
            logs.push_back("Error " + fromPath + ": no such file or folder");
            NSLog("Error %s", logs.back().c_str());
            return false;
        }
    }
    // A new input replaces the open document, which is closed as the user would close it.
    if ((!fromPath.empty() || !fromSource.empty()) && Document() && Document()->HasBatch() && !closeOpenDocument())
        return false;

    // Fixed here for the whole run: the output name, the batch format and the format left in the
    // user's settings follow this one value.
    const int format = chosenFormat = exportFormat();
    const std::string extension = fileExtensionForExportFormat(format);
    std::error_code error;
    // An output path that already ends in .htm means a file, even if a folder of that name exists.
    const bool htmlFile = format == ExportFormatHtml && fs::path(toPath).extension() == "." + extension;
    // An existing folder means the outputs keep their own names and go into it. With /out present,
    // "/out" gives toDirectory /out and original names; "/out/a.csv" also gives /out, but with the
    // name a.csv.
    useOriginalFileNamesForOutput = !htmlFile && fs::is_directory(toPath, error);
    toDirectory = useOriginalFileNamesForOutput ? toPath : fs::path(toPath).parent_path().string();
    useScriptFolderForOutput = false;
    // The flag that renames outputs is read only when the script gave this key too; otherwise the
    // outputs go to toDirectory.
    if (controller->hasValueForKey(Key(UseScriptFolderAsOutput).get())) {
        useScriptFolderForOutput = wrapper->GetBoolValue(UseScriptFolderAsOutput);
        correctFileNamesInScriptFolder = controller->hasValueForKey(Key(CorrectFileNamesInScriptDirectory).get()) &&
                                         wrapper->GetBoolValue(CorrectFileNamesInScriptDirectory);
    }
    if (controller->hasValueForKey(Key(PutErrorLogDictionaryInOutput).get()))
        putErrorLogDictionaryInOutput = wrapper->GetBoolValue(PutErrorLogDictionaryInOutput);

    const std::string name = correctExtention(fs::path(toPath).filename().string(), extension);
    // Has to come before the path is read and the HTML folder is made inside it. executeScenario
    // takes whatever it finds in this folder for the export's output, so nothing else may be put
    // there.
    VQSOutputDir::prepareScriptOutputDir();
    fs::path folder = VQSOutputDir::scriptOutputDir()->path()->utf8();
    // HTML gets a folder of its own, named by the stem, so that it moves as one item:
    // /out/site.htm is written as site/site.htm. If the output is the folder /out and the input is
    // scan.pdf, the file is scan.pdf/out.htm.
    if (format == ExportFormatHtml) {
        folder /= fs::path(useOriginalFileNamesForOutput && !fromPath.empty() ? correctExtention(fs::path(fromPath).filename().string(), extension)
                                                                               : name)
                      .stem();
        fs::create_directories(folder, error);
    }
    // From here on toPath is where the scenario writes, and toDirectory alone remembers where the
    // script wants the result.
    toPath = (folder / name).string();
    return true;
}

// The caller has made sure that a document with a batch is open, so the pointer is used untested.
// False means the document stays open and the command must stop.
bool VQExportToBaseScriptCommad::closeOpenDocument()
{
    CPacketDoc* document = Document();
    // With a window up the user is asked (save, discard or keep it: then nothing is exported).
    if (SomeoneCanAnswer()) {
        if (document->CloseBatch(true))
            return true;
        logs.push_back("The open document was not closed: nothing was exported");
        return false;
    }
    // Nobody could answer: unsaved pages of the untitled document are never thrown away.
    if (document->IsUntitledBatch() && document->GetPagesCount() > 0) {
        logs.push_back("The untitled document has pages that are not saved: save or close it before exporting another input");
        NSLog("%s", logs.back().c_str());
        return false;
    }
    // What is left is a document that has a title, or an untitled one without pages.
    return document->CloseBatch(false);
}

bool VQExportToFormatScriptCommand::processArguments()
{
    // Set before the base method runs, which derives the output folder and name from it. A
    // relative path is refused because it would be resolved against this process's working
    // directory, not the script's.
    toPath = PathOf(directParameter());
    if (toPath.empty() || fs::path(toPath).is_relative()) {
        logs.push_back("The output must be an absolute path");
        return false;
    }
    return VQExportToBaseScriptCommad::processArguments();
}

NSRef<NSDictionary> VQExportToFormatScriptCommand::transformation() const
{
    // The cast is needed because exportFormat is not const; the overrides here only return a
    // value.
    return ScriptExportTransformation(const_cast<VQExportToFormatScriptCommand*>(this)->exportFormat());
}

// Only builds the scenario: take the options, open or scan the input, delete old layouts,
// recognize, export, and close what was opened. Nothing runs until executeScenario. False leaves
// the reason in logs.
bool VQExportToBaseScriptCommad::prepareScenario()
{
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    const CHeldSettings held;
    bool prepared = false;
    {
        auto* controller = dynamic_cast<VQScriptCommandArgumentController*>(argumentController.get());
        // The languages of a language list are its keys; a list of names (as the bus hands them)
        // becomes the keys of those languages, and a name no language has is refused.
        const NSRef<NSObject> languages = controller->valueForKey(Key(PreferencesRecognitionLanguages).get());
        // The value inside the controller is replaced because the wrapper, built on that
        // controller, is asked for the languages further down. A plain string or a missing value
        // matches neither cast and stays as it is.
        if (auto* list = dynamic_cast<SOLanguageList*>(languages.get())) {
            controller->setValueForKey(list->recognitionLanguages(), Key(PreferencesRecognitionLanguages).get());
        } else if (auto* names = dynamic_cast<NSArray*>(languages.get())) {
            std::string keys;
            if (!LanguageKeysOfNames(names, &keys, &logs))
                return false;
            controller->setValueForKey(NSStr(keys).get(), Key(PreferencesRecognitionLanguages).get());
        }

        // The command's settings go into a copy of the document settings' options.
        CTAUseBatchSettings useBatch;
        // The copy is the base, and import settings, languages and format settings are written
        // over it in that order; where two of them set the same option, the later one stays.
        PObj::CopyObject(settings->packetOptions()->BatchOptions(), useBatch.batchOptions.Ptr());
        IBatchOptions* options = useBatch.batchOptions.Ptr();
        CShellSettingsProviderOptions::shellSettingsProvider().UpdateImportSetting(options);
        // Pages read with other languages than the command's, or not all read, are read again: their
        // layout goes first.
        VQDocumentSettingsWrapper* global = VQDocumentGlobalSettingsWrapper::GetGlobalSettingsWrapper();
        // Without a global wrapper the languages cannot be compared, and the pages are then read
        // again.
        needReRecognize = !(global && global->IsEqualLanguageSet(*wrapper) && CPacketDoc::IsAllPagesRecognized());
        wrapper->SetRecognitionLangugesToBatchOptions(options);
        // Set again because the first setting came too early: a new PDF command had no wrapper
        // then and could not see PDF/A, and VQExportToScriptCommand has put in another controller
        // since.
        controller->setTransformations(transformation().get());
        const int format = batchExportFormat();
        if (!wrapper->SetShellSettingToBatchOptions(Engine::TBatchExportFormat(format), options))
            POBJ_INTERNAL_ERROR();

        const bool hasInput = !fromPath.empty() || !fromSource.empty();
        CPacketDoc* document = Document();
        // Without an input there must be an open document with at least one page. The tests go
        // from the outside in, as each relies on the one before it.
        if (!hasInput && !(document && document->HasBatch() && document->BatchPages() && document->BatchPages()->GetCount() > 0)) {
            logs.push_back("There is no document to export");
        } else {
            useBatch.mode = hasInput ? CTAUseBatchSettings::M_LoadOptions : CTAUseBatchSettings::M_UseCurrent;
            // The open document takes the command's options for the export; its own come back
            // afterwards, so that a later command (or the user) finds them as they were.
            if (!hasInput)
                if (PObj::CPtr<IBatchOptions> own = document->Batch()->GetOptions(); own != nullptr) {
                    // A duplicate, not a second reference: the document's own options object takes
                    // the command's values during the export, and restoreDocumentOptions copies
                    // these back into it.
                    keptOptions = PObj::DuplicateObject<IBatchOptions>(own.Ptr());
                    auto values = NSMutableDictionary::dictionary();
                    // Only settings that have a value are recorded, so a key missing here later
                    // means "had none before".
                    NSRef<NSArray> keys = settings->allKeys();
                    for (NSUInteger i = 0; i < keys->count(); ++i)
                        if (auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i)))
                            if (NSRef<NSObject> value = settings->valueForKey(key->unicodeString()))
                                values->setObject(value.get(), key);
                    keptSettings = values;
                }
            useBatch.optionsMode = 1;
            // Operations run in the order they are added. Each gets its settings through
            // LastOperation, so these must be set before the next AddByType.
            scenario->AddByType(TAOT_UseBatch, -1);
            dynamic_cast<CTAUseBatch*>(scenario->LastOperation())->SetSettings(useBatch);
            // A path wins over a source when the script gave both; with neither, the scenario
            // works on the open document.
            if (!fromPath.empty()) {
                CTAOpenImagesSettings open;
                open.mode = CTAOpenImagesSettings::M_Execute;
                if (fs::is_directory(fromPath))
                    open.folders.push_back(CTAOpenImagesSettings::CFolder(Wide(fromPath)));
                else
                    open.files.push_back(CTAOpenImagesSettings::CFile(Wide(fromPath)));
                scenario->AddByType(TAOT_OpenImages, -1);
                dynamic_cast<CTAOpenImages*>(scenario->LastOperation())->SetSettings(open);
            } else if (!fromSource.empty()) {
                CTAScanImagesSettings scan;
                scan.scannerName = Wide(fromSource);
                scan.pageProcessingMode = Engine::APPM_Preprocess;
                scenario->AddByType(TAOT_ScanImages, -1);
                dynamic_cast<CTAScanImages*>(scenario->LastOperation())->SetSettings(scan);
            }
            if (needReRecognize)
                scenario->AddByType(TAOT_DeleteLayout, -1);
            CTARecognizeSettings recognize;
            // Pages are recognized in parallel unless the debug attribute 8 is set.
            recognize.inParallel = !CPelmDebugSupport::HasTechOptionsDebugAttribute(8);
            scenario->AddByType(TAOT_Recognize, -1);
            dynamic_cast<CTARecognize*>(scenario->LastOperation())->SetSettings(recognize);

            // Comes after the format settings are taken, because it replaces the transformations
            // set above. It stays in force afterwards, so executeScenario reads the save option
            // through it as well.
            controller->setTransformations(NSDictionary::dictionaryWithObject(CSOExportCommand::resultFileSaveOptionsDictionary(),
                                                                             Key(ExportSaveOption).get())
                                               .get());
            const int saveOption = wrapper->GetIntValue(ExportSaveOption);
            // The number goes straight into fileExportMode, so a value above 3 is stopped here.
            if (saveOption > 3)
                POBJ_INTERNAL_ERROR();
            CTAExportSettings exportSettings;
            exportSettings.mode = CTAExportSettings::M_Execute;
            exportSettings.optionsMode = 0;
            exportSettings.exportFormat = format;
            exportSettings.fileExportMode = saveOption;
            // The folder is passed with a closing slash and the name apart from it:
            // /tmp/x/report.csv becomes "/tmp/x/" and "report.csv".
            exportSettings.filePath = Wide(fs::path(toPath).parent_path().string() + "/");
            exportSettings.fileName = Wide(fs::path(toPath).filename().string());
            exportSettings.openAfterExport = false;
            scenario->AddByType(TAOT_Export, -1);
            dynamic_cast<CTAExport*>(scenario->LastOperation())->SetSettings(exportSettings);
            // A document opened or scanned for this command is closed at the scenario's end; one
            // the user already had open stays.
            if (!fromPath.empty() || !fromSource.empty()) {
                CTAUseBatchSettings close;
                close.mode = CTAUseBatchSettings::M_CloseCurrent;
                scenario->AddByType(TAOT_UseBatch, -1);
                dynamic_cast<CTAUseBatch*>(scenario->LastOperation())->SetSettings(close);
            }
            // Only the format follows the command in the user's settings.
            StoreChosenFormat(chosenFormat);
            prepared = true;
        }
    }
    return prepared;
}

// Does nothing when the command brought its own input, because keptOptions is set only for an
// export of the open document. executeScenario calls it after a normal end and after an exception.
void VQExportToBaseScriptCommad::restoreDocumentOptions()
{
    if (keptOptions == nullptr)
        return;
    // Both are taken out of the members first, so a second call finds nothing and cannot restore
    // twice.
    PObj::CPtr<IBatchOptions> kept = keptOptions;
    NSRef<NSDictionary> values = keptSettings;
    keptOptions = PObj::CPtr<IBatchOptions>();
    keptSettings = nullptr;
    // The run loop turned during the export, so the batch may have been closed meanwhile; the
    // function then ends here.
    CPacketDoc* document = Document();
    if (!document || !document->HasBatch())
        return;
    if (PObj::CPtr<IBatchOptions> own = document->Batch()->GetOptions(); own != nullptr)
        PObj::CopyObject(kept.Ptr(), own.Ptr());
    // The settings the scenario read from the command's options take their values again (one
    // write for all of them); only the format stays the command's.
    VQDocumentSettings* settings = VQDocumentSettings::instance();
    // Has to be switched off again on every way out, hence the catch below, which does only that
    // and rethrows.
    settings->setStopSynchronization(true);
    try {
        // Stored as they were (a setting without a value before has none again), without the
        // effects of a user's change: the document's options hold them already.
        NSRef<NSArray> keys = settings->allKeys();
        // The keys are those of now, not the kept ones, so a setting that first got a value during
        // the export is visited too.
        for (NSUInteger i = 0; i < keys->count(); ++i) {
            auto* key = dynamic_cast<NSString*>(keys->objectAtIndex(i));
            if (!key)
                continue;
            NSObject* before = values ? values->objectForKey(key) : nullptr;
            NSRef<NSObject> now = settings->valueForKey(key->unicodeString());
            // Only differences are written. With 5 before and 7 now, 5 is stored; with 5 both
            // times nothing happens; with no value before and 7 now, null is passed.
            if (before ? !(now && now->isEqual(before)) : bool(now))
                settings->addValueForKey(before, key->unicodeString());
        }
        // Comes after the loop, which has just put the earlier format back.
        StoreChosenFormat(chosenFormat);
    } catch (...) {
        settings->setStopSynchronization(false);
        throw;
    }
    settings->setStopSynchronization(false);
}

// Puts source in target's place, whether or not target exists. Only folder over folder needs the
// longer way; the rest is a plain MoveItem. False leaves the reason in failure.
bool VQExportToBaseScriptCommad::replaceItem(const std::string& source, const std::string& target, std::string* failure)
{
    std::error_code error;
    // A folder cannot replace a folder in one step: it goes in beside it first, then takes its
    // place, and the old one goes.
    if (fs::is_directory(source, error) && fs::is_directory(target, error)) {
        // Any slow copy between file systems happens here, while the old folder is still in place.
        // For /out/site and process 812 the names are /out/site.replacing-812 and
        // /out/site.replaced-812, both beside the target, so the two renames below need no copy.
        const std::string beside = target + ".replacing-" + std::to_string(getpid());
        if (!MoveItem(source, beside, failure))
            return false;
        const std::string old = target + ".replaced-" + std::to_string(getpid());
        if (::rename(target.c_str(), old.c_str()) != 0 || ::rename(beside.c_str(), target.c_str()) != 0) {
            *failure = std::strerror(errno);
            return false;
        }
        // The old folder is deleted only once the new one stands in its place.
        fs::remove_all(old, error);
        return true;
    }
    return MoveItem(source, target, failure);
}

bool VQExportToBaseScriptCommad::executeScenario(std::string* resultPath)
{
    const CHeldSettings held;
    CPacketDoc* document = Document();
    if (!document)
        POBJ_INTERNAL_ERROR();
    try {
        // The call can return while the scenario is still running, so its outputs may be touched
        // only after the loop below has ended.
        document->ExecuteScenario(*scenario, Wide("AppleScript scenario"), CBatchPagesArray(), nullptr);
        // The answer waits for the scenario's end; the run loop turns meanwhile.
        while (document->IsScenarioExecute())
            NSRunLoop::mainRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::dateWithTimeIntervalSinceNow(0.05).get());
    } catch (...) {
        restoreDocumentOptions();
        throw;
    }
    // Done before any file is moved, so trouble with the outputs cannot leave the document with
    // the command's options.
    restoreDocumentOptions();

    const fs::path scriptFolder = VQSOutputDir::scriptOutputDir()->path()->utf8();
    const std::string directName = fs::path(PathOf(directParameter())).filename().string();
    const int saveOption = wrapper->GetIntValue(ExportSaveOption);
    std::error_code error;
    // Outputs renamed inside the script output folder.
    if (!useOriginalFileNamesForOutput && (correctFileNamesInScriptFolder || (saveOption != 0 && chosenFormat != ExportFormatHtml))) {
        // The entries are listed first, because the renames below change the folder that would
        // otherwise still be being read.
        std::vector<fs::path> items;
        for (const auto& entry : fs::directory_iterator(scriptFolder, error))
            items.push_back(entry.path());
        for (size_t i = 0; i < items.size(); ++i) {
            // The first item is checked against the asked folder alone, as it may already bear the
            // wanted name in the script folder. If report.csv is asked for and free, page1.csv
            // becomes report.csv; page2.csv then finds that name taken in the script folder and
            // becomes report_2.csv.
            std::vector<std::string> folders = {toDirectory};
            if (i > 0)
                folders.push_back(scriptFolder.string());
            const fs::path target = scriptFolder / unigueNameForFile(directName, folders);
            std::string failure;
            // A failed rename is only logged: the item keeps its name and is still moved below.
            if (items[i] != target && !replaceItem(items[i].string(), target.string(), &failure))
                NSLog("%s", failure.c_str());
        }
    }
    // The outputs move where the script asked, each replacing an item of its name.
    std::vector<std::string> moved;
    // Without a folder to move to, or when the script wants the script folder itself, the outputs
    // stay where they were written.
    fs::path outputFolder = useScriptFolderForOutput || toDirectory.empty() ? scriptFolder : fs::path(toDirectory);
    if (!useScriptFolderForOutput && !toDirectory.empty()) {
        // create_directories also returns false when the folder already exists, so only the error
        // code tells a failure.
        if (!fs::create_directories(outputFolder, error) && error) {
            logs.push_back(outputFolder.string() + ": " + error.message());
            NSLog("%s", logs.back().c_str());
        }
        for (const auto& entry : fs::directory_iterator(scriptFolder, error)) {
            const fs::path target = outputFolder / entry.path().filename();
            std::string failure;
            // One failed move does not stop the others. Its reason goes into logs, which reach the
            // script only if no output is found in the end or the log file was asked for.
            if (replaceItem(entry.path().string(), target.string(), &failure))
                moved.push_back(target.string());
            else {
                NSLog("%s", failure.c_str());
                logs.push_back(target.string() + ": " + failure);
            }
        }
    } else {
        for (const auto& entry : fs::directory_iterator(scriptFolder, error))
            moved.push_back(entry.path().string());
    }
    const std::vector<std::string> issues = ProcessErrorLogs();
    if (putErrorLogDictionaryInOutput) {
        logs.insert(logs.end(), issues.begin(), issues.end());
        if (!logs.empty()) {
            auto array = NSMutableArray::array();
            for (const std::string& line : logs)
                array->addObject(NSStr(line).get());
            const fs::path file = outputFolder / Key(OutputErrorLogFileName)->utf8();
            // Removed before the new list is made, so an earlier one does not remain if this one
            // cannot be serialized.
            fs::remove(file, error);
            if (NSRef<NSData> data = NSPropertyListSerialization::dataWithPropertyList(array.get())) {
                // Written under another name and then renamed, so that nobody reading the folder
                // finds a half-written list under the final name.
                const std::string partial = file.string() + ".part";
                std::ofstream(partial, std::ios::binary).write(static_cast<const char*>(data->bytes()), std::streamsize(data->length()));
                ::rename(partial.c_str(), file.c_str());
            }
        }
    }

    // Where the output finally lies: the file the direct parameter names, else the first output.
    const fs::path named = outputFolder / fs::path(toPath).filename();
    // toPath has the corrected extension, so a script that asked for /out/report as CSV gets
    // /out/report.csv back.
    if (fs::exists(named, error)) {
        *resultPath = named.string();
        return true;
    }
    // Reached when the outputs bear other names. For HTML asked as /out/site.htm the item moved is
    // the folder, and the answer is /out/site. A log list is not an output and is passed over.
    for (const std::string& path : moved)
        if (fs::path(path).filename() != Key(OutputErrorLogFileName)->utf8()) {
            *resultPath = path;
            return true;
        }
    // With no output at all, the document's own issues are added so that the script's error text
    // can say why.
    logs.insert(logs.end(), issues.begin(), issues.end());
    return false;
}

// --- the formats ---

#define EXPORT_FORMAT(cls, value) \
    int cls::exportFormat() { return value; }
// These formats are constants and can be asked before the wrapper exists, unlike those of the PDF
// and record commands.
EXPORT_FORMAT(VQExportToCsvScriptCommand, ExportFormatCsv)
EXPORT_FORMAT(VQEpubOutActionScriptCommand, ExportFormatEpub)
EXPORT_FORMAT(VQExportToExcelScriptCommand, ExportFormatXlsX)
EXPORT_FORMAT(VQFb2OutActionScriptCommand, ExportFormatFb2)
EXPORT_FORMAT(VQExportToHtmlScriptCommand, ExportFormatHtml)
EXPORT_FORMAT(VQExportToOdtScriptCommand, ExportFormatOdt)
EXPORT_FORMAT(VQTxtOutActionScriptCommand, ExportFormatTxt)
EXPORT_FORMAT(VQPptxOutActionScriptCommand, ExportFormatPptX)
EXPORT_FORMAT(VQRtfOutActionScriptCommand, ExportFormatRtf)
EXPORT_FORMAT(VQDocxOutActionScriptCommand, ExportFormatDocX)
#undef EXPORT_FORMAT

int VQExportToPdfScriptCommand::exportFormat()
{
    // On a new command transformation() asks for the format before the wrapper is made; the answer
    // is then plain PDF. processArguments asks again later, when the PDF/A setting can be read.
    return wrapper && wrapper->IsPdfA() ? ExportFormatPdfA : ExportFormatPdf;
}

// Null until processArguments has merged the record with the delivered arguments, and the merged
// set from then on. The delivered ones are reached through NSScriptCommand::arguments().
NSDictionary* VQExportToScriptCommand::arguments() const
{
    return ownArguments ? ownArguments.get() : nullptr;
}

bool VQExportToScriptCommand::processArguments()
{
    // The record is required; a delivered argument wins over the record's entry of its key.
    NSDictionary* delivered = NSScriptCommand::arguments();
    NSObject* record = delivered ? delivered->objectForKey(Key(PreferenciesCocoaKey).get()) : nullptr;
    NSRef<CSOPreferencies> preferences;
    // The record may arrive as a ready preferences object or as a plain dictionary, which is
    // converted; an object that is already preferences is not converted again.
    if (auto* given = dynamic_cast<CSOPreferencies*>(record))
        preferences = NSRef<CSOPreferencies>::retain(given);
    std::string refused;
    if (auto* dictionary = dynamic_cast<NSDictionary*>(record); dictionary && !preferences)
        preferences = CSOPreferencies::preferencesWithDictionary(dictionary, &refused);
    // The preferences can come only from the delivered arguments, so past this check delivered is
    // not null either, and the loop below relies on that.
    NSParameterAssertText(preferences, "preferencies != nil");
    // An enumerated setting the record names by no code or enumerator of its own is refused,
    // rather than replaced by the user's setting.
    if (!refused.empty()) {
        logs.push_back("The record's " + refused + " is none of the setting's values");
        return false;
    }
    // A copy, so the record's own dictionary does not change; without parameters the merge starts
    // empty. The entry holding the record itself is not carried over.
    NSRef<NSMutableDictionary> merged = preferences->parameters() ? preferences->parameters()->mutableCopy() : NSMutableDictionary::dictionary();
    for (const auto& entry : *delivered)
        if (!entry.key->isEqual(Key(PreferenciesCocoaKey).get()))
            merged->setObject(entry.object.get(), entry.key.get());
    ownArguments = merged;
    // The controller from performDefaultImplementation was made before the merge and does not know
    // the record's settings. This one takes its place, and the wrapper is pointed at it, before
    // the base method reads through both.
    auto controller = NSMake<VQScriptCommandArgumentController>();
    controller->initWithScriptArgument(ownArguments.get(), VQDocumentSettings::instance());
    controller->setDeprecatedTransformations(true);
    argumentController = controller;
    wrapper->SetShellSettings(controller.get());
    toPath = PathOf(directParameter());
    if (toPath.empty() || fs::path(toPath).is_relative()) {
        logs.push_back("The output must be an absolute path");
        return false;
    }
    return VQExportToBaseScriptCommad::processArguments();
}

// The format comes from the settings, not from the class. PDF becomes PDF/A when that separate
// setting is on; for other formats it is not looked at.
int VQExportToScriptCommand::exportFormat()
{
    const int format = wrapper ? wrapper->GetIntValue(ExportFormat) : 0;
    return format == ExportFormatPdf && wrapper->IsPdfA() ? ExportFormatPdfA : format;
}
// --- output names ---

bool VQExportToBaseScriptCommad::fileExistAtPaths(const std::string& name, const std::vector<std::string>& folders)
{
    // A folder that cannot be examined counts as not holding the name, because exists then returns
    // false instead of throwing.
    std::error_code error;
    for (const std::string& folder : folders)
        if (std::filesystem::exists(std::filesystem::path(folder) / name, error))
            return true;
    return false;
}

// A name taken in one of the folders counts as taken. Counting starts at 2, as the plain name is
// the first: with report.csv and report_2.csv present the result is report_3.csv. The name is only
// looked up, not reserved.
std::string VQExportToBaseScriptCommad::unigueNameForFile(const std::string& name, const std::vector<std::string>& folders)
{
    if (!fileExistAtPaths(name, folders))
        return name;
    const size_t dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (int counter = 2;; ++counter) {
        const std::string candidate = stem + "_" + std::to_string(counter) + "." + extension;
        if (!fileExistAtPaths(candidate, folders))
            return candidate;
    }
}

// A foreign extension is kept and the right one added: for "csv", "scan.pdf" becomes
// "scan.pdf.csv", "report" becomes "report.csv" and "Report.CSV" stays. Only the name's extension
// is lowered for the comparison, so formatExtension must be in lower case.
std::string VQExportToBaseScriptCommad::correctExtention(const std::string& name, const std::string& formatExtension)
{
    const size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : extension)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    if (dot != std::string::npos && extension == formatExtension)
        return name;
    return name + "." + formatExtension;
}
