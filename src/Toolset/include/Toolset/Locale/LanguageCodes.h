// The interface language the application starts with and the user's preferred languages, from the
// languages the user set for the desktop.
#pragma once

#include "Cocoa/NSString.h"
#include "PObj/Array.h"

// The interface language code of the first language the application is shown in (the main bundle's
// preferred localisations), -1 when it has no interface language.
int GetLangCode();
// The interface language code of a language tag ("de-de", "zh-cn"); -1 when there is none. A null
// tag counts as empty.
int isoLangToCode(const NSString* tag);
// The tag the language library knows for a tag the desktop uses: "zh-hans" -> "zh-cn",
// "zh-hant" -> "zh-tw", "pt" -> "pt-br"; any other tag unchanged.
NSRef<NSString> additionalConversion(const NSString* tag);
// Appends the system language identifiers of the user's preferred languages, in order, skipping
// tags without an identifier.
void GetSystemLanguages(PObj::CArray<uint16_t>& languageIds);
