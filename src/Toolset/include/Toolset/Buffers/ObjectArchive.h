// An archive that keeps object identity: an object written twice is stored once and read back as
// the same object, so graphs of counted objects keep their sharing.
//
// Object references in this archive:
//   small value -1, then the small value of the object's index (order of first appearance): an
//   object met before;
//   otherwise the small value 0x80000000 | n naming the n-th class name of this archive; when n is
//   the number of names seen so far, the name's text follows. The empty name stands for null; any
//   other name is followed by the object's own data.
#pragma once

#include "PObj/Archive.h"
#include "PObj/Array.h"
#include "PObj/Map.h"

namespace PObjExt {

class CObjectArchive : public PObj::CArchive {
public:
    CObjectArchive(PObj::CBaseFile* file, int mode, int bufferSize = defaultBufferSize,
                   const PObj::CUnicodeString& name = PObj::CUnicodeString());
    virtual ~CObjectArchive();

    // Reads an object reference; a bad back-reference raises ERR_BAD_ARCHIVE and a class that is
    // not registered ERR_BAD_ARCHIVE_VERSION, both with the archive's name.
    virtual PObj::CPtr<PObj::IObject> ReadObject();
    // Writes an object reference (null allowed); the object must be of a registered class.
    virtual void WriteObject(const PObj::IObject* object);
    // Forgets the objects and names met so far.
    virtual void Erase();

    template <typename T>
    PObj::CPtr<T> ReadObject()
    {
        PObj::CPtr<PObj::IObject> object = ReadObject();
        return PObj::CPtr<T>(object ? PObj::CheckCast<T>(object.Ptr()) : nullptr);
    }

private:
    void writeExternalName(const PObj::CUnicodeString& text);
    PObj::CUnicodeString readExternalName(int id);

    PObj::CMap<const PObj::IObject*, int> indexes;
    PObj::CArray<PObj::CPtr<PObj::IObject>> objects;
    PObj::CArray<PObj::CUnicodeString> names;
};

}  // namespace PObjExt
