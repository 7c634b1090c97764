// The second process of the storage tests. Arguments: a command, the storage file, a result file and
// the busy wait in milliseconds. Each step appends a line to the result file:
//   update:   reread (twice), then lock, add 10 to the number, set the text to "child" and save;
//   read:     reread once;
//   restart:  start the storage over with a fresh note (its counter starts again from 1).
// A reread line is "<read 0/1> <number> <text>". A file exception ends the program with its error
// type as exit code.
#include <cstdio>

#include "PObj/ModuleStartup.h"
#include "StorageObjects.h"
#include "Toolset/Storage/SharedObjectStorage.h"

namespace {

FILE* result = nullptr;

void Reread(CSharedObjectStorage& storage)
{
    bool read = storage.RereadObject();
    CNote* note = dynamic_cast<CNote*>(storage.GetObjectW());
    PObj::CString text = PObj::WideToUtf8(note->text.Ptr(), note->text.Length());
    fprintf(result, "%d %d %s\n", read ? 1 : 0, note->number, text.Ptr());
}

}  // namespace

int PelmMain(int argc, wchar_t** argv)
{
    if (argc < 5)
        return 2;
    const PObj::CUnicodeString command(argv[1]);
    int busyWait = 0;
    PObj::CUnicodeString(argv[4]).Value(busyWait);
    PObj::CString resultPath = PObj::WideToUtf8(argv[3], static_cast<int>(wcslen(argv[3])));
    result = fopen(resultPath.Ptr(), "w");
    if (!result)
        return 2;
    int code = 0;
    try {
        CSharedObjectStorage storage(L"StorageTest.Note", busyWait);
        storage.SetStorageFileName(argv[2]);
        if (command == L"update") {
            Reread(storage);
            Reread(storage);
            storage.LockStorage();
            CNote* note = dynamic_cast<CNote*>(storage.GetObjectW());
            note->number += 10;
            note->text = L"child";
            storage.UnlockStorage(true);
        } else if (command == L"read") {
            Reread(storage);
        } else if (command == L"restart") {
            storage.EmptyObject();
        } else {
            code = 2;
        }
    } catch (PObj::CFileException* e) {
        code = e->ErrorType();
        e->Delete();
    }
    fclose(result);
    return code;
}
