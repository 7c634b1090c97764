// The accordion and its items.
#include "VQUIKit/VQAccordion.h"

#include <string>

#include "Cocoa/NSArray.h"
#include "Cocoa/NSMatrix.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSWindow.h"

NS_IMPLEMENT_CLASS(CVQAccordionItemView, CVQView)
NS_IMPLEMENT_CLASS(CVQAccordionView, CVQView)

namespace {
NSRef<NSArray> Format(const std::string& format, const NSDictionary* metrics, const NSDictionary* views)
{
    return NSLayoutConstraint::constraintsWithVisualFormat(NSStr(format), 0, metrics, views);
}

// Lays out the tree the view belongs to.
void LayOut(NSView* view)
{
    NSView* top = view;
    while (top && top->superview())
        top = top->superview();
    if (top)
        NSViewLayoutSubtreeIfNeeded(top);
}
}  // namespace

// --- items ----------------------------------------------------------------------------------------

CVQAccordionItemView::CVQAccordionItemView(NSView* contentView) : CVQView(NSZeroRect)
{
    createHeader();
    height = NSLayoutConstraint::constraintWithItem(this, NSLayoutAttributeBottom, NSLayoutRelationEqual, header,
                                                    NSLayoutAttributeBottom, 1.0, 0);
    height->setConstantAnimation(0.15, NSAnimationContext_VQUIKit::timingFunctionEaseOut());
    content = NSRef<NSView>::retain(contentView);
    if (content) {
        NSViewSetTranslatesAutoresizingMaskIntoConstraints(content, false);
        contentHeight = content->frame().size.height;
    }
    applyDefaultAppearance();
    expandAnimated(false);
    LayOut(this);
}

CVQAccordionItemView::~CVQAccordionItemView() = default;

void CVQAccordionItemView::createHeader()
{
    header = NSMake<CVQView>(NSZeroRect);
    NSViewSetTranslatesAutoresizingMaskIntoConstraints(header, false);
    addSubview(header);
    NSRef<NSDictionary> views = NSDictionary::dictionaryWithObject(header, NSStr("_headerView"));
    NSView_VQUIKit::addConstraints(this, Format("H:|[_headerView]|", nullptr, views));
    headerButton = NSMake<NSButton>(NSZeroRect);
    NSViewSetTranslatesAutoresizingMaskIntoConstraints(headerButton, false);
    headerButton->setAction("toggleItem:");
    header->addSubview(headerButton);
    NSRef<NSDictionary> buttonViews = NSDictionary::dictionaryWithObject(headerButton, NSStr("_button"));
    NSView_VQUIKit::addConstraints(header, Format("H:|-(4)-[_button]|", nullptr, buttonViews));
    NSView_VQUIKit::addConstraints(header, Format("V:|[_button]|", nullptr, buttonViews));
}

void CVQAccordionItemView::applyDefaultAppearance()
{
    CVQAppearance* a = header->vqAppearance();
    a->setBackgroundGradient(NSGradient::gradientWithStartingColor(NSColorWithCalibratedWhite(200.0 / 255, 1),
                                                                   NSColorWithCalibratedWhite(173.0 / 255, 1)));
    a->setBorderWidthBottom(1);
    a->setBorderColorBottom(NSColorWithCalibratedWhite(112.0 / 255, 1));
    a->setNoise(0.08);
}

void CVQAccordionItemView::setVqAppearance(CVQAppearance* value)
{
    if (header)
        header->setVqAppearance(value);
}

void CVQAccordionItemView::viewWillMoveToSuperview(NSView* newSuperview)
{
    headerButton->setTarget(dynamic_cast<CVQAccordionView*>(newSuperview));
}

void CVQAccordionItemView::finishExpanding()
{
    NSViewRemoveConstraint(this, height);
    if (!content)
        return;
    addSubview(content);
    NSRef<NSMutableDictionary> views = NSMutableDictionary::dictionary();
    views->setObject(header, NSStr("_headerView"));
    views->setObject(content, NSStr("_contentView"));
    NSRef<NSDictionary> metrics =
        NSDictionary::dictionaryWithObject(NSNumber::numberWithDouble(contentHeight), NSStr("contentViewHeight"));
    NSView_VQUIKit::addConstraints(this, Format("H:|[_contentView]|", nullptr, views));
    NSView_VQUIKit::addConstraints(this, Format("V:|[_headerView(28)][_contentView(contentViewHeight@750)]|", metrics, views));
    if (superview())
        superview()->setNeedsDisplay(true);
    LayOut(this);
    // Shown at the end of a slide, the content joins the window's key-view loop only now.
    if (NSWindow* w = window(); w && content->window())
        w->recalculateKeyViewLoop();
}

void CVQAccordionItemView::expandAnimated(bool animated)
{
    if (expanded)
        return;
    expanded = true;
    if (animated) {
        height->setConstant(0);
        addConstraint(height);
        NSRef<CVQAccordionItemView> self = NSRef<CVQAccordionItemView>::retain(this);
        NSRef<NSLayoutConstraint> h = height;
        const double to = contentHeight;
        NSAnimationContext::runAnimationGroup([h, to](NSAnimationContext*) { h->animateConstant(to); },
                                              [self] { self->finishExpanding(); });
    } else {
        finishExpanding();
    }
}

void CVQAccordionItemView::collapseAnimated(bool animated)
{
    if (!expanded)
        return;
    height->setConstant(contentHeight);
    addConstraint(height);
    if (content)
        NSViewRemoveFromSuperviewWithConstraints(content);
    if (animated)
        height->animateConstant(0);
    else
        height->setConstant(0);
    expanded = false;
    LayOut(this);
}

// --- the accordion --------------------------------------------------------------------------------

bool CVQAccordionView::answersSelector(SEL s) const
{
    return sel_isEqual(s, "toggleItem:") || CVQView::answersSelector(s);
}

NSRef<NSObject> CVQAccordionView::answerSelector(SEL s, NSObject* argument)
{
    if (sel_isEqual(s, "toggleItem:")) {
        toggleItem(argument);
        return nullptr;
    }
    return CVQView::answerSelector(s, argument);
}

CVQAccordionItemView* CVQAccordionView::itemWithIdentifier(NSString* identifier) const
{
    return identifier ? dynamic_cast<CVQAccordionItemView*>(cached->objectForKey(identifier)) : nullptr;
}

void CVQAccordionView::reloadItems()
{
    if (!accordionDelegate)
        return;
    const NSRef<NSArray> oldKeys = cached->allKeys();
    for (const NSRef<NSObject>& key : *oldKeys)
        if (auto* item = dynamic_cast<NSView*>(cached->objectForKey(key)))
            NSViewRemoveFromSuperviewWithConstraints(item);
    NSRef<NSArray> ids = accordionDelegate->accordionViewItemIdentifiers(this);
    cached = NSMutableDictionary::dictionary();
    NSRef<NSMutableArray> constraints = NSMutableArray::array();
    NSString* previous = nullptr;
    for (NSUInteger i = 0; ids && i < ids->count(); ++i) {
        auto* identifier = dynamic_cast<NSString*>(ids->objectAtIndex(i));
        NSRef<CVQAccordionItemView> item = accordionDelegate->accordionViewViewForItemIdentifier(this, identifier);
        if (!item)
            continue;
        NSViewSetIdentifier(item, identifier);
        NSViewSetTranslatesAutoresizingMaskIntoConstraints(item, false);
        addSubview(item);
        cached->setObject(item, identifier);
        const std::string name = identifier->UTF8String();
        constraints->addObjectsFromArray(Format("H:|[" + name + "]|", nullptr, cached));
        if (!previous)
            constraints->addObjectsFromArray(Format("V:|[" + name + "]", nullptr, cached));
        else
            constraints->addObjectsFromArray(Format("V:[" + std::string(previous->UTF8String()) + "][" + name + "]", nullptr, cached));
        previous = identifier;
    }
    NSView_VQUIKit::addConstraints(this, constraints);
    collapseAllItemsAnimated(false);
    NSViewLayoutSubtreeIfNeeded(this);
}

void CVQAccordionView::collapseAllItemsAnimated(bool animated)
{
    const NSRef<NSArray> keys = cached->allKeys();
    for (const NSRef<NSObject>& key : *keys)
        if (auto* item = dynamic_cast<CVQAccordionItemView*>(cached->objectForKey(key)))
            item->collapseAnimated(animated);
}

void CVQAccordionView::expandItemWithIdentifier(NSString* identifier, bool animated)
{
    if (CVQAccordionItemView* item = itemWithIdentifier(identifier)) {
        collapseAllItemsAnimated(animated);
        item->expandAnimated(animated);
    }
    recalculateKeyViewLoop();
}

void CVQAccordionView::collapseItemWithIdentifier(NSString* identifier, bool animated)
{
    if (CVQAccordionItemView* item = itemWithIdentifier(identifier))
        item->collapseAnimated(animated);
    recalculateKeyViewLoop();
}

void CVQAccordionView::recalculateKeyViewLoop()
{
    if (NSWindow* w = window())
        w->recalculateKeyViewLoop();
}

void CVQAccordionView::toggleItemWithIdentifier(NSString* identifier, bool animated)
{
    CVQAccordionItemView* item = itemWithIdentifier(identifier);
    if (!item)
        return;
    if (item->isExpanded()) {
        item->collapseAnimated(animated);
    } else {
        collapseAllItemsAnimated(animated);
        item->expandAnimated(animated);
    }
}

void CVQAccordionView::toggleItem(NSObject* sender)
{
    auto* button = dynamic_cast<NSView*>(sender);
    NSView* header = button ? button->superview() : nullptr;
    auto* item = header ? dynamic_cast<CVQAccordionItemView*>(header->superview()) : nullptr;
    if (!item)
        return;
    NSRef<CVQAccordionItemView> keep = NSRef<CVQAccordionItemView>::retain(item);
    NSRef<NSString> identifier = NSRef<NSString>::retain(NSViewIdentifier(item));
    toggleItemWithIdentifier(identifier, true);
    if (!accordionDelegate)
        return;
    const auto* o = dynamic_cast<const NSObject*>(accordionDelegate);
    if (item->isExpanded()) {
        if (!o || o->respondsToSelector("accordionView:didExpandItemWithIdentifier:"))
            accordionDelegate->accordionViewDidExpandItemWithIdentifier(this, identifier);
    } else if (!o || o->respondsToSelector("accordionView:didCollapseItemWithIdentifier:")) {
        accordionDelegate->accordionViewDidCollapseItemWithIdentifier(this, identifier);
    }
}
