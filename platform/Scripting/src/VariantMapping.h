// Descriptors to and from GLib variants: the value mapping of the scripting bus.
#pragma once

#include <gio/gio.h>

#include <string>

#include "Scripting/NSScriptCommand.h"

namespace ScriptingVariants {

// The D-Bus type of a parameter or result of the kind ("" for none).
std::string SignatureOf(ScriptValueType type, bool isResult);

// The descriptor of a variant by its own type: "s" text, "b" boolean, signed and small integers
// within 32 bits "long", "u" an enumerated code, arrays lists, "a{sv}" records; null when the value
// does not convert.
NSRef<NSAppleEventDescriptor> DescriptorOfVariant(GVariant* value);
// The descriptor of an argument for the parameter; null with the reason when it does not fit.
NSRef<NSAppleEventDescriptor> DescriptorOfArgument(GVariant* value, const ScriptParameterDefinition& parameter,
                                                   std::string* reason);
// The variant of a descriptor (floating reference); null when it does not convert.
GVariant* VariantOfDescriptor(const NSAppleEventDescriptor* descriptor);
// The empty value of a result kind (floating reference).
GVariant* EmptyVariant(ScriptValueType type);

}  // namespace ScriptingVariants
