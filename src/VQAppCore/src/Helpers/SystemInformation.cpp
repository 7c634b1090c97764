// System and machine information of the system helpers, and the documents-processing mode.
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Cocoa/NSLocale.h"
#include "PObj/ShellPortCalls.h"
#include "PObj/Base.h"
#include "PObj/TempFile.h"
#include "Toolset/Locale/LanguageCodes.h"
#include "VQAppCore/SystemHelpers.h"
#include "Wemu/Internet.h"
#include "Wemu/MessageLoop.h"

// Reports on the system, the machine and the user's languages, and holds the documents-processing
// mode. The version is parsed from the kernel release that uname gives: 5.15.0-91 yields 5, 15 and
// 0, and parts that do not parse keep the initial values of CVersion. The mode is switched on by
// tryActivateMode when its delegate agrees, and canProcess asks for that on demand.
VQSystemHelpers::CVersion VQSystemHelpers::systemVersion()
{
    CVersion version;
    utsname names {};
    if (uname(&names) == 0)
        std::sscanf(names.release, "%d.%d.%d", &version.major, &version.minor, &version.patch);
    return version;
}

bool VQSystemHelpers::isVersion107OrLater(const CVersion& version)
{
    // 10.7 and 10.15 pass by the minor number and 11.0 by the major number alone; 10.6 fails.
    return version.major > 10 || (version.major == 10 && version.minor >= 7);
}

NSRef<NSString> VQSystemHelpers::osVersion() const
{
    const CVersion version = systemVersion();
    return NSStr(std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch));
}

NSRef<NSString> VQSystemHelpers::machineModel() const
{
    // This file exists on Linux machines whose firmware gives a product name. Where it is missing,
    // unreadable or starts with an empty line, the result is null.
    std::ifstream file("/sys/devices/virtual/dmi/id/product_name");
    std::string model;
    if (!file || !std::getline(file, model) || model.empty())
        return nullptr;
    return NSStr(model);
}

NSRef<NSString> VQSystemHelpers::cpuType() const
{
    utsname names {};
    if (uname(&names) != 0 || names.machine[0] == 0)
        return nullptr;
    return NSStr(names.machine);
}

NSUInteger VQSystemHelpers::cpuCoreCount() const
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, so callers can count on at least 1.
    return count > 0 ? static_cast<NSUInteger>(count) : 1;
}

CVQDocumentsProcessing& CVQDocumentsProcessing::instance()
{
    static CVQDocumentsProcessing processing;
    return processing;
}

bool CVQDocumentsProcessing::tryActivateMode()
{
    // The order matters: the delegate is first asked whether it answers the question, and then the
    // question itself.
    if (processingDelegate && processingDelegate->answersShouldActivate() &&
        processingDelegate->shouldActivateDocumentsProcessing()) {
        // Set before the delegate is told, so a delegate that looks at the mode from its callback
        // finds it on. A later refusal does not turn it off here.
        active = true;
        processingDelegate->didActivateDocumentsProcessing();
    }
    return active;
}

bool CVQDocumentsProcessing::canProcess()
{
    // Once the mode is on the delegate is not asked again; until then each call asks anew.
    if (!active)
        tryActivateMode();
    return active;
}

NSModalSession VQSystemHelpers::beginModalSessionForWindow(NSWindow* window, NSWindow* parent)
{
    return CModalState::CreateModalState(window, parent);
}

void VQSystemHelpers::endModalSession(NSModalSession session)
{
    CModalState::RemoveModalState(session);
}

// Outside a sandbox the macOS form puts "/private" before the folder (its /tmp and /var lead
// there); here the folder is the real path already.
NSRef<NSString> VQSystemHelpers::getTempDir() const
{
    return NSString::stringWithUnicodeString(PObj::TempFile::GetTemporaryDir());
}

NSRef<NSString> VQSystemHelpers::getAppSupportDir() const
{
    return NSString::stringWithUnicodeString(PObj::FileSystem::GetAplictionSupportDir());
}

NSInteger VQSystemHelpers::languageCode() const
{
    PObj::CArray<uint16_t> languages;
    GetSystemLanguages(languages);
    if (languages.IsEmpty()) {
        POBJ_INTERNAL_ERROR();
        return 0;
    }
    return languages[0];
}

NSRef<NSString> VQSystemHelpers::languageISO() const
{
    NSRef<NSArray> languages = NSLocale::preferredLanguages();
    if (!languages || languages->count() == 0)
        return nullptr;
    // The array is released when this function returns, so the string needs a reference of its
    // own.
    return NSRef<NSString>::retain(static_cast<NSString*>(languages->objectAtIndex(0)));
}

bool VQSystemHelpers::isInternetReachable() const
{
    return InternetGetConnectedState(nullptr, 0) != FALSE;
}
