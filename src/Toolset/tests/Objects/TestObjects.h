// Serializable classes of the object tests, registered in the test program and in its child program.
#pragma once

#include "PObj/PelmObjects.h"

// "ToolsetTest.Parcel": an int32 and a wide string.
class CParcel : public virtual PObj::IObject {
public:
    int number = 0;
    PObj::CUnicodeString text;

    void Serialize(PObj::CArchive& archive) override
    {
        archive.Serialize(number);
        archive.Serialize(text);
    }
};

// "ToolsetTest.Empty": writes and reads nothing.
class CEmptyObject : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive&) override {}
};

// "ToolsetTest.ShortReader": writes two bytes and reads back one.
class CShortReader : public virtual PObj::IObject {
public:
    void Serialize(PObj::CArchive& archive) override
    {
        unsigned char a = 1, b = 2;
        if (archive.IsStoring()) {
            archive << a << b;
        } else {
            archive >> a;
        }
    }
};

// A parcel holding the number and the text.
inline PObj::CPtr<CParcel> MakeParcel(int number, const wchar_t* text)
{
    PObj::CPtr<CParcel> parcel(new CParcel);
    parcel->number = number;
    parcel->text = text;
    return parcel;
}
