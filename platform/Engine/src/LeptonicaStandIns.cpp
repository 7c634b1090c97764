// The reader keeps the image of each text line it reads as a PNG file in memory, which it writes
// through Leptonica (zlib at its default level) and reads back at once: a fortieth of a page's
// reading went into that writing. The reader's PNG writes go to the quick writer of page files,
// whose files decode to the same pixels; every other call of pixWriteMem goes to Leptonica.
#include "LeptonicaStandIns.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>

#include "PngDecode.h"

namespace EngineImpl {

namespace {

// Whether the code at the address is the reader library's.
bool InReaderLibrary(const void* address)
{
    Dl_info info;
    if (!::dladdr(address, &info) || !info.dli_fname)
        return false;
    const char* name = std::strrchr(info.dli_fname, '/');
    name = name ? name + 1 : info.dli_fname;
    return std::strncmp(name, "libtesseract.so", 15) == 0;
}

}  // namespace

void* LeptonicaOwnFunction(const char* name)
{
    Dl_info info;
    if (!::dladdr(reinterpret_cast<void*>(&pixCreateTemplate), &info) || !info.dli_fname)
        return nullptr;
    void* library = ::dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    return library ? ::dlsym(library, name) : nullptr;
}

bool QuickPngInMemory(Pix* pix, l_uint8** data, size_t* size)
{
    const int depth = pix ? pixGetDepth(pix) : 0;
    if (!(depth == 8 || (depth == 32 && pixGetSpp(pix) == 3)) || pixGetColormap(pix) ||
        (pixGetText(pix) && *pixGetText(pix)))
        return false;
    try {
        const CBytes file = EncodePngQuickly(CPixels(pixClone(pix)));
        auto* block = static_cast<l_uint8*>(std::malloc(file.size()));
        if (!block)
            return false;
        std::memcpy(block, file.data(), file.size());
        *data = block;
        *size = file.size();
        return true;
    } catch (PObj::CException* e) {
        e->Delete();
    } catch (const std::exception&) {
    }
    return false;
}

}  // namespace EngineImpl

extern "C" PELM_EXPORT l_ok pixWriteMem(l_uint8** pdata, size_t* psize, PIX* pix, l_int32 format)
{
    using TWriteMem = l_ok (*)(l_uint8**, size_t*, PIX*, l_int32);
    static const auto own = reinterpret_cast<TWriteMem>(EngineImpl::LeptonicaOwnFunction("pixWriteMem"));
    if (format == IFF_PNG && pdata && psize && EngineImpl::InReaderLibrary(__builtin_return_address(0)) &&
        EngineImpl::QuickPngInMemory(pix, pdata, psize))
        return 0;
    return own ? own(pdata, psize, pix, format) : 1;
}
