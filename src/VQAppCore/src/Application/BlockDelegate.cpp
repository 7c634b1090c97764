/*
 * Connects the blocks selected in the page-image view to the Cocoa side, which reads and writes
 * them by key and is told of changes key by key. When the wrapper's setActiveBlock runs, it works
 * out one kind for the whole selection, fills a new delegate for that kind and stores it on the
 * highlighted page under "selectedBlock". From then on a read goes from the key through the
 * delegate's properties object and a value table, and a write takes the opposite way between a
 * will and a did notification. The kind and the properties object are the shared state: the typed
 * accessors depend on the two matching, so reInitWithType must have run before the properties are
 * used.
 */
#include "VQAppCore/BlockDelegate.h"

#include <climits>
#include <cmath>
#include <initializer_list>

#include "Cocoa/NSKeyValueObserving.h"
#include "Cocoa/NSNumber.h"
#include "Cocoa/NSString.h"
#include "Engine/Layout.h"
#include "VQAppCore/BlockEditingHost.h"

using BlockDelegateTables::TTable;

namespace {

// Each pair holds the Cocoa value first and the engine value second.
typedef PObjExt::CEnumConversionPair<int, int> TPair;

// Cocoa values 4 and 7 share engine value 1, so the engine type alone cannot tell them apart on
// the way back; setType and setActiveBlock use the picture layer for that.
const TPair blockTypePairs[] = {{2, 0}, {3, 3}, {4, 1}, {5, 4}, {6, 5}, {7, 1}};
const TPair rolePairs[] = {{0, 0}, {2, 1}, {1, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}};
// The numbers differ between the two sides for some rotations: Cocoa 2 is engine 3 and Cocoa 3 is
// engine 2. Passing a value across without the table would swap these two.
const TPair rotationPairs[] = {{0, 0}, {1, 1}, {2, 3}, {3, 2}};
const TPair printTypePairs[] = {{0, 0}, {1, 1}, {2, 2}, {3, 11}};
const TPair inversionPairs[] = {{0, 2}, {1, 1}, {2, 0}};
const TPair directionPairs[] = {{0, 2}, {1, 0}, {2, 1}};

// Barcode types have the same number on both sides, so the table serves to tell which numbers are
// known: 0 to 22 and 100, but not 23. A new type needs a larger array as well as its own entry.
struct CBarcodePairs {
    TPair pairs[24];
    CBarcodePairs()
    {
        for (int n = 0; n <= 22; n++)
            pairs[n] = {n, n};
        pairs[23] = {100, 100};
    }
};
const CBarcodePairs barcodePairs;

// The length comes from the array type, so a pair added to a table is picked up without a count to
// keep in step.
template <size_t N>
PObjExt::CEnumConvertor<int, int> convertor(const TPair (&pairs)[N])
{
    return PObjExt::CEnumConvertor<int, int>(pairs, static_cast<int>(N));
}

// A new table needs its own case here; a value without one runs past the switch into the internal
// error.
PObjExt::CEnumConvertor<int, int> tableOf(TTable table)
{
    switch (table) {
    case BlockDelegateTables::BlockType:
        return convertor(blockTypePairs);
    case BlockDelegateTables::TextRole:
        return convertor(rolePairs);
    case BlockDelegateTables::TextRotation:
        return convertor(rotationPairs);
    case BlockDelegateTables::PrintType:
        return convertor(printTypePairs);
    case BlockDelegateTables::TextInversion:
        return convertor(inversionPairs);
    case BlockDelegateTables::HieroglyphicDirection:
        return convertor(directionPairs);
    case BlockDelegateTables::BarcodeType:
        return convertor(barcodePairs.pairs);
    }
    POBJ_INTERNAL_ERROR();
    return convertor(blockTypePairs);
}

// Values that differ between the selected blocks.
const int Differs = -1;

// For work that cannot go on without a host. The wrapper's destructor and NotifyActiveToolChanged
// ask GetBlockEditingHost directly instead, because for them a missing host just means there is
// nothing to do.
IBlockEditingHost& host()
{
    IBlockEditingHost* h = GetBlockEditingHost();
    if (!h)
        POBJ_INTERNAL_ERROR();
    return *h;
}

// The view is asked for anew on each call and not kept, so a caller works with the one the host
// has at that moment.
IBoxImageView* overView()
{
    IBoxImageView* view = host().OverBoxImageView();
    if (!view)
        POBJ_INTERNAL_ERROR();
    return view;
}

// Uses the exception up: after Delete the caller must neither touch it nor throw it again.
void showWarning(PObj::CException* e)
{
    PObj::Warning(e);
    e->Delete();
}

// Runs the call; an exception of the object library is shown as a warning and answers the fallback.
template <typename R, typename F>
R orWarning(R fallback, F&& call)
{
    // Only exceptions thrown as a CException pointer are turned into the fallback; anything else
    // passes on to the caller.
    try {
        return call();
    } catch (PObj::CException* e) {
        showWarning(e);
        return fallback;
    }
}

// Must come before the change, with a later did for the same key, because key-value observing may
// read the old value at this point.
void will(NSObject* object, const char* key)
{
    object->willChangeValueForKey(NSStr(key).get());
}

void did(NSObject* object, const char* key)
{
    object->didChangeValueForKey(NSStr(key).get());
}

// These are the two kinds whose properties object also carries the text settings, so this test
// guards the cast in textSettings.
bool isTextOrTable(TSelectedBlockType kind)
{
    return kind == SBT_Text || kind == SBT_Table;
}

}  // namespace

// Goes from Cocoa to engine: for TextInversion, 0 becomes 2.
int BlockDelegateTables::ToView(TTable table, int cocoaValue)
{
    return tableOf(table).Convert(cocoaValue);
}

// Goes from engine to Cocoa. The mixed value -1 is in none of the tables, so callers sort it out
// before they call this.
int BlockDelegateTables::FromView(TTable table, int engineValue)
{
    return tableOf(table).ReverseConvert(engineValue);
}

// Lets a caller test a value first, without attempting the conversion.
bool BlockDelegateTables::HasCocoaValue(TTable table, int cocoaValue)
{
    return tableOf(table).CanConvert(cocoaValue);
}

// --- the page object's selected block ---

CBlockDelegate* GetSelectedBlock(NSObject* page)
{
    // Answers null for a null page, for an empty "selectedBlock" and for an object of another
    // class. The pointer is borrowed: the local reference ends on return, so a caller that is
    // about to replace the page's value must retain it first.
    if (!page)
        return nullptr;
    NSRef<NSObject> block = page->valueForKey(NSStr("selectedBlock").get());
    return dynamic_cast<CBlockDelegate*>(block.get());
}

void SetSelectedBlock(NSObject* page, CBlockDelegate* block)
{
    // A null block clears the selection; a null page is passed over.
    if (page)
        page->setValueForKey(block, NSStr("selectedBlock").get());
}

// --- the delegate ---

NS_IMPLEMENT_CLASS(CBlockDelegate, NSObject)

NSRef<CBlockDelegate> CBlockDelegate::blockDelegateWithDelegateWrapper(CBlockDelegateWrapper* wrapper)
{
    // The extra retain is balanced by the autorelease, so the new delegate lasts until the pool
    // drains even if the returned reference is dropped earlier.
    NSRef<CBlockDelegate> made = NSMake<CBlockDelegate>(wrapper);
    made->retain();
    made->autorelease();
    return made;
}

namespace {

// The keys that reInitWithType announces for each kind. They must be spelled as in valueForKey, or
// an observer would be told about a key that the delegate does not answer itself. The lists have
// static storage, so keysOfKind can hand out references to them.
const std::initializer_list<const char*> textKeys = {"languages",   "function",      "orientation",
                                                     "printType",   "textInversion", "hieroglyphicTextDirection"};
const std::initializer_list<const char*> tableKeys = {"languages",     "orientation",      "printType",
                                                      "textInversion", "hieroglyphicTextDirection",
                                                      "treatAsPicture", "applyToWholeTable"};
const std::initializer_list<const char*> barcodeKeys = {"barcodeType"};
const std::initializer_list<const char*> noKeys = {};

// Kinds without settings of their own, such as pictures and mixed selections, get the empty list.
const std::initializer_list<const char*>& keysOfKind(TSelectedBlockType kind)
{
    switch (kind) {
    case SBT_Text:
        return textKeys;
    case SBT_Table:
        return tableKeys;
    case SBT_Barcode:
        return barcodeKeys;
    default:
        return noKeys;
    }
}

}  // namespace

// Makes the delegate describe a selection of the given kind. Two sets of notifications are nested:
// the keys common to all kinds on the outside, and the keys of the new kind around the making of
// the properties object.
void CBlockDelegate::reInitWithType(TSelectedBlockType type, int64_t count)
{
    try {
        for (const char* key : {"blockType", "count", "orderNumber"})
            will(this, key);
        kind = type;
        properties = nullptr;
        setCount(count);
        // Runs after the kind is set because the list depends on it. The closing loop uses the
        // same kind, so each key opened here is closed there.
        for (const char* key : keysOfKind(kind))
            will(this, key);
        switch (kind) {
        case SBT_Text: {
            PObj::CPtr<ITextBlockProperties> text = PObj::CreateObject<ITextBlockProperties>(L"PelmUI::ITextBlockProperties");
            setTextBlockProperty(text);
            text->SetLanguageDatabase(host().LanguageDatabase());
            break;
        }
        case SBT_Table: {
            PObj::CPtr<ITableBlockProperties> table = PObj::CreateObject<ITableBlockProperties>(L"PelmUI::ITableBlockProperties");
            setTableBlockProperty(table);
            table->SetLanguageDatabase(host().LanguageDatabase());
            break;
        }
        case SBT_Barcode:
            setBarcodeBlockProperty(PObj::CreateObject<IBarcodeBlockProperties>(L"PelmUI::IBarcodeBlockProperties"));
            break;
        // The remaining kinds, none and mixed included, still get the common properties object, so
        // order numbers and type changes have something to work on.
        default:
            setCommonBlockProperty(PObj::CreateObject<IBlockProperties>(L"PelmUI::IBlockProperties"));
            break;
        }
        // The new object is tied to the view before any did is sent, so an observer that reads a
        // value on being told gets it from a properties object that is ready.
        properties->SetBoxImageView(overView());
        for (const char* key : keysOfKind(kind))
            did(this, key);
        for (const char* key : {"count", "orderNumber", "blockType"})
            did(this, key);
    } catch (PObj::CException* e) {
        showWarning(e);
    }
}

// Gives the existing properties object the current view again without making a new one. It needs
// an earlier reInitWithType, since the properties are used without a null test.
void CBlockDelegate::updatePropertires()
{
    properties->SetBoxImageView(overView());
}

// The three typed accessors fit only the matching kind, so their callers test the kind first.
PObj::CPtr<ITextBlockProperties> CBlockDelegate::textBlockProperty() const
{
    return PObj::CheckCast<ITextBlockProperties>(properties.Ptr());
}

PObj::CPtr<ITableBlockProperties> CBlockDelegate::tableBlockProperty() const
{
    return PObj::CheckCast<ITableBlockProperties>(properties.Ptr());
}

PObj::CPtr<IBarcodeBlockProperties> CBlockDelegate::barcodeBlockProperty() const
{
    return PObj::CheckCast<IBarcodeBlockProperties>(properties.Ptr());
}

// The typed setters all end in setCommonBlockProperty, so there is a single properties object
// however it was set.
void CBlockDelegate::setTextBlockProperty(ITextBlockProperties* value)
{
    setCommonBlockProperty(PObj::CheckCast<IBlockProperties>(value));
}

void CBlockDelegate::setTableBlockProperty(ITableBlockProperties* value)
{
    setCommonBlockProperty(PObj::CheckCast<IBlockProperties>(value));
}

void CBlockDelegate::setBarcodeBlockProperty(IBarcodeBlockProperties* value)
{
    setCommonBlockProperty(PObj::CheckCast<IBlockProperties>(value));
}

void CBlockDelegate::setType(TSelectedBlockType type)
{
    try {
        // The kind is kept only once it is known to have an engine type.
        Engine::TBlockType engineType = static_cast<Engine::TBlockType>(BlockDelegateTables::ToView(BlockDelegateTables::BlockType, type));
        kind = type;
        properties->SetBlockType(engineType);
        // Both picture kinds have the same engine type, so the layer keeps them apart: 0 for a
        // background picture, 1 for a picture. setActiveBlock reads the layer by the same rule.
        if (type == SBT_BackgroundPicture)
            properties->SetBlockLayerType(0);
        else if (type == SBT_Picture)
            properties->SetBlockLayerType(1);
    } catch (PObj::CException* e) {
        showWarning(e);
    }
}

// Answers -1 when no single kind is selected, and 0 when reading the number fails and a warning
// has been shown.
int64_t CBlockDelegate::orderNumber() const
{
    if (kind == SBT_None || kind == SBT_Mixed)
        return -1;
    // The result type is spelled out because a plain 0 would make it int.
    return orWarning<int64_t>(0, [&] { return properties->GetNumber(); });
}

void CBlockDelegate::setOrderNumber(int64_t number)
{
    // Order numbers from the Cocoa side are refused outside the numbers of the blocks.
    if (number < 0 || number > INT_MAX)
        POBJ_INTERNAL_ERROR();
    // The range test above makes this cast lossless. It does not compare the number with the
    // highest one in use; validateOrderNumber does that.
    changing("orderNumber", [&] { properties->SetNumber(static_cast<int>(number)); });
}

int64_t CBlockDelegate::maxOrderNumber() const
{
    return orWarning<int64_t>(0, [&] { return properties->GetMaxNumber(); });
}

// Corrects the value instead of refusing it, so the answer is true either way. A missing,
// non-numeric, infinite or too large value is replaced by the current number. With a highest
// number of 5, both 6 and -1 are replaced, because -1 read as unsigned is a huge number.
bool CBlockDelegate::validateOrderNumber(NSRef<NSObject>& value) const
{
    NSNumber* number = dynamic_cast<NSNumber*>(value.get());
    bool refused = !number || !std::isfinite(number->doubleValue()) ||
                   number->unsignedIntegerValue() > static_cast<NSUInteger>(maxOrderNumber());
    if (refused)
        value = NSNumber::numberWithLongLong(orderNumber());
    return true;
}

// The settings that text and table blocks share. Other kinds end in an internal error, so the
// getters that have to answer for every kind test the kind before they come here.
ITextSettingsProperties* CBlockDelegate::textSettings() const
{
    if (!isTextOrTable(kind))
        POBJ_INTERNAL_ERROR();
    return PObj::CheckCast<ITextSettingsProperties>(properties.Ptr());
}

// When the engine sets the empty flag, the returned language is ignored and an empty string is
// answered. Kinds without text settings are not handled here; valueForKey keeps them away.
NSRef<NSString> CBlockDelegate::languages() const
{
    bool empty = false;
    PObj::CUnicodeString language = textSettings()->GetLanguage(empty);
    if (empty)
        return NSString::string();
    return NSString::stringWithUnicodeString(language);
}

// Wraps one change in its two notifications. Callers convert the value before they call this, so a
// value that fails to convert sends no notification.
template <typename F>
void CBlockDelegate::changing(const char* key, F&& change)
{
    will(this, key);
    change();
    did(this, key);
}

// A null value sets an empty language string.
void CBlockDelegate::setLanguages(const NSString* value)
{
    changing("languages", [&] { textSettings()->SetLanguage(value ? value->unicodeString() : PObj::CUnicodeString()); });
}

// Answers -1 for a kind other than text, for blocks with different roles and for a failed read.
// The -1 from the engine is tested before the conversion because the role table has no such value.
int CBlockDelegate::function() const
{
    if (kind != SBT_Text)
        return Differs;
    return orWarning(Differs, [&] {
        int role = textBlockProperty()->GetTextBlockRole();
        return role == Differs ? Differs : BlockDelegateTables::FromView(BlockDelegateTables::TextRole, role);
    });
}

// Unlike the getter, which answers -1, setting a role on another kind is an internal error.
void CBlockDelegate::setFunction(int value)
{
    if (kind != SBT_Text)
        POBJ_INTERNAL_ERROR();
    int role = BlockDelegateTables::ToView(BlockDelegateTables::TextRole, value);
    changing("function", [&] { textBlockProperty()->SetTextBlockRole(role); });
}

// The common path of the four text setting getters: the member pointer chooses the setting and the
// table its numbers. For the rotation, engine 3 is answered as 2, and blocks that differ answer -1
// without going through the table.
int CBlockDelegate::textSetting(int (ITextSettingsProperties::*getter)() const, TTable table) const
{
    if (!isTextOrTable(kind))
        return Differs;
    return orWarning(Differs, [&] {
        int value = (textSettings()->*getter)();
        return value == Differs ? Differs : BlockDelegateTables::FromView(table, value);
    });
}

// The kind is tested by textSettings when the change runs, so the setters built on this need no
// test of their own.
void CBlockDelegate::setTextSetting(const char* key, void (ITextSettingsProperties::*setter)(int), TTable table, int value)
{
    int engineValue = BlockDelegateTables::ToView(table, value);
    changing(key, [&] { (textSettings()->*setter)(engineValue); });
}

int CBlockDelegate::orientation() const
{
    return textSetting(&ITextSettingsProperties::GetTextOrientation, BlockDelegateTables::TextRotation);
}

void CBlockDelegate::setOrientation(int value)
{
    setTextSetting("orientation", &ITextSettingsProperties::SetTextOrientation, BlockDelegateTables::TextRotation, value);
}

int CBlockDelegate::printType() const
{
    return textSetting(&ITextSettingsProperties::GetTextType, BlockDelegateTables::PrintType);
}

void CBlockDelegate::setPrintType(int value)
{
    setTextSetting("printType", &ITextSettingsProperties::SetTextType, BlockDelegateTables::PrintType, value);
}

int CBlockDelegate::textInversion() const
{
    return textSetting(&ITextSettingsProperties::GetTextInvertion, BlockDelegateTables::TextInversion);
}

void CBlockDelegate::setTextInversion(int value)
{
    setTextSetting("textInversion", &ITextSettingsProperties::SetTextInvertion, BlockDelegateTables::TextInversion, value);
}

int CBlockDelegate::hieroglyphicTextDirection() const
{
    return textSetting(&ITextSettingsProperties::GetTextDirection, BlockDelegateTables::HieroglyphicDirection);
}

void CBlockDelegate::setHieroglyphicTextDirection(int value)
{
    setTextSetting("hieroglyphicTextDirection", &ITextSettingsProperties::SetTextDirection,
                   BlockDelegateTables::HieroglyphicDirection, value);
}

// A kind other than barcode answers 0 here, not the -1 of the text settings.
int CBlockDelegate::barcodeType() const
{
    if (kind != SBT_Barcode)
        return 0;
    int type = barcodeBlockProperty()->GetBarcodeType();
    // Barcodes of different types answer -1 like the other mixed values.
    return type == Differs ? Differs : BlockDelegateTables::FromView(BlockDelegateTables::BarcodeType, type);
}

void CBlockDelegate::setBarcodeType(int value)
{
    if (kind != SBT_Barcode)
        POBJ_INTERNAL_ERROR();
    int type = BlockDelegateTables::ToView(BlockDelegateTables::BarcodeType, value);
    changing("barcodeType", [&] { barcodeBlockProperty()->SetBarcodeType(type); });
}

// Any engine value other than 1 reads as false.
bool CBlockDelegate::treatAsPicture() const
{
    return kind == SBT_Table && tableBlockProperty()->GetTreatAsPicture() == 1;
}

void CBlockDelegate::setTreatAsPicture(bool value)
{
    if (kind != SBT_Table)
        POBJ_INTERNAL_ERROR();
    changing("treatAsPicture", [&] { tableBlockProperty()->SetTreatAsPicture(value ? 1 : 0); });
}

bool CBlockDelegate::applyToWholeTable() const
{
    return kind == SBT_Table && tableBlockProperty()->GetApplyToWholeTable();
}

// Switches between the selected cells and the whole table. When it is turned on, the cells'
// picture flag is carried over to the table, and for cells treated as a picture their orientation,
// inversion and direction as well.
void CBlockDelegate::setApplyToWholeTable(bool value)
{
    try {
        if (kind != SBT_Table)
            POBJ_INTERNAL_ERROR();
        // Read before the switch, because afterwards the same getters may answer for the whole
        // table.
        bool keptPicture = treatAsPicture();
        int keptOrientation = orientation();
        int keptInversion = textInversion();
        int keptDirection = hieroglyphicTextDirection();
        changing("applyToWholeTable", [&] { tableBlockProperty()->SetApplyToWholeTable(value); });
        if (!value)
            return;
        // Each value set from here on sends its own notifications, after those of
        // applyToWholeTable are complete. With the picture flag set and a kept orientation of 2,
        // setOrientation(2) writes engine value 3; without the flag, nothing after the flag itself
        // is written.
        setTreatAsPicture(keptPicture);
        if (!keptPicture)
            return;
        // A value of -1 means that the cells differed or the read failed. It has no engine
        // counterpart, so the table keeps what it has.
        if (keptOrientation != Differs)
            setOrientation(keptOrientation);
        if (keptInversion != Differs)
            setTextInversion(keptInversion);
        if (keptDirection != Differs)
            setHieroglyphicTextDirection(keptDirection);
    } catch (PObj::CException* e) {
        showWarning(e);
    }
}

// Any number of cells but one answers true, zero included.
bool CBlockDelegate::multipleCellSelected() const
{
    return kind == SBT_Table && tableBlockProperty()->SelectedCellsCount() != 1;
}

// The host is fetched outside the try, so its absence is not handled by the catch below.
void CBlockDelegate::analyzeLayout()
{
    IBlockEditingHost& h = host();
    h.SetFixReportDialog(true);
    try {
        // The selected blocks are made an analysis area in the view before the analysis starts.
        // This goes through the wrapper and does not change the delegate's own kind here.
        if (kind != SBT_AnalysisArea)
            wrapper->SetActiveBlockType(SBT_AnalysisArea);
        h.AnalyzeBlock();
    } catch (PObj::CException* e) {
        showWarning(e);
    }
    // The report ends on every way out, so that a failed analysis leaves the document free.
    h.SetFixReportDialog(false);
    h.EndProcessReport();
}

void CBlockDelegate::analyzeTableStructure()
{
    try {
        host().AnalyzeTable();
    } catch (PObj::CException* e) {
        showWarning(e);
    }
}

// The read side of key-value coding. "type" and "blockType" give the same value, and a key not
// named here goes to NSObject.
NSRef<NSObject> CBlockDelegate::valueForKey(const NSString* key) const
{
    std::string name = key->utf8();
    auto number = [](int64_t value) -> NSRef<NSObject> { return NSNumber::numberWithLongLong(value); };
    auto truth = [](bool value) -> NSRef<NSObject> { return NSNumber::numberWithBool(value); };
    if (name == "type" || name == "blockType")
        return number(type());
    if (name == "count")
        return number(count());
    if (name == "orderNumber")
        return number(orderNumber());
    if (name == "maxOrderNumber")
        return number(maxOrderNumber());
    // A null object stands for kinds without languages; calling languages() for them would be an
    // internal error.
    if (name == "languages")
        return isTextOrTable(kind) ? NSRef<NSObject>(languages()) : NSRef<NSObject>();
    if (name == "function")
        return number(function());
    if (name == "orientation")
        return number(orientation());
    if (name == "printType")
        return number(printType());
    if (name == "textInversion")
        return number(textInversion());
    if (name == "hieroglyphicTextDirection")
        return number(hieroglyphicTextDirection());
    if (name == "barcodeType")
        return number(barcodeType());
    if (name == "treatAsPicture")
        return truth(treatAsPicture());
    if (name == "applyToWholeTable")
        return truth(applyToWholeTable());
    if (name == "multipleCellSelected")
        return truth(multipleCellSelected());
    return NSObject::valueForKey(key);
}

// The write side. Keys that can be read but are not named here, such as "count" and "blockType",
// go on to NSObject.
void CBlockDelegate::setValueForKey(NSObject* value, const NSString* key)
{
    std::string name = key->utf8();
    if (name == "languages") {
        setLanguages(dynamic_cast<NSString*>(value));
        return;
    }
    // Null for anything but a number. That becomes an error only when a branch below calls
    // integer(), so unknown keys reach NSObject whatever their value is.
    NSNumber* number = dynamic_cast<NSNumber*>(value);
    auto integer = [&] {
        if (!number || !std::isfinite(number->doubleValue()))
            POBJ_INTERNAL_ERROR();
        double d = number->doubleValue();
        // Tested before the cast because converting a double outside the range of int is
        // undefined. The cast drops the fraction: 2.9 becomes 2, and 0.5 given for a yes-or-no key
        // becomes 0 and so false.
        if (d < INT_MIN || d > INT_MAX)
            POBJ_INTERNAL_ERROR();
        return static_cast<int>(d);
    };
    if (name == "type")
        setType(integer());
    else if (name == "orderNumber")
        setOrderNumber(integer());
    else if (name == "function")
        setFunction(integer());
    else if (name == "orientation")
        setOrientation(integer());
    else if (name == "printType")
        setPrintType(integer());
    else if (name == "textInversion")
        setTextInversion(integer());
    else if (name == "hieroglyphicTextDirection")
        setHieroglyphicTextDirection(integer());
    else if (name == "barcodeType")
        setBarcodeType(integer());
    else if (name == "treatAsPicture")
        setTreatAsPicture(integer() != 0);
    else if (name == "applyToWholeTable")
        setApplyToWholeTable(integer() != 0);
    else
        NSObject::setValueForKey(value, key);
}

// --- the bridge ---

namespace {
INotifySource<IBoxImageViewSyncNotify>* syncSource(IBoxImageViewSync* sync)
{
    return PObj::CheckCast<INotifySource<IBoxImageViewSyncNotify>>(sync);
}
}  // namespace

// Registers for the view's notifications, which the destructor ends through the same object, so
// the sync object must still be usable then.
CBlockDelegateWrapper::CBlockDelegateWrapper(IBoxImageViewSync* sync) : sync(sync)
{
    syncSource(sync)->Advise(this, 0);
}

// Notifications are stopped first, then the page's selected block is cleared, so the page does not
// keep a delegate that was made for this wrapper. A missing host or page is accepted here.
CBlockDelegateWrapper::~CBlockDelegateWrapper()
{
    syncSource(sync)->Unadvise(this);
    if (IBlockEditingHost* h = GetBlockEditingHost())
        SetSelectedBlock(h->HighlightedPage(), nullptr);
}

// Nothing is changed between the two calls: the tool has already changed elsewhere, and the pair
// just makes observers read "tool" again.
void CBlockDelegateWrapper::NotifyActiveToolChanged()
{
    IBlockEditingHost* h = GetBlockEditingHost();
    NSObject* delegate = h ? h->OverviewBlockEditorDelegate() : nullptr;
    if (!delegate)
        return;
    will(delegate, "tool");
    did(delegate, "tool");
}

// Changes the blocks in the view and leaves the page's delegate alone. The answer is true whenever
// the call returns.
bool CBlockDelegateWrapper::SetActiveBlockType(TSelectedBlockType type)
{
    int engineType = BlockDelegateTables::ToView(BlockDelegateTables::BlockType, type);
    overView()->SetSelectedBlocksType(static_cast<Engine::TBlockType>(engineType));
    return true;
}

// Counts the view's numbered blocks, not the selected ones.
int CBlockDelegateWrapper::GetBlocksCount() const
{
    return overView()->NumberedBlocksCount();
}

void CBlockDelegateWrapper::getActiveBlocks(PObj::CArray<IBlock*>& blocks) const
{
    overView()->GetSelectedBlocks(blocks);
}

// Publishes the current selection on the highlighted page, with a new delegate each time instead
// of an update of the old one. Without a page it does nothing.
void CBlockDelegateWrapper::setActiveBlock()
{
    NSObject* page = host().HighlightedPage();
    if (!page)
        return;
    PObj::CArray<IBlock*> blocks;
    getActiveBlocks(blocks);
    // An empty selection clears the page's block; it does not make a delegate of kind none. Past
    // this point blocks[0] exists.
    if (blocks.Size() == 0) {
        SetSelectedBlock(page, nullptr);
        return;
    }
    NSRef<CBlockDelegate> delegate = CBlockDelegate::blockDelegateWithDelegateWrapper(this);
    Engine::TBlockType type = blocks[0]->GetType();
    int layer = blocks[0]->GetLayer();
    TSelectedBlockType kind = SBT_Mixed;
    int64_t count = 0;
    bool mixed = false;
    // Every block is compared with the first, so a single block is never mixed. Layers count for
    // pictures only: three text blocks give kind text and count 3, while two pictures on layers 0
    // and 1 give kind mixed and count 0.
    for (int i = 1; i < blocks.Size() && !mixed; i++)
        mixed = blocks[i]->GetType() != type || (type == Engine::BT_Picture && blocks[i]->GetLayer() != layer);
    if (!mixed) {
        count = blocks.Size();
        switch (type) {
        case Engine::BT_Text:
            kind = SBT_Text;
            break;
        case Engine::BT_Picture:
            // Layer 0 is a background picture, and any other layer is a picture.
            kind = layer == 0 ? SBT_BackgroundPicture : SBT_Picture;
            break;
        case Engine::BT_Table:
            kind = SBT_Table;
            break;
        case Engine::BT_Barcode:
            kind = SBT_Barcode;
            break;
        case Engine::BT_AnalysisArea:
            kind = SBT_AnalysisArea;
            break;
        default:
            POBJ_INTERNAL_ERROR();
        }
    }
    // The delegate is filled before the page gets it, so observers of "selectedBlock" do not meet
    // one without its kind and properties.
    delegate->reInitWithType(kind, count);
    // The outgoing delegate lives until the autorelease pool drains.
    if (CBlockDelegate* outgoing = GetSelectedBlock(page)) {
        // GetSelectedBlock gives a borrowed pointer and the page may hold the last reference,
        // which the call below replaces, so the retain has to come first.
        outgoing->retain();
        outgoing->autorelease();
    }
    SetSelectedBlock(page, delegate.get());
}
