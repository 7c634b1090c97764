// The object the storage tests share between processes: "StorageTest.Note".
#pragma once

#include "PObj/PelmObjects.h"

class CNote : public virtual PObj::IObject {
public:
    int number = 0;
    PObj::CUnicodeString text;
    // Storing raises a check error when set (a serialization that fails half-way).
    static bool failWhenStoring;

    void Serialize(PObj::CArchive& archive) override;
};
