// Named counters of the statistics records.
#include "NamedCounters.h"

#include <cwchar>

#include "PObj/Core.h"

namespace StatisticsDetail {

// Keeps counters in a vector that runs parallel to a table of names held by pointer, so that table
// must outlive the object. Writing to XML and archiving look each counter up by its text in the
// order passed in, while merging adds by position and so needs both sets built over the same
// table.
int& CNamedCounters::operator[](const wchar_t* name)
{
    for (size_t i = 0; i < values.size(); i++)
        if (std::wcscmp(names[i], name) == 0)
            return values[i];
    POBJ_INTERNAL_ERROR();
    return values[0];
}

void CNamedCounters::Reset()
{
    for (int32_t& value : values)
        value = 0;
}

void CNamedCounters::Merge(const CNamedCounters& other)
{
    for (size_t i = 0; i < values.size() && i < other.values.size(); i++)
        values[i] += other.values[i];
}

void CNamedCounters::WriteCounters(CStatisticXMLWriter& writer, const wchar_t* const* order, int count) const
{
    for (int i = 0; i < count; i++)
        writer.WriteCounter(order[i], Get(order[i]));
}

void CNamedCounters::Serialize(PObj::CArchive& archive, const wchar_t* const* order, int count)
{
    for (int i = 0; i < count; i++) {
        int& value = (*this)[order[i]];
        if (archive.IsStoring())
            archive << value;
        else
            archive >> value;
    }
}

bool SerializeRecordVersion(PObj::CArchive& archive, int currentVersion, int& version)
{
    version = currentVersion;
    try {
        version = archive.SerializeVersion(currentVersion);
    } catch (PObj::CCheckException* e) {
        // Just the version error turns into a false result; the bare throw passes the same
        // exception object on, so it must not be deleted before this test.
        if (e->Error() != PObj::ERR_BAD_ARCHIVE_VERSION)
            throw;
        e->Delete();
        return false;
    }
    return true;
}

}  // namespace StatisticsDetail
