/*
 * Holds timer totals in a map of modules, each with a map of its timers by name, and merges,
 * serialises and writes them out as XML elements. GetTimer and Add fill the maps, Serialize passes
 * them to an archive through the two operators for a single timer, and DumpDebugTimers reads them.
 * No lock is taken, so a snapshot used by several threads needs one outside.
 */
#include "Toolset/Diagnostics/DebugTimersSnapshot.h"

#include <cmath>

#include "PObj/Array.h"
#include "PObj/FileSystem.h"
#include "PObj/Sort.h"

// Counter and hits are cast to fixed types, so the stored form does not follow the types of the
// fields. The order counter, time, hits must stay the same as in the reading operator.
PObj::CArchive& operator<<(PObj::CArchive& archive, const CDebugTimersSnapshot::CTimerInfo& info)
{
    archive << static_cast<long long>(info.counter) << info.time << static_cast<int>(info.hits);
    return archive;
}

PObj::CArchive& operator>>(PObj::CArchive& archive, CDebugTimersSnapshot::CTimerInfo& info)
{
    long long counter = 0;
    int hits = 0;
    archive >> counter >> info.time >> hits;
    info.counter = counter;
    info.hits = hits;
    return archive;
}

void CDebugTimersSnapshot::TakeSnapshot() {}

void CDebugTimersSnapshot::DiffFromCurrentSnapshot()
{
    // The current timers are empty without a timer source, and so is their difference.
    Reset();
}

void CDebugTimersSnapshot::Reset()
{
    timers.DeleteAll();
}

// Creates the module and the timer if they are missing, so even a mere look adds an entry. One
// left at zero hits is reported by DumpDebugTimers.
CDebugTimersSnapshot::CTimerInfo& CDebugTimersSnapshot::GetTimer(const PObj::CUnicodeString& modulePath,
                                                                 const PObj::CUnicodeString& timerName)
{
    return timers.GetOrCreateValue(modulePath).GetOrCreateValue(timerName);
}

// Sums timers found on both sides and copies the others: 2 hits in 0.5 plus 3 hits in 1.5 give 5
// hits in 2.0.
void CDebugTimersSnapshot::Add(const CDebugTimersSnapshot& other)
{
    for (int m = other.timers.GetFirstPosition(); m != -1; m = other.timers.GetNextPosition(m)) {
        const PObj::CUnicodeString& modulePath = other.timers.GetKey(m);
        const CModuleTimers& otherModule = other.timers.GetValue(m);
        // Has to be asked before GetOrCreateValue, which makes the module exist in either case.
        const bool known = timers.Has(modulePath);
        CModuleTimers& module = timers.GetOrCreateValue(modulePath);
        for (int t = otherModule.GetFirstPosition(); t != -1; t = otherModule.GetNextPosition(t)) {
            const CTimerInfo& addend = otherModule.GetValue(t);
            if (!known || !module.Has(otherModule.GetKey(t))) {
                module.Add(otherModule.GetKey(t), addend);
                continue;
            }
            CTimerInfo& timer = module.Get(otherModule.GetKey(t));
            timer.counter += addend.counter;
            timer.time += addend.time;
            timer.hits += addend.hits;
            // Written as a negated comparison so that a time that is not a number fails too, which
            // "time < 0" would let through.
            if (timer.counter < 0 || timer.hits < 0 || !(timer.time >= 0))
                PObj::GenerateInternalError(0, "Src/DebugTimersSnapshot", 147, 0);
        }
    }
}

void CDebugTimersSnapshot::Serialize(PObj::CArchive& archive)
{
    timers.Serialize(archive);
}

void CDebugTimersSnapshot::DumpDebugTimers(IDebugTimersXmlElement& parent) const
{
    std::unique_ptr<IDebugTimersXmlElement> debugTimers = parent.AppendChild(L"debugTimers");
    for (int m = timers.GetFirstPosition(); m != -1; m = timers.GetNextPosition(m)) {
        const PObj::CUnicodeString& modulePath = timers.GetKey(m);
        const CModuleTimers& module = timers.GetValue(m);
        std::unique_ptr<IDebugTimersXmlElement> moduleElement = debugTimers->AppendChild(L"module");
        moduleElement->SetAttribute(L"name", PObj::FileSystem::GetNameExt(modulePath));
        moduleElement->SetAttribute(L"path", modulePath);

        // Timer names are sorted, so their order in the output does not depend on the map; modules
        // stay in map order.
        PObj::CArray<PObj::CUnicodeString> names;
        for (int t = module.GetFirstPosition(); t != -1; t = module.GetNextPosition(t))
            names.Add(module.GetKey(t));
        if (names.Size() > 1)
            PObj::QuickSort(names.GetPtr(), names.Size());
        for (int i = 0; i < names.Size(); i++) {
            const CTimerInfo& timer = module.Get(names[i]);
            // The division below needs at least one hit, so a timer without hits is reported and
            // left out. With 4 hits and a time of 2.0, timePerHit becomes 0.500000.
            if (timer.hits == 0) {
                PObj::GenerateInternalError(0, "Src/DebugTimersSnapshot", 188, 0);
                continue;
            }
            std::unique_ptr<IDebugTimersXmlElement> timerElement = moduleElement->AppendChild(L"timer");
            timerElement->SetAttribute(L"name", names[i]);
            timerElement->SetAttribute(L"hits", PObj::CUnicodeString::Formatted(L"%d", timer.hits));
            timerElement->SetAttribute(L"timePerHit", PObj::CUnicodeString::Formatted(L"%f", timer.time / timer.hits));
            timerElement->SetAttribute(L"time", PObj::CUnicodeString::Formatted(L"%f", timer.time));
        }
    }
}

// Compares the start of the file name without regard to case, ignoring the folder:
// "/x/ENGINEcore.so" matches "Engine", "/x/MyEngine.so" does not.
bool CDebugTimersSnapshot::useTimersForModule(const PObj::CUnicodeString& modulePath)
{
    static const wchar_t* const prefixes[] = {L"Engine",  L"AutoTasks",  L"PelmUI", L"BgRunner",
                                              L"DebugToolsInternal", L"EngineTest", L"Export"};
    const PObj::CUnicodeString name = PObj::FileSystem::GetNameExt(modulePath);
    for (const wchar_t* prefix : prefixes) {
        const int length = static_cast<int>(wcslen(prefix));
        if (name.Length() >= length && PObj::WcCompareNoCase(name.Ptr(), prefix, length) == 0)
            return true;
    }
    return false;
}
