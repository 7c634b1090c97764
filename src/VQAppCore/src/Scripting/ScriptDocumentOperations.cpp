/*
 * Carries out the scripting commands that concern the document as a whole, such as its presence,
 * busy state, progress, creation and closing, and adds their definitions to the scripting suite.
 * The definition names a class for each term, and that class's performDefaultImplementation does
 * the work. Creating and closing a document first ask VQSIsDocumentBusy::isDocumentBusy and refuse
 * through reportBusy. An ExportRun object marks a scripted job as running for as long as it lives,
 * and shares the job's progress with VQSDocumentProgress through plain globals used on the main
 * thread.
 */
#include "VQAppCore/ScriptDocumentOperations.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "MacResKit/MacResKit.h"
#include "PObj/TempFile.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ImportSettings.h"
#include "VQAppCore/PacketDoc.h"
#include "VQAppCore/ScriptExportCommand.h"
#include "VQAppCore/TAExecutor.h"
#include "VQAppCore/VQDocument.h"
#include "VQSharedLib/SdefXml.h"

NS_IMPLEMENT_CLASS(SODocumentOperations, NSObject)
NS_IMPLEMENT_CLASS(VQSHasDocument, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSIsDocumentBusy, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSIsPelmarkControllerActive, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSIsSandboxMode, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSOutputDir, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSNewDocument, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSCloseDocument, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSDocumentProgress, NSScriptCommand)
NS_IMPLEMENT_CLASS(VQSetAutoRecognize, NSScriptCommand)

namespace {
SOLocalizedValue* BusyTerm()
{
    // Looked up once and kept. The same term supplies the error number, the text in the error
    // message and the event code, so the three agree.
    static SOLocalizedValue* const term = SOLocalizedValue::valueWithKey(NSStr("isDocumentBusyCommandValue").get());
    return term;
}

CPacketDoc* Document()
{
    // The order matters: the document is asked for only after the application and then the
    // document are known to exist.
    return HasPelmApp() && HasPacketDoc() ? GetPacketDoc() : nullptr;
}

// A document object without a batch counts as no document.
bool HasDocument()
{
    CPacketDoc* document = Document();
    return document && document->HasBatch();
}

NSRef<NSString> ImportReadKey()
{
    return NSStr(ImportReadImportedPages);
}
}  // namespace

NSXMLElement* SODocumentOperations::addDocumentOperationsCommandForSuite(NSXMLElement* suite)
{
    struct Command {
        const char* term;
        const char* cls;
        // Null marks a command that returns nothing and selects the overload without a result type
        // below.
        NSString* result;
    };
    const Command commands[] = {
        {"hasDocumentCommadValue", "VQSHasDocument", SdefTypeBoolean},
        {"isDocumentBusyCommandValue", "VQSIsDocumentBusy", SdefTypeBoolean},
        {"isPelmarkControllerActiveCommandValue", "VQSIsPelmarkControllerActive", SdefTypeBoolean},
        {"isSandboxCommandValue", "VQSIsSandboxMode", SdefTypeBoolean},
        {"getOutputDirCommandValue", "VQSOutputDir", SdefTypeFile},
        {"newDocumentCommandValue", "VQSNewDocument", nullptr},
        {"closeDocumentCommandValue", "VQSCloseDocument", nullptr},
        {"getDocumentProgressCommandValue", "VQSDocumentProgress", SdefTypeInteger},
        {"autoRecognizeCommandValue", "VQSetAutoRecognize", SdefTypeBoolean},
    };
    for (const Command& command : commands) {
        SOLocalizedValue* term = SOLocalizedValue::valueWithKey(NSStr(command.term).get());
        const NSClass* cls = NSClassFromString(NSStr(command.cls).get());
        auto element = command.result ? CreateXmlCommandFromTemplateWithName(term, cls, command.result)
                                      : CreateXmlCommandFromTemplateWithName(term, cls);
        // The conversion to std::string makes this compare the text; comparing the two character
        // pointers would compare addresses.
        if (std::string(command.cls) == "VQSetAutoRecognize")
            AddXmlDirectParameterFromTemplateWithTypeForCommand(element.get(), SdefTypeBoolean, MSG_NO_DESCRIPTION);
        suite->addChild(element.get());
    }
    // The is-busy event of the AppleScript class is answered without effect; installed once,
    // however often the definition is built.
    static const bool installed = [] {
        NSAppleEventManager::sharedAppleEventManager()->setEventHandler([](NSAppleEventDescriptor*, NSAppleEventDescriptor*) {},
                                                                        ScriptingFourCharCode("ascr"), ToFourCharCode(BusyTerm()->code()));
        return true;
    }();
    (void)installed;
    return suite;
}

void SODocumentOperations::reportBusy(NSScriptCommand* command)
{
    // The term's four-character code, packed into an integer, is the error number a script can
    // test for.
    command->setScriptErrorNumber(int(ToFourCharCode(BusyTerm()->code())));
    std::string format = MSG_DOCUMENT_BUSY_ERROR ? MSG_DOCUMENT_BUSY_ERROR->utf8() : std::string("%@");
    // Only the first placeholder is replaced, and a message without one is used as it stands. With
    // no message at all the format is just "%@", so the error text is the bare title of the term.
    const size_t at = format.find("%@");
    if (at != std::string::npos)
        format.replace(at, 2, BusyTerm()->title()->utf8());
    command->setScriptErrorString(NSStr(format).get());
}

NSRef<NSObject> VQSHasDocument::performDefaultImplementation()
{
    // An error, not false, so that a script can tell "not ready yet" from "no document".
    if (!VQScriptingHost::isReady()) {
        SODocumentOperations::reportBusy(this);
        return {};
    }
    return NSNumber::numberWithBool(HasDocument());
}

namespace {
// Scripted jobs running (on the main thread; a nested run loop may take another command).
int runningExports = 0;
// The highest progress a script was told during the document's current work: what it is told
// never goes down within one job.
NSInteger jobProgress = 0;
}  // namespace

VQSIsDocumentBusy::ExportRun::ExportRun()
{
    // Must be read before the counter goes up, because isDocumentBusy is true as soon as
    // runningExports is above 0 and the run would take itself for earlier work.
    const bool quiet = !isDocumentBusy();
    runningExports++;
    if (quiet) {
        // New work: its progress starts from nothing, not from where the last job ended.
        jobProgress = 0;
        // The document's own value is cleared too. If the last job had left it at 100, the first
        // progress query would compute max(0, 100) and report 100 for a job that has just begun.
        if (VQDocument* object = HasDocument() ? GetVQDocument() : nullptr)
            object->setProgress(0);
    }
}

VQSIsDocumentBusy::ExportRun::~ExportRun()
{
    // A count instead of a flag keeps an outer job busy when a nested one ends: 2 falls to 1, not
    // to idle.
    runningExports--;
}

bool VQSIsDocumentBusy::isDocumentBusy()
{
    if (runningExports > 0 || CBatchProcessLock::IsInProcess())
        return true;
    CPacketDoc* document = Document();
    if (!document)
        return false;
    if (document->IsScenarioExecute())
        return true;
    VQDocument* object = document->HasBatch() ? GetVQDocument() : nullptr;
    // Any status other than 0 counts as busy; a document without a batch was already set aside as
    // idle.
    return object && object->documentStatusType() != 0;
}

NSRef<NSObject> VQSIsDocumentBusy::performDefaultImplementation()
{
    return NSNumber::numberWithBool(isDocumentBusy());
}

bool VQSIsPelmarkControllerActive::IsPelmarkControllerActive()
{
    return VQScriptingHost::isReady();
}

NSRef<NSObject> VQSIsPelmarkControllerActive::performDefaultImplementation()
{
    return NSNumber::numberWithBool(IsPelmarkControllerActive());
}

NSRef<NSObject> VQSIsSandboxMode::performDefaultImplementation()
{
    // The application runs in no sandbox here.
    return NSNumber::numberWithBool(false);
}

NSRef<NSURL> VQSOutputDir::scriptOutputDir()
{
    PObj::CString folder = PObj::TempFile::GetTemporaryDir().CreateString(PObj::CP_UTF8);
    return NSURL::fileURLWithPath(NSStr((std::filesystem::path(folder.Ptr()) / "scriptDir").string()).get(), true);
}

void VQSOutputDir::prepareScriptOutputDir()
{
    const std::filesystem::path folder = scriptOutputDir()->path()->utf8();
    // Errors are collected and dropped, so the calls do not throw and a folder that could not be
    // prepared is not reported here.
    std::error_code ignored;
    // Emptied before it is created again, so files of an earlier command do not mix with the next
    // one's results.
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder, ignored);
    // Without further options the permissions are replaced, not added to: the owner may read,
    // write and enter, and group and others get nothing (0700).
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
}

NSRef<NSObject> VQSOutputDir::performDefaultImplementation()
{
    return scriptOutputDir();
}

NSRef<NSObject> VQSNewDocument::performDefaultImplementation()
{
    if (!VQScriptingHost::isReady() || VQSIsDocumentBusy::isDocumentBusy()) {
        SODocumentOperations::reportBusy(this);
        return {};
    }
    CPacketDoc* document = Document();
    if (!document)
        return {};
    if (document->HasBatch())
        document->CloseBatch(false);
    // Asked again, because closing may leave the batch open; a new one is created only when none
    // is left.
    if (!document->HasBatch())
        document->CreateUntitledBatch(false);
    return {};
}

NSRef<NSObject> VQSCloseDocument::performDefaultImplementation()
{
    if (!VQScriptingHost::isReady())
        return {};
    // Cancelling comes before the busy test, so work that stops at once does not block the
    // closing. Work still running after the request makes the command report busy.
    if (VQDocument* current = GetVQDocument())
        current->cancelCurrentOperation();
    if (VQSIsDocumentBusy::isDocumentBusy()) {
        SODocumentOperations::reportBusy(this);
        return {};
    }
    if (HasDocument())
        Document()->CloseBatch(false);
    return {};
}

NSRef<NSObject> VQSDocumentProgress::performDefaultImplementation()
{
    if (!VQScriptingHost::isReady())
        return {};
    VQDocument* current = HasDocument() ? GetVQDocument() : nullptr;
    const NSInteger progress = current ? current->progress() : 0;
    // While the document works, one operation of a job may follow another, each counting from 0:
    // the script is told the highest value so far.
    if (!VQSIsDocumentBusy::isDocumentBusy()) {
        // With no work running the document's own value is passed on, and the highest value is
        // forgotten.
        jobProgress = 0;
        return NSNumber::numberWithInteger(progress);
    }
    // If one operation reached 80 and the next stands at 10, the script is told max(80, 10) = 80
    // until the new one passes it.
    jobProgress = std::max(jobProgress, progress);
    return NSNumber::numberWithInteger(jobProgress);
}

NSRef<NSObject> VQSetAutoRecognize::performDefaultImplementation()
{
    NSUserDefaults* defaults = NSUserDefaults::standardUserDefaults();
    // The old value is read before the new one is stored, because it is the command's result; a
    // script can use it to put the setting back.
    const bool before = defaults->boolForKey(ImportReadKey().get());
    auto* wanted = dynamic_cast<NSNumber*>(directParameter());
    // A missing argument, or one that is not a number object, switches the setting off.
    defaults->setBool(wanted && wanted->boolValue(), ImportReadKey().get());
    return NSNumber::numberWithBool(before);
}
