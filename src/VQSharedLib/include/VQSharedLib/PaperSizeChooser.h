// The paper-size chooser of the export settings: a pop-up bound to a size key and a margins key of
// any key-value-coding object, the custom size window it opens, and the transformer that shows the
// window's inches as millimetres.
#pragma once

#include <vector>

#include "Cocoa/NSControl.h"
#include "Cocoa/NSKitSupport.h"
#include "VQUIKit/VQControllers.h"

#define VQSHARED_PAPER_API __attribute__((visibility("default")))

// Margins types of the custom size window.
enum : NSInteger {
    VQMarginsAutomatic = 0,
    VQMarginsNarrow = 1,
    VQMarginsModerate = 2,
    VQMarginsNormal = 3,
    VQMarginsWide = 4,
    VQMarginsCustom = 5,
};

// The margins of a fixed type as a rectangle (left, bottom, right, top in inches); zero for the
// automatic type and for codes outside the fixed ones.
VQSHARED_PAPER_API NSRect VQMarginsOfType(NSInteger type);
// The margins key (value of ExportAutoMargins…) of a fixed type; null for the custom type.
VQSHARED_PAPER_API NSRef<NSString> VQMarginsKeyOfType(NSInteger type);

// A record of one binding: name, observed object and key path.
class VQSHARED_PAPER_API CVQBindingClass : public NSObject {
    NS_DECLARE_CLASS(CVQBindingClass)
public:
    NSRef<NSString> binding;
    NSRef<NSObject> object;
    NSRef<NSString> keyPath;
};

// Inches (the model) to the display unit of the user defaults ("MeasurmentUnitTo": 0 millimetres,
// 1 inches) and back.
class VQSHARED_PAPER_API CMeasurmentUnitsValueTransformer : public NSValueTransformer {
    NS_DECLARE_CLASS(CMeasurmentUnitsValueTransformer)
public:
    static bool allowsReverseTransformation() { return true; }
    bool allowsReverse() const override { return allowsReverseTransformation(); }
    const NSClass* transformedValueClass() const override;
    NSRef<NSObject> transformedValue(NSObject* value) const override;
    NSRef<NSObject> reverseTransformedValue(NSObject* value) const override;
    // Whole millimetres, halves away from zero.
    static NSRef<NSNumber> inchToMm(const NSNumber* value);
    static NSRef<NSNumber> mmToInch(const NSNumber* value);
    // The model's unit: always inches; the setter only records the value in the user defaults.
    NSInteger transformFrom() const { return 1; }
    void setTransformFrom(NSInteger unit);
    NSInteger transformTo() const;
    void setTransformTo(NSInteger unit);
};

// The custom paper size window: width, height, a margins type and four margins, in inches.
class VQSHARED_PAPER_API CPaperSettingsWindowController : public CVQWindowController {
    NS_DECLARE_CLASS(CPaperSettingsWindowController)
public:
    CPaperSettingsWindowController();
    ~CPaperSettingsWindowController() override;

    double paperSizeWidth = 0, paperSizeHeight = 0;
    double paperMarginTop = 0, paperMarginRight = 0, paperMarginBottom = 0, paperMarginLeft = 0;
    NSInteger marginsType() const { return typeCode; }
    void setMarginsType(NSInteger code);
    // The type the four margins stand for (5 when none of the fixed ones).
    void updateMarginsType();
    void measurmentUnitChanged(NSObject* sender);
    void windowDidLoad() override;

    // Key-value coding of the seven properties; a margin edited this way recomputes the type.
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;
    void setNilValueForKey(const NSString* key);
    bool answersSelector(SEL selector) const override;

    // The window's controls (set by its builder; owned by the window).
    NSTextField* widthField = nullptr;
    NSTextField* heightField = nullptr;
    NSTextField* topField = nullptr;
    NSTextField* rightField = nullptr;
    NSTextField* bottomField = nullptr;
    NSTextField* leftField = nullptr;
    NSPopUpButton* marginsTypePopUp = nullptr;
    NSPopUpButton* unitPopUp = nullptr;
    // Shows the controller's values in the controls and takes the user's edits back.
    void connectControls();
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    double* field(const NSString* key);
    void announce(const char* key);
    void showInControls();
    void takeFromControl(NSControl* control);
    NSControl* editing = nullptr;
    NSInteger typeCode = 0;
    bool changeMarginType = false;
    bool showing = false;
    std::vector<std::pair<NSControl*, const char*>> links;
};

// The paper-size pop-up: "Automatic", "Custom size...", a separator and the named formats; bound to
// a size key and a margins key ("paperSize", "paperMargins").
class VQSHARED_PAPER_API CVQPaperSizePopUpButton : public NSPopUpButton {
    NS_DECLARE_CLASS(CVQPaperSizePopUpButton)
public:
    CVQPaperSizePopUpButton() : CVQPaperSizePopUpButton(NSZeroRect) {}
    // As made from a window description: filled, automatic size and margins.
    explicit CVQPaperSizePopUpButton(NSRect frame);
    ~CVQPaperSizePopUpButton() override;

    void bindPaperSizeAndMarginsToObject(NSObject* object, const NSString* sizeKey, const NSString* marginsKey);
    void unbindPaperSizeAndMarginsWithPaperSizeKey(const NSString* sizeKey, const NSString* marginsKey);
    void resetToDefaults();

    NSString* paperSize() const { return size.get(); }
    void setPaperSize(const NSString* value);
    NSString* paperMargins() const { return margins.get(); }
    void setPaperMargins(const NSString* value);
    NSInteger selectedFormat() const { return formatIndex; }
    void setSelectedFormat(NSInteger index);
    // The index of the item of the stored size: 0 for the zero size, −1 when no format has it.
    NSInteger itemIndexForCurrentPaperSizeAndMargins() const;

    void paperFormatChanged(NSObject* sender);
    void defineCustomPaperSize(NSObject* sender);

    NSRef<NSObject> transformValue(NSObject* value, const NSDictionary* bindingInfo) const;
    NSRef<NSObject> reverseTransformValue(NSObject* value, const NSDictionary* bindingInfo) const;
    NSRef<NSObject> propagateForBinding(const NSString* binding) const;
    void propagateValue(NSObject* value, const NSString* binding);

    // The custom size window while it runs, else null.
    CPaperSettingsWindowController* customWindow() const { return openWindow.get(); }

    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;
    void observeValueForKeyPath(const NSString* keyPath, NSObject* object, const NSDictionary* change, void* context) override;
    bool answersSelector(SEL selector) const override;

protected:
    NSRef<NSObject> answerSelector(SEL selector, NSObject* argument) override;

private:
    void prepareContent();
    void populatePaperSizePopUpButton();
    NSRef<NSString> size;
    NSRef<NSString> margins;
    NSRef<CPaperSettingsWindowController> openWindow;
    NSInteger formatIndex = 0;
    bool selecting = false;
};
