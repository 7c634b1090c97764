// Named timing counters grouped by module: how often a timed piece of code ran and how long it took
// in total. Snapshots are added up, archived and written as XML. The system has no timer source of
// its own, so taking a snapshot records nothing.
#pragma once

#include <memory>

#include "PObj/Archive.h"
#include "PObj/Map.h"

// Where a snapshot writes its XML: an element that can take children and attributes. An adapter
// over any element type with AppendChild(name) and SetAttribute(name, value) is below.
class IDebugTimersXmlElement {
public:
    virtual ~IDebugTimersXmlElement() {}
    virtual std::unique_ptr<IDebugTimersXmlElement> AppendChild(const PObj::CUnicodeString& name) = 0;
    virtual void SetAttribute(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value) = 0;
};

template <typename TElement>
class CDebugTimersXmlElementAdapter : public IDebugTimersXmlElement {
public:
    explicit CDebugTimersXmlElementAdapter(TElement element) : element(element) {}
    std::unique_ptr<IDebugTimersXmlElement> AppendChild(const PObj::CUnicodeString& name) override
    {
        return std::make_unique<CDebugTimersXmlElementAdapter>(element.AppendChild(name));
    }
    void SetAttribute(const PObj::CUnicodeString& name, const PObj::CUnicodeString& value) override
    {
        element.SetAttribute(name, value);
    }

private:
    TElement element;
};

class CDebugTimersSnapshot {
public:
    struct CTimerInfo {
        int64_t counter = 0;  // a count carried with the timer; summed and archived, not written to XML
        double time = 0;      // total time of all runs
        int32_t hits = 0;     // number of runs
    };
    typedef PObj::CMap<PObj::CUnicodeString, CTimerInfo> CModuleTimers;
    typedef PObj::CMap<PObj::CUnicodeString, CModuleTimers> CTimers;

    CDebugTimersSnapshot() {}
    CDebugTimersSnapshot(const CDebugTimersSnapshot&) = delete;
    CDebugTimersSnapshot& operator=(const CDebugTimersSnapshot&) = delete;

    // Records the current timers: nothing, there is no timer source.
    void TakeSnapshot();
    // The difference between the current timers and this snapshot: empty without a timer source.
    void DiffFromCurrentSnapshot();
    // Adds the other snapshot's timers to this one's.
    void Add(const CDebugTimersSnapshot& other);
    void Reset();
    void Serialize(PObj::CArchive& archive);

    // Appends "debugTimers" to the parent, with a "module" element per module and a "timer" element
    // per timer, sorted by name.
    void DumpDebugTimers(IDebugTimersXmlElement& parent) const;
    template <typename TElement>
    void DumpDebugTimers(TElement parent) const
    {
        CDebugTimersXmlElementAdapter<TElement> adapter(parent);
        DumpDebugTimers(static_cast<IDebugTimersXmlElement&>(adapter));
    }

    // Whether a timer source reports the module's timers: its file name begins with one of the
    // suite's module prefixes, in any case.
    static bool useTimersForModule(const PObj::CUnicodeString& modulePath);

    const CTimers& GetTimers() const { return timers; }
    // The timer of the module, made when absent.
    CTimerInfo& GetTimer(const PObj::CUnicodeString& modulePath, const PObj::CUnicodeString& timerName);

private:
    CTimers timers;
};

PObj::CArchive& operator<<(PObj::CArchive& archive, const CDebugTimersSnapshot::CTimerInfo& info);
PObj::CArchive& operator>>(PObj::CArchive& archive, CDebugTimersSnapshot::CTimerInfo& info);
