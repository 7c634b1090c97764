// A set of named counters of a statistics record: reset, merged, written as XML and archived in
// the orders the record gives.
#pragma once

#include <cstdint>
#include <vector>

#include "PObj/Archive.h"
#include "ShellTools/StatisticXMLWriter.h"

namespace StatisticsDetail {

class CNamedCounters {
public:
    CNamedCounters(const wchar_t* const* names, int count) : names(names), values(static_cast<size_t>(count), 0) {}

    // The counter of the name; an unknown name is an internal error.
    int& operator[](const wchar_t* name);
    int Get(const wchar_t* name) const { return const_cast<CNamedCounters*>(this)->operator[](name); }
    void Reset();
    void Merge(const CNamedCounters& other);
    void WriteCounters(CStatisticXMLWriter& writer, const wchar_t* const* order, int count) const;
    void Serialize(PObj::CArchive& archive, const wchar_t* const* order, int count);

private:
    const wchar_t* const* names;
    std::vector<int32_t> values;
};

// Reads or writes the record's version. False when a stored record's version is newer than this
// program knows (the caller then resets the record); other archive errors are raised.
bool SerializeRecordVersion(PObj::CArchive& archive, int currentVersion, int& version);

}  // namespace StatisticsDetail
