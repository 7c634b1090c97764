/*
 * Describes two conversion commands to the scripting system, one starting from an image file and
 * one from a scanner, and prepares their arguments for the shared export command. The suite
 * description ties each command to its class by name. When a command runs, its processArguments
 * checks the direct parameter, stores it in the argument controller under a key of its own, sets
 * toPath and then hands over to the base class. A parameter that fails its check leaves a message
 * in logs and returns false before the base class is reached.
 */
#include "VQAppCore/ScriptScanConvert.h"

#include "Cocoa/NSLog.h"
#include "Cocoa/NSURL.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/MainFrame.h"
#include "VQAppCore/ScriptCommandArguments.h"
#include "VQSharedLib/SdefXml.h"
#include "VQSharedLib/SharedNames.h"

// The suite below finds the two command classes by these names, as strings, so renaming one here
// means changing its string in the command table too.
NS_IMPLEMENT_CLASS(SOScanConvertSupport, NSObject)
NS_IMPLEMENT_CLASS(VQSScanConvertFromFile, VQExportToBaseScriptCommad)
NS_IMPLEMENT_CLASS(VQSScanConvertFromScanner, VQExportToBaseScriptCommad)

namespace {
// The result owns the string. Callers that pass .get() straight into a call rely on the temporary
// living until that call ends.
NSRef<NSString> Key(const wchar_t* key)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(key));
}

// The suite's own event class of both commands.
constexpr const char* ScanConvertEventClass = "VQsc";

// PDF/A is not read as a format number of its own: it is the PDF format with the PDF/A flag set.
// Any other format is returned as stored, whatever the flag says.
int FormatOf(const VQDocumentSettingsWrapper* wrapper)
{
    const int format = wrapper->GetIntValue(ExportFormat);
    return format == ExportFormatPdf && wrapper->IsPdfA() ? ExportFormatPdfA : format;
}

// A null object fails the cast just as an object of another class does, so both end in the
// internal error.
VQScriptCommandArgumentController* Controller(NSObject* object)
{
    auto* controller = dynamic_cast<VQScriptCommandArgumentController*>(object);
    if (!controller)
        POBJ_INTERNAL_ERROR();
    return controller;
}
}  // namespace

NSRef<NSXMLElement> SOScanConvertSupport::scanConvertSupportSuiteSdef()
{
    // The two terms are looked up on the first call and kept, while the suite itself is built anew
    // on each call.
    static SOLocalizedValue* const formatTerm = SOLocalizedValue::valueWithKey(NSStr("formatEnum").get());
    static SOLocalizedValue* const listTerm = SOLocalizedValue::valueWithKey(NSStr("languageListType").get());
    auto suite = CreateXmlSuiteFromTemplateWithName(NSStr("Pelmark Scan and Convert Suite").get(), ScriptingFourCharCode("VQSC"),
                                                    NSStr("Convert images from files, scanners and cameras with Pelmark.").get());
    struct Command {
        const char* name;
        const char* id;
        const char* description;
        const char* cls;
        NSString* directType;
    };
    const Command commands[] = {
        {"convert from file", "RECG", "convert the image from file.", "VQSScanConvertFromFile", SdefTypeFile},
        {"convert from scanner", "RESC", "convert the image from ICA-compatible scanner, camera", "VQSScanConvertFromScanner", SdefTypeText},
    };
    for (const Command& command : commands) {
        // The event class and the command's own code are joined into the eight characters of the
        // command code: "VQsc" and "RECG" give "VQscRECG".
        auto element = CreateXmlCommandFromTemplateWithName(
            NSStr(command.name).get(), MakeEightCharCode(ScriptingFourCharCode(ScanConvertEventClass), ScriptingFourCharCode(command.id)),
            NSStr(command.description).get(), NSClassFromString(NSStr(command.cls).get()));
        AddXmlDirectParameterFromTemplateWithTypeForCommand(element.get(), command.directType, NSStr("the object for the command.").get());
        AddXmlParametrFromTemplateWithTypeForCommand(element.get(), NSStr("to format").get(), ScriptingFourCharCode("form"), formatTerm->title(), 0,
                                                     NSStr("the resulting file format.").get(), Key(ExportFormat).get());
        // The two trailing spaces in "on  " fill the code up to the four characters it needs.
        AddXmlParametrFromTemplateWithTypeForCommand(
            element.get(), NSStr("in").get(), ScriptingFourCharCode("on  "), listTerm->title(), 1,
            NSStr("document language. Use the language names in English. If you skip this parameter, the current selected language will be used.")
                .get(),
            Key(PreferencesRecognitionLanguages).get());
        AddXmlParametrFromTemplateWithTypeForCommand(element.get(), NSStr("openresult").get(), ScriptingFourCharCode("oprs"), SdefTypeBoolean, 1,
                                                     NSStr("open recognition results automatically after saving.").get(),
                                                     Key(ExportOpenAfterExport).get());
        AddXmlParametrFromTemplateWithTypeForCommand(element.get(), NSStr("autoexit").get(), ScriptingFourCharCode("exsp"), SdefTypeBoolean, 1,
                                                     NSStr("quit application when conversion is complete.").get(),
                                                     Key(ExportExitAfterExport).get());
        suite->addChild(element.get());
    }
    return suite;
}

bool VQSScanConvertFromFile::processArguments()
{
    VQScriptCommandArgumentController* controller = Controller(argumentController.get());
    controller->setTransformations(transformation().get());
    auto* url = dynamic_cast<NSURL*>(directParameter());
    // A missing parameter or one that is not a URL gives null here. The path is tested as well
    // because toPath is taken from it below.
    if (!url || !url->path()) {
        logs.push_back("The image to convert must be a file");
        return false;
    }
    controller->setValueForKey(url, Key(ExportToFromFileCocoaKey).get());
    toPath = url->path()->utf8();
    return VQExportToBaseScriptCommad::processArguments();
}

int VQSScanConvertFromFile::exportFormat()
{
    return FormatOf(settingWrapper());
}

bool VQSScanConvertFromScanner::processArguments()
{
    VQScriptCommandArgumentController* controller = Controller(argumentController.get());
    controller->setTransformations(transformation().get());
    auto* name = dynamic_cast<NSString*>(directParameter());
    if (!name) {
        logs.push_back("The device must be named");
        return false;
    }
    controller->setValueForKey(name, Key(ExportToFromSourceCocoaKey).get());
    // The name may be any text, so the device has to be found before the export starts. An unknown
    // name ends the command here.
    NSRef<NSObject> device = VQScriptingHost::deviceWithName(name->utf8());
    if (!device) {
        NSLog("Device %s didn't found", name->UTF8String());
        logs.push_back("Device " + name->utf8() + " didn't found");
        return false;
    }
    // Without a main frame no current device is set, and the command still goes on to the base
    // class.
    if (CMainFrame* frame = GetMainFrame())
        frame->SetCurrentDevice(device.get());
    // The outputs stay in the script output folder: a device name is no folder.
    toPath = name->utf8();
    return VQExportToBaseScriptCommad::processArguments();
}

int VQSScanConvertFromScanner::exportFormat()
{
    return FormatOf(settingWrapper());
}
