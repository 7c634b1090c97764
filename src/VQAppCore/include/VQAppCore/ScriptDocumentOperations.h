// The document commands of scripting: is a document open or busy, is the core ready, the sandbox
// question, the script output folder, new and close document, the progress of the current
// operation and the recognition of imported pages. A busy document (or a core not ready where the
// command needs it) is refused with the error numbered by the is-busy term's code.
#pragma once

#include "Cocoa/NSURL.h"
#include "Cocoa/NSXMLDocument.h"
#include "Scripting/NSScriptCommand.h"
#include "VQAppCore/ScriptCommandClass.h"
#include "VQAppCore/VQAppCoreBase.h"

class VQAPPCORE_API SODocumentOperations : public NSObject {
    NS_DECLARE_CLASS(SODocumentOperations)
    // The nine commands, appended to the suite; the handler of the is-busy event of the
    // AppleScript class ('ascr'), which answers without effect, is installed once.
    static NSXMLElement* addDocumentOperationsCommandForSuite(NSXMLElement* suite);
    // The busy refusal: the packed code of "isDocumentBusyCommandValue" and its message.
    static void reportBusy(NSScriptCommand* command);
};

VQ_SCRIPT_COMMAND_CLASS(VQSHasDocument)
VQ_SCRIPT_COMMAND_CLASS(VQSIsSandboxMode)
VQ_SCRIPT_COMMAND_CLASS(VQSNewDocument)
VQ_SCRIPT_COMMAND_CLASS(VQSCloseDocument)
VQ_SCRIPT_COMMAND_CLASS(VQSDocumentProgress)
VQ_SCRIPT_COMMAND_CLASS(VQSetAutoRecognize)

class VQAPPCORE_API VQSIsDocumentBusy : public NSScriptCommand {
    NS_DECLARE_CLASS(VQSIsDocumentBusy)
    VQSIsDocumentBusy() = default;
    // Whether the document works: a scenario or a batch process runs (a modal one holds the
    // process lock), its status is not idle, or a scripted job runs (an export, which runs several
    // scenarios one after another, or the import of the files an Open took, from the moment they
    // are taken until their last page is read).
    static bool isDocumentBusy();
    // Marks a scripted job, from its start to its end. The first job of a quiet document starts
    // the progress anew.
    class VQAPPCORE_API ExportRun {
    public:
        ExportRun();
        ~ExportRun();
        ExportRun(const ExportRun&) = delete;
        ExportRun& operator=(const ExportRun&) = delete;
    };
    NSRef<NSObject> performDefaultImplementation() override;
};

class VQAPPCORE_API VQSIsPelmarkControllerActive : public NSScriptCommand {
    NS_DECLARE_CLASS(VQSIsPelmarkControllerActive)
    VQSIsPelmarkControllerActive() = default;
    static bool IsPelmarkControllerActive();
    NSRef<NSObject> performDefaultImplementation() override;
};

class VQAPPCORE_API VQSOutputDir : public NSScriptCommand {
    NS_DECLARE_CLASS(VQSOutputDir)
    VQSOutputDir() = default;
    // "scriptDir" in the application's temporary folder.
    static NSRef<NSURL> scriptOutputDir();
    // Removes whatever stands there and makes the folder anew.
    static void prepareScriptOutputDir();
    NSRef<NSObject> performDefaultImplementation() override;
};
