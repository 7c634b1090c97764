// Archive tools: outer object records (an object with its class name and the length of its data),
// arrays of them, UTF-8 string fields and a seek that may go beyond the end of an archive.
//
// Outer object record: the version (small value, 0), the class name (UTF-8 string field), the data
// length (int32, little-endian) and exactly that many bytes of the object's own Serialize data.
// Outer object array: an int32 count, then one record per element.
#pragma once

#include "PObj/Array.h"
#include "PObj/PelmObjects.h"

typedef PObj::CArray<PObj::CUnicodeString> CClassNameList;
typedef PObj::CArray<PObj::CPtr<PObj::IObject>> COuterObjectArray;
typedef PObj::CArray<PObj::CPtr<const PObj::IObject>> CConstOuterObjectArray;

// Stores the string as its UTF-8 bytes in a byte string, or loads it back.
void SerializeUnicodeStringInUtf8(PObj::CArchive& archive, PObj::CUnicodeString& text);

// Stores the object (not null; no skip list when storing) or loads one record. Loading creates the
// object by its class name when the pointer is null and loads into the held object otherwise; a
// record whose class is in the skip list is passed over and leaves the pointer as it was. An object
// that does not read exactly its data, or a negative length, is ERR_BAD_ARCHIVE; a version above 0 is
// ERR_BAD_ARCHIVE_VERSION.
void SerializeOuterObject(PObj::CArchive& archive, PObj::CPtr<PObj::IObject>& object,
                          const CClassNameList* skipClasses = nullptr);
PObj::CPtr<PObj::IObject> ReadOuterObject(PObj::CArchive& archive);
void WriteOuterObject(PObj::CArchive& archive, const PObj::IObject* object);
// Reads one record that must be of the class, without creating anything; a record of another class
// is loaded, released and refused with ERR_BAD_ARCHIVE.
void SkipOuterObject(PObj::CArchive& archive, const PObj::CUnicodeString& className);

// Reads the records into the emptied array; skipped records leave no element.
void ReadOuterObjectsArray(PObj::CArchive& archive, COuterObjectArray& objects,
                           const CClassNameList* skipClasses = nullptr);
void WriteOuterObjectsArray(PObj::CArchive& archive, const CConstOuterObjectArray& objects);

// Moves the archive's position by an offset from the beginning (0), the position (1) or the end (2);
// a target beyond the end is reached by skipping (storing archives write zero bytes up to it).
void SafeSeek32(PObj::CArchive& archive, int offset, int origin);
