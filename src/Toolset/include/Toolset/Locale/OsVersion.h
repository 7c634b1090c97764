// The Windows-style version record of the system and its description.
#pragma once

#include "PObj/PortSystem.h"
#include "PObj/Strings.h"

namespace OsVersion {

// The size field of a complete version record.
constexpr DWORD VersionRecordSize = 532;
static_assert(sizeof(OSVERSIONINFOW) == VersionRecordSize, "the version record is 532 bytes");

// Fills the record from the port layer (GetVersionExW); false when that fails twice.
bool GetVersion(OSVERSIONINFOW& record);
// "<name> (<platform>, <major>, <minor>), Build <build>, SP <service pack>", and for a complete
// record ", SPMajor=0, SP=0, SuiteMask=0, wProductType=0".
PObj::CUnicodeString GetDescriprion(const OSVERSIONINFOW& record);

}  // namespace OsVersion
