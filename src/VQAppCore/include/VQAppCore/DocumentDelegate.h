// The messages the core sends the Cocoa document object of the main window (the page list's
// document delegate). Cocoa takes a message to nil as doing nothing; a document object that does
// not take one of these messages is skipped with a trace line.
#pragma once

#include "Cocoa/NSObject.h"
#include "PObj/Strings.h"
#include "VQAppCore/VQAppCoreBase.h"

namespace DocumentDelegateMessages {

VQAPPCORE_API void beginProcessReport(NSObject* document);
VQAPPCORE_API void endProcessReport(NSObject* document);
// "setProgress:" with the percentage as a number.
VQAPPCORE_API void setProgress(NSObject* document, int percentage);
VQAPPCORE_API void setWindowTitle(NSObject* document, const PObj::CUnicodeString& title);
// The document window's title; empty when the object answers nothing.
VQAPPCORE_API PObj::CUnicodeString windowTitle(NSObject* document);

}  // namespace DocumentDelegateMessages
