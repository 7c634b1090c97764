// The version texts and the offer of this edition.
#include "VQAppCore/ProgramVersion.h"

#include <set>

#include "Toolset/TextFiles/TextFiles.h"

namespace ProgramVersion {

PObj::CUnicodeString VersionNumberString()
{
    return SharedToolset::VersionNumberString();
}

PObj::CUnicodeString FullVersionNumberString()
{
    return PObj::CUnicodeString(L"12.0.100.501");
}

bool IsDropwatchAvailable()
{
    return false;
}

bool IsCompanionAvailable()
{
    return IsDropwatchAvailable();
}

const PObj::CBitSet<26>& GetSupportedExportFormats()
{
    static const PObj::CBitSet<26> formats = [] {
        PObj::CBitSet<26> all;
        all.Set(0, 26);
        return all;
    }();
    return formats;
}

bool IsCommandProhibited(int commandId)
{
    // The prohibited commands of this edition: none.
    static const std::set<int> prohibited;
    return prohibited.count(commandId) != 0;
}

}  // namespace ProgramVersion
