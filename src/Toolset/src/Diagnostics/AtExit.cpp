/*
 * Keeps a list of callbacks with their data and runs them in reverse order of adding when
 * IAtExit::OnExit is called. A CAtExitRegistrator creates the list and makes it reachable for its
 * own lifetime; without one, OnExit does nothing. OnExit has to come before the registrator goes,
 * since the list reports callbacks that never ran.
 */
#include "Toolset/Diagnostics/AtExit.h"

void IAtExit::OnExit()
{
    if (IAtExit* list = DebugTools::CAtExitRegistrator::GetObjectW())
        list->ProcessAll();
}

namespace DebugTools {

CGlobalObjectCachedPtr<IAtExit>& GetCachedPtr()
{
    static CGlobalObjectCachedPtr<IAtExit> cache(AtExitImplClassName);
    return cache;
}

CAtExitSingletonRegistrator& GetHolder()
{
    static struct CReleasingRegistrator : CAtExitSingletonRegistrator {
        ~CReleasingRegistrator() { Release(); }
    } registrator;
    return registrator;
}

// --- CAtExitImpl ------------------------------------------------------------------------------

CAtExitImpl::CAtExitImpl() : processing(false) {}

CAtExitImpl::~CAtExitImpl()
{
    if (callbacks.Size() != 0) {
        // Callbacks that never ran: a destructor reports and goes on.
        try {
            PObj::GenerateInternalError(0, "Src/AtExitImpl", 51, 0);
        } catch (PObj::CException* e) {
            e->Delete();
        }
    }
}

void CAtExitImpl::AddCallback(TAtExitCallback callback, void* callbackData)
{
    if (processing) {
        PObj::GenerateInternalError(0, "Src/AtExitImpl", 61, 0);
        return;
    }
    // Callback and data share an index in two arrays, so unequal sizes would pair a callback with
    // the wrong data.
    if (callbacks.Size() != data.Size()) {
        PObj::GenerateInternalError(0, "Src/AtExitImpl", 62, 0);
        return;
    }
    callbacks.Add(callback);
    data.Add(callbackData);
}

// Only the callback identifies an entry. Adding (f, a) twice keeps one entry; adding (f, b)
// afterwards is reported and a stays in place.
void CAtExitImpl::AddCallbackSingleton(TAtExitCallback callback, void* callbackData)
{
    const int index = callbacks.Find(callback);
    if (index != -1) {
        if (data[index] != callbackData)
            PObj::GenerateInternalError(0, "Src/AtExitImpl", 71, 0);
        return;
    }
    AddCallback(callback, callbackData);
}

// Callbacks may not add new ones or start the run again: the flag makes both an error. A PObj
// exception from one callback becomes a warning, so the remaining ones still run.
void CAtExitImpl::ProcessAll()
{
    if (processing) {
        PObj::GenerateInternalError(0, "Src/AtExitImpl", 80, 0);
        return;
    }
    processing = true;
    for (int i = callbacks.Size() - 1; i >= 0; i--) {
        try {
            callbacks[i](data[i]);
        } catch (PObj::CException* e) {
            PObj::Warning(e);
            e->Delete();
        }
    }
    // Emptying both arrays lets the list be filled again and keeps the destructor from reporting.
    callbacks.DeleteAll();
    data.DeleteAll();
    processing = false;
}

// --- CAtExitRegistrator -----------------------------------------------------------------------

CAtExitRegistrator::CAtExitRegistrator()
{
    PObj::CPtr<IAtExit> list(new CAtExitImpl);
    GetHolder().Register(list.Ptr());
}

CAtExitRegistrator::~CAtExitRegistrator()
{
    GetHolder().Release();
}

IAtExit* CAtExitRegistrator::GetObjectW()
{
    return GetCachedPtr().GetCachedObject();
}

}  // namespace DebugTools
