// Layout constraints, their visual formats and a small solver per axis.
#include "Cocoa/NSLayoutConstraint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Cocoa/NSAnimationContext.h"
#include "Cocoa/NSArray.h"
#include "Cocoa/NSException.h"
#include "Cocoa/NSKitSupport.h"
#include "Cocoa/NSNumber.h"

// Keeps layout constraints on views, builds them from items or visual format strings, and turns
// them into frames. Adding or removing a constraint, or changing its constant, marks the view that
// holds it as needing layout. NSViewLayoutSubtreeIfNeeded then runs a Solver over a view and its
// descendants: collect flattens the tree into root coordinates, solve finds a position and a size
// per axis, and place writes the frames back. The solver substitutes one unknown at a time instead
// of solving a full linear system, so the order in which constraints are tried can decide the
// result.
NS_IMPLEMENT_CLASS(NSLayoutConstraint, NSObject)

namespace {
// Only the addresses count, as keys for the associated objects; the values are not read.
const char layoutConstraintsKey = 0, layoutTranslatesKey = 0, layoutNeedsKey = 0;

// With make false a view that has no list yields null and gets none attached, so mere queries
// leave views untouched.
NSMutableArray* ConstraintList(const NSView* view, bool make)
{
    auto* list = dynamic_cast<NSMutableArray*>(objc_getAssociatedObject(view, &layoutConstraintsKey));
    if (!list && make) {
        NSRef<NSMutableArray> fresh = NSMutableArray::array();
        objc_setAssociatedObject(view, &layoutConstraintsKey, fresh, OBJC_ASSOCIATION_RETAIN_NONATOMIC);
        // The pointer outlives fresh because the association retains the array.
        list = fresh.get();
    }
    return list;
}
}  // namespace

// Describes first.attribute = multiplier * second.attribute + constant and raises when the first
// item is null. The result has no effect on layout until NSViewAddConstraint puts it in a view's
// list.
NSRef<NSLayoutConstraint> NSLayoutConstraint::constraintWithItem(NSView* first, NSLayoutAttribute firstAttribute,
                                                                 NSLayoutRelation relation, NSView* second,
                                                                 NSLayoutAttribute secondAttribute, CGFloat multiplier,
                                                                 CGFloat constant)
{
    if (!first)
        NSException::raise(NSInvalidArgumentException, NSStr("a constraint needs a first item"));
    NSRef<NSLayoutConstraint> c = NSMake<NSLayoutConstraint>();
    c->first = first;
    c->firstAttr = firstAttribute;
    c->rel = relation;
    c->second = second;
    // Without a second item the attribute is dropped, leaving a plain value such as width = 100.
    c->secondAttr = second ? secondAttribute : NSLayoutAttributeNotAnAttribute;
    c->mult = multiplier;
    c->value = constant;
    return c;
}

void NSLayoutConstraint::setConstant(CGFloat constant)
{
    if (value == constant)
        return;
    value = constant;
    // The owner is set by NSViewAddConstraint, so a constraint that isn't installed just stores
    // the number.
    if (owner)
        NSViewSetNeedsLayout(owner, true);
}

void NSLayoutConstraint::setConstantAnimation(NSTimeInterval duration, CAMediaTimingFunction* timing)
{
    // Nothing starts here; the pair is handed over at the next animateConstant.
    ownDuration = duration;
    ownTiming = NSRef<CAMediaTimingFunction>::retain(timing);
}

void NSLayoutConstraint::animateConstant(CGFloat constant)
{
    NSParameterAssertText(std::isfinite(constant), "constant is finite");
    static const char constantKey = 0;
    NSAnimationContext::animate(
        this, &constantKey, {value}, {constant},
        [](NSObject* o, const std::vector<double>& v) {
            auto* c = static_cast<NSLayoutConstraint*>(o);
            c->setConstant(v[0]);
            // Each step is shown laid out: the tree the constraint lives in is placed again.
            NSView* top = c->installedView();
            while (top && top->superview())
                top = top->superview();
            // With no installed view the constant still changes, but there is no tree to lay out.
            if (top)
                NSViewLayoutSubtreeIfNeeded(top);
        },
        ownDuration, ownTiming.get());
}

// --- installing -----------------------------------------------------------------------------------

void NSViewAddConstraint(NSView* view, NSLayoutConstraint* constraint)
{
    if (!view || !constraint)
        return;
    if (constraint->owner && constraint->owner != view)
        NSViewRemoveConstraint(constraint->owner, constraint);
    NSMutableArray* list = ConstraintList(view, true);
    // Adding a constraint again to the view that has it leaves the list alone but still marks the
    // view for layout.
    if (!list->containsObject(constraint))
        list->addObject(constraint);
    constraint->owner = view;
    NSViewSetNeedsLayout(view, true);
}

void NSViewAddConstraints(NSView* view, const NSArray* constraints)
{
    if (!constraints)
        return;
    // An element of another type becomes null in the cast and is ignored by the null check in
    // NSViewAddConstraint.
    for (NSUInteger i = 0; i < constraints->count(); ++i)
        NSViewAddConstraint(view, dynamic_cast<NSLayoutConstraint*>(constraints->objectAtIndex(i)));
}

void NSViewRemoveConstraint(NSView* view, NSLayoutConstraint* constraint)
{
    if (!view || !constraint)
        return;
    // The list may hold the last reference, and owner is still read and written after the removal
    // below.
    NSRef<NSLayoutConstraint> keep = NSRef<NSLayoutConstraint>::retain(constraint);
    if (NSMutableArray* list = ConstraintList(view, false)) {
        const NSUInteger i = list->indexOfObject(constraint);
        if (i != NSNotFound)
            list->removeObjectAtIndex(i);
    }
    // Checked so that a call naming the wrong view can't detach the constraint from the view that
    // really holds it.
    if (constraint->owner == view)
        constraint->owner = nullptr;
    NSViewSetNeedsLayout(view, true);
}

// Returns a snapshot, so a caller may remove constraints while looping over it. The pointers are
// not retained.
std::vector<NSLayoutConstraint*> NSViewConstraints(const NSView* view)
{
    std::vector<NSLayoutConstraint*> out;
    if (NSMutableArray* list = ConstraintList(view, false))
        for (NSUInteger i = 0; i < list->count(); ++i)
            out.push_back(static_cast<NSLayoutConstraint*>(list->objectAtIndex(i)));
    return out;
}

// A constraint that ties this view to a sibling or an ancestor sits in some ancestor's list, so
// the whole chain is searched. Constraints held by the view itself or by its descendants stay
// installed and move with it.
void NSViewRemoveFromSuperviewWithConstraints(NSView* view)
{
    if (!view)
        return;
    NSRef<NSView> keep = NSRef<NSView>::retain(view);
    for (NSView* ancestor = view->superview(); ancestor; ancestor = ancestor->superview()) {
        for (NSLayoutConstraint* c : NSViewConstraints(ancestor)) {
            const bool names = (c->firstItem() && c->firstItem()->isDescendantOf(view)) ||
                               (c->secondItem() && c->secondItem()->isDescendantOf(view));
            if (names)
                NSViewRemoveConstraint(ancestor, c);
        }
    }
    // Must follow the walk, which starts from superview().
    view->removeFromSuperview();
}

bool NSViewTranslatesAutoresizingMaskIntoConstraints(const NSView* view)
{
    auto* n = dynamic_cast<NSNumber*>(objc_getAssociatedObject(view, &layoutTranslatesKey));
    // A view that was never told otherwise counts as true, so the solver keeps its frame until the
    // flag is switched off.
    return !n || n->boolValue();
}

void NSViewSetTranslatesAutoresizingMaskIntoConstraints(NSView* view, bool flag)
{
    if (view)
        objc_setAssociatedObject(view, &layoutTranslatesKey, NSNumber::numberWithBool(flag), OBJC_ASSOCIATION_RETAIN_NONATOMIC);
}

bool NSViewNeedsLayout(const NSView* view)
{
    auto* n = dynamic_cast<NSNumber*>(objc_getAssociatedObject(view, &layoutNeedsKey));
    return n && n->boolValue();
}

void NSViewSetNeedsLayout(NSView* view, bool flag)
{
    if (view)
        objc_setAssociatedObject(view, &layoutNeedsKey, NSNumber::numberWithBool(flag), OBJC_ASSOCIATION_RETAIN_NONATOMIC);
}

// --- visual formats -------------------------------------------------------------------------------

namespace {
// A cursor over the format string with one small reader per grammar piece. It refers to the text
// without copying it, so the string must outlive the reader.
struct FormatReader {
    const std::string& text;
    size_t at = 0;
    const NSDictionary* metrics;
    const NSDictionary* views;

    [[noreturn]] void fail(const std::string& why) const
    {
        NSException::raise(NSInvalidArgumentException,
                           NSStr("Unable to parse constraint format: " + why + "\n" + text));
    }
    // Moves the cursor only on a match, so callers can try alternatives one after another.
    bool eat(char c)
    {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    std::string name()
    {
        const size_t start = at;
        // The cast matters because std::isalnum is undefined for negative char values. An empty
        // result is possible and is left to the callers to reject.
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '_'))
            ++at;
        return text.substr(start, at - start);
    }
    // A number or a metric name.
    double value()
    {
        // A minus sign is taken only as the first character. In "-10-[b]" the caller has eaten the
        // first dash, this reads 10 and stops, and the second dash is left for the caller.
        if (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.' || text[at] == '-')) {
            const size_t start = at;
            ++at;
            while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.'))
                ++at;
            return std::stod(text.substr(start, at - start));
        }
        const std::string key = name();
        if (key.empty())
            fail("expected a number or a metric");
        auto* n = metrics ? dynamic_cast<NSNumber*>(metrics->objectForKey(NSStr(key))) : nullptr;
        if (!n)
            fail("unknown metric " + key);
        return n->doubleValue();
    }
    // "(n)", "(n@p)", "(==n)", "(>=n)": value and priority.
    void predicate(double& amount, float& priority)
    {
        eat('=');
        eat('=');
        eat('>');
        eat('<');
        eat('=');
        amount = value();
        // Holds unless an @ follows: "(100@750)" gives amount 100 and priority 750. The opening
        // parenthesis was already eaten by the caller.
        priority = NSLayoutPriorityRequired;
        if (eat('@'))
            priority = static_cast<float>(value());
        if (!eat(')'))
            fail("expected )");
    }
};
}  // namespace

// Reads left to right, remembering just the previous element and the connection after it.
// "H:|-[a(50)]-[b]|" gives four constraints: a's width = 50, a's leading = superview leading + 20,
// b's leading = a's trailing + 8, and superview trailing = b's trailing + 0. They are returned
// without being installed. Without a prefix the format is horizontal.
NSRef<NSArray> NSLayoutConstraint::constraintsWithVisualFormat(const NSString* format, NSUInteger,
                                                               const NSDictionary* metrics, const NSDictionary* views)
{
    const std::string text = format ? format->UTF8String() : "";
    FormatReader r{text, 0, metrics, views};
    bool vertical = false;
    if (text.rfind("V:", 0) == 0) {
        vertical = true;
        r.at = 2;
    } else if (text.rfind("H:", 0) == 0) {
        r.at = 2;
    }
    const NSLayoutAttribute lead = vertical ? NSLayoutAttributeTop : NSLayoutAttributeLeading;
    const NSLayoutAttribute trail = vertical ? NSLayoutAttributeBottom : NSLayoutAttributeTrailing;
    const NSLayoutAttribute size = vertical ? NSLayoutAttributeHeight : NSLayoutAttributeWidth;
    NSRef<NSMutableArray> out = NSMutableArray::array();

    bool superEdge = false;  // the previous element is the superview's leading edge
    NSView* previous = nullptr;
    bool connection = false;  // a connection since the previous element
    double gap = 0;
    float gapPriority = NSLayoutPriorityRequired;
    // Called once the first dash is eaten. A lone dash, followed directly by a view or an edge,
    // keeps the default of 20 next to the leading edge or 8 after a view; an explicit value needs
    // a closing dash.
    auto readConnection = [&](bool toSuper) {
        connection = true;
        gap = toSuper ? 20 : 8;
        gapPriority = NSLayoutPriorityRequired;
        if (r.eat('(')) {
            double amount;
            float p;
            r.predicate(amount, p);
            gap = amount;
            gapPriority = p;
            if (!r.eat('-'))
                r.fail("expected -");
        } else if (r.at < text.size() && text[r.at] != '[' && text[r.at] != '|') {
            gap = r.value();
            if (!r.eat('-'))
                r.fail("expected -");
        }
    };
    if (r.eat('|')) {
        superEdge = true;
        if (r.eat('-'))
            readConnection(true);
    }
    while (r.at < text.size()) {
        if (r.eat('[')) {
            const std::string viewName = r.name();
            auto* view = views ? dynamic_cast<NSView*>(views->objectForKey(NSStr(viewName))) : nullptr;
            if (!view)
                r.fail(viewName + " is not a key in the views dictionary");
            if (r.eat('(')) {
                double amount;
                float p;
                r.predicate(amount, p);
                NSRef<NSLayoutConstraint> c = constraintWithItem(view, size, NSLayoutRelationEqual, nullptr,
                                                                 NSLayoutAttributeNotAnAttribute, 1, amount);
                c->setPriority(p);
                out->addObject(c);
            }
            if (!r.eat(']'))
                r.fail("expected ]");
            // No dash means touching: in "[a][b]" b starts where a ends, as a required constraint.
            const double spacing = connection ? gap : 0;
            if (superEdge) {
                // The superview is looked up during parsing, so a view named next to | must
                // already be in its parent.
                if (!view->superview())
                    r.fail("the view has no superview");
                NSRef<NSLayoutConstraint> c = constraintWithItem(view, lead, NSLayoutRelationEqual, view->superview(),
                                                                 lead, 1, spacing);
                c->setPriority(connection ? gapPriority : NSLayoutPriorityRequired);
                out->addObject(c);
            } else if (previous) {
                NSRef<NSLayoutConstraint> c =
                    constraintWithItem(view, lead, NSLayoutRelationEqual, previous, trail, 1, spacing);
                c->setPriority(connection ? gapPriority : NSLayoutPriorityRequired);
                out->addObject(c);
            }
            // Cleared so that just the first view is tied to the leading edge; later ones attach
            // to their predecessor.
            superEdge = false;
            previous = view;
            connection = false;
            if (r.eat('-'))
                readConnection(false);
        } else if (r.eat('|')) {
            if (previous) {
                if (!previous->superview())
                    r.fail("the view has no superview");
                // A trailing edge is a connection from the superview to the view.
                const double spacing = connection ? (gap == 8 ? 20 : gap) : 0;
                // With the superview as first item a positive spacing insets the view: for a
                // superview from 0 to 200 and "-10-|", 200 = trailing + 10 puts the view's
                // trailing edge at 190.
                NSRef<NSLayoutConstraint> c = constraintWithItem(previous->superview(), trail, NSLayoutRelationEqual,
                                                                 previous, trail, 1, spacing);
                c->setPriority(connection ? gapPriority : NSLayoutPriorityRequired);
                out->addObject(c);
            }
            break;
        } else {
            r.fail("unexpected character");
        }
    }
    return out;
}

// --- the solver -----------------------------------------------------------------------------------

namespace {
// One axis of one view: its left or top edge in root coordinates and its extent. Once a known flag
// is set, the solver doesn't change that value again.
struct Var {
    double pos = 0, size = 0;
    bool posKnown = false, sizeKnown = false;
};
struct Item {
    NSView* view;
    // Null for the root alone.
    NSView* parent;
    int depth;
    bool fixed;          // keeps its frame (autoresizing mask, or the root)
    NSRect current;      // in root coordinates, y down from the root's top
    Var axis[2];
};

// Coefficients of an attribute on (pos, size) of its axis; axis -1 for none.
void Coefficients(NSLayoutAttribute a, int& axis, double& cp, double& cs)
{
    // Stays -1 for an attribute not listed below, which makes apply turn the constraint down.
    axis = -1;
    cp = cs = 0;
    switch (a) {
    case NSLayoutAttributeLeft:
    // Leading shares its equation with left, and trailing with right, whatever the writing
    // direction.
    case NSLayoutAttributeLeading: axis = 0; cp = 1; break;
    case NSLayoutAttributeRight:
    case NSLayoutAttributeTrailing: axis = 0; cp = 1; cs = 1; break;
    case NSLayoutAttributeWidth: axis = 0; cs = 1; break;
    // A view at 30 with width 100 has its center at 30 + 0.5 * 100 = 80.
    case NSLayoutAttributeCenterX: axis = 0; cp = 1; cs = 0.5; break;
    case NSLayoutAttributeTop: axis = 1; cp = 1; break;
    case NSLayoutAttributeBottom: axis = 1; cp = 1; cs = 1; break;
    case NSLayoutAttributeHeight: axis = 1; cs = 1; break;
    case NSLayoutAttributeCenterY: axis = 1; cp = 1; cs = 0.5; break;
    default: break;
    }
}

// Holds the flattened tree, parents before children and the root at position 0. The index stores
// positions, not pointers, so a copied Solver is independent of its source; solve relies on that
// for trial runs.
struct Solver {
    std::vector<Item> items;
    std::map<const NSView*, size_t> index;
    std::vector<NSLayoutConstraint*> constraints;

    // Recurses depth first, handing each child its parent's rectangle in root coordinates.
    // Constraints held above the root are not collected and so play no part.
    void collect(NSView* view, NSView* parent, int depth, const NSRect& parentRect, bool parentFlipped)
    {
        // The root counts as fixed whatever its flag says, which gives the equations an anchor.
        Item it{view, parent, depth, depth == 0 || NSViewTranslatesAutoresizingMaskIntoConstraints(view), NSZeroRect, {}};
        const NSRect f = view->frame();
        if (depth == 0) {
            it.current = NSMakeRect(0, 0, f.size.width, f.size.height);
        } else {
            // The parent's bounds origin is subtracted because child frames are relative to it,
            // and it moves when content is scrolled.
            const NSRect pb = parent->bounds();
            const double x = parentRect.origin.x + f.origin.x - pb.origin.x;
            // An unflipped parent measures y upward, so the value is turned over: in a parent of
            // height 200 at root y 0, a child at y 30 with height 50 gets 200 - 30 - 50 = 120 from
            // the top.
            const double y = parentFlipped ? parentRect.origin.y + f.origin.y - pb.origin.y
                                           : parentRect.origin.y + (parentRect.size.height - (f.origin.y - pb.origin.y) - f.size.height);
            it.current = NSMakeRect(x, y, f.size.width, f.size.height);
        }
        // Everything about a fixed view is known from the start, so the equations treat it as a
        // constant.
        if (it.fixed) {
            it.axis[0] = Var{it.current.origin.x, it.current.size.width, true, true};
            it.axis[1] = Var{it.current.origin.y, it.current.size.height, true, true};
        }
        // Taken before push_back, when the size is still the slot this item is about to fill.
        index[view] = items.size();
        items.push_back(it);
        const NSRect mine = it.current;
        for (NSLayoutConstraint* c : NSViewConstraints(view))
            constraints.push_back(c);
        for (const NSRef<NSView>& sub : view->subviews())
            collect(sub.get(), view, depth + 1, mine, view->isFlipped());
    }

    // Null for a view outside the collected subtree; apply then leaves that constraint out. The
    // pointer holds only while items doesn't grow, which is the case once collect is done.
    Var* var(const NSView* v, int axis)
    {
        auto it = index.find(v);
        return it == index.end() ? nullptr : &items[it->second].axis[axis];
    }

    // Applies the constraint when exactly one unknown is left in it.
    bool apply(const NSLayoutConstraint* c)
    {
        int a1, a2;
        double p1, s1, p2, s2;
        Coefficients(c->firstAttribute(), a1, p1, s1);
        if (a1 < 0)
            return false;
        Var* v1 = var(c->firstItem(), a1);
        if (!v1)
            return false;
        Var* v2 = nullptr;
        p2 = s2 = 0;
        if (c->secondItem()) {
            Coefficients(c->secondAttribute(), a2, p2, s2);
            // An equation joins variables of one axis, so width against height is turned down
            // here.
            if (a2 != a1)
                return false;
            v2 = var(c->secondItem(), a2);
            if (!v2)
                return false;
        }
        // Non-finite input counts as 0 so that a NaN can't spread through the later sums.
        const double m = std::isfinite(c->multiplier()) ? c->multiplier() : 0;
        const double k = std::isfinite(c->constant()) ? c->constant() : 0;
        // p1·P1 + s1·S1 − m·(p2·P2 + s2·S2) = k
        struct Term {
            double coef;
            double* value;
            bool* known;
        };
        Term terms[4] = {{p1, &v1->pos, &v1->posKnown}, {s1, &v1->size, &v1->sizeKnown},
                         {v2 ? -m * p2 : 0, v2 ? &v2->pos : nullptr, v2 ? &v2->posKnown : nullptr},
                         {v2 ? -m * s2 : 0, v2 ? &v2->size : nullptr, v2 ? &v2->sizeKnown : nullptr}};
        // The same variable may appear twice (a view against itself): merge.
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                if (terms[i].value && terms[i].value == terms[j].value) {
                    // For a view's trailing = its own leading + 100, the two position terms cancel
                    // to 0 and leave size = 100. Unmerged, the unknown position would be counted
                    // twice.
                    terms[i].coef += terms[j].coef;
                    terms[j].coef = 0;
                }
        double sum = 0;
        Term* unknown = nullptr;
        int unknowns = 0;
        for (Term& t : terms) {
            // A zero coefficient drops out, so a width constraint doesn't wait for the position to
            // be known.
            if (t.coef == 0 || !t.value)
                continue;
            if (*t.known) {
                sum += t.coef * *t.value;
            } else {
                unknown = &t;
                ++unknowns;
            }
        }
        // With two or more unknowns the constraint has to wait for a later pass. With none, its
        // values are already decided, so of two conflicting constraints the one applied first
        // wins.
        if (unknowns != 1)
            return false;
        // For b.leading = a.trailing + 8 with a at 20 and 50 wide, sum is -20 - 50 = -70 and b
        // lands at (8 + 70) / 1 = 78.
        const double v = (k - sum) / unknown->coef;
        if (!std::isfinite(v))
            return false;
        *unknown->value = v;
        *unknown->known = true;
        return true;
    }

    // Applies required constraints until a full pass changes nothing. Repeating is needed because
    // a value found late in the list may leave a single unknown in an earlier constraint. It ends
    // because each further pass needs at least one newly used constraint.
    void settle(std::vector<bool>& used)
    {
        for (bool changed = true; changed;) {
            changed = false;
            for (size_t i = 0; i < constraints.size(); ++i) {
                if (used[i] || constraints[i]->priority() < NSLayoutPriorityRequired)
                    continue;
                if (apply(constraints[i]))
                    used[i] = changed = true;
            }
        }
    }

    bool unknownLeft() const
    {
        for (const Item& it : items)
            for (const Var& v : it.axis)
                if (!v.posKnown || !v.sizeKnown)
                    return true;
        return false;
    }

    // Fills unknowns from the strongest source down: required constraints, optional ones by
    // priority, intrinsic sizes, then current frames. After each step settle runs again, so
    // required constraints get to use a new value before any weaker source does. Each turn of the
    // loop fixes at least one value, so it ends.
    void solve()
    {
        std::vector<bool> used(constraints.size(), false);
        settle(used);
        while (unknownLeft()) {
            // The strongest optional constraint that can be applied now.
            size_t best = constraints.size();
            for (size_t i = 0; i < constraints.size(); ++i) {
                if (used[i] || constraints[i]->priority() >= NSLayoutPriorityRequired)
                    continue;
                // The strict comparison gives ties to the constraint collected first.
                if (best == constraints.size() || constraints[i]->priority() > constraints[best]->priority()) {
                    // Tried on a copy because apply writes its result, and a stronger candidate
                    // may still turn up further on.
                    Solver probe = *this;
                    if (probe.apply(constraints[i]))
                        best = i;
                }
            }
            if (best < constraints.size()) {
                apply(constraints[best]);
                used[best] = true;
                settle(used);
                continue;
            }
            // Intrinsic sizes next, then the current values, deepest views first.
            bool progressed = false;
            for (Item& it : items) {
                if (const auto* s = dynamic_cast<const NSIntrinsicSizing*>(it.view)) {
                    const NSSize n = s->intrinsicContentSize();
                    // Each axis stands alone: a view may offer a natural height and no width. A
                    // size already set by a constraint is kept.
                    if (!it.axis[0].sizeKnown && n.width != NSViewNoInstrinsicMetric && std::isfinite(n.width)) {
                        it.axis[0].size = n.width;
                        it.axis[0].sizeKnown = progressed = true;
                    }
                    if (!it.axis[1].sizeKnown && n.height != NSViewNoInstrinsicMetric && std::isfinite(n.height)) {
                        it.axis[1].size = n.height;
                        it.axis[1].sizeKnown = progressed = true;
                    }
                }
            }
            // Starts over before falling back to frames, since the new sizes may make an optional
            // constraint solvable.
            if (progressed) {
                settle(used);
                continue;
            }
            // Finds an open item every time, because unknownLeft was true and nothing has changed
            // since. Among equal depths the first in tree order is taken.
            size_t deepest = items.size();
            for (size_t i = 0; i < items.size(); ++i) {
                const Item& it = items[i];
                const bool open = !it.axis[0].posKnown || !it.axis[0].sizeKnown || !it.axis[1].posKnown || !it.axis[1].sizeKnown;
                if (open && (deepest == items.size() || it.depth > items[deepest].depth))
                    deepest = i;
            }
            Item& it = items[deepest];
            const Item* parent = it.parent ? &items[index[it.parent]] : nullptr;
            const double cur[2][2] = {{it.current.origin.x, it.current.size.width}, {it.current.origin.y, it.current.size.height}};
            for (int a = 0; a < 2; ++a) {
                Var& v = it.axis[a];
                if (!v.sizeKnown) {
                    v.size = cur[a][1];
                    v.sizeKnown = true;
                }
                if (!v.posKnown) {
                    // Keep the distance to the parent's leading or top edge.
                    const double parentCurrent = parent ? (a == 0 ? parent->current.origin.x : parent->current.origin.y) : 0;
                    // Uses the parent's solved edge if there is one. A parent that moved from 100
                    // to 150 takes a view at 130 along to 150 + 30 = 180.
                    const double parentNow = parent && parent->axis[a].posKnown ? parent->axis[a].pos : parentCurrent;
                    v.pos = parentNow + (cur[a][0] - parentCurrent);
                    v.posKnown = true;
                }
            }
            settle(used);
        }
    }

    // Converts the solved root coordinates back to each parent's own system, undoing the
    // conversion in collect.
    void place()
    {
        // Solved sizes can come out negative when constraints leave too little room; they are
        // clamped to 0 before any frame is built.
        std::vector<NSRect> solved(items.size());
        for (size_t i = 0; i < items.size(); ++i)
            solved[i] = NSMakeRect(items[i].axis[0].pos, items[i].axis[1].pos, std::fmax(0.0, items[i].axis[0].size),
                                   std::fmax(0.0, items[i].axis[1].size));
        // Starts after the root, which has no parent to be placed in.
        for (size_t i = 1; i < items.size(); ++i) {
            Item& it = items[i];
            if (it.fixed)
                continue;
            const size_t pi = index[it.parent];
            // The offset is taken from the parent's solved rectangle, since the child's position
            // was solved in the same root coordinates.
            const NSRect pr = solved[pi];
            const NSRect pb = it.parent->bounds();
            const NSRect r = solved[i];
            const double x = r.origin.x - pr.origin.x + pb.origin.x;
            // The flip in reverse: parent height 200, solved y 120 and height 50 give 200 - 120 -
            // 50 = 30, the frame value collect started from.
            const double y = it.parent->isFlipped() ? r.origin.y - pr.origin.y + pb.origin.y
                                                    : pr.size.height - (r.origin.y - pr.origin.y) - r.size.height + pb.origin.y;
            const NSRect frame = NSMakeRect(x, y, r.size.width, r.size.height);
            // Comparing first spares views that didn't move a setFrame call and whatever it
            // triggers.
            if (!NSEqualRects(frame, it.view->frame()))
                it.view->setFrame(frame);
        }
    }
};
}  // namespace

// Runs on every call without looking at the needs-layout flag. The given view acts as the root and
// keeps its own frame; only descendants that opted out of the autoresizing mask are moved.
void NSViewLayoutSubtreeIfNeeded(NSView* view)
{
    if (!view)
        return;
    NSRef<NSView> keep = NSRef<NSView>::retain(view);
    Solver s;
    s.collect(view, nullptr, 0, NSZeroRect, false);
    if (s.constraints.empty())
        return;
    s.solve();
    s.place();
    // Cleared after placing, so a mark set on one of these views while frames were being written
    // goes too.
    for (Item& it : s.items)
        NSViewSetNeedsLayout(it.view, false);
}
