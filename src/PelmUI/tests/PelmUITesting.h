// Helpers of the view library's tests: archive bytes of an object and loading them back.
#pragma once

#include <string>
#include <vector>

#include "ArchiveTesting.h"
#include "PObj/Ptr.h"

namespace PelmUITesting {

typedef PObjTesting::Bytes Bytes;

inline Bytes StoreObject(PObj::IObject* object)
{
    PObjTesting::CArchiveFolder folder;
    return folder.Store([&](PObj::CArchive& archive) { object->Serialize(archive); });
}

inline void LoadObject(PObj::IObject* object, const Bytes& bytes)
{
    PObjTesting::CArchiveFolder folder;
    folder.Load(bytes, [&](PObj::CArchive& archive) { object->Serialize(archive); });
}

// The check error of loading the bytes ("" when none).
inline std::wstring LoadError(PObj::IObject* object, const Bytes& bytes)
{
    return PObjTesting::CheckErrorOf([&] { LoadObject(object, bytes); });
}

// Bytes of 32-bit values, least significant first.
inline void AppendU32(Bytes& bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

}  // namespace PelmUITesting
