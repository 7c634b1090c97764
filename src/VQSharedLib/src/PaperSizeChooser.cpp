/*
 * Lets the user pick a paper size and margins from a pop-up, or type them in a modal window, and
 * writes the choice to a bound object. Sizes and margins travel as text: a size of two zeros means
 * automatic, and margins are a named key or a rectangle text. The window keeps its numbers in
 * inches, and the transformer turns them into the display unit and back. Both classes observe
 * their own properties and controls, so flags such as showing, selecting and changeMarginType must
 * be set around changes made by the code itself, or those changes would be taken for user input.
 */
#include "VQSharedLib/PaperSizeChooser.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "Cocoa/NSGeometryStrings.h"
#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSLog.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSUserDefaults.h"
#include "PObj/Strings.h"
#include "VQSharedLib/InterfaceStrings.h"
#include "VQSharedLib/PaperFormats.h"
#include "VQSharedLib/SharedNames.h"

NS_IMPLEMENT_CLASS(CVQBindingClass, NSObject)
NS_IMPLEMENT_CLASS(CMeasurmentUnitsValueTransformer, NSValueTransformer)
NS_IMPLEMENT_CLASS(CPaperSettingsWindowController, CVQWindowController)
NS_IMPLEMENT_CLASS(CVQPaperSizePopUpButton, NSPopUpButton)

namespace {

NSRef<NSString> Wide(const wchar_t* text)
{
    return NSString::stringWithUnicodeString(PObj::CUnicodeString(text));
}

// A missing value can arrive as a null pointer or as the NSNull object, and both count as nothing.
bool IsNothing(const NSObject* object)
{
    return !object || object == NSNull::null();
}

// Two nulls are equal, and a null never equals a string, not even an empty one. The setters of the
// pop-up rely on this to stop repeated writes.
bool Equal(const NSString* a, const NSString* b)
{
    return a == b || (a && b && a->isEqualToString(b));
}

// The action messages a class takes by name, each with the member that does it.
template <typename T>
class ActionTable {
public:
    using Action = void (T::*)(NSObject*);
    ActionTable(std::initializer_list<std::pair<const char*, Action>> list) : actions(list) {}
    // The member of the message, or null.
    Action find(SEL selector) const
    {
        // The whole name is compared, colon included, and the first matching entry wins.
        for (const auto& [name, action] : actions)
            if (sel_isEqual(selector, name))
                return action;
        return nullptr;
    }
    // Does the message; false when the table has none of that name.
    bool perform(T* self, SEL selector, NSObject* argument) const
    {
        const Action action = find(selector);
        if (action)
            (self->*action)(argument);
        // False tells the caller that nothing was run, so it can pass the message on to its base
        // class.
        return action != nullptr;
    }

private:
    std::vector<std::pair<const char*, Action>> actions;
};

const char* const MarginKeys[] = {"paperMarginTop", "paperMarginRight", "paperMarginBottom", "paperMarginLeft"};
const char* const SizeKeys[] = {"paperSizeWidth", "paperSizeHeight"};

}  // namespace

NSRect VQMarginsOfType(NSInteger type)
{
    switch (type) {
    case VQMarginsNarrow:
        return NSMakeRect(0.5, 0.5, 0.5, 0.5);
    case VQMarginsModerate:
        return NSMakeRect(0.75, 1, 0.75, 1);
    case VQMarginsNormal:
        // Left 1.18, bottom 0.79, right 0.59 and top 0.79 inches, which inchToMm shows as 30, 20,
        // 15 and 20 mm.
        return NSMakeRect(1.18, 0.79, 0.59, 0.79);
    case VQMarginsWide:
        return NSMakeRect(2, 1, 2, 1);
    // Automatic margins end up here as well, so four zeros stand for automatic in
    // updateMarginsType.
    default:
        return NSMakeRect(0, 0, 0, 0);
    }
}

// Gives the text under which a named margin type is stored. A custom type has no name and gives
// null; its margins are stored as a rectangle text instead.
NSRef<NSString> VQMarginsKeyOfType(NSInteger type)
{
    switch (type) {
    case VQMarginsAutomatic:
        return Wide(ExportAutoMargins);
    case VQMarginsNarrow:
        return Wide(ExportNarrowMargins);
    case VQMarginsModerate:
        return Wide(ExportModerateMargins);
    case VQMarginsNormal:
        return Wide(ExportNormalMargins);
    case VQMarginsWide:
        return Wide(ExportWideMargins);
    default:
        return nullptr;
    }
}

// --- the measurement transformer ------------------------------------------------------------------

const NSClass* CMeasurmentUnitsValueTransformer::transformedValueClass() const
{
    return NSNumber::staticClass();
}

// Rounds to whole millimetres: 8.27 inches are 210.058 mm and become 210. A null number counts as
// 0.
NSRef<NSNumber> CMeasurmentUnitsValueTransformer::inchToMm(const NSNumber* value)
{
    return NSNumber::numberWithDouble(std::round((value ? value->doubleValue() : 0) * 25.4));
}

NSRef<NSNumber> CMeasurmentUnitsValueTransformer::mmToInch(const NSNumber* value)
{
    return NSNumber::numberWithDouble(std::round(value ? value->doubleValue() : 0) / 25.4);
}

// The units are kept in the user defaults, not in the object, so separate transformer instances
// share them and a temporary one is enough to read or change them.
void CMeasurmentUnitsValueTransformer::setTransformFrom(NSInteger unit)
{
    NSUserDefaults::standardUserDefaults()->setInteger(unit, NSStr("MeasurmentUnitFrom").get());
}

NSInteger CMeasurmentUnitsValueTransformer::transformTo() const
{
    return NSUserDefaults::standardUserDefaults()->integerForKey(NSStr("MeasurmentUnitTo").get());
}

void CMeasurmentUnitsValueTransformer::setTransformTo(NSInteger unit)
{
    NSUserDefaults::standardUserDefaults()->setInteger(unit, NSStr("MeasurmentUnitTo").get());
}

// Converts a stored value for display. The target unit picks the formula: 1 is inches and 0 is
// millimetres. With equal units the value is passed through untouched, whatever its class;
// otherwise something that is no number is converted as 0, and an unknown target unit gives null.
NSRef<NSObject> CMeasurmentUnitsValueTransformer::transformedValue(NSObject* value) const
{
    const NSInteger to = transformTo();
    if (transformFrom() == to)
        return NSRef<NSObject>::retain(value);
    const auto* number = dynamic_cast<const NSNumber*>(value);
    if (to == 1)
        return mmToInch(number);
    if (to == 0)
        return inchToMm(number);
    return nullptr;
}

// The same choice in the other direction, made by the source unit. With source 1 and target 0, a
// typed 210 comes back as about 8.2677 inches.
NSRef<NSObject> CMeasurmentUnitsValueTransformer::reverseTransformedValue(NSObject* value) const
{
    const NSInteger from = transformFrom();
    if (from == transformTo())
        return NSRef<NSObject>::retain(value);
    const auto* number = dynamic_cast<const NSNumber*>(value);
    if (from == 1)
        return mmToInch(number);
    if (from == 0)
        return inchToMm(number);
    return nullptr;
}

// --- the custom size window -----------------------------------------------------------------------

CPaperSettingsWindowController::CPaperSettingsWindowController()
{
    initWithWindowNibName(defaultNibName());
}

CPaperSettingsWindowController::~CPaperSettingsWindowController()
{
    for (const auto& [control, key] : links)
        control->removeObserver(this, NSStr(control == unitPopUp ? "selectedTag" : "stringValue").get());
    // A filled links list also marks that connectControls has registered this object as observer
    // of its own keys. Without that registration there is nothing to remove.
    if (!links.empty())
        for (const char* key : {"paperSizeWidth", "paperSizeHeight", "paperMarginTop", "paperMarginRight",
                                "paperMarginBottom", "paperMarginLeft", "marginsType"})
            removeObserver(this, NSStr(key).get());
}

// Maps a property name to the member behind it, so reading and writing by key share one list of
// names. Null means the key is not one of the six lengths, and the callers then try other
// handling. The margin type is not a length and is handled apart.
double* CPaperSettingsWindowController::field(const NSString* key)
{
    if (!key)
        return nullptr;
    const std::string name = key->utf8();
    if (name == "paperSizeWidth")
        return &paperSizeWidth;
    if (name == "paperSizeHeight")
        return &paperSizeHeight;
    if (name == "paperMarginTop")
        return &paperMarginTop;
    if (name == "paperMarginRight")
        return &paperMarginRight;
    if (name == "paperMarginBottom")
        return &paperMarginBottom;
    if (name == "paperMarginLeft")
        return &paperMarginLeft;
    return nullptr;
}

// Sends a change notice without changing the value. It is for the case where the stored inches
// stay the same but their display has to be redrawn.
void CPaperSettingsWindowController::announce(const char* key)
{
    NSRef<NSString> name = NSStr(key);
    willChangeValueForKey(name.get());
    didChangeValueForKey(name.get());
}

NSRef<NSObject> CPaperSettingsWindowController::valueForKey(const NSString* key) const
{
    // The cast is needed because field hands out a writable pointer; here the value is just read.
    if (double* value = const_cast<CPaperSettingsWindowController*>(this)->field(key))
        return NSNumber::numberWithDouble(*value);
    if (key && key->utf8() == "marginsType")
        return NSNumber::numberWithInteger(typeCode);
    return CVQWindowController::valueForKey(key);
}

// Accepts a number or a text for a length; a text such as "0.5" is parsed, and an object of
// another class gives 0. The margin type goes to setMarginsType, and keys unknown to field go to
// the base class. Values are expected in inches, so callers convert from the display unit first.
void CPaperSettingsWindowController::setValueForKey(NSObject* value, const NSString* key)
{
    if (key && key->utf8() == "marginsType") {
        const auto* number = dynamic_cast<const NSNumber*>(value);
        setMarginsType(number ? number->integerValue() : 0);
        return;
    }
    double* target = field(key);
    if (!target) {
        CVQWindowController::setValueForKey(value, key);
        return;
    }
    if (IsNothing(value)) {
        setNilValueForKey(key);
        return;
    }
    const auto* number = dynamic_cast<const NSNumber*>(value);
    const auto* text = dynamic_cast<const NSString*>(value);
    willChangeValueForKey(key);
    *target = number ? number->doubleValue() : text ? std::strtod(text->UTF8String(), nullptr) : 0;
    didChangeValueForKey(key);
    // The rfind call tests whether the key starts with "paperMargin". A margin changed on its own
    // may no longer fit the named type, so the type is worked out again, unless setMarginsType is
    // the one writing.
    if (key->utf8().rfind("paperMargin", 0) == 0 && changeMarginType)
        updateMarginsType();
}

// Clears a length by storing 0. It passes a real number object, so setValueForKey does not come
// back here.
void CPaperSettingsWindowController::setNilValueForKey(const NSString* key)
{
    setValueForKey(NSNumber::numberWithDouble(0).get(), key);
}

// Sets the type and, unless it is custom, writes the four margins that belong to it. The custom
// type leaves the present margins alone.
void CPaperSettingsWindowController::setMarginsType(NSInteger code)
{
    willChangeValueForKey(NSStr("marginsType").get());
    typeCode = code;
    didChangeValueForKey(NSStr("marginsType").get());
    // Keeps the four writes below from calling updateMarginsType. Going from narrow to moderate,
    // the first write would give left 0.75 with the others still at 0.5, which fits no named type,
    // and the type would flip to custom halfway.
    changeMarginType = false;
    if (code != VQMarginsCustom) {
        const NSRect m = VQMarginsOfType(code);
        setValueForKey(NSNumber::numberWithDouble(m.origin.x).get(), NSStr("paperMarginLeft").get());
        setValueForKey(NSNumber::numberWithDouble(m.origin.y).get(), NSStr("paperMarginBottom").get());
        setValueForKey(NSNumber::numberWithDouble(m.size.width).get(), NSStr("paperMarginRight").get());
        setValueForKey(NSNumber::numberWithDouble(m.size.height).get(), NSStr("paperMarginTop").get());
    }
    changeMarginType = true;
}

// Finds the named type whose four margins equal the present ones exactly, or custom if none does.
// Four times 0.5 gives narrow; changing one of them to 0.6 gives custom, and four zeros give
// automatic.
void CPaperSettingsWindowController::updateMarginsType()
{
    const NSRect now = NSMakeRect(paperMarginLeft, paperMarginBottom, paperMarginRight, paperMarginTop);
    NSInteger type = VQMarginsCustom;
    for (NSInteger code : {VQMarginsAutomatic, VQMarginsNarrow, VQMarginsModerate, VQMarginsNormal, VQMarginsWide}) {
        const NSRect fixed = VQMarginsOfType(code);
        if (fixed.origin.x == now.origin.x && fixed.origin.y == now.origin.y && fixed.size.width == now.size.width &&
            fixed.size.height == now.size.height) {
            type = code;
            break;
        }
    }
    // This writes the same margins again for a named type, but with changeMarginType off, so it
    // does not lead back here.
    setMarginsType(type);
}

void CPaperSettingsWindowController::measurmentUnitChanged(NSObject*)
{
    // With no field marked as being edited, showInControls redraws all of them in the new unit,
    // including the one last typed into.
    editing = nullptr;
    // Asking for the window could load it, so that is done only when it is already loaded. Making
    // the window itself first responder takes the focus away from a text field.
    if (NSWindow* w = isWindowLoaded() ? window() : nullptr)
        w->makeFirstResponder(w);
    // The stored inches do not change with the unit, so the keys are announced by hand to make
    // showInControls run.
    for (const char* key : SizeKeys)
        announce(key);
    for (const char* key : MarginKeys)
        announce(key);
}

void CPaperSettingsWindowController::windowDidLoad()
{
    // Margins may have been written straight into the members before the window was loaded,
    // without a matching type. The type is therefore derived first, and the controls are connected
    // last so that they start with the finished values.
    changeMarginType = true;
    updateMarginsType();
    connectControls();
}

namespace {

// Both answersSelector and answerSelector look in this table, so an action added here is announced
// and carried out together.
const ActionTable<CPaperSettingsWindowController> WindowActions = {
    {"measurmentUnitChanged:", &CPaperSettingsWindowController::measurmentUnitChanged},
    {"closeWindow:", &CPaperSettingsWindowController::closeWindow}};

}  // namespace

bool CPaperSettingsWindowController::answersSelector(SEL selector) const
{
    return WindowActions.find(selector) || CVQWindowController::answersSelector(selector);
}

NSRef<NSObject> CPaperSettingsWindowController::answerSelector(SEL selector, NSObject* argument)
{
    if (!WindowActions.perform(this, selector, argument))
        return CVQWindowController::answerSelector(selector, argument);
    // The actions return nothing, so a handled message gives null.
    return nullptr;
}

// The fields show the values through the transformer (millimetres when that is the display unit);
// what the user types goes back through it.
void CPaperSettingsWindowController::connectControls()
{
    // Running twice would register the observers twice, so a filled list ends the call.
    if (!links.empty())
        return;
    // The unit pop-up has no key because its value belongs to the transformer, not to a property
    // of this window. Code that walks the links has to deal with it before using the key.
    const std::pair<NSControl*, const char*> all[] = {
        {widthField, "paperSizeWidth"}, {heightField, "paperSizeHeight"},   {topField, "paperMarginTop"},
        {rightField, "paperMarginRight"}, {bottomField, "paperMarginBottom"}, {leftField, "paperMarginLeft"},
        {marginsTypePopUp, "marginsType"}, {unitPopUp, nullptr}};
    // Controls that are not present are left out, so the other methods can use the linked ones
    // without a null test.
    for (const auto& link : all)
        if (link.first)
            links.push_back(link);
    if (links.empty())
        return;
    for (const char* key : {"paperSizeWidth", "paperSizeHeight", "paperMarginTop", "paperMarginRight",
                            "paperMarginBottom", "paperMarginLeft", "marginsType"})
        addObserver(this, NSStr(key).get(), 0, nullptr);
    for (const auto& [control, key] : links)
        control->addObserver(this, NSStr(dynamic_cast<NSPopUpButton*>(control) ? "selectedTag" : "stringValue").get(), 0,
                             nullptr);
    // Observing with options 0 reports later changes and not the present value, so the controls
    // are filled once here.
    showInControls();
}

void CPaperSettingsWindowController::showInControls()
{
    // Setting a control triggers its observer. Without this flag the displayed text would be read
    // back as input: 8.27 inches shown as "210" would be stored as about 8.2677.
    showing = true;
    CMeasurmentUnitsValueTransformer transformer;
    for (const auto& [control, key] : links) {
        // The field being typed into keeps what the user typed.
        if (control == editing)
            continue;
        if (control == unitPopUp) {
            static_cast<NSPopUpButton*>(control)->selectItemWithTag(transformer.transformTo());
        } else if (control == marginsTypePopUp) {
            static_cast<NSPopUpButton*>(control)->selectItemWithTag(typeCode);
        } else {
            NSRef<NSObject> shown = transformer.transformedValue(valueForKey(NSStr(key).get()).get());
            const auto* number = dynamic_cast<const NSNumber*>(shown.get());
            // The text stays empty when the transformer gives no number. Otherwise it has at most
            // two decimals and no trailing zeros: 8.2677 is shown as "8.27" and 210 as "210".
            char text[32] = "";
            if (number)
                std::snprintf(text, sizeof text, "%g", std::round(number->doubleValue() * 100) / 100);
            control->setStringValue(NSStr(text).get());
        }
    }
    showing = false;
}

// Takes over what the user did in one control. The unit pop-up changes the display unit, the
// margin pop-up sets a whole type, and a text field is converted to inches and stored under its
// key.
void CPaperSettingsWindowController::takeFromControl(NSControl* control)
{
    for (const auto& [linked, key] : links) {
        if (linked != control)
            continue;
        if (control == unitPopUp) {
            // The new unit has to be stored before the redraw, because showInControls reads it
            // again from the defaults.
            CMeasurmentUnitsValueTransformer().setTransformTo(static_cast<NSPopUpButton*>(control)->selectedTag());
            measurmentUnitChanged(control);
        } else if (control == marginsTypePopUp) {
            setMarginsType(static_cast<NSPopUpButton*>(control)->selectedTag());
        } else {
            // Storing the value notifies this object, which redraws the controls while the user is
            // still typing. Marking the field keeps its text as typed, and Done clears the mark on
            // every way out of the block.
            editing = control;
            struct Done {
                NSControl*& field;
                ~Done() { field = nullptr; }
            } done{editing};
            const std::string text = control->stringValue() ? control->stringValue()->utf8() : std::string();
            char* end = nullptr;
            // Parsing stops at the first character that does not belong to the number, so "210 mm"
            // gives 210. Empty text, or text with no number at its start, is stored as 0.
            const double typed = std::strtod(text.c_str(), &end);
            if (text.empty() || end == text.c_str())
                setNilValueForKey(NSStr(key).get());
            else
                setValueForKey(
                    CMeasurmentUnitsValueTransformer().reverseTransformedValue(NSNumber::numberWithDouble(typed).get()).get(),
                    NSStr(key).get());
        }
    }
}

// Changes run both ways through here: one of this window's own properties redraws the controls,
// and a changed control is read into the properties. While showInControls is writing, both are
// ignored.
void CPaperSettingsWindowController::observeValueForKeyPath(const NSString*, NSObject* object, const NSDictionary*, void*)
{
    if (showing)
        return;
    if (object == this)
        showInControls();
    else if (auto* control = dynamic_cast<NSControl*>(object))
        takeFromControl(control);
}

// --- the pop-up -----------------------------------------------------------------------------------

CVQPaperSizePopUpButton::CVQPaperSizePopUpButton(NSRect frame) : NSPopUpButton(frame, false)
{
    VQSharedLibLocalizedStrings::load();
    prepareContent();
    // The size starts as null, so this first call counts as a change and selects the automatic
    // item. With no binding made yet, propagateValue ends without writing anywhere.
    setPaperSize(NSStringFromSize(NSZeroSize).get());
    setPaperMargins(Wide(ExportAutoMargins).get());
}

CVQPaperSizePopUpButton::~CVQPaperSizePopUpButton()
{
    removeObserver(this, NSStr("selectedIndex").get());
}

void CVQPaperSizePopUpButton::prepareContent()
{
    // The menu is filled before the observer is added, so selection changes during the filling are
    // not taken for a choice. Each call adds one observer and the destructor removes one, so this
    // belongs to construction alone.
    populatePaperSizePopUpButton();
    // The selected index follows "selectedFormat" and the other way round.
    addObserver(this, NSStr("selectedIndex").get(), 0, nullptr);
}

// Builds the menu in a fixed order: automatic at index 0, custom at 1, a separator at 2, then the
// formats from 3 on. itemIndexForCurrentPaperSizeAndMargins depends on the places of the first
// two.
void CVQPaperSizePopUpButton::populatePaperSizePopUpButton()
{
    removeAllItems();
    addItemWithTitle(MSG_EXPORT_PAPER_SIZE_AUTO);
    lastItem()->setTag(AutomaticPaperSizeItemTag);
    lastItem()->setAction("paperFormatChanged:");
    lastItem()->setTarget(this);
    addItemWithTitle(MSG_EXPORT_PAPER_SIZE_CUSTOM);
    lastItem()->setTag(CustomPaperSizeItemTag);
    lastItem()->setAction("defineCustomPaperSize:");
    lastItem()->setTarget(this);
    menu()->addItem(NSMenuItem::separatorItem().get());
    NSArray* formats = CPaperFormatHolder::supportedPaperFormats();
    for (NSUInteger i = 0; formats && i < formats->count(); ++i)
        if (auto* format = dynamic_cast<CPaperFormat*>(formats->objectAtIndex(i))) {
            addItemWithTitle(format->name());
            // The tag marks a listed format. It has to stay below AutomaticPaperSizeItemTag, since
            // paperFormatChanged tells the two apart that way.
            lastItem()->setTag(0);
            // The format travels with its item, so the size is later read from the item and not
            // from its title.
            lastItem()->setRepresentedObject(format);
        }
    selecting = true;
    selectItemAtIndex(itemIndexForCurrentPaperSizeAndMargins());
    selecting = false;
}

// Finds the item for the stored size; the margins play no part in it. A missing or zero size gives
// the automatic item. "{8.27, 11.69}" gives A4 at index 7, while the turned "{11.69, 8.27}"
// matches no format and gives the custom item.
NSInteger CVQPaperSizePopUpButton::itemIndexForCurrentPaperSizeAndMargins() const
{
    const NSSize current = size ? NSSizeFromString(size.get()) : NSZeroSize;
    if (current.width == 0 && current.height == 0)
        return 0;
    for (NSInteger i = 0; i < numberOfItems(); ++i)
        if (auto* format = dynamic_cast<CPaperFormat*>(itemAtIndex(i)->representedObject()))
            if (format->size().width == current.width && format->size().height == current.height)
                return i;
    // The tag of the custom item is returned as its index, so its value and the item's place in
    // the menu are tied together.
    return CustomPaperSizeItemTag;
}

void CVQPaperSizePopUpButton::bindPaperSizeAndMarginsToObject(NSObject* object, const NSString* sizeKey,
                                                              const NSString* marginsKey)
{
    NSRef<NSObject> storedSize = object->valueForKey(sizeKey);
    NSRef<NSObject> storedMargins = object->valueForKey(marginsKey);
    // A stored value that is no string is treated as missing. The members are set directly,
    // because setPaperSize would also propagate.
    size = dynamic_cast<NSString*>(storedSize.get()) ? NSString::stringWithString(static_cast<NSString*>(storedSize.get())) : nullptr;
    margins = dynamic_cast<NSString*>(storedMargins.get()) ? NSString::stringWithString(static_cast<NSString*>(storedMargins.get()))
                                                            : nullptr;
    // The selection comes before the two binds, since paperFormatChanged sets normal margins for a
    // listed format, and through a binding already in place that would be written to the object.
    setSelectedFormat(itemIndexForCurrentPaperSizeAndMargins());
    auto options = NSMutableDictionary::dictionary();
    options->setObject(NSNumber::numberWithBool(true).get(), NSContinuouslyUpdatesValueBindingOption);
    bind(Wide(VQPaperSizeValueBinding).get(), object, sizeKey, options.get());
    bind(Wide(VQPaperMarginsValueBinding).get(), object, marginsKey, options.get());
}

// The bindings are found by their own names, so neither key is used. The pop-up keeps its present
// size and margins.
void CVQPaperSizePopUpButton::unbindPaperSizeAndMarginsWithPaperSizeKey(const NSString*, const NSString*)
{
    unbind(Wide(VQPaperSizeValueBinding).get());
    unbind(Wide(VQPaperMarginsValueBinding).get());
}

// Selecting the automatic item also sets the zero size and the automatic margins, and writes them
// to the bound object.
void CVQPaperSizePopUpButton::resetToDefaults()
{
    setSelectedFormat(indexOfItemWithTag(AutomaticPaperSizeItemTag));
}

void CVQPaperSizePopUpButton::setPaperSize(const NSString* value)
{
    // Nothing over nothing is no change either: writing it back would come back through the
    // binding without end.
    if (Equal(size.get(), value))
        return;
    // The member is set before the value is propagated. If the binding sends the same text back,
    // the test above finds it equal and the round ends.
    size = value ? NSString::stringWithString(value) : nullptr;
    propagateValue(size.get(), Wide(VQPaperSizeValueBinding).get());
    // Without the flag the observer would treat this selection as a user's choice, and
    // paperFormatChanged would then replace the margins.
    selecting = true;
    selectItemAtIndex(itemIndexForCurrentPaperSizeAndMargins());
    selecting = false;
}

// Unlike the size, the margins have no item of their own in the menu, so the selection stays as it
// is.
void CVQPaperSizePopUpButton::setPaperMargins(const NSString* value)
{
    if (Equal(margins.get(), value))
        return;
    margins = value ? NSString::stringWithString(value) : nullptr;
    propagateValue(margins.get(), Wide(VQPaperMarginsValueBinding).get());
}

void CVQPaperSizePopUpButton::setSelectedFormat(NSInteger index)
{
    formatIndex = index;
    // The observer is kept quiet because paperFormatChanged is called directly below; otherwise
    // the same choice would be handled through both ways.
    selecting = true;
    selectItemAtIndex(index);
    selecting = false;
    paperFormatChanged(this);
}

// Turns the selected item into a size and margins. A4 gives "{8.27, 11.69}" with normal margins,
// and automatic gives a zero size with automatic margins. The setters skip values that are already
// there.
void CVQPaperSizePopUpButton::paperFormatChanged(NSObject*)
{
    if (NSMenuItem* item = selectedItem()) {
        const NSInteger tag = item->tag();
        // The custom item carries no size of its own. Its values come from the window in
        // defineCustomPaperSize, so nothing is written here.
        if (tag == CustomPaperSizeItemTag) {
        } else if (tag < AutomaticPaperSizeItemTag) {
            auto* format = dynamic_cast<CPaperFormat*>(item->representedObject());
            setPaperSize(NSStringFromSize(format ? format->size() : NSZeroSize).get());
            setPaperMargins(Wide(ExportNormalMargins).get());
        } else {
            setPaperSize(NSStringFromSize(NSZeroSize).get());
            setPaperMargins(Wide(ExportAutoMargins).get());
        }
    }
    // The pop-up's own action is sent on every call, even when size and margins stayed the same.
    if (target() && action() && target()->respondsToSelector(action()))
        target()->performSelector(action(), this);
}

void CVQPaperSizePopUpButton::defineCustomPaperSize(NSObject*)
{
    // The completion holds a plain pointer to this pop-up. The extra reference keeps the object
    // alive until the method ends, even if others release it while the window is shown.
    NSRef<CVQPaperSizePopUpButton> self = NSRef<CVQPaperSizePopUpButton>::retain(this);
    auto window = NSMake<CPaperSettingsWindowController>();
    const NSSize current = size ? NSSizeFromString(size.get()) : NSZeroSize;
    // An automatic size has no numbers to start from, so the window opens with A4 and normal
    // margins.
    if (current.width == 0 && current.height == 0) {
        NSSize a4 = NSZeroSize;
        for (NSInteger i = 0; i < numberOfItems(); ++i)
            if (itemTitleAtIndex(i)->utf8() == "A4")
                if (auto* format = dynamic_cast<CPaperFormat*>(itemAtIndex(i)->representedObject()))
                    a4 = format->size();
        window->paperSizeWidth = a4.width;
        window->paperSizeHeight = a4.height;
        window->setMarginsType(VQMarginsNormal);
    } else {
        window->paperSizeWidth = current.width;
        window->paperSizeHeight = current.height;
        bool fixed = false;
        for (NSInteger type : {VQMarginsAutomatic, VQMarginsModerate, VQMarginsNarrow, VQMarginsNormal, VQMarginsWide})
            if (!fixed && Equal(margins.get(), VQMarginsKeyOfType(type).get())) {
                window->setMarginsType(type);
                fixed = true;
            }
        // Margins that match no named key are read as a rectangle text. "{{1, 0.5}, {0.75, 2}}"
        // gives left 1, bottom 0.5, right 0.75 and top 2; missing margins give four zeros.
        if (!fixed) {
            const NSRect m = margins ? NSRectFromString(margins.get()) : NSMakeRect(0, 0, 0, 0);
            window->paperMarginTop = m.size.height;
            window->paperMarginRight = m.size.width;
            window->paperMarginBottom = m.origin.y;
            window->paperMarginLeft = m.origin.x;
        }
    }
    auto completion = [this, window](NSUInteger code) {
        // A code other than 1 discards the input. Size and margins are untouched, but the custom
        // item may be selected by now, so the selection goes back to the item of the stored size.
        if (code != 1) {
            selecting = true;
            selectItemAtIndex(itemIndexForCurrentPaperSizeAndMargins());
            selecting = false;
            return;
        }
        const NSInteger type = window->marginsType();
        // Types above VQMarginsWide have no name and are stored as a rectangle text, in the order
        // left, bottom, right, top. This comparison relies on the custom code being the greater
        // one.
        NSRef<NSString> chosenMargins =
            type > VQMarginsWide ? NSStringFromRect(NSMakeRect(window->paperMarginLeft, window->paperMarginBottom,
                                                               window->paperMarginRight, window->paperMarginTop))
                                 : VQMarginsKeyOfType(type);
        setPaperMargins(chosenMargins.get());
        setPaperSize(NSStringFromSize(NSMakeSize(window->paperSizeWidth, window->paperSizeHeight)).get());
        // The setters return early when a value is unchanged, so both values are written once more
        // to make sure the bound object holds what was confirmed.
        propagateValue(size.get(), Wide(VQPaperSizeValueBinding).get());
        propagateValue(margins.get(), Wide(VQPaperMarginsValueBinding).get());
    };
    openWindow = window;
    window->showWindowModal(this, completion);
    openWindow = nullptr;
    // The selected item is now handled like any other choice. For the custom item this just sends
    // the pop-up's own action.
    paperFormatChanged(this);
}

// Applies the transformer of a binding on the way from the object to the pop-up. A transformer
// object in the options comes before one given by name; with neither, the value passes unchanged.
NSRef<NSObject> CVQPaperSizePopUpButton::transformValue(NSObject* value, const NSDictionary* bindingInfo) const
{
    auto* options = bindingInfo ? dynamic_cast<NSDictionary*>(bindingInfo->objectForKey(NSOptionsKey)) : nullptr;
    NSValueTransformer* transformer = options ? dynamic_cast<NSValueTransformer*>(options->objectForKey(NSValueTransformerBindingOption)) : nullptr;
    if (!transformer && options) {
        auto* name = dynamic_cast<NSString*>(options->objectForKey(NSValueTransformerNameBindingOption));
        if (name)
            transformer = NSValueTransformer::valueTransformerForName(name);
    }
    return transformer ? transformer->transformedValue(value) : NSRef<NSObject>::retain(value);
}

NSRef<NSObject> CVQPaperSizePopUpButton::reverseTransformValue(NSObject* value, const NSDictionary* bindingInfo) const
{
    auto* options = bindingInfo ? dynamic_cast<NSDictionary*>(bindingInfo->objectForKey(NSOptionsKey)) : nullptr;
    NSValueTransformer* transformer = options ? dynamic_cast<NSValueTransformer*>(options->objectForKey(NSValueTransformerBindingOption)) : nullptr;
    if (!transformer && options) {
        auto* name = dynamic_cast<NSString*>(options->objectForKey(NSValueTransformerNameBindingOption));
        if (name)
            transformer = NSValueTransformer::valueTransformerForName(name);
    }
    if (!transformer)
        return NSRef<NSObject>::retain(value);
    // A transformer that works in one direction cannot produce the stored form, so the value is
    // logged and passed on as it is.
    if (!transformer->allowsReverse()) {
        NSLog("WARNING: binding \"%s\" has value transformer, but it doesn't allow reverse transformations in %s",
              bindingInfo->description()->UTF8String(), "reverseTransformValue:forBindingOptions:");
        return NSRef<NSObject>::retain(value);
    }
    return transformer->reverseTransformedValue(value);
}

// Reads the bound object's present value in the form the pop-up uses. A missing binding gives null
// silently, while a binding without object or key path is logged.
NSRef<NSObject> CVQPaperSizePopUpButton::propagateForBinding(const NSString* binding) const
{
    NSRef<NSDictionary> info = infoForBinding(binding);
    if (!info)
        return nullptr;
    NSObject* observed = info->objectForKey(NSObservedObjectKey);
    auto* path = dynamic_cast<NSString*>(info->objectForKey(NSObservedKeyPathKey));
    if (IsNothing(observed) || !path) {
        NSLog("ERROR: %s was nil for binding \"%s\" in %s", IsNothing(observed) ? "NSObservedObjectKey" : "NSObservedKeyPathKey",
              binding->UTF8String(), "propagateForBinding:");
        return nullptr;
    }
    return transformValue(observed->valueForKeyPath(path).get(), info.get());
}

// Writes a value of the pop-up to the bound object, through the reverse transformation. Having no
// binding is a normal case and does nothing, so the setters also work on an unbound pop-up.
void CVQPaperSizePopUpButton::propagateValue(NSObject* value, const NSString* binding)
{
    NSRef<NSDictionary> info = infoForBinding(binding);
    if (!info)
        return;
    NSRef<NSObject> stored = reverseTransformValue(value, info.get());
    NSObject* observed = info->objectForKey(NSObservedObjectKey);
    if (IsNothing(observed)) {
        NSLog("ERROR: NSObservedObjectKey was nil for binding \"%s\" in %s", binding->UTF8String(), "propagateValue:forBinding:");
        return;
    }
    auto* path = dynamic_cast<NSString*>(info->objectForKey(NSObservedKeyPathKey));
    if (!path) {
        NSLog("ERROR: NSObservedKeyPathKey was nil for binding \"%s\" in %s", binding->UTF8String(), "propagateValue:forBinding:");
        return;
    }
    observed->setValueForKeyPath(stored.get(), path);
}

NSRef<NSObject> CVQPaperSizePopUpButton::valueForKey(const NSString* key) const
{
    if (key && key->utf8() == "paperSize")
        return size;
    if (key && key->utf8() == "paperMargins")
        return margins;
    if (key && key->utf8() == "selectedFormat")
        return NSNumber::numberWithInteger(formatIndex);
    return NSPopUpButton::valueForKey(key);
}

// Writes by key use the ordinary setters, so they select the item and propagate as well. A value
// that is no string clears the size or margins, and a selectedFormat that is no number selects
// index 0.
void CVQPaperSizePopUpButton::setValueForKey(NSObject* value, const NSString* key)
{
    if (key && key->utf8() == "paperSize")
        setPaperSize(dynamic_cast<NSString*>(value));
    else if (key && key->utf8() == "paperMargins")
        setPaperMargins(dynamic_cast<NSString*>(value));
    else if (key && key->utf8() == "selectedFormat")
        setSelectedFormat(dynamic_cast<NSNumber*>(value) ? static_cast<NSNumber*>(value)->integerValue() : 0);
    else
        NSPopUpButton::setValueForKey(value, key);
}

// The items of the listed formats get no action when the menu is filled, so this observer is how
// choosing one of them takes effect.
void CVQPaperSizePopUpButton::observeValueForKeyPath(const NSString*, NSObject* object, const NSDictionary*, void*)
{
    // The user's choice (or a binding's) reaches "selectedFormat".
    if (object == this && !selecting)
        setSelectedFormat(indexOfSelectedItem());
}

namespace {

// These names have to match the actions set in populatePaperSizePopUpButton, since the menu items
// call this pop-up by them.
const ActionTable<CVQPaperSizePopUpButton> PopUpActions = {
    {"paperFormatChanged:", &CVQPaperSizePopUpButton::paperFormatChanged},
    {"defineCustomPaperSize:", &CVQPaperSizePopUpButton::defineCustomPaperSize}};

}  // namespace

bool CVQPaperSizePopUpButton::answersSelector(SEL selector) const
{
    return PopUpActions.find(selector) || NSPopUpButton::answersSelector(selector);
}

NSRef<NSObject> CVQPaperSizePopUpButton::answerSelector(SEL selector, NSObject* argument)
{
    if (!PopUpActions.perform(this, selector, argument))
        return NSPopUpButton::answerSelector(selector, argument);
    return nullptr;
}
