// The image library's plain objects: region lists, image modifications, the compound coordinates
// converter, algorithms and the transformers' parameters.
#include <vector>

#include "ImageLib.h"

namespace Image {
namespace {

// Implements the image library's data-holding objects; none of them touches pixels. The classes
// sit in an unnamed namespace, so other code cannot name them and gets them by the string names
// that the registrars at the end tie to each class. Region lists and region parameters copy each
// region handed in through newRegion, while paint lists, source images, converters and algorithm
// parameters are kept by pointer and stay shared with the caller. CImageModification builds its
// own lists by those same names. A null passed to newRegion asks for a new region with nothing
// copied into it, so callers that need a real region test for null first.
PObj::CPtr<IRegion> newRegion(const IRegion* from)
{
    PObj::CPtr<IRegion> region = PObj::CreateObject<IRegion>(L"Image.Region");
    if (from)
        region->CopyFrom(from);
    return region;
}

// "Image.PaintRegions", "Image.ReplacePaintRegions".
class CPaintRegions : public IPaintRegions {
public:
    int Count() const override { return static_cast<int>(items.size()); }
    // Hands out the list's own copy, not another one. The pointer is non-const though the method
    // is const, so a change made through it changes this entry.
    IRegion* GetRegion(int index) const override
    {
        if (!valid(index))
            return nullptr;
        return items[static_cast<size_t>(index)].region;
    }
    CColorValue GetColor(int index) const override
    {
        if (!valid(index))
            return CColorValue();
        return items[static_cast<size_t>(index)].color;
    }
    void Add(const IRegion* region, const CColorValue& color) override
    {
        // Without this test newRegion would take the null as a wish for a fresh region, and an
        // entry the caller never described would join the list.
        if (!region) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        items.push_back(CItem{newRegion(region), color});
    }
    void RemoveAll() override { items.clear(); }

private:
    struct CItem {
        PObj::CPtr<IRegion> region;
        CColorValue color;
    };
    // The one range check behind both getters. With 3 entries, 0 to 2 pass, while -1 and 3 report
    // an internal error; on an empty list every index does. The return after the report lets the
    // getters fall back to null or a default colour.
    bool valid(int index) const
    {
        if (index >= 0 && index < Count())
            return true;
        POBJ_INTERNAL_ERROR();
        return false;
    }
    std::vector<CItem> items;
};

// "Image.RegionsWithGarbage".
class CRegionsWithGarbage : public IRegionsWithGarbage {
public:
    int Count() const override { return static_cast<int>(items.size()); }
    // A bad index is reported by valid and then answered with null here, -1 as the size and 0 as
    // the flags. Zero flags may also belong to a real entry, so they do not tell a caller that the
    // index was wrong.
    IRegion* GetRegion(int index) const override { return valid(index) ? items[static_cast<size_t>(index)].region.Ptr() : nullptr; }
    int GetSize(int index) const override { return valid(index) ? items[static_cast<size_t>(index)].size : -1; }
    uint32_t GetFlags(int index) const override { return valid(index) ? items[static_cast<size_t>(index)].flags : 0; }
    void Add(const IRegion* region, int size, uint32_t flags) override
    {
        if (!region) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        items.push_back(CItem{newRegion(region), size, flags});
    }
    // Later entries move down by one: after Remove(1) on three entries, the former entry 2 is
    // entry 1. A loop that removes as it goes should therefore run from the last index to the
    // first.
    void Remove(int index) override
    {
        if (valid(index))
            items.erase(items.begin() + index);
    }
    void RemoveAll() override { items.clear(); }

private:
    struct CItem {
        PObj::CPtr<IRegion> region;
        int size;
        uint32_t flags;
    };
    bool valid(int index) const
    {
        if (index >= 0 && index < Count())
            return true;
        POBJ_INTERNAL_ERROR();
        return false;
    }
    std::vector<CItem> items;
};

// "Image.ImageModification": empty regions and lists, black fill, scale 1.
class CImageModification : public IImageModification {
public:
    // Creates every region and list up front, because there are no setters for them: callers fill
    // the objects that the getters return. The lists are made by registered name, so one of these
    // must not be built during another file's static initialisation, when the registrars below may
    // not have run yet.
    CImageModification()
        : clip(newRegion(nullptr)), invert(newRegion(nullptr)),
          paint(PObj::CreateObject<IPaintRegions>(L"Image.PaintRegions")),
          black(PObj::CreateObject<IPaintRegions>(L"Image.ReplacePaintRegions")),
          white(PObj::CreateObject<IPaintRegions>(L"Image.ReplacePaintRegions")),
          garbage(PObj::CreateObject<IRegionsWithGarbage>(L"Image.RegionsWithGarbage"))
    {
    }
    IRegion* RegionToClip() const override { return clip; }
    CColorValue GetFillColor() const override { return fill; }
    void SetFillColor(const CColorValue& color) override { fill = color; }
    IRegion* RegionToInvert() const override { return invert; }
    IPaintRegions* RegionsToPaint() const override { return paint; }
    IPaintRegions* RegionsWithBlackPixelsToReplace() const override { return black; }
    IPaintRegions* RegionsWithWhitePixelsToReplace() const override { return white; }
    IRegionsWithGarbage* RegionsWithGarbageToRemove() const override { return garbage; }
    PObj::rational GetScale() const override { return scale; }
    void SetScale(const PObj::rational& value) override
    {
        // Both parts are tested, not the quotient: 0/1 is refused, and so is -1/-2 although its
        // value is positive. A refused scale leaves the former one in place.
        if (value.numerator <= 0 || value.denominator <= 0) {
            POBJ_INTERNAL_ERROR();  // a scale must be positive
            return;
        }
        scale = value;
    }
    TStretchMethod GetStretchMethod() const override { return method; }
    void SetStretchMethod(TStretchMethod value) override { method = value; }

private:
    PObj::CPtr<IRegion> clip, invert;
    PObj::CPtr<IPaintRegions> paint, black, white;
    PObj::CPtr<IRegionsWithGarbage> garbage;
    CColorValue fill;
    PObj::rational scale = PObj::rational(1);
    TStretchMethod method = SM_Default;
};

// "Image.CompoundCoordinatesConverter": its steps in order, back in reverse.
class CCompoundCoordinatesConverter : public ICompoundCoordinatesConverter {
public:
    // Each step takes the result of the one before, so the order of the Add calls matters. With no
    // steps the point comes back unchanged.
    PObj::CPoint ConvertPoint(const PObj::CPoint& point) const override
    {
        PObj::CPoint p = point;
        for (const auto& step : steps)
            p = step->ConvertPoint(p);
        return p;
    }
    // Undoes the last step first. If the steps are "add 10" and "double", 5 goes to 15 and then
    // 30; back, 30 halves to 15 and drops to 5. Undoing them in forward order would give 20 and
    // then 10.
    PObj::CPoint ConvertPointBack(const PObj::CPoint& point) const override
    {
        PObj::CPoint p = point;
        for (auto it = steps.rbegin(); it != steps.rend(); ++it)
            p = (*it)->ConvertPointBack(p);
        return p;
    }
    void Add(ICoordinatesConverter* converter) override
    {
        // A converter that held itself as a step would call itself without end on the first
        // conversion.
        if (!converter || converter == this) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // The converter is kept by pointer, so a compound converter added here and extended later
        // brings its new steps along.
        steps.push_back(PObj::CPtr<ICoordinatesConverter>(converter));
    }
    int Count() const override { return static_cast<int>(steps.size()); }

private:
    std::vector<PObj::CPtr<ICoordinatesConverter>> steps;
};

// "Image.AlgorithmClass".
class CAlgorithm : public IAlgorithm {
public:
    void SetTransformer(const PObj::CUnicodeString& className) override { transformer = className; }
    PObj::CUnicodeString GetTransformer() const override { return transformer; }
    // Keeps the pointer, not a copy: parameters changed after this call are seen changed through
    // GetParams. Null is accepted.
    void SetParams(const IImageTransformerParams* value) override { params = value; }
    const IImageTransformerParams* GetParams() const override { return params; }

private:
    PObj::CUnicodeString transformer;
    PObj::CPtr<const IImageTransformerParams> params;
};

// --- parameters ----------------------------------------------------------------------------------------

class CRegionParams : public virtual IRegionParams {
public:
    void SetRegion(const IRegion* value) override
    {
        if (!value) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        // A fresh copy replaces the former region on each call, so the caller may go on to reuse
        // its own. After a refused null the former region stays.
        region = newRegion(value);
    }
    const IRegion* GetRegion() const override { return region; }

private:
    // Not created up front, unlike the regions of CImageModification, so GetRegion has no region
    // to give until SetRegion succeeds.
    PObj::CPtr<IRegion> region;
};

class CColorityConversionParams : public IColorityConversionParams {
public:
    void SetOption(int value) override { option = value; }
    int GetOption() const override { return option; }

private:
    int option = 0;
};

class CCutParams : public ICutParams, public CRegionParams {
public:
    // One pair of overriders serves both bases, so the null test and the copy in CRegionParams
    // apply whichever one the caller holds. The class name in the call is needed: without it the
    // method would call itself.
    void SetRegion(const IRegion* value) override { CRegionParams::SetRegion(value); }
    const IRegion* GetRegion() const override { return CRegionParams::GetRegion(); }
    void SetFillColor(const CColorValue& color) override { fill = color; }
    CColorValue GetFillColor() const override { return fill; }

private:
    CColorValue fill;
};

class CPaintingParams : public IPaintingParams {
public:
    // Unlike a region, the list is not copied, so entries added to it later show up in these
    // parameters.
    void SetPaintRegions(const IPaintRegions* value) override { regions = value; }
    const IPaintRegions* GetPaintRegions() const override { return regions; }

private:
    PObj::CPtr<const IPaintRegions> regions;
};

class CBWPixelReplacementParams : public IBWPixelReplacementParams {
public:
    void SetReplacedColor(int value) override { color = value; }
    int GetReplacedColor() const override { return color; }
    void SetSourceImage(const IImage* value) override { source = value; }
    const IImage* GetSourceImage() const override { return source; }
    void SetRegions(const IPaintRegions* value) override { regions = value; }
    const IPaintRegions* GetRegions() const override { return regions; }

private:
    int color = 0;
    // The image and the regions are shared with the caller, and both stay unset until their
    // setters are called.
    PObj::CPtr<const IImage> source;
    PObj::CPtr<const IPaintRegions> regions;
};

class CGarbageRemovalParams : public IGarbageRemovalParams, public CRegionParams {
public:
    void SetRegion(const IRegion* value) override { CRegionParams::SetRegion(value); }
    const IRegion* GetRegion() const override { return CRegionParams::GetRegion(); }
    void SetGarbageSize(int value) override { size = value; }
    int GetGarbageSize() const override { return size; }

private:
    // Readers must expect -1 until SetGarbageSize is called.
    int size = -1;
};

class CStretchParams : public IStretchParams {
public:
    void SetScale(double value) override { scale = value; }
    double GetScale() const override { return scale; }
    void SetStretchMethod(TStretchMethod value) override { method = value; }
    TStretchMethod GetStretchMethod() const override { return method; }

private:
    // A double here, where CImageModification holds a rational: a scale such as 1/3 is rounded
    // when carried over.
    double scale = 1;
    TStretchMethod method = SM_Default;
};

class CRotationParams : public IRotationParams {
public:
    void SetAngle(const PObj::rational& value) override { angle = value; }
    PObj::rational GetAngle() const override { return angle; }
    void SetFillColor(const CColorValue& color) override { fill = color; }
    CColorValue GetFillColor() const override { return fill; }

private:
    PObj::rational angle;
    // Set to white explicitly, where CCutParams leaves its fill at the default colour.
    CColorValue fill = CColorValue(BWC_White);
};

class CBrightnessContrastCorrectionParams : public IBrightnessContrastCorrectionParams {
public:
    void SetBrightness(int value) override { brightness = value; }
    int GetBrightness() const override { return brightness; }
    void SetContrast(int value) override { contrast = value; }
    int GetContrast() const override { return contrast; }

private:
    int brightness = 0, contrast = 0;
};

class CLevelsAdjustmentParams : public ILevelsAdjustmentParams {
public:
    // Takes the five values together and stores them as given, with no check that black lies below
    // white.
    void SetLevels(int inBlack, int inWhite, double mid, int outBlack, int outWhite) override
    {
        inputBlack = inBlack;
        inputWhite = inWhite;
        midtone = mid;
        outputBlack = outBlack;
        outputWhite = outWhite;
    }
    void GetLevels(int& inBlack, int& inWhite, double& mid, int& outBlack, int& outWhite) const override
    {
        inBlack = inputBlack;
        inWhite = inputWhite;
        mid = midtone;
        outBlack = outputBlack;
        outWhite = outputWhite;
    }

private:
    // Read the way Levels in ImageOperations.cpp reads its own parameters, these defaults change
    // nothing: a middle of 0.5 gives the exponent log 0.5 / log 0.5 = 1, so 100 maps to 100 / 255
    // * 255 = 100.
    int inputBlack = 0, inputWhite = 255;
    double midtone = 0.5;
    int outputBlack = 0, outputWhite = 255;
};

// Adds nothing to CRegionParams, but gives the registrar a type of its own for the name.
class CInversionParams : public CRegionParams {};
class CIsolatedPointsRemovalParams : public CRegionParams {};

// These objects register their classes as they are constructed, during static initialisation. No
// outside code refers to anything here by symbol, so if this were linked from a static library,
// the linker would have to be told to keep it. The names must match the strings passed to
// CreateObject, as in the constructor of CImageModification.
PObj::CClassRegistrar<CPaintRegions> registrarPaintRegions(L"Image.PaintRegions");
// The same class under a second name: lists made by either name behave alike.
PObj::CClassRegistrar<CPaintRegions> registrarReplacePaintRegions(L"Image.ReplacePaintRegions");
PObj::CClassRegistrar<CRegionsWithGarbage> registrarRegionsWithGarbage(L"Image.RegionsWithGarbage");
PObj::CClassRegistrar<CImageModification> registrarImageModification(L"Image.ImageModification");
PObj::CClassRegistrar<CCompoundCoordinatesConverter> registrarCompoundCoordinatesConverter(
    L"Image.CompoundCoordinatesConverter");
PObj::CClassRegistrar<CAlgorithm> registrarAlgorithm(L"Image.AlgorithmClass");
PObj::CClassRegistrar<CInversionParams> registrarInversionParams(L"Image.InversionParams");
PObj::CClassRegistrar<CColorityConversionParams> registrarColorityConversionParams(L"Image.ColorityConversionParams");
PObj::CClassRegistrar<CCutParams> registrarCutParams(L"Image.CutParams");
PObj::CClassRegistrar<CIsolatedPointsRemovalParams> registrarIsolatedPointsRemovalParams(
    L"Image.IsolatedPointsRemovalParams");
PObj::CClassRegistrar<CPaintingParams> registrarPaintingParams(L"Image.PaintingParams");
PObj::CClassRegistrar<CBWPixelReplacementParams> registrarBWPixelReplacementParams(L"Image.BWPixelReplacementParams");
PObj::CClassRegistrar<CGarbageRemovalParams> registrarGarbageRemovalParams(L"Image.GarbageRemovalParams");
PObj::CClassRegistrar<CStretchParams> registrarStretchParams(L"Image.StretchParams");
PObj::CClassRegistrar<CRotationParams> registrarRotationParams(L"Image.RotationParams");
PObj::CClassRegistrar<CBrightnessContrastCorrectionParams> registrarBrightnessContrastCorrectionParams(
    L"Image.BrightnessContrastCorrectionParams");
PObj::CClassRegistrar<CLevelsAdjustmentParams> registrarLevelsAdjustmentParams(L"Image.LevelsAdjustmentParams");

}  // namespace
}  // namespace Image
