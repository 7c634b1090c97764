// The code of every message resource library: the four lookup exports over the generated table
// and the load-time hand-over of the texts to the port layer.
#include "MessageTable.h"

#include "PObj/Messages.h"
#include "PObj/PortLayer.h"

using namespace MessageResources;

namespace {

// Compares code unit by code unit as signed 32-bit values, up to the first difference or the end.
int CompareNames(const wchar_t* a, const wchar_t* b)
{
    for (;; a++, b++) {
        const int32_t x = static_cast<int32_t>(*a), y = static_cast<int32_t>(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}

HMODULE moduleHandle = nullptr;

void ResourceInit()
{
    moduleHandle = PObj::GetCurrentModuleHandle();
    if (!moduleHandle)
        return;  // reported by the start-up part
    PObj::CString path = PObj::FileSystem::GetCurrentModuleFileName().CreateString(PObj::CP_UTF8);
    PortLayer::AddModuleA(moduleHandle, path.Ptr(), false);
    for (int64_t i = 0; i < MessageTable.count; i++)
        PortLayer::AddStringA(moduleHandle, ResStringList[i].id, ResStringList[i].text);
}

void ResourceDeinit()
{
    if (moduleHandle)
        PortLayer::DeleteModule(moduleHandle);
}

// Runs after the start-up part (which has the first initialisation priority) and before it at unload.
struct CResourceRegistration {
    CResourceRegistration() { ResourceInit(); }
    ~CResourceRegistration() { ResourceDeinit(); }
};
CResourceRegistration resourceRegistration;

}  // namespace

extern "C" PELM_EXPORT uint32_t GetResourceID(const wchar_t* name)
{
    if (MessageTable.count <= 0 || !name)
        return 0;
    int64_t lo = 0, hi = MessageTable.count - 1;
    for (;;) {
        const int64_t mid = (lo + hi) / 2;
        const int order = CompareNames(name, MessageTable.messages[mid].name);
        if (order == 0)
            return MessageTable.messages[mid].id;
        if (order < 0) {
            hi = mid - 1;
            if (hi < lo)
                return 0;
        } else {
            if (mid >= hi)
                return 0;
            lo = mid + 1;
        }
    }
}

extern "C" PELM_EXPORT int NumberOfMessages()
{
    return static_cast<int>(MessageTable.count);
}

extern "C" PELM_EXPORT const wchar_t* GetMessageName(int index)
{
    return MessageTable.messages[index].name;  // the caller keeps the index inside the table
}

extern "C" PELM_EXPORT int GetMessageSystemVersion()
{
    return PObj::MessageSystemVersion;
}
