// Registered classes the engine does not provide yet: every member raises the internal error.
// Made from the interface headers; README.md lists them with the stage that brings each.
#include "EngineInternal.h"

namespace Morphology {
namespace {

// "MorphologyEngine.5"
class CMorphologyEngine : public IEngine {
public:
    void Initialize() override { ENGINE_NOT_YET(); }
    bool IsInitialized() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<ILanguageProcessor> GetLanguageProcessor(const PObj::CUnicodeString& language) override { ENGINE_NOT_YET(); return {}; }
    int GetLanguagesCount() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CUnicodeString GetLanguageName(int index) const override { ENGINE_NOT_YET(); return {}; }
    void Reset() override { ENGINE_NOT_YET(); }
    void SetTempFolder(const PObj::CUnicodeString& folder) override { ENGINE_NOT_YET(); }
    PObj::CUnicodeString GetTempFolder() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CUnicodeString GetUserDictionariesFolder() const override { ENGINE_NOT_YET(); return {}; }
    void SetUserDictionariesFolder(const PObj::CUnicodeString& folder) override { ENGINE_NOT_YET(); }
    void GetUserDictionaries(PObj::CArray<PObj::CUnicodeString>& names) const override { ENGINE_NOT_YET(); }
};

PObj::CClassRegistrar<CMorphologyEngine> registrarMorphologyEngine(L"MorphologyEngine.5");

}  // namespace
}  // namespace Morphology

namespace TextRendering {
namespace {

// "TextRendering.Renderer"
class CRenderer : public IRenderer {
public:
    IRendererSettings* GetSettings() const override { ENGINE_NOT_YET(); return {}; }
    void Init(IUniscribe* uniscribe, IFontStorage* fonts) override { ENGINE_NOT_YET(); }
    PObj::CPtr<IRenderedPageStructure> RenderPageStructure(IPageStructure* structure, ILayout* layout, ITextStorage* storage) override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<IRenderedExactPage> RenderExactPage(ILayout* layout, ITextStorage* storage, IPageStructure* structure) override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<IRenderedText> RenderText(IText* text, const CTextPos* first, const CTextPos* end, ILayout* layout, ITextStorage* storage) override { ENGINE_NOT_YET(); return {}; }
    void DropTree() override { ENGINE_NOT_YET(); }
    bool IsUpToDate() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CRect RenderWaiting() override { ENGINE_NOT_YET(); return {}; }
    void InvalidateAll() override { ENGINE_NOT_YET(); }
};

// "TextRendering.TextSupport"
class CTextSupport : public ITextSupport {
public:
    void DeleteTextRanges(IRenderedText* text, const PObj::CArray<CTextPos>& starts, const PObj::CArray<CTextPos>& ends) override { ENGINE_NOT_YET(); }
    bool IsSeparator(wchar_t c) const override { ENGINE_NOT_YET(); return {}; }
    uint32_t DirectionToFontFlag(int direction) const override { ENGINE_NOT_YET(); return {}; }
};

PObj::CClassRegistrar<CRenderer> registrarRenderer(L"TextRendering.Renderer");
PObj::CClassRegistrar<CTextSupport> registrarTextSupport(L"TextRendering.TextSupport");

}  // namespace
}  // namespace TextRendering

namespace Image {
namespace {

// "Image.ImageTransformationServices"
class CImageTransformationServices : public IImageTransformationServices {
public:
    PObj::CSize GetStretchedImageSize(const IImage* image, const PObj::rational& scale) const override { ENGINE_NOT_YET(); return {}; }
    int EstimateGarbageSize(const IImage* image) const override { ENGINE_NOT_YET(); return {}; }
};

// "Image.ImageModification"
class CImageModification : public IImageModification {
public:
    IRegion* RegionToClip() const override { ENGINE_NOT_YET(); return {}; }
    CColorValue GetFillColor() const override { ENGINE_NOT_YET(); return {}; }
    void SetFillColor(const CColorValue& color) override { ENGINE_NOT_YET(); }
    IRegion* RegionToInvert() const override { ENGINE_NOT_YET(); return {}; }
    IPaintRegions* RegionsToPaint() const override { ENGINE_NOT_YET(); return {}; }
    IPaintRegions* RegionsWithBlackPixelsToReplace() const override { ENGINE_NOT_YET(); return {}; }
    IPaintRegions* RegionsWithWhitePixelsToReplace() const override { ENGINE_NOT_YET(); return {}; }
    IRegionsWithGarbage* RegionsWithGarbageToRemove() const override { ENGINE_NOT_YET(); return {}; }
    PObj::rational GetScale() const override { ENGINE_NOT_YET(); return {}; }
    void SetScale(const PObj::rational& scale) override { ENGINE_NOT_YET(); }
    TStretchMethod GetStretchMethod() const override { ENGINE_NOT_YET(); return {}; }
    void SetStretchMethod(TStretchMethod method) override { ENGINE_NOT_YET(); }
};

// "Image.Region"
class CRegion : public IRegion {
public:
    void SetRects(const PObj::CArray<PObj::CRect>& rects) override { ENGINE_NOT_YET(); }
    void SetRect(const PObj::CRect& rect) override { ENGINE_NOT_YET(); }
    void CopyFrom(const IRegion* other) override { ENGINE_NOT_YET(); }
    void AddRect(const PObj::CRect& rect) override { ENGINE_NOT_YET(); }
    void AddRegion(const IRegion* other) override { ENGINE_NOT_YET(); }
    void Intersect(const IRegion* other) override { ENGINE_NOT_YET(); }
    void SubtractRect(const PObj::CRect& rect) override { ENGINE_NOT_YET(); }
    void Move(int dx, int dy) override { ENGINE_NOT_YET(); }
    void Inflate(int dx, int dy) override { ENGINE_NOT_YET(); }
    void Transpose() override { ENGINE_NOT_YET(); }
    bool IsEmpty() const override { ENGINE_NOT_YET(); return {}; }
    bool IsSingleRect() const override { ENGINE_NOT_YET(); return {}; }
    bool IsVerticalStack() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CRect GetBoundingRect() const override { ENGINE_NOT_YET(); return {}; }
    int64_t GetArea() const override { ENGINE_NOT_YET(); return {}; }
    bool ContainsRect(const PObj::CRect& rect) const override { ENGINE_NOT_YET(); return {}; }
    bool ContainsPoint(const PObj::CPoint& point) const override { ENGINE_NOT_YET(); return {}; }
    bool IntersectsRect(const PObj::CRect& rect) const override { ENGINE_NOT_YET(); return {}; }
    bool IsRegionInRect(const PObj::CRect& rect) const override { ENGINE_NOT_YET(); return {}; }
    void GetRects(PObj::CArray<PObj::CRect>& rects) const override { ENGINE_NOT_YET(); }
    int GetRowsCount() const override { ENGINE_NOT_YET(); return {}; }
};

// "Image.PaintRegions"
class CPaintRegions : public IPaintRegions {
public:
    int Count() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<IRegion> GetRegion(int index) const override { ENGINE_NOT_YET(); return {}; }
    CColorValue GetColor(int index) const override { ENGINE_NOT_YET(); return {}; }
    void Add(const IRegion* region, const CColorValue& color) override { ENGINE_NOT_YET(); }
};

// "Image.ReplacePaintRegions"
class CReplacePaintRegions : public IPaintRegions {
public:
    int Count() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<IRegion> GetRegion(int index) const override { ENGINE_NOT_YET(); return {}; }
    CColorValue GetColor(int index) const override { ENGINE_NOT_YET(); return {}; }
    void Add(const IRegion* region, const CColorValue& color) override { ENGINE_NOT_YET(); }
};

// "Image.RegionsWithGarbage"
class CRegionsWithGarbage : public IRegionsWithGarbage {
public:
    int Count() const override { ENGINE_NOT_YET(); return {}; }
    PObj::CPtr<IRegion> GetRegion(int index) const override { ENGINE_NOT_YET(); return {}; }
    int GetSize(int index) const override { ENGINE_NOT_YET(); return {}; }
    uint32_t GetFlags(int index) const override { ENGINE_NOT_YET(); return {}; }
    void Add(const IRegion* region, int size, uint32_t flags) override { ENGINE_NOT_YET(); }
};

// "Image.CompoundCoordinatesConverter"
class CCompoundCoordinatesConverter : public ICompoundCoordinatesConverter {
public:
    PObj::CPoint ConvertPoint(const PObj::CPoint& point) const override { ENGINE_NOT_YET(); return {}; }
    PObj::CPoint ConvertPointBack(const PObj::CPoint& point) const override { ENGINE_NOT_YET(); return {}; }
    void Add(ICoordinatesConverter* converter) override { ENGINE_NOT_YET(); }
};

// "Image.AlgorithmClass"
class CAlgorithm : public IAlgorithm {
public:
    void Add(IImageTransformer* transformer, const IImageTransformerParams* params) override { ENGINE_NOT_YET(); }
    int Count() const override { ENGINE_NOT_YET(); return {}; }
};

// "Image.InversionParams"
class CInversionParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.InversionTransformer"
class CInversionTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.ColorityConversionParams"
class CColorityConversionParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.ColorityConversionToGrayTransformer"
class CColorityConversionToGrayTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.CutParams"
class CCutParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.CutTransformer"
class CCutTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.IsolatedPointsRemovalParams"
class CIsolatedPointsRemovalParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.IsolatedPointsFilter"
class CIsolatedPointsFilter : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.PaintingParams"
class CPaintingParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.PaintingTransformer"
class CPaintingTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.BWPixelReplacementParams"
class CBWPixelReplacementParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.BWPixelReplacementTransformer"
class CBWPixelReplacementTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.GarbageRemovalParams"
class CGarbageRemovalParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.GarbageRemovalTransformer"
class CGarbageRemovalTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.StretchParams"
class CStretchParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.StretchTransformer"
class CStretchTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.RotationParams"
class CRotationParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.RotationalImageTransformer"
class CRotationalImageTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.BrightnessContrastCorrectionParams"
class CBrightnessContrastCorrectionParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.BrightnessContrastCorrectionTransformer"
class CBrightnessContrastCorrectionTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

// "Image.LevelsAdjustmentParams"
class CLevelsAdjustmentParams : public IImageTransformerParams {
public:
    int GetValue(int index) const override { ENGINE_NOT_YET(); return {}; }
    void SetValue(int index, int value) override { ENGINE_NOT_YET(); }
};

// "Image.LevelsAdjustmentTransformer"
class CLevelsAdjustmentTransformer : public IImageTransformer {
public:
    PObj::CPtr<IImage> Transform(const IImage* image, const IImageTransformerParams* params, PObj::CPtr<ICoordinatesConverter>* converter) override { ENGINE_NOT_YET(); return {}; }
};

PObj::CClassRegistrar<CImageTransformationServices> registrarImageTransformationServices(L"Image.ImageTransformationServices");
PObj::CClassRegistrar<CImageModification> registrarImageModification(L"Image.ImageModification");
PObj::CClassRegistrar<CRegion> registrarRegion(L"Image.Region");
PObj::CClassRegistrar<CPaintRegions> registrarPaintRegions(L"Image.PaintRegions");
PObj::CClassRegistrar<CReplacePaintRegions> registrarReplacePaintRegions(L"Image.ReplacePaintRegions");
PObj::CClassRegistrar<CRegionsWithGarbage> registrarRegionsWithGarbage(L"Image.RegionsWithGarbage");
PObj::CClassRegistrar<CCompoundCoordinatesConverter> registrarCompoundCoordinatesConverter(L"Image.CompoundCoordinatesConverter");
PObj::CClassRegistrar<CAlgorithm> registrarAlgorithm(L"Image.AlgorithmClass");
PObj::CClassRegistrar<CInversionParams> registrarInversionParams(L"Image.InversionParams");
PObj::CClassRegistrar<CInversionTransformer> registrarInversionTransformer(L"Image.InversionTransformer");
PObj::CClassRegistrar<CColorityConversionParams> registrarColorityConversionParams(L"Image.ColorityConversionParams");
PObj::CClassRegistrar<CColorityConversionToGrayTransformer> registrarColorityConversionToGrayTransformer(L"Image.ColorityConversionToGrayTransformer");
PObj::CClassRegistrar<CCutParams> registrarCutParams(L"Image.CutParams");
PObj::CClassRegistrar<CCutTransformer> registrarCutTransformer(L"Image.CutTransformer");
PObj::CClassRegistrar<CIsolatedPointsRemovalParams> registrarIsolatedPointsRemovalParams(L"Image.IsolatedPointsRemovalParams");
PObj::CClassRegistrar<CIsolatedPointsFilter> registrarIsolatedPointsFilter(L"Image.IsolatedPointsFilter");
PObj::CClassRegistrar<CPaintingParams> registrarPaintingParams(L"Image.PaintingParams");
PObj::CClassRegistrar<CPaintingTransformer> registrarPaintingTransformer(L"Image.PaintingTransformer");
PObj::CClassRegistrar<CBWPixelReplacementParams> registrarBWPixelReplacementParams(L"Image.BWPixelReplacementParams");
PObj::CClassRegistrar<CBWPixelReplacementTransformer> registrarBWPixelReplacementTransformer(L"Image.BWPixelReplacementTransformer");
PObj::CClassRegistrar<CGarbageRemovalParams> registrarGarbageRemovalParams(L"Image.GarbageRemovalParams");
PObj::CClassRegistrar<CGarbageRemovalTransformer> registrarGarbageRemovalTransformer(L"Image.GarbageRemovalTransformer");
PObj::CClassRegistrar<CStretchParams> registrarStretchParams(L"Image.StretchParams");
PObj::CClassRegistrar<CStretchTransformer> registrarStretchTransformer(L"Image.StretchTransformer");
PObj::CClassRegistrar<CRotationParams> registrarRotationParams(L"Image.RotationParams");
PObj::CClassRegistrar<CRotationalImageTransformer> registrarRotationalImageTransformer(L"Image.RotationalImageTransformer");
PObj::CClassRegistrar<CBrightnessContrastCorrectionParams> registrarBrightnessContrastCorrectionParams(L"Image.BrightnessContrastCorrectionParams");
PObj::CClassRegistrar<CBrightnessContrastCorrectionTransformer> registrarBrightnessContrastCorrectionTransformer(L"Image.BrightnessContrastCorrectionTransformer");
PObj::CClassRegistrar<CLevelsAdjustmentParams> registrarLevelsAdjustmentParams(L"Image.LevelsAdjustmentParams");
PObj::CClassRegistrar<CLevelsAdjustmentTransformer> registrarLevelsAdjustmentTransformer(L"Image.LevelsAdjustmentTransformer");

}  // namespace
}  // namespace Image
