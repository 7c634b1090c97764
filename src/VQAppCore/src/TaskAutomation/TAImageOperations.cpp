// The image-processing operations: one step around one library image operation each.
#include "VQAppCore/TAImageOperations.h"

#include "../Packet/PacketMessages.h"
#include "AutoTasks/ImageOperations.h"
#include "PObj/Base.h"
#include "TAOperationRun.h"
#include "Toolset/Xml/XMLDataExchange.h"
#include "VQAppCore/GlobalInstances.h"
#include "VQAppCore/ShellStatistic.h"
#include "VQAppCore/TAOperation.h"

namespace {

const PObj::CMessage MSG_SH_TA_PROCESS_IMAGES_NAME =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_IMAGES_NAME", L"Processing images...");
const PObj::CMessage MSG_SH_TA_PROCESS_IMAGES_COMMENT =
    PacketMessages::Message(L"MSG_SH_TA_PROCESS_IMAGES_COMMENT", L"Processed %0 of %1 images");

// The image operations counted in the statistics.
constexpr int StatisticsCorrectPerspective = 13;
constexpr int StatisticsCorrectResolution = 14;
constexpr int StatisticsCrop = 15;
constexpr int StatisticsSplit = 16;
constexpr int StatisticsBrightnessContrast = 17;
constexpr int StatisticsAdjustLevels = 18;

const CTAOperationRegistrar<CTACorrectResolution> correctResolutionRegistrar(TAOT_CorrectResolution);
const CTAOperationRegistrar<CTAProcessImages> processImagesRegistrar(TAOT_ProcessImages);
const CTAOperationRegistrar<CTACropPage> cropPageRegistrar(TAOT_CropPage);
const CTAOperationRegistrar<CTACorrectPerspective> correctPerspectiveRegistrar(TAOT_CorrectPerspective);
const CTAOperationRegistrar<CTASplitPage> splitPageRegistrar(TAOT_SplitPage);
const CTAOperationRegistrar<CTACorrectBrightnessContrast> brightnessContrastRegistrar(TAOT_CorrectBrightnessContrast);
const CTAOperationRegistrar<CTAAdjustLevels> adjustLevelsRegistrar(TAOT_AdjustLevels);

template <typename T>
T* libraryOf(TA::IOperation* operation)
{
    return PObj::CheckCast<T>(operation);
}

}  // namespace

bool CTAImageOperationBase::Execute(int step, CTAExecuteContext* context)
{
    if (step != 0 || !context) {
        POBJ_INTERNAL_ERROR();
        return true;
    }
    PObj::CBoolLock executing(inExecute);
    CTAOperationCallbackHelper helper(context);
    PObj::CPtr<TA::IOperation> operation =
        TAOperationRun::Create(CTAOperationFactory::GetTaClassName(GetType()).Ptr());
    PObj::CStackLock<PObj::CPtr<TA::IOperation>> running(current, operation);
    toLibrary(operation);
    TAOperationRun::RunToEnd(operation, context);
    if (!context->IsCancelled()) {
        context->CheckOperationResult(operation->GetProcessResult());
        if (GetType() == TAOT_ProcessImages && context->IsCancelled())
            return true;
        GetShellStatistic()->OnImageModify(context->GetPages(), statisticsValue());
    }
    return true;
}

bool CTAImageOperationBase::IsPageLockedForProcessing(const IBatchPage* page) const
{
    return current && current->IsPageLockedForProcessing(page);
}

void CTAImageOperationBase::GetProcessingPages(CBatchPagesArray& pages) const
{
    if (!current || !current->IsRunning()) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    current->GetProcessingPages(pages);
}

PObj::CUnicodeString CTAImageOperationBase::GetAction() const
{
    return MSG_SH_TA_PROCESS_IMAGES_NAME.Text();
}

PObj::CUnicodeString CTAImageOperationBase::GetProcessComments(const CTABatchCallbacksState& state) const
{
    return TAOperationRun::PagesComment(MSG_SH_TA_PROCESS_IMAGES_COMMENT, state.process.processed, state.process.total);
}

void CTAImageOperationBase::DoDataExchangeWithTa(TA::IOperation* operation, XERCES_CPP_NAMESPACE::DOMElement* element,
                                                 IXMLDDXObject::TMode mode)
{
    if (!operation) {
        POBJ_INTERNAL_ERROR();
        return;
    }
    if (mode == IXMLDDXObject::modeRead)
        fromLibrary(operation);
    else
        toLibrary(operation);
    if (element)
        exchangeUi(element, mode);
}

// --- resolution ---------------------------------------------------------------------------------

CTACorrectResolution::CTACorrectResolution() : CTAImageOperationWith(TAOT_CorrectResolution) {}

CTAOperation* CTACorrectResolution::Clone() const
{
    CTACorrectResolution* copy = new CTACorrectResolution();
    copy->SetSettings(settings);
    return copy;
}

void CTACorrectResolution::toLibrary(TA::IOperation* operation) const
{
    TA::CCorrectResolutionOperationSettings& target = libraryOf<TA::ICorrectResolutionOperation>(operation)->Settings();
    target.resolution = settings.resolution;
    target.runInParallel = settings.runInParallel;
}

void CTACorrectResolution::fromLibrary(TA::IOperation* operation)
{
    const TA::CCorrectResolutionOperationSettings& source =
        libraryOf<TA::ICorrectResolutionOperation>(operation)->Settings();
    settings.resolution = source.resolution;
    settings.runInParallel = source.runInParallel;
}

int CTACorrectResolution::statisticsValue() const
{
    return StatisticsCorrectResolution;
}

// --- any image operation ----------------------------------------------------------------------------

CTAProcessImages::CTAProcessImages() : CTAImageOperationWith(TAOT_ProcessImages) {}

CTAOperation* CTAProcessImages::Clone() const
{
    CTAProcessImages* copy = new CTAProcessImages();
    copy->SetSettings(settings);
    return copy;
}

void CTAProcessImages::toLibrary(TA::IOperation* operation) const
{
    TA::CProcessImageOperationSettings& target = libraryOf<TA::IProcessImageOperation>(operation)->Settings();
    target.imageOperation = settings.imageOperation;
    target.runInParallel = settings.runInParallel;
}

void CTAProcessImages::fromLibrary(TA::IOperation* operation)
{
    const TA::CProcessImageOperationSettings& source = libraryOf<TA::IProcessImageOperation>(operation)->Settings();
    settings.imageOperation = source.imageOperation;
    settings.runInParallel = source.runInParallel;
}

int CTAProcessImages::statisticsValue() const
{
    return settings.imageOperation;
}

// --- crop -------------------------------------------------------------------------------------------

CTACropPage::CTACropPage() : CTAImageOperationWith(TAOT_CropPage) {}

CTAOperation* CTACropPage::Clone() const
{
    CTACropPage* copy = new CTACropPage();
    copy->SetSettings(settings);
    return copy;
}

void CTACropPage::toLibrary(TA::IOperation* operation) const
{
    libraryOf<TA::ICropOperation>(operation)->Settings().cropRect = settings.cropRect;
}

void CTACropPage::fromLibrary(TA::IOperation* operation)
{
    settings.cropRect = libraryOf<TA::ICropOperation>(operation)->Settings().cropRect;
}

int CTACropPage::statisticsValue() const
{
    return StatisticsCrop;
}

// --- perspective ------------------------------------------------------------------------------------

CTACorrectPerspective::CTACorrectPerspective() : CTAImageOperationWith(TAOT_CorrectPerspective) {}

CTAOperation* CTACorrectPerspective::Clone() const
{
    CTACorrectPerspective* copy = new CTACorrectPerspective();
    copy->SetSettings(settings);
    return copy;
}

void CTACorrectPerspective::toLibrary(TA::IOperation* operation) const
{
    TA::CCorrectPerspectiveOperationSettings& target =
        libraryOf<TA::ICorrectPerspectiveOperation>(operation)->Settings();
    target.topLeft = settings.topLeft;
    target.topRight = settings.topRight;
    target.bottomRight = settings.bottomRight;
    target.bottomLeft = settings.bottomLeft;
    target.runInParallel = settings.runInParallel;
}

void CTACorrectPerspective::fromLibrary(TA::IOperation* operation)
{
    const TA::CCorrectPerspectiveOperationSettings& source =
        libraryOf<TA::ICorrectPerspectiveOperation>(operation)->Settings();
    settings.topLeft = source.topLeft;
    settings.topRight = source.topRight;
    settings.bottomRight = source.bottomRight;
    settings.bottomLeft = source.bottomLeft;
    settings.runInParallel = source.runInParallel;
}

int CTACorrectPerspective::statisticsValue() const
{
    return StatisticsCorrectPerspective;
}

// --- split ------------------------------------------------------------------------------------------

CTASplitPage::CTASplitPage() : CTAImageOperationWith(TAOT_SplitPage) {}

CTAOperation* CTASplitPage::Clone() const
{
    CTASplitPage* copy = new CTASplitPage();
    copy->SetSettings(settings);
    return copy;
}

void CTASplitPage::toLibrary(TA::IOperation* operation) const
{
    TA::CSplitOperationSettings& target = libraryOf<TA::ISplitOperation>(operation)->Settings();
    target.splitRects.DeleteAll();
    for (const PObj::CRect& rect : settings.splitRects)
        target.splitRects.Add(rect);
    target.autoDetectSplitRects = settings.autoDetectSplitRects;
    target.runInParallel = settings.runInParallel;
}

void CTASplitPage::fromLibrary(TA::IOperation* operation)
{
    const TA::CSplitOperationSettings& source = libraryOf<TA::ISplitOperation>(operation)->Settings();
    settings.splitRects.clear();
    for (int i = 0; i < source.splitRects.Size(); i++)
        settings.splitRects.push_back(source.splitRects[i]);
    settings.autoDetectSplitRects = source.autoDetectSplitRects;
    settings.runInParallel = source.runInParallel;
}

int CTASplitPage::statisticsValue() const
{
    return StatisticsSplit;
}

// --- brightness and contrast ------------------------------------------------------------------------

CTACorrectBrightnessContrast::CTACorrectBrightnessContrast() : CTAImageOperationWith(TAOT_CorrectBrightnessContrast) {}

CTAOperation* CTACorrectBrightnessContrast::Clone() const
{
    CTACorrectBrightnessContrast* copy = new CTACorrectBrightnessContrast();
    copy->SetSettings(settings);
    return copy;
}

void CTACorrectBrightnessContrast::toLibrary(TA::IOperation* operation) const
{
    TA::CCorrectBrightnessContrastOperationSettings& target =
        libraryOf<TA::ICorrectBrightnessContrastOperation>(operation)->Settings();
    target.brightness = settings.brightness;
    target.contrast = settings.contrast;
    target.runInParallel = settings.runInParallel;
}

void CTACorrectBrightnessContrast::fromLibrary(TA::IOperation* operation)
{
    const TA::CCorrectBrightnessContrastOperationSettings& source =
        libraryOf<TA::ICorrectBrightnessContrastOperation>(operation)->Settings();
    settings.brightness = source.brightness;
    settings.contrast = source.contrast;
    settings.runInParallel = source.runInParallel;
}

void CTACorrectBrightnessContrast::exchangeUi(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"Brightness", settings.brightness);
    XMLDDX_Attribute(ddx, L"Contrast", settings.contrast);
    XMLDDX_Attribute(ddx, L"RunInParallel", settings.runInParallel);
}

int CTACorrectBrightnessContrast::statisticsValue() const
{
    return StatisticsBrightnessContrast;
}

// --- levels -----------------------------------------------------------------------------------------

CTAAdjustLevels::CTAAdjustLevels() : CTAImageOperationWith(TAOT_AdjustLevels) {}

CTAOperation* CTAAdjustLevels::Clone() const
{
    CTAAdjustLevels* copy = new CTAAdjustLevels();
    copy->SetSettings(settings);
    return copy;
}

void CTAAdjustLevels::toLibrary(TA::IOperation* operation) const
{
    TA::CAdjustLevelsOperationSettings& target = libraryOf<TA::IAdjustLevelsOperation>(operation)->Settings();
    target.levels.InputBlack = settings.inputBlackPoint;
    target.levels.InputWhite = settings.inputWhitePoint;
    target.levels.Gamma = settings.mediumPoint;
    target.levels.OutputBlack = settings.outputBlackPoint;
    target.levels.OutputWhite = settings.outputWhitePoint;
    target.runInParallel = settings.runInParallel;
}

void CTAAdjustLevels::fromLibrary(TA::IOperation* operation)
{
    const TA::CAdjustLevelsOperationSettings& source = libraryOf<TA::IAdjustLevelsOperation>(operation)->Settings();
    settings.inputBlackPoint = source.levels.InputBlack;
    settings.inputWhitePoint = source.levels.InputWhite;
    settings.mediumPoint = source.levels.Gamma;
    settings.outputBlackPoint = source.levels.OutputBlack;
    settings.outputWhitePoint = source.levels.OutputWhite;
    settings.runInParallel = source.runInParallel;
}

void CTAAdjustLevels::exchangeUi(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"InputBlackPoint", settings.inputBlackPoint);
    XMLDDX_Attribute(ddx, L"InputWhitePoint", settings.inputWhitePoint);
    XMLDDX_Attribute(ddx, L"MediumPoint", settings.mediumPoint);
    XMLDDX_Attribute(ddx, L"OutputBlackPoint", settings.outputBlackPoint);
    XMLDDX_Attribute(ddx, L"OutputWhitePoint", settings.outputWhitePoint);
    XMLDDX_Attribute(ddx, L"RunInParallel", settings.runInParallel);
}

int CTAAdjustLevels::statisticsValue() const
{
    return StatisticsAdjustLevels;
}
