// The image operations: their settings in XML, the image operation each runs and the filler each
// hands the engine.
#include "AutoTasks/ImageOperations.h"

#include "../Tools/OperationTools.h"
#include "AutoTasks/SerializeTools.h"
#include "PObj/Object.h"

namespace TA {

namespace {

// Turns the settings of each image operation into an engine operation on the context's pages. When
// step 0 starts a run, the batch operation base calls CheckPagesBeforeProcess and then
// CreateBatchOperation, which joins the two parts a concrete class supplies: the operation code
// from GetOperation and the filler from CreateParamsFiller. The filler carries the settings and
// the page callback to the engine. DoDataExchage stores or loads those settings, so it has to run
// before the start when they come from a scenario's XML.
const PObj::CError ERR_TA_PROCESS_IMAGE_NO_PAGES =
    OperationTools::RegisteredError(L"ERR_TA_PROCESS_IMAGE_NO_PAGES", L"No pages to process.");

// Each name is repeated in the matching constructor below. The resolution operation has a prefix
// of its own, and its constructor uses the same one.
PObj::CClassRegistrar<CProcessImageOperation> processImageRegistrar(L"AutoTasks.ProcessImageOperation");
PObj::CClassRegistrar<CAdjustLevelsOperation> adjustLevelsRegistrar(L"AutoTasks.AdjustLevelsOperation");
PObj::CClassRegistrar<CCorrectBrightnessContrastOperation> brightnessRegistrar(
    L"AutoTasks.CorrectBrightnessContrastOperation");
PObj::CClassRegistrar<CCorrectPerspectiveOperation> perspectiveRegistrar(L"AutoTasks.CorrectPerspectiveOperation");
PObj::CClassRegistrar<CCorrectResolutionOperation> resolutionRegistrar(L"PelmIU.TA.CorrectResolutionOperation");
PObj::CClassRegistrar<CCropOperation> cropRegistrar(L"AutoTasks.CropOperation");
PObj::CClassRegistrar<CSplitOperation> splitRegistrar(L"AutoTasks.SplitOperation");
PObj::CClassRegistrar<CRotatePagesOperation> rotatePagesRegistrar(L"AutoTasks.RotatePagesOperation");

// One split rectangle: the attribute "rect".
struct CSplitRectSerializer {
    // The direction depends on mode: reading fills rect from the attribute, writing stores it.
    // That is why rect is a non-const reference.
    static void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, PObj::CRect& rect, IXMLDDXObject::TMode mode)
    {
        CXMLDataExchange ddx(element, mode);
        XMLDDX_Attribute(ddx, L"rect", rect);
    }
};

}  // namespace

// Runs before anything is created in the engine, so an empty page list ends the start with this
// error.
void CProcessImageOperationImplBase::CheckPagesBeforeProcess(IExecuteContext* context) const
{
    PObj::check(context->GetPages().Size() >= 1, ERR_TA_PROCESS_IMAGE_NO_PAGES);
}

// The filler may be empty, as it is for the process-image operation; the engine then gets a null
// pointer and only the operation code.
PObj::CPtr<IBatchOperation> CProcessImageOperationImplBase::CreateBatchOperation(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = CreateParamsFiller(context);
    return context->GetBatch()->GetProcessor()->CreateImageOperation(GetOperation(), filler.Ptr());
}

// Common part of the fillers: an object created by its registered name and given the page callback
// of this run's context. It holds no settings yet, so each CreateParamsFiller that uses it adds
// its own. Since the callback belongs to one context, every run gets a new filler.
PObj::CPtr<IProcessImageParamsFiller> CProcessImageOperationImplBase::NewFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler =
        OperationTools::CreateAs<IProcessImageParamsFiller>(L"PelmUI.TA.ProcessImageParamsFiller");
    filler->SetProcessingCallback(context->PagesProcessingCallback());
    return filler;
}

// Process image: the operation named by the setting, without a filler.
CProcessImageOperationImpl::CProcessImageOperationImpl() : CProcessImageOperationImplBase(L"AutoTasks.ProcessImageOperation")
{
}

void CProcessImageOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    // Values 7 and 20 share the name "straightenTextLines", so the stored name alone cannot tell
    // them apart when it is read back.
    XMLDDX_Attribute(ddx, L"imageOperation", settings.imageOperation, ImageOperationToStringTable);
    XMLDDX_Attribute(ddx, L"runInParallel", settings.runInParallel);
}

// The only operation here whose code comes from its settings; the other classes return a fixed
// one.
Engine::TImageOperation CProcessImageOperationImpl::GetOperation() const
{
    return settings.imageOperation;
}

// No parameters go with the operation, so the pointer stays empty and NewFiller is not used; the
// context's page callback is therefore not set on any filler.
PObj::CPtr<IProcessImageParamsFiller> CProcessImageOperationImpl::CreateParamsFiller(IExecuteContext*)
{
    return PObj::CPtr<IProcessImageParamsFiller>();
}

// Adjust levels.
CAdjustLevelsOperationImpl::CAdjustLevelsOperationImpl() : CProcessImageOperationImplBase(L"AutoTasks.AdjustLevelsOperation")
{
}

// The five level values lie flat on the element beside runInParallel, without a child of their
// own. The attribute "mediumPoint" holds the field Gamma.
void CAdjustLevelsOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"inputBlackPoint", settings.levels.InputBlack);
    XMLDDX_Attribute(ddx, L"inputWhitePoint", settings.levels.InputWhite);
    XMLDDX_Attribute(ddx, L"mediumPoint", settings.levels.Gamma);
    XMLDDX_Attribute(ddx, L"outputBlackPoint", settings.levels.OutputBlack);
    XMLDDX_Attribute(ddx, L"outputWhitePoint", settings.levels.OutputWhite);
    XMLDDX_Attribute(ddx, L"runInParallel", settings.runInParallel);
}

Engine::TImageOperation CAdjustLevelsOperationImpl::GetOperation() const
{
    return Engine::IO_AdjustLevels;
}

// Called while step 0 builds the engine operation, so the levels must be in place by then.
PObj::CPtr<IProcessImageParamsFiller> CAdjustLevelsOperationImpl::CreateParamsFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = NewFiller(context);
    filler->SetSettings(settings);
    return filler;
}

// Brightness and contrast.
CCorrectBrightnessContrastOperationImpl::CCorrectBrightnessContrastOperationImpl()
    : CProcessImageOperationImplBase(L"AutoTasks.CorrectBrightnessContrastOperation")
{
}

// Both directions pass through these same lines, so a setting added here is stored and loaded
// alike; one left out is lost when a scenario is saved.
void CCorrectBrightnessContrastOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element,
                                                            IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"brightness", settings.brightness);
    XMLDDX_Attribute(ddx, L"contrast", settings.contrast);
    XMLDDX_Attribute(ddx, L"runInParallel", settings.runInParallel);
}

Engine::TImageOperation CCorrectBrightnessContrastOperationImpl::GetOperation() const
{
    return Engine::IO_CorrectBrightnessContrast;
}

PObj::CPtr<IProcessImageParamsFiller> CCorrectBrightnessContrastOperationImpl::CreateParamsFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = NewFiller(context);
    // SetSettings is overloaded: the type of settings decides which parameters the filler takes,
    // here brightness and contrast.
    filler->SetSettings(settings);
    return filler;
}

// Perspective.
CCorrectPerspectiveOperationImpl::CCorrectPerspectiveOperationImpl()
    : CProcessImageOperationImplBase(L"AutoTasks.CorrectPerspectiveOperation")
{
}

// Each corner is an attribute of its own, stored under its position, so the order of the lines
// does not decide which corner is which.
void CCorrectPerspectiveOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"topLeft", settings.topLeft);
    XMLDDX_Attribute(ddx, L"topRight", settings.topRight);
    XMLDDX_Attribute(ddx, L"bottomRight", settings.bottomRight);
    XMLDDX_Attribute(ddx, L"bottomLeft", settings.bottomLeft);
    XMLDDX_Attribute(ddx, L"runInParallel", settings.runInParallel);
}

Engine::TImageOperation CCorrectPerspectiveOperationImpl::GetOperation() const
{
    return Engine::IO_CorrectPerspective;
}

// The four corners reach the engine as one settings object, for all pages of the run.
PObj::CPtr<IProcessImageParamsFiller> CCorrectPerspectiveOperationImpl::CreateParamsFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = NewFiller(context);
    filler->SetSettings(settings);
    return filler;
}

// Resolution.
CCorrectResolutionOperationImpl::CCorrectResolutionOperationImpl()
    : CProcessImageOperationImplBase(L"PelmIU.TA.CorrectResolutionOperation")
{
}

// The single resolution value applies to the whole run; nothing is stored per page.
void CCorrectResolutionOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"resolution", settings.resolution);
    XMLDDX_Attribute(ddx, L"runInParallel", settings.runInParallel);
}

Engine::TImageOperation CCorrectResolutionOperationImpl::GetOperation() const
{
    return Engine::IO_CorrectResolution;
}

PObj::CPtr<IProcessImageParamsFiller> CCorrectResolutionOperationImpl::CreateParamsFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = NewFiller(context);
    filler->SetSettings(settings);
    return filler;
}

// Crop: runInParallel is not stored.
CCropOperationImpl::CCropOperationImpl() : CProcessImageOperationImplBase(L"AutoTasks.CropOperation") {}

// After reading, runInParallel keeps the value it had before, since no attribute sets it.
void CCropOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"cropRect", settings.cropRect);
}

Engine::TImageOperation CCropOperationImpl::GetOperation() const
{
    return Engine::IO_Crop;
}

// One crop rectangle goes into the filler, so every page of the run is given the same one.
PObj::CPtr<IProcessImageParamsFiller> CCropOperationImpl::CreateParamsFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = NewFiller(context);
    filler->SetSettings(settings);
    return filler;
}

// Split: the flags as attributes, the rectangles as "splitRects"/"splitRect" children.
CSplitOperationImpl::CSplitOperationImpl() : CProcessImageOperationImplBase(L"AutoTasks.SplitOperation") {}

// The flags go through the usual two-way calls, but the list needs separate branches. Reading also
// takes the list out of the element: with two "splitRect" children, splitRects ends with two
// rectangles and the "splitRects" child is gone. A second read of the same element finds no list
// and leaves the rectangles alone.
void CSplitOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"autoDetectSplitRects", settings.autoDetectSplitRects);
    XMLDDX_Attribute(ddx, L"runInParallel", settings.runInParallel);
    if (ddx.IsWriting()) {
        // Written even for an empty list. Reading can then tell an empty list, which clears the
        // rectangles, from a missing one, which keeps them.
        XML::CXmlElement rects = XML::CXmlElement(element).AppendChild(L"splitRects");
        for (int i = 0; i < settings.splitRects.Size(); i++) {
            XML::CXmlElement item = rects.AppendChild(L"splitRect");
            CSplitRectSerializer::DoDataExchage(item.GetInterfacePtr(), settings.splitRects[i], mode);
        }
        return;
    }
    XML::CXmlElement rects = ddx.GetNextElement(L"splitRects");
    if (rects.IsNull())
        return;
    // The stored list replaces the present one; without this, reading into used settings would add
    // to the old rectangles.
    settings.splitRects.DeleteAll();
    // A second exchange, set on the list element, so that the loop walks its children and not
    // those of the operation.
    CXMLDataExchange items(rects.GetInterfacePtr(), mode);
    for (XML::CXmlElement item = items.GetNextElement(L"splitRect"); !item.IsNull();
         item = items.GetNextElement(L"splitRect")) {
        // A new rectangle for each child, so that nothing carries over from the one before.
        PObj::CRect rect;
        CSplitRectSerializer::DoDataExchage(item.GetInterfacePtr(), rect, mode);
        settings.splitRects.Add(rect);
        // Detached only after its attribute has been read.
        item.DetachFromParent();
    }
    rects.DetachFromParent();
}

Engine::TImageOperation CSplitOperationImpl::GetOperation() const
{
    return Engine::IO_Split;
}

PObj::CPtr<IProcessImageParamsFiller> CSplitOperationImpl::CreateParamsFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = NewFiller(context);
    filler->SetSettings(settings);
    return filler;
}

// Rotate pages: only runInParallel is stored.
CRotatePagesOperationImpl::CRotatePagesOperationImpl() : CProcessImageOperationImplBase(L"AutoTasks.RotatePagesOperation")
{
}

// The pages and their orientations are not part of the XML form, so reading leaves both as they
// were and they have to be set by other means before a run.
void CRotatePagesOperationImpl::DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode)
{
    CXMLDataExchange ddx(element, mode);
    XMLDDX_Attribute(ddx, L"runInParallel", settings.runInParallel);
}

Engine::TImageOperation CRotatePagesOperationImpl::GetOperation() const
{
    return Engine::IO_Rotate;
}

PObj::CPtr<IProcessImageParamsFiller> CRotatePagesOperationImpl::CreateParamsFiller(IExecuteContext* context)
{
    PObj::CPtr<IProcessImageParamsFiller> filler = NewFiller(context);
    // Unlike the other fillers, this one gets two separate lists, the pages and their
    // orientations, instead of the settings object.
    filler->SetSettings(settings.pages, settings.orientations);
    return filler;
}

}  // namespace TA
