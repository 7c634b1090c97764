// Generic change notifications: a source tells its sinks, in the order of their priorities, that it
// is about to change, that it has changed and that it is being destroyed.
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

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

// A source of notifications to sinks of the interface I: a client that holds any interface of the
// source finds this one with PObj::CheckCast, advises its sink with a priority and unadvises it
// before the sink goes.
template <typename I>
class PELM_EXPORT INotifySource : public virtual PObj::IObject {
public:
    typedef I TNotifySink;
    virtual void Advise(I* sink, int priority) const = 0;
    virtual void Unadvise(I* sink) const = 0;
    ~INotifySource() override {}
};

// The sinks of a source: entries in descending priority, equal priorities in the order of advising,
// each sink at most once. The list neither owns its sinks nor holds references on them.
//
// Walking (Notify): each sink that is in the list when the walk starts is notified at most once, in
// list order; a sink removed before its turn is not notified; a sink that leaves (itself or another
// one) makes the walk skip nobody; a sink advised during the walk is notified in it when it stands
// behind the sink being notified. Walks may nest; a list destroyed during a walk ends the walk.
// The walk allocates nothing.
template <typename I>
class CNotifyList {
public:
    struct CListEntry {
        I* sink;
        int32_t priority;
    };

    CNotifyList() = default;
    CNotifyList(const CNotifyList&) = delete;
    CNotifyList& operator=(const CNotifyList&) = delete;
    ~CNotifyList()
    {
        for (CWalk* walk = walks; walk; walk = walk->outer)
            walk->list = nullptr;
    }

    int Size() const { return entries.Size(); }
    // The sink at the index (0 .. Size() - 1, not tested).
    I* operator[](int index) const { return entries[index].sink; }
    int GetPriority(int index) const { return entries[index].priority; }

    // Index of the sink, searched from the end, or -1.
    int find(const I* sink) const
    {
        for (int i = entries.Size() - 1; i >= 0; i--)
            if (entries[i].sink == sink)
                return i;
        return -1;
    }
    int Find(const I* sink) const { return find(sink); }
    bool Has(const I* sink) const { return find(sink) != -1; }

    // Adds the sink behind every entry of equal or higher priority and answers its index. A sink
    // that is in the list already is an internal error; it keeps its one entry, whose index is
    // answered.
    int Add(I* sink, int priority)
    {
        const int existing = find(sink);
        if (existing != -1) {
            ::PObj::GenerateInternalError(0, "Interfaces/Implementations/inc/NotifyImpl", 62);
            return existing;
        }
        int at = entries.Size();
        while (at > 0 && entries[at - 1].priority < priority)
            at--;
        entries.InsertAt(CListEntry{sink, priority}, at);
        // A running walk stays on the sink it is notifying.
        for (CWalk* walk = walks; walk; walk = walk->outer)
            if (at <= walk->index)
                walk->index++;
        return at;
    }
    // Removes the sink and answers the index it had, or -1 when it was not in the list.
    int Remove(const I* sink)
    {
        const int index = find(sink);
        if (index == -1)
            return -1;
        entries.DeleteAt(index, 1);
        // A running walk goes on with the entry that followed the one it was on.
        for (CWalk* walk = walks; walk; walk = walk->outer)
            if (index <= walk->index)
                walk->index--;
        return index;
    }
    void RemoveAll()
    {
        entries.FreeBuffer();
        for (CWalk* walk = walks; walk; walk = walk->outer)
            walk->index = -1;
    }

    // Calls call(sink) on the sinks in list order (see the class comment). Exceptions of sinks pass
    // to the caller and end the walk.
    template <typename F>
    void Notify(F&& call) const
    {
        CWalk walk(this);
        for (; walk.list && walk.index < walk.list->Size(); walk.index++) {
            call((*walk.list)[walk.index]);
            if (!walk.list)
                return;  // a sink destroyed the list: nothing of it may be touched any more
        }
    }

private:
    // A running walk: the index of the entry being notified, kept in step with the list.
    struct CWalk {
// The list keeps the running walk's address only until the walk's destructor unlinks it; gcc 12
// cannot see the unlinking in optimised builds and warns.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        explicit CWalk(const CNotifyList* list) : list(list), outer(list->walks) { list->walks = this; }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
        ~CWalk()
        {
            if (!list)
                return;
            CWalk** link = &list->walks;
            while (*link && *link != this)
                link = &(*link)->outer;
            if (*link)
                *link = outer;
        }
        CWalk(const CWalk&) = delete;
        CWalk& operator=(const CWalk&) = delete;
        const CNotifyList* list;
        CWalk* outer;
        int index = 0;
    };

    PObj::CArray<CListEntry> entries;
    mutable CWalk* walks = nullptr;
};

namespace NotifyImplDetail {
template <typename T, typename = void>
struct SourceBase {
    typedef INotifySource<T> Type;  // named by its sink interface
};
template <typename T>
struct SourceBase<T, std::void_t<typename T::TNotifySink>> {
    typedef T Type;  // a source base that names its sink interface
};
}  // namespace NotifyImplDetail

// Advise and Unadvise over one list. Base is INotifySource<I>, a plain class that names its sink
// interface as TNotifySink, or the sink interface itself (then the base is INotifySource of it).
template <typename Base>
class CNotifySourceImpl : public virtual NotifyImplDetail::SourceBase<Base>::Type {
public:
    typedef typename NotifyImplDetail::SourceBase<Base>::Type TSourceBase;
    typedef typename TSourceBase::TNotifySink TNotifySink;

    // A null sink is an internal error and is not advised.
    void Advise(TNotifySink* sink, int priority) const
    {
        if (!sink) {
            POBJ_INTERNAL_ERROR();
            return;
        }
        sinks.Add(sink, priority);
    }
    void Unadvise(TNotifySink* sink) const { sinks.Remove(sink); }

    // Notifies the sinks by the list's walk.
    template <typename F>
    void ForEachSink(F&& call) const
    {
        sinks.Notify(std::forward<F>(call));
    }
    const CNotifyList<TNotifySink>& Sinks() const { return sinks; }

private:
    mutable CNotifyList<TNotifySink> sinks;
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
