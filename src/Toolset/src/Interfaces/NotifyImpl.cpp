// The generic notification source.
#include "Toolset/Interfaces/NotifyImpl.h"

#include <cstdio>

namespace {

void trace(const char* text)
{
    fprintf(stderr, "%s\n", text);
}

}  // namespace

CGenericNotifySourceImpl::CGenericNotifySourceImpl()
    : currentIndex(0), destroying(false), notifying(false), loopSourceDestroyed(nullptr)
{
}

CGenericNotifySourceImpl::~CGenericNotifySourceImpl()
{
    if (loopSourceDestroyed)
        *loopSourceDestroyed = true;
    if (!destroying) {
        try {
            SendGenericDeleteNotify();
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
}

void CGenericNotifySourceImpl::GenericAdvise(IGenericNotifySink* sink, int priority) const
{
    if (destroying)
        POBJ_INTERNAL_ERROR();
    int count = sinks.Size();
    int at = sinks.Add(sink, priority);
    // A running loop stays on the sink it is notifying.
    if (sinks.Size() > count && currentIndex >= at)
        currentIndex++;
}

void CGenericNotifySourceImpl::GenericUnadvise(IGenericNotifySink* sink) const
{
    int at = sinks.Remove(sink);
    // The loop's next step reaches the entry that followed the removed one.
    if (at != -1 && currentIndex >= at)
        currentIndex--;
}

void CGenericNotifySourceImpl::SendGenericBeforeChangeNotify()
{
    sendChangeNotify(&IGenericNotifySink::NotifyBeforeChange,
                     "CGenericNotifySourceImpl: Ingoring nested SendGenericBeforeChangeNotify()");
}

void CGenericNotifySourceImpl::SendGenericAfterChangeNotify()
{
    sendChangeNotify(&IGenericNotifySink::NotifyAfterChange,
                     "CGenericNotifySourceImpl: Ingoring nested SendGenericAfterChangeNotify()");
}

void CGenericNotifySourceImpl::sendChangeNotify(void (IGenericNotifySink::*notify)(PObj::IObject*),
                                                const char* nestedTrace)
{
    if (notifying) {
        trace(nestedTrace);
        return;
    }
    if (destroying)
        POBJ_INTERNAL_ERROR();
    PObj::IObject* self = this;
    bool sourceDestroyed = false;
    loopSourceDestroyed = &sourceDestroyed;
    notifying = true;
    currentIndex = 0;
    try {
        while (!destroying && currentIndex < sinks.Size()) {
            (sinks[currentIndex]->*notify)(self);
            if (sourceDestroyed)
                return;  // a sink destroyed the source: nothing of it may be touched any more
            currentIndex++;
        }
    } catch (...) {
        if (!sourceDestroyed) {
            notifying = false;
            loopSourceDestroyed = nullptr;
        }
        throw;
    }
    notifying = false;
    loopSourceDestroyed = nullptr;
}

void CGenericNotifySourceImpl::SendGenericDeleteNotify()
{
    if (notifying)
        trace("CGenericNotifySourceImpl: Object is destroyed inside notification loop");
    if (destroying)
        POBJ_INTERNAL_ERROR();
    destroying = true;
    PObj::IObject* self = this;
    for (currentIndex = 0; currentIndex < sinks.Size(); currentIndex++)
        sinks[currentIndex]->NotifyDelete(self);
    sinks.RemoveAll();
}
