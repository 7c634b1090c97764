// Stacked titled sections of which at most one is open; each slides open and shut by animating
// one layout constraint.
#pragma once

#include "Cocoa/NSControl.h"
#include "VQUIKit/VQView.h"

class CVQAccordionView;

// Both the source of the sections and their listener: the two pure virtual methods must be
// implemented, while the two notifications have empty bodies and may be left out.
class VQUIKIT_API CVQAccordionViewDelegate {
public:
    virtual ~CVQAccordionViewDelegate() = default;
    virtual NSRef<NSArray> accordionViewItemIdentifiers(CVQAccordionView* accordion) = 0;
    virtual NSRef<class CVQAccordionItemView> accordionViewViewForItemIdentifier(CVQAccordionView* accordion,
                                                                                NSString* identifier) = 0;
    // Optional, answered when respondsToSelector says so (or always for non-NSObject delegates).
    virtual void accordionViewDidExpandItemWithIdentifier(CVQAccordionView* accordion, NSString* identifier) {}
    virtual void accordionViewDidCollapseItemWithIdentifier(CVQAccordionView* accordion, NSString* identifier) {}
};

// One section, made of a header with its button above a content view. The content may be null,
// since the default constructor passes null on.
class VQUIKIT_API CVQAccordionItemView : public CVQView {
    NS_DECLARE_CLASS(CVQAccordionItemView)

    CVQAccordionItemView() : CVQAccordionItemView(nullptr) {}
    explicit CVQAccordionItemView(NSView* contentView);  // initWithContentView:
    ~CVQAccordionItemView() override;

    void createHeader();
    void applyDefaultAppearance();
    // Left empty so that CVQView's own drawing does not run for the item.
    void drawRect(NSRect) override {}
    void viewWillMoveToSuperview(NSView* newSuperview) override;
    void expandAnimated(bool animated);
    void collapseAnimated(bool animated);
    bool isExpanded() const { return expanded; }
    NSView* contentView() const { return content.get(); }
    NSView* headerView() const { return header.get(); }
    NSButton* button() const { return headerButton.get(); }
    NSLayoutConstraint* heightConstraint() const { return height.get(); }
    // The title is stored only in the header button, and neither accessor checks for null, so the
    // button must exist before either is called.
    NSString* title() const { return headerButton->title(); }
    void setTitle(const NSString* value) { headerButton->setTitle(value); }
    // The header's appearance stands for the whole item; while there is no header, the one
    // inherited from CVQView is returned instead.
    CVQAppearance* vqAppearance() const override { return header ? header->vqAppearance() : CVQView::vqAppearance(); }
    void setVqAppearance(CVQAppearance* value) override;

private:
    void finishExpanding();
    NSRef<CVQView> header;
    NSRef<NSButton> headerButton;
    NSRef<NSLayoutConstraint> height;
    bool expanded = false;
    double contentHeight = 0;
    NSRef<NSView> content;
};

class VQUIKIT_API CVQAccordionView : public CVQView {
    NS_DECLARE_CLASS(CVQAccordionView)

    CVQAccordionView() = default;
    explicit CVQAccordionView(NSRect frame) : CVQView(frame) {}
    // Flipped coordinates put the origin at the top left with y growing downwards, which is the
    // direction sections stack in.
    bool isFlipped() const override { return true; }

    CVQAccordionViewDelegate* delegate() const { return accordionDelegate; }
    // Stored as a plain pointer that keeps nothing alive: a delegate that goes away first must be
    // replaced or set to null here.
    void setDelegate(CVQAccordionViewDelegate* value) { accordionDelegate = value; }
    void reloadItems();
    void expandItemWithIdentifier(NSString* identifier, bool animated);
    void collapseItemWithIdentifier(NSString* identifier, bool animated);
    void toggleItemWithIdentifier(NSString* identifier, bool animated);
    void collapseAllItemsAnimated(bool animated);
    // The action of the header buttons.
    void toggleItem(NSObject* sender);
    CVQAccordionItemView* itemWithIdentifier(NSString* identifier) const;
    bool answersSelector(SEL s) const override;

protected:
    NSRef<NSObject> answerSelector(SEL s, NSObject* argument) override;

private:
    // Made with the accordion, one dictionary for each instance, so it is empty rather than null
    // before the first load.
    NSRef<NSMutableDictionary> cached = NSMutableDictionary::dictionary();
    // Asks the window to link its key views again (the items' content came or went).
    void recalculateKeyViewLoop();
    CVQAccordionViewDelegate* accordionDelegate = nullptr;
};
