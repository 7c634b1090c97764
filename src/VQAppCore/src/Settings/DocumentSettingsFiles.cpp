// The document settings kept with a document folder.
#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSPropertyList.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/FileSystem.h"
#include "PObj/Strings.h"
#include "VQAppCore/DocumentGlobalSettingsWrapper.h"

bool VQDocumentGlobalSettingsWrapper::SaveOptions(const PObj::CUnicodeString& folder)
{
    NSRef<NSDictionary> options = NSUserDefaults::standardUserDefaults()->dictionaryForKey(
        NSString::stringWithUTF8String("packetOptions").get());
    if (!options)
        options = NSDictionary::dictionary();
    const PObj::CUnicodeString path = PObj::FileSystem::Merge(folder, L"packetOptions.plist");
    const PObj::CString utf8 = PObj::WideToUtf8(path.Ptr(), path.Length());
    return NSPropertyListWriteFile(options.get(), NSString::stringWithUTF8String(utf8.Ptr()).get(), 0600);
}
