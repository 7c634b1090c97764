// Child program of the object tests: rebuilds the buffered object recorded in the file named by the
// first argument, prints what it got ("class <name> number <n> text <text>"), and records the object
// changed (number + 1, text + "!") in the file named by the second argument. An object that cannot
// be rebuilt prints "internal error" and exits with 3.
#include <cstdio>

#include "PObj/ModuleStartup.h"
#include "TestObjects.h"
#include "Toolset/Objects/BufferedObject.h"

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return 2;
    CBufferedObject packed;
    {
        PObj::CFile in(argv[1], PObj::CFile::modeRead);
        PObj::CArchive archive(&in, PObj::CArchive::load);
        packed.Serialize(archive);
    }
    PObj::CPtr<CParcel> parcel;
    try {
        parcel = packed.LoadObjectFromBuffer<CParcel>();
    } catch (PObj::CInternalError* e) {
        e->Delete();
        printf("internal error\n");
        return 3;
    }
    PObj::CString text = PObj::WideToUtf8(parcel->text.Ptr(), parcel->text.Length());
    PObj::CUnicodeString name = PObj::GetObjectClassName(parcel);
    PObj::CString className = PObj::WideToUtf8(name.Ptr(), name.Length());
    printf("class %s number %d text %s\n", className.Ptr(), parcel->number, text.Ptr());

    parcel->number++;
    parcel->text += L"!";
    CBufferedObject answer;
    answer.WriteObjectToBuffer(parcel);
    PObj::CFile out(argv[2], PObj::CFile::modeCreate | PObj::CFile::modeWrite);
    PObj::CArchive archive(&out, PObj::CArchive::store);
    answer.Serialize(archive);
    archive.Close();
    return 0;
}
