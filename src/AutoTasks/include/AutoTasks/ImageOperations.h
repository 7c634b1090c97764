// Operations that change page images through the engine, one image operation each, and the
// parameter filler the engine asks page by page for that page's parameters (split and crop
// rectangles, resolution, perspective corners, brightness and contrast, levels, orientation).
//
// Crop and split rectangles are in thousandths of an inch and become image pixels as
// value * resolution / 1000; perspective corners are image pixels.
#pragma once

#include "AutoTasks/OperationBridge.h"
#include "AutoTasks/OperationImplBase.h"
#include "PObj/Array.h"
#include "PObj/Geometry.h"

namespace TA {

struct CProcessImageOperationSettings {
    Engine::TImageOperation imageOperation = Engine::IO_RotateClockwise;
    bool runInParallel = false;
};

struct CAdjustLevelsOperationSettings {
    CAdjustLevelsParams levels;
    bool runInParallel = false;
};

struct CCorrectBrightnessContrastOperationSettings {
    int brightness = 0;
    int contrast = 0;
    bool runInParallel = false;
};

struct CCorrectPerspectiveOperationSettings {
    PObj::CPoint topLeft{0, 0}, topRight{0, 0}, bottomRight{0, 0}, bottomLeft{0, 0};
    bool runInParallel = false;
};

struct CCorrectResolutionOperationSettings {
    int resolution = 0;
    bool runInParallel = false;
};

struct CCropOperationSettings {
    PObj::CRect cropRect{0, 0, 0, 0};
    // Not stored.
    bool runInParallel = false;
};

struct AUTOTASKS_API CSplitOperationSettings {
    CSplitOperationSettings() {}
    CSplitOperationSettings(const CSplitOperationSettings& other) { *this = other; }
    CSplitOperationSettings& operator=(const CSplitOperationSettings& other)
    {
        other.splitRects.CopyTo(splitRects);
        autoDetectSplitRects = other.autoDetectSplitRects;
        runInParallel = other.runInParallel;
        return *this;
    }

    PObj::CArray<PObj::CRect> splitRects;
    bool autoDetectSplitRects = true;
    bool runInParallel = false;
};

// Pages and their orientations are not stored.
struct AUTOTASKS_API CRotatePagesOperationSettings {
    CRotatePagesOperationSettings() {}
    CRotatePagesOperationSettings(const CRotatePagesOperationSettings& other) { *this = other; }
    CRotatePagesOperationSettings& operator=(const CRotatePagesOperationSettings& other)
    {
        other.pages.CopyTo(pages);
        other.orientations.CopyTo(orientations);
        runInParallel = other.runInParallel;
        return *this;
    }

    PObj::CArray<PObj::CPtr<const IBatchPage>> pages;
    PObj::CArray<TOrientationCorrection> orientations;
    bool runInParallel = false;
};

class AUTOTASKS_API IProcessImageParamsFiller : public IImageOperationParamsFiller {
public:
    virtual void SetProcessingCallback(IPagesProcessingCallback* callback) = 0;
    virtual void SetSettings(const CSplitOperationSettings& settings) = 0;
    virtual void SetSettings(const CCropOperationSettings& settings) = 0;
    virtual void SetSettings(const CCorrectResolutionOperationSettings& settings) = 0;
    virtual void SetSettings(const CCorrectPerspectiveOperationSettings& settings) = 0;
    virtual void SetSettings(const CCorrectBrightnessContrastOperationSettings& settings) = 0;
    virtual void SetSettings(const CAdjustLevelsOperationSettings& settings) = 0;
    // The counts must be equal.
    virtual void SetSettings(const PObj::CArray<PObj::CPtr<const IBatchPage>>& pages,
                             const PObj::CArray<TOrientationCorrection>& orientations) = 0;
};

// "PelmUI.TA.ProcessImageParamsFiller". Lengths of crop and split rectangles are converted in 64
// bits and held to the 32-bit range before they are clipped to the image, so that values of any
// size from a scenario file clip instead of wrapping.
class AUTOTASKS_API CProcessImageParamsFiller : public IProcessImageParamsFiller {
public:
    bool FillSplitRects(IBatchPage* page, PObj::CArray<PObj::CRect>& rects, bool& flag) override;
    bool FillCropRect(IBatchPage* page, PObj::CRect& rect) override;
    bool FillResolution(IBatchPage* page, int& resolution) override;
    bool FillPerspectivePoints(IBatchPage* page, PObj::CPoint& topLeft, PObj::CPoint& topRight,
                               PObj::CPoint& bottomRight, PObj::CPoint& bottomLeft) override;
    bool FillBrightnessContrastParams(IBatchPage* page, int& brightness, int& contrast) override;
    bool FillAdjustLevelsParams(IBatchPage* page, CAdjustLevelsParams& params) override;
    bool FillRotateParams(IBatchPage* page, TOrientationCorrection& rotation) override;

    void SetProcessingCallback(IPagesProcessingCallback* callback) override { this->callback = callback; }
    void SetSettings(const CSplitOperationSettings& settings) override { split = settings; }
    void SetSettings(const CCropOperationSettings& settings) override { crop = settings; }
    void SetSettings(const CCorrectResolutionOperationSettings& settings) override { resolution = settings; }
    void SetSettings(const CCorrectPerspectiveOperationSettings& settings) override { perspective = settings; }
    void SetSettings(const CCorrectBrightnessContrastOperationSettings& settings) override { brightness = settings; }
    void SetSettings(const CAdjustLevelsOperationSettings& settings) override { levels = settings; }
    void SetSettings(const PObj::CArray<PObj::CPtr<const IBatchPage>>& pages,
                     const PObj::CArray<TOrientationCorrection>& orientations) override;

    // A length in thousandths of an inch in pixels, truncated toward zero and held to 32 bits.
    static int ToPixels(int thousandths, int resolution);

private:
    void notifyMessage(IBatchPage* page, const PObj::CUnicodeString& text);

    PObj::CPtr<IPagesProcessingCallback> callback;
    CSplitOperationSettings split;
    CCropOperationSettings crop;
    CCorrectResolutionOperationSettings resolution;
    CCorrectPerspectiveOperationSettings perspective;
    CCorrectBrightnessContrastOperationSettings brightness;
    CAdjustLevelsOperationSettings levels;
    PObj::CArray<PObj::CPtr<const IBatchPage>> rotatePages;
    PObj::CArray<TOrientationCorrection> orientations;
};

// A batch operation that runs one image operation of the engine, with a filler where the
// operation takes parameters.
class AUTOTASKS_API CProcessImageOperationImplBase : public CBatchOperationImplBase {
public:
    explicit CProcessImageOperationImplBase(const PObj::CUnicodeString& name) : CBatchOperationImplBase(name) {}
    bool CanBeExecuted() const override { return true; }
    bool CanBeExecutedSilent() const override { return true; }
    // "No pages to process." without pages.
    void CheckPagesBeforeProcess(IExecuteContext* context) const override;
    PObj::CPtr<IBatchOperation> CreateBatchOperation(IExecuteContext* context) override;

    virtual Engine::TImageOperation GetOperation() const = 0;
    // Null when the operation takes no parameters.
    virtual PObj::CPtr<IProcessImageParamsFiller> CreateParamsFiller(IExecuteContext* context) = 0;

protected:
    // A new filler with the context's pages-processing callback; the caller gives it its settings.
    static PObj::CPtr<IProcessImageParamsFiller> NewFiller(IExecuteContext* context);
};

// The implementations: each holds its settings record and runs one image operation.
#define TA_DECLARE_IMAGE_OPERATION_IMPL(Name, TSettings)                                                   \
    class AUTOTASKS_API Name : public CProcessImageOperationImplBase {                                     \
    public:                                                                                                \
        Name();                                                                                            \
        ~Name() override {}                                                                                \
        void DoDataExchage(XERCES_CPP_NAMESPACE::DOMElement* element, IXMLDDXObject::TMode mode) override; \
        bool RunInParallel() const override { return settings.runInParallel; }                           \
        Engine::TImageOperation GetOperation() const override;                                             \
        PObj::CPtr<IProcessImageParamsFiller> CreateParamsFiller(IExecuteContext* context) override;       \
        TSettings settings;                                                                                \
    };

TA_DECLARE_IMAGE_OPERATION_IMPL(CProcessImageOperationImpl, CProcessImageOperationSettings)
TA_DECLARE_IMAGE_OPERATION_IMPL(CAdjustLevelsOperationImpl, CAdjustLevelsOperationSettings)
TA_DECLARE_IMAGE_OPERATION_IMPL(CCorrectBrightnessContrastOperationImpl, CCorrectBrightnessContrastOperationSettings)
TA_DECLARE_IMAGE_OPERATION_IMPL(CCorrectPerspectiveOperationImpl, CCorrectPerspectiveOperationSettings)
TA_DECLARE_IMAGE_OPERATION_IMPL(CCorrectResolutionOperationImpl, CCorrectResolutionOperationSettings)
TA_DECLARE_IMAGE_OPERATION_IMPL(CCropOperationImpl, CCropOperationSettings)
TA_DECLARE_IMAGE_OPERATION_IMPL(CSplitOperationImpl, CSplitOperationSettings)
TA_DECLARE_IMAGE_OPERATION_IMPL(CRotatePagesOperationImpl, CRotatePagesOperationSettings)
#undef TA_DECLARE_IMAGE_OPERATION_IMPL

// The public interfaces and classes: Settings gives the implementation's record.
#define TA_DECLARE_IMAGE_OPERATION(Name, TSettings)                                  \
    class AUTOTASKS_API I##Name : public IOperation {                                 \
    public:                                                                           \
        virtual TSettings& Settings() = 0;                                            \
    };                                                                                \
    class AUTOTASKS_API C##Name : public COperationBridge<I##Name> {                  \
    public:                                                                           \
        C##Name() : impl(new C##Name##Impl) {}                                        \
        TSettings& Settings() override { return impl->settings; }                     \
        IOperation* GetImpl() const override { return impl.Ptr(); }                   \
                                                                                      \
    private:                                                                          \
        PObj::CPtr<C##Name##Impl> impl;                                               \
    };

TA_DECLARE_IMAGE_OPERATION(ProcessImageOperation, CProcessImageOperationSettings)
TA_DECLARE_IMAGE_OPERATION(AdjustLevelsOperation, CAdjustLevelsOperationSettings)
TA_DECLARE_IMAGE_OPERATION(CorrectBrightnessContrastOperation, CCorrectBrightnessContrastOperationSettings)
TA_DECLARE_IMAGE_OPERATION(CorrectPerspectiveOperation, CCorrectPerspectiveOperationSettings)
TA_DECLARE_IMAGE_OPERATION(CorrectResolutionOperation, CCorrectResolutionOperationSettings)
TA_DECLARE_IMAGE_OPERATION(CropOperation, CCropOperationSettings)
TA_DECLARE_IMAGE_OPERATION(SplitOperation, CSplitOperationSettings)
TA_DECLARE_IMAGE_OPERATION(RotatePagesOperation, CRotatePagesOperationSettings)
#undef TA_DECLARE_IMAGE_OPERATION

}  // namespace TA
