// The stored names of the application operations' enumerated settings.
#include "VQAppCore/TAConversionTables.h"

namespace TAConversionTables {

// The closing row is told apart by its null name, not by its value, because 0 is also a real value
// in the tables below.
const PObj::CEnumItem TAUseOptionsModeTable[] = {
    {UOM_UseCurrentOptions, L"useCurrentOptions"},
    {UOM_LoadOptions, L"loadOptions"},
    {0, nullptr},
};

const PObj::CEnumItem TAUseBatchSettingsModeTable[] = {
    {3, L"loadOptions"}, {2, L"showDialog"}, {0, L"useCurrent"}, {1, L"useExisting"}, {4, L"closeCurrent"}, {0, nullptr},
};

const PObj::CEnumItem TAOpenImagesSettingsModeTable[] = {
    {0, L"showDialog"},
    {1, L"execute"},
    {0, nullptr},
};

// CTAExport::DoDataExchangeWithTa reads and writes its "mode" attribute through these names, so a
// renamed entry changes what stored scenarios mean.
const PObj::CEnumItem TAExportSettingsModeTable[] = {
    {0, L"showDialog"},
    {1, L"execute"},
    {0, nullptr},
};

}  // namespace TAConversionTables
