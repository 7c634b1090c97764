// Layout constraints: linear relations between the edges and sizes of views, installed on a view,
// and a small solver of our own that places the views of a tree one axis at a time.
//
// Views do not carry the constraint API themselves here: the functions below stand for NSView's
// addConstraint:, removeConstraint:, constraints, translatesAutoresizingMaskIntoConstraints,
// intrinsicContentSize and layoutSubtreeIfNeeded.
#pragma once

#include <vector>

#include "Cocoa/NSDictionary.h"
#include "Cocoa/NSView.h"

class NSArray;
class CAMediaTimingFunction;

typedef NSInteger NSLayoutAttribute;
enum : NSLayoutAttribute {
    NSLayoutAttributeNotAnAttribute = 0,
    NSLayoutAttributeLeft = 1,
    NSLayoutAttributeRight = 2,
    NSLayoutAttributeTop = 3,
    NSLayoutAttributeBottom = 4,
    NSLayoutAttributeLeading = 5,
    NSLayoutAttributeTrailing = 6,
    NSLayoutAttributeWidth = 7,
    NSLayoutAttributeHeight = 8,
    NSLayoutAttributeCenterX = 9,
    NSLayoutAttributeCenterY = 10,
};
typedef NSInteger NSLayoutRelation;
enum : NSLayoutRelation { NSLayoutRelationLessThanOrEqual = -1, NSLayoutRelationEqual = 0, NSLayoutRelationGreaterThanOrEqual = 1 };
typedef float NSLayoutPriority;
constexpr NSLayoutPriority NSLayoutPriorityRequired = 1000;
constexpr NSLayoutPriority NSLayoutPriorityDefaultHigh = 750;
constexpr NSLayoutPriority NSLayoutPriorityDefaultLow = 250;
typedef NSInteger NSLayoutConstraintOrientation;
enum : NSLayoutConstraintOrientation { NSLayoutConstraintOrientationHorizontal = 0, NSLayoutConstraintOrientationVertical = 1 };
// A view without an intrinsic size in a dimension.
constexpr CGFloat NSViewNoInstrinsicMetric = -1;

// first.attribute = multiplier × second.attribute + constant (relations other than equality are
// kept as equalities by the solver).
class COCOA_API NSLayoutConstraint : public NSObject {
    NS_DECLARE_CLASS(NSLayoutConstraint)

    NSLayoutConstraint() = default;
    static NSRef<NSLayoutConstraint> constraintWithItem(NSView* first, NSLayoutAttribute firstAttribute,
                                                        NSLayoutRelation relation, NSView* second,
                                                        NSLayoutAttribute secondAttribute, CGFloat multiplier,
                                                        CGFloat constant);
    // The constraints of a visual format: "H:|[v]|", "H:|-(4)-[v]|", "V:|[a(28)][b(h@750)]|",
    // "V:[a][b]", "V:|[a]" and the like (edges "|", spacing "-(n)-" or "-n-" or "-", sizes
    // "(n)", "(metric)", "(n@priority)"). An unknown view name raises NSInvalidArgumentException.
    static NSRef<NSArray> constraintsWithVisualFormat(const NSString* format, NSUInteger options,
                                                      const NSDictionary* metrics, const NSDictionary* views);

    NSView* firstItem() const { return first; }
    NSView* secondItem() const { return second; }
    NSLayoutAttribute firstAttribute() const { return firstAttr; }
    NSLayoutAttribute secondAttribute() const { return secondAttr; }
    NSLayoutRelation relation() const { return rel; }
    CGFloat multiplier() const { return mult; }
    CGFloat constant() const { return value; }
    // Marks the view it is installed on as needing layout.
    void setConstant(CGFloat constant);
    NSLayoutPriority priority() const { return prio; }
    void setPriority(NSLayoutPriority value) { prio = value; }
    // The view the constraint is installed on, or null.
    NSView* installedView() const { return owner; }

    // The animation the constraint carries for "constant" (like an entry of its animations
    // dictionary): changes through its animator run with that duration and curve.
    void setConstantAnimation(NSTimeInterval duration, CAMediaTimingFunction* timing);
    // animator.constant = value.
    void animateConstant(CGFloat constant);

private:
    friend COCOA_API void NSViewAddConstraint(NSView*, NSLayoutConstraint*);
    friend COCOA_API void NSViewRemoveConstraint(NSView*, NSLayoutConstraint*);
    NSView* first = nullptr;   // not retained, as in Cocoa the views hold their constraints
    NSView* second = nullptr;
    NSLayoutAttribute firstAttr = NSLayoutAttributeNotAnAttribute;
    NSLayoutAttribute secondAttr = NSLayoutAttributeNotAnAttribute;
    NSLayoutRelation rel = NSLayoutRelationEqual;
    CGFloat mult = 1;
    CGFloat value = 0;
    NSLayoutPriority prio = NSLayoutPriorityRequired;
    NSView* owner = nullptr;
    NSTimeInterval ownDuration = -1;
    NSRef<CAMediaTimingFunction> ownTiming;
};

// A view that has a preferred size: the solver asks it for views placed by constraints.
class COCOA_API NSIntrinsicSizing {
public:
    virtual ~NSIntrinsicSizing() = default;
    // NSViewNoInstrinsicMetric in a dimension without one.
    virtual NSSize intrinsicContentSize() const = 0;
};

COCOA_API void NSViewAddConstraint(NSView* view, NSLayoutConstraint* constraint);
COCOA_API void NSViewAddConstraints(NSView* view, const NSArray* constraints);
COCOA_API void NSViewRemoveConstraint(NSView* view, NSLayoutConstraint* constraint);
// The constraints installed on the view, in order (borrowed).
COCOA_API std::vector<NSLayoutConstraint*> NSViewConstraints(const NSView* view);
// Removes the view from its superview and drops every constraint of its old ancestors that names it
// or one of its descendants.
COCOA_API void NSViewRemoveFromSuperviewWithConstraints(NSView* view);
COCOA_API bool NSViewTranslatesAutoresizingMaskIntoConstraints(const NSView* view);
COCOA_API void NSViewSetTranslatesAutoresizingMaskIntoConstraints(NSView* view, bool flag);
COCOA_API bool NSViewNeedsLayout(const NSView* view);
COCOA_API void NSViewSetNeedsLayout(NSView* view, bool flag);
// Places the views of the tree under the view (its own frame stays) by the constraints installed in
// it. Views that keep their autoresizing masks keep their frames; a value nothing determines keeps
// the view's current one.
COCOA_API void NSViewLayoutSubtreeIfNeeded(NSView* view);
