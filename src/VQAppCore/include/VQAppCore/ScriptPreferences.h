// The preferences record of scripting: the get-preferences command answers every document and
// export setting as one record (enumerated settings as enumerator codes unless the script asks for
// the internal values), and a record handed back becomes the settings an export-to command uses.
// The two PDF passwords are never part of an outgoing record; a script may still set them.
#pragma once

#include <string>

#include "Cocoa/NSXMLDocument.h"
#include "Scripting/NSScriptCommand.h"
#include "VQAppCore/VQAppCoreBase.h"

// The title of the preferences value type, set when its terms are added to the suite.
extern VQAPPCORE_API NSString* SOvqPreferenciesType;

class VQAPPCORE_API CSOPreferencies : public NSScriptCommand {
    NS_DECLARE_CLASS(CSOPreferencies)

    CSOPreferencies() = default;

    // The value type, the get-preferences command and its "useInternalFormat" parameter.
    static void addPreferenciesSdefInfoToSuite(NSXMLElement* suite);
    // Setting key → the enumeration table its values are sent with: those of the export commands
    // (but XLSX) and the export format.
    static NSDictionary* getAllExportTransformations();
    // The record of a received value.
    static NSRef<CSOPreferencies> scriptingPreferencesValueTypeWithDescriptor(const NSAppleEventDescriptor* record);
    // The same from the record's fields (enumerated values as codes, numbers or descriptors).
    // An enumerated field is taken as its code, or as the name of one of its enumerators ("PDF");
    // a value that is neither is left out, and named in *refused (as "exportFormat: \"XYZ\"").
    static NSRef<CSOPreferencies> preferencesWithDictionary(const NSDictionary* fields, std::string* refused = nullptr);

    // Not ready: error -1 and no result; else the command itself, which answers as the record.
    NSRef<NSObject> performDefaultImplementation() override;
    NSRef<NSAppleEventDescriptor> resultDescriptor(NSObject* result) override;
    // The shared document settings as a record, without the passwords.
    NSRef<NSAppleEventDescriptor> scriptingPreferencesValueTypeDescriptor();

    void initWithParameters(NSDictionary* values);
    NSDictionary* parameters() const { return values.get(); }
    bool deprecatedTransfomNextEvent() const { return keepInternalValues; }

private:
    NSRef<NSDictionary> values;
    bool keepInternalValues = false;
};
