// The base view, the scroll views, the text view with a placeholder, the selection overlay and the
// NSObject tools.
#include "VQUIKit/VQView.h"

#include <cmath>

#include "Cocoa/NSGraphicsContext.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNotification.h"
#include "Cocoa/NSWindow.h"
#include "CoreGraphics/CGText.h"

NS_IMPLEMENT_CLASS(CVQView, NSView)
NS_IMPLEMENT_CLASS(CVQScrollView, NSScrollView)
NS_IMPLEMENT_CLASS(CVQCenteringDocumentViewContainer, NSView)
NS_IMPLEMENT_CLASS(CVQCenteringScrollView, CVQScrollView)
NS_IMPLEMENT_CLASS(CVQTextView, NSTextView)
NS_IMPLEMENT_CLASS(CVQListViewSelectionOverlay, CVQView)

// --- CVQView and CVQScrollView ---------------------------------------------------------------------

CVQView::CVQView(NSRect frame, CVQAppearance* given) : CVQAppearanceView<NSView>(frame)
{
    NSRef<CVQAppearance> a = given ? NSRef<CVQAppearance>::retain(given) : NSMake<CVQAppearance>();
    setVqAppearance(a);
}

void CVQView::addConstraint(NSLayoutConstraint* constraint)
{
    if (vqAppearance())
        vqAppearance()->viewWillAddConstraint(constraint);
    NSViewAddConstraint(this, constraint);
}

CVQScrollView::CVQScrollView(NSRect frame) : CVQAppearanceView<NSScrollView>(frame)
{
    setVqAppearance(NSMake<CVQAppearance>(this));
}

// --- centring -------------------------------------------------------------------------------------

CVQCenteringDocumentViewContainer::~CVQCenteringDocumentViewContainer()
{
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

NSShadow* CVQCenteringDocumentViewContainer::sharedShadow()
{
    static NSShadow* shadow =
        NSShadow_VQUIKit::shadowWithColor(NSColorWithCalibratedWhite(0.15, 1.0), NSMakeSize(0, -3), 3).detach();
    return shadow;
}

void CVQCenteringDocumentViewContainer::setDocumentView(NSView* view)
{
    if (view == document.get())
        return;
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (document) {
        center->removeObserver(this, NSViewFrameDidChangeNotification, document);
        document->removeFromSuperview();
    }
    document = NSRef<NSView>::retain(view);
    if (view) {
        view->setAutoresizingMask(NSViewNotSizable);
        center->addObserver(this, [this](NSNotification*) { centerDocumentView(); }, NSViewFrameDidChangeNotification,
                            view);
        view->setPostsFrameChangedNotifications(true);
        addSubview(view);
    }
    centerDocumentView();
}

void CVQCenteringDocumentViewContainer::viewWillMoveToSuperview(NSView* newSuperview)
{
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    if (superview())
        center->removeObserver(this, NSViewFrameDidChangeNotification, superview());
    if (newSuperview) {
        center->addObserver(this, [this](NSNotification*) { centerDocumentView(); }, NSViewFrameDidChangeNotification,
                            newSuperview);
        newSuperview->setPostsFrameChangedNotifications(true);
    }
}

void CVQCenteringDocumentViewContainer::centerDocumentView()
{
    if (!document || !superview())
        return;
    const NSSize d = document->frame().size, s = superview()->frame().size;
    double x, width, y, height;
    if (s.width > d.width + 8) {
        x = std::trunc((s.width - d.width) * 0.5);
        width = s.width;
    } else {
        x = 4;
        width = d.width + 8;
    }
    if (s.height > d.height + 8) {
        y = std::trunc((s.height - d.height) * 0.5);
        height = s.height;
    } else {
        y = 4;
        height = d.height + 8;
    }
    // Only real changes: a frame set again would be announced again, and the announcement comes
    // back here.
    if (!CGPointEqualToPoint(document->frame().origin, NSMakePoint(x, y)))
        document->setFrameOrigin(NSMakePoint(x, y));
    if (!CGSizeEqualToSize(frame().size, NSMakeSize(width, height)))
        setFrameSize(NSMakeSize(width, height));
    setNeedsDisplay(true);
}

void CVQCenteringDocumentViewContainer::drawRect(NSRect)
{
    if (!document)
        return;
    NSGraphicsContext::saveGraphicsState();
    sharedShadow()->set();
    NSColorSetFill(NSColorDarkGray());
    NSRectFill(document->frame());
    NSGraphicsContext::restoreGraphicsState();
}

void CVQCenteringScrollView::setDocumentView(NSView* view)
{
    if (!container)
        container = NSMake<CVQCenteringDocumentViewContainer>(view ? view->frame() : NSZeroRect);
    container->setDocumentView(view);
    if (NSScrollView::documentView() != container.get())
        NSScrollView::setDocumentView(container);
    // Placed at once, not only after the next change of either frame.
    container->centerDocumentView();
}

// --- the text view --------------------------------------------------------------------------------

void CVQTextView::setPlaceHolderString(const NSString* value)
{
    setPlaceholderString(value);
    setNeedsDisplay(true);
}

bool CVQTextView::needShowPlaceHolder() const
{
    const NSString* text = string();
    const bool empty = !text || text->length() == 0;
    return empty && !(window() && window()->firstResponder() == this);
}

bool CVQTextView::becomeFirstResponder()
{
    setNeedsDisplay(true);
    displayIfNeeded();
    return true;
}

bool CVQTextView::resignFirstResponder()
{
    setNeedsDisplay(true);
    return true;
}

void CVQTextView::drawRect(NSRect dirtyRect)
{
    NSTextView::drawRect(dirtyRect);
    // On a display the text's widget shows the text and the placeholder.
    NSGraphicsContext* g = NSGraphicsContext::currentContext();
    if (!g || !drawsLook())
        return;
    const NSString* placeholder = placeHolderString();
    const bool showPlaceholder = needShowPlaceHolder() && placeholder;
    const NSString* shown = showPlaceholder ? placeholder : string();
    if (!shown || shown->length() == 0)
        return;
    const double grey = showPlaceholder ? 0.5 : 0.0;
    CGTextAttributes attributes{nullptr, grey, grey, grey, 1.0};
    CGContextDrawTextInRect(g->graphicsPort(), shown->UTF8String(), frame(), &attributes, g->isFlipped());
}

// --- the selection overlay ------------------------------------------------------------------------

CVQListViewSelectionOverlay::CVQListViewSelectionOverlay(NSRect frame) : CVQView(frame)
{
    CVQAppearance* a = vqAppearance();
    a->setBackgroundColor(NSColorWithCalibratedWhite(80.0 / 255, 0.2));
    a->setBorderWidth(1);
    a->setBorderColorTop(NSColorWithCalibratedWhite(210.0 / 255, 1.0));
}

// --- NSObject tools -------------------------------------------------------------------------------

void NSObject_VQUIKit::associateValue(NSObject* object, NSObject* value, const void* key)
{
    objc_setAssociatedObject(object, key, value, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
}

void NSObject_VQUIKit::weaklyAssociateValue(NSObject* object, NSObject* value, const void* key)
{
    objc_setAssociatedObject(object, key, value, OBJC_ASSOCIATION_ASSIGN);
}

NSObject* NSObject_VQUIKit::associatedValueForKey(const NSObject* object, const void* key)
{
    return objc_getAssociatedObject(object, key);
}

void NSObject_VQUIKit::notifyChangeValueForKey(NSObject* object, const NSString* key)
{
    object->willChangeValueForKey(key);
    object->didChangeValueForKey(key);
}

void NSObject_VQUIKit::rebind(NSObject* object, const NSString* binding)
{
    NSParameterAssertText(binding != nullptr, "binding");
    NSRef<NSDictionary> info = object->infoForBinding(binding);
    if (!info)
        return;
    NSRef<NSObject> observed = NSRef<NSObject>::retain(info->objectForKey(NSObservedObjectKey));
    NSRef<NSString> keyPath = NSRef<NSString>::retain(dynamic_cast<NSString*>(info->objectForKey(NSObservedKeyPathKey)));
    NSRef<NSDictionary> options = NSRef<NSDictionary>::retain(dynamic_cast<NSDictionary*>(info->objectForKey(NSOptionsKey)));
    object->unbind(binding);
    object->bind(binding, observed, keyPath, options);
}

void NSObject_VQUIKit::propagateValue(NSObject* object, NSObject* value, const NSString* binding)
{
    NSParameterAssertText(binding != nullptr, "binding");
    NSRef<NSDictionary> info = object->infoForBinding(binding);
    if (!info)
        return;
    const char* method = "-[NSObject(VQUIKit) propagateValue:forBinding:]";
    NSRef<NSObject> result = NSRef<NSObject>::retain(value);
    if (auto* options = dynamic_cast<NSDictionary*>(info->objectForKey(NSOptionsKey))) {
        NSObject* t = options->objectForKey(NSValueTransformerBindingOption);
        auto* transformer = dynamic_cast<NSValueTransformer*>(t);
        if (!transformer) {
            auto* name = dynamic_cast<NSString*>(options->objectForKey(NSValueTransformerNameBindingOption));
            if (name)
                transformer = NSValueTransformer::valueTransformerForName(name);
        }
        if (transformer) {
            if (transformer->allowsReverse())
                result = transformer->reverseTransformedValue(value);
            else
                NSLog("WARNING: binding \"%s\" has value transformer, but it doesn't allow reverse transformations in %s",
                      binding->UTF8String(), method);
        }
    }
    NSObject* observed = info->objectForKey(NSObservedObjectKey);
    if (!observed || observed == NSNull::null()) {
        NSLog("ERROR: NSObservedObjectKey was nil for binding \"%s\" in %s", binding->UTF8String(), method);
        return;
    }
    auto* keyPath = dynamic_cast<NSString*>(info->objectForKey(NSObservedKeyPathKey));
    if (!keyPath) {
        NSLog("ERROR: NSObservedKeyPathKey was nil for binding \"%s\" in %s", binding->UTF8String(), method);
        return;
    }
    observed->setValueForKeyPath(result, keyPath);
}
