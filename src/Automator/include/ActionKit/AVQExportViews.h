// The panels of an export action's settings block: the base of the format panels, the output panel
// and the recognition-language panel, every control bound by key to the action's parameter store;
// and the block's main view, which stacks the panels from the top.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ActionKit/AVQActionBlockParameters.h"
#include "Cocoa/NSControl.h"
#include "Cocoa/NSGeometry.h"
#include "Cocoa/NSView.h"
#include "VQSharedLib/LanguageChoosers.h"
#include "VQUIKit/VQControllers.h"

class NSPopover;

// Two-way binding of a control to a key of the parameter store. The control's side is one of
// "value" (a check box's state, a text field's text), "selectedTag" (a pop-up) or "enabled"; the
// options may carry a placeholder for an empty value (NSNullPlaceholderBindingOption).
class ACTIONKIT_API AVQControlBinding : public NSObject {
    NS_DECLARE_CLASS(AVQControlBinding)

    AVQControlBinding() = default;
    static NSRef<AVQControlBinding> bind(NSControl* control, const std::string& binding, AVQActionBlockParameters* store,
                                         const NSString* key, const NSDictionary* options);
    // Reads the store's value into the control again.
    void refresh();
    void unbind();
    NSControl* control() const { return boundControl; }
    const std::string& binding() const { return bindingName; }
    const NSString* key() const { return storeKey.get(); }

    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;

private:
    void push();
    NSControl* boundControl = nullptr;           // not retained: the panel owns it
    AVQActionBlockParameters* store = nullptr;  // not retained: the action owns it
    std::string bindingName;
    NSRef<NSString> storeKey;
    NSRef<NSDictionary> bindingOptions;
    bool updating = false;
    bool bound = false;
};

// The bindings a panel made, removable by control and binding name.
class ACTIONKIT_API AVQBindingSet {
public:
    ~AVQBindingSet() { removeAll(); }
    void add(NSControl* control, const std::string& binding, AVQActionBlockParameters* store, const NSString* key,
             const NSDictionary* options);
    void remove(NSControl* control, const std::string& binding);
    void removeAll();
    AVQControlBinding* find(NSControl* control, const std::string& binding) const;

private:
    std::vector<NSRef<AVQControlBinding>> bindings;
};

class ACTIONKIT_API AVQExportBaseViewControllerDelegate {
public:
    virtual ~AVQExportBaseViewControllerDelegate() = default;
    virtual void didUpdateViewSize() = 0;
};

// The base of the format panels: short and advanced modes switched by a disclosure triangle, the
// keep-pictures box and the image-quality pop-up.
class ACTIONKIT_API AVQExportBaseViewController : public CVQViewController {
    NS_DECLARE_CLASS(AVQExportBaseViewController)

    AVQExportBaseViewController() = default;
    ~AVQExportBaseViewController() override;
    void initWithBundle(NSBundle* bundle);
    // The panel's interface: the class name without its first three characters.
    virtual NSRef<NSString> panelNibName() const;

    void vqviewDidLoad() override;
    virtual void prepareControls();
    void prepareAdvancedAndShortModeHeight();
    void advancedShortModeSwitcher(NSObject* sender);
    void setViewMode(const NSNumber* mode);
    NSRef<NSNumber> viewMode() const;
    virtual void bindToParameters(const NSDictionary* options);
    virtual void unBindParameters();
    static void populatePopUpButton(NSPopUpButton* popUp, const std::vector<std::pair<NSInteger, NSRef<NSString>>>& items);
    virtual void update() {}

    virtual NSRef<NSString> exportKeepPicturesKey() const { return nullptr; }
    virtual NSRef<NSString> exportImageQualityKey() const { return nullptr; }

    double shotModeHeight() const { return shortHeight; }
    double advancedModeHeight() const { return advancedHeight; }
    AVQExportBaseViewControllerDelegate* delegate() const { return panelDelegate; }
    void setDelegate(AVQExportBaseViewControllerDelegate* value) { panelDelegate = value; }
    AVQActionBlockParameters* parameters() const { return store.get(); }
    void setParameters(AVQActionBlockParameters* value) { store = NSRef<AVQActionBlockParameters>::retain(value); }

    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;
    bool answersSelector(SEL selector) const override;

    // Outlets (set by the interface's builder).
    NSButton* disclosureTriangle = nullptr;
    NSButton* keepPicturesCheckBox = nullptr;
    NSPopUpButton* imageOptionsPopUpButton = nullptr;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;
    AVQBindingSet controlBindings;
    NSRef<AVQActionBlockParameters> store;

private:
    NSUInteger mode = 0;
    double shortHeight = 0;
    double advancedHeight = 0;
    bool modeBound = false;
    AVQExportBaseViewControllerDelegate* panelDelegate = nullptr;
};

// The output panel: file name, replace and merge boxes.
class ACTIONKIT_API AVQOpenSaveViewController : public CVQViewController {
    NS_DECLARE_CLASS(AVQOpenSaveViewController)

    AVQOpenSaveViewController() = default;
    ~AVQOpenSaveViewController() override;
    void initWithBundle(NSBundle* bundle, const NSString* extension, AVQActionBlockParameters* parameters);
    void vqviewDidLoad() override;
    void prepareControls();
    void bindParameters();
    void unbindParameters();
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;

    AVQActionBlockParameters* parameters() const { return store.get(); }
    NSString* extention() const { return extension.get(); }

    NSTextField* outputFileNameTextField = nullptr;
    NSButton* replaceExistingFileCheckBox = nullptr;
    NSButton* mergeAllFilesCheckBox = nullptr;

private:
    NSRef<AVQActionBlockParameters> store;
    NSRef<NSString> extension;
    AVQBindingSet controlBindings;
    bool observing = false;
};

// The recognition-language panel: a button that shows the chosen languages and opens the chooser.
class ACTIONKIT_API AVQLanguageSelectorViewController : public CVQViewController {
    NS_DECLARE_CLASS(AVQLanguageSelectorViewController)

    AVQLanguageSelectorViewController() = default;
    ~AVQLanguageSelectorViewController() override;
    // Null when the panel cannot be set up.
    static NSRef<AVQLanguageSelectorViewController> initWithBundle(NSBundle* bundle, AVQActionBlockParameters* parameters);
    void prepareControls();
    void showLanguagesPopup(NSObject* sender);
    // The chooser's selection changed: the button shows the names joined by ", ".
    void selectedLanguagesChanged(const std::vector<std::string>& localizedNames);
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;

    AVQActionBlockParameters* parameters() const { return store.get(); }
    bool answersSelector(SEL selector) const override;
    CLanguagesPopoverViewController* languagesChooser() const { return languagesPopoverViewController.get(); }
    NSPopover* popover() const { return languagesPopover.get(); }
    NSButton* languagesButton = nullptr;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    NSRef<AVQActionBlockParameters> store;
    NSRef<NSPopover> languagesPopover;
    NSRef<CLanguagesPopoverViewController> languagesPopoverViewController;
};

// The block's main view: stacks its panels from the top with a gap of 2 points, draws a separator in
// each gap and sizes itself (by auto layout from 10.10 on, else by its frame).
class ACTIONKIT_API AVQMainActionView : public NSView {
    NS_DECLARE_CLASS(AVQMainActionView)

    AVQMainActionView() = default;
    explicit AVQMainActionView(NSRect frame) : NSView(frame) {}
    static constexpr double placeBetweenViews = 2.0;

    void recalcSubviews();
    void updateBlockHeight();
    void updateViewPosition();
    NSSize calcViewSize(NSSize size) const;
    NSSize intrinsicContentSize();
    bool isMacOS1010OrGreate() const;
    bool isInPanelWindow() const;
    bool isInWindows() const { return window() != nullptr; }
    // The system version the sizing asks (major, minor); 10.15 unless set.
    static void setSystemVersion(int major, int minor);

    void awakeFromNib();
    void viewDidMoveToSuperview() override;
    void viewDidMoveToWindow() override;
    void didAddSubview(NSView* subview) override;
    void willRemoveSubview(NSView* subview) override;
    void setFrame(NSRect frame) override;
    void drawRect(NSRect dirtyRect) override;
    void viewDidEndLiveResize() override;

    NSSize minSize() const { return minimum; }
    void setMinSize(NSSize size) { minimum = size; }
    NSSize contentSize() const { return content; }
    bool sizeFixed() const { return fixed; }
    double superSizeBorder() const { return border; }
    bool intrinsicSizeIsOutOfDate() const { return intrinsicOutOfDate; }
    // The separators the last drawing stroked, as (y, x from, x to).
    const std::vector<std::array<double, 3>>& separators() const { return drawnSeparators; }

private:
    NSSize minimum{0, 0};
    NSSize content{0, 0};
    bool fixed = false;
    double border = 0;
    bool intrinsicOutOfDate = true;
    bool observingSuperview = false;
    std::vector<std::array<double, 3>> drawnSeparators;
};

// A panel view that keeps the width it was built with.
class ACTIONKIT_API ActionSubview : public NSView {
    NS_DECLARE_CLASS(ActionSubview)

    ActionSubview() = default;
    explicit ActionSubview(NSRect frame) : NSView(frame), base(frame.size) {}
    void awakeFromNib() { base = frame().size; }
    void setFrame(NSRect frame) override;
    NSSize baseSize() const { return base; }
    void setBaseSize(NSSize size) { base = size; }

private:
    NSSize base{0, 0};
};
