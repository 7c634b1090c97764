// Stands in front of CreateFontW and GetGlyphIndicesW of the Windows API layer: the library's calls
// reach these definitions first (the program's symbols come before the layer's), which count them
// and call the layer's own.
#include "CallCounters.h"

#include <dlfcn.h>

#include <cstdlib>

#include "Wemu/Gdi.h"

namespace {

int createFontCalls = 0;
int glyphIndexCalls = 0;

template <typename F>
F Next(F, const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (!found)
        std::abort();
    return reinterpret_cast<F>(found);
}

}  // namespace

NSFONT* CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                    DWORD pitchAndFamily, const wchar_t* faceName)
{
    static auto real = Next(&CreateFontW, "_Z11CreateFontWiiiiijjjjjjjjPKw");
    createFontCalls++;
    return real(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet, outPrecision,
                clipPrecision, quality, pitchAndFamily, faceName);
}

DWORD GetGlyphIndicesW(HDC context, const wchar_t* text, int count, uint16_t* indices, DWORD flags)
{
    static auto real = Next(&GetGlyphIndicesW, "_Z16GetGlyphIndicesWP9CGContextPKwiPtj");
    glyphIndexCalls++;
    return real(context, text, count, indices, flags);
}

namespace RendererTesting {

int CreateFontCalls()
{
    return createFontCalls;
}

int GlyphIndexCalls()
{
    return glyphIndexCalls;
}

}  // namespace RendererTesting
