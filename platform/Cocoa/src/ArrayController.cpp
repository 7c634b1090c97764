// The array controller.
#include "Cocoa/NSArrayController.h"

#include "Cocoa/NSString.h"

// Holds a list and a selection of indexes into it, and announces changes of both to key-value
// observers. New content and new selections pass through fitted(), which keeps the indexes inside
// the list. The key-value accessors at the end route the four known keys to the typed methods and
// leave the rest to NSObject.
NS_IMPLEMENT_CLASS(NSArrayController, NSObject)

namespace {

const char* const ContentKeys[] = {"content", "arrangedObjects"};
const char* const SelectionKeys[] = {"selectionIndexes", "selectedObjects"};

NSUInteger CountOf(const NSArray* list)
{
    return list ? list->count() : 0;
}

}  // namespace

void NSArrayController::announce(const char* const* keys, bool begin)
{
    // Both key tables must hold exactly two names. The did-change calls run in reverse, so the
    // pairs nest: will content, will arrangedObjects, did arrangedObjects, did content.
    for (int i = 0; i < 2; ++i) {
        if (begin)
            willChangeValueForKey(NSStr(keys[i]));
        else
            didChangeValueForKey(NSStr(keys[1 - i]));
    }
}

NSRef<NSIndexSet> NSArrayController::fitted(const NSIndexSet* indexes, bool fillEmpty) const
{
    const NSUInteger count = CountOf(list.get());
    NSRef<NSMutableIndexSet> kept = NSMutableIndexSet::indexSet();
    if (indexes)
        kept->addIndexes(indexes);
    // Drops whatever lies past the end: with three objects, {1, 5} becomes {1}. If nothing is
    // left, as with {5}, fillEmpty selects index 0.
    if (count < NSNotFound)
        kept->removeIndexesInRange(NSMakeRange(count, NSNotFound - count));
    if (kept->count() == 0 && fillEmpty && count > 0)
        kept->addIndex(0);
    return kept->copy();
}

void NSArrayController::setContent(NSArray* value)
{
    // The selected objects that stay, found again by equality in the new list.
    NSRef<NSMutableIndexSet> still = NSMutableIndexSet::indexSet();
    // Must run before the list is replaced, since selectedObjects() reads the old one. With C
    // selected in A, B, C, the new list C, A gives index 0. Equal objects share the first match.
    if (preserves && value) {
        const NSRef<NSArray> chosen = selectedObjects();
        for (const NSRef<NSObject>& object : *chosen)
            if (const NSUInteger at = value->indexOfObject(object.get()); at != NSNotFound)
                still->addIndex(at);
    }
    // The content first, then the selection in it: a view bound to both shows the new objects
    // before it chooses among them.
    announce(ContentKeys, true);
    list = NSRef<NSArray>::retain(value);
    announce(ContentKeys, false);
    announce(SelectionKeys, true);
    selection = fitted(still.get(), avoidsEmpty);
    announce(SelectionKeys, false);
}

NSRef<NSArray> NSArrayController::arrangedObjects() const
{
    return list ? list : NSArray::array();
}

bool NSArrayController::setSelectionIndexes(const NSIndexSet* indexes)
{
    // An empty selection is allowed here even if avoidsEmpty is set. The comparison uses the
    // clipped indexes, so a request that differs only past the end changes and announces nothing.
    NSRef<NSIndexSet> next = fitted(indexes, false);
    if (next->isEqualToIndexSet(selection.get()))
        return false;
    announce(SelectionKeys, true);
    selection = next;
    announce(SelectionKeys, false);
    return true;
}

NSRef<NSArray> NSArrayController::selectedObjects() const
{
    NSRef<NSMutableArray> chosen = NSMutableArray::array();
    if (list)
        selection->enumerateIndexesUsingBlock([&](NSUInteger index, bool*) {
            // Needed while setContent() announces the new content: the selection then still holds
            // indexes for the old list, which may have been longer.
            if (index < list->count())
                chosen->addObject(list->objectAtIndex(index));
        });
    return chosen;
}

NSRef<NSObject> NSArrayController::valueForKey(const NSString* key) const
{
    const std::string name = key ? key->utf8() : std::string();
    if (name == "content")
        return list;
    if (name == "arrangedObjects")
        return arrangedObjects();
    if (name == "selectionIndexes")
        return selection;
    if (name == "selectedObjects")
        return selectedObjects();
    return NSObject::valueForKey(key);
}

void NSArrayController::setValueForKey(NSObject* value, const NSString* key)
{
    const std::string name = key ? key->utf8() : std::string();
    // A value of another type casts to null, which clears the content or, below, the selection.
    if (name == "content")
        setContent(dynamic_cast<NSArray*>(value));
    else if (name == "selectionIndexes")
        setSelectionIndexes(dynamic_cast<NSIndexSet*>(value));
    else
        NSObject::setValueForKey(value, key);
}
