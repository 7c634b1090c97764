// Generic change notifications: a source tells its sinks, in the order of their priorities, that it
// is about to change, that it has changed and that it is being destroyed.
#pragma once

#include "PObj/Array.h"
#include "PObj/Object.h"

// A client of a notification source. Held by plain pointer: a sink must unadvise before it dies.
class PELM_EXPORT IGenericNotifySink {
public:
    virtual void NotifyBeforeChange(PObj::IObject* source) {}
    virtual void NotifyAfterChange(PObj::IObject* source) {}
    virtual void NotifyDelete(PObj::IObject* source) {}

protected:
    ~IGenericNotifySink() {}
};

class PELM_EXPORT IGenericNotifySource : public virtual PObj::IObject {
public:
    virtual void GenericAdvise(IGenericNotifySink* sink, int priority) const = 0;
    // A sink that is not advised is ignored.
    virtual void GenericUnadvise(IGenericNotifySink* sink) const = 0;
    ~IGenericNotifySource() override {}
};

// The sinks of a source: entries in descending priority, equal priorities in the order of advising,
// each sink at most once.
template <typename TSink>
class CNotifyList {
public:
    struct CEntry {
        TSink* sink;
        int32_t priority;
    };

    int Size() const { return entries.Size(); }
    const CEntry& operator[](int index) const { return entries[index]; }

    // Index of the sink, searched from the end, or -1.
    int Find(const TSink* sink) const
    {
        for (int i = entries.Size() - 1; i >= 0; i--)
            if (entries[i].sink == sink)
                return i;
        return -1;
    }
    // Adds the sink behind every entry of equal or higher priority and answers its index. A sink
    // that is in the list already is an internal error and stays where it is (its index is answered).
    int Add(TSink* sink, int priority)
    {
        int existing = Find(sink);
        if (existing != -1) {
            POBJ_INTERNAL_ERROR();
            return existing;
        }
        int at = entries.Size();
        while (at > 0 && entries[at - 1].priority < priority)
            at--;
        entries.InsertAt(CEntry{sink, priority}, at);
        return at;
    }
    // Removes the sink and answers the index it had, or -1 when it was not in the list.
    int Remove(const TSink* sink)
    {
        int index = Find(sink);
        if (index != -1)
            entries.DeleteAt(index, 1);
        return index;
    }
    void RemoveAll() { entries.FreeBuffer(); }

private:
    PObj::CArray<CEntry> entries;
};

// The ready-made source: a class that tells its clients about changes derives from it and calls the
// send operations around each change.
class CGenericNotifySourceImpl : public IGenericNotifySource {
public:
    CGenericNotifySourceImpl();
    // Sends the delete notification unless it was sent already.
    ~CGenericNotifySourceImpl() override;
    CGenericNotifySourceImpl(const CGenericNotifySourceImpl&) = delete;
    CGenericNotifySourceImpl& operator=(const CGenericNotifySourceImpl&) = delete;

    void GenericAdvise(IGenericNotifySink* sink, int priority) const override;
    void GenericUnadvise(IGenericNotifySink* sink) const override;

    // A call from inside a sink's change notification is traced and notifies nobody. Exceptions of
    // sinks pass to the caller.
    void SendGenericBeforeChangeNotify();
    void SendGenericAfterChangeNotify();
    // Tells every sink once, then forgets them all.
    void SendGenericDeleteNotify();

private:
    void sendChangeNotify(void (IGenericNotifySink::*notify)(PObj::IObject*), const char* nestedTrace);

    mutable CNotifyList<IGenericNotifySink> sinks;
    mutable int currentIndex;  // the entry a running loop is notifying
    bool destroying;
    bool notifying;
    // Set by a running change loop; the destructor marks it so that the loop stops without
    // touching the destroyed object.
    bool* loopSourceDestroyed;
};
