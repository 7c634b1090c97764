// An array controller: a list of objects (its content, arranged as given) and the user's selection
// among them, both observable, for views bound to it.
#pragma once

#include "Cocoa/NSArray.h"
#include "Cocoa/NSIndexSet.h"

class COCOA_API NSArrayController : public NSObject {
    NS_DECLARE_CLASS(NSArrayController)

    NSArrayController() = default;

    // The list (kept as given, not copied). Setting it announces "content" and "arrangedObjects",
    // then "selectionIndexes" and "selectedObjects". The selection keeps the objects still there when
    // preservesSelection is on, and takes the first object when it would be empty and
    // avoidsEmptySelection is on.
    NSArray* content() const { return list.get(); }
    void setContent(NSArray* value);
    // The content in the order shown: the content itself (no sorting or filtering); never null.
    NSRef<NSArray> arrangedObjects() const;

    // Indexes into the arranged objects. Indexes beyond them are dropped; an empty selection may be
    // set (avoidsEmptySelection rules only new content). Announces
    // "selectionIndexes" and "selectedObjects" when the selection changes; answers whether it did.
    NSIndexSet* selectionIndexes() const { return selection.get(); }
    bool setSelectionIndexes(const NSIndexSet* indexes);
    // The selected objects in the order of the arranged objects.
    NSRef<NSArray> selectedObjects() const;

    bool avoidsEmptySelection() const { return avoidsEmpty; }
    void setAvoidsEmptySelection(bool flag) { avoidsEmpty = flag; }
    bool preservesSelection() const { return preserves; }
    void setPreservesSelection(bool flag) { preserves = flag; }

    // "content", "arrangedObjects", "selectionIndexes" and "selectedObjects"; the content and the
    // selection indexes may be set (bindings).
    NSRef<NSObject> valueForKey(const NSString* key) const override;
    void setValueForKey(NSObject* value, const NSString* key) override;

private:
    NSRef<NSIndexSet> fitted(const NSIndexSet* indexes, bool fillEmpty) const;
    void announce(const char* const* keys, bool begin);

    NSRef<NSArray> list;
    NSRef<NSIndexSet> selection = NSIndexSet::indexSet();
    bool avoidsEmpty = true;
    bool preserves = true;
};
