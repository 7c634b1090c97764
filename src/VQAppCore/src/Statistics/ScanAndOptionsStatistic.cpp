// The scan record and the record of the options in force.
#include "PObj/Core.h"
#include "PObj/Ptr.h"
#include "VQAppCore/DebugOptions.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/UsageStatistics.h"

namespace {

const wchar_t* const scanNames[CScanStatistic::CounterCount] = {
    L"nativeScan", L"pelmScan", L"nativeScannedImages", L"pelmScannedImages",
    L"splits",     L"photos",   L"orientationChangedEvents",
};

const wchar_t* const optionNames[CRegistryOptionsStatistic::CounterCount] = {
    L"invertColors",     L"convertToBw",        L"findTablesWithForcedSeparator", L"oneLineInCell",
    L"replaceUncertainWordsWithImage", L"bwInImageWindow", L"bwInZoomWindow", L"switchOffScrollbarsInZoom",
    L"dontSeekForBarCodes", L"dontExportLinks", L"lightHyperLink",
};

// Reads or writes a record of 32-bit counters after its version. A damaged record keeps what it
// has read; a stored version 0 leaves the counters at zero; a newer version fails the archive's
// version check and is passed on.
void serializeCounters(PObj::CArchive& archive, int currentVersion, int32_t* counters, int count)
{
    const int version = archive.SerializeVersion(currentVersion);
    if (version < 1)
        return;
    try {
        for (int i = 0; i < count; i++) {
            int value = counters[i];
            archive.Serialize(value);
            counters[i] = value;
        }
    } catch (PObj::CException* e) {
        if (archive.IsStoring())
            throw;
        e->Delete();
    }
}

void writeCounters(CStatisticXMLWriter& writer, const wchar_t* element, const wchar_t* const* names,
                   const int32_t* counters, int count)
{
    writer.OpenTag(element);
    for (int i = 0; i < count; i++)
        writer.WriteCounter(names[i], counters[i]);
    writer.CloseTag();
}

// Whether the engine's debug attribute set holds every bit of the mask.
bool hasEngineDebugAttribute(uint32_t mask)
{
    PObj::CPtr<PObj::IObject> support = PObj::DoCreateObject(L"Engine.DebugEngineSupportClass");
    const IBinaryAttributes* attributes = dynamic_cast<const IBinaryAttributes*>(support.Ptr());
    if (attributes == nullptr) {
        POBJ_INTERNAL_ERROR();
        return false;
    }
    return attributes->HasAttribute(mask);
}

}  // namespace

// --- scans --------------------------------------------------------------------------------------

void CScanStatistic::OnScan(bool native, const CBatchPagesArray& pages, int splits, int photos,
                            int orientationChanges)
{
    if (pages.Size() == 0)
        return;
    Counters[4] += splits;
    Counters[5] += photos;
    Counters[6] += orientationChanges;
    Counters[native ? 0 : 1] += 1;
    Counters[native ? 2 : 3] += pages.Size() - splits;
}

void CScanStatistic::ResetData()
{
    for (int32_t& counter : Counters)
        counter = 0;
}

void CScanStatistic::MergeStatistic(const CScanStatistic& other)
{
    for (int i = 0; i < CounterCount; i++)
        Counters[i] += other.Counters[i];
}

void CScanStatistic::GenerateXML(CStatisticXMLWriter& writer) const
{
    writeCounters(writer, L"scan", scanNames, Counters, CounterCount);
}

void CScanStatistic::Serialize(PObj::CArchive& archive)
{
    serializeCounters(archive, CurrentVersion, Counters, CounterCount);
}

// --- options in force ---------------------------------------------------------------------------

void CRegistryOptionsStatistic::OnScanAndOpen(const IImagePreprocessOptions* options)
{
    if (options == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (options->HasAttribute(0x4))
        Counters[RO_InvertColors]++;
    if (options->HasAnyAttribute(0x82))
        Counters[RO_ConvertToBw]++;
}

void CRegistryOptionsStatistic::OnRead(const IOCROptions* options)
{
    if (options == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (options->HasAttribute(0x80))
        Counters[RO_FindTablesWithForcedSeparator]++;
    if (options->HasAttribute(0x40))
        Counters[RO_OneLineInCell]++;
    if (!options->HasAttribute(0x1))
        Counters[RO_DontSeekForBarCodes]++;
}

void CRegistryOptionsStatistic::OnExport(int format, const IExportOptions* options)
{
    if (options == nullptr) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (format == Engine::BEF_PDF && options->PDFExportOptions()->HasAttribute(0x1))
        Counters[RO_ReplaceUncertainWordsWithImage]++;
    switch (format) {
    case Engine::BEF_RTF:
    case Engine::BEF_DOC:
    case Engine::BEF_DOCX:
    case Engine::BEF_PDF:
    case Engine::BEF_PDFA:
    case Engine::BEF_ODT:
        if (hasEngineDebugAttribute(Engine::DEA_DontExportLinks))
            Counters[RO_DontExportLinks]++;
        break;
    default:
        break;
    }
    bool highlighted = false;
    switch (format) {
    case Engine::BEF_RTF:
    case Engine::BEF_DOC:
    case Engine::BEF_DOCX:
    case Engine::BEF_ODT:
        highlighted = options->RTFExportOptions()->HasAttribute(0x80000);
        break;
    case Engine::BEF_PDF:
        highlighted = options->PDFExportOptions()->HasAttribute(0x400);
        break;
    case Engine::BEF_PDFA:
        highlighted = options->PDFAExportOptions()->HasAttribute(0x400);
        break;
    default:
        break;
    }
    if (highlighted)
        Counters[RO_LightHyperLink]++;
}

void CRegistryOptionsStatistic::OnExportToDestination(int destination, const IExportOptions* options)
{
    OnExport(destination == 0 ? Engine::BEF_RTF : CShellStatistic::FormatFromDestination(destination), options);
}

void CRegistryOptionsStatistic::OnStartShowMainWindow()
{
    if (CPelmDebugSupport::HasShellUIDebugAttribute(0x1000))
        Counters[RO_BwInImageWindow]++;
    if (CPelmDebugSupport::HasShellUIDebugAttribute(0x800))
        Counters[RO_BwInZoomWindow]++;
    if (CPelmDebugSupport::HasShellUIDebugAttribute(0x2000))
        Counters[RO_SwitchOffScrollbarsInZoom]++;
}

void CRegistryOptionsStatistic::ResetData()
{
    for (int32_t& counter : Counters)
        counter = 0;
}

void CRegistryOptionsStatistic::MergeStatistic(const CRegistryOptionsStatistic& other)
{
    for (int i = 0; i < CounterCount; i++)
        Counters[i] += other.Counters[i];
}

void CRegistryOptionsStatistic::GenerateXML(CStatisticXMLWriter& writer) const
{
    writeCounters(writer, L"registryOptions", optionNames, Counters, CounterCount);
}

void CRegistryOptionsStatistic::Serialize(PObj::CArchive& archive)
{
    serializeCounters(archive, CurrentVersion, Counters, CounterCount);
}
