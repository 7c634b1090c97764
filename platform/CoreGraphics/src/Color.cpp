// Colour spaces, colours and the counting of every object of the layer.
#include <algorithm>
#include <vector>

#include "CGObject.h"
#include "CoreGraphics/CGColor.h"
#include "PObj/Base.h"

// Implements reference-counted colour spaces and colours. Both derive from CGObjectBase, and the
// typed retain and release calls end in CFRetain and CFRelease, which work on the count in that
// base. A colour holds its own reference on its space, and its component list is filled once,
// clamped, by CGColorCreate; the getters read from that list and accept null.
struct CGColorSpace : CGObjectBase {
    explicit CGColorSpace(CGColorSpaceModel model) : model(model) {}
    CGColorSpaceModel model;
};

struct CGColor : CGObjectBase {
    CGColorSpaceRef space = nullptr;
    std::vector<CGFloat> components;  // the space's components, then alpha
    ~CGColor() override { CGColorSpaceRelease(space); }
};

CFTypeRef CFRetain(CFTypeRef object)
{
    if (object)
        static_cast<const CGObjectBase*>(object)->refCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object)
{
    if (!object)
        return;
    auto* base = const_cast<CGObjectBase*>(static_cast<const CGObjectBase*>(object));
    // The caller that takes the count from 1 to 0 deletes the object; acquire-release ordering
    // lets it see what other threads wrote before they let go.
    if (base->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete base;
}

CGColorSpaceRef CGColorSpaceCreateDeviceRGB()
{
    return new CGColorSpace(kCGColorSpaceModelRGB);
}

CGColorSpaceRef CGColorSpaceCreateDeviceGray()
{
    return new CGColorSpace(kCGColorSpaceModelMonochrome);
}

CGColorSpaceRef CGColorSpaceRetain(CGColorSpaceRef space)
{
    CFRetain(static_cast<CGObjectBase*>(space));
    return space;
}

void CGColorSpaceRelease(CGColorSpaceRef space)
{
    CFRelease(static_cast<CGObjectBase*>(space));
}

size_t CGColorSpaceGetNumberOfComponents(CGColorSpaceRef space)
{
    if (!space)
        return 0;
    return space->model == kCGColorSpaceModelRGB ? 3 : 1;
}

CGColorSpaceModel CGColorSpaceGetModel(CGColorSpaceRef space)
{
    return space ? space->model : kCGColorSpaceModelRGB;
}

CGColorRef CGColorCreate(CGColorSpaceRef space, const CGFloat* components)
{
    if (!space || !components) {
        POBJ_INTERNAL_ERROR();
        return nullptr;
    }
    auto* color = new CGColor;
    color->space = CGColorSpaceRetain(space);
    // The caller's array has to hold the alpha too: 4 values for RGB, 2 for grey. Values are
    // clamped, so {1.5, 0.2, -1, 1} is stored as {1, 0.2, 0, 1}.
    size_t n = CGColorSpaceGetNumberOfComponents(space) + 1;
    for (size_t i = 0; i < n; ++i)
        color->components.push_back(std::clamp(components[i], 0.0, 1.0));
    return color;
}

CGColorRef CGColorCreateGenericRGB(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    const CGFloat components[] = {red, green, blue, alpha};
    CGColorRef color = CGColorCreate(space, components);
    // The colour has its own reference by now; this drops the one from the create call, which
    // would leak otherwise.
    CGColorSpaceRelease(space);
    return color;
}

CGColorRef CGColorCreateGenericGray(CGFloat gray, CGFloat alpha)
{
    CGColorSpaceRef space = CGColorSpaceCreateDeviceGray();
    const CGFloat components[] = {gray, alpha};
    CGColorRef color = CGColorCreate(space, components);
    CGColorSpaceRelease(space);
    return color;
}

CGColorRef CGColorRetain(CGColorRef color)
{
    CFRetain(static_cast<CGObjectBase*>(color));
    return color;
}

void CGColorRelease(CGColorRef color)
{
    CFRelease(static_cast<CGObjectBase*>(color));
}

CGColorSpaceRef CGColorGetColorSpace(CGColorRef color)
{
    return color ? color->space : nullptr;
}

size_t CGColorGetNumberOfComponents(CGColorRef color)
{
    return color ? color->components.size() : 0;
}

// The array belongs to the colour and is valid only as long as the colour lives.
const CGFloat* CGColorGetComponents(CGColorRef color)
{
    return color ? color->components.data() : nullptr;
}

CGFloat CGColorGetAlpha(CGColorRef color)
{
    return color ? color->components.back() : 0;
}

bool CGColorEqualToColor(CGColorRef a, CGColorRef b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Models are compared, not space pointers, since each create call makes a new space object;
    // components must match exactly.
    return CGColorSpaceGetModel(a->space) == CGColorSpaceGetModel(b->space) && a->components == b->components;
}
