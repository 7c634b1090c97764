// The application's scripting definition, made anew on every request from the scripting terms and
// the live tables (languages, paper sizes), and the commands of the session bus made from it.
#pragma once

#include <vector>

#include "Cocoa/NSXMLDocument.h"
#include "Scripting/ScriptingBus.h"
#include "VQAppCore/VQAppCoreBase.h"

// The sdef document: the dictionary with one suite holding the application class, the language
// commands, the preferences value type and command, the export enumerations, the language list
// type and the export commands.
VQAPPCORE_API NSRef<NSXMLDocument> VQScriptingSdefData();

// The bus interfaces of a definition: one method per command of its suite, with the parameters'
// kinds, Cocoa keys and enumerators (an enumerator's internal value when it is a number).
VQAPPCORE_API std::vector<ScriptingBusInterface> VQScriptingBusInterfaces(const NSXMLDocument* definition);
// The scan-and-convert suite's interface ("com.zarvo.Pelmark.ScanConvert"): ConvertFromFile and
// ConvertFromScanner.
VQAPPCORE_API ScriptingBusInterface VQScanConvertBusInterface(const NSXMLElement* suite);
