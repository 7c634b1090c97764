/*
 * Builds a table of scripting commands for two bus interfaces and implements the command classes
 * it names. Each definition carries its class as text in className, so that text has to match one
 * of the classes implemented further down. Tests steer the commands from outside through
 * process-wide settings (Busy, SlowMilliseconds, BrokenBy), set before the call, and afterwards
 * read from Received what an export was given. The settings are atomic; the Received record is a
 * plain struct, so read it only after the command has answered.
 */
#include "TestCommands.h"

#include <chrono>
#include <thread>

#include <stdexcept>

#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSRunLoop.h"
#include "PObj/Base.h"
#include "PObj/Object.h"

namespace ScriptingTesting {

using ScriptingCodes::Code;

// The record lives as long as the process and nothing here clears it: a test that wants to prove
// an export ran has to reset it first.
LastExport& Received()
{
    static LastExport last;
    return last;
}

std::atomic<bool>& Busy()
{
    static std::atomic<bool> busy{false};
    return busy;
}

// The default of 0 makes the slow command answer without a wait until a test sets a time.
std::atomic<int>& SlowMilliseconds()
{
    static std::atomic<int> milliseconds{0};
    return milliseconds;
}

std::atomic<Breakage>& BrokenBy()
{
    // A test that sets nothing gets the InternalError failure.
    static std::atomic<Breakage> breakage{Breakage::InternalError};
    return breakage;
}

std::vector<ScriptingBusInterface> Interfaces()
{
    // Codes are four characters long, so shorter terms are filled up with a blank, as in "PDF "
    // and "pA4 ". Each entry ties a term and its code to a number, for example "pdf" to 40612.
    const std::vector<ScriptEnumerator> formats = {{"pdf", Code("PDF "), kPdfFormat}, {"docx", Code("DOCX"), kDocxFormat}};
    const std::vector<ScriptEnumerator> papers = {{"A4", Code("pA4 "), 10}, {"A5", Code("pA5 "), 11}};

    ScriptCommandDefinition exportPdf;
    exportPdf.termKey = "exportToPdfCommandValue";
    exportPdf.eventClass = Code("VQex");
    exportPdf.eventID = Code("xpdf");
    exportPdf.className = "TestExportCommand";
    exportPdf.hasDirectParameter = true;
    exportPdf.directParameter = {"file", Code("----"), "", ScriptValueType::File, false, {}};
    exportPdf.parameters = {
        {"fromFile", Code("from"), "ExportToFromFileCocoaKey", ScriptValueType::File, true, {}},
        {"paperSize", Code("papr"), "PaperSize", ScriptValueType::Enumeration, true, papers},
        {"pdfaCompatible", Code("pdfa"), "PDFACompatible", ScriptValueType::Boolean, true, {}},
        {"pages", Code("page"), "PageCount", ScriptValueType::Integer, true, {}},
    };
    exportPdf.resultType = ScriptValueType::File;

    ScriptCommandDefinition busy;
    busy.termKey = "isDocumentBusyCommandValue";
    busy.eventClass = Code("VQdc");
    busy.eventID = Code("busy");
    busy.className = "TestBusyCommand";
    busy.resultType = ScriptValueType::Boolean;

    ScriptCommandDefinition preferences;
    preferences.termKey = "getPreferenciesCommand";
    preferences.eventClass = Code("VQdc");
    preferences.eventID = Code("gprf");
    preferences.className = "TestPreferencesCommand";
    preferences.resultType = ScriptValueType::Record;

    ScriptCommandDefinition slow;
    slow.termKey = "waitAWhileCommadValue";
    slow.eventClass = Code("VQdc");
    slow.eventID = Code("slow");
    slow.className = "TestSlowCommand";
    slow.resultType = ScriptValueType::Integer;

    ScriptCommandDefinition broken;
    broken.termKey = "breakInside";
    broken.eventClass = Code("VQdc");
    broken.eventID = Code("brok");
    broken.className = "TestBrokenCommand";

    // Runs the same class as the PDF export, so both commands write to the one Received record and
    // the later call wins.
    ScriptCommandDefinition convert;
    convert.termKey = "convertFromFileCommand";
    convert.eventClass = Code("VQsc");
    convert.eventID = Code("cvff");
    convert.className = "TestExportCommand";
    convert.hasDirectParameter = true;
    convert.directParameter = {"file", Code("----"), "", ScriptValueType::File, false, {}};
    convert.parameters = {{"exportFormat", Code("xfmt"), "exportFormat", ScriptValueType::Enumeration, false, formats}};
    convert.resultType = ScriptValueType::File;

    return {{ScriptingBusNames::ScriptingInterface, {exportPdf, busy, preferences, slow, broken}, true},
            {ScriptingBusNames::ScanConvertInterface, {convert}, false}};
}

NS_IMPLEMENT_CLASS(TestExportCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(TestBusyCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(TestPreferencesCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(TestSlowCommand, NSScriptCommand)
NS_IMPLEMENT_CLASS(TestBrokenCommand, NSScriptCommand)

NSRef<NSObject> TestExportCommand::performDefaultImplementation()
{
    // Retaining the direct parameter and the arguments keeps them readable for the test after the
    // command object is gone.
    Received().direct = NSRef<NSObject>::retain(directParameter());
    Received().arguments = NSRef<NSDictionary>::retain(arguments());
    Received().ranOnMainThread = NSRunLoop::isMainThread();
    // Answers with the file it was given, so a test can follow one value through the call and
    // back.
    return NSRef<NSObject>::retain(directParameter());
}

NSRef<NSObject> TestBusyCommand::performDefaultImplementation()
{
    // The busy state is reported as a script error with an empty result, not as the value true;
    // the only value this command returns is false.
    if (Busy()) {
        setScriptErrorNumber(int(Code("busy")));
        setScriptErrorString(NSStr("The document is busy").get());
        return {};
    }
    return NSNumber::numberWithBool(false);
}

NSRef<NSObject> TestPreferencesCommand::performDefaultImplementation()
{
    auto record = NSMutableDictionary::dictionary();
    record->setObject(NSStr("English").get(), NSStr("language").get());
    record->setObject(NSNumber::numberWithBool(true).get(), NSStr("keepLayout").get());
    // The paper size goes in as an enumeration descriptor, which keeps it distinct from text and
    // from the plain number stored under "resolution".
    record->setObject(NSAppleEventDescriptor::descriptorWithEnumCode(Code("pA5 ")).get(), NSStr("paperSize").get());
    record->setObject(NSNumber::numberWithInt(300).get(), NSStr("resolution").get());
    return record;
}

NSRef<NSObject> TestSlowCommand::performDefaultImplementation()
{
    // Blocks the thread that runs the command. With a setting of 200 it sleeps 200 ms and answers
    // 200; the setting is read again for the answer.
    std::this_thread::sleep_for(std::chrono::milliseconds(SlowMilliseconds().load()));
    return NSNumber::numberWithInt(SlowMilliseconds().load());
}

// Each Breakage value selects a different kind of failure, so tests can check how the caller of a
// command copes with each.
NSRef<NSObject> TestBrokenCommand::performDefaultImplementation()
{
    switch (BrokenBy().load()) {
    case Breakage::InternalError: POBJ_INTERNAL_ERROR(); break;
    case Breakage::CocoaAssertion: NSAssertText(false, "index -1 beyond the list"); break;
    case Breakage::CheckError:
        // The text is registered before the error that refers to it by the same identifier is
        // raised.
        PObj::RegisterMessageText(L"ERR_TEST_BROKEN", L"The command broke %0.");
        PObj::GenerateCheck(PObj::CError(L"ERR_TEST_BROKEN"), L"inside");
    case Breakage::FileError: PObj::ThrowFileException(ERROR_ACCESS_DENIED, L"/nowhere/file");
    case Breakage::StandardException: throw std::length_error("vector too long");
    }
    return {};
}

}  // namespace ScriptingTesting
